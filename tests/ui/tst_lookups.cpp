/*
 * Drives the lookups of an address dataset against a test server and checks the fields, the
 * requests sent and the messages raised. Once per run the types, forms and server records are set
 * up; before each test a fresh dataset gets its city, state and country lookups and a row in
 * insert state. Assigning a field then runs the lookup inside the assignment, so a test can
 * compare fields and requests on the next line. A fake chooser stands in where several records
 * match, steered and read through static members that the setup resets. The two grid tests at the
 * end work on the real chooser form instead.
 */
#include "Base.FormRegistry.h"
#include "Base.LookupGridSearchForm.h"
#include "Business.City.Dto.h"
#include "Business.Country.Dto.h"
#include "Business.PartnerAddress.Dto.h"
#include "Business.State.Dto.h"
#include "TestSupport.DomainClient.h"
#include "TestSupport.UiTestMain.h"
#include "TestSupport.WindowTest.h"
#include "Ui.Registration.h"
#include "Zo.Components.Lookup.Controller.h"
#include "Zo.Model.Classes.h"
#include "wire_helpers.h"

#include <QApplication>
#include <QTableView>
#include <QThread>

namespace {

// A chooser that records what it was given and answers without a modal run: the candidate of row
// ChooseRow (in the chooser's own order), or a cancel for -1.
class TFakeChooserForm : public TBaseLookupSearchForm
{
public:
    using TBaseLookupSearchForm::TBaseLookupSearchForm;
    // This text is what the lookups of the test class pass as their search form name, so the two
    // must stay equal.
    VW_CLASS_NAME("TFakeChooserForm")

    static inline int ChooseRow = -1;
    // Static, like ChooseRow, because the lookup creates the form itself and a test has no
    // instance to ask. The setup empties it, so an empty list after an edit means that no chooser
    // ran.
    static inline QStringList Offered;

protected:
    // The answer goes back in two parts: the return value says chosen or cancelled, and the
    // current record of odsRecords says which one.
    bool RunModal() override
    {
        // The names are recorded before the cancel check, so a cancelled run still shows what was
        // offered.
        Offered.clear();
        for (int i = 0; i < odsRecords()->RecordCount(); ++i)
            Offered.append(odsRecords()->RowAt(i).AsString(QStringLiteral("Name")));
        if (ChooseRow < 0)
            return false;
        // ChooseRow counts from 0 and record numbers from 1. With Campinas, Curitiba and Campo
        // Largo offered, ChooseRow 1 becomes record 2, Curitiba.
        odsRecords()->SetRecNo(ChooseRow + 1);
        return true;
    }
};

// A window class that is no chooser.
class TNotAChooserForm : public TBaseForm
{
public:
    using TBaseForm::TBaseForm;
    // Registered next to the fake chooser, so a lookup naming it finds a window class and fails
    // only when it asks for the chooser interface.
    VW_CLASS_NAME("TNotAChooserForm")
};

} // namespace

// Lookups are reached only through field assignments here, except where a test calls Execute
// itself. The order of the three lookups matters, since tests address them by index: 0 is the
// city, 1 the state, 2 the country.
class TLookupsTest : public TWindowTestBase
{
    Q_OBJECT

    TDomainClientFixture FClient;
    // Made anew for each test, so edits and lookup settings do not carry over. The grid tests
    // replace it with a dataset that has no lookups installed.
    std::unique_ptr<TObjectDataSet> FAddress;
    // Not owned here: it points at the collection installed on the dataset that init makes. A test
    // that replaces FAddress must not use it afterwards.
    TLookupInfoCollection* FLookups = nullptr;

