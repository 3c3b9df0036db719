/*
 * Checks how the production and timesheet records travel to and from JSON and what they compute
 * from their fields. The tests fill a record by hand or load a literal reply, compare the derived
 * getters with numbers worked out beforehand, and often save the record again to check key order
 * and exact text. Derived values come from the stored fields: where a reply also carries one, the
 * sent value has no effect. Class registration and the Brazilian default locale are set up once,
 * while a test that depends on the time installs its own clock function, which is cleared after
 * it.
 */
#include "Business.MachineLoad.Dto.h"
#include "Business.ProdOrd.Dto.h"
#include "Business.ProdOrd.Quantifier.Dto.h"
#include "Business.ProdOrd.Search.Dto.h"
#include "Business.ProdOrdItem.Management.Dto.h"
#include "Business.Timesheet.Employee.Dto.h"
#include "Business.Timesheet.JobResource.Dto.h"
#include "Business.Timesheet.OpenedDowntime.Dto.h"
#include "Business.Timesheet.OpenedProductive.Dto.h"
#include "Business.Timesheet.ProdOrdItemOperation.Dto.h"
#include "Business.Timesheet.Productivity.Dto.h"
#include "Business.TimesheetDowntime.Greatest.Dto.h"
#include "Business.TimesheetDowntime.Start.Dto.h"
#include "Business.TimesheetProduction.Start.Dto.h"
#include "Business.TimesheetSetup.Start.Dto.h"
#include "Business.TimesheetTerminal.Dto.h"
#include "MasterData.Model.Registration.h"
#include "Production.Model.Registration.h"
#include "Zo.Framework.Registration.h"
#include "Zo.Json.Exceptions.h"
#include "Zo.Json.Utils.h"
#include "Zo.Model.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTest>

#include <limits>

namespace {

// Returns the top-level keys of a JSON object in text order. A key is searched with its opening
// quote and its colon, so Title does not match inside a longer key that ends in Title. The first
// occurrence counts, so a nested object that repeats a key has to come after the top-level one; an
// order meets this because Items is its last key. Text that does not parse as an object gives an
// empty list.
QStringList KeysOf(const QString& AJson)
{
    // QJsonObject sorts its keys; the order is read from the text itself.
    QStringList keys;
    const QJsonObject object = QJsonDocument::fromJson(AJson.toUtf8()).object();
    for (const QString& key : object.keys())
        keys.append(key);
    // For {"b":1,"a":2} the parsed object lists a, b; their positions in the text are 7 and 1, so
    // the sort turns them into b, a.
    std::sort(keys.begin(), keys.end(), [&](const QString& A, const QString& B) {
        return AJson.indexOf(QLatin1Char('"') + A + QStringLiteral("\":"))
               < AJson.indexOf(QLatin1Char('"') + B + QStringLiteral("\":"));
    });
    return keys;
}

// Builds the order shared by the key order and round trip tests: order 12 with items 101 and 102,
// each with one cost and the operations 10 and 20. Both tests depend on these exact values, so a
// change here has to be carried into their expected texts. The completion and cancel dates are
// left unset on purpose of the checks that expect them as empty strings.
std::unique_ptr<TProdOrdDto> SampleOrder()
{
    auto order = std::make_unique<TProdOrdDto>();
    order->SetId(12);
    order->SetSlug(QStringLiteral("0a1b2c3d4e5f60718293a4b5c6d7e8f9"));
    order->SetVersion(3);
    order->FTitle = QStringLiteral("Eixos para prensa");
    order->FPartnerId = 4;
    order->FPartnerName = QStringLiteral("Metalúrgica São João");
    order->FQuantity = 2;
    order->FDeliveryDate = TDateTime::Encode(2025, 4, 30, 17, 30, 0, 0);
    // The 250 milliseconds make a loss of the fraction visible: the saved text has to end in
    // 00.250Z, and the round trip compares this date again.
    order->FDraftDate = TDateTime::Encode(2025, 4, 1, 8, 0, 0, 250);
    order->FApprovalDate = TDateTime::Encode(2025, 4, 2, 9, 0, 0, 0);
    order->FApprovalCost = 1000.0;
    order->FStatus = TProdOrdStatusEnum::Approved;
    order->FCompletionPercent = 12.5;
    order->FHourCostTableId = 1;
    order->FProfitMarginPercent = 20;
    order->FFixedExpensePercent = 10;
    order->FRegisteredHourCost = 150.75;
    order->FVariableExpensePercent = 5;
    for (int code = 1; code <= 2; ++code) {
        TProdOrdItemDto* item = order->Items()->Add();
        // The ids 101 and 102 differ from the codes 1 and 2, so a mix-up of id and code would show
        // in the expected texts.
        item->SetId(100 + code);
        item->FProdOrdId = 12;
        item->FCode = code;
        item->FTitle = QStringLiteral("Eixo %1").arg(code);
        item->FQuantity = 3;
        TProdOrdItemCostDto* cost = item->Costs()->Add();
        cost->FProdOrdItemId = item->Id();
        cost->FDescription = QStringLiteral("Tratamento térmico");
        cost->FTotalCost = 80.5;
        for (int sequence = 10; sequence <= 20; sequence += 10) {
            TProdOrdItemOperationDto* operation = item->Operations()->Add();
            operation->FProdOrdItemId = item->Id();
            operation->FSequence = sequence;
            operation->FJobTypeId = 2;
            operation->FJobTypeName = QStringLiteral("Torneamento");
            operation->FSetupTimeInSeconds = 600;
            operation->FUnitaryTimeInSeconds = 60;
            // Only the operation with sequence 20 gets true, so both values of the flag occur: the
            // key order test reads false on the first operation and the round trip reads true on
            // the last.
            operation->FBatchTransfer = sequence == 20;
        }
    }
    return order;
}

} // namespace

