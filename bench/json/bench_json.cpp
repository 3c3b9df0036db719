// Loads and saves 10,000 records shaped like production orders and prints how our serialiser compares
// with a bare QJsonDocument parse and compact write of the same text, measured in the same run.

#include "Zo.DateTime.h"
#include "Zo.Framework.Registration.h"
#include "Zo.JSon.Serializers.h"
#include "Zo.Json.Utils.h"
#include "Zo.Model.Main.Dto.h"
#include "Zo.ObjectList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace BenchEnums {
// Gives the namespace a meta-object of its own, which the enum registration below needs. Since it
// sits in a .cpp file, as the gadgets do, moc's output is included at the end.
Q_NAMESPACE
enum class TBenchStatusEnum { Draft, Approved, Completed, Canceled };
Q_ENUM_NS(TBenchStatusEnum)
} // namespace BenchEnums

// The innermost of three nested levels: an order owns items and an item owns operations. Each
// property binds straight to a public field through MEMBER, so a new field stays invisible to the
// meta-object until it gets its own Q_PROPERTY line.
class TBenchOperationDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TBenchOperationDto)
    Q_PROPERTY(int ProdOrdItemId MEMBER FProdOrdItemId)
    Q_PROPERTY(int Sequence MEMBER FSequence)
    Q_PROPERTY(QString Description MEMBER FDescription)
    Q_PROPERTY(int JobTypeId MEMBER FJobTypeId)
    Q_PROPERTY(int SetupTime MEMBER FSetupTime)
    Q_PROPERTY(int ProductionTime MEMBER FProductionTime)
    Q_PROPERTY(double CostPerHour MEMBER FCostPerHour)
    Q_PROPERTY(bool BatchTransfer MEMBER FBatchTransfer)
    Q_PROPERTY(TDateTime FinishedAt MEMBER FFinishedAt)

public:
    int FProdOrdItemId = 0, FSequence = 0, FJobTypeId = 0, FSetupTime = 0, FProductionTime = 0;
    QString FDescription;
    double FCostPerHour = 0;
    bool FBatchTransfer = false;
    TDateTime FFinishedAt;
};

class TBenchItemDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TBenchItemDto)
    Q_PROPERTY(int ProdOrdId MEMBER FProdOrdId)
    Q_PROPERTY(QString Code MEMBER FCode)
    Q_PROPERTY(QString Description MEMBER FDescription)
    Q_PROPERTY(double Quantity MEMBER FQuantity)
    Q_PROPERTY(double ExpectedCost MEMBER FExpectedCost)
    Q_PROPERTY(TObjectListBase* Operations READ Operations)

public:
    // Lends the list without giving it away: it lives as long as the item. The property has READ
    // but no WRITE, so code going through the meta-object can fill this list but not put another
    // in its place.
    TObjectList<TBenchOperationDto>* Operations() const { return FOperations.get(); }
    int FProdOrdId = 0;
    QString FCode, FDescription;
    double FQuantity = 0, FExpectedCost = 0;
    // Created together with the item, so a fresh item already has a list and MakeOrders can add to
    // it without a null check. The unique_ptr also makes the item non-copyable.
    std::unique_ptr<TObjectList<TBenchOperationDto>> FOperations = std::make_unique<TObjectList<TBenchOperationDto>>();
};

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
    Q_PROPERTY(double FixedExpensePercent MEMBER FFixedExpensePercent)
    Q_PROPERTY(double VariableExpensePercent MEMBER FVariableExpensePercent)
    Q_PROPERTY(double ProfitMarginPercent MEMBER FProfitMarginPercent)
    Q_PROPERTY(double SalePrice MEMBER FSalePrice)
    Q_PROPERTY(QString Notes MEMBER FNotes)
    Q_PROPERTY(TObjectListBase* Items READ Items)

public:
    TObjectList<TBenchItemDto>* Items() const { return FItems.get(); }
    QString FCode, FDescription, FPartnerName, FNotes;
    int FPartnerId = 0, FHourCostTableId = 0;
    BenchEnums::TBenchStatusEnum FStatus = BenchEnums::TBenchStatusEnum::Draft;
    TDateTime FCreatedAt, FDeliveryDate;
    double FFixedExpensePercent = 0, FVariableExpensePercent = 0, FProfitMarginPercent = 0, FSalePrice = 0;
    std::unique_ptr<TObjectList<TBenchItemDto>> FItems = std::make_unique<TObjectList<TBenchItemDto>>();
};

