#include "Zo.Workbook.Xlsx.h"

#include "Zo.Workbook.Sheet.h"
#include "Zo.Workbook.h"
#include "Zo.Zip.h"

#include <QHash>
#include <QXmlStreamReader>

#include <thread>

namespace {

struct TRelationship
{
    QString Type;
    QString Target;
    bool External = false;
};

// The folder of a part ("xl/workbook.xml" -> "xl/").
QString FolderOf(const QString& APart)
{
    const qsizetype slash = APart.lastIndexOf(u'/');
    return slash < 0 ? QString() : APart.left(slash + 1);
}

// A relationship target resolved against the folder of its source part, as a member name.
QString ResolveTarget(const QString& AFolder, QString ATarget)
{
    ATarget.replace(u'\\', u'/');
    QStringList segments;
    const QString path = ATarget.startsWith(u'/') ? ATarget.mid(1) : AFolder + ATarget;
    for (const QString& segment : path.split(u'/', Qt::SkipEmptyParts)) {
        if (segment == u".")
            continue;
        if (segment == u"..") {
            if (!segments.isEmpty())
                segments.removeLast();
            continue;
        }
        segments << segment;
    }
    return segments.join(u'/');
}

TZipLimits ZipLimits(const TWorkbookLimits& ALimits)
{
    TZipLimits limits;
    limits.MaxMemberSize = ALimits.MaxMemberSize;
    limits.MaxInflatedSize = ALimits.MaxInflatedSize;
    return limits;
}

// An .xlsx file is a workbook of parts.
TZipTerms ZipTerms() { return {QStringLiteral("workbook"), QStringLiteral("part")}; }

class TXlsxReader
{
public:
    TXlsxReader(const QByteArray& AData, const TWorkbookLimits& ALimits, const QLocale& ALocale, QStringList& AErrors)
        : FData(AData),
          FZipLimits(ZipLimits(ALimits)),
          FArchive(AData, FZipLimits, ZipTerms(), &FInflated),
          FLimits(ALimits),
          FLocale(ALocale),
          FErrors(AErrors)
    {}

    bool Read(TWorksheet& ASheet);

private:
    bool Fail(const QString& AMessage)
    {
        FErrors << AMessage;
        return false;
    }
    bool FailArchive() { return Fail(FArchive.Error()); }
    // Reads a small XML part; false (with the error noted) when it is malformed or declares a DTD.
    static bool CheckXml(QXmlStreamReader& AXml, const QString& APart, QStringList& AErrors);
    bool CheckXml(QXmlStreamReader& AXml, const QString& APart) { return CheckXml(AXml, APart, FErrors); }
    bool ReadRelationships(const QString& APart, QHash<QString, TRelationship>& ARelations, bool AOptional);
    bool ReadWorkbook(const QString& APart, QStringList& ASheetIds, QStringList& ASheetNames);
    // These two run on a thread of their own while the sheet inflates, each on its own archive handle.
    bool ReadSharedStrings(TZipArchive& AArchive, const QString& APart, QStringList& AErrors);
    bool ReadStyles(TZipArchive& AArchive, const QString& APart, QStringList& AErrors);

