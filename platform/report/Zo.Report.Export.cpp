// The outputs of a prepared report: print, PDF, PNG and XLSX. Every output but the spreadsheet paints
// the same pages through TReportRenderer.

#include "Zo.Report.Engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>

#include <xlsxwriter.h>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// APage.Size is in millimetres. ExactMatch keeps that size as given, so a custom page close to a
// standard one is not snapped to the standard size.
QPageSize PageSizeOf(const TReportPage& APage)
{
    return QPageSize(APage.Size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

QString XmlEscaped(const QString& AText) { return AText.toHtmlEscaped(); }

// XMP metadata with the fields QPdfWriter has no setter for (author and subject).
QByteArray Xmp(const TReportDocumentInfo& AInfo)
{
    // All four values go into a single arg() call, which fills the markers in one pass, so a title
    // that itself holds "%2" is kept as typed. Each value is escaped first, because a bare "&" or
    // "<" would make the packet invalid XML. %4 occurs twice: the creator serves as both the
    // creator tool and the producer.
    const QString xmp = uR"(<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>
<x:xmpmeta xmlns:x="adobe:ns:meta/">
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:pdf="http://ns.adobe.com/pdf/1.3/" xmlns:xmp="http://ns.adobe.com/xap/1.0/">
<dc:title><rdf:Alt><rdf:li xml:lang="x-default">%1</rdf:li></rdf:Alt></dc:title>
<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>
<dc:description><rdf:Alt><rdf:li xml:lang="x-default">%3</rdf:li></rdf:Alt></dc:description>
<xmp:CreatorTool>%4</xmp:CreatorTool>
<pdf:Producer>%4</pdf:Producer>
</rdf:Description>
</rdf:RDF>
</x:xmpmeta>
<?xpacket end='w'?>)"_s.arg(XmlEscaped(AInfo.Title), XmlEscaped(AInfo.Author), XmlEscaped(AInfo.Subject),
                            XmlEscaped(AInfo.Creator));
    return xmp.toUtf8();
}

// A PDF text string: UTF-16BE with its byte order mark, in hexadecimal.
QByteArray PdfTextString(const QString& AText)
{
    // The text is written one UTF-16 code unit at a time, high byte first, so a character outside
    // the basic plane comes out as its two surrogates. "Zé" becomes <FEFF005A00E9>. In the
    // hexadecimal form, parentheses and backslashes need no escaping.
    QByteArray bytes("\xFE\xFF");
    for (const QChar c : AText) {
        bytes.append(static_cast<char>(c.unicode() >> 8));
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
    }
    return '<' + bytes.toHex().toUpper() + '>';
}

