#include "Zo.Workbook.Xlsx.h"

#include "Zo.Workbook.Sheet.h"
#include "Zo.Workbook.Zip.h"
#include "Zo.Workbook.h"

#include <QHash>
#include <QXmlStreamReader>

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

class TXlsxReader
{
public:
    TXlsxReader(const QByteArray& AData, const TWorkbookLimits& ALimits, const QLocale& ALocale,
                QStringList& AErrors)
        : FArchive(AData, ALimits), FLimits(ALimits), FLocale(ALocale), FErrors(AErrors)
    {
    }

    bool Read(TWorksheet& ASheet);

private:
    bool Fail(const QString& AMessage)
    {
        FErrors << AMessage;
        return false;
    }
    bool FailArchive() { return Fail(FArchive.Error()); }
    // Reads a small XML part; false (with the error noted) when it is malformed or declares a DTD.
    bool CheckXml(QXmlStreamReader& AXml, const QString& APart);
    bool ReadRelationships(const QString& APart, QHash<QString, TRelationship>& ARelations, bool AOptional);
    bool ReadWorkbook(const QString& APart, QStringList& ASheetIds, QStringList& ASheetNames);
    bool ReadSharedStrings(const QString& APart);
    bool ReadStyles(const QString& APart);

    TZipArchive FArchive;
    const TWorkbookLimits& FLimits;
    const QLocale& FLocale;
    QStringList& FErrors;
    bool FDate1904 = false;
    std::vector<QString> FStrings;
    std::vector<TNumberFormatKind> FStyles;
};

bool TXlsxReader::CheckXml(QXmlStreamReader& AXml, const QString& APart)
{
    if (AXml.tokenType() == QXmlStreamReader::DTD)
        return Fail(QStringLiteral("The part \"%1\" holds a document type declaration, which is not allowed").arg(APart));
    if (AXml.hasError())
        return Fail(QStringLiteral("The part \"%1\" is not valid XML: %2 (line %3)")
                        .arg(APart, AXml.errorString()).arg(AXml.lineNumber()));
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
            relation.External = attributes.value(QLatin1StringView("TargetMode")).compare(u"External", Qt::CaseInsensitive) == 0;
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

bool TXlsxReader::ReadSharedStrings(const QString& APart)
{
    QByteArray content;
    if (!FArchive.Read(APart, content))
        return FailArchive();
    QXmlStreamReader xml(content);
    int depth = 0;
    int itemDepth = -1;     // depth of the <si> being read
    int phoneticDepth = -1; // depth of an <rPh> inside it: phonetic guides are not part of the text
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.tokenType() == QXmlStreamReader::DTD || xml.hasError())
            break;
        if (xml.isStartElement()) {
            ++depth;
            if (itemDepth < 0 && xml.name() == u"si") {
                itemDepth = depth;
                text.clear();
            } else if (itemDepth >= 0 && phoneticDepth < 0 && xml.name() == u"rPh") {
                phoneticDepth = depth;
            } else if (itemDepth >= 0 && phoneticDepth < 0 && xml.name() == u"t") {
                text += xml.readElementText();
                --depth;
                if (xml.hasError())
                    break;
            }
        } else if (xml.isEndElement()) {
            if (depth == phoneticDepth)
                phoneticDepth = -1;
            else if (depth == itemDepth) {
                itemDepth = -1;
                FStrings.push_back(DecodeOoxmlEscapes(text));
            }
            --depth;
        }
    }
    return CheckXml(xml, APart);
}

bool TXlsxReader::ReadStyles(const QString& APart)
{
    QByteArray content;
    if (!FArchive.Read(APart, content))
        return FailArchive();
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
                custom.insert(id, NumberFormatCodeKind(xml.attributes().value(QLatin1StringView("formatCode")).toString()));
            } else if (xml.name() == u"cellXfs") {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == u"xf") {
                formats.push_back(xml.attributes().value(QLatin1StringView("numFmtId")).toInt());
            }
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
    if (!CheckXml(xml, APart))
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
        return Fail(QStringLiteral("The file is a zip archive but not an Excel workbook (no \"%1\")").arg(workbookPart));

    const QString folder = FolderOf(workbookPart);
    const QString relationsPart = folder + QStringLiteral("_rels/") + workbookPart.mid(folder.size()) + QStringLiteral(".rels");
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

    for (const TRelationship& relation : std::as_const(relations)) {
        if (relation.External)
            continue;
        const QString part = ResolveTarget(folder, relation.Target);
        if (relation.Type.endsWith(u"/sharedStrings") && FStrings.empty() && !FArchive.Find(part).isEmpty()) {
            if (!ReadSharedStrings(part))
                return false;
        } else if (relation.Type.endsWith(u"/styles") && FStyles.empty() && !FArchive.Find(part).isEmpty()) {
            if (!ReadStyles(part))
                return false;
        }
    }

    QByteArray sheetXml;
    if (!FArchive.Read(sheetPart, sheetXml))
        return FailArchive();
    std::vector<TSheetCell> cells;
    TSheetScanner scanner(FStrings, FStyles, FDate1904, FLocale, FLimits.MaxCells);
    if (!scanner.Scan(sheetXml, cells))
        return Fail(scanner.Error());
    sheetXml.clear();
    QString error;
    if (!FillWorksheet(cells, FLimits.MaxCells, ASheet, error))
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
