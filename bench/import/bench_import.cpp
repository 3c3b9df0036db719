// Imports a 10,000 x 10 workbook into a record window's master dataset through a row script that sets
// every field, and measures in the same run the two parts alone: reading the sheet, and running the same
// row script 10,000 times against plain registered objects. Prints rows per second and the ratio of the
// whole import to the sum of its parts (target: <= 1.5).
//
// Then the order editor: 5,000 items imported into an order that already holds 500 items, against the
// same rows imported into an order without items in the same editor (target <= 1.5: the import's cost
// does not grow with what the order holds) and against its parts alone, as above.
// Usage: bench_import [rows] [repetitions] [order rows] [order items]
#include "Bench.Environment.h"
#include "Bench.Server.h"
#include "Business.DataImport.Engine.h"
#include "Business.DataImport.Mappers.h"
#include "Business.ProdOrd.MainForm.h"
#include "Documents.Model.Registration.h"
#include "Documents.Windows.Registration.h"
#include "MasterData.Model.Registration.h"
#include "Production.Model.Registration.h"
#include "Production.Windows.Registration.h"
#include "TestServer.Http.h"
#include "Zo.Http.Request.h"
#include "Zo.RestClient.Container.Singleton.h"
#include "Zo.RestClient.h"
#include "VwResources.h"
#include "Zo.Components.ObjectDataSet.h"
#include "Zo.Dialogs.Progress.Impl.h"
#include "Zo.Framework.Registration.h"
#include "Zo.Model.Classes.h"
#include "Zo.Model.Main.Dto.h"
#include "Ui.Registration.h"
#include "Zo.Scripter.h"
#include "Zo.Spreadsheet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTimer>
#include <QVector>

#include <xlsxwriter.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <limits>

namespace {

// The width shared by the field names, the dataset's types, the script's letters and the plain
// record's values. Changing it means extending each of those lists in the same order.
constexpr int Columns = 10;

// The record behind the master dataset. Due and Flag are text, so the import takes them as the
// sheet gives them, while the int and double properties receive values the script reads as text.
class TBenchRecordDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TBenchRecordDto)
    Q_PROPERTY(QString Code MEMBER FCode)
    Q_PROPERTY(QString Name MEMBER FName)
    Q_PROPERTY(int Quantity MEMBER FQuantity)
    Q_PROPERTY(double Weight MEMBER FWeight)
    Q_PROPERTY(QString Due MEMBER FDue)
    Q_PROPERTY(double Hours MEMBER FHours)
    Q_PROPERTY(QString Flag MEMBER FFlag)
    Q_PROPERTY(int Balance MEMBER FBalance)
    Q_PROPERTY(QString Machine MEMBER FMachine)
    Q_PROPERTY(double Price MEMBER FPrice)

public:
    QString FCode, FName, FDue, FFlag, FMachine;
    int FQuantity = 0, FBalance = 0;
    double FWeight = 0, FHours = 0, FPrice = 0;
};

// In the order of the sheet's columns: the index of a name is also the index of its letter, its
// type and its place in TPlainRecord::Values.
const char* const FieldNames[Columns] = {"Code",  "Name", "Quantity", "Weight",  "Due",
                                         "Hours", "Flag", "Balance",  "Machine", "Price"};

// Writes the script that handles one sheet row: insert a record, set ten fields, post. For c = 2
// the line is odsMaster.SetFieldValue('Quantity', XLS.GetValueAsString('C')). Every value is read
// as text, so conversion to the field's type is left to whatever stands behind odsMaster. The
// dataset and the plain record both run this same text.
QStringList RowScript()
{
    QStringList lines{QStringLiteral("begin"), QStringLiteral("  odsMaster.Insert;")};
    const char letters[] = "ABCDEFGHIJ";
    for (int c = 0; c < Columns; ++c)
        lines << QStringLiteral("  odsMaster.SetFieldValue('%1', XLS.GetValueAsString('%2'));")
                     .arg(QLatin1String(FieldNames[c]))
                     .arg(QLatin1Char(letters[c]));
    lines << QStringLiteral("  odsMaster.Post;") << QStringLiteral("end.");
    return lines;
}

