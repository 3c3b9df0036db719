/*
 * Checks the observers that hold one record (company, cost tables, user profile, employee) and
 * tell listeners when it changes. Most tests build an observer on the stack, pass it a record with
 * SetData, and compare what recording listeners and an overridden DoSetData saw with what the
 * observer now holds. The last test fills the process-wide observers instead, through updaters
 * that call a test server. Those observers and the current skin outlive a single test, so cleanup
 * resets both.
 */
#include "Business.Employee.Utils.h"
#include "Business.Enterprise.Utils.h"
#include "Business.GlobalData.h"
#include "Business.HourCostTable.Utils.h"
#include "Business.User.Consts.h"
#include "Business.UserProfile.Utils.h"
#include "TestSupport.UiTestMain.h"
#include "TestSupport.WindowTest.h"
#include "VorlanWin.Registration.h"
#include "Zo.GlobalData.h"
#include "Zo.AppUtils.h"
#include "Zo.ResourceUtils.h"
#include "Zo.Skin.h"
#include "shell_fixture.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Generous: the condition ends the wait, the deadline only stops a hung test.
constexpr int WaitMs = 30000;

// Records what a listener was told: the company name, or "-" for nothing.
template <class T>
class TRecordingListener : public IGlobalDataListener<T>
{
public:
    explicit TRecordingListener(QStringList* ALog = nullptr, QString AName = {}) : FLog(ALog), FName(std::move(AName))
    {}
    void DataChanged(const T* AData) override
    {
        // Recorded before OnChanged runs, so a callback that changes the observer's list finds
        // this call already counted.
        Calls.append(AData);
        if (FLog)
            FLog->append(FName);
        if (OnChanged)
            OnChanged(AData);
    }
    // Addresses only, without ownership: an entry can be compared at any time but read only while
    // the observer still holds that copy.
    QList<const T*> Calls;
    // May stay empty. Calling an empty std::function throws std::bad_function_call, so DataChanged
    // tests it first.
    std::function<void(const T*)> OnChanged;

private:
    // Not owned, and null when the order of calls doesn't matter to the test. The list must
    // outlive the listener.
    QStringList* FLog;
    QString FName;
};

// Through the re-declared observer, which must behave as the one it derives from.
class TRecordingObserver : public ZoGlobalData::TGlobalDataObserver<TEnterpriseDto>
{
public:
    // One entry for each run of the hook, null included, so the size tells how often it ran.
    QList<const TEnterpriseDto*> DoSetDataCalls;

protected:
    void DoSetData(TEnterpriseDto* AData) override { DoSetDataCalls.append(AData); }
};

// These relations are checked by the compiler, so breaking one stops the build before a test can
// run.
static_assert(std::is_base_of_v<ZoGlobalData::TGlobalDataObserver<TEnterpriseDto, IEnterpriseGlobalDataListener>,
                                TEnterpriseGlobalDataObserver>);
static_assert(
    std::is_base_of_v<TGlobalDataObserver<TEnterpriseDto>, ZoGlobalData::TGlobalDataObserver<TEnterpriseDto>>);
// A data member added by the re-declared template would normally change its size and be caught
// here.
static_assert(sizeof(ZoGlobalData::TGlobalDataObserver<TEnterpriseDto>) == sizeof(TGlobalDataObserver<TEnterpriseDto>));

// The caller keeps ownership and hands observers only the raw pointer, which is enough because
// SetData copies.
std::unique_ptr<TEnterpriseDto> Company(const QString& AName)
{
    auto company = std::make_unique<TEnterpriseDto>();
    company->FName = AName;
    return company;
}