// QPdfWriter has no setter for the author and the subject of the document information dictionary. They
// are added by an incremental update: a new revision of that dictionary appended to the file with its own
// cross-reference section, whose trailer points back to the writer's. A file whose structure is not the
// writer's usual one is left as it is.
void AddAuthorAndSubject(const QString& AFileName, const TReportDocumentInfo& AInfo)
{
    if (AInfo.Author.isEmpty() && AInfo.Subject.isEmpty())
        return;
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadWrite))
        return;
    const QByteArray pdf = file.readAll();
    // The last trailer and the last startxref belong to the newest revision of the file. The
    // searches for the keys below stay between these two positions, so bytes elsewhere in the file
    // cannot match them.
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype startAt = pdf.lastIndexOf("startxref");
    if (trailerAt < 0 || startAt < trailerAt)
        return;
    const QString trailer = QString::fromLatin1(pdf.mid(trailerAt, startAt - trailerAt));
    const QRegularExpressionMatch size = QRegularExpression(u"/Size\\s+(\\d+)"_s).match(trailer);
    const QRegularExpressionMatch info = QRegularExpression(u"/Info\\s+(\\d+)\\s+(\\d+)\\s+R"_s).match(trailer);
    const QRegularExpressionMatch root = QRegularExpression(u"/Root\\s+(\\d+\\s+\\d+\\s+R)"_s).match(trailer);
    const QRegularExpressionMatch id = QRegularExpression(u"/ID\\s*\\[[^\\]]*\\]"_s).match(trailer);
    const QRegularExpressionMatch prev =
        QRegularExpression(u"^startxref\\s+(\\d+)"_s).match(QString::fromLatin1(pdf.mid(startAt, 40)));
    if (!size.hasMatch() || !info.hasMatch() || !root.hasMatch() || !prev.hasMatch())
        return;
    // The line break in front keeps object 2 from matching inside "12 0 obj". The search then runs
    // backwards from the trailer, so it finds the latest definition of the object.
    const QByteArray header = '\n' + info.captured(1).toLatin1() + ' ' + info.captured(2).toLatin1() + " obj";
    const qsizetype objectAt = pdf.lastIndexOf(header, trailerAt);
    const qsizetype endAt = objectAt < 0 ? -1 : pdf.indexOf("endobj", objectAt);
    const qsizetype openAt = objectAt < 0 ? -1 : pdf.indexOf("<<", objectAt);
    const qsizetype closeAt = endAt < 0 ? -1 : pdf.lastIndexOf(">>", endAt);
    if (openAt < 0 || closeAt < openAt || endAt < closeAt)
        return;
    // The copy starts at "<<" and stops just before the closing ">>", so new entries can be
    // appended to it and the dictionary closed afterwards. The existing entries, such as the
    // title, are carried over because the new revision replaces the whole object.
    const QByteArray dictionary = pdf.mid(openAt, closeAt - openAt);
    // A key may appear only once in a dictionary, so a file that already has either entry is left
    // alone.
    if (dictionary.contains("/Author") || dictionary.contains("/Subject"))
        return;

    QByteArray update = "\n";
    // Offsets in a cross-reference table count from the start of the file and must point at the
    // object number itself, hence after the added line break. For a file of 5000 bytes the new
    // object starts at 5001.
    const qsizetype revisionAt = pdf.size() + update.size();
    update += header.mid(1) + '\n' + dictionary;
    if (!AInfo.Author.isEmpty())
        update += "/Author " + PdfTextString(AInfo.Author) + '\n';
    if (!AInfo.Subject.isEmpty())
        update += "/Subject " + PdfTextString(AInfo.Subject) + '\n';
    update += ">>\nendobj\n";
    // This has to be taken before "xref" is appended, because startxref must give the position of
    // that word.
    const qsizetype xrefAt = pdf.size() + update.size();
    // The section holds one entry, for the object being replaced. An entry must be exactly 20
    // bytes long: ten digits of offset, five of generation, the letter and a two-character line
    // end, as in "0000005001 00000 n " plus the line break.
    update += "xref\n" + info.captured(1).toLatin1() + " 1\n" + QByteArray::number(revisionAt).rightJustified(10, '0')
              + ' ' + info.captured(2).toLatin1().rightJustified(5, '0') + " n \n";
    // /Size stays as it was because the update reuses an existing object number and adds none.
    // /Root and /ID are repeated because a reader starts from the newest trailer.
    update += "trailer\n<<\n/Size " + size.captured(1).toLatin1() + "\n/Root " + root.captured(1).toLatin1()
              + "\n/Info " + info.captured(1).toLatin1() + ' ' + info.captured(2).toLatin1() + " R\n";
    if (id.hasMatch())
        update += id.captured(0).toLatin1() + '\n';
    // /Prev leads to the earlier table, through which readers still find all the objects that this
    // update does not redefine.
    update += "/Prev " + prev.captured(1).toLatin1() + "\n>>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    // Writing begins at the old end of the file. The earlier bytes must not move, since the
    // offsets in the first table still refer to them.
    file.seek(pdf.size());
    file.write(update);
}

void CheckPrepared(const TReportDocument& ADocument)
{
    // The exports below call this first; they then rely on there being at least one page, for
    // example when they take Pages.front().
    if (ADocument.Pages.empty())
        throw EReportError(u"O relatório não foi preparado."_s);
}

} // namespace