    const QByteArray& FData;
    std::atomic<qint64> FInflated{0};
    const TZipLimits FZipLimits;
    TZipArchive FArchive;
    const TWorkbookLimits& FLimits;
    const QLocale& FLocale;
    QStringList& FErrors;
    bool FDate1904 = false;
    std::string FText; // the shared strings, then the other cell texts
    std::vector<TWorksheet::TSpan> FStrings;
    std::vector<TNumberFormatKind> FStyles;
};

bool TXlsxReader::CheckXml(QXmlStreamReader& AXml, const QString& APart, QStringList& AErrors)
{
    if (AXml.tokenType() == QXmlStreamReader::DTD) {
        AErrors << QStringLiteral("The part \"%1\" holds a document type declaration, which is not allowed").arg(APart);
        return false;
    }
    if (AXml.hasError()) {
        AErrors << QStringLiteral("The part \"%1\" is not valid XML: %2 (line %3)")
                       .arg(APart, AXml.errorString())
                       .arg(AXml.lineNumber());
        return false;
    }
    return true;
}

bool TXlsxReader::ReadRelationships(const QString& APart, QHash<QString, TRelationship>& ARelations, bool AOptional)
{
    if (FArchive.Find(APart).isEmpty())
        return AOptional || Fail(QStringLiteral("The workbook has no part \"%1\"").arg(APart));
    QByteArray content;
    if (!FArchive.Read(APart, content))
        return FailArchive();
    QXmlStreamReader xml(content);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.tokenType() == QXmlStreamReader::DTD || xml.hasError())
            break;
        if (xml.isStartElement() && xml.name() == u"Relationship") {
            const QXmlStreamAttributes attributes = xml.attributes();
            TRelationship relation;
            relation.Type = attributes.value(QLatin1StringView("Type")).toString();
            relation.Target = attributes.value(QLatin1StringView("Target")).toString();
            relation.External =
                attributes.value(QLatin1StringView("TargetMode")).compare(u"External", Qt::CaseInsensitive) == 0;
            ARelations.insert(attributes.value(QLatin1StringView("Id")).toString(), relation);
        }
    }
    return CheckXml(xml, APart);
}

bool TXlsxReader::ReadWorkbook(const QString& APart, QStringList& ASheetIds, QStringList& ASheetNames)
{
    QByteArray content;
    if (!FArchive.Read(APart, content))
        return FailArchive();
    QXmlStreamReader xml(content);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.tokenType() == QXmlStreamReader::DTD || xml.hasError())
            break;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"workbookPr") {
            const QStringView flag = xml.attributes().value(QLatin1StringView("date1904"));
            FDate1904 = flag == u"1" || flag.compare(u"true", Qt::CaseInsensitive) == 0;
        } else if (xml.name() == u"sheet") {
            QString id;
            for (const QXmlStreamAttribute& attribute : xml.attributes())
                if (attribute.name() == u"id" && !attribute.namespaceUri().isEmpty())
                    id = attribute.value().toString();
            ASheetIds << id;
            ASheetNames << xml.attributes().value(QLatin1StringView("name")).toString();
        }
    }
    return CheckXml(xml, APart);
}

bool TXlsxReader::ReadSharedStrings(TZipArchive& AArchive, const QString& APart, QStringList& AErrors)
{
    QByteArray content;
    if (!AArchive.Read(APart, content)) {
        AErrors << AArchive.Error();
        return false;
    }
    QString error;
    if (!ReadSharedStringItems(content, APart, FText, FStrings, error)) {
        AErrors << error;
        return false;
    }
    return true;
}

bool TXlsxReader::ReadStyles(TZipArchive& AArchive, const QString& APart, QStringList& AErrors)
{
    QByteArray content;
    if (!AArchive.Read(APart, content)) {
        AErrors << AArchive.Error();
        return false;
    }
    QHash<int, TNumberFormatKind> custom;
    std::vector<int> formats;
    QXmlStreamReader xml(content);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.tokenType() == QXmlStreamReader::DTD || xml.hasError())
            break;
        if (xml.isStartElement()) {
            if (xml.name() == u"numFmt") {
                const int id = xml.attributes().value(QLatin1StringView("numFmtId")).toInt();
                custom.insert(id,
                              NumberFormatCodeKind(xml.attributes().value(QLatin1StringView("formatCode")).toString()));
            } else if (xml.name() == u"cellXfs") {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == u"xf") {
                formats.push_back(xml.attributes().value(QLatin1StringView("numFmtId")).toInt());
            }
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
    if (!CheckXml(xml, APart, AErrors))
        return false;
    FStyles.reserve(formats.size());
    for (const int id : formats)
        FStyles.push_back(custom.contains(id) ? custom.value(id) : BuiltInNumberFormatKind(id));
    return true;
}

