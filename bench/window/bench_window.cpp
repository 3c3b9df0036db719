// A record window loading one large record from the test server: one master row, 200 nested rows with 10
// rows under each (2,200 rows). Measured from the reply's arrival (the request layer's after-request hook)
// to the window shown with its grids filled and painted, against two baselines measured in the same run:
// the bare JSON load of the same reply into records (target <= 4x), and the same reply shown as a Qt
// developer writing the window by hand would show it: loaded into records, the rows copied into a
// QStandardItemModel per grid and painted in bare QTableViews at the window's size (target <= 1.5x).
//
//     bench_window [runs]     (default 15; the best run of each side counts)

#include "Bench.Environment.h"
#include "Bench.Server.h"
#include "Business.MainDto.MultiRecord.BaseForm.h"
#include "TestServer.Http.h"
#include "Zo.DataSet.Model.h"
#include "Zo.Framework.Registration.h"
#include "Zo.Http.Request.h"
#include "Zo.Json.Utils.h"
#include "Zo.Model.Main.Dto.h"
#include "Zo.ObjectList.h"
#include "Zo.RestClient.Container.Singleton.h"
#include "Zo.RestClient.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>

// The property names double as the keys MakeOrder writes and as the field names the form defines
// for its operation dataset, so a rename has to be made in those places together. ItemId is the
// link to the owning item, and MakeOrder sends no value for it.
class TBenchOperationDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TBenchOperationDto)
    Q_PROPERTY(int ItemId MEMBER FItemId)
    Q_PROPERTY(int Sequence MEMBER FSequence)
    Q_PROPERTY(QString Description MEMBER FDescription)
    Q_PROPERTY(int SetupTimeInSeconds MEMBER FSetupTimeInSeconds)
    Q_PROPERTY(double Cost MEMBER FCost)
    Q_PROPERTY(bool Finished MEMBER FFinished)

public:
    int FItemId = 0, FSequence = 0, FSetupTimeInSeconds = 0;
    QString FDescription;
    double FCost = 0;
    bool FFinished = false;
};

// Middle level of the record: an item that owns its operations. The Operations property has no
// setter, so a loader working through the property has to fill the existing list and cannot put
// another in its place.
class TBenchItemDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TBenchItemDto)
    Q_PROPERTY(int OrderId MEMBER FOrderId)
    Q_PROPERTY(int Code MEMBER FCode)
    Q_PROPERTY(QString Title MEMBER FTitle)
    Q_PROPERTY(double Quantity MEMBER FQuantity)
    Q_PROPERTY(TDateTime FinishedDateTime MEMBER FFinishedDateTime)
    Q_PROPERTY(TObjectListBase* Operations READ Operations)

public:
    TBenchItemDto() = default;
    TBenchItemDto(const TBenchItemDto&) = delete;
    TObjectList<TBenchOperationDto>* Operations() const { return FOperations.get(); }
    int FOrderId = 0, FCode = 0;
    QString FTitle;
    double FQuantity = 0;
    TDateTime FFinishedDateTime;
    // Created together with the item, so Operations() returns a usable list even before loading.
    // The pointer it hands out is not owned by the caller and dies with the item.
    std::unique_ptr<TObjectList<TBenchOperationDto>> FOperations = std::make_unique<TObjectList<TBenchOperationDto>>();
};

class TBenchOrderDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TBenchOrderDto)
    Q_PROPERTY(QString Title MEMBER FTitle)
    Q_PROPERTY(double Quantity MEMBER FQuantity)
    Q_PROPERTY(TDateTime CreatedAt MEMBER FCreatedAt)
    Q_PROPERTY(TObjectListBase* Items READ Items)

public:
    TBenchOrderDto() = default;
    TBenchOrderDto(const TBenchOrderDto&) = delete;
    TObjectList<TBenchItemDto>* Items() const { return FItems.get(); }
    QString FTitle;
    double FQuantity = 0;
    TDateTime FCreatedAt;
    std::unique_ptr<TObjectList<TBenchItemDto>> FItems = std::make_unique<TObjectList<TBenchItemDto>>();
};