// Paints the prepared pages into one PDF, then reopens the finished file to add the author and the
// subject. Raises EReportError when the painter cannot start or the file ends up missing or empty.
void TReportEngine::ExportToPdf(const QString& AFileName) const
{
    CheckPrepared(FDocument);
    constexpr int dpi = 1200;
    {
        // The inner block destroys the writer before the file is examined and modified below. With
        // the writer still alive, its output might not be completely on disk.
        QPdfWriter writer(AFileName);
        writer.setResolution(dpi);
        writer.setTitle(FInfo.Title);
        writer.setCreator(FInfo.Creator);
        writer.setDocumentXmpMetadata(Xmp(FInfo));
        // Without margins the painter's origin is the corner of the sheet, so the page's
        // millimetre positions map straight to device units.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setPageSize(PageSizeOf(FDocument.Pages.front()));
        QPainter painter;
        if (!painter.begin(&writer))
            throw EReportError(u"Não foi possível criar o arquivo \"%1\"."_s.arg(AFileName));
        for (size_t i = 0; i < FDocument.Pages.size(); ++i) {
            if (i > 0) {
                // A new size applies from the next page on, so it is set before newPage(). The
                // first page is opened by begin() and had its size set before that.
                writer.setPageSize(PageSizeOf(FDocument.Pages[i]));
                writer.newPage();
            }
            // The scale is in dots per millimetre: 1200 / 25.4 is about 47.24, so a page 210 mm
            // wide covers about 9921 units.
            TReportRenderer::PaintPage(painter, FDocument.Pages[i], dpi / 25.4);
        }
        painter.end();
    }
    // Some write failures show only after painting has started, so the result on disk is checked
    // as well.
    if (QFileInfo(AFileName).size() <= 0)
        throw EReportError(u"Não foi possível criar o arquivo \"%1\"."_s.arg(AFileName));
    AddAuthorAndSubject(AFileName, FInfo);
}

// Writes one image per page and returns the file names in page order. If a page fails to save, the
// images already written stay on disk.
QStringList TReportEngine::ExportToPng(const QString& AFileName, double ADpi) const
{
    CheckPrepared(FDocument);
    QStringList files;
    const QFileInfo info(AFileName);
    // completeBaseName() drops only the last suffix. With several pages, "out/sales.v2.png" gives
    // "out/sales.v2_1.png", "out/sales.v2_2.png" and so on; a single page keeps the name exactly
    // as given.
    const QString base = info.path() + u'/' + info.completeBaseName();
    const double dotsPerMm = ADpi / 25.4;
    for (size_t i = 0; i < FDocument.Pages.size(); ++i) {
        const TReportPage& page = FDocument.Pages[i];
        // Rounding up keeps a partly covered last pixel column or row. At 96 dpi a page of 210 x
        // 297 mm measures 793.7 x 1122.5 pixels and becomes 794 x 1123.
        const QSize size(static_cast<int>(std::ceil(page.Size.width() * dotsPerMm)),
                         static_cast<int>(std::ceil(page.Size.height() * dotsPerMm)));
        QImage image(size, QImage::Format_RGB32);
        image.setDotsPerMeterX(static_cast<int>(std::lround(dotsPerMm * 1000)));
        image.setDotsPerMeterY(static_cast<int>(std::lround(dotsPerMm * 1000)));
        // A new QImage has undefined contents, so the background must be filled before painting.
        image.fill(Qt::white);
        {
            // The painter lives in its own block so that it has finished with the image before the
            // image is saved.
            QPainter painter(&image);
            TReportRenderer::PaintPage(painter, page, dotsPerMm);
        }
        const QString name =
            FDocument.Pages.size() == 1 ? AFileName : u"%1_%2.png"_s.arg(base).arg(static_cast<int>(i) + 1);
        if (!image.save(name, "PNG"))
            throw EReportError(u"Não foi possível criar o arquivo \"%1\"."_s.arg(name));
        files << name;
    }
    return files;
}

