/*
 * Checks the master data classes without a window or a server: how names, codes and weekdays are
 * turned into text, and how records are written to JSON and read back. Most JSON tests fill an
 * object, write it with TJsonUtils and compare the text, often in full, so a renamed, added or
 * reordered key makes them fail. Others load hand-written JSON to show which keys are taken,
 * ignored or refused. The class registry is the one state the tests share; initTestCase fills it
 * before the rest runs, and the last test checks its entries.
 */
#include "Business.Country.Dto.h"
#include "Business.Employee.Consts.h"
#include "Business.Employee.Dto.h"
#include "Business.Employee.Password.Dto.h"
#include "Business.EmployeeJobResource.Select.Dto.h"
#include "Business.EmployeeJobResource.Update.Dto.h"
#include "Business.Enterprise.Dto.h"
#include "Business.HourCostTable.Dto.h"
#include "Business.JobDowntime.Dto.h"
#include "Business.JobResource.Consts.h"
#include "Business.JobResource.Dto.h"
#include "Business.JobType.Dto.h"
#include "Business.Partner.Dto.h"
#include "Business.Person.Functions.h"
#include "Business.Shift.Dto.h"
#include "MasterData.Model.Registration.h"
#include "Zo.Framework.Registration.h"
#include "Zo.Json.Exceptions.h"
#include "Zo.Json.Utils.h"
#include "Zo.Model.h"

#include <QTest>