    TTestServer& Server() { return FClient.Server(); }
    TField& Field(const QString& AName) { return FAddress->FieldByName(AName); }
    // A null field reads as the word null, which keeps a cleared field apart from one that holds
    // an empty text.
    QString Text(const QString& AName)
    {
        return Field(AName).IsNull() ? QStringLiteral("null") : Field(AName).AsString();
    }
    // Joins keys and names of the whole chain into one text, so a single comparison also catches a
    // field that changed when it should not. City 100 gives "100|Campinas|10|São Paulo|1|Brasil".
    QString Address()
    {
        QStringList parts;
        for (const char* name : {"CityId", "CityName", "StateId", "StateName", "CountryId", "CountryName"})
            parts.append(Text(QString::fromLatin1(name)));
        return parts.join(QLatin1Char('|'));
    }
    // Fields set as a load would: no lookup runs.
    void SetQuietly(const QString& AName, const QVariant& AValue)
    {
        // Lookups are on again afterwards whatever they were before, so this does not nest inside
        // a stretch that keeps them off.
        FAddress->SetLookupEnabled(false);
        Field(AName).SetValue(AValue);
        FAddress->SetLookupEnabled(true);
    }
    // Method and path in the order of arrival. Criteria and sort are left out; tests read those
    // from the request itself.
    QStringList RequestPaths()
    {
        QStringList paths;
        for (const TReceivedRequest& request : Server().Requests())
            paths.append(request.Method + QLatin1Char(' ') + request.Path);
        return paths;
    }

private slots:
    // Runs once, so the seeded records are shared by all tests and must not be changed by one of
    // them.
    void initTestCase()
    {
        FClient.Start();
        TModel::RegisterDto<TCityDto>();
        TModel::RegisterDto<TStateDto>();
        TModel::RegisterDto<TCountryDto>();
        TModel::RegisterDto<TPartnerAddressDto>();
        RegisterUiClasses();
        TFormRegistry::Register<TFakeChooserForm>();
        TFormRegistry::Register<TNotAChooserForm>();
        // The records form one chain through their Ids: city 100 belongs to state 10, cities 101
        // to 103 to state 11, and both states to country 1.
        FClient.Seed(QStringLiteral("TCountryDto"), QByteArray(R"({"Id":1,"Name":"Brasil","Code":101})"));
        FClient.Seed(QStringLiteral("TStateDto"), QByteArray(R"({"Id":10,"Name":"São Paulo","CountryId":1})"));
        FClient.Seed(QStringLiteral("TStateDto"), QByteArray(R"({"Id":11,"Name":"Paraná","CountryId":1})"));
        FClient.Seed(QStringLiteral("TCityDto"), QByteArray(R"({"Id":100,"Name":"Campinas","StateId":10})"));
        FClient.Seed(QStringLiteral("TCityDto"), QByteArray(R"({"Id":101,"Name":"Curitiba","StateId":11})"));
        // Gives "C" two active matches within state 11 and "Ca" two matches across the states,
        // which is what makes a chooser open.
        FClient.Seed(QStringLiteral("TCityDto"), QByteArray(R"({"Id":102,"Name":"Campo Largo","StateId":11})"));
        // Shares its first letters with Curitiba. A search for "Curi" therefore has a single match
        // only while inactive records are filtered out.
        FClient.Seed(QStringLiteral("TCityDto"),
                     QByteArray(R"({"Id":103,"Name":"Curiúva","StateId":11,"Inactive":true})"));
    }

    void cleanupTestCase() { FClient.Stop(); }