namespace {

// Builds the same data for a given count, with nothing random, so runs can be compared. Each order
// brings 3 items of 4 operations: 1 + 3 + 12 = 16 objects, or 160,000 for 10,000 orders. One id
// counter runs through all levels, so order o gets Id 16 * o + 1. The caller owns the result.
std::unique_ptr<TObjectList<TBenchOrderDto>> MakeOrders(int ACount)
{
    auto orders = std::make_unique<TObjectList<TBenchOrderDto>>();
    int id = 1;
    for (int o = 0; o < ACount; ++o) {
        auto* order = orders->Add();
        order->SetId(id++);
        // Pads the hexadecimal index with zeros to 32 characters: o = 255 gives thirty zeros and
        // "ff".
        order->SetSlug(QStringLiteral("%1").arg(o, 32, 16, QLatin1Char('0')));
        order->SetVersion(3);
        order->FCode = QStringLiteral("OP-%1").arg(o);
        order->FDescription = QStringLiteral("Ordem de produção nº %1 — peças usinadas").arg(o);
        order->FPartnerId = o % 97;
        order->FPartnerName = QStringLiteral("Indústria Metalúrgica São José Ltda");
        // Cycles through the four enumerators; the 4 must follow the enum if its length changes.
        order->FStatus = static_cast<BenchEnums::TBenchStatusEnum>(o % 4);
        // The remainders keep the month within 1 to 12 and the day within 1 to 28, so the date
        // exists for each o: o = 27 gives 28 April.
        order->FCreatedAt = TDateTime::Encode(2024, 1 + o % 12, 1 + o % 28, 8, 30, 15, 250);
        order->FDeliveryDate = TDateTime::Encode(2024, 1 + (o + 1) % 12, 1 + o % 28);
        order->FHourCostTableId = 2;
        order->FFixedExpensePercent = 12.5;
        order->FVariableExpensePercent = 7.25;
        order->FProfitMarginPercent = 30;
        order->FSalePrice = 15234.75 + o;
        order->FNotes = QStringLiteral("Atenção: conferir a usinagem antes da expedição");
        for (int i = 0; i < 3; ++i) {
            auto* item = order->Items()->Add();
            item->SetId(id++);
            item->SetSlug(QStringLiteral("%1").arg(id, 32, 16, QLatin1Char('0')));
            item->FProdOrdId = order->Id();
            item->FCode = QStringLiteral("%1.%2").arg(order->FCode).arg(i + 1);
            item->FDescription = QStringLiteral("Eixo de transmissão — aço 1045");
            item->FQuantity = 100 + i;
            item->FExpectedCost = 812.345678;
            for (int p = 0; p < 4; ++p) {
                auto* operation = item->Operations()->Add();
                operation->SetId(id++);
                operation->SetSlug(QStringLiteral("%1").arg(id, 32, 16, QLatin1Char('0')));
                operation->FProdOrdItemId = item->Id();
                operation->FSequence = (p + 1) * 10;
                operation->FDescription = QStringLiteral("Torneamento e usinagem");
                operation->FJobTypeId = 1 + p;
                operation->FSetupTime = 1800;
                operation->FProductionTime = 120 * (p + 1);
                operation->FCostPerHour = 95.5;
                operation->FBatchTransfer = p % 2 == 0;
                // One operation in four carries a finish time; the others keep a default
                // TDateTime, so both cases are in the measured text.
                operation->FFinishedAt = p == 0 ? TDateTime::Encode(2024, 3, 4, 17, 45) : TDateTime();
            }
        }
    }
    return orders;
}

// Returns the shortest run in milliseconds, because interruptions by other work can only lengthen
// a run. Objects local to AWork are destroyed before the clock is read, so freeing a parsed
// document or a loaded list counts too. ARuns must be at least 1, or the starting 1e300 comes
// back.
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
    // Usage: bench_json [orders] [runs]
    const int count = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 10000;
    // The default applies only when the argument is absent: text that is not a number converts to
    // 0 and is raised to 1, so "abc" means one run, not five. The order count follows the same
    // rule.
    const int runs = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 5;

    const auto orders = MakeOrders(count);
    // Serves as the input of each load below and as the reference length for the saves.
    const QByteArray text = TJsonUtils::SaveObjectToUtf8(*orders);
    // Parsed outside the timed work, so the bare write measures writing alone.
    const QJsonDocument document = QJsonDocument::fromJson(text);

    const double bareParse = BestOf(runs, [&] {
        const QJsonDocument parsed = QJsonDocument::fromJson(text);
        if (!parsed.isArray())
            std::abort();
    });
    const double ourLoad = BestOf(runs, [&] {
        // A new list for each run, so that records do not pile up and the count check holds;
        // building and freeing it is part of the measured time.
        TObjectList<TBenchOrderDto> loaded;
        TJsonUtils::LoadObjectFromUtf8(loaded, text);
        if (loaded.Count() != count)
            std::abort();
    });
    // The same load through the public property API (the reader's path on a Qt version other than the one
    // its direct member writes were checked on).
    TJsonMemberAccess::SetDirect(false);
    const double publicLoad = BestOf(runs, [&] {
        TObjectList<TBenchOrderDto> loaded;
        TJsonUtils::LoadObjectFromUtf8(loaded, text);
        if (loaded.Count() != count)
            std::abort();
    });
    // Must follow the public load and precede the final printout, which asks for the current mode.
    // Passing DirectVerified instead of true leaves direct writes off where that constant is
    // false.
    TJsonMemberAccess::SetDirect(TJsonMemberAccess::DirectVerified);
    const double bareWrite = BestOf(runs, [&] {
        const QByteArray written = document.toJson(QJsonDocument::Compact);
        if (written.isEmpty())
            std::abort();
    });
    const double ourSave = BestOf(runs, [&] {
        const QByteArray written = TJsonUtils::SaveObjectToUtf8(*orders);
        // The orders have not changed since the text was made, so the length must match. The
        // contents are not compared.
        if (written.size() != text.size())
            std::abort();
    });

    std::printf("records: %d orders, %d bytes of JSON, best of %d runs\n", count, static_cast<int>(text.size()), runs);
    std::printf("QJsonDocument::fromJson: %.1f ms, our load: %.1f ms\n", bareParse, ourLoad);
    std::printf("QJsonDocument::toJson(Compact): %.1f ms, our save: %.1f ms\n", bareWrite, ourSave);
    // Lower is better: 52 ms against 40 ms prints 1.30, just on the target.
    std::printf("load ratio (target <= 1.3): %.2f%s\n", ourLoad / bareParse,
                TJsonMemberAccess::Direct() ? "" : " (public property API)");
    std::printf("load ratio through the public property API: %.2f\n", publicLoad / bareParse);
    std::printf("save ratio (target <= 1.0): %.2f\n", ourSave / bareWrite);
    // The targets are only printed: a missed ratio still ends with 0, while a failed check inside
    // a timed run aborts the program.
    return 0;
}
#include "bench_json.moc"