bool TXlsxReader::Read(TWorksheet& ASheet)
{
    if (!FArchive.IsOpen())
        return FailArchive();

    QString workbookPart = QStringLiteral("xl/workbook.xml");
    QHash<QString, TRelationship> packageRelations;
    if (!ReadRelationships(QStringLiteral("_rels/.rels"), packageRelations, true))
        return false;
    for (const TRelationship& relation : std::as_const(packageRelations))
        if (relation.Type.endsWith(u"/officeDocument") && !relation.External) {
            workbookPart = ResolveTarget(QString(), relation.Target);
            break;
        }
    if (FArchive.Find(workbookPart).isEmpty())
        return Fail(
            QStringLiteral("The file is a zip archive but not an Excel workbook (no \"%1\")").arg(workbookPart));

    const QString folder = FolderOf(workbookPart);
    const QString relationsPart =
        folder + QStringLiteral("_rels/") + workbookPart.mid(folder.size()) + QStringLiteral(".rels");
    QHash<QString, TRelationship> relations;
    if (!ReadRelationships(relationsPart, relations, false))
        return false;
    QStringList sheetIds;
    QStringList sheetNames;
    if (!ReadWorkbook(workbookPart, sheetIds, sheetNames))
        return false;

    QString sheetPart;
    for (qsizetype i = 0; i < sheetIds.size() && sheetPart.isEmpty(); ++i) {
        const auto found = relations.constFind(sheetIds.at(i));
        if (found == relations.cend() || found->External || !found->Type.endsWith(u"/worksheet"))
            continue; // chart sheets and dialog sheets are not worksheets
        sheetPart = ResolveTarget(folder, found->Target);
        ASheet.Name = sheetNames.at(i);
    }
    if (sheetPart.isEmpty())
        return Fail(QStringLiteral("The workbook has no worksheet"));

    QString stringsPart;
    QString stylesPart;
    for (const TRelationship& relation : std::as_const(relations)) {
        if (relation.External)
            continue;
        const QString part = ResolveTarget(folder, relation.Target);
        if (relation.Type.endsWith(u"/sharedStrings") && stringsPart.isEmpty() && !FArchive.Find(part).isEmpty())
            stringsPart = part;
        else if (relation.Type.endsWith(u"/styles") && stylesPart.isEmpty() && !FArchive.Find(part).isEmpty())
            stylesPart = part;
    }

    // The shared strings and the styles are read beside the sheet's inflating.
    QStringList sideErrors;
    const auto readSide = [&] {
        try {
            TZipArchive archive(FData, FZipLimits, ZipTerms(), &FInflated);
            if (!archive.IsOpen()) {
                sideErrors << archive.Error();
                return;
            }
            if (!stringsPart.isEmpty() && !ReadSharedStrings(archive, stringsPart, sideErrors))
                return;
            if (!stylesPart.isEmpty())
                ReadStyles(archive, stylesPart, sideErrors);
        } catch (const std::exception& AError) {
            sideErrors << QString::fromUtf8(AError.what());
        }
    };
    QByteArray sheetXml;
    bool sheetRead = false;
    std::thread side;
    try {
        side = std::thread(readSide);
    } catch (const std::system_error&) {
        readSide(); // no thread to be had: one after the other
    }
    try {
        sheetRead = FArchive.Read(sheetPart, sheetXml);
    } catch (...) {
        if (side.joinable())
            side.join();
        throw;
    }
    if (side.joinable())
        side.join();
    if (!sideErrors.isEmpty()) {
        FErrors << sideErrors;
        return false;
    }
    if (!sheetRead)
        return FailArchive();
    TSheetCells cells;
    TSheetScanner scanner(FStrings, FStyles, FDate1904, FLocale, FLimits.MaxCells);
    if (!scanner.Scan(sheetXml, FText, cells))
        return Fail(scanner.Error());
    sheetXml.clear();
    QString error;
    if (!cells.Fill(std::move(FText), FLimits.MaxCells, ASheet, error))
        return Fail(error);
    return true;
}

} // namespace

bool ReadXlsxWorkbook(const QByteArray& AData, const TWorkbookLimits& ALimits, const QLocale& ALocale,
                      TWorksheet& ASheet, QStringList& AErrors)
{
    TXlsxReader reader(AData, ALimits, ALocale, AErrors);
    return reader.Read(ASheet);
}