// The window under test. The constructor describes three nested datasets (order, items,
// operations), and AfterConstruction puts a grid on the two nested ones; main then opens it by
// slug and waits for it to fill.
class TBenchOrderMainForm : public TMainDtoMultiRecordBaseForm
{
public:
    VW_CLASS_NAME("TBenchOrderMainForm")

    TBenchOrderMainForm()
    {
        // The class is given as text, so it has to match a DTO that main registers before creating
        // the form.
        odsMaster()->SetObjectClass(QStringLiteral("TBenchOrderDto"));
        odsMaster()->AddFieldDef(QStringLiteral("Title"), ftString, 100);
        odsMaster()->AddFieldDef(QStringLiteral("Quantity"), ftFloat);
        odsMaster()->AddFieldDef(QStringLiteral("CreatedAt"), ftDateTime);
        // Items hang below the master through its "Items" property, with OrderId as the link
        // field. This dataset has to exist before the operations dataset, which takes it as its
        // parent.
        FItems = NewNestedDataSet(odsMaster(), QStringLiteral("Items"), QStringLiteral("odsItem"),
                                  QStringLiteral("TBenchItemDto"), QStringLiteral("OrderId"));
        FItems->AddFieldDef(QStringLiteral("OrderId"), ftInteger);
        FItems->AddFieldDef(QStringLiteral("Code"), ftInteger);
        FItems->AddFieldDef(QStringLiteral("Title"), ftString, 100);
        FItems->AddFieldDef(QStringLiteral("Quantity"), ftFloat);
        FItems->AddFieldDef(QStringLiteral("FinishedDateTime"), ftDateTime);
        FOperations = NewNestedDataSet(FItems, QStringLiteral("Operations"), QStringLiteral("odsOperation"),
                                       QStringLiteral("TBenchOperationDto"), QStringLiteral("ItemId"));
        FOperations->AddFieldDef(QStringLiteral("ItemId"), ftInteger);
        FOperations->AddFieldDef(QStringLiteral("Sequence"), ftInteger);
        FOperations->AddFieldDef(QStringLiteral("Description"), ftString, 200);
        FOperations->AddFieldDef(QStringLiteral("SetupTimeInSeconds"), ftInteger);
        FOperations->AddFieldDef(QStringLiteral("Cost"), ftFloat);
        FOperations->AddFieldDef(QStringLiteral("Finished"), ftBoolean);
    }

    using TMainDtoMultiRecordBaseForm::LoadObjectToDataSet;
    TObjectDataSet* FItems = nullptr;
    TObjectDataSet* FOperations = nullptr;
    // Both grids stay null until AfterConstruction has run; the datasets above are already set by
    // the constructor.
    QTableView* FItemGrid = nullptr;
    QTableView* FOperationGrid = nullptr;

    // Nanoseconds summed over the calls of ProcessPendingMessages on this form. A new form is made
    // for each run, so the sum starts again from zero.
    qint64 FProcessNs = 0;

protected:
    // Wraps the base version with a timer to show how much of a load goes into handling messages,
    // repaints among them. It adds up instead of assigning because one load may call it several
    // times.
    void ProcessPendingMessages() override
    {
        QElapsedTimer timer;
        timer.start();
        TMainDtoMultiRecordBaseForm::ProcessPendingMessages();
        FProcessNs += timer.nsecsElapsed();
    }

    void AfterConstruction() override
    {
        TMainDtoMultiRecordBaseForm::AfterConstruction();
        const auto grid = [this](TObjectDataSet* ADataSet) {
            auto* view = new QTableView(LayoutGroupContent());
            auto* model = new TDataSetTableModel(ADataSet, view);
            QList<TDataSetColumn> columns;
            // Columns follow the dataset's own fields, so a field added in the constructor appears
            // here without further work. TBareOrderView lists its columns by hand and needs the
            // same change, or the two windows no longer paint comparable grids.
            for (int i = 0; i < ADataSet->FieldCount(); ++i)
                columns.append({ADataSet->Fields(i)->FieldName(), {}, true});
            model->SetColumns(columns);
            view->setModel(model);
            // Has to come after setModel, which gives the view a new selection model; one fetched
            // earlier would belong to the previous state of the view.
            new TDataSetCursorSync(model, view->selectionModel(), view);
            // The cast is unchecked and relies on the content's layout being a QVBoxLayout.
            // Stretch 1 on both grids lets them share the height equally, as in the hand-written
            // window.
            static_cast<QVBoxLayout*>(LayoutGroupContent()->layout())->addWidget(view, 1);
            return view;
        };
        FItemGrid = grid(FItems);
        FOperationGrid = grid(FOperations);
    }
};

