// Two measurements of the in-memory dataset, each against a baseline taken in the same run:
// 1. SetObjects of 10,000 orders with their items into an order dataset with a nested items dataset,
//    against loading the same records from their JSON text (target <= 0.6x);
// 2. an index on an integer field plus a predicate filter over 100,000 rows, against std::stable_sort and
//    std::copy_if over the same keys in a vector (target <= 5x).

#include "Zo.Components.ObjectDataSet.h"
#include "Zo.DateTime.h"
#include "Zo.Framework.Registration.h"
#include "Zo.Json.Utils.h"
#include "Zo.Model.Main.Dto.h"
#include "Zo.ObjectList.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace BenchEnums {
// Gives the namespace a meta-object, which Q_ENUM_NS needs to make the enumerators' names readable
// at run time. The order dataset declares Status as a text field.
Q_NAMESPACE
enum class TBenchStatusEnum { Draft, Approved, Completed, Canceled };
Q_ENUM_NS(TBenchStatusEnum)
} // namespace BenchEnums

// The item record of the nested dataset. Its property names are the ones the field definitions and
// the JSON use, so a renamed property has to be renamed in the items' AddFieldDef calls as well.
// ProdOrdId carries the Id of the owning order.
class TBenchItemDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TBenchItemDto)
    Q_PROPERTY(int ProdOrdId MEMBER FProdOrdId)
    Q_PROPERTY(int Code MEMBER FCode)
    Q_PROPERTY(QString Title MEMBER FTitle)
    Q_PROPERTY(double Quantity MEMBER FQuantity)
    Q_PROPERTY(QString CurrentStep MEMBER FCurrentStep)
    Q_PROPERTY(TDateTime FinishedDateTime MEMBER FFinishedDateTime)
    Q_PROPERTY(QString DrawingNumber MEMBER FDrawingNumber)
    Q_PROPERTY(double CompletionPercent MEMBER FCompletionPercent)

public:
    int FProdOrdId = 0, FCode = 0;
    QString FTitle, FCurrentStep, FDrawingNumber;
    double FQuantity = 0, FCompletionPercent = 0;
    // MakeOrders leaves this one at its default, so the measured records include a date that was
    // not assigned.
    TDateTime FFinishedDateTime;
};

// The order record, with its items nested as an object list. Items has a READ accessor and no
// setter, so a loader has to fill the list that is already there instead of putting another in its
// place.
class TBenchOrderDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TBenchOrderDto)
    Q_PROPERTY(QString Code MEMBER FCode)
    Q_PROPERTY(QString Description MEMBER FDescription)
    Q_PROPERTY(int PartnerId MEMBER FPartnerId)
    Q_PROPERTY(QString PartnerName MEMBER FPartnerName)
    Q_PROPERTY(BenchEnums::TBenchStatusEnum Status MEMBER FStatus)
    Q_PROPERTY(TDateTime CreatedAt MEMBER FCreatedAt)
    Q_PROPERTY(TDateTime DeliveryDate MEMBER FDeliveryDate)
    Q_PROPERTY(int HourCostTableId MEMBER FHourCostTableId)
    Q_PROPERTY(double Quantity MEMBER FQuantity)
    Q_PROPERTY(double SalePrice MEMBER FSalePrice)
    Q_PROPERTY(QString Notes MEMBER FNotes)
    Q_PROPERTY(TObjectListBase* Items READ Items)

public:
    // Lends the list; FItems keeps ownership, and the pointer is valid as long as the order lives.
    TObjectList<TBenchItemDto>* Items() const { return FItems.get(); }
    QString FCode, FDescription, FPartnerName, FNotes;
    int FPartnerId = 0, FHourCostTableId = 0;
    BenchEnums::TBenchStatusEnum FStatus = BenchEnums::TBenchStatusEnum::Draft;
    TDateTime FCreatedAt, FDeliveryDate;
    double FQuantity = 0, FSalePrice = 0;
    // Created with the order, so Items() gives a usable, empty list from the start and MakeOrders
    // can add to it at once.
    std::unique_ptr<TObjectList<TBenchItemDto>> FItems = std::make_unique<TObjectList<TBenchItemDto>>();
};