void TReportEngine::Print(QPrinter& APrinter) const
{
    CheckPrepared(FDocument);
    // Full page mode puts the origin at the corner of the paper instead of the printable area,
    // matching the coordinates of the prepared pages.
    APrinter.setFullPage(true);
    APrinter.setPageSize(PageSizeOf(FDocument.Pages.front()));
    QPainter painter;
    if (!painter.begin(&APrinter))
        throw EReportError(u"Não foi possível iniciar a impressão."_s);
    // Qt reports 0 for both ends when no range was chosen, which here means the whole report. The
    // numbers count from 1, hence the i - 1 below. In a report of 5 pages, a range of 2 to 9
    // prints pages 2 to 5.
    const int from = APrinter.fromPage() > 0 ? APrinter.fromPage() : 1;
    const int to = APrinter.toPage() > 0 ? std::min(APrinter.toPage(), FDocument.PageCount()) : FDocument.PageCount();
    for (int i = from; i <= to; ++i) {
        // begin() has already opened the first sheet, so a new page is requested only from the
        // second one on.
        if (i > from) {
            APrinter.setPageSize(PageSizeOf(FDocument.Pages[static_cast<size_t>(i - 1)]));
            APrinter.newPage();
        }
        TReportRenderer::PaintPage(painter, FDocument.Pages[static_cast<size_t>(i - 1)], APrinter.resolution() / 25.4);
    }
    painter.end();
}

