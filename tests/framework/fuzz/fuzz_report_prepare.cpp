// libFuzzer target: report preparation. Templates are downloaded content: one loaded from any bytes is
// prepared over a small fixed set of datasets (a master with nested details, a list, a record with a
// memo), so that its expressions, bands and pictures run, under reduced limits. No template may crash,
// hang or exhaust memory: a bad template or a limit ends the preparation with the engine's error, and the
// datasets are back on their rows afterwards.
#include "ReportFixtures.h"
#include "Zo.Exception.h"
#include "Zo.Report.Engine.h"

#include <QDir>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The golden cases' datasets, loaded once: their aliases do not meet, so every case's template binds.
std::vector<std::unique_ptr<TReportFixture>>& Fixtures()
{
    static std::vector<std::unique_ptr<TReportFixture>> fixtures = [] {
        std::vector<std::unique_ptr<TReportFixture>> loaded;
        const QDir cases(QStringLiteral(VW_REPORT_CASES_DIR));
        for (const QString& name : cases.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            auto fixture = std::make_unique<TReportFixture>();
            fixture->LoadFile(cases.filePath(name + QStringLiteral("/datasets.json")));
            loaded.push_back(std::move(fixture));
        }
        return loaded;
    }();
    return fixtures;
}

void ReduceLimits(TReportLimits& ALimits)
{
    ALimits.MaxPages = 40;
    ALimits.MaxPictureBytes = 1 << 20;
    ALimits.MaxImageSide = 2000;
    ALimits.MaxImagePixels = 1'000'000;
    ALimits.MaxExpressionSteps = 10'000;
    ALimits.MaxExpressionWork = 200'000;
    ALimits.MaxDecodedPictureBytes = qint64(16) << 20;
    ALimits.MaxItemsPerPage = 2000;
    ALimits.MaxItems = 20'000;
    ALimits.MaxTextLength = 20'000;
    ALimits.MaxTextCharacters = 1'000'000;
    ALimits.Template.MaxBytes = 1 << 20;
    ALimits.Template.MaxBands = 100;
    ALimits.Template.MaxObjects = 2000;
    ALimits.Template.MaxPictureBytes = 1 << 20;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, size_t ASize)
{
    // Text is laid out with the fonts of a GUI application; no display is needed.
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_report_prepare";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    TReportEngine engine;
    ReduceLimits(engine.Limits());
    std::vector<std::pair<TDataSet*, int>> positions;
    for (const auto& fixture : Fixtures())
        for (const TReportFixture::TEntry& entry : fixture->DataSets()) {
            engine.AddDataSet(entry.Alias, entry.DataSet);
            if (!entry.DataSet->Master())
                positions.emplace_back(entry.DataSet, entry.DataSet->RecNo());
        }
    try {
        engine.LoadFromBytes(QByteArray::fromRawData(reinterpret_cast<const char*>(AData), qsizetype(ASize)));
    } catch (const Exception&) {
        return 0; // refused with a message: what the reader must do with bad bytes
    }
    try {
        engine.PrepareReport();
    } catch (const Exception&) {
        // a template the engine cannot prepare, or one a limit stopped: said with a message
    }
    for (const auto& [dataSet, recNo] : positions)
        if (dataSet->RecNo() != recNo) {
            std::fprintf(stderr, "fuzz_report_prepare: %s left on row %d, not %d\n", qPrintable(dataSet->Name()),
                         dataSet->RecNo(), recNo);
            std::abort();
        }
    return 0;
}