// Job type 5 costs 10, 20 and 30 in tables 1, 2 and 3, so the cost returned tells which table a
// lookup used. Types 6, 7 and 9 each occur in one table only.
std::unique_ptr<THourCostTableList> CostTables()
{
    // Table 1 is not current and holds an item whose own table id is 0; tables 2 and 3 are both current.
    struct TItem
    {
        // An item carries its own table id, apart from the table that holds it, which is how {0,
        // 9, 99.0} can sit inside table 1.
        int TableId, JobTypeId;
        double Cost;
    };
    const QList<QPair<bool, QList<TItem>>> tables = {
        {false, {{1, 5, 10.0}, {0, 9, 99.0}}},
        {true, {{2, 5, 20.0}, {2, 6, 21.5}}},
        {true, {{3, 5, 30.0}, {3, 7, 37.25}}},
    };
    auto list = std::make_unique<THourCostTableList>();
    int id = 0;
    for (const auto& [current, items] : tables) {
        THourCostTableDto* table = list->Add();
        // Incremented before use, so the rows get ids 1, 2 and 3 in list order. The item rows name
        // these ids, so moving a table row means renumbering its items.
        table->SetId(++id);
        table->FCurrent = current;
        for (const TItem& item : items) {
            THourCostTableItemDto* entry = table->Items()->Add();
            entry->FHourCostTableId = item.TableId;
            entry->FJobTypeId = item.JobTypeId;
            entry->FCostPerHour = item.Cost;
        }
    }
    return list;
}

} // namespace