namespace {

// Builds the same records for a given count on every call, with no randomness. One counter numbers
// orders and items together: the first order has Id 1 and its items 2, 3 and 4, the second order
// has Id 5, so order o gets Id 4 * o + 1.
std::unique_ptr<TObjectList<TBenchOrderDto>> MakeOrders(int ACount)
{
    auto orders = std::make_unique<TObjectList<TBenchOrderDto>>();
    int id = 1;
    for (int o = 0; o < ACount; ++o) {
        auto* order = orders->Add();
        order->SetId(id++);
        // The number in hexadecimal, padded with zeros to 32 characters: order 255 gives thirty
        // zeros and "ff". This fits the 33 declared for the Slug field.
        order->SetSlug(QStringLiteral("%1").arg(o, 32, 16, QLatin1Char('0')));
        order->SetVersion(3);
        order->FCode = QStringLiteral("OP-%1").arg(o);
        order->FDescription = QStringLiteral("Ordem de produção nº %1 — peças usinadas").arg(o);
        order->FPartnerId = 1 + o % 97;
        order->FPartnerName = QStringLiteral("Indústria Metalúrgica São José Ltda");
        // The enumerators count from 0 to 3, so the remainder is a valid status; another
        // enumerator would stay unused until the 4 is raised.
        order->FStatus = static_cast<BenchEnums::TBenchStatusEnum>(o % 4);
        // Days stop at 28, so the date exists in every month, February included.
        order->FCreatedAt = TDateTime::Encode(2024, 1 + o % 12, 1 + o % 28, 8, 30, 15, 250);
        order->FDeliveryDate = TDateTime::Encode(2024, 1 + (o + 1) % 12, 1 + o % 28);
        order->FHourCostTableId = 2;
        order->FQuantity = 10 + o % 7;
        order->FSalePrice = 15234.75 + o;
        order->FNotes = QStringLiteral("Atenção: conferir a usinagem antes da expedição");
        for (int i = 0; i < 3; ++i) {
            auto* item = order->Items()->Add();
            item->SetId(id++);
            item->SetSlug(QStringLiteral("%1").arg(id, 32, 16, QLatin1Char('0')));
            // Repeats the order's Id in the item; the items dataset names this property as its
            // master field.
            item->FProdOrdId = order->Id();
            item->FCode = i + 1;
            item->FTitle = QStringLiteral("Eixo de transmissão — aço 1045");
            item->FQuantity = 100 + i;
            item->FCurrentStep = QStringLiteral("Usinagem");
            item->FDrawingNumber = QStringLiteral("DES-%1").arg(id);
            // Gives 0, 12.5 and 25, values a double holds exactly.
            item->FCompletionPercent = 12.5 * i;
        }
    }
    return orders;
}

// Declares the fields that both datasets share with the base record. It is called before
// CreateDataSet, along with the record's own definitions.
void MainFields(TDataSet& ADataSet)
{
    ADataSet.AddFieldDef(QStringLiteral("Id"), ftInteger);
    ADataSet.AddFieldDef(QStringLiteral("Slug"), ftString, 33);
    ADataSet.AddFieldDef(QStringLiteral("Version"), ftInteger);
    ADataSet.AddFieldDef(QStringLiteral("Inactive"), ftBoolean);
}

// Returns the shortest run in milliseconds, as the fastest run is the least disturbed by other
// processes. Locals of AWork are destroyed before it returns, so their teardown is timed too.
// ARuns must be at least 1, or the starting value of 1e300 comes back.
double BestOf(int ARuns, const std::function<void()>& AWork)
{
    double best = 1e300;
    for (int i = 0; i < ARuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        AWork();
        best = std::min(best, static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    RegisterFrameworkClasses();
    // Registered before the datasets are built, since SetObjectClass refers to these classes by
    // name.
    TModel::RegisterDto<TBenchOrderDto>();
    TModel::RegisterDto<TBenchItemDto>();
    // Usage: bench_dataset [orders] [rows] [runs]
    const int runs = argc > 3 ? std::max(1, QByteArray(argv[3]).toInt()) : 5;

    // ---- 1. records into datasets against records from JSON
    const int orderCount = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 10000;
    const auto orders = MakeOrders(orderCount);
    // The text is saved from the very orders given to SetObjects, so both measurements handle the
    // same records.
    const QByteArray text = TJsonUtils::SaveObjectToUtf8(*orders);
    const double fromJson = BestOf(runs, [&] {
        TObjectList<TBenchOrderDto> loaded;
        TJsonUtils::LoadObjectFromUtf8(loaded, text);
        // A wrong count aborts, so no ratio is printed for a load that lost records.
        if (loaded.Count() != orderCount)
            std::abort();
    });
    // Times the whole path: declaring both datasets, linking them, loading the orders and tearing
    // everything down. New datasets in each run keep an earlier load from helping a later one. As
    // locals are destroyed in reverse order, items goes before the master whose field it is linked
    // to.
    const double setObjects = BestOf(runs, [&] {
        TObjectDataSet master;
        TObjectDataSet items;
        master.SetObjectClass(QStringLiteral("TBenchOrderDto"));
        MainFields(master);
        master.AddFieldDef(QStringLiteral("Code"), ftString, 20);
        master.AddFieldDef(QStringLiteral("Description"), ftString, 100);
        master.AddFieldDef(QStringLiteral("PartnerId"), ftInteger);
        master.AddFieldDef(QStringLiteral("PartnerName"), ftString, 100);
        // The property is an enumeration while the field is text, so loading includes that
        // conversion.
        master.AddFieldDef(QStringLiteral("Status"), ftString, 20);
        master.AddFieldDef(QStringLiteral("CreatedAt"), ftDateTime);
        master.AddFieldDef(QStringLiteral("DeliveryDate"), ftDateTime);
        master.AddFieldDef(QStringLiteral("HourCostTableId"), ftInteger);
        master.AddFieldDef(QStringLiteral("Quantity"), ftFloat);
        master.AddFieldDef(QStringLiteral("SalePrice"), ftFloat);
        master.AddFieldDef(QStringLiteral("Notes"), ftString, 500);
        master.AddFieldDef(QStringLiteral("Items"), ftDataSet);
        // Created before the items dataset is linked, because the link below takes the master's
        // Items field.
        master.CreateDataSet();
        items.SetObjectClass(QStringLiteral("TBenchItemDto"));
        items.SetMasterField(QStringLiteral("ProdOrdId"));
        MainFields(items);
        items.AddFieldDef(QStringLiteral("ProdOrdId"), ftInteger);
        items.AddFieldDef(QStringLiteral("Code"), ftInteger);
        items.AddFieldDef(QStringLiteral("Title"), ftString, 100);
        items.AddFieldDef(QStringLiteral("Quantity"), ftFloat);
        items.AddFieldDef(QStringLiteral("CurrentStep"), ftString, 100);
        items.AddFieldDef(QStringLiteral("FinishedDateTime"), ftDateTime);
        items.AddFieldDef(QStringLiteral("DrawingNumber"), ftString, 100);
        items.AddFieldDef(QStringLiteral("CompletionPercent"), ftFloat);
        // Nests the dataset in the master's Items field, so it shows the items of the master's
        // current order.
        items.SetDataSetField(&master.FieldByName(QStringLiteral("Items")));
        items.CreateDataSet();
        // Set before the records arrive, so the cost of keeping items ordered by Code falls within
        // the measurement.
        items.SetIndexFieldNames(QStringLiteral("Code"));
        master.SetObjects(*orders);
        // The nested dataset counts the current order's 3 items and not the 30,000 of 10,000
        // orders, which also shows that the link works.
        if (master.RecordCount() != orderCount || items.RecordCount() != 3)
            std::abort();
    });

    // ---- 2. index and filter against sorting and copying keys in a vector
    const int rowCount = argc > 2 ? std::max(1000, QByteArray(argv[2]).toInt()) : 100000;
    // A fixed seed with a generator whose sequence the standard defines gives the same keys and
    // flags on every run.
    std::mt19937 random(42);
    std::vector<int> keys(rowCount);
    std::vector<bool> flags(rowCount);
    for (int i = 0; i < rowCount; ++i) {
        // Keys lie in 0 to 49999, so 100,000 rows must contain equal keys, and the order of ties
        // gets exercised.
        keys[static_cast<std::size_t>(i)] = static_cast<int>(random() % 50000);
        // True for about two rows in three; true means the row should pass the filter.
        flags[static_cast<std::size_t>(i)] = random() % 3 != 0;
    }
    TDataSet rows;
    rows.AddFieldDef(QStringLiteral("Id"), ftInteger);
    rows.AddFieldDef(QStringLiteral("Key"), ftInteger);
    rows.AddFieldDef(QStringLiteral("Inactive"), ftBoolean);
    rows.CreateDataSet();
    // Change logging and control updates are off during the fill. The fill itself is outside both
    // measurements.
    rows.SetLogChanges(false);
    rows.DisableControls();
    for (int i = 0; i < rowCount; ++i) {
        rows.Append();
        rows.Fields(0)->SetAsInteger(i);
        rows.Fields(1)->SetAsInteger(keys[static_cast<std::size_t>(i)]);
        // The field says inactive while the flag says active, hence the negation.
        rows.Fields(2)->SetAsBoolean(!flags[static_cast<std::size_t>(i)]);
        rows.Post();
    }
    rows.EnableControls();
    // Counted from the flags, independently of both methods, and used to check each of them.
    const std::size_t expected = static_cast<std::size_t>(std::count(flags.begin(), flags.end(), true));
    // Carries the same three values as a dataset row, so the vector work moves comparable data.
    struct TRow
    {
        int Key;
        int Id;
        bool Active;
    };
    std::vector<TRow> plain(rowCount);
    for (int i = 0; i < rowCount; ++i)
        plain[static_cast<std::size_t>(i)] = {keys[static_cast<std::size_t>(i)], i, flags[static_cast<std::size_t>(i)]};
    const double vectorWork = BestOf(runs, [&] {
        // Copied within the timed work, so each run sorts the unsorted rows and not the result of
        // the run before.
        std::vector<TRow> sorted = plain;
        // A stable sort leaves equal keys in row order, the same order the check after the runs
        // asks of the dataset.
        std::stable_sort(sorted.begin(), sorted.end(), [](const TRow& A, const TRow& B) { return A.Key < B.Key; });
        std::vector<TRow> active;
        active.reserve(sorted.size());
        std::copy_if(sorted.begin(), sorted.end(), std::back_inserter(active), [](const TRow& A) { return A.Active; });
        if (active.size() != expected)
            std::abort();
    });
    // Looked up once here, so the predicate reads by position and does not search for the name in
    // every row.
    const int inactiveField = rows.FieldIndex(QStringLiteral("Inactive"));
    double dataSetWork = 1e300;
    // Has its own loop instead of BestOf, because the dataset must be put back to unfiltered and
    // unindexed before each timer starts.
    for (int run = 0; run < runs; ++run) {
        rows.SetFiltered(false);
        rows.SetIndexFieldNames(QString());
        // The result is dropped; asking for the count here lets work the dataset may have put off
        // happen before the timer starts.
        rows.RecordCount();
        QElapsedTimer timer;
        timer.start();
        rows.SetIndexFieldNames(QStringLiteral("Key"));
        rows.SetFilter([inactiveField](const TRowView& ARow) {
            const QVariant value = ARow.Value(inactiveField);
            // A row with no value counts as active; a row is left out when the value is present
            // and true.
            return !value.isValid() || !value.toBool();
        });
        rows.SetFiltered(true);
        // The count is read before the time is taken, so indexing and filtering have to be
        // finished within the measurement.
        if (static_cast<std::size_t>(rows.RecordCount()) != expected)
            std::abort();
        dataSetWork = std::min(dataSetWork, static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    // The order is the index order, ties in the order of the rows.
    for (int i = 1; i < rows.RecordCount(); i += 997) {
        // Samples neighbouring pairs at i = 1, 998, 1995 and so on, some 67 pairs for about 66,667
        // filtered rows. A pair with a falling key, or equal keys with a falling Id, aborts.
        const TRowView a = rows.RowAt(i - 1), b = rows.RowAt(i);
        if (a.AsInteger(QStringLiteral("Key")) > b.AsInteger(QStringLiteral("Key"))
            || (a.AsInteger(QStringLiteral("Key")) == b.AsInteger(QStringLiteral("Key"))
                && a.AsInteger(QStringLiteral("Id")) > b.AsInteger(QStringLiteral("Id"))))
            std::abort();
    }

    std::printf(
        "records: %d orders with 3 items each, %d bytes of JSON; %d rows indexed and filtered; best of %d runs\n",
        orderCount, static_cast<int>(text.size()), rowCount, runs);
    std::printf("load from JSON: %.1f ms, SetObjects: %.1f ms\n", fromJson, setObjects);
    std::printf("stable_sort + copy_if: %.1f ms, index + filter: %.1f ms\n", vectorWork, dataSetWork);
    // With 90 ms for SetObjects and 150 ms for JSON this prints 0.60. The targets are printed for
    // the reader and do not change the exit code.
    std::printf("SetObjects / JSON load ratio (target <= 0.6): %.2f\n", setObjects / fromJson);
    std::printf("index + filter / vector ratio (target <= 5): %.2f\n", dataSetWork / vectorWork);
    return 0;
}

#include "bench_dataset.moc"