// The spreadsheet: columns are the distinct left edges of the text objects, each band one or more rows
// (one per distinct top of its texts); page headers and footers only once (the first header, the last
// footer). A text that is one numeric expression becomes a number; a text wider than its column is
// merged over the columns it spans.
void TReportEngine::ExportToXlsx(const QString& AFileName) const
{
    CheckPrepared(FDocument);
    // Positions are compared in whole tenths of a millimetre, so small differences do not create
    // extra columns or rows: 12.31 and 12.34 both give 123. The same key must be used for building
    // and for looking up columns, or at() below would throw.
    auto key = [](double AMm) { return static_cast<qint64>(std::llround(AMm * 10.0)); };
    std::map<qint64, int> columns;
    for (const TReportPage& page : FDocument.Pages)
        for (const TReportPrimitive& i : page.Items)
            if (i.Kind == TReportPrimitive::TKind::Text)
                columns.emplace(key(i.Rect.left()), 0);
    std::vector<double> edges;
    // The map is ordered by edge, so the indexes run from left to right and edges[index] is the
    // position of that column in millimetres.
    for (auto& [edge, index] : columns) {
        index = static_cast<int>(edges.size());
        edges.push_back(edge / 10.0);
    }
    // Despite its name, this holds the page of the last page footer in the section list, or -1
    // when there is none.
    int lastHeaderPage = -1;
    for (const TReportSection& s : FDocument.Sections)
        if (s.Band == TReportBandType::PageFooter)
            lastHeaderPage = s.Page;

    const QByteArray path = QFile::encodeName(AFileName);
    lxw_workbook* workbook = workbook_new(path.constData());
    if (!workbook)
        throw EReportError(u"Não foi possível criar o arquivo \"%1\"."_s.arg(AFileName));
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    double right = 0;
    for (const TReportPage& page : FDocument.Pages)
        right = std::max(right, page.Size.width());
    for (size_t c = 0; c < edges.size(); ++c) {
        // A column reaches to the next edge, and the last one to the right side of the widest
        // page. Edges at 10 and 48 mm give 38 / 1.9 = 20 character widths; the minimum is 1.
        const double width = (c + 1 < edges.size() ? edges[c + 1] : right) - edges[c];
        worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), std::max(1.0, width / 1.9),
                             nullptr);
    }
    // Formats belong to the workbook, which frees them on closing. The map creates each distinct
    // one once, however many cells use it.
    QMap<QString, lxw_format*> formats;
    auto numberFormat = [&](const QString& ADisplay) -> lxw_format* {
        if (ADisplay.isEmpty())
            return nullptr;
        // Our dialect: a leading "," groups thousands and "%" is a literal; the sheet's format quotes it.
        QString f = ADisplay;
        // ",0.00" becomes "#,##0.00". Quoting the percent sign below matters because a bare one
        // makes the spreadsheet multiply the number by 100.
        if (f.startsWith(u','))
            f = u"#,##"_s + f.mid(1);
        f.replace(u"%"_s, u"\"%\""_s);
        auto it = formats.find(f);
        if (it == formats.end()) {
            lxw_format* format = workbook_add_format(workbook);
            format_set_num_format(format, f.toUtf8().constData());
            it = formats.insert(f, format);
        }
        return it.value();
    };

    lxw_row_t row = 0;
    // Texts are grouped by the index of their section, and those with a negative index get no
    // cell. The pointers refer to items of FDocument, which does not change during the export.
    std::vector<std::vector<const TReportPrimitive*>> bySection(FDocument.Sections.size());
    for (const TReportPage& page : FDocument.Pages)
        for (const TReportPrimitive& i : page.Items)
            if (i.Kind == TReportPrimitive::TKind::Text && i.Section >= 0)
                bySection[static_cast<size_t>(i.Section)].push_back(&i);
    for (size_t s = 0; s < FDocument.Sections.size(); ++s) {
        const TReportSection& section = FDocument.Sections[s];
        if (section.Band == TReportBandType::PageHeader && section.Page != 0)
            continue;
        if (section.Band == TReportBandType::PageFooter && section.Page != lastHeaderPage)
            continue;
        auto& items = bySection[s];
        if (items.empty())
            continue;
        std::map<qint64, std::vector<const TReportPrimitive*>> rows;
        for (const TReportPrimitive* i : items)
            rows[key(i->Rect.top())].push_back(i);
        for (auto& [top, cells] : rows) {
            // Going from left to right lets a wide text claim its columns before the texts to its
            // right are placed.
            std::sort(cells.begin(), cells.end(), [](const TReportPrimitive* A, const TReportPrimitive* B) {
                return A->Rect.left() < B->Rect.left();
            });
            QSet<int> used;
            for (const TReportPrimitive* i : cells) {
                const int first = columns.at(key(i->Rect.left()));
                // A cell holds one value, so the first text to claim a column in this row keeps
                // it.
                if (used.contains(first))
                    continue;
                int last = first;
                // A text takes in the next column when that column starts more than 0.5 mm before
                // the text's right side. With edges at 10, 40 and 70, a text from 10 to 70 covers
                // the first two columns: 40 is below 69.5, 70 is not.
                while (last + 1 < static_cast<int>(edges.size())
                       && edges[static_cast<size_t>(last) + 1] < i->Rect.right() - 0.5 && !used.contains(last + 1))
                    ++last;
                for (int c = first; c <= last; ++c)
                    used.insert(c);
                const QMetaType type = i->Value.metaType();
                // Only integer and floating-point values count as numbers; other values, dates
                // among them, are written as the text shown in the report.
                const bool number =
                    type.id() == QMetaType::Int || type.id() == QMetaType::LongLong || type.id() == QMetaType::Double;
                lxw_format* format = number ? numberFormat(i->DisplayFormat) : nullptr;
                const QByteArray text = i->Text.toUtf8();
                // The library does not merge a single cell, hence the condition. The merge writes
                // an empty string first, and the real value then overwrites the leftmost cell,
                // which is the one displayed.
                if (last > first)
                    worksheet_merge_range(sheet, row, static_cast<lxw_col_t>(first), row, static_cast<lxw_col_t>(last),
                                          "", format);
                if (number)
                    worksheet_write_number(sheet, row, static_cast<lxw_col_t>(first), i->Value.toDouble(), format);
                else if (!i->Text.isEmpty())
                    worksheet_write_string(sheet, row, static_cast<lxw_col_t>(first), text.constData(), format);
            }
            // The row counter runs on across sections, so bands follow each other without gaps
            // whatever their distance on the page.
            ++row;
        }
    }
    // The file is written only at this point, so most output errors appear here. The call also
    // frees the workbook, which must not be used afterwards.
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR)
        throw EReportError(
            u"Não foi possível criar o arquivo \"%1\": %2"_s.arg(AFileName, QString::fromUtf8(lxw_strerror(error))));
}
