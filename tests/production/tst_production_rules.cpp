/*
 * Checks the production rules that work on plain numbers, texts and dates: codes and sequences,
 * quantities and times, hour costs, pricing, timesheet moments and machine load. The functions are
 * called directly with small worked values, and the limits of the int range are tested beside the
 * ordinary cases. A second group covers the observer that passes cost and price changes to
 * listeners, where a recording listener writes deliveries into a log shared by the test. Many
 * expected values are cut and not rounded, so the last digit matters.
 */
#include "Business.Calculation.Exceptions.h"
#include "Business.MachineLoad.Enums.h"
#include "Business.MachineLoad.Functions.h"
#include "Business.ProdOrd.CostAndPrice.Functions.h"
#include "Business.ProdOrd.CostAndPrice.Observer.h"
#include "Business.ProdOrd.Enums.h"
#include "Business.ProdOrdItem.Functions.h"
#include "Business.ProdOrdItemOperation.Functions.h"
#include "Business.Timesheet.Enums.h"
#include "Business.Timesheet.Functions.h"
#include "Business.TimesheetDowntime.Enums.h"
#include "Zo.DataSet.h"
#include "Zo.Functions.h"

#include <QLocale>
#include <QTest>

#include <limits>
#include <stdexcept>

using TIntList = QList<int>;
using TCF = TCostAndPriceFunctions;
using TOF = TProdOrdItemOperationFunctions;

namespace {

// Records what it is told; may react by notifying again or by raising.
class TRecordingListener : public ICostAndPriceQuantityListener,
                           public ICostAndPriceExpectedCostListener,
                           public ICostAndPriceRealizedCostListener,
                           public ICostAndPriceProfitMarginPercentListener,
                           public ICostAndPriceFixedExpenseListener,
                           public ICostAndPriceVariableExpenseListener
{
public:
    explicit TRecordingListener(QStringList& ALog, QString AName) : FLog(ALog), FName(std::move(AName)) {}

    void OnChangeQuantity(int AQuantity, double ACost) override
    {
        Log(QStringLiteral("quantity %1 %2").arg(AQuantity).arg(ACost));
    }
    void OnChangeExpectedCostValue(double AValue) override { Log(QStringLiteral("expected %1").arg(AValue)); }
    void OnChangeRealizedCostValue(double AValue) override { Log(QStringLiteral("realized %1").arg(AValue)); }
    void OnChangeProfitMarginPercent(double AValue) override { Log(QStringLiteral("profit %1").arg(AValue)); }
    void OnChangeFixedExpensePercent(double AValue) override { Log(QStringLiteral("fixed %1").arg(AValue)); }
    void OnChangeVariableExpensePercent(double AValue) override { Log(QStringLiteral("variable %1").arg(AValue)); }

    // Optional reaction to a delivery. The tests use it to notify again, raise, or add, remove and
    // destroy listeners in the middle of a round; while it is empty, the listener just records.
    std::function<void()> OnDelivery;

private:
    void Log(const QString& AText)
    {
        // The entry is written before the reaction runs, so a delivery is on record even if the
        // reaction raises. observerResetsAfterAListenerRaises relies on this.
        FLog.append(FName + QLatin1Char(' ') + AText);
        if (OnDelivery)
            OnDelivery();
    }
    QStringList& FLog;
    QString FName;
};

// Listens to the expected cost only.
class TExpectedCostOnly : public ICostAndPriceExpectedCostListener
{
public:
    void OnChangeExpectedCostValue(double AValue) override { Values.append(AValue); }
    QList<double> Values;
};

// Implements no kind at all.
class TNoKind : public ICostAndPriceListener
{};

TDateTime At(int AYear, int AMonth, int ADay, int AHour, int AMinute, int ASecond, int AMSec)
{
    return TDateTime::Encode(AYear, AMonth, ADay, AHour, AMinute, ASecond, AMSec);
}

} // namespace

class TestProductionRules : public QObject
{
    Q_OBJECT

private slots:
    // The occupancy texts use a decimal comma, so the default locale is fixed once instead of
    // being taken from the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    // Runs after each test and data row, so the fixed clock set in timesheetDateTimes does not
    // stay behind for the next one.
    void cleanup() { TClock::SetNowFunction({}); }