    // The address rows of the partner window with their city, state and country lookups.
    void init()
    {
        TWindowTestBase::init();
        // Cancel is the default answer, so a test that expects a choice has to set a row itself.
        TFakeChooserForm::ChooseRow = -1;
        TFakeChooserForm::Offered.clear();
        FAddress = std::make_unique<TObjectDataSet>();
        FAddress->setObjectName(QStringLiteral("odsAddress"));
        // The lookups' record types are named separately; this one is the type of the dataset's
        // own rows.
        FAddress->SetObjectClass(QStringLiteral("TPartnerAddressDto"));
        FAddress->AddFieldDef(QStringLiteral("Id"), ftInteger);
        FAddress->AddFieldDef(QStringLiteral("Slug"), ftString, 33);
        FAddress->AddFieldDef(QStringLiteral("CityId"), ftInteger);
        FAddress->AddFieldDef(QStringLiteral("CityName"), ftString, 100);
        FAddress->AddFieldDef(QStringLiteral("StateId"), ftInteger);
        FAddress->AddFieldDef(QStringLiteral("StateName"), ftString, 100);
        FAddress->AddFieldDef(QStringLiteral("CountryId"), ftInteger);
        FAddress->AddFieldDef(QStringLiteral("CountryName"), ftString, 100);
        FAddress->CreateDataSet();
        // Installed after the fields exist and before the row is appended, so the first edit of a
        // test already finds the lookups.
        FLookups = &TLookupController::Install(*FAddress);
        // Each pair names the local field first and the remote one second. The relationship works
        // both ways: a found city fills StateId, and a StateId already set narrows the search for
        // cities.
        FLookups->Add(QStringLiteral("TCityDto"), QStringLiteral("TFakeChooserForm"))
            .AddKey(QStringLiteral("CityId"), QStringLiteral("Id"))
            .AddResult(QStringLiteral("CityName"), QStringLiteral("Name"))
            .AddRelationship(QStringLiteral("StateId"), QStringLiteral("StateId"));
        FLookups->Add(QStringLiteral("TStateDto"), QStringLiteral("TFakeChooserForm"))
            .AddKey(QStringLiteral("StateId"), QStringLiteral("Id"))
            .AddResult(QStringLiteral("StateName"), QStringLiteral("Name"))
            .AddRelationship(QStringLiteral("CountryId"), QStringLiteral("CountryId"));
        // The end of the chain: without a relationship, a found country starts no further lookup.
        FLookups->Add(QStringLiteral("TCountryDto"), QStringLiteral("TFakeChooserForm"))
            .AddKey(QStringLiteral("CountryId"), QStringLiteral("Id"))
            .AddResult(QStringLiteral("CountryName"), QStringLiteral("Name"));
        // Puts the dataset into insert state. In browse state a lookup does nothing, so without
        // this row the assignments in the tests would have no effect to check.
        FAddress->Append();
        // Drops whatever the setup caused, so the first request a test reads is its own.
        Server().ClearRequests();
        Server().ClearScripts();
    }

    void cleanup()
    {
        FAddress.reset();
        TWindowTestBase::cleanup();
    }

    // One assignment gives three requests: city 100 brings StateId 10, which looks up the state,
    // whose CountryId 1 looks up the country.
    void keyFillsTheRecordAndItsRelatedChain()
    {
        Field(QStringLiteral("CityId")).SetAsInteger(100);
        QCOMPARE(Address(), QString::fromUtf8("100|Campinas|10|São Paulo|1|Brasil"));
        QCOMPARE(RequestPaths(),
                 (QStringList{QStringLiteral("GET /dtos/tcitydto"), QStringLiteral("GET /dtos/tstatedto"),
                              QStringLiteral("GET /dtos/tcountrydto")}));
        // Only the first request belongs to the assigned key. It has one criterion, with none on
        // Inactive.
        const TReceivedRequest city = Server().Requests().first();
        QCOMPARE(SentCriteria(city), QStringList{QStringLiteral("Id Equal 100")});
        QCOMPARE(SentSort(city), QStringList{QStringLiteral("Id Asc")});
    }