// Slots ending in _data supply the rows for the slot of the same name. Apart from the registry,
// each test builds its own objects, so the tests do not depend on their order.
class TestMasterDataModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The framework classes are registered first, then those of the master data model. QtTest
        // runs this slot ahead of all tests, so the registry is complete by the time
        // registeredWireNames reads it.
        RegisterFrameworkClasses();
        RegisterMasterDataModelClasses();
    }

    // Each row holds three inputs and the result expected from each of the three name functions,
    // so one row shows how they differ for the same person.
    void personNames_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("withNickName");
        QTest::addColumn<QString>("shortened");
        // The parts are trimmed before they are joined by one blank: "  Ana " and "Silva" give
        // "Ana Silva", with no blank left in front or doubled in the middle.
        QTest::newRow("blanks around the first name") << "  Ana "
                                                      << "Silva"
                                                      << ""
                                                      << "Ana Silva"
                                                      << "Ana Silva"
                                                      << "Ana Silva";
        // A missing part takes its separator with it, so "Ana" has no blank at the end, and in the
        // next row "Silva" has none in front.
        QTest::newRow("empty last name") << "Ana"
                                         << ""
                                         << ""
                                         << "Ana"
                                         << "Ana"
                                         << "Ana";
        QTest::newRow("empty first name") << ""
                                          << "Silva"
                                          << ""
                                          << "Silva"
                                          << "Silva"
                                          << "Silva";
        // A nickname made of blanks counts as none: no empty brackets appear, and the shortened
        // name falls back to the full name.
        QTest::newRow("blank nickname") << "Ana"
                                        << "Silva"
                                        << "   "
                                        << "Ana Silva"
                                        << "Ana Silva"
                                        << "Ana Silva";
        // With a nickname the two forms part ways: the long one keeps the last name, while the
        // shortened one puts the nickname in its place.
        QTest::newRow("nickname") << "Ana"
                                  << "Silva"
                                  << "Aninha"
                                  << "Ana Silva"
                                  << "Ana Silva (Aninha)"
                                  << "Ana (Aninha)";
        // The shortened name takes the first name and the nickname unchanged; only the whole is trimmed.
        QTest::newRow("shortened keeps inner blanks") << " Ana  "
                                                      << "Silva"
                                                      << " Aninha"
                                                      << "Ana Silva"
                                                      << "Ana Silva ( Aninha)"
                                                      << "Ana   ( Aninha)";
    }
    void personNames()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, nick);
        QFETCH(QString, fullName);
        QFETCH(QString, withNickName);
        QFETCH(QString, shortened);
        QCOMPARE(TPersonFunctions::GetFullName(first, last), fullName);
        QCOMPARE(TPersonFunctions::GetFullNameWithNickName(first, last, nick), withNickName);
        // In the last row " Ana  " and " Aninha" join to " Ana   ( Aninha)", and trimming the
        // whole removes just the leading blank. The full name trims its parts, so the same row
        // expects "Ana Silva" there.
        QCOMPARE(TPersonFunctions::GetShortenedName(first, last, nick), shortened);
    }

    // The code is "JDT" followed by the id, padded with zeros to at least three digits.
    void jobDowntimeCode_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("code");
        QTest::newRow("7") << 7 << "JDT007";
        QTest::newRow("0") << 0 << "JDT000";
        // Three digits are a minimum, not a limit: a longer id is written in full and never cut,
        // so codes stay distinct past 999.
        QTest::newRow("1234") << 1234 << "JDT1234";
        // The sign comes before the padding and does not count as a digit, so -5 becomes "-005"
        // and not "-05".
        QTest::newRow("negative") << -5 << "JDT-005";
    }
    void jobDowntimeCode()
    {
        QFETCH(int, id);
        QFETCH(QString, code);
        QCOMPARE(TJobDowntimeFunctions::GetCode(id), code);
        TJobDowntimeDto downtime;
        downtime.SetId(id);
        // The record derives its code from its id, so setting the id is enough; the result must
        // match the function above.
        QCOMPARE(downtime.Code(), code);
    }

    // The two functions read the same number differently. FromNumber counts from Sunday as 0,
    // whereas Caption with a number counts from Monday as 0. Swapping one for the other shifts the
    // day by one.
    void weekdays_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<TShiftDayOfTheWeekEnum>("day");
        QTest::addColumn<QString>("captionOfOrdinal");
        // Number 0 shows the difference: FromNumber gives Sunday, but the caption at position 0 is
        // that of Monday.
        QTest::newRow("0") << 0 << TShiftDayOfTheWeekEnum::Sunday << "Segunda-feira";
        QTest::newRow("1") << 1 << TShiftDayOfTheWeekEnum::Monday << "Terça-feira";
        QTest::newRow("5") << 5 << TShiftDayOfTheWeekEnum::Friday << "Sábado";
        // The last regular position: 6 is Saturday for FromNumber and Sunday for Caption.
        QTest::newRow("6") << 6 << TShiftDayOfTheWeekEnum::Saturday << "Domingo";
        // From here the numbers lie outside 0 to 6. Both functions answer with Sunday for 7 and
        // for -1 instead of failing.
        QTest::newRow("7") << 7 << TShiftDayOfTheWeekEnum::Sunday << "Domingo";
        QTest::newRow("-1") << -1 << TShiftDayOfTheWeekEnum::Sunday << "Domingo";
    }
    void weekdays()
    {
        QFETCH(int, number);
        QFETCH(TShiftDayOfTheWeekEnum, day);
        QFETCH(QString, captionOfOrdinal);
        QCOMPARE(TShiftDayOfTheWeekEnumHelper::FromNumber(number), day);
        QCOMPARE(TShiftDayOfTheWeekEnumHelper::Caption(number), captionOfOrdinal);
    }

    void enumerationsAndConstants()
    {
        // Given the enum value instead of a number, Caption names that very day. The argument type
        // therefore decides the result: Sunday gives "Domingo", while the plain number 0 gives
        // "Segunda-feira".
        QCOMPARE(TShiftDayOfTheWeekEnumHelper::Caption(TShiftDayOfTheWeekEnum::Sunday), QStringLiteral("Domingo"));
        QCOMPARE(TShiftDayOfTheWeekEnumHelper::Caption(TShiftDayOfTheWeekEnum::Wednesday),
                 QStringLiteral("Quarta-feira"));
        // ToName gives the text used in JSON, as "PartnerType":"Supplier" in partnerRoundTrip
        // shows, so it must not be translated. Caption gives the Portuguese text for display.
        QCOMPARE(TPartnerTypeEnumHelper::ToName(TPartnerTypeEnum::Customer), QStringLiteral("Customer"));
        QCOMPARE(TPartnerTypeEnumHelper::ToName(TPartnerTypeEnum::Supplier), QStringLiteral("Supplier"));
        QCOMPARE(TPartnerTypeEnumHelper::Caption(TPartnerTypeEnum::Customer), QStringLiteral("Cliente"));
        QCOMPARE(TPartnerTypeEnumHelper::Caption(TPartnerTypeEnum::Supplier), QStringLiteral("Fornecedor"));
        QCOMPARE(TEmployeeConsts::EmptyEmployeeImageResourceName(), QStringLiteral("IM_EMPTY_EMPLOYEE_88"));
        QCOMPARE(TJobResourceConsts::EmptyJobResourceImageResourceName(), QStringLiteral("IM_EMPTY_JOBRESOURCE_88"));
    }

    void newRecordsHaveEmptyLists()
    {
        TShiftDto shift;
        // The whole text is compared, which fixes the key order as well: the common keys from Id
        // to Inactive come first, then those of the class. Empty lists are written as [] and not
        // left out.
        QCOMPARE(TJsonUtils::SaveObjectToString(shift),
                 QStringLiteral(R"({"Id":0,"Slug":"","Version":0,"Inactive":false,"Title":"","Efficiency":0,)"
                                R"("SchedulesMon":[],"SchedulesTue":[],"SchedulesWed":[],"SchedulesThu":[],)"
                                R"("SchedulesFri":[],"SchedulesSat":[],"SchedulesSun":[]})"));
        TPartnerDto partner;
        // The lists exist from construction on, so callers can add to them without creating them
        // first.
        QVERIFY(partner.Addresses()->IsEmpty() && partner.Emails()->IsEmpty() && partner.Phones()->IsEmpty());
        TJobResourceDto resource;
        // A resource without a picture still writes the key, with an empty string as its value.
        QCOMPARE(TJsonUtils::SaveObjectToString(resource),
                 QStringLiteral(R"({"Id":0,"Slug":"","Version":0,"Inactive":false,"Name":"","Code":"","Picture":"",)"
                                R"("Shifts":[],"JobTypes":[],"DisplayOperationsQueue":false})"));
    }

    // Computed keys are neither written nor read.
    void computedKeysDoNotTravel()
    {
        TEmployeeDto employee;
        employee.SetId(3);
        employee.FFirstName = QStringLiteral("Ana");
        employee.FLastName = QStringLiteral("Silva");
        const QString json = TJsonUtils::SaveObjectToString(employee);
        QVERIFY(!json.contains(QStringLiteral("FullName")));
        // The incoming FullName is ignored while FirstName is taken. LastName is absent from the
        // text and keeps its old value, so the computed name is "Bia Silva": loading changes the
        // keys that are present and does not reset the others.
        employee.LoadFromString(QStringLiteral(R"({"FullName":"Someone Else","FirstName":"Bia"})"));
        QCOMPARE(employee.FullName(), QStringLiteral("Bia Silva"));

        TJobDowntimeDto downtime;
        downtime.SetId(7);
        downtime.FTitle = QStringLiteral("Falta de material");
        QCOMPARE(
            TJsonUtils::SaveObjectToString(downtime),
            QStringLiteral(
                R"({"Id":7,"Slug":"","Version":0,"Inactive":false,"Title":"Falta de material","Description":""})"));
        // The sent code is dropped and the new id is used, so the result is JDT008 and not JDT999.
        downtime.LoadFromString(QStringLiteral(R"({"Code":"JDT999","Id":8})"));
        QCOMPARE(downtime.Code(), QStringLiteral("JDT008"));

        TShiftDto shift;
        // The entry claims to be for Sunday but sits in the Tuesday list, to show which of the two
        // decides.
        shift.LoadFromString(QStringLiteral(
            R"({"Title":"1o turno","Efficiency":92.5,"SchedulesTue":[)"
            R"({"ShiftId":1,"StartTime":"08:00:00","FinishTime":"12:00:00","DayOfTheWeek":"Sunday"}]})"));
        QCOMPARE(shift.SchedulesTue()->Count(), 1);
        TShiftScheduleDto* schedule = shift.SchedulesTue()->First();
        // The list decides: an entry read from SchedulesTue is a Tuesday entry, whatever its
        // DayOfTheWeek key says.
        QCOMPARE(schedule->DayOfTheWeek(), TShiftDayOfTheWeekEnum::Tuesday);
        QCOMPARE(schedule->FStartTime.ToText(), QStringLiteral("08:00:00"));
        const QString written = TJsonUtils::SaveObjectToString(shift);
        // The written entry gains the common keys with their defaults and has no weekday, since
        // the name of its list already tells it.
        QVERIFY(written.contains(QStringLiteral(R"("SchedulesTue":[{"Id":0,"Slug":"","Version":0,"Inactive":false,)"
                                                R"("ShiftId":1,"StartTime":"08:00:00","FinishTime":"12:00:00"}])")));
        QVERIFY(!written.contains(QStringLiteral("DayOfTheWeek")));
    }

    // A job type has one Id and one Inactive, written once.
    void jobTypeWritesIdOnce()
    {
        TJobTypeDto jobType;
        jobType.LoadFromString(
            QStringLiteral(R"({"Id":12,"Name":"Torneamento","Inactive":true,"UsesBatchTransfer":true})"));
        // Both values arrive through the accessors of the common keys, although the text has them
        // mixed in with the keys of the job type.
        QCOMPARE(jobType.Id(), 12);
        QVERIFY(jobType.Inactive());
        const QString json = TJsonUtils::SaveObjectToString(jobType);
        QCOMPARE(
            json,
            QStringLiteral(
                R"({"Id":12,"Slug":"","Version":0,"Inactive":true,"Name":"Torneamento","UsesBatchTransfer":true})"));
        // The exact comparison already implies this; the counts state the rule by itself and still
        // hold it if other keys are added later.
        QCOMPARE(json.count(QStringLiteral("\"Id\"")), 1);
        QCOMPARE(json.count(QStringLiteral("\"Inactive\"")), 1);
    }

    void partnerRoundTrip()
    {
        TPartnerDto partner;
        partner.SetId(4);
        partner.FName = QStringLiteral("Metalúrgica São João");
        partner.FPartnerType = TPartnerTypeEnum::Supplier;
        partner.FDocument = QStringLiteral("11.222.333/0001-81");
        auto* address = partner.Addresses()->Add();
        // The parent id is set by hand because adding to the list does not fill it in. The phone
        // below leaves it unset, and its JSON accordingly shows "PartnerId":0 although the partner
        // has id 4.
        address->FPartnerId = 4;
        address->FCityName = QStringLiteral("Joinville");
        partner.Emails()->Add()->FEmail = QStringLiteral("compras@example.com");
        auto* phone = partner.Phones()->Add();
        phone->FAreaCode = 47;
        phone->FNumber = QStringLiteral("3333-4444");
        const QString json = TJsonUtils::SaveObjectToString(partner);
        QVERIFY(
            json.contains(QStringLiteral(R"("Name":"Metal\u00fargica S\u00e3o Jo\u00e3o","PartnerType":"Supplier")")));
        QVERIFY(json.contains(QStringLiteral(
            R"("Phones":[{"Id":0,"Slug":"","Version":0,"Inactive":false,"AreaCode":47,"Number":"3333-4444","PartnerId":0}])")));

        auto copy = TJsonUtils::LoadObjectFromString<TPartnerDto>(json);
        QCOMPARE(copy->FName, partner.FName);
        QCOMPARE(copy->FPartnerType, TPartnerTypeEnum::Supplier);
        QCOMPARE(copy->Addresses()->Count(), 1);
        QCOMPARE(copy->Addresses()->First()->FCityName, QStringLiteral("Joinville"));
        QCOMPARE(copy->Addresses()->First()->FPartnerId, 4);
        QCOMPARE(copy->Emails()->First()->FEmail, QStringLiteral("compras@example.com"));
        QCOMPARE(copy->Phones()->First()->FAreaCode, 47);
        // Writing the copy again must give the same text. This also covers the written keys that
        // are not compared one by one above.
        QCOMPARE(TJsonUtils::SaveObjectToString(*copy), json);
    }

    void countryWithStatesAndCities()
    {
        // The lists nest three levels deep, country, state and city, and a single load must fill
        // them all. Keys left out of the text, such as Slug and Version, are accepted as missing.
        auto country = TJsonUtils::LoadObjectFromString<TCountryDto>(QStringLiteral(
            R"({"Id":1,"Code":1058,"Name":"Brasil","Acronym":"BR","States":[{"Id":42,"CountryId":1,"Code":42,)"
            R"("Name":"Santa Catarina","Acronym":"SC","Cities":[{"Id":9,"StateId":42,"Code":4209102,"Name":"Joinville"}]}]})"));
        QCOMPARE(country->States()->Count(), 1);
        QCOMPARE(country->States()->First()->Cities()->First()->FCode, 4209102);
    }

    void employeePasswordTravelsAsBase64()
    {
        TEmployeePasswordDto body;
        body.FEmployeeId = 9;
        // The constructor takes the clear text and the encoding happens on writing, so a caller
        // must not encode the password beforehand. The 10 bytes of "nova senha" become 16
        // characters, the last two being padding.
        body.FNewPassword = TEncodedString(QStringLiteral("nova senha"));
        QCOMPARE(TJsonUtils::SaveObjectToString(body),
                 QStringLiteral(R"({"EmployeeId":9,"NewPassword":"bm92YSBzZW5oYQ=="})"));
    }

    void jobResourceIdsTravelAsNumbers()
    {
        TEmployeeJobResourceUpdateDto body;
        // A list of plain numbers is written as a bare array, without an object around each id.
        body.FJobResourceIds = {3, 5, 8};
        const QString json = TJsonUtils::SaveObjectToString(body);
        QCOMPARE(json, QStringLiteral(R"({"JobResourceIds":[3,5,8]})"));
        TEmployeeJobResourceUpdateDto copy;
        copy.LoadFromString(json);
        QCOMPARE(copy.FJobResourceIds, (QList<int>{3, 5, 8}));
        // With nothing selected the key is still written, as an empty array.
        QCOMPARE(TJsonUtils::SaveObjectToString(TEmployeeJobResourceUpdateDto()),
                 QStringLiteral(R"({"JobResourceIds":[]})"));
        // Reading is strict: a number inside a string is refused, even though "2" could be
        // converted, and one bad element makes the whole load fail.
        QVERIFY_THROWS_EXCEPTION(EJsonExceptionInvalidDeserialization,
                                 copy.LoadFromString(QStringLiteral(R"({"JobResourceIds":[1,"2"]})")));
        // A fraction is refused as well, not rounded to a neighbouring id.
        QVERIFY_THROWS_EXCEPTION(EJsonExceptionInvalidDeserialization,
                                 copy.LoadFromString(QStringLiteral(R"({"JobResourceIds":[1,2.5]})")));
        // 4294967296 is 2 to the power of 32 and does not fit an int. Cut to 32 bits it would turn
        // into 0, so it has to be refused rather than narrowed.
        QVERIFY_THROWS_EXCEPTION(EJsonExceptionInvalidDeserialization,
                                 copy.LoadFromString(QStringLiteral(R"({"JobResourceIds":[4294967296]})")));
    }

    void selectableJobResourcesLoadAsList()
    {
        // The text is an array at its top level, so it is loaded straight into a list. The second
        // entry has no Picture, which is accepted.
        auto list = TJsonUtils::LoadObjectFromString<TObjectList<TEmployeeJobResourceSelectDto>>(QStringLiteral(
            R"([{"Id":1,"Name":"Torno CNC","Selected":true,"Picture":"AAEC"},{"Id":2,"Name":"Fresa","Selected":false}])"));
        QCOMPARE(list->Count(), 2);
        QVERIFY(list->First()->FSelected);
        // Pictures travel as Base64: "AAEC" stands for the bytes 0, 1 and 2. The length is given
        // explicitly because the first byte is zero; without it the expected array would end there
        // and be empty.
        QCOMPARE(list->First()->FPicture, QByteArray("\x00\x01\x02", 3));
        QVERIFY(!list->Last()->FSelected);
    }

    void hourCostTablesAndEnterprise()
    {
        auto tables = TJsonUtils::LoadObjectFromString<TObjectList<THourCostTableDto>>(QStringLiteral(
            R"([{"Id":1,"Name":"2025","Current":true,"Items":[{"HourCostTableId":1,"JobTypeId":4,"CostPerHour":36.5}]}])"));
        // The item is reached through both lists, which shows that nested items are filled when
        // the outer value is a list too.
        QCOMPARE(tables->First()->Items()->First()->FCostPerHour, 36.5);
        TEnterpriseDto enterprise;
        enterprise.FDefProfitMarginPercent = 20;
        const QString json = TJsonUtils::SaveObjectToString(enterprise);
        // Just the end of the text is compared, which fixes the order of the last keys. A whole
        // number is written without decimals, unset percentages as 0 and a missing logo as an
        // empty string.
        QVERIFY(json.endsWith(QStringLiteral(
            R"("DefProfitMarginPercent":20,"DefFixedExpensePercent":0,"DefVariableExpensePercent":0,"Logo":""})")));
    }

    // Every registered class travels under its own class name ("/dtos/" + lower-cased name).
    void registeredWireNames()
    {
        // These names are part of the protocol, so renaming a class changes the wire format. A new
        // class has to be added here by hand: the loop notices a missing registration but not an
        // extra one.
        const QStringList expected = {"TPersonDto",
                                      "TEmployeeDto",
                                      "TEmployeePasswordDto",
                                      "TEmployeeJobResourceDto",
                                      "TEmployeeJobResourceSelectDto",
                                      "TEmployeeJobResourceUpdateDto",
                                      "TPartnerDto",
                                      "TAddressDto",
                                      "TPartnerAddressDto",
                                      "TEmailDto",
                                      "TPartnerEmailDto",
                                      "TPhoneDto",
                                      "TPartnerPhoneDto",
                                      "TCountryDto",
                                      "TStateDto",
                                      "TCityDto",
                                      "TJobResourceDto",
                                      "TJobResourceTypeDto",
                                      "TJobResourceShiftDto",
                                      "TJobResourceSummaryDto",
                                      "TJobTypeDto",
                                      "TJobDowntimeDto",
                                      "TShiftDto",
                                      "TShiftScheduleMonDto",
                                      "TShiftScheduleTueDto",
                                      "TShiftScheduleWedDto",
                                      "TShiftScheduleThuDto",
                                      "TShiftScheduleFriDto",
                                      "TShiftScheduleSatDto",
                                      "TShiftScheduleSunDto",
                                      "THourCostTableDto",
                                      "THourCostTableItemDto",
                                      "TEnterpriseDto"};
        for (const QString& name : expected) {
            const TClassRegistry::TEntry* entry = TClassRegistry::Find(name);
            // The name is passed as the message because a failure inside the loop would not tell
            // which class it was about.
            QVERIFY2(entry, qPrintable(name));
            QCOMPARE(entry->Name, name);
            // The registered name, the meta object and a created instance must all agree. A class
            // without its own Q_OBJECT or Q_GADGET would report the name of its base here.
            QCOMPARE(QString::fromLatin1(entry->MetaObject->className()), name);
            QCOMPARE(TClassRegistry::Create(name)->ClassName(), name);
        }
        // The general schedule class is not registered; the seven weekday classes are, and they
        // carry the day that the JSON leaves out.
        QVERIFY(!TClassRegistry::Find(QStringLiteral("TShiftScheduleDto")));
        // Goes through the whole registry, so it also covers the framework classes and others that
        // the list above does not name.
        for (const TClassRegistry::TEntry* entry : TClassRegistry::Entries())
            QCOMPARE(entry->Factory()->ClassName(), entry->Name);
    }
};

// Runs on QCoreApplication, so no display is needed, but a test in this class must not create
// widgets. The moc include follows because the Q_OBJECT class is declared in a source file and not
// in a header.
QTEST_GUILESS_MAIN(TestMasterDataModel)
#include "tst_masterdata_model.moc"
