// A list report of N rows (three text columns, a page header and footer with "page N of M") prepared
// and exported to PDF, against painting the same texts at the same places with QPainter on a
// QPdfWriter directly, in one run. Prints the ratio (target <= 1.7x).
//
//   bench_report [rows]   (default 10000)

#include "Zo.DataSet.h"
#include "Zo.Report.Engine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Times two ways of producing the same PDF pages, three runs each, and compares their best times.
// Each run lets the engine lay out the template over the filled data set and export it, then
// PaintDirect redraws the text lines of the laid-out document. The direct pass must follow
// PrepareReport, because it takes its pages, lines and positions from engine.Document(); layout
// cost therefore falls on the engine's side alone.
std::unique_ptr<TReportObject> Text(const QString& AName, double ALeft, double AWidth, const QString& AText)
{
    auto o = std::make_unique<TReportObject>();
    o->Name = AName;
    o->Bounds = QRectF(ALeft, 0, AWidth, 5);
    o->Text = AText;
    return o;
}

void BuildTemplate(TReportTemplate& T)
{
    auto header = std::make_unique<TReportBand>();
    header->Type = TReportBandType::PageHeader;
    header->Height = 8;
    header->Objects.push_back(Text("Title", 0, 120, "Lista de recursos"));
    header->Objects.push_back(Text("Page", 130, 60, "Página [Page] de [TotalPages]"));
    auto rows = std::make_unique<TReportBand>();
    rows->Type = TReportBandType::MasterData;
    // Must match the name given to AddDataSet in main and the prefix inside the bracketed fields
    // below.
    rows->DataSet = "cdsList";
    rows->Height = 5;
    // Columns span 0-30, 32-132 and 134-190, leaving gaps of 2 and ending at the footer's full
    // width of 190.
    rows->Objects.push_back(Text("Code", 0, 30, "[cdsList.Code]"));
    rows->Objects.push_back(Text("Name", 32, 100, "[cdsList.Name]"));
    rows->Objects.push_back(Text("Group", 134, 56, "[cdsList.Group]"));
    auto footer = std::make_unique<TReportBand>();
    footer->Type = TReportBandType::PageFooter;
    footer->Height = 6;
    footer->Objects.push_back(Text("Footer", 0, 190, "[Page]/[TotalPages]"));
    T.Bands.push_back(std::move(header));
    T.Bands.push_back(std::move(rows));
    T.Bands.push_back(std::move(footer));
}

// The baseline: the same texts, at the positions the report gave them, painted directly.
void PaintDirect(const TReportDocument& ADocument, const QString& AFile)
{
    QPdfWriter writer(AFile);
    writer.setResolution(1200);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(QPageSize(QPageSize::A4));
    // Created after the page setup, since layout changes made while painting miss the current
    // page. Declared after the writer, so it is destroyed first and ends the painting while the
    // writer still exists.
    QPainter p(&writer);
    const QFont font = TReportRenderer::Font(TReportFont());
    p.setFont(font);
    // drawText at a point takes the baseline, so the ascent is added to each line's top position.
    const double ascent = QFontMetricsF(font).ascent();
    for (size_t i = 0; i < ADocument.Pages.size(); ++i) {
        // The painter already opened the first page, so N pages need N-1 calls.
        if (i > 0)
            writer.newPage();
        for (const TReportPrimitive& item : ADocument.Pages[i].Items)
            for (const TReportTextLine& line : item.Lines)
                p.drawText(QPointF(TReportRenderer::MmToRef(line.Position.x()),
                                   TReportRenderer::MmToRef(line.Position.y()) + ascent),
                           line.Text);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Has to precede QApplication, which picks its platform plugin on construction; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, which becomes 1 row.
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    TDataSet list;
    list.AddFieldDef("Code", ftString, 20);
    list.AddFieldDef("Name", ftString, 60);
    list.AddFieldDef("Group", ftString, 30);
    list.CreateDataSet();
    list.SetLogChanges(false);
    for (int i = 1; i <= rows; ++i) {
        list.Append();
        list.Fields(0)->SetAsString(QStringLiteral("R%1").arg(i, 6, 10, QLatin1Char('0')));
        list.Fields(1)->SetAsString(QStringLiteral("Recurso de produção número %1").arg(i));
        list.Fields(2)->SetAsString(QStringLiteral("Grupo %1").arg(i % 17));
        list.Post();
    }
    TReportEngine engine;
    engine.AddDataSet("cdsList", &list);
    BuildTemplate(engine.Template());
    QTemporaryDir dir;

    double best = 1e100, bestDirect = 1e100, prepared = 1e100;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        engine.PrepareReport();
        // Read without restarting the timer, so the figure taken after the export includes
        // preparation. The two minima are kept separately and may come from different runs.
        const double prep = t.nsecsElapsed() / 1e6;
        engine.ExportToPdf(dir.filePath("report.pdf"));
        best = std::min(best, t.nsecsElapsed() / 1e6);
        prepared = std::min(prepared, prep);
        t.restart();
        PaintDirect(engine.Document(), dir.filePath("direct.pdf"));
        bestDirect = std::min(bestDirect, t.nsecsElapsed() / 1e6);
    }
    std::printf("bench_report (%s): %d rows, %d pages\n", VW_BUILD_TYPE, rows, engine.Document().PageCount());
    std::printf("  prepare + PDF export: %.1f ms (prepare %.1f ms)\n", best, prepared);
    std::printf("  direct QPainter on QPdfWriter: %.1f ms\n", bestDirect);
    std::printf("  ratio: %.2fx (target <= 1.7x)\n", best / bestDirect);
    return 0;
}