    // Blanks at the ends and the case are ignored, but the name has to match as a whole: Cancel is
    // no short form of Canceled and becomes Draft, as do an empty text and a display text. The
    // parse does not raise for any of these.
    void statusParse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TProdOrdStatusEnum>("status");
        QTest::newRow("approved with blanks") << "  approved " << TProdOrdStatusEnum::Approved;
        QTest::newRow("Completed") << "COMPLETED" << TProdOrdStatusEnum::Completed;
        QTest::newRow("Canceled") << "canceled" << TProdOrdStatusEnum::Canceled;
        QTest::newRow("Draft") << "Draft" << TProdOrdStatusEnum::Draft;
        QTest::newRow("empty") << "" << TProdOrdStatusEnum::Draft;
        QTest::newRow("display text") << "Aprovado" << TProdOrdStatusEnum::Draft;
        QTest::newRow("other") << "Cancel" << TProdOrdStatusEnum::Draft;
    }
    void statusParse()
    {
        QFETCH(QString, text);
        QFETCH(TProdOrdStatusEnum, status);
        QCOMPARE(TProdOrdStatusEnumHelper::Parse(text), status);
    }

    void statusTexts()
    {
        QCOMPARE(TProdOrdStatusEnumHelper::GetDescription(TProdOrdStatusEnum::Draft),
                 QStringLiteral("Em cadastramento"));
        QCOMPARE(TProdOrdStatusEnumHelper::GetDescription(TProdOrdStatusEnum::Approved), QStringLiteral("Aprovado"));
        QCOMPARE(TProdOrdStatusEnumHelper::GetDescription(TProdOrdStatusEnum::Completed), QStringLiteral("Concluído"));
        QCOMPARE(TProdOrdStatusEnumHelper::GetDescription(TProdOrdStatusEnum::Canceled), QStringLiteral("Cancelado"));
        // A number outside the enumeration, on either side, gets the text of Canceled instead of
        // raising or returning an empty string.
        QCOMPARE(TProdOrdStatusEnumHelper::GetDescription(7), QStringLiteral("Cancelado"));
        QCOMPARE(TProdOrdStatusEnumHelper::GetDescription(-1), QStringLiteral("Cancelado"));
        QCOMPARE(TProdOrdStatusEnumHelper::ToName(TProdOrdStatusEnum::Completed), QStringLiteral("Completed"));
        // Each name written by ToName has to be read back by Parse. This matters because Parse
        // turns a name it does not know into Draft, so a mismatch would pass silently.
        for (auto status : {TProdOrdStatusEnum::Draft, TProdOrdStatusEnum::Approved, TProdOrdStatusEnum::Completed,
                            TProdOrdStatusEnum::Canceled})
            QCOMPARE(TProdOrdStatusEnumHelper::Parse(TProdOrdStatusEnumHelper::ToName(status)), status);
    }

    void qualifiedCodesAndTitles()
    {
        QCOMPARE(TProdOrdItemFunctions::GetQualifiedCode(12, 1), QStringLiteral("12/001"));
        QCOMPARE(TProdOrdItemFunctions::GetQualifiedCode(12, 1234), QStringLiteral("12/1234"));
        // Two forms exist for an operation. GetCode pads to four, three and three digits with
        // dashes; GetQualifiedCode pads just the item code and leaves the sequence as it is,
        // 12/001-10. Longer numbers are written in full and not cut.
        QCOMPARE(TOF::GetCode(12, 1, 10), QStringLiteral("0012-001-010"));
        QCOMPARE(TOF::GetCode(12345, 1234, 1010), QStringLiteral("12345-1234-1010"));
        QCOMPARE(TOF::GetQualifiedCode(12, 1, 10), QStringLiteral("12/001-10"));
        QCOMPARE(TProdOrdItemFunctions::GetQualifiedTitle(QStringLiteral("12/001"), QStringLiteral("Eixo")),
                 QStringLiteral("12/001 - Eixo"));
        // With an empty code or a title of blanks the result is empty, not a half-filled text with
        // a lone dash.
        QCOMPARE(TProdOrdItemFunctions::GetQualifiedTitle(QString(), QStringLiteral("Eixo")), QString());
        QCOMPARE(TProdOrdItemFunctions::GetQualifiedTitle(QStringLiteral("12/001"), QStringLiteral("  ")), QString());
        QCOMPARE(TProdOrdItemFunctions::GetQualifiedTitle(12, 1, QStringLiteral("Eixo")),
                 QStringLiteral("12/001 - Eixo"));
        QCOMPARE(TProdOrdItemFunctions::GetQualifiedTitle(12, 1, QString()), QString());
        QCOMPARE(TProdOrdItemFunctions::GetQualifiedTitle(12, 1, QStringLiteral("Order title"),
                                                          QStringLiteral("Item title")),
                 QStringLiteral("12/001 - Order title, Item title"));
        QCOMPARE(TProdOrdItemFunctions::GetQualifiedTitle(12, 1, QStringLiteral("Order title"),
                                                          QStringLiteral("Item title"), 20),
                 QStringLiteral("12/001 - Order title, Item title (Operação Nº 20)"));
    }

    // The next code is the largest one plus 1, counted from at least 0. So 1, 2, 5 give 6 although
    // 3 is free, and -3 gives 1 and not -2.
    void generateCode_data()
    {
        QTest::addColumn<TIntList>("codes");
        QTest::addColumn<int>("next");
        QTest::newRow("no items") << TIntList{} << 1;
        QTest::newRow("gaps are not filled") << TIntList{1, 2, 5} << 6;
        QTest::newRow("unsorted") << TIntList{5, 1, 2} << 6;
        QTest::newRow("a zero code") << TIntList{0} << 1;
        QTest::newRow("negative codes") << TIntList{-3} << 1;
    }
    void generateCode()
    {
        QFETCH(TIntList, codes);
        QFETCH(int, next);
        QCOMPARE(TProdOrdItemFunctions::GenerateCode(codes), next);
    }

    // The next sequence is the first multiple of ten above the largest one: 25 gives 30, but 30
    // gives 40, since the result has to be greater. Negative values count as nothing, so -25 and
    // 12 give 20.
    void generateSequence_data()
    {
        QTest::addColumn<TIntList>("sequences");
        QTest::addColumn<int>("next");
        QTest::newRow("no operations") << TIntList{} << 10;
        QTest::newRow("10 20 25") << TIntList{10, 20, 25} << 30;
        QTest::newRow("15") << TIntList{15} << 20;
        QTest::newRow("7") << TIntList{7} << 10;
        QTest::newRow("unsorted") << TIntList{30, 10} << 40;
        QTest::newRow("negative ignored") << TIntList{-15} << 10;
        QTest::newRow("negative and positive") << TIntList{-25, 12} << 20;
    }
    void generateSequence()
    {
        QFETCH(TIntList, sequences);
        QFETCH(int, next);
        QCOMPARE(TOF::GenerateSequence(sequences), next);
    }

    // Over the nested datasets of an order: the rows of the current master only, hidden rows included,
    // the user's position untouched.
    void numberingOverDatasets()
    {
        TDataSet orders;
        TDataSet items;
        TDataSet operations;
        orders.AddFieldDef(QStringLiteral("Id"), ftInteger);
        orders.AddFieldDef(QStringLiteral("Items"), ftDataSet);
        orders.CreateDataSet();
        items.AddFieldDef(QStringLiteral("Id"), ftInteger);
        items.AddFieldDef(QStringLiteral("Code"), ftInteger);
        items.AddFieldDef(QStringLiteral("Operations"), ftDataSet);
        // The nested datasets are linked to the field of their master before they are created.
        // From then on items shows the rows of the current order, and operations those of the
        // current item.
        items.SetDataSetField(&orders.FieldByName(QStringLiteral("Items")));
        items.CreateDataSet();
        operations.AddFieldDef(QStringLiteral("Id"), ftInteger);
        operations.AddFieldDef(QStringLiteral("Sequence"), ftInteger);
        operations.SetDataSetField(&items.FieldByName(QStringLiteral("Operations")));
        operations.CreateDataSet();

        orders.Append();
        orders.FieldByName(QStringLiteral("Id")).SetAsInteger(1);
        orders.Post();
        QCOMPARE(TProdOrdItemFunctions::GenerateCode(items), 1);
        // The codes are posted out of order, so the last row is not the largest. After the loop
        // the current item is the one with code 2, and the operations added below belong to it.
        for (int code : {1, 5, 2}) {
            items.Append();
            items.FieldByName(QStringLiteral("Code")).SetAsInteger(code);
            items.Post();
        }
        QCOMPARE(TOF::GenerateSequence(operations), 10);
        for (int sequence : {10, 25}) {
            operations.Append();
            operations.FieldByName(QStringLiteral("Sequence")).SetAsInteger(sequence);
            operations.Post();
        }
        QCOMPARE(TOF::GenerateSequence(operations), 30);
        items.First();
        QCOMPARE(TOF::GenerateSequence(operations), 10); // the first item has no operations
        // The largest code is 5, so 6 comes next, even though the cursor stands on the first item
        // with code 1.
        QCOMPARE(TProdOrdItemFunctions::GenerateCode(items), 6);
        // A filter that hides the largest code does not make it free again.
        items.SetFilter([](const TRowView& ARow) { return ARow.AsInteger(QStringLiteral("Code")) != 5; });
        items.SetFiltered(true);
        items.Last();
        // The filter leaves codes 1 and 2, so Last stops at code 2. The position is noted because
        // the numbering has to look at the hidden row with code 5 without moving the cursor of the
        // user.
        const int recNo = items.RecNo();
        QCOMPARE(TProdOrdItemFunctions::GenerateCode(items), 6);
        QCOMPARE(items.RecNo(), recNo);
        QCOMPARE(items.FieldByName(QStringLiteral("Code")).AsInteger(), 2);

        orders.Append();
        orders.FieldByName(QStringLiteral("Id")).SetAsInteger(2);
        orders.Post();
        // The new order has no items, so its numbering starts at 1 again; the codes of the first
        // order must not leak in.
        QCOMPARE(TProdOrdItemFunctions::GenerateCode(items), 1);
    }

    // The largest int has no successor, and the next multiple of ten after 2147483647 would be
    // 2147483650. Both raise, because a wrapped result would be a negative number.
    void numberingNeverWraps()
    {
        const int max = std::numeric_limits<int>::max();
        QVERIFY_THROWS_EXCEPTION(ERangeError, TProdOrdItemFunctions::GenerateCode({max}));
        QVERIFY_THROWS_EXCEPTION(ERangeError, TOF::GenerateSequence({max}));
    }

    // The overloads have to agree whichever step they start from: 2 x 3 pieces at 60 s are 360 s,
    // and with one setup of 600 s the total is 960 s from the time, the piece count or the two
    // quantities.
    void quantitiesAndTimes()
    {
        QCOMPARE(TOF::CalculateTotalQuantity(3, 4), 12);
        QCOMPARE(TOF::CalculateTotalTimeInSecs(12, 50), 600);
        QCOMPARE(TOF::CalculateTotalTimeInSecs(2, 3, 60), 360);
        QCOMPARE(TOF::CalculateTotalTimeWithSetupInSecs(360, 600), 960);
        QCOMPARE(TOF::CalculateTotalTimeWithSetupInSecs(6, 60, 600), 960);
        QCOMPARE(TOF::CalculateTotalTimeWithSetupInSecs(2, 3, 60, 600), 960);
        QCOMPARE(TProdOrdItemFunctions::CalculateBalanceTimeInSecs(100, 150), -50);
        QCOMPARE(SecondsToTimeText(TProdOrdItemFunctions::CalculateBalanceTimeInSecs(100, 150)),
                 QStringLiteral("-00:00:50"));
    }

    // Products past the 32-bit range raise instead of wrapping into negative times.
    void largeProductsRaise()
    {
        const int max = std::numeric_limits<int>::max();
        // 10000 x 100 x 3600 is 3600000000, which fits 64 bits but not an int. The next line uses
        // three factors whose product passes even 64 bits, so a check made on a plain qint64
        // product would not be enough.
        QVERIFY_THROWS_EXCEPTION(ERangeError, TOF::CalculateTotalTimeInSecs(10000, 100, 3600));
        QVERIFY_THROWS_EXCEPTION(ERangeError, TOF::CalculateTotalTimeInSecs(max, max, max));
        QVERIFY_THROWS_EXCEPTION(ERangeError, TOF::CalculateTotalQuantity(100000, 100000));
        QVERIFY_THROWS_EXCEPTION(ERangeError, TOF::CalculateTotalTimeWithSetupInSecs(max, 1));
        QVERIFY_THROWS_EXCEPTION(ERangeError, TOF::CalculateTotalTimeWithSetupInSecs(10000, 100, 3600, 0));
        // The highest allowed total: the sum reaches the int limit exactly and is still returned.
        QCOMPARE(TOF::CalculateTotalTimeWithSetupInSecs(max - 1, 1), max);
    }

    // TotalsFit has to tell beforehand whether the calculations will raise. The quantity counts by
    // itself: 100000 x 100000 fails although a unit time of 0 makes the total time 0. The setup
    // counts too, as 1 s on top of the largest int is too much, and large negative products fail
    // at the lower end.
    void totalsFit_data()
    {
        const int max = std::numeric_limits<int>::max();
        QTest::addColumn<int>("orderQuantity");
        QTest::addColumn<int>("itemQuantity");
        QTest::addColumn<int>("unitary");
        QTest::addColumn<int>("setup");
        QTest::addColumn<bool>("fits");
        QTest::newRow("ordinary") << 10 << 2 << 180 << 1800 << true;
        QTest::newRow("60,000 x 100 x 600 s") << 60000 << 100 << 600 << 0 << false;
        QTest::newRow("the quantity alone") << 100000 << 100000 << 0 << 0 << false;
        QTest::newRow("the setup tips it over") << 1 << 1 << max << 1 << false;
        QTest::newRow("just fits") << 1 << 1 << max - 1 << 1 << true;
        QTest::newRow("every factor at its largest") << max << max << max << max << false;
        QTest::newRow("negative from a hostile record") << -60000 << 100 << 600 << 0 << false;
    }
    void totalsFit()
    {
        QFETCH(int, orderQuantity);
        QFETCH(int, itemQuantity);
        QFETCH(int, unitary);
        QFETCH(int, setup);
        QFETCH(bool, fits);
        QCOMPARE(TOF::TotalsFit(orderQuantity, itemQuantity, unitary, setup), fits);
        // Where it fits, the computations agree; where it does not, they raise and the money is still had.
        if (fits)
            QCOMPARE(TOF::CalculateTotalTimeWithSetupInSecs(orderQuantity, itemQuantity, unitary, setup),
                     static_cast<int>(qint64(orderQuantity) * itemQuantity * unitary + setup));
        else
            QVERIFY_THROWS_EXCEPTION(ERangeError, {
                TOF::CalculateTotalQuantity(orderQuantity, itemQuantity);
                TOF::CalculateTotalTimeWithSetupInSecs(orderQuantity, itemQuantity, unitary, setup);
            });
        // The cost has no int result and so no such limit: even with each factor at its largest it
        // has to give a finite number and not raise.
        QVERIFY(std::isfinite(TOF::CalculateTotalHourCost(orderQuantity, itemQuantity, unitary, setup, 10.0)));
    }

    // Cost is seconds / 3600 x rate, cut to two decimals: 100 s at 10.00 is 0.2777 and gives 0.27.
    // The 1.14 for one hour at 1.15 comes from the cut as well, since 1.15 has no exact binary
    // form and is stored slightly below that value.
    void hourCost_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<double>("costPerHour");
        QTest::addColumn<double>("cost");
        QTest::newRow("100 s at 10.00") << qint64(100) << 10.0 << 0.27;
        QTest::newRow("960 s at 36.00") << qint64(960) << 36.0 << 9.6;
        QTest::newRow("cut, not rounded: 1 h at 1.15") << qint64(3600) << 1.15 << 1.14;
        QTest::newRow("no time") << qint64(0) << 50.0 << 0.0;
        QTest::newRow("3.6e9 s priced without wrapping") << qint64(3600000000) << 10.0 << 10000000.0;
    }
    void hourCost()
    {
        QFETCH(qint64, seconds);
        QFETCH(double, costPerHour);
        QFETCH(double, cost);
        QCOMPARE(TOF::CalculateHourCost(seconds, costPerHour), cost);
    }

    void hourCostOverloads()
    {
        // The first two arguments are added, 600 + 360 = 960 s, which at 36.00 per hour costs
        // 9.60.
        QCOMPARE(TOF::CalculateHourCost(600, 360, 36.0), 9.6);
        const TDateTime start = At(2025, 4, 4, 10, 0, 0, 0);
        const TDateTime finish = At(2025, 4, 4, 10, 16, 40, 0);
        // From 10:00:00 to 10:16:40 are 1000 s, or 10.00 at this rate. Swapped moments cost the
        // same, so a pair in the wrong order does not give a negative amount.
        QCOMPARE(TOF::CalculateHourCost(start, finish, 36.0), 10.0);
        QCOMPARE(TOF::CalculateHourCost(finish, start, 36.0), 10.0);
        // Over midnight and a month end.
        QCOMPARE(TOF::CalculateHourCost(At(2025, 4, 30, 23, 0, 0, 0), At(2025, 5, 1, 1, 0, 0, 0), 12.5), 25.0);
        QCOMPARE(TOF::CalculateTotalHourCost(2, 3, 60, 600, 36.0), 9.6);
        QCOMPARE(TOF::CalculateTotalHourCost(2, 3, 60, 600, 0.0), 0.0);
        // A rate of 0 gives 0 even where the time in seconds is past the int range. The next line
        // prices 3600000000 s, for which CalculateTotalTimeInSecs raises.
        QCOMPARE(TOF::CalculateTotalHourCost(std::numeric_limits<int>::max(), 3, 60, 600, 0.0), 0.0);
        QCOMPARE(TOF::CalculateTotalHourCost(10000, 100, 3600, 0, 10.0), 10000000.0);
    }

    // Time the first operation has to register before the second may start. If the second takes as
    // long per piece or longer, one piece of 60 s is enough. If it is faster it has to wait:
    // started at 160 s, its 6 x 40 s end at 400 s, one of its own pieces after the first operation
    // ends at 360 s.
    void batchTransferRelease_data()
    {
        QTest::addColumn<int>("firstUnitary");
        QTest::addColumn<int>("secondUnitary");
        QTest::addColumn<int>("release");
        QTest::newRow("second as long") << 60 << 60 << 60;
        QTest::newRow("second longer") << 60 << 90 << 60;
        // 2 x 3 units: 40 + 6 x 60 - 6 x 40.
        QTest::newRow("second shorter") << 60 << 40 << 160;
    }
    void batchTransferRelease()
    {
        QFETCH(int, firstUnitary);
        QFETCH(int, secondUnitary);
        QFETCH(int, release);
        QCOMPARE(TOF::CalculateRegisteredTimeInSecsToReleaseOperationInBatchTransfer(2, 3, firstUnitary, secondUnitary),
                 release);
    }

    // The percentage is realized / expected x 100, cut to two decimals, so two thirds give 66.66.
    // An expected time of zero or less gives 0 and is not divided by, and values above 100 are
    // kept. The item and the operation function have to give the same result.
    void completion_data()
    {
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<qint64>("realized");
        QTest::addColumn<double>("percent");
        QTest::newRow("nothing expected") << qint64(0) << qint64(10) << 0.0;
        QTest::newRow("nothing realized") << qint64(10) << qint64(0) << 0.0;
        QTest::newRow("negative") << qint64(-5) << qint64(3) << 0.0;
        QTest::newRow("a third") << qint64(3) << qint64(1) << 33.33;
        QTest::newRow("two thirds cut") << qint64(3) << qint64(2) << 66.66;
        QTest::newRow("over 100") << qint64(100) << qint64(150) << 150.0;
    }
    void completion()
    {
        QFETCH(qint64, expected);
        QFETCH(qint64, realized);
        QFETCH(double, percent);
        QCOMPARE(TProdOrdItemFunctions::CalculateCompletionPercent(expected, realized), percent);
        QCOMPARE(TOF::CalculateCompletionPercent(expected, realized), percent);
    }

    void costAndPricePrimitives()
    {
        // Six decimals are kept and the rest is cut toward zero, so a negative value loses its
        // tail in the same way as a positive one.
        QCOMPARE(TCF::TruncValue(1.23456789), 1.234567);
        QCOMPARE(TCF::TruncValue(-1.23456789), -1.234567);
        QCOMPARE(TCF::DivideOrZero(10, 0), 0.0);
        QCOMPARE(TCF::DivideOrZero(10, -1), 0.0);
        QCOMPARE(TCF::DivideOrZero(10, 4), 2.5);
        QCOMPARE(TCF::DivideOrZero(1, 3), 0.333333);
        // The multiplication by 100 comes before the cut. Cutting 1 / 3 to 0.333333 first would
        // give 33.3333 and lose two digits.
        QCOMPARE(TCF::PercentOf(1, 3), 33.333333);
        // PercentOf raises on a zero base, even for 0 of 0, whereas DivideOrZero gives 0 for a
        // divisor of zero or less. The two are therefore not interchangeable.
        QVERIFY_THROWS_EXCEPTION(EZeroDivide, TCF::PercentOf(1000, 0));
        QVERIFY_THROWS_EXCEPTION(EZeroDivide, TCF::PercentOf(0, 0));
        QCOMPARE(TCF::PartOf(1538.461538, 10), 153.846153);
        // The product of these values is larger than a double can hold. An overflow raises here
        // instead of passing infinity on into later prices.
        QVERIFY_THROWS_EXCEPTION(EInvalidOp, TCF::PartOf(1e308, 1e10));
        QVERIFY_THROWS_EXCEPTION(EInvalidOp, TCF::PercentOf(1e308, 1e-10));
        // The percentages together may reach 99, so at least 1 percent of the price is left for
        // the cost. With 20 and 10 taken, 69 remain.
        QCOMPARE(TCF::MaximumAllowedPercent(0, 0), 99.0);
        QCOMPARE(TCF::MaximumAllowedPercent(20, 10), 69.0);
    }

    // The limit itself is allowed: 69 beside 20 and 10 passes and 69.5 does not. One table serves
    // the three functions, since the rule is the same whichever percentage is being changed.
    void percentageLimits_data()
    {
        QTest::addColumn<double>("candidate");
        QTest::addColumn<double>("other1");
        QTest::addColumn<double>("other2");
        QTest::addColumn<bool>("exceeds");
        QTest::newRow("99 alone") << 99.0 << 0.0 << 0.0 << false;
        QTest::newRow("99.01 alone") << 99.01 << 0.0 << 0.0 << true;
        QTest::newRow("69 with 20 and 10") << 69.0 << 20.0 << 10.0 << false;
        QTest::newRow("69.5 with 20 and 10") << 69.5 << 20.0 << 10.0 << true;
        QTest::newRow("negative") << -5.0 << 20.0 << 10.0 << false;
    }
    void percentageLimits()
    {
        QFETCH(double, candidate);
        QFETCH(double, other1);
        QFETCH(double, other2);
        QFETCH(bool, exceeds);
        QCOMPARE(TCF::ProfitMarginPercentExceedsMaximumAllowedValue(candidate, other1, other2), exceeds);
        QCOMPARE(TCF::FixedExpensePercentExceedsMaximumAllowedValue(candidate, other1, other2), exceeds);
        QCOMPARE(TCF::VariableExpensePercentExceedsMaximumAllowedValue(candidate, other1, other2), exceeds);
    }

    // Cost 1000.00 with profit 20 %, fixed 10 % and variable 5 %.
    void forwardPricing()
    {
        const double costPercent = TCF::CalculateCostPercent(TCF::PricePercent, 10, 5, 20);
        QCOMPARE(costPercent, 65.0);
        const double price = TCF::CalculatePriceTotalValue(1000.0, costPercent);
        QCOMPARE(price, 1538.461538);
        QCOMPARE(TCF::CalculatePriceTotalValue(1000.0, 100, 10, 5, 20), 1538.461538);
        // Each part is cut by itself, so the parts need not add up to the price: 1000 + 153.846153
        // + 76.923076 + 307.692307 is 1538.461536, two millionths short.
        QCOMPARE(TCF::CalculateFixedExpenseTotalValue(price, 10), 153.846153);
        QCOMPARE(TCF::CalculateVariableExpenseTotalValue(price, 5), 76.923076);
        QCOMPARE(TCF::CalculateProfitMarginTotalValue(price, 20), 307.692307);
    }

    // Cost 1000.00 at a typed price of 2000.00 with fixed 10 % and variable 5 %.
    void backwardPricing()
    {
        QCOMPARE(TCF::CalculateCostPercent(1000.0, 2000.0), 50.0);
        const double fixed = TCF::CalculateFixedExpenseTotalValue(2000.0, 10);
        const double variable = TCF::CalculateVariableExpenseTotalValue(2000.0, 5);
        QCOMPARE(fixed, 200.0);
        QCOMPARE(variable, 100.0);
        const double profit = TCF::CalculateProfitMarginTotalValue(2000.0, 1000.0, variable, fixed);
        QCOMPARE(profit, 700.0);
        QCOMPARE(TCF::CalculateProfitMarginPercent(profit, 2000.0), 35.0);
        QCOMPARE(TCF::CalculateFixedExpensePercent(fixed, 2000.0), 10.0);
        QCOMPARE(TCF::CalculateVariableExpensePercent(variable, 2000.0), 5.0);
        // The profit is not cut, and may be negative.
        QCOMPARE(TCF::CalculateProfitMarginTotalValue(1000.0, 999.9999999, 0.0, 0.0), 1000.0 - 999.9999999);
        QVERIFY(TCF::CalculateProfitMarginTotalValue(1000.0, 1200.0, 0.0, 0.0) < 0);
        // A share of a zero price has no meaning and raises, in contrast to the price functions,
        // which answer 0 when they cannot give a price.
        QVERIFY_THROWS_EXCEPTION(EZeroDivide, TCF::CalculateCostPercent(1000.0, 0.0));
    }

    void priceForms()
    {
        // A cost of zero or less gives the price 0, also when the percentages use up the full 100.
        QCOMPARE(TCF::CalculatePriceTotalValue(0.0, 100, 10, 5, 20), 0.0);
        QCOMPARE(TCF::CalculatePriceTotalValue(-1.0, 100, 10, 5, 20), 0.0);
        QCOMPARE(TCF::CalculatePriceTotalValue(0.0, 100, 50, 30, 20), 0.0);
        // The form with four amounts adds them up, 1 + 2 + 3 + 4, and applies no percentages.
        QCOMPARE(TCF::CalculatePriceTotalValue(1.0, 2.0, 3.0, 4.0), 10.0);
        // Percentages that leave no cost share (or a negative one) give no price rather than infinity.
        QCOMPARE(TCF::CalculatePriceTotalValue(1000.0, 100, 50, 30, 20), 0.0);
        QCOMPARE(TCF::CalculatePriceTotalValue(1000.0, 100, 60, 30, 20), 0.0);
        QCOMPARE(TCF::CalculatePriceTotalValue(1000.0, 0.0), 0.0);
        QCOMPARE(TCF::CalculatePriceTotalValue(1000.0, -5.0), 0.0);
        // The cost share is not cut to whole percents: 10.5 + 5.25 + 20.125 leaves 64.125.
        QCOMPARE(TCF::CalculateCostPercent(100, 10.5, 5.25, 20.125), 100 - (10.5 + 5.25 + 20.125));
    }

    // Sends one notification of each kind to four listeners. The two recording ones have to be
    // called in the order they were added, while the other two are skipped without disturbing that
    // order.
    void observerDeliversByKindInOrder()
    {
        QStringList log;
        TRecordingListener first(log, QStringLiteral("a"));
        TExpectedCostOnly costOnly;
        TNoKind none;
        TRecordingListener second(log, QStringLiteral("b"));
        TCostAndPriceObserver observer;
        observer.AddListener(&first);
        observer.AddListener(&costOnly);
        observer.AddListener(&none);
        observer.AddListener(&second);
        observer.NotifyQuantityListeners(3, 1500.5);
        observer.NotifyExpectedCostValueListeners(10);
        observer.NotifyRealizedCostValueListeners(11);
        observer.NotifyProfitMarginPercentListeners(20);
        observer.NotifyFixedExpensePercentListeners(10);
        observer.NotifyVariableExpensePercentListeners(5);
        QCOMPARE(log, (QStringList{"a quantity 3 1500.5", "b quantity 3 1500.5", "a expected 10", "b expected 10",
                                   "a realized 11", "b realized 11", "a profit 20", "b profit 20", "a fixed 10",
                                   "b fixed 10", "a variable 5", "b variable 5"}));
        QCOMPARE(costOnly.Values, (QList<double>{10}));
        // The flag has to be down again after the last round, or later notifications would be
        // dropped.
        QVERIFY(!observer.IsNotifying());
    }

    void observerDropsReentrantNotifications()
    {
        QStringList log;
        TRecordingListener first(log, QStringLiteral("a"));
        TRecordingListener second(log, QStringLiteral("b"));
        TCostAndPriceObserver observer;
        bool wasNotifying = false;
        first.OnDelivery = [&] {
            wasNotifying = observer.IsNotifying();
            // A nested call is dropped even though its kind differs from the running one. If it
            // were delivered, it would run this reaction again, which would notify again without
            // end.
            observer.NotifyProfitMarginPercentListeners(99); // written back while reacting: dropped
        };
        observer.AddListener(&first);
        observer.AddListener(&second);
        observer.NotifyExpectedCostValueListeners(10);
        QVERIFY(wasNotifying);
        // Just the nested notification is lost; the running round goes on and still reaches the
        // second listener.
        QCOMPARE(log, (QStringList{"a expected 10", "b expected 10"}));
        QVERIFY(!observer.IsNotifying());
    }

    void observerResetsAfterAListenerRaises()
    {
        QStringList log;
        TRecordingListener first(log, QStringLiteral("a"));
        TRecordingListener second(log, QStringLiteral("b"));
        first.OnDelivery = [] { throw std::runtime_error("panel failed"); };
        TCostAndPriceObserver observer;
        observer.AddListener(&first);
        observer.AddListener(&second);
        // The exception has to reach the caller and not be swallowed by the observer.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, observer.NotifyFixedExpensePercentListeners(10));
        QCOMPARE(log, QStringList{"a fixed 10"}); // the later listener is not called
        // If the flag stayed up after the exception, each later notification would be taken for a
        // nested one and dropped. The next round proves the opposite: two more entries join the
        // first, three in all.
        QVERIFY(!observer.IsNotifying());
        first.OnDelivery = nullptr;
        observer.NotifyFixedExpensePercentListeners(12);
        QCOMPARE(log.size(), 3);
    }

    void observerDuplicatesAndRemoval()
    {
        QStringList log;
        TRecordingListener first(log, QStringLiteral("a"));
        TRecordingListener second(log, QStringLiteral("b"));
        TCostAndPriceObserver observer;
        observer.AddListener(&first);
        observer.AddListener(&second);
        // Adding the same listener again makes a second entry, so it is called twice per round, at
        // both of its places.
        observer.AddListener(&first);
        observer.NotifyRealizedCostValueListeners(1);
        QCOMPARE(log, (QStringList{"a realized 1", "b realized 1", "a realized 1"}));
        log.clear();
        // The remaining entry of the first listener stands after the second one, so the order
        // changes from a, b, a to b, a.
        observer.RemoveListener(&first); // the first entry only
        observer.NotifyRealizedCostValueListeners(2);
        QCOMPARE(log, (QStringList{"b realized 2", "a realized 2"}));
        TNoKind absent;
        // Removing a listener that was never added changes nothing and does not raise.
        observer.RemoveListener(&absent);
        QCOMPARE(observer.ListenerCount(), 2);
        // A listener that removes another while reacting: the removed one is not called afterwards.
        log.clear();
        second.OnDelivery = [&] { observer.RemoveListener(&first); };
        observer.NotifyRealizedCostValueListeners(3);
        QCOMPARE(log, QStringList{"b realized 3"});
    }

    void observerDeliversToTheListenersOfItsStart()
    {
        QStringList log;
        TRecordingListener first(log, QStringLiteral("a"));
        TRecordingListener second(log, QStringLiteral("b"));
        TRecordingListener late(log, QStringLiteral("c"));
        auto doomed = std::make_unique<TRecordingListener>(log, QStringLiteral("d"));
        TCostAndPriceObserver observer;
        observer.AddListener(&first);
        observer.AddListener(&second);
        observer.AddListener(doomed.get());
        // The first one leaves and adds another, the second one destroys a later one.
        first.OnDelivery = [&] {
            observer.RemoveListener(&first);
            observer.AddListener(&late);
        };
        second.OnDelivery = [&] { doomed.reset(); };
        observer.NotifyExpectedCostValueListeners(10);
        QCOMPARE(log, (QStringList{"a expected 10", "b expected 10"}));
        // Of three entries one was removed, one added and one destroyed, which leaves b and c.
        QCOMPARE(observer.ListenerCount(), 2);
        log.clear();
        second.OnDelivery = nullptr;
        observer.NotifyExpectedCostValueListeners(11);
        QCOMPARE(log, (QStringList{"b expected 11", "c expected 11"}));
    }

    // Either side may be destroyed first. A listener takes its entries out of the observers that
    // still exist, and an observer that is already gone must not be touched. At the end of the
    // test the observer is destroyed before kept, which covers that order once more.
    void listenersAndHubsOutliveEachOther()
    {
        QStringList log;
        TRecordingListener kept(log, QStringLiteral("a"));
        TCostAndPriceObserver observer;
        observer.AddListener(&kept);
        {
            TRecordingListener gone(log, QStringLiteral("b"));
            observer.AddListener(&gone);
            observer.AddListener(&gone);
            auto other = std::make_unique<TCostAndPriceObserver>();
            other->AddListener(&gone);
            // This observer goes while gone is still linked to it, so the destructor of gone at
            // the end of the block meets one living and one dead observer.
            other.reset(); // the listener's link to it expires
            QCOMPARE(observer.ListenerCount(), 3);
        }
        QCOMPARE(observer.ListenerCount(), 1); // every entry of the destroyed listener left
        observer.NotifyRealizedCostValueListeners(5);
        QCOMPARE(log, QStringList{"a realized 5"});
    }

    // Milliseconds are dropped and not rounded: 10:15:30.999 stays in second 30. Prior and next
    // are one second away from that cut value, which carries over midnight, and from 1 March 2025
    // back to 28 February.
    void timesheetDateTimes_data()
    {
        QTest::addColumn<TDateTime>("value");
        QTest::addColumn<TDateTime>("same");
        QTest::addColumn<TDateTime>("prior");
        QTest::addColumn<TDateTime>("next");
        QTest::newRow("10:15:30.999") << At(2025, 4, 4, 10, 15, 30, 999) << At(2025, 4, 4, 10, 15, 30, 0)
                                      << At(2025, 4, 4, 10, 15, 29, 0) << At(2025, 4, 4, 10, 15, 31, 0);
        QTest::newRow("10:15:30.500") << At(2025, 4, 4, 10, 15, 30, 500) << At(2025, 4, 4, 10, 15, 30, 0)
                                      << At(2025, 4, 4, 10, 15, 29, 0) << At(2025, 4, 4, 10, 15, 31, 0);
        QTest::newRow("23:59:59.700") << At(2025, 4, 4, 23, 59, 59, 700) << At(2025, 4, 4, 23, 59, 59, 0)
                                      << At(2025, 4, 4, 23, 59, 58, 0) << At(2025, 4, 5, 0, 0, 0, 0);
        QTest::newRow("00:00:00.200") << At(2025, 3, 1, 0, 0, 0, 200) << At(2025, 3, 1, 0, 0, 0, 0)
                                      << At(2025, 2, 28, 23, 59, 59, 0) << At(2025, 3, 1, 0, 0, 1, 0);
    }
    void timesheetDateTimes()
    {
        QFETCH(TDateTime, value);
        QFETCH(TDateTime, same);
        QFETCH(TDateTime, prior);
        QFETCH(TDateTime, next);
        QCOMPARE(TTimesheetFunctions::GetDateTime(value).ToIsoText(), same.ToIsoText());
        QCOMPARE(TTimesheetFunctions::GetPriorDateTime(value).ToIsoText(), prior.ToIsoText());
        QCOMPARE(TTimesheetFunctions::GetNextDateTime(value).ToIsoText(), next.ToIsoText());
        QCOMPARE(TTimesheetFunctions::GetDateTime(value), same);
        // The current moment has to come from TClock and go through the same cut, so the fixed
        // value gives the same result as GetDateTime.
        TClock::SetNowFunction([value] { return value; });
        QCOMPARE(TTimesheetFunctions::GetCurrentDateTime(), same);
    }

    // An empty text means Idle, but an unknown name raises; the order status parse tested above
    // accepts both as Draft. The names of the period values are pinned as text.
    void timesheetEnumerations()
    {
        QCOMPARE(TTimesheetStatusEnumHelper::Parse(QString()), TTimesheetStatusEnum::Idle);
        QCOMPARE(TTimesheetStatusEnumHelper::Parse(QStringLiteral("Downtime")), TTimesheetStatusEnum::Downtime);
        QCOMPARE(TTimesheetStatusEnumHelper::ToName(TTimesheetStatusEnum::Production), QStringLiteral("Production"));
        QVERIFY_THROWS_EXCEPTION(Exception, TTimesheetStatusEnumHelper::Parse(QStringLiteral("Running")));
        QCOMPARE(TGreatestDowntimesPeriodEnumHelper::ToName(TGreatestDowntimesPeriodEnum::LastSixtyDays),
                 QStringLiteral("LastSixtyDays"));
        QCOMPARE(TGreatestDowntimesPeriodEnumHelper::ToName(TGreatestDowntimesPeriodEnum::CurrentMonth),
                 QStringLiteral("CurrentMonth"));
    }

    // The rate is occupied / available x 100, cut to two decimals, and 0 when nothing or less is
    // available. The remainder is a plain difference and may be negative: -10 - 50 = -60 s. The
    // last row needs 64 bits; its 2000000000 s are 555555 hours, 33 minutes and 20 seconds.
    void machineLoad_data()
    {
        QTest::addColumn<qint64>("available");
        QTest::addColumn<qint64>("occupied");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("rateText");
        QTest::addColumn<qint64>("remaining");
        QTest::addColumn<QString>("remainingText");
        QTest::newRow("three quarters") << qint64(3600) << qint64(2700) << 75.0 << "75,00 %" << qint64(900)
                                        << "00:15:00";
        QTest::newRow("two thirds cut") << qint64(3) << qint64(2) << 66.66 << "66,66 %" << qint64(1) << "00:00:01";
        QTest::newRow("nothing available") << qint64(0) << qint64(50) << 0.0 << "0,00 %" << qint64(-50) << "-00:00:50";
        QTest::newRow("negative available")
            << qint64(-10) << qint64(50) << 0.0 << "0,00 %" << qint64(-60) << "-00:01:00";
        QTest::newRow("over-booked") << qint64(100) << qint64(150) << 150.0 << "150,00 %" << qint64(-50) << "-00:00:50";
        QTest::newRow("past the 32-bit range")
            << qint64(8000000000) << qint64(6000000000) << 75.0 << "75,00 %" << qint64(2000000000) << "555555:33:20";
    }
    void machineLoad()
    {
        QFETCH(qint64, available);
        QFETCH(qint64, occupied);
        QFETCH(double, rate);
        QFETCH(QString, rateText);
        QFETCH(qint64, remaining);
        QFETCH(QString, remainingText);
        QCOMPARE(TMachineLoadFunctions::CalculateOccupancyRate(available, occupied), rate);
        QCOMPARE(TMachineLoadFunctions::FormatOccupancyRate(
                     TMachineLoadFunctions::CalculateOccupancyRate(available, occupied)),
                 rateText);
        QCOMPARE(TMachineLoadFunctions::CalculateRemainingTime(available, occupied), remaining);
        QCOMPARE(TMachineLoadFunctions::FormatTime(remaining), remainingText);
    }

    void machineLoadTexts()
    {
        // The text rounds for display; the stored rate is cut.
        QCOMPARE(TMachineLoadFunctions::FormatOccupancyRate(66.666), QStringLiteral("66,67 %"));
        QCOMPARE(TMachineLoadFunctions::FormatOccupancyRate(-12.5), QStringLiteral("-12,50 %"));
        // No thousands separator is put in, although the locale has one.
        QCOMPARE(TMachineLoadFunctions::FormatOccupancyRate(1500), QStringLiteral("1500,00 %"));
        // Hours are not folded into days and may take as many digits as they need: 8000000000 s
        // are 2222222 hours and 800 s, so 13:20 remains.
        QCOMPARE(TMachineLoadFunctions::FormatTime(8000000000), QStringLiteral("2222222:13:20"));
        QCOMPARE(TMachineLoadFunctions::FormatTime(-8000000000), QStringLiteral("-2222222:13:20"));
        QCOMPARE(TMachineLoadPeriodEnumHelper::GetDays(TMachineLoadPeriodEnum::ThirtyDays), 30);
        QCOMPARE(TMachineLoadPeriodEnumHelper::GetDays(TMachineLoadPeriodEnum::SixtyDays), 60);
        QCOMPARE(TMachineLoadPeriodEnumHelper::GetDays(TMachineLoadPeriodEnum::NinetyDays), 90);
        // A value outside the enumeration counts as ninety days instead of raising.
        QCOMPARE(TMachineLoadPeriodEnumHelper::GetDays(static_cast<TMachineLoadPeriodEnum>(5)), 90);
        QCOMPARE(TMachineLoadPeriodEnumHelper::ToName(TMachineLoadPeriodEnum::SixtyDays), QStringLiteral("SixtyDays"));
    }
};

QTEST_GUILESS_MAIN(TestProductionRules)
#include "tst_production_rules.moc"