// Fills the sheet from its first row with no heading, so ARows rows give ARows records. Text and
// number cells are mixed, and the values follow from the row number, so repeated calls write the
// same data.
bool WriteWorkbook(const QString& APath, int ARows)
{
    // The encoded path is a temporary that lives until the call returns, long enough for the
    // pointer taken from it.
    lxw_workbook* workbook = workbook_new(QFile::encodeName(APath).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Dados");
    // One buffer serves all the text cells, which works because libxlsxwriter copies the string
    // during the write call.
    char text[64];
    for (int row = 0; row < ARows; ++row) {
        std::snprintf(text, sizeof text, "OP-%06d", row);
        worksheet_write_string(sheet, lxw_row_t(row), 0, text, nullptr);
        std::snprintf(text, sizeof text, "Produto %d", row % 500);
        worksheet_write_string(sheet, lxw_row_t(row), 1, text, nullptr);
        worksheet_write_number(sheet, lxw_row_t(row), 2, row, nullptr);
        worksheet_write_number(sheet, lxw_row_t(row), 3, row * 1.25, nullptr);
        // Days run from 1 to 28 and months from 1 to 12, so the text is a real date: row 27 gives
        // 28/04/2024.
        std::snprintf(text, sizeof text, "%02d/%02d/2024", row % 28 + 1, row % 12 + 1);
        worksheet_write_string(sheet, lxw_row_t(row), 4, text, nullptr);
        // Eighths from 0 to 12, which a double holds exactly.
        worksheet_write_number(sheet, lxw_row_t(row), 5, (row % 97) / 8.0, nullptr);
        worksheet_write_string(sheet, lxw_row_t(row), 6, row % 2 ? "Sim" : "Não", nullptr);
        worksheet_write_number(sheet, lxw_row_t(row), 7, -row, nullptr);
        std::snprintf(text, sizeof text, "Máquina %d", row % 40);
        worksheet_write_string(sheet, lxw_row_t(row), 8, text, nullptr);
        worksheet_write_number(sheet, lxw_row_t(row), 9, 1000 + row * 0.5, nullptr);
    }
    // Closing is what writes the file and frees the workbook, so errors of the disk or the path
    // show up here and decide the result.
    return workbook_close(workbook) == LXW_NO_ERROR;
}

// The master dataset of a record window of TBenchRecordDto, declared as window definitions declare it.
struct TMasterDataSet
{
    TObjectDataSet DataSet;
    TMasterDataSet()
    {
        // The row script addresses the dataset by this name, so the two must agree.
        DataSet.setObjectName(QStringLiteral("odsMaster"));
        // Found by name, so main registers the class before the first of these datasets is built.
        DataSet.SetObjectClass(QStringLiteral("TBenchRecordDto"));
        DataSet.AddFieldDef(QStringLiteral("Id"), ftInteger);
        DataSet.AddFieldDef(QStringLiteral("Slug"), ftString, 33);
        DataSet.AddFieldDef(QStringLiteral("Version"), ftInteger);
        DataSet.AddFieldDef(QStringLiteral("Inactive"), ftBoolean);
        // Parallel to FieldNames: the third entry, ftInteger, belongs to Quantity.
        const TFieldType types[Columns] = {ftString, ftString, ftInteger, ftFloat,  ftString,
                                           ftFloat,  ftString, ftInteger, ftString, ftFloat};
        // Text fields get a size of 100; the others pass 0.
        for (int c = 0; c < Columns; ++c)
            DataSet.AddFieldDef(QString::fromLatin1(FieldNames[c]), types[c], types[c] == ftString ? 100 : 0);
        DataSet.CreateDataSet();
    }
};

// A plain object with the dataset methods the row script calls: values kept in a vector.
struct TPlainRecord
{
    // Sized to Columns from the start, so SetFieldValue can assign by index before any Insert.
    QVector<QVariant> Values = QVector<QVariant>(Columns);
    // Counts the Post calls; compared with the number of rows, it proves that the script ran to
    // its end for each row.
    int Posted = 0;
};

// Tells the scripter how to call TPlainRecord. The keys are Pascal declarations, and the lambdas
// take the target object and the arguments from the call. The methods have the names the dataset
// offers to scripts, which lets the row script run unchanged.
class TPlainRecordMapper : public TScripterClassMapper
{
public:
    // Must equal the class name passed to AddObject, which is how the scripter pairs the object
    // with this mapper.
    QString GetClass() const override { return QStringLiteral("TPlainRecord"); }
    QString GetAncestor() const override { return QStringLiteral("TObject"); }
    std::unique_ptr<TScripterMethods> GetMethods() const override
    {
        auto methods = std::make_unique<TScripterMethods>();
        methods->insert(QStringLiteral("procedure Insert"), [](TScriptCall& C) {
            // Clears the previous row's values and keeps the vector's length.
            C.InstanceAs<TPlainRecord>()->Values.fill(QVariant());
            return TScriptVariant(0);
        });
        methods->insert(QStringLiteral("procedure Post"), [](TScriptCall& C) {
            // Counts without storing the row, so the next Insert overwrites it and memory does not
            // grow with the sheet.
            ++C.InstanceAs<TPlainRecord>()->Posted;
            return TScriptVariant(0);
        });
        methods->insert(QStringLiteral("procedure SetFieldValue(AFieldName: string; AValue: Variant)"),
                        [](TScriptCall& C) {
                            // The name is compared with each entry of FieldNames, ignoring case. A
                            // name that is not among them changes nothing: of the order script's
                            // three fields, Quantity is stored here, while Title and DrawingNumber
                            // are looked up and passed over.
                            const QString name = C[0].AsString();
                            for (int c = 0; c < Columns; ++c)
                                if (name.compare(QLatin1String(FieldNames[c]), Qt::CaseInsensitive) == 0)
                                    C.InstanceAs<TPlainRecord>()->Values[c] = C[1].ToQVariant();
                            return TScriptVariant(0);
                        });
        return methods;
    }
};

double Seconds(const QElapsedTimer& ATimer) { return ATimer.nsecsElapsed() / 1e9; }

// ---- the order editor

constexpr int OrderColumns = 3;

// The row script for the order's items. It writes to the nested items dataset, and reads Quantity
// as an integer where the first script reads every cell as text.
QStringList OrderRowScript()
{
    return {QStringLiteral("begin"),
            QStringLiteral("  odsProdOrdItem.Insert;"),
            QStringLiteral("  odsProdOrdItem.SetFieldValue('Title', XLS.GetValueAsString('A'));"),
            QStringLiteral("  odsProdOrdItem.SetFieldValue('Quantity', XLS.GetValueAsInteger('B'));"),
            QStringLiteral("  odsProdOrdItem.SetFieldValue('DrawingNumber', XLS.GetValueAsString('C'));"),
            QStringLiteral("  odsProdOrdItem.Post;"),
            QStringLiteral("end.")};
}

// Writes the columns A to C that OrderRowScript reads, again with no heading. Quantities cycle
// from 1 to 5.
bool WriteOrderWorkbook(const QString& APath, int ARows)
{
    lxw_workbook* workbook = workbook_new(QFile::encodeName(APath).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Itens");
    char text[64];
    for (int row = 0; row < ARows; ++row) {
        std::snprintf(text, sizeof text, "Item importado %d", row);
        worksheet_write_string(sheet, lxw_row_t(row), 0, text, nullptr);
        worksheet_write_number(sheet, lxw_row_t(row), 1, 1 + row % 5, nullptr);
        std::snprintf(text, sizeof text, "DES-I-%d", row);
        worksheet_write_string(sheet, lxw_row_t(row), 2, text, nullptr);
    }
    return workbook_close(workbook) == LXW_NO_ERROR;
}

// The order as the test server stores it. Codes run from 1 to AItems and quantities repeat 2, 3,
// 1. With AItems at 0 the items array is empty, which gives the order without items that serves as
// the baseline.
QJsonObject OrderJson(int AItems)
{
    QJsonArray items;
    for (int i = 1; i <= AItems; ++i)
        items.append(QJsonObject{{"Id", 0},
                                 {"Code", i},
                                 {"Title", QStringLiteral("Item %1").arg(i)},
                                 {"Quantity", 1 + i % 3},
                                 {"DrawingNumber", QStringLiteral("DES-%1").arg(i)},
                                 {"Operations", QJsonArray{}},
                                 {"Costs", QJsonArray{}}});
    const QJsonObject order{{"Title", "Ordem"},          {"Quantity", 10}, {"Status", "Draft"}, {"HourCostTableId", 0},
                            {"ProfitMarginPercent", 20}, {"Items", items}};
    return order;
}

template <typename F>
void WaitUntil(F ACondition)
{
    // Sleeps between checks, so something must keep sending events for a condition that depends on
    // time alone.
    while (!ACondition())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// How long the window's events are watched after an import: its lists laid out and painted again.
constexpr qint64 AfterImportMs = 100;

// One import of the workbook into the order of the slug, opened in a new editor; the seconds of the
// import alone, or a negative value when the editor did not end with the rows. ALongestPause grows to the
// longest time in milliseconds the window's events waited during the import, its end and the window's
// first events after it.
double ImportIntoOrder(const QString& ASlug, int AItems, const QString& APath, int ARows, double& ALongestPause)
{
    // Each import gets its own editor, deleted before the function returns, so no rows or window
    // state carry over to the next one.
    auto* form = TBaseForm::Create<TProdOrdMainForm>();
    form->resize(1280, 760);
    form->show();
    bool opened = false;
    form->OpenForFindBySlug(ASlug, [&] { opened = true; });
    // Waits for both the callback and the release of the lock, so neither loading nor a window
    // still locked falls into the measured time. The callback writes to a local, which is safe as
    // this wait does not return before it has run.
    WaitUntil([&] { return opened && !form->IsLocked(); });
    QElapsedTimer timer;
    timer.start();
    // How long the window goes without handling its events while the import runs.
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer tick;
    // A tick each millisecond makes the time between two ticks a measure of how long events had to
    // wait.
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // If the thread is busy for 200 ms, the next tick reads about 200. The maximum goes to the
        // caller's variable, so it builds up over all the imports that share it.
        ALongestPause = std::max(ALongestPause, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    tick.start();
    // The engine is given the order's master dataset, while the row script addresses the nested
    // items. The row script is the middle argument; the scripts on either side of it are empty.
    TDataImportEngine::New()->SetTargetDataSet(form->odsMaster()).SetScripts({}, OrderRowScript(), {}).Run(APath);
    // The import's end (the lists told of their new rows) and the window's first events after it count too.
    ALongestPause = std::max(ALongestPause, sinceTick.nsecsElapsed() / 1e6);
    // Started again after the pause at the import's end is recorded, so that pause is not added to
    // the first one of the watch.
    sinceTick.restart();
    QElapsedTimer after;
    after.start();
    // The condition depends on the clock, and the running tick timer is what wakes the loop to
    // test it. For this reason the timer is stopped after the wait and not before.
    WaitUntil([&] { return after.elapsed() >= AfterImportMs; });
    tick.stop();
    // Read after the watch, so the figure includes its 100 ms or more, for the full and the empty
    // order alike.
    const double seconds = Seconds(timer);
    // Items already there plus imported rows: 500 and 5,000 must give 5,500.
    const bool ok = form->odsProdOrdItem()->RecordCount() == AItems + ARows;
    if (!ok)
        std::fprintf(stderr, "order import: %d items\n", form->odsProdOrdItem()->RecordCount());
    // Leaves the edit in progress, then drops the changes, so the imported rows are not saved. The
    // next repetition opens the order with its AItems items again, which the count above relies
    // on.
    form->odsMaster()->Cancel();
    form->odsMaster()->CancelUpdates();
    delete form;
    return ok ? seconds : -1;
}

// Runs the second benchmark and returns the process's exit code. It seeds a full and an empty
// order, then in each repetition imports the same workbook into both and times the parts alone.
// Nothing is printed as a result unless every repetition passed its checks.
int BenchOrderEditor(int ARows, int AItems, int ARepetitions, const QString& ADir)
{
    TVorlanTestServer server;
    if (!BenchServer::Start(server))
        return 1;
    const QString& tenant = BenchServer::Tenant;
    // The slug the server gives the seeded order is how the editor finds it later.
    const QString full = server.Seed(tenant, QStringLiteral("TProdOrdDto"), OrderJson(AItems))["Slug"].toString();
    const QString empty = server.Seed(tenant, QStringLiteral("TProdOrdDto"), OrderJson(0))["Slug"].toString();
    THttpRequest::GlobalInit();
    BenchServer::Connect(server);
    const QString path = ADir + QStringLiteral("/order.xlsx");
    std::printf("\nwriting a %d x %d workbook of order items...\n", ARows, OrderColumns);
    if (!WriteOrderWorkbook(path, ARows)) {
        std::fprintf(stderr, "cannot write the workbook\n");
        return 1;
    }
    double bestFull = std::numeric_limits<double>::max();
    // All three begin at the largest double, so the first repetition replaces them.
    double bestEmpty = bestFull;
    double bestParts = bestFull;
    // Shared by both imports of every repetition, so the printed figure is the worst wait among
    // them all.
    double longestPause = 0;
    for (int r = 0; r < ARepetitions; ++r) {
        const double intoFull = ImportIntoOrder(full, AItems, path, ARows, longestPause);
        const double intoEmpty = ImportIntoOrder(empty, 0, path, ARows, longestPause);
        // A negative time means the item count was wrong; failures recorded by the environment end
        // the run as well.
        if (intoFull < 0 || intoEmpty < 0 || TBenchEnvironment::Failures() > 0) {
            std::fprintf(stderr, "order import failed\n");
            return 1;
        }
        bestFull = std::min(bestFull, intoFull);
        bestEmpty = std::min(bestEmpty, intoEmpty);

        // Opening the sheet, setting up the scripter and running the rows share one timer here,
        // unlike in main, where sheet and script have separate times.
        QElapsedTimer timer;
        timer.start();
        const std::shared_ptr<ISpreadsheet> sheet = TSpreadsheet::New(path);
        // Declared before the scripter that receives its address, so it is destroyed after it.
        TPlainRecord record;
        TScripter scripter;
        // The record takes the name odsProdOrdItem, so the very script of the import runs against
        // it.
        scripter.AddMapper(TScripterMapperOf<TCommonsMethodMapper>())
            .AddMapper(TScripterMapperOf<TPlainRecordMapper>())
            .AddMapper(TScripterMapperOf<TSpreadsheetScriptMapper>())
            .AddObject(QStringLiteral("odsProdOrdItem"), QStringLiteral("TPlainRecord"), &record)
            .AddObject(QStringLiteral("XLS"), QStringLiteral("TSpreadsheet"), sheet->GetInstance())
            .AddSource(OrderRowScript());
        // The script takes no row argument: it reads the sheet's current row through XLS, and
        // Next() moves that row between runs.
        for (sheet->First(); !sheet->Eof(); sheet->Next())
            scripter.Run(nullptr);
        bestParts = std::min(bestParts, Seconds(timer));
        if (record.Posted != ARows) {
            std::fprintf(stderr, "order script run failed\n");
            return 1;
        }
    }
    // The client is released while the server still exists; the server is a local and goes when
    // the function returns.
    TRestClientContainerSingleton::ReleaseInstance();
    std::printf("order editor, best of %d:\n", ARepetitions);
    std::printf("%d items into an order of %d items: %.3f s, %.0f rows per second\n", ARows, AItems, bestFull,
                ARows / bestFull);
    std::printf("%d items into an order without items: %.3f s\n", ARows, bestEmpty);
    std::printf("reading the sheet and the row script, plain objects: %.3f s\n", bestParts);
    // Near 1 when the items already in the order add no cost: 1.20 s against 1.00 s prints 1.20.
    std::printf("ratio order of %d items / order without items: %.2f (target <= 1.5)\n", AItems, bestFull / bestEmpty);
    std::printf("ratio order of %d items / parts: %.2f\n", AItems, bestFull / bestParts);
    std::printf("longest wait of the window's events during the imports: %.0f ms\n", longestPause);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // atoi gives 0 for text that is no number, and the lower bound turns it into 1, so the rates
    // and ratios have rows to work with.
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const int orderRows = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5000;
    const int orderItems = argc > 4 ? std::max(1, std::atoi(argv[4])) : 500;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A QApplication and not a core one, since the progress dialog and the order editor are
    // widgets.
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    VwInitResources();
    RegisterFrameworkClasses();
    RegisterDocumentsModelClasses();
    RegisterMasterDataModelClasses();
    RegisterProductionModelClasses();
    RegisterUiClasses();
    RegisterDocumentsWindowsClasses();
    RegisterProductionWindowsClasses();
    // The master dataset names this class in SetObjectClass, so it joins the registered ones
    // before the first import.
    TModel::RegisterDto<TBenchRecordDto>();
    // The import runs under the progress window, with its icon; the order editor locks with the wait
    // overlay and tells its loads with the success snackbar.
    TDialogsConfig dialogs;
    dialogs.ProgressIcon32ResourceName = QStringLiteral("IM_DLG_PROGRESS_32");
    dialogs.WaitBackgroundResourceName = QStringLiteral("IM_DLG_WAIT_32");
    dialogs.SuccessIcon16ResourceName = QStringLiteral("IM_DLG_SUCCESS_16");
    dialogs.SuccessIcon32ResourceName = QStringLiteral("IM_DLG_SUCCESS_32");
    TBenchEnvironment::Build(dialogs);
    // Set before the first import, so no linger time of the progress window is counted in the
    // timed runs.
    TDialogsProgress::SetLingerTime(0);

    // Removed with its contents when main returns. It outlives BenchOrderEditor, which writes its
    // own workbook in the same directory.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("import.xlsx"));
    std::printf("writing a %d x %d workbook...\n", rows, Columns);
    if (!WriteWorkbook(path, rows)) {
        std::fprintf(stderr, "cannot write the workbook\n");
        return 1;
    }
    const QStringList script = RowScript();

    double bestImport = std::numeric_limits<double>::max();
    double bestRead = bestImport;
    double bestScript = bestImport;
    double bestDirect = bestImport;
    for (int r = 0; r < repetitions; ++r) {
        // The whole import into the master dataset, under the progress dialog.
        {
            // A new dataset for each repetition, so its record count must equal the rows of one
            // import.
            TMasterDataSet master;
            QElapsedTimer timer;
            timer.start();
            TDataImportEngine::New()->SetTargetDataSet(&master.DataSet).SetScripts({}, script, {}).Run(path);
            bestImport = std::min(bestImport, Seconds(timer));
            // Checked after the time is taken, so the check costs the measurement nothing.
            if (master.DataSet.RecordCount() != rows || TBenchEnvironment::Failures() > 0) {
                std::fprintf(stderr, "import failed: %d rows\n", master.DataSet.RecordCount());
                return 1;
            }
        }
        // Reading the sheet alone.
        QElapsedTimer timer;
        timer.start();
        // Timed on its own as the reading part. The open sheet then serves both script runs below,
        // which start with First() to go back to the top.
        const std::shared_ptr<ISpreadsheet> sheet = TSpreadsheet::New(path);
        bestRead = std::min(bestRead, Seconds(timer));
        // The row script alone, against a plain object with the same methods.
        TPlainRecord record;
        TScripter scripter;
        scripter.AddMapper(TScripterMapperOf<TCommonsMethodMapper>())
            .AddMapper(TScripterMapperOf<TPlainRecordMapper>())
            .AddMapper(TScripterMapperOf<TSpreadsheetScriptMapper>())
            .AddObject(QStringLiteral("odsMaster"), QStringLiteral("TPlainRecord"), &record)
            .AddObject(QStringLiteral("XLS"), QStringLiteral("TSpreadsheet"), sheet->GetInstance())
            .AddSource(script);
        // Restarted once the scripter is set up, so the figure covers the row runs and whatever
        // the scripter puts off until its first run.
        timer.restart();
        for (sheet->First(); !sheet->Eof(); sheet->Next())
            scripter.Run(nullptr);
        bestScript = std::min(bestScript, Seconds(timer));
        // Fewer posts than rows would make the script part look cheap and the ratio wrong, so the
        // benchmark stops.
        if (record.Posted != rows) {
            std::fprintf(stderr, "script run failed\n");
            return 1;
        }
        // For the record: the row script into the dataset on the UI thread itself (no worker, no hand-over).
        {
            TMasterDataSet master;
            TScripter direct;
            // Uses the dataset's own mapper and AddDataSet, where the name odsMaster comes from
            // the dataset's object name instead of an argument.
            direct.AddMapper(TScripterMapperOf<TObjectDataSetScripterMapper>())
                .AddMapper(TScripterMapperOf<TSpreadsheetScriptMapper>())
                .AddDataSet(&master.DataSet)
                .AddObject(QStringLiteral("XLS"), QStringLiteral("TSpreadsheet"), sheet->GetInstance())
                .AddSource(script);
            // Control updates are held back during the rows and allowed again after the time is
            // read, so the figure shows the script and the dataset alone.
            master.DataSet.DisableControls();
            timer.restart();
            for (sheet->First(); !sheet->Eof(); sheet->Next())
                direct.Run(nullptr);
            bestDirect = std::min(bestDirect, Seconds(timer));
            master.DataSet.EnableControls();
        }
    }
    // Adds the best reading and the best script time, which may come from different repetitions.
    const double parts = bestRead + bestScript;
    std::printf("best of %d (%s build)\n", repetitions, VW_BUILD_TYPE);
    std::printf("reading the sheet:          %.3f s\n", bestRead);
    std::printf("row script, plain objects:  %.3f s\n", bestScript);
    std::printf("row script into the dataset on the UI thread (for the record): %.3f s\n", bestDirect);
    // 10,000 rows in 1.25 s print as 8000 rows per second.
    std::printf("whole import:               %.3f s, %.0f rows per second\n", bestImport, rows / bestImport);
    // An import of 1.3 s against parts of 0.4 s and 0.6 s gives 1.30. The direct run into the
    // dataset is not part of this ratio.
    std::printf("ratio import / parts: %.2f (target <= 1.5)\n", bestImport / parts);
    // The order editor's result becomes the exit code; a ratio over its target does not make it
    // fail.
    return BenchOrderEditor(orderRows, orderItems, repetitions, dir.path());
}

#include "bench_import.moc"
