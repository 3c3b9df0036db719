/*
 * Runs the TEmployeeController calls against a test server and compares both the request it
 * received and the object or exception that comes back. The model classes are registered and the
 * server started before two employees are seeded. The second one's id is kept in FEmployeeId for
 * the tests. The request log is emptied before each test, so LastRequest() belongs to the call
 * just made.
 */
#include "Controller.Employee.h"
#include "MasterData.Model.Registration.h"
#include "TestSupport.DomainClient.h"
#include "Zo.Framework.Registration.h"

#include <QTest>

// The employee calls against the test server: what goes on the wire and what comes back.
class TestMasterDataControllers : public QObject
{
    Q_OBJECT

    TDomainClientFixture FClient;
    int FEmployeeId = 0;

private slots:
    void initTestCase()
    {
        RegisterFrameworkClasses();
        RegisterMasterDataModelClasses();
        FClient.Start();
        FClient.Seed(
            QStringLiteral("TEmployeeDto"),
            R"({"Code":"1001","Email":"outra@acme.example","Username":"bia","FirstName":"Beatriz","LastName":"Lima"})");
        // The blanks in " Ana " are there on purpose: readsTheUserEmployee() expects the full name
        // without them.
        FEmployeeId = FClient
                          .Seed(QStringLiteral("TEmployeeDto"),
                                R"({"Code":"1002","Email":"ana@acme.example","Username":"ana","FirstName":" Ana ",)"
                                R"("LastName":"Silva","NickName":"Aninha","Avatar":"AAEC","ManagesCosts":true,)"
                                R"("ManagesTimeSheet":false,"ExecutesTimeSheet":true})")
                          .value("Id")
                          .toInt();
    }
    void cleanupTestCase() { FClient.Stop(); }
    void init() { FClient.Server().ClearRequests(); }

    void updatesThePasswordAsBase64()
    {
        TEmployeeController::UpdateEmployeePassword(FEmployeeId, QStringLiteral("nova senha ç"));
        const TReceivedRequest sent = FClient.Server().LastRequest();
        QCOMPARE(sent.Method, QStringLiteral("PUT"));
        QCOMPARE(sent.Target, QByteArray("/employees/password"));
        QCOMPARE(sent.Header("Content-Type"), QByteArray("application/json"));
        // The text goes into Base64 as UTF-8: eleven ASCII characters plus two bytes for the ç
        // make 13 bytes, hence 20 characters ending in "==". In Latin-1 it would be 12 bytes
        // without padding.
        QCOMPARE(sent.Body,
                 QStringLiteral(R"({"EmployeeId":%1,"NewPassword":"bm92YSBzZW5oYSDDpw=="})").arg(FEmployeeId).toUtf8());
        QCOMPARE(sent.Status, 204);
    }

    void passwordOfAnUnknownEmployeeIsARequestError()
    {
        try {
            // Neither seeded employee is expected to have this id, so the server's 404 must arrive
            // as an exception.
            TEmployeeController::UpdateEmployeePassword(9999, QStringLiteral("x"));
            QFAIL("no exception");
        } catch (const ERestClientRequestException& e) {
            QVERIFY(e.IsNotFound());
            QCOMPARE(e.RestMessage().HttpStatus(), 404);
        }
    }

    void readsTheUserEmployee()
    {
        const std::unique_ptr<TEmployeeDto> employee = TEmployeeController::GetUserEmployee();
        const TReceivedRequest sent = FClient.Server().LastRequest();
        QCOMPARE(sent.Method, QStringLiteral("GET"));
        QCOMPARE(sent.Target, QByteArray("/employees/me"));
        QVERIFY(sent.Body.isEmpty());
        QVERIFY(employee);
        QCOMPARE(employee->Id(), FEmployeeId);
        QCOMPARE(employee->FUsername, QStringLiteral("ana"));
        QCOMPARE(employee->FullName(), QStringLiteral("Ana Silva"));
        // The length is given because the first byte is zero, where a plain C string would end.
        QCOMPARE(employee->FAvatar, QByteArray("\x00\x01\x02", 3));
        QVERIFY(employee->FManagesCosts);
        QVERIFY(!employee->FManagesTimeSheet);
        QVERIFY(employee->FExecutesTimeSheet);
    }
};

QTEST_GUILESS_MAIN(TestMasterDataControllers)
#include "tst_masterdata_controllers.moc"