class TGlobalDataTest : public TWindowTestBase
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TAppUtils::Fill();
        RegisterVorlanWinClasses();
    }
    // Qt Test runs this after each test function and each data row. The base class's cleanup has
    // to be called by hand because this slot takes its place.
    void cleanup()
    {
        ClearGlobalData();
        TSkin::SetCurrentSkin(TSkinNameEnum::White);
        TWindowTestBase::cleanup();
    }

    void addListenerTellsOnceAndAtOnce()
    {
        TRecordingObserver observer;
        TRecordingListener<TEnterpriseDto> listener;
        observer.AddListener(&listener);
        // Adding the same listener again neither registers it twice nor tells it again, hence the
        // single null below.
        observer.AddListener(&listener);
        QCOMPARE(listener.Calls, QList<const TEnterpriseDto*>{nullptr}); // told at once, even of nothing

        const auto company = Company("Acme");
        observer.SetData(company.get());
        // One call came from AddListener and one from SetData. A listener registered twice would
        // have three.
        QCOMPARE(listener.Calls.size(), 2); // one entry: told once per change
        QVERIFY(listener.Calls.last() == observer.Data());

        TRecordingListener<TEnterpriseDto> late;
        observer.AddListener(&late);
        QCOMPARE(late.Calls.size(), 1);
        // A listener that joins while a record is held gets that record at once, not null.
        QCOMPARE(late.Calls.first()->FName, QStringLiteral("Acme"));

        observer.RemoveListener(&listener);
        observer.SetData(nullptr);
        QCOMPARE(listener.Calls.size(), 2);
        QCOMPARE(late.Calls.last(), nullptr);
    }

    void setDataOwnsADeepCopy()
    {
        TRecordingObserver observer;
        const auto company = Company("Acme");
        company->FLogo = "logo";
        observer.SetData(company.get());
        // Changing the source after SetData would show through if the observer had kept the
        // pointer or shared the record.
        company->FName = "Changed";
        company->FLogo.clear();
        QVERIFY(observer.Data() != company.get());
        QCOMPARE(observer.Data()->FName, QStringLiteral("Acme"));
        QCOMPARE(observer.Data()->FLogo, QByteArray("logo"));

        // A reader's snapshot outlives the next change.
        const std::shared_ptr<const TEnterpriseDto> snapshot = observer.Snapshot();
        const auto other = Company("Other");
        observer.SetData(other.get());
        // The snapshot shares ownership of the old copy, so replacing it in the observer doesn't
        // free it. The plain pointer from Data() gives no such hold.
        QCOMPARE(snapshot->FName, QStringLiteral("Acme"));
        QCOMPARE(observer.Data()->FName, QStringLiteral("Other"));

        // The list of tables is copied with its items.
        THourCostTableGlobalDataObserver tables;
        const std::unique_ptr<THourCostTableList> list = CostTables();
        tables.SetData(list.get());
        // Items(1) counts from zero, so this is table 2, and its first item is job type 5 at 20.0.
        // The lookup below must still give 20.0, not 1.0.
        list->Items(1)->Items()->Items(0)->FCostPerHour = 1.0;
        QCOMPARE(tables.Data()->Count(), 3);
        QCOMPARE(tables.GetCostPerHour(2, 5), 20.0);
    }

    void doSetDataRunsForSetButNotForClear()
    {
        TRecordingObserver observer;
        QStringList order;
        TRecordingListener<TEnterpriseDto> first(&order, "first"), second(&order, "second");
        observer.AddListener(&first);
        observer.AddListener(&second);
        // AddListener has already told both listeners once and logged their names; only the calls
        // made by SetData should remain.
        order.clear();
        // DoSetData runs before any listener hears of the new copy.
        first.OnChanged = [&](const TEnterpriseDto*) { order.append(QString::number(observer.DoSetDataCalls.size())); };

        const auto company = Company("Acme");
        observer.SetData(company.get());
        QCOMPARE(observer.DoSetDataCalls, QList<const TEnterpriseDto*>{observer.Data()});
        // DataChanged logs "first" and then runs OnChanged, which logs the number of DoSetData
        // runs. The "1" shows the hook ran earlier, and "second" shows listeners are told in the
        // order they were added.
        QCOMPARE(order, (QStringList{"first", "1", "second"}));

        observer.SetData(nullptr);
        QCOMPARE(observer.DoSetDataCalls.size(), 2);
        // Setting null goes through the hook like any other value, which is what sets it apart
        // from ClearData.
        QCOMPARE(observer.DoSetDataCalls.last(), nullptr);
        QVERIFY(!observer.HasData());

        observer.SetData(company.get());
        observer.ClearData();
        // The three runs are Acme, null and Acme again. ClearData skips the hook but still tells
        // the listeners null.
        QCOMPARE(observer.DoSetDataCalls.size(), 3); // not for ClearData
        QVERIFY(!observer.HasData());
        QCOMPARE(first.Calls.last(), nullptr);
        QCOMPARE(second.Calls.last(), nullptr);
    }

    void listenerMayRemoveItselfWhileTold()
    {
        TRecordingObserver observer;
        TRecordingListener<TEnterpriseDto> leaving, staying;
        observer.AddListener(&leaving);
        observer.AddListener(&staying);
        // The first listener removes the second from inside its own call, so the list changes
        // while the observer is going through it. Assigned only after both AddListener calls,
        // since those already call DataChanged.
        leaving.OnChanged = [&](const TEnterpriseDto*) { observer.RemoveListener(&staying); };
        const auto company = Company("Acme");
        observer.SetData(company.get());
        QCOMPARE(staying.Calls.size(), 1); // removed before its turn: not told
        observer.SetData(nullptr);
        // The calls are the one from AddListener, then Acme, then null. The last one removes a
        // listener that is already gone, which must do no harm.
        QCOMPARE(leaving.Calls.size(), 3);
    }

    // Table id 0 asks for the current tables; any other id names one table. A cost of 0.0 stands
    // for nothing found.
    void costPerHour_data()
    {
        QTest::addColumn<int>("tableId");
        QTest::addColumn<int>("jobTypeId");
        QTest::addColumn<double>("cost");
        // Tables 2 and 3 are both current and hold job type 5 at 20.0 and 30.0; the earlier one in
        // the list decides.
        QTest::newRow("current: the first current table wins") << 0 << 5 << 20.0;
        // Table 2 has no job type 7, so the search must go on to table 3 instead of stopping at
        // the first current table.
        QTest::newRow("current: only in the second current table") << 0 << 7 << 37.25;
        // The item's own table id equals the 0 asked for, yet 99.0 must not come back: 0 is a
        // request for current tables, not an id to match.
        QTest::newRow("current: an item with table id 0 in a table that is not") << 0 << 9 << 0.0;
        QTest::newRow("current: unknown job type") << 0 << 42 << 0.0;
        QTest::newRow("named table ignores Current") << 1 << 5 << 10.0;
        QTest::newRow("named current table") << 3 << 5 << 30.0;
        QTest::newRow("job type of another table") << 3 << 6 << 0.0;
        QTest::newRow("unknown table") << 8 << 5 << 0.0;
    }
    void costPerHour()
    {
        QFETCH(int, tableId);
        QFETCH(int, jobTypeId);
        QFETCH(double, cost);
        THourCostTableGlobalDataObserver observer;
        QCOMPARE(observer.GetCostPerHour(tableId, jobTypeId), 0.0); // nothing held
        const std::unique_ptr<THourCostTableList> tables = CostTables();
        observer.SetData(tables.get());
        QCOMPARE(observer.GetCostPerHour(tableId, jobTypeId), cost);
    }

    void profileSwitchesSkinAndFillsAvatar_data()
    {
        QTest::addColumn<QString>("skinName");
        QTest::addColumn<QByteArray>("avatar");
        QTest::addColumn<TSkinNameEnum>("skin");
        QTest::addColumn<bool>("emptyUserPicture");
        // The name is matched without regard to case or outer blanks, and an empty avatar is
        // replaced by the stock picture.
        QTest::newRow("dark, other case and blanks") << " dARK " << QByteArray() << TSkinNameEnum::Dark << true;
        QTest::newRow("white") << "White" << QByteArray("png") << TSkinNameEnum::White << false;
        QTest::newRow("unknown name") << "Black" << QByteArray("png") << TSkinNameEnum::White << false;
        QTest::newRow("no name") << "" << QByteArray() << TSkinNameEnum::White << true;
    }
    void profileSwitchesSkinAndFillsAvatar()
    {
        QFETCH(QString, skinName);
        QFETCH(QByteArray, avatar);
        QFETCH(TSkinNameEnum, skin);
        QFETCH(bool, emptyUserPicture);
        // Starts from the opposite skin, so every row needs a real switch. An unknown name, for
        // instance, must move from Dark to White.
        TSkin::SetCurrentSkin(skin == TSkinNameEnum::Dark ? TSkinNameEnum::White : TSkinNameEnum::Dark);
        TUserProfileGlobalDataObserver observer;
        TRecordingListener<TUserProfileDto> listener;
        QByteArray seen;
        listener.OnChanged = [&](const TUserProfileDto* AData) {
            // AddListener calls at once with null because nothing is held yet, so the guard is
            // needed.
            if (AData)
                seen = AData->FAvatar;
        };
        observer.AddListener(&listener);
        TUserProfileDto profile;
        profile.FSkinName = skinName;
        profile.FAvatar = avatar;
        observer.SetData(&profile);
        QCOMPARE(TSkin::GetCurrentSkin(), skin);
        const QByteArray expected =
            emptyUserPicture ? TResourceUtils::ReadResource(TUserConsts::EmptyUserImageResourceName()) : avatar;
        // Without this, a resource that failed to load would equal a picture that was never filled
        // in, and the test would pass on two empty arrays.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(seen, expected);          // the listener already saw the picture
        QCOMPARE(profile.FAvatar, avatar); // the caller's record is left alone
    }

    void updatersFillTheObservers()
    {
        TTestServer server;
        QVERIFY(server.Start());
        server.AddUser("acme", "ana", "secret", "ana@acme.example", QJsonObject{{"FirstName", "Ana"}});
        server.Seed("acme", "TEnterpriseDto", QJsonObject{{"Name", "Acme Ltda"}, {"CNPJ", "11222333000181"}});
        server.Seed("acme", "THourCostTableDto",
                    QJsonObject{{"Id", 4},
                                {"Name", "Padrão"},
                                {"Current", true},
                                {"Inactive", true},
                                {"Items", QJsonArray{QJsonObject{
                                              {"HourCostTableId", 4}, {"JobTypeId", 2}, {"CostPerHour", 55.5}}}}});
        server.Seed("acme", "TEmployeeDto",
                    QJsonObject{{"Username", "ana"}, {"FirstName", "Ana"}, {"ManagesCosts", true}});
        BuildRestClient(server);
        SignIn(server, "acme", "ana");

        // One counter serves all updaters. Waiting for each count before starting the next updater
        // fixes the order of the requests checked below.
        int ended = 0;
        TUserProfileUtils::UpdateGlobalData([&] { ++ended; });
        QVERIFY(WaitUntil([&] { return ended == 1; }, WaitMs));
        TEnterpriseUtils::UpdateGlobalData([&] { ++ended; });
        QVERIFY(WaitUntil([&] { return ended == 2; }, WaitMs));
        THourCostTableUtils::UpdateGlobalData([&] { ++ended; });
        QVERIFY(WaitUntil([&] { return ended == 3; }, WaitMs));
        TEmployeeUtils::UpdateGlobalData([&] { ++ended; });
        QVERIFY(WaitUntil([&] { return ended == 4; }, WaitMs));

        QCOMPARE(UserProfileGlobalData().Data()->FFirstName, QStringLiteral("Ana"));
        QCOMPARE(EnterpriseGlobalData().Data()->FName, QStringLiteral("Acme Ltda"));
        // Id 0 looks among the current tables, and table 4 is both current and inactive.
        QCOMPARE(HourCostTableGlobalData().GetCostPerHour(0, 2), 55.5); // an inactive table still counts
        QVERIFY(EmployeeGlobalData().Data()->FManagesCosts);

        const QList<TReceivedRequest> sent = server.Requests();
        // One request for each updater; signing in adds none to this list.
        QCOMPARE(sent.size(), 4);
        QCOMPARE(sent[0].Path, QStringLiteral("/users/me/profile"));
        QCOMPARE(sent[1].Path, QStringLiteral("/dtos/tenterprisedto/first"));
        QCOMPARE(sent[2].Path, QStringLiteral("/dtos/thourcosttabledto"));
        QCOMPARE(sent[2].WireParam("options"), (QJsonObject{{"LoadBlobs", true}, {"LoadDetails", true}}));
        // No filter is sent, so inactive tables are not excluded by the request. The details asked
        // for above carry the items that GetCostPerHour reads.
        QVERIFY(!sent[2].HasQueryValue("condition"));
        QCOMPARE(sent[3].Path, QStringLiteral("/employees/me"));
        for (const TReceivedRequest& request : sent) {
            QCOMPARE(request.Method, QStringLiteral("GET"));
            QCOMPARE(request.Status, 200);
        }
        // Must be empty here, so that the single exception counted later can only come from the
        // failed refresh.
        QVERIFY(TUiTestEnvironment::HandledExceptions().isEmpty());

        // A failed refresh keeps the copy, still ends through the callback, and reports the error.
        server.ScriptNext("GET", "/dtos/tenterprisedto/first", TScriptedAnswer::Error(500));
        const TEnterpriseDto* before = EnterpriseGlobalData().Data();
        TEnterpriseUtils::UpdateGlobalData([&] { ++ended; });
        // Waits for both signs, so the test doesn't depend on whether the callback or the error
        // report comes first.
        QVERIFY(WaitUntil([&] { return ended == 5 && !TUiTestEnvironment::HandledExceptions().isEmpty(); }, WaitMs));
        // Compares addresses: even a fresh copy with equal content would fail.
        QCOMPARE(EnterpriseGlobalData().Data(), before);
        QCOMPARE(TUiTestEnvironment::HandledExceptions().size(), 1);
        // The client was built for the local server, which is destroyed when this test returns.
        TRestClientContainerSingleton::ReleaseInstance();
    }
};

VW_UI_TEST_MAIN(TGlobalDataTest)

#include "tst_globaldata.moc"