    // A key finds its record whether it is active or not (a record keeps its relation to a city that was
    // made inactive); a search by text offers active records only.
    void inactiveRecordsAreFoundByKeyNotByText_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("criteria");
        // The key is looked up without a filter on Inactive, so 103 is found and its state and
        // country follow as for an active city.
        QTest::addRow("by key") << "CityId" << QVariant(103) << QString::fromUtf8("103|Curiúva|11|Paraná|1|Brasil")
                                << QStringList{QStringLiteral("Id Equal 103")};
        // The text matches only the inactive city 103. The search finds nothing and the typed text
        // is cleared with the rest.
        QTest::addRow("by text") << "CityName" << QVariant(QString::fromUtf8("Curiú"))
                                 << "null|null|null|null|null|null"
                                 << QStringList{QStringLiteral("Inactive Equal False"),
                                                QString::fromUtf8("Name Contains Curiú")};
    }
    void inactiveRecordsAreFoundByKeyNotByText()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, address);
        QFETCH(QStringList, criteria);
        Field(field).SetValue(value);
        QCOMPARE(Address(), address);
        // The first request is the one under test; the row by key sends two more for the state and
        // the country.
        QCOMPARE(SentCriteria(Server().Requests().first()), criteria);
    }

    // An editor that commits a cell the user did not change (the state a chosen city filled in) gives the
    // field the value it holds: no lookup runs and the chain's fields stay filled. A lookup that finds the
    // same key again keeps the dependents of that key.
    void acceptedValuesStayFilled_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("address");
        const QString filled = QString::fromUtf8("101|Curitiba|11|Paraná|1|Brasil");
        QTest::addRow("the state's name again") << "StateName" << QVariant(QString::fromUtf8("Paraná")) << 0 << filled;
        QTest::addRow("the state's key again") << "StateId" << QVariant(11) << 0 << filled;
        QTest::addRow("the country's name again") << "CountryName" << QVariant(QStringLiteral("Brasil")) << 0 << filled;
        QTest::addRow("the city's name again") << "CityName" << QVariant(QStringLiteral("Curitiba")) << 0 << filled;
        // The text differs from the name held, so the state is searched and then its country. The
        // key found is 11 again, which is why the city stays.
        QTest::addRow("part of the state's name") << "StateName" << QVariant(QStringLiteral("Para")) << 2 << filled;
        // State 10 replaces 11, so city 101 no longer fits and is cleared. The two requests are
        // for the state and its country, none for the city.
        QTest::addRow("another state") << "StateName" << QVariant(QString::fromUtf8("São")) << 2
                                       << QString::fromUtf8("null|null|10|São Paulo|1|Brasil");
    }
    void acceptedValuesStayFilled()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(int, requests);
        QFETCH(QString, address);
        // Fills the chain from a text, so every row starts with values that a lookup has accepted
        // and not merely with values in the fields.
        Field(QStringLiteral("CityName")).SetAsString(QStringLiteral("Curi"));
        QCOMPARE(Address(), QString::fromUtf8("101|Curitiba|11|Paraná|1|Brasil"));
        // From here on the count covers the second assignment alone.
        Server().ClearRequests();
        Field(field).SetValue(value);
        QCOMPARE(Server().Requests().size(), requests);
        QCOMPARE(Address(), address);
    }

    // No city has the Id 999, so the unscripted server answers with an empty list. A 404 has to
    // lead to the same result.
    void missingKeyClearsKeyAndResultFields_data()
    {
        QTest::addColumn<bool>("notFound");
        QTest::addRow("empty answer") << false;
        QTest::addRow("404") << true;
    }

    void missingKeyClearsKeyAndResultFields()
    {
        QFETCH(bool, notFound);
        // An old name and a state are put in without lookups. Set normally, each would start its
        // own search and spoil both the fields and the request script.
        SetQuietly(QStringLiteral("CityName"), QStringLiteral("Antiga"));
        SetQuietly(QStringLiteral("StateId"), 10);
        if (notFound)
            Server().ScriptNext(QStringLiteral("GET"), QStringLiteral("/dtos/tcitydto"), TScriptedAnswer::Error(404));
        // The key that was just assigned is cleared too, so no unknown Id stays in the row.
        // StateName is null from the start, because state 10 was set quietly.
        Field(QStringLiteral("CityId")).SetAsInteger(999);
        // The relationship field stays as it was.
        QCOMPARE(Address(), QStringLiteral("null|null|10|null|null|null"));
        // Compared as joined text, so that a failure prints the exceptions that were handled. An
        // Id that is not found is a normal outcome, also when it comes as a 404.
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char(0x0a)), QString());
    }

    void textSearchFillsOrClears_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("contains");
        // Found by a part of the name and then filled with the full one: "Curi" becomes Curitiba,
        // with Id 101 and its state and country.
        QTest::addRow("one match") << "Curi"
                                   << "101|Curitiba|11|Paraná|1|Brasil"
                                   << "Name Contains Curi";
        QTest::addRow("none") << "zzz"
                              << "null|null|null|null|null|null"
                              << "Name Contains zzz";
        // Read as a wildcard, the percent sign would match all the cities that begin with C. As
        // plain text it matches none, so the field is cleared.
        QTest::addRow("wildcards are text") << "C%"
                                            << "null|null|null|null|null|null"
                                            << "Name Contains C%";
    }

    void textSearchFillsOrClears()
    {
        QFETCH(QString, text);
        QFETCH(QString, address);
        QFETCH(QString, contains);
        Field(QStringLiteral("CityName")).SetAsString(text);
        QCOMPARE(Address(), address);
        const TReceivedRequest search = Server().Requests().first();
        QCOMPARE(search.Path, QStringLiteral("/dtos/tcitydto"));
        // StateId is still null here, so no criterion on the state is sent; compare the cancelled
        // chooser below, where state 11 narrows the search.
        QCOMPARE(SentCriteria(search), (QStringList{QStringLiteral("Inactive Equal False"), contains}));
        QCOMPARE(SentSort(search), QStringList{QStringLiteral("Name Asc")});
        QCOMPARE(TFakeChooserForm::Offered, QStringList()); // no chooser
    }

    void starListsEveryActiveRecordInTheChooser()
    {
        // Counts from 0, so this picks the second record offered.
        TFakeChooserForm::ChooseRow = 1;
        // The blanks around the star do not matter. The star itself is not sent as a text to
        // search for, so the filter on Inactive stands alone.
        Field(QStringLiteral("CityName")).SetAsString(QStringLiteral(" * "));
        QCOMPARE(SentCriteria(Server().Requests().first()), QStringList{QStringLiteral("Inactive Equal False")});
        // Offered by Id, the first key's remote name.
        QCOMPARE(TFakeChooserForm::Offered,
                 (QStringList{QStringLiteral("Campinas"), QStringLiteral("Curitiba"), QStringLiteral("Campo Largo")}));
        // A record picked in the chooser starts the same chain as one found directly.
        QCOMPARE(Address(), QString::fromUtf8("101|Curitiba|11|Paraná|1|Brasil"));
    }

    void cancelledChooserPutsBackTheLastAcceptedValue()
    {
        // A single match is accepted without a chooser. It also sets StateId to 11, which the next
        // search depends on.
        Field(QStringLiteral("CityName")).SetAsString(QStringLiteral("Curi"));
        QCOMPARE(Text(QStringLiteral("CityName")), QStringLiteral("Curitiba"));
        // Within Paraná, "C" matches two cities; the user cancels.
        Field(QStringLiteral("CityName")).SetAsString(QStringLiteral("C"));
        // Campinas contains a C as well but lies in state 10, so it is not offered. The list runs
        // by Id, 101 before 102.
        QCOMPARE(TFakeChooserForm::Offered, (QStringList{QStringLiteral("Curitiba"), QStringLiteral("Campo Largo")}));
        // The last request is taken because the first ones belong to the search for "Curi" and its
        // chain.
        QCOMPARE(SentCriteria(Server().LastRequest()),
                 (QStringList{QStringLiteral("Inactive Equal False"), QStringLiteral("StateId Equal 11"),
                              QStringLiteral("Name Contains C")}));
        // The text "C" is gone and the keys were never touched, so the whole chain reads as before
        // the second edit.
        QCOMPARE(Address(), QString::fromUtf8("101|Curitiba|11|Paraná|1|Brasil"));
    }

    void cancelledChooserWithoutAcceptedValuePutsBackTheValueBeforeTheEdit()
    {
        // Leaves the row from the setup and builds one whose name was stored with lookups off,
        // from Append to Post. No lookup has accepted a value in it yet.
        FAddress->Cancel();
        FAddress->SetLookupEnabled(false);
        FAddress->Append();
        Field(QStringLiteral("CityName")).SetAsString(QStringLiteral("Campinas"));
        FAddress->Post();
        FAddress->SetLookupEnabled(true);
        FAddress->Edit();
        Field(QStringLiteral("CityName")).SetAsString(QStringLiteral("Ca"));
        // Without a state both Campinas and Campo Largo match "Ca". The default answer then
        // cancels.
        QCOMPARE(TFakeChooserForm::Offered.size(), 2);
        QCOMPARE(Text(QStringLiteral("CityName")), QStringLiteral("Campinas"));
    }

    // Clearing runs one way only. City 101 sets StateId to 11 and keeps itself, while a StateId
    // set from outside clears the city that depended on the old one.
    void newStateClearsTheCityChosenCityKeepsItself()
    {
        Field(QStringLiteral("CityId")).SetAsInteger(101);
        QCOMPARE(Address(), QString::fromUtf8("101|Curitiba|11|Paraná|1|Brasil"));
        Field(QStringLiteral("StateId")).SetAsInteger(10);
        QCOMPARE(Address(), QString::fromUtf8("null|null|10|São Paulo|1|Brasil"));
    }

    void noLookupInBrowseStateOrWhileLoading()
    {
        // The loaded record must be the only row, and loading has to end in browse state for the
        // direct call below.
        FAddress->Cancel();
        TPartnerAddressDto address;
        address.FCityId = 100;
        address.FCityName = QStringLiteral("Campinas");
        FAddress->SetObject(&address);
        QCOMPARE(FAddress->State(), dsBrowse);
        // Called directly, since an assignment is not possible without leaving browse state. The
        // count of 0 covers both the load and this call.
        FAddress->Lookups()->Execute(Field(QStringLiteral("CityId")));
        QCOMPARE(Server().Requests().size(), 0);
        QCOMPARE(Text(QStringLiteral("CityName")), QStringLiteral("Campinas"));
    }

    void buildsItsRequestOnTheUiThread()
    {
        // Starts as null, so the test also fails when the callback is never called.
        QThread* builtOn = nullptr;
        // Set on the city lookup alone, so the follow-up lookups of state and country do not
        // overwrite the result.
        FLookups->Items(0).OnBuildRequestParams = [&](const std::shared_ptr<IQuerying>&) {
            builtOn = QThread::currentThread();
        };
        Field(QStringLiteral("CityId")).SetAsInteger(100);
        QCOMPARE(builtOn, qApp->thread());
    }

    void configurationErrors_data()
    {
        QTest::addColumn<QString>("objectClass");
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<QString>("chooser");
        QTest::addColumn<QString>("message");
        // A class name of one blank counts as none, and not as an unknown class.
        QTest::addRow("no class") << " "
                                  << "CityId"
                                  << "TFakeChooserForm"
                                  << "Lookup error: Object class not defined!";
        QTest::addRow("unknown class") << "TNoSuchDto"
                                       << "CityId"
                                       << "TFakeChooserForm"
                                       << "Lookup error: class \"TNoSuchDto\" not found!";
        QTest::addRow("missing field") << "TCityDto"
                                       << "NoField"
                                       << "TFakeChooserForm"
                                       << "Lookup error: field \"NoField\" not exists!";
        QTest::addRow("unknown chooser") << "TCityDto"
                                         << "CityId"
                                         << "TNoChooser"
                                         << "Lookup error: search form class \"TNoChooser\" not found!";
        // The class exists and is a registered form, so this passes the check for an unknown
        // chooser and fails one step later.
        QTest::addRow("not a chooser")
            << "TCityDto"
            << "CityId"
            << "TNotAChooserForm"
            << "Unable to get the interface from instance: class TNotAChooserForm does not support the "
               "ILookupSearchForm interface.";
    }

    void configurationErrors()
    {
        QFETCH(QString, objectClass);
        QFETCH(QString, keyField);
        QFETCH(QString, chooser);
        QFETCH(QString, message);
        // Only the city lookup is changed, and each row breaks one of the three values. The
        // message can then come from that value alone.
        FLookups->Items(0).ObjectClass = objectClass;
        FLookups->Items(0).KeyFieldNames.first().LocalFieldName = keyField;
        FLookups->Items(0).SearchFormClassName = chooser;
        QStringList messages;
        try {
            // The star matches several cities, so the lookup goes on as far as the chooser, which
            // the last two rows need to fail.
            Field(QStringLiteral("CityName")).SetAsString(QStringLiteral("*"));
        } catch (const Exception& AError) {
            messages.append(AError.Message());
        }
        // An error may reach the test as a thrown exception or through the application's handler,
        // and both are collected. Handled texts carry a prefix up to the first ": ". Section 1
        // onwards drops only that, so the ": " inside "Lookup error: ..." stays.
        for (const QString& handled : TUiTestEnvironment::HandledExceptions())
            messages.append(handled.section(QStringLiteral(": "), 1));
        // Comparing the whole list also catches an error that is reported twice.
        QCOMPARE(messages, QStringList{message});
    }

    void relationshipCycleEnds()
    {
        // City -> state -> country -> city: the country's relationship points back at the city, so clearing
        // the dependants of one lookup reaches that lookup again. Each is cleared once and the chain ends.
        FLookups->Items(2).AddRelationship(QStringLiteral("CityId"), QStringLiteral("Code"));
        Field(QStringLiteral("CityId")).SetAsInteger(101);
        // The city's answer carries StateId 11, yet the fields of state and country end up null,
        // so no request for either follows.
        QCOMPARE(RequestPaths(), QStringList{QStringLiteral("GET /dtos/tcitydto")});
        QCOMPARE(Address(), QStringLiteral("101|Curitiba|null|null|null|null"));
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char(0x0a)), QString());
    }

    void gridChooserHidesInactiveAndNarrowsIdColumns()
    {
        // The lookups of the setup are not wanted here: the form gets its lookup and its
        // candidates straight from the test.
        FAddress.reset();
        FAddress = std::make_unique<TObjectDataSet>();
        FAddress->setObjectName(QStringLiteral("odsAddress"));
        FAddress->AddFieldDef(QStringLiteral("CityId"), ftInteger);
        FAddress->AddFieldDef(QStringLiteral("CityName"), ftString, 100);
        FAddress->AddFieldDef(QStringLiteral("CityInactive"), ftBoolean);
        FAddress->AddFieldDef(QStringLiteral("StateId"), ftInteger);
        FAddress->CreateDataSet();
        // The label belongs to the local field CityName, but the grid shows the remote field Name.
        // The header check below proves that it is carried across.
        FAddress->FieldByName(QStringLiteral("CityName")).SetDisplayLabel(QStringLiteral("Cidade"));
        TLookupInfoItem lookup;
        lookup.ObjectClass = QStringLiteral("TCityDto");
        lookup.AddKey(QStringLiteral("CityId"), QStringLiteral("Id"))
            .AddResult(QStringLiteral("CityName"), QStringLiteral("Name"))
            .AddResult(QStringLiteral("CityInactive"), QStringLiteral("Inactive"))
            .AddRelationship(QStringLiteral("StateId"), QStringLiteral("StateId"));
        TObjectList<TCityDto> cities;
        for (int i = 0; i < 3; ++i) {
            TCityDto* city = cities.Add();
            // Six digits and long names, so the width limits are tested with contents that differ
            // clearly in length.
            city->SetId(123456 + i);
            city->FName = QStringLiteral("Cidade com um nome bem longo %1").arg(i);
            city->FStateId = 987654;
        }
        auto* form = OpenWindow<TBaseLookupGridSearchForm>();
        // The origin supplies the labels, the lookup the fields and the list the rows, so all
        // three are set before the candidates are loaded.
        form->SetOriginDataSet(FAddress.get()).SetLookupInfo(&lookup).SetObjectList(&cities);
        form->LoadCandidates();
        QCOMPARE(form->windowTitle(), QStringLiteral("Pesquisa de registros"));
        QTableView* grid = form->grdRecords();
        // Columns are found by the remote names, Id and not CityId, and a field's index in the
        // dataset serves as its column in the grid.
        const auto column = [&](const char* AName) {
            return form->odsRecords()->FieldIndex(QString::fromLatin1(AName));
        };
        QCOMPARE(grid->model()->rowCount(), 3);
        // Hidden although it is a result field of the lookup, not a relationship.
        QVERIFY(grid->isColumnHidden(column("Inactive")));
        QVERIFY(grid->isColumnHidden(column("StateId"))); // relationship fields are hidden
        QVERIFY(!grid->isColumnHidden(column("Id")));
        QVERIFY(grid->columnWidth(column("Id")) <= 35);
        QVERIFY(grid->columnWidth(column("Name")) > 35);
        QCOMPARE(grid->model()->headerData(column("Name"), Qt::Horizontal).toString(), QStringLiteral("Cidade"));
        QVERIFY(form->odsRecords()->FieldByName(QStringLiteral("Name")).ReadOnly());
    }

    // The chooser by keyboard alone: the focus in its grid, Down moves, Enter chooses that row.
    void gridChooserByKeyboard()
    {
        FAddress.reset();
        FAddress = std::make_unique<TObjectDataSet>();
        FAddress->AddFieldDef(QStringLiteral("CityId"), ftInteger);
        FAddress->AddFieldDef(QStringLiteral("CityName"), ftString, 60);
        FAddress->CreateDataSet();
        TLookupInfoItem lookup;
        lookup.ObjectClass = QStringLiteral("TCityDto");
        lookup.AddKey(QStringLiteral("CityId"), QStringLiteral("Id"))
            .AddResult(QStringLiteral("CityName"), QStringLiteral("Name"));
        TObjectList<TCityDto> cities;
        for (int i = 0; i < 3; ++i) {
            TCityDto* city = cities.Add();
            city->SetId(10 + i);
            city->FName = QStringLiteral("Cidade %1").arg(i);
        }
        // Built step by step so that the candidates are in the grid before the window is shown.
        auto* form = TBaseForm::Create<TBaseLookupGridSearchForm>();
        TrackWindow(form);
        form->SetOriginDataSet(FAddress.get()).SetLookupInfo(&lookup).SetObjectList(&cities);
        form->LoadCandidates();
        form->show();
        form->activateWindow();
        // Without an active window no widget has the focus, and the check that follows would fail
        // for that reason alone.
        QVERIFY(QTest::qWaitForWindowActive(form));
        QTableView* grid = form->grdRecords();
        QCOMPARE(QApplication::focusWidget(), grid);
        // The first row is current at the start, so two steps down lead to the third, "Cidade 2"
        // with Id 12.
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(form->odsRecords()->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Cidade 2"));
        QTest::keyClick(grid, Qt::Key_Up);
        // One step up leads back to Id 11. Return must accept that row and not move on, so both
        // the result and the current record are checked.
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(form->ModalResult(), int(mrOk));
        QCOMPARE(form->odsRecords()->FieldByName(QStringLiteral("Id")).AsInteger(), 11);
    }
};

// The test class is declared in a source file, so its generated meta-object code has to be
// included below it.
VW_UI_TEST_MAIN(TLookupsTest)
#include "tst_lookups.moc"