namespace {
// Time of the latest reply, on the clock of NowNs. It is atomic so that the request hook may write
// it from another thread than the one in which main reads it.
std::atomic<qint64> GArrivalNs{0};

// Uses the steady clock, so a change of the system time during a run cannot distort a result. Its
// starting point is arbitrary: only the difference of two readings has a meaning.
qint64 NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Builds the same order each time, so runs can be compared. Item 3, operation 2, for example, gets
// Sequence 20, 120 seconds, Cost 25.0 and Finished false; only operations 3, 6 and 9 are finished.
// The counts 200 and 10 are relied on in main, by the reply check and the row total.
QJsonObject MakeOrder()
{
    QJsonArray items;
    for (int i = 1; i <= 200; ++i) {
        QJsonArray operations;
        for (int o = 1; o <= 10; ++o)
            operations.append(QJsonObject{{"Sequence", o * 10},
                                          {"Description", QStringLiteral("Operação %1 do item %2").arg(o).arg(i)},
                                          {"SetupTimeInSeconds", 60 * o},
                                          {"Cost", 12.5 * o},
                                          {"Finished", o % 3 == 0}});
        items.append(QJsonObject{{"Code", i},
                                 {"Title", QStringLiteral("Item %1 com um título razoavelmente longo").arg(i)},
                                 {"Quantity", 1.5 * i},
                                 {"FinishedDateTime", "2024-03-04T05:06:07.000Z"},
                                 {"Operations", operations}});
    }
    return QJsonObject{
        {"Title", "Ordem grande"}, {"Quantity", 10.0}, {"CreatedAt", "2024-03-04T05:06:07.000Z"}, {"Items", items}};
}

// The hand-written window: an item grid over every item and an operation grid over the current item's
// operations, with the columns of the record window's grids.
class TBareOrderView : public QWidget
{
public:
    TBareOrderView()
    {
        auto* layout = new QVBoxLayout(this);
        // The views become children of this widget and are freed by the QWidget destructor, which
        // runs after the model members are gone. Qt's item views let go of a model that is
        // destroyed, so that order works.
        for (QTableView* view : {FItemView, FOperationView}) {
            layout->addWidget(view, 1);
            view->setParent(this);
        }
        FItemView->setModel(&FItems);
        FOperationView->setModel(&FOperations);
    }

    // Copies the order into the two models. Only the first item's operations are copied, since
    // that item is made current at the end; the order has to live only for the duration of the
    // call.
    void Show(const TBenchOrderDto& AOrder)
    {
        // clear() removes the header labels along with the rows, so the labels have to be set
        // again afterwards.
        FItems.clear();
        FItems.setHorizontalHeaderLabels(
            {"Id", "Slug", "Version", "Inactive", "OrderId", "Code", "Title", "Quantity", "FinishedDateTime"});
        for (qsizetype i = 0; i < AOrder.Items()->Count(); ++i) {
            const TBenchItemDto& item = *AOrder.Items()->Items(i);
            // The cells have to stand in the order of the labels above, as nothing else ties a
            // value to its column. appendRow passes ownership of the cells to the model.
            FItems.appendRow({Cell(item.Id()), Cell(item.Slug()), Cell(item.Version()), Cell(item.Inactive()),
                              Cell(item.FOrderId), Cell(item.FCode), Cell(item.FTitle), Cell(item.FQuantity),
                              Cell(item.FFinishedDateTime.ToQDateTime())});
        }
        FOperations.clear();
        FOperations.setHorizontalHeaderLabels({"Id", "Slug", "Version", "Inactive", "ItemId", "Sequence", "Description",
                                               "SetupTimeInSeconds", "Cost", "Finished"});
        // Without items there is no first item to read, and the operation grid keeps just its
        // headers.
        if (AOrder.Items()->Count() > 0) {
            const TObjectList<TBenchOperationDto>& operations = *AOrder.Items()->Items(0)->Operations();
            for (qsizetype i = 0; i < operations.Count(); ++i) {
                const TBenchOperationDto& operation = *operations.Items(i);
                FOperations.appendRow({Cell(operation.Id()), Cell(operation.Slug()), Cell(operation.Version()),
                                       Cell(operation.Inactive()), Cell(operation.FItemId), Cell(operation.FSequence),
                                       Cell(operation.FDescription), Cell(operation.FSetupTimeInSeconds),
                                       Cell(operation.FCost), Cell(operation.FFinished)});
            }
        }
        FItemView->setCurrentIndex(FItems.index(0, 0));
    }