class TestProductionRecords : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. The registrations have to come first because registeredWireNames
    // looks the classes up in the registry, and the locale is fixed because texts such as "75,00
    // %" need a decimal comma whatever the machine is set to.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        RegisterFrameworkClasses();
        RegisterMasterDataModelClasses();
        RegisterProductionModelClasses();
    }
    // QtTest calls this after each test function and each data row, also when a check failed and
    // left the function early. Clearing the clock here matters because
    // openedDowntimeRereadsTheClock installs a lambda that refers to a local variable, which is
    // gone once that test returns.
    void cleanup() { TClock::SetNowFunction({}); }

    // Pins the saved text of an order: the order of the keys, the form of dates and enumerations,
    // the escaping and the absence of computed values. The record's own four keys from Id to
    // Inactive come first and the Items list comes last.
    void orderKeysInDeclaredOrder()
    {
        const auto order = SampleOrder();
        const QString json = TJsonUtils::SaveObjectToString(*order);
        QCOMPARE(KeysOf(json), (QStringList{"Id",
                                            "Slug",
                                            "Version",
                                            "Inactive",
                                            "Title",
                                            "PartnerId",
                                            "PartnerName",
                                            "Quantity",
                                            "DeliveryDate",
                                            "DraftDate",
                                            "ApprovalDate",
                                            "ApprovalCost",
                                            "CompletionDate",
                                            "CancelDate",
                                            "Status",
                                            "CompletionPercent",
                                            "HourCostTableId",
                                            "ProfitMarginPercent",
                                            "FixedExpensePercent",
                                            "RegisteredHourCost",
                                            "VariableExpensePercent",
                                            "Items"}));
        QVERIFY(json.contains(
            QStringLiteral(R"("DeliveryDate":"2025-04-30T17:30:00.000Z","DraftDate":"2025-04-01T08:00:00.250Z")")));
        // An unset date is written as an empty string rather than left out or sent as null, and
        // the status goes out by its name, not by its number.
        QVERIFY(json.contains(QStringLiteral(R"("CompletionDate":"","CancelDate":"","Status":"Approved")")));
        QVERIFY(json.contains(QStringLiteral(R"("PartnerName":"Metal\u00fargica S\u00e3o Jo\u00e3o")")));
        for (char c : json.toLatin1())
            QVERIFY(static_cast<unsigned char>(c) < 128);

        // The searched text "Items":[ is 9 characters long, so the rest starts at the opening
        // brace of the first item.
        const QString item = json.mid(json.indexOf(QStringLiteral("\"Items\":[")) + 9);
        // KeysOf needs a complete object, so the item is cut just before its Costs list and closed
        // again with a brace. This leaves the item's plain fields and drops the nested lists and
        // the second item.
        QCOMPARE(KeysOf(item.left(item.indexOf(QStringLiteral(",\"Costs\""))) + QStringLiteral("}")),
                 (QStringList{"Id", "Slug", "Version", "Inactive", "ProdOrdId", "Code", "Title", "Quantity",
                              "DrawingNumber", "CurrentStep", "FinishedDateTime", "CompletionPercent"}));
        QVERIFY(item.contains(QStringLiteral(R"("FinishedDateTime":"","CompletionPercent":0,"Costs":[{)")));
        QVERIFY(!json.contains(QStringLiteral("QualifiedCode")));
        QVERIFY(!json.contains(QStringLiteral("QualifiedTitle")));
        // The first operation of item 101 is compared as one whole text, which also shows that
        // fields nobody set are still written: zero numbers, empty strings and false flags.
        QVERIFY(json.contains(QStringLiteral(
            R"("Operations":[{"Id":0,"Slug":"","Version":0,"Inactive":false,"ProdOrdItemId":101,"Sequence":10,"JobTypeId":2,)"
            R"("JobTypeName":"Torneamento","JobTypeInactive":false,"JobResourceId":0,"JobResourceName":"",)"
            R"("JobResourceInactive":false,"SetupTimeInSeconds":600,"UnitaryTimeInSeconds":60,"Commentary":"",)"
            R"("BatchTransfer":false,"Finished":false},)")));
    }

    // Saves the sample, loads it into a new record and checks some fields one by one before
    // comparing the whole. The single checks tell where a difference lies; the final comparison of
    // the two texts covers the rest of what is written.
    void orderRoundTrip()
    {
        const auto order = SampleOrder();
        const QString json = TJsonUtils::SaveObjectToString(*order);
        auto copy = TJsonUtils::LoadObjectFromString<TProdOrdDto>(json);
        QVERIFY(copy);
        QCOMPARE(copy->FStatus, TProdOrdStatusEnum::Approved);
        QCOMPARE(copy->FDraftDate, order->FDraftDate);
        QVERIFY(copy->FCompletionDate.IsZero());
        QCOMPARE(copy->Items()->Count(), 2);
        const TProdOrdItemDto* item = copy->Items()->Last();
        // The code is not in the JSON, so it has to be rebuilt from the loaded fields: order 12
        // and item code 2 give 12/002, with the item code padded to three digits.
        QCOMPARE(item->QualifiedCode(), QStringLiteral("12/002"));
        QCOMPARE(item->QualifiedTitle(), QStringLiteral("12/002 - Eixo 2"));
        QCOMPARE(item->Costs()->First()->FDescription, QStringLiteral("Tratamento térmico"));
        QCOMPARE(item->Operations()->Count(), 2);
        QVERIFY(item->Operations()->Last()->FBatchTransfer);
        // Saving the copy has to give the same text character by character, so no written value
        // may change on the way in or out.
        QCOMPARE(TJsonUtils::SaveObjectToString(*copy), json);
    }

    void orderReplyFromServer()
    {
        // Computed keys in a reply change nothing; keys the record does not declare are ignored.
        TProdOrdDto order;
        order.LoadFromString(QStringLiteral(
            R"({"Id":5,"Status":"Completed","CompletionDate":"2025-05-01T10:00:00.000Z","Unknown":[1,2],)"
            R"("Items":[{"Id":7,"ProdOrdId":5,"Code":3,"Title":"Bucha","QualifiedCode":"9/999","QualifiedTitle":"x",)"
            R"("Operations":[],"Costs":[{"TotalCost":12.5}]}]})"));
        QCOMPARE(order.FStatus, TProdOrdStatusEnum::Completed);
        QCOMPARE(order.FCompletionDate, TDateTime::Encode(2025, 5, 1, 10, 0, 0, 0));
        // The reply claims 9/999, yet the getter builds 5/003 from ProdOrdId 5 and Code 3. The
        // title follows the same way and does not become the x that was sent.
        QCOMPARE(order.Items()->First()->QualifiedCode(), QStringLiteral("5/003"));
        QCOMPARE(order.Items()->First()->QualifiedTitle(), QStringLiteral("5/003 - Bucha"));
        QCOMPARE(order.Items()->First()->Costs()->First()->FTotalCost, 12.5);
        QVERIFY(order.Items()->First()->Operations()->IsEmpty());
    }

    // An order status reads by its parse rule: one odd row does not fail the search list.
    void orderStatusReadsByItsParseRule_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<TProdOrdStatusEnum>("expected");
        QTest::newRow("empty") << "" << TProdOrdStatusEnum::Draft;
        QTest::newRow("unknown name") << "Suspended" << TProdOrdStatusEnum::Draft;
        QTest::newRow("display text") << "Aprovado" << TProdOrdStatusEnum::Draft;
        QTest::newRow("spaces and case") << " approved " << TProdOrdStatusEnum::Approved;
        QTest::newRow("Canceled") << "Canceled" << TProdOrdStatusEnum::Canceled;
    }
    void orderStatusReadsByItsParseRule()
    {
        QFETCH(QString, status);
        QFETCH(TProdOrdStatusEnum, expected);
        // The tested text sits in the middle row, between a normal row and one without any status.
        // All three rows have to arrive and the first has to keep Completed, so a bad value stays
        // limited to its own row.
        auto rows = TJsonUtils::LoadObjectFromString<TObjectList<TProdOrdSearchDto>>(
            QStringLiteral(R"([{"Id":1,"Status":"Completed"},{"Id":2,"Status":"%1"},{"Id":3}])").arg(status));
        QCOMPARE(rows->Count(), 3);
        QCOMPARE(rows->First()->FStatus, TProdOrdStatusEnum::Completed);
        QCOMPARE((*rows)[1]->FStatus, expected);
        // The same rule has to hold for the ProdOrdStatus key of the item management record, which
        // is another class with another key name.
        TProdOrdItemManagementDto item;
        item.LoadFromString(QStringLiteral(R"({"ProdOrdStatus":"%1"})").arg(status));
        QCOMPARE(item.FProdOrdStatus, expected);
    }

    // The timesheet status reads an empty text as Idle; other names, and every other enumeration, stay strict.
    void otherEnumerationsStayStrict()
    {
        auto employees = TJsonUtils::LoadObjectFromString<TObjectList<TTimesheetEmployeeDto>>(
            QStringLiteral(R"([{"Id":3,"TimesheetStatus":"Setup"},{"Id":4,"TimesheetStatus":""}])"));
        QCOMPARE(employees->Last()->FTimesheetStatus, TTimesheetStatusEnum::Idle);
        QVERIFY_THROWS_EXCEPTION(EJsonExceptionInvalidDeserialization,
                                 TJsonUtils::LoadObjectFromString<TTimesheetJobResourceDto>(
                                     QStringLiteral(R"({"Id":5,"TimesheetStatus":"Paused"})")));
        TSetupStartDto setup;
        QVERIFY_THROWS_EXCEPTION(EJsonExceptionInvalidDeserialization,
                                 setup.LoadFromString(QStringLiteral(R"({"Origin":""})")));
        QVERIFY_THROWS_EXCEPTION(EJsonExceptionInvalidDeserialization,
                                 setup.LoadFromString(QStringLiteral(R"({"Origin":"Eletrônica"})")));
    }

    void searchRowsAndQuantifiers()
    {
        auto rows = TJsonUtils::LoadObjectFromString<TObjectList<TProdOrdSearchDto>>(QStringLiteral(
            R"([{"Id":1,"Slug":"a","Title":"A","Status":"Draft","DeliveryDate":"2025-04-30T00:00:00.000Z"},)"
            R"({"Id":2,"Slug":"b","Status":"Canceled","CancelDate":"2025-04-03T11:00:00.000Z"}])"));
        QCOMPARE(rows->Count(), 2);
        QCOMPARE(rows->Last()->FStatus, TProdOrdStatusEnum::Canceled);
        // Encode without time arguments means midnight here, which matches the T00:00:00.000Z in
        // the reply.
        QCOMPARE(rows->First()->FDeliveryDate, TDateTime::Encode(2025, 4, 30));

        auto counts = TJsonUtils::LoadObjectFromString<TProdOrdQuantifierDto>(QStringLiteral(
            R"({"DraftCount":3,"ApprovedCount":2,"CanceledCount":1,"CompletedCount":4,"DelayedCount":2,"TotalCount":99})"));
        // The total is 3 + 2 + 1 + 4 = 10. The 2 delayed orders are not added, and the 99 in the
        // reply is ignored; the total is not written back either.
        QCOMPARE(counts->TotalCount(), 10);
        QVERIFY(!TJsonUtils::SaveObjectToString(*counts).contains(QStringLiteral("TotalCount")));
    }

    // Follows one item row from its stored quantities and unit times to totals, balance,
    // percentage and formatted texts. The numbers build on each other, so a failure in an early
    // check usually explains the later ones.
    void itemManagementDerivedValues()
    {
        TProdOrdItemManagementDto row;
        row.LoadFromString(QStringLiteral(
            R"({"Id":7,"Code":1,"Quantity":4,"ProdOrdId":12,"ProdOrdTilte":"Eixos","ProdOrdQuantity":3,)"
            R"("ProdOrdStatus":"Approved","ExpectedUnitarySetupTimeInSeconds":100,"ExpectedUnitaryTimeInSeconds":50,)"
            R"("RealizedUnitarySetupTimeInSeconds":120,"RealizedUnitaryTimeInSeconds":60,"BalanceTimeInSeconds":1})"));
        QCOMPARE(row.QualifiedCode(), QStringLiteral("12/001"));
        QCOMPARE(row.FProdOrdTilte, QStringLiteral("Eixos"));
        // The order asks for 3 and each holds 4 of the item, so 12 pieces. The setup counts once
        // and not per piece: expected 12 x 50 + 100 = 700 s, realized 12 x 60 + 120 = 840 s.
        QCOMPARE(row.TotalQuantity(), 12);
        QCOMPARE(row.ExpectedTotalTimeWithSetupInSeconds(), 700);
        QCOMPARE(row.RealizedTotalTimeWithSetupInSeconds(), 840);
        // Balance is expected minus realized, 700 - 840 = -140 s, so a negative value means more
        // time was used than planned. The 1 sent in the reply plays no part, and the text carries
        // the sign once, in front.
        QCOMPARE(row.BalanceTimeInSeconds(), -140);
        QCOMPARE(row.BalanceTimeFormatted(), QStringLiteral("-00:02:20"));
        // 840 / 700 gives 120 percent; the value is not capped at 100.
        QCOMPARE(row.CompletionPercent(), 120.0);
        QCOMPARE(row.ExpectedUnitarySetupTimeFormatted(), QStringLiteral("00:01:40"));
        QCOMPARE(row.RealizedTotalTimeWithSetupFormatted(), QStringLiteral("00:14:00"));
        const QString json = TJsonUtils::SaveObjectToString(row);
        QVERIFY(!json.contains(QStringLiteral("Formatted")));
        QVERIFY(!json.contains(QStringLiteral("TotalQuantity")));
        QVERIFY(!json.contains(QStringLiteral("QualifiedCode")));
        // The key ProdOrdTilte is checked on load and on save, so these exact letters are part of
        // the exchanged format and a change of spelling would break both directions.
        QVERIFY(json.contains(QStringLiteral(R"("ProdOrdTilte":"Eixos")")));
    }

    // Checks the values a queue row derives from fields set directly, without JSON. The time is 3
    // x 4 pieces at 50 s = 600 s, with no setup added, and the operation code pads its parts to
    // four, three and three digits.
    void operationQueueRow()
    {
        TTimesheetProdOrdItemOperationDto row;
        row.FProdOrdId = 12;
        row.FProdOrdItemCode = 7;
        row.FProdOrdQuantity = 3;
        row.FProdOrdItemQuantity = 4;
        row.FProdOrdItemOperationUnitaryTimeInSeconds = 50;
        row.FProdOrdItemOperationSequence = 10;
        QCOMPARE(row.ProdOrdItemQualifiedCode(), QStringLiteral("12/007"));
        QCOMPARE(row.ProdOrdItemTotalQuantity(), 12);
        QCOMPARE(row.ProdOrdItemOperationTotalQuantityTimeInSeconds(), 600);
        QCOMPARE(row.ProdOrdItemOperationTotalQuantityTimeFormatted(), QStringLiteral("00:10:00"));
        QCOMPARE(row.ProdOrdItemOperationCode(), QStringLiteral("0012-007-010"));
        // Three digits are a minimum width, not a limit: code 1234 is written in full. The getter
        // also has to follow the changed field at once, so it may not keep an earlier result.
        row.FProdOrdItemCode = 1234;
        QCOMPARE(row.ProdOrdItemQualifiedCode(), QStringLiteral("12/1234"));
    }

    // The rows are set against a clock at 10:00:00 on the same day. A start before or after that
    // moment by 90 s gives the same 90 s, so a terminal whose clock runs behind does not show a
    // negative time.
    void openedDowntimeElapsedTime_data()
    {
        const TDateTime start = TDateTime::Encode(2025, 4, 4, 10, 0, 0, 0);
        QTest::addColumn<TDateTime>("startAt");
        QTest::addColumn<int>("milliseconds");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("90 s behind") << start.AddSeconds(-90) << 0 << 90 << "00:01:30";
        QTest::newRow("90 s ahead") << start.AddSeconds(90) << 0 << 90 << "00:01:30";
        QTest::newRow("clock milliseconds are dropped") << start.AddSeconds(-90) << 900 << 90 << "00:01:30";
        // An empty start is an empty elapsed time; a start past the 32-bit range of seconds stops at its top.
        QTest::newRow("empty start") << TDateTime() << 0 << 0 << "00:00:00";
        // One hundred years are 36525 days or 3155760000 s, more than an int can hold. The result
        // stops at 2147483647 s, which reads as 596523 hours, 14 minutes and 7 seconds.
        QTest::newRow("start 100 years back")
            << TDateTime::Encode(1925, 4, 4, 10, 0, 0, 0) << 0 << std::numeric_limits<int>::max() << "596523:14:07";
    }
    void openedDowntimeElapsedTime()
    {
        QFETCH(TDateTime, startAt);
        QFETCH(int, milliseconds);
        QFETCH(int, seconds);
        QFETCH(QString, text);
        const TDateTime now = TDateTime::Encode(2025, 4, 4, 10, 0, 0, milliseconds);
        // The moment is captured by value, so the installed function keeps its own copy and does
        // not depend on this local variable.
        TClock::SetNowFunction([now] { return now; });
        TTimesheetOpenedDowntimeDto downtime;
        downtime.FStartDatetime = startAt;
        QCOMPARE(downtime.ElapsedTimeInSeconds(), seconds);
        QCOMPARE(downtime.ElapsedTimeFormatted(), text);
    }

    // A list with a downtime without start loads, and every read-only value of it reads (as a grid does).
    void openedDowntimeWithoutStartKeepsItsList()
    {
        TClock::SetNowFunction([] { return TDateTime::Encode(2025, 4, 4, 10, 0, 0, 0); });
        auto list = TJsonUtils::LoadObjectFromString<TObjectList<TTimesheetOpenedDowntimeDto>>(QStringLiteral(
            R"([{"JobDowntimeId":2,"JobDowntimeTitle":"Setup","StartDatetime":""},)"
            R"({"JobDowntimeId":3,"JobDowntimeTitle":"Falta de material","StartDatetime":"2025-04-04T09:59:00.000Z"}])"));
        QCOMPARE(list->Count(), 2);
        QStringList elapsed;
        // Reads each property through the meta-object, computed ones included, because the failure
        // guarded against may sit in a getter and not in the loading. The row with an empty start
        // has to give 00:00:00, and the other one, started at 09:59, gives 00:01:00.
        for (const TTimesheetOpenedDowntimeDto* row : *list) {
            const QMetaObject* meta = row->metaObject();
            for (int i = 0; i < meta->propertyCount(); ++i)
                QVERIFY(meta->property(i).readOnGadget(row).isValid());
            elapsed << row->ElapsedTimeFormatted();
        }
        QCOMPARE(elapsed, (QStringList{"00:00:00", "00:01:00"}));
    }

    void openedDowntimeRereadsTheClock()
    {
        TDateTime now = TDateTime::Encode(2025, 4, 4, 23, 59, 0, 0);
        // Captured by reference on purpose: assigning to now later moves the clock without
        // installing a new function.
        TClock::SetNowFunction([&now] { return now; });
        auto downtime = TJsonUtils::LoadObjectFromString<TTimesheetOpenedDowntimeDto>(QStringLiteral(
            R"({"EmployeeId":3,"EmployeeFirstName":"Ana","EmployeeLastName":"Silva","JobDowntimeId":2,)"
            R"("JobDowntimeTitle":"Setup de ferramenta","StartDatetime":"2025-04-04T23:58:00.000Z","ElapsedTimeInSeconds":5})"));
        // From 23:58 to 23:59 is 60 s, although the reply says 5. After the clock moves past
        // midnight to 00:01 the same record gives 180 s, so the value is worked out on each call
        // and the date is part of the calculation.
        QCOMPARE(downtime->ElapsedTimeInSeconds(), 60);
        now = TDateTime::Encode(2025, 4, 5, 0, 1, 0, 0);
        QCOMPARE(downtime->ElapsedTimeInSeconds(), 180);
        const QString json = TJsonUtils::SaveObjectToString(*downtime);
        // The text has to end with the start date, which shows that no elapsed time is written
        // after it.
        QVERIFY(json.endsWith(QStringLiteral(
            R"("JobDowntimeId":2,"JobDowntimeTitle":"Setup de ferramenta","StartDatetime":"2025-04-04T23:58:00.000Z"})")));
    }

    // Loads a running production entry and checks its names, codes and times. The total is 3 x 4 x
    // 50 + 100 = 700 s or 00:11:40, and the registered 3725 s read as 01:02:05. None of these
    // derived texts may appear when the row is saved.
    void openedProductive()
    {
        auto list = TJsonUtils::LoadObjectFromString<TObjectList<TTimesheetOpenedProductiveDto>>(QStringLiteral(
            R"([{"EmployeeId":3,"EmployeeFirstName":"Ana","EmployeeLastName":"Silva","EmployeeNickName":"Aninha",)"
            R"("EmployeeAvatar":"","ProdOrdId":12,"ProdOrdTitle":"Eixos","ProdOrdQuantity":3,"ProdOrdItemId":7,)"
            R"("ProdOrdItemCode":1,"ProdOrdItemTitle":"Eixo","ProdOrdItemQuantity":4,"JobResourceId":5,)"
            R"("JobResourceName":"Torno CNC","ProdOrdItemOperationSequence":10,"ExpectedSetupTimeInSeconds":100,)"
            R"("ExpectedUnitaryTimeInSeconds":50,"RegisteredTimeInSeconds":3725}])"));
        QCOMPARE(list->Count(), 1);
        const TTimesheetOpenedProductiveDto* row = list->First();
        QCOMPARE(row->EmployeeFullName(), QStringLiteral("Ana Silva (Aninha)"));
        QCOMPARE(row->EmployeeShortenedName(), QStringLiteral("Ana (Aninha)"));
        QCOMPARE(row->ProdOrdItemQualifiedCode(), QStringLiteral("12/001"));
        QCOMPARE(row->ExpectedTotalTimeWithSetupInSeconds(), 700);
        QCOMPARE(row->ExpectedTotalTimeWithSetupFormatted(), QStringLiteral("00:11:40"));
        QCOMPARE(row->RegisteredTimeFormatted(), QStringLiteral("01:02:05"));
        const QString json = TJsonUtils::SaveObjectToString(*row);
        QVERIFY(!json.contains(QStringLiteral("FullName")));
        QVERIFY(!json.contains(QStringLiteral("Formatted")));
        QVERIFY(!json.contains(QStringLiteral("QualifiedCode")));
    }

    // The two records cut the same seconds to different precision: one decimal for the greatest
    // downtimes, two for productivity. For 5399 s the hours are 1.4997, so 1.4 and 1.49; rounding
    // would give 1.5 in both. The row with 5400 s shows that an exact value stays as it is.
    void greatestDowntimesAndProductivity_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<double>("hours1");
        QTest::addColumn<double>("minutes1");
        QTest::addColumn<double>("hours2");
        QTest::addColumn<double>("minutes2");
        QTest::newRow("5399 s") << 5399 << 1.4 << 89.9 << 1.49 << 89.98;
        QTest::newRow("5400 s") << 5400 << 1.5 << 90.0 << 1.5 << 90.0;
        QTest::newRow("59 s") << 59 << 0.0 << 0.9 << 0.01 << 0.98;
    }
    void greatestDowntimesAndProductivity()
    {
        QFETCH(int, seconds);
        QFETCH(double, hours1);
        QFETCH(double, minutes1);
        QFETCH(double, hours2);
        QFETCH(double, minutes2);
        TTimesheetDowntimeGreatestDto greatest;
        greatest.FElapsedTimeInSeconds = seconds;
        QCOMPARE(greatest.ElapsedTimeInHours(), hours1);
        QCOMPARE(greatest.ElapsedTimeInMinutes(), minutes1);
        TTimesheetProductivityDto productivity;
        productivity.FElapsedTimeInSeconds = seconds;
        QCOMPARE(productivity.ElapsedTimeInHours(), hours2);
        QCOMPARE(productivity.ElapsedTimeInMinutes(), minutes2);
    }

    // Compares whole saved bodies, so an added, missing or reordered key fails here. It also
    // covers the enumeration names used by the start bodies and the status values of employees and
    // resources.
    void timesheetBodiesAndEnumerations()
    {
        TDowntimeStartDto body;
        body.FEmployeeId = 3;
        body.FJobResourceId = 5;
        body.FProdOrdItemOperationId = 9;
        body.FJobDowntimeId = 2;
        // The origin was not set, so Eletronic is the default of a new body and is always written
        // along with the ids.
        QCOMPARE(
            TJsonUtils::SaveObjectToString(body),
            QStringLiteral(
                R"({"Origin":"Eletronic","EmployeeId":3,"JobResourceId":5,"ProdOrdItemOperationId":9,"JobDowntimeId":2})"));
        TSetupStartDto setup;
        setup.LoadFromString(QStringLiteral(R"({"Origin":"Manual","EmployeeId":1})"));
        QCOMPARE(setup.FOrigin, TTimesheetOriginEnum::Manual);
        // The second load goes into the record that already holds Manual and has to replace it.
        setup.LoadFromString(QStringLiteral(R"({"Origin":"Eletronic"})"));
        QCOMPARE(setup.FOrigin, TTimesheetOriginEnum::Eletronic);
        // Ids that were not set are sent as 0 and not left out.
        QCOMPARE(
            TJsonUtils::SaveObjectToString(TProductionStartDto()),
            QStringLiteral(R"({"Origin":"Eletronic","EmployeeId":0,"JobResourceId":0,"ProdOrdItemOperationId":0})"));

        TTimesheetTerminalDto terminal;
        terminal.FJobResourceId = 5;
        terminal.FCode = QStringLiteral("T-01");
        terminal.FDescription = QStringLiteral("Terminal do torno");
        QCOMPARE(
            TJsonUtils::SaveObjectToString(terminal),
            QStringLiteral(
                R"({"Id":0,"Slug":"","Version":0,"Inactive":false,"JobResourceId":5,"Code":"T-01","Description":"Terminal do torno"})"));

        auto employees = TJsonUtils::LoadObjectFromString<TObjectList<TTimesheetEmployeeDto>>(QStringLiteral(
            R"([{"Id":3,"FirstName":" Ana","LastName":"Silva","FullName":"x","TimesheetStatus":"Downtime"}])"));
        // The blank in front of Ana is removed before the names are joined, and the FullName in
        // the reply is ignored.
        QCOMPARE(employees->First()->FullName(), QStringLiteral("Ana Silva"));
        QCOMPARE(employees->First()->FTimesheetStatus, TTimesheetStatusEnum::Downtime);
        auto resource = TJsonUtils::LoadObjectFromString<TTimesheetJobResourceDto>(QStringLiteral(
            R"({"Id":5,"Code":"TCNC","Name":"Torno CNC","Picture":"","TimesheetStatus":"Setup","CurrentProdOrdItemOperationId":9})"));
        QCOMPARE(resource->FTimesheetStatus, TTimesheetStatusEnum::Setup);
        QCOMPARE(resource->FCurrentProdOrdItemOperationId, 9);
    }

    // Checks the items of a load first and then the totals over them. Item one has 2700 of 3600 s
    // occupied, 75 percent with 900 s left; item two is over-booked by 50 s, which shows as a
    // negative remainder.
    void machineLoadRecord()
    {
        auto load = TJsonUtils::LoadObjectFromString<TMachineLoadDto>(QStringLiteral(
            R"({"Period":"SixtyDays","InitialDate":"2025-04-01","FinalDate":"2025-05-30","AvailableTimeInSeconds":1,)"
            R"("Items":[{"JobTypeId":1,"JobTypeName":"Torneamento","AvailableTimeInSeconds":3600,"OccupiedTimeInSeconds":2700},)"
            R"({"JobTypeId":2,"JobTypeName":"Fresamento","AvailableTimeInSeconds":100,"OccupiedTimeInSeconds":150}]})"));
        QCOMPARE(load->FPeriod, TMachineLoadPeriodEnum::SixtyDays);
        QCOMPARE(load->FInitialDate.ToText(), QStringLiteral("2025-04-01"));
        QCOMPARE(load->Items()->First()->OccupancyRate(), 75.0);
        QCOMPARE(load->Items()->First()->OccupancyRateFormatted(), QStringLiteral("75,00 %"));
        QCOMPARE(load->Items()->First()->RemainingTimeFormatted(), QStringLiteral("00:15:00"));
        QCOMPARE(load->Items()->Last()->RemainingTimeInSeconds(), qint64(-50));
        QCOMPARE(load->Items()->Last()->RemainingTimeFormatted(), QStringLiteral("-00:00:50"));
        // The total is the sum of the items, 3600 + 100, and not the 1 that the reply gives at its
        // top level. Occupied is 2700 + 150 = 2850, which leaves 850.
        QCOMPARE(load->AvailableTimeInSeconds(), qint64(3700));
        QCOMPARE(load->OccupiedTimeInSeconds(), qint64(2850));
        QCOMPARE(load->RemainingTimeInSeconds(), qint64(850));
        // The rate of the sums (2850 / 3700), not the mean of 75 and 150.
        QCOMPARE(load->OccupancyRate(), 77.02);
        QCOMPARE(load->OccupancyRateFormatted(), QStringLiteral("77,02 %"));
        // On save the total is absent at the top level, while the key of the same name inside the
        // items stays, because there it is a stored field.
        QCOMPARE(
            TJsonUtils::SaveObjectToString(*load),
            QStringLiteral(
                R"({"Period":"SixtyDays","InitialDate":"2025-04-01","FinalDate":"2025-05-30","Items":[)"
                R"({"JobTypeId":1,"JobTypeName":"Torneamento","AvailableTimeInSeconds":3600,"OccupiedTimeInSeconds":2700},)"
                R"({"JobTypeId":2,"JobTypeName":"Fresamento","AvailableTimeInSeconds":100,"OccupiedTimeInSeconds":150}]})"));

        // A load without items has nothing available; the rate has to be 0 instead of the result
        // of a division by zero.
        TMachineLoadDto empty;
        QCOMPARE(empty.AvailableTimeInSeconds(), qint64(0));
        QCOMPARE(empty.OccupiedTimeInSeconds(), qint64(0));
        QCOMPARE(empty.RemainingTimeInSeconds(), qint64(0));
        QCOMPARE(empty.OccupancyRate(), 0.0);
        QCOMPARE(empty.OccupancyRateFormatted(), QStringLiteral("0,00 %"));
    }

    // Hundreds of always-available resources over 90 days pass the 32-bit range; the sums do not wrap.
    void machineLoadSumsDoNotWrap()
    {
        TMachineLoadDto load;
        for (int i = 0; i < 300; ++i) {
            TMachineLoadItemDto* item = load.Items()->Add();
            item->FAvailableTimeInSeconds = 90 * 86400;
            item->FOccupiedTimeInSeconds = 45 * 86400;
        }
        // The cast comes first so that the expected product is itself calculated in 64 bits: 300 x
        // 7776000 = 2332800000, above the int limit of 2147483647. Half of it is occupied, and the
        // remaining 1166400000 s are 324000 hours.
        QCOMPARE(load.AvailableTimeInSeconds(), qint64(300) * 90 * 86400);
        QCOMPARE(load.OccupancyRate(), 50.0);
        QCOMPARE(load.RemainingTimeFormatted(), QStringLiteral("324000:00:00"));
    }

    // Each listed name has to be registered, belong to a class of that same name and create an
    // object that reports it. A renamed class or a forgotten registration fails here.
    void registeredWireNames()
    {
        const QStringList expected = {"TProdOrdDto",
                                      "TProdOrdItemDto",
                                      "TProdOrdItemOperationDto",
                                      "TProdOrdItemCostDto",
                                      "TProdOrdSearchDto",
                                      "TProdOrdQuantifierDto",
                                      "TProdOrdItemManagementDto",
                                      "TTimesheetOpenedDto",
                                      "TTimesheetOpenedProductiveDto",
                                      "TTimesheetOpenedDowntimeDto",
                                      "TTimesheetEmployeeDto",
                                      "TTimesheetJobResourceDto",
                                      "TTimesheetProductivityDto",
                                      "TTimesheetProdOrdItemOperationDto",
                                      "TTimesheetTerminalDto",
                                      "TTimesheetDowntimeGreatestDto",
                                      "TDowntimeStartDto",
                                      "TProductionStartDto",
                                      "TSetupStartDto",
                                      "TMachineLoadItemDto",
                                      "TMachineLoadDto"};
        for (const QString& name : expected) {
            const TClassRegistry::TEntry* entry = TClassRegistry::Find(name);
            // The message carries the name, since a plain failure inside the loop would not tell
            // which class is missing.
            QVERIFY2(entry, qPrintable(name));
            QCOMPARE(QString::fromLatin1(entry->MetaObject->className()), name);
            QCOMPARE(TClassRegistry::Create(name)->ClassName(), name);
        }
        // Goes through all registered entries, including those from the framework and master data
        // registrations, so a factory bound to the wrong name is found even if the class is not in
        // the list above.
        for (const TClassRegistry::TEntry* entry : TClassRegistry::Entries())
            QCOMPARE(entry->Factory()->ClassName(), entry->Name);
    }
};

// Runs the tests without a graphical environment. QtTest finds the slots through the meta-object,
// so the moc include that follows has to stay.
QTEST_GUILESS_MAIN(TestProductionRecords)
#include "tst_production_records.moc"