    // Gives 210 for the generated order: 200 items plus the 10 operations of the first one, not
    // the 2,000 operations loaded into records.
    int RowCount() const { return FItems.rowCount() + FOperations.rowCount(); }

private:
    // Stores the value with its own type instead of as text, so numbers, dates and booleans are
    // formatted when the view paints them and that cost falls inside the measured time.
    template <typename T>
    static QStandardItem* Cell(const T& AValue)
    {
        auto* cell = new QStandardItem;
        cell->setData(QVariant::fromValue(AValue), Qt::DisplayRole);
        return cell;
    }

    QStandardItemModel FItems;
    QStandardItemModel FOperations;
    QTableView* FItemView = new QTableView;
    QTableView* FOperationView = new QTableView;
};
} // namespace

int main(int argc, char* argv[])
{
    // Has to be set before QApplication is constructed, which picks the platform then. A value
    // already in the environment wins, so the windows can still be watched on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    THttpRequest::GlobalInit();
    QApplication app(argc, argv);
    // On Unix, QApplication takes over the locale of the environment. Setting the numeric part
    // back afterwards keeps the point as decimal separator in the C functions, printf included.
    std::setlocale(LC_NUMERIC, "C");
    // Text that is no number converts to 0 and is raised to 1, as are 0 and negative values, so at
    // least one run takes place and the best times are real measurements.
    const int runs = argc > 1 ? std::max(1, QString::fromLatin1(argv[1]).toInt()) : 15;

    RegisterFrameworkClasses();
    TModel::RegisterDto<TBenchOrderDto>();
    TModel::RegisterDto<TBenchItemDto>();
    TModel::RegisterDto<TBenchOperationDto>();
    TBenchEnvironment::Build();

    TVorlanTestServer server;
    if (!BenchServer::Start(server))
        return 1;
    const QJsonObject stored = server.Seed(BenchServer::Tenant, QStringLiteral("TBenchOrderDto"), MakeOrder());
    const QString slug = stored[QStringLiteral("Slug")].toString();

    QByteArray lastBody;
    // The time is taken before the body is copied, so that copy counts against the window. Each
    // call overwrites both values, leaving the latest reply for the baselines. The body is
    // captured by reference and has to outlive the requests.
    BenchServer::Connect(server, [&lastBody](THttpRequest&, THttpResponse& AResponse) {
        GArrivalNs = NowNs();
        lastBody = AResponse.RawBytes();
    });

    // Starting from the largest value makes the first run set the best time. The minimum is kept
    // because interference from other work can only lengthen a run.
    qint64 bestWindow = std::numeric_limits<qint64>::max();
    qint64 bestJson = std::numeric_limits<qint64>::max();
    qint64 bestBare = std::numeric_limits<qint64>::max();
    int rows = 0;
    int bareRows = 0;
    for (int run = 0; run < runs; ++run) {
        // A new form per run keeps rows and layouts of an earlier run from helping. Its
        // construction and first show happen before the request, outside the measured span.
        auto* form = TBaseForm::Create<TBenchOrderMainForm>();
        form->resize(1000, 700);
        form->show();
        GArrivalNs = 0;
        bool done = false;
        qint64 filledNs = 0;
        // The callback writes to a local of this loop body, which stays valid because the loop
        // below does not end before it has been called.
        form->OpenForFindBySlug(slug, [&] { done = true; });
        // Sleeping between events as the program's own loop does: processEvents with a time limit never
        // sleeps, and its polling would compete with the worker that reads the reply for the CPU, and be timed.
        while (!done || form->IsLocked())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        form->repaint(); // the grids painted with their rows
        filledNs = NowNs();
        bestWindow = std::min(bestWindow, filledNs - GArrivalNs.load());
        // Counts an item and its ten operations as 11 rows: 200 x 11 = 2,200. The master row is
        // added when printing, which gives 2,201.
        rows = form->FItems->RecordCount() * 11;
        // Optional breakdown, run after the window's time has been taken so that it cannot change
        // it. The reply is parsed before the phase timer starts, leaving the transfer into the
        // datasets and the repaint to be timed apart.
        if (qEnvironmentVariableIsSet("VW_BENCH_PHASES")) {
            TObjectList<TBenchOrderDto> parsed;
            TJsonUtils::LoadObjectFromUtf8(parsed, lastBody);
            QElapsedTimer phase;
            phase.start();
            form->LoadObjectToDataSet(parsed.First(), false);
            const qint64 load = phase.nsecsElapsed();
            phase.restart();
            form->repaint();
            std::printf("  load into datasets %.2f ms, paint %.2f ms; repaints during the loads %.2f ms\n", load / 1e6,
                        phase.nsecsElapsed() / 1e6, form->FProcessNs / 1e6);
        }
        delete form;

        // The same reply, loaded bare into records.
        QElapsedTimer timer;
        timer.start();
        TObjectList<TBenchOrderDto> list;
        TJsonUtils::LoadObjectFromUtf8(list, lastBody);
        bestJson = std::min(bestJson, timer.nsecsElapsed());
        // An empty or different reply would load quickly and give a meaningless ratio, so the
        // program ends with 1. The check also guarantees the record that the hand-written window
        // dereferences below.
        if (list.Count() != 1 || list.First()->Items()->Count() != 200) {
            std::fprintf(stderr, "unexpected reply\n");
            return 1;
        }

        // The same reply in the hand-written window: loaded, copied into the item models and painted.
        {
            TBareOrderView bare;
            bare.resize(1000, 700);
            bare.show();
            // Handles the events of the first show before the timer restarts, so opening this
            // window is left out, as it is for the record window.
            QCoreApplication::processEvents();
            timer.restart();
            // Loads the reply again instead of using the list above, because the record window's
            // time also includes reading the JSON.
            TObjectList<TBenchOrderDto> records;
            TJsonUtils::LoadObjectFromUtf8(records, lastBody);
            bare.Show(*records.First());
            bare.repaint();
            bestBare = std::min(bestBare, timer.nsecsElapsed());
            bareRows = bare.RowCount();
        }
    }
    std::printf("record window, %d rows (%lld bytes of JSON): filled %.2f ms, bare JSON load %.2f ms, best of %d\n",
                rows + 1, static_cast<long long>(lastBody.size()), bestWindow / 1e6, bestJson / 1e6, runs);
    std::printf("bare view (QStandardItemModel, QTableView; %d rows in its grids): loaded, filled and painted "
                "%.2f ms\n",
                bareRows, bestBare / 1e6);
    // With 8 ms for the window and 2 ms for the JSON load this prints 4.00x. The targets are only
    // printed: missing one does not change the exit code.
    std::printf("ratio window / JSON load: %.2fx (target <= 4x)\n",
                static_cast<double>(bestWindow) / static_cast<double>(bestJson));
    std::printf("ratio window / bare view: %.2fx (target <= 1.5x)\n",
                static_cast<double>(bestWindow) / static_cast<double>(bestBare));
    TRestClientContainerSingleton::ReleaseInstance();
    server.Stop();
    return 0;
}

#include "bench_window.moc"
