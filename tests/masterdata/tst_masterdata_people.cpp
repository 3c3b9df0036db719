/*
 * Checks the partner, shift and employee windows, their pick lists and dialogs against a test
 * server. A test seeds records, opens the real window or calls a pick list, acts on it through
 * actions, datasets, keys or clicks, and compares the recorded requests, the stored records or the
 * window's state with literal expectations. The server is started once and shared, so stored
 * records outlive a test, while the request log and scripted answers are emptied before the next
 * one. Answers arrive through the event loop, hence the many waits on a condition. The check
 * digit, e-mail and password rules are called directly, without a window.
 */
#include "Business.Email.Functions.h"
#include "Base.DataForm.Services.h"
#include "Business.Employee.Dto.h"
#include "Business.Employee.MainForm.h"
#include "Business.Employee.PasswordForm.h"
#include "Business.Employee.ReportModule.h"
#include "Business.Employee.SearchForm.h"
#include "Business.EmployeeJobResource.SelectDialog.h"
#include "Business.JobResource.Dto.h"
#include "Controller.EmployeeJobResource.h"
#include "Business.Partner.Functions.h"
#include "Business.Partner.MainForm.h"
#include "Business.Partner.SearchForm.h"
#include "Business.Partner.Utils.h"
#include "Business.Partner.Dto.h"
#include "Controller.MainDto.h"
#include "Business.Shift.DialogForm.h"
#include "Business.Shift.Dto.h"
#include "Business.Shift.MainForm.h"
#include "Business.Shift.ScheduleFrame.h"
#include "Business.Shift.SearchForm.h"
#include "Business.Shift.Utils.h"
#include "Base.DataSetGrid.h"
#include "MasterData.Model.Registration.h"
#include "MasterData.Windows.Registration.h"
#include "TestSupport.DomainClient.h"
#include "TestSupport.UiTestMain.h"
#include "TestSupport.WindowTest.h"
#include "Ui.Registration.h"
#include "Zo.Components.ObjectDataSet.h"
#include "Zo.Dialogs.Snackbar.Impl.h"
#include "Zo.Framework.Registration.h"
#include "Zo.ResourceUtils.h"
#include "Zo.RttiUtils.h"
#include "Base.FormRegistry.h"
#include "Base.MdiChildForm.h"
#include "Zo.Model.Classes.h"
#include "../ui/wire_helpers.h"

#include <QComboBox>
#include <QToolBar>
#include <QCheckBox>
#include <QCompleter>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QMdiArea>
#include <QMenu>
#include <QScopeGuard>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>
#include <QJsonArray>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

// Qt Test runs the private slots in the order they are declared, apart from reserved names such as
// initTestCase and init and the slots ending in _data, which fill the table for the slot of the
// same name. The helpers stand above that section and so are not run as tests. A new slot needs no
// registration beyond its declaration.
class TestMasterDataPeople : public TWindowTestBase
{
    Q_OBJECT

    static bool Settle(const std::function<bool()>& ACondition) { return WaitUntil(ACondition, 60000); }

    // One fixture serves the whole class: initTestCase starts it and cleanupTestCase stops it.
    // Records seeded by one test are therefore still stored when the next begins, and a test that
    // compares the full content of a list calls DeleteAll first.
    TDomainClientFixture FClient;
    TTestServer& Server() { return FClient.Server(); }
    QString Tenant() const { return QLatin1String(TDomainClientFixture::Tenant); }

    // Every stored record of the class goes (through the client, as a user would delete them).
    void DeleteAll(const QMetaObject* AClass)
    {
        // The meta-object's class name, for example TPartnerDto, is also the name under which the
        // seeds are stored, so the two must match. The slug is the key for the deletion. A test
        // that counts requests clears the log after this call.
        for (const QJsonObject& record : Server().Records(Tenant(), QString::fromLatin1(AClass->className())))
            TMainDtoController::Delete(AClass, record[QStringLiteral("Slug")].toString());
    }

    // A day's intervals as "hh:mm-hh:mm" texts in the order the dataset presents them.
    static QString Intervals(TDataSet* ADataSet)
    {
        QStringList texts;
        for (int i = 0; i < ADataSet->RecordCount(); ++i) {
            // Rows are read by position instead of moving the current record. The copy test relies
            // on this: it calls this helper and then checks that the source's current row is still
            // the same.
            const TRowView row = ADataSet->RowAt(i);
            // An invalid variant is an empty time and becomes the text null, so it can be told
            // apart from 00:00. A row from 08:00 to 12:00 gives 08:00-12:00, a row with an empty
            // start and a finish of 03:30 gives null-03:30, and a day without rows gives an empty
            // string.
            const auto text = [&](const char* AField) {
                const QVariant value = row.Value(QLatin1String(AField));
                return value.isValid() ? value.value<TTime>().ToQTime().toString(QStringLiteral("HH:mm"))
                                       : QStringLiteral("null");
            };
            texts.append(text("StartTime") + QLatin1Char('-') + text("FinishTime"));
        }
        return texts.join(QLatin1Char(' '));
    }

    // Appends one interval of whole hours and posts it. The row ends up where the dataset's own
    // order puts it: on a day list, adding 10 to 14 and then 6 to 10 leaves the later addition in
    // front.
    static void AddInterval(TDataSet* ADataSet, int AStartHour, int AFinishHour)
    {
        ADataSet->Append();
        ADataSet->FieldByName(QStringLiteral("StartTime"))
            .SetValue(QVariant::fromValue(TTime::FromQTime(QTime(AStartHour, 0))));
        ADataSet->FieldByName(QStringLiteral("FinishTime"))
            .SetValue(QVariant::fromValue(TTime::FromQTime(QTime(AFinishHour, 0))));
        ADataSet->Post();
    }

private slots:
    // Runs once, before the first test. The registrations come before any window is opened; the
    // last test also looks windows and record classes up by name in the registries.
    void initTestCase()
    {
        FClient.Start();
        RegisterFrameworkClasses();
        RegisterMasterDataModelClasses();
        RegisterUiClasses();
        RegisterMasterDataWindowsClasses();
        TDialogsSnackbar::SetTimes(0, 60000);
        // The three records form a chain by key: city 3509502 points to state 35, which points to
        // country 1. The partner test enters the city's key alone and expects Campinas, São Paulo
        // and Brasil, so the Ids here have to keep matching. No test deletes these classes.
        FClient.Seed(QStringLiteral("TCountryDto"), QByteArray(R"({"Id":1,"Name":"Brasil","Code":1058})"));
        FClient.Seed(QStringLiteral("TStateDto"), QByteArray(R"({"Id":35,"Name":"São Paulo","CountryId":1})"));
        FClient.Seed(QStringLiteral("TCityDto"), QByteArray(R"({"Id":3509502,"Name":"Campinas","StateId":35})"));
    }

    void cleanupTestCase() { FClient.Stop(); }

    // Runs before each test and before each row of a test's table. It takes the place of the base
    // class's method, so the base has to be called by name for its own preparation to happen.
    // Clearing the scripts keeps an answer left over from a failed test from reaching the next
    // one.
    void init()
    {
        TWindowTestBase::init();
        Server().ClearRequests();
        Server().ClearScripts();
        TDialogsSnackbar::HideShared();
    }

    void documentNumbers_data()
    {
        QTest::addColumn<QString>("cnpj");
        QTest::addColumn<bool>("valid");
        // The first sum weighs the twelve leading digits with 5,4,3,2,9,8,7,6,5,4,3,2: for
        // 112223330001 it is 102, remainder 3 modulo 11, and 11 - 3 gives 8. The second takes in
        // that 8 and weighs thirteen digits with 6,5,4,3,2,9,8,7,6,5,4,3,2: 120, remainder 10, and
        // 11 - 10 gives 1. Hence the ending 81.
        QTest::newRow("valid") << "11222333000181" << true;
        // This row and the next alter one check digit each, 82 and 91 in place of 81, so a
        // function that compares just one of the two digits fails one of the rows.
        QTest::newRow("wrong second check digit") << "11222333000182" << false;
        QTest::newRow("wrong first check digit") << "11222333000191" << false;
        // Remainders 0 and 1 would give 11 and 10, which are no single digits, so the check digit
        // is 0. The base 112223330005 sums to 110, remainder 0, and 112223330014 in the next row
        // to 111, remainder 1. Their second digits 5 and 4 come from the sums 116 and 117.
        QTest::newRow("first remainder 0 gives 0") << "11222333000505" << true;
        QTest::newRow("first remainder 1 gives 0") << "11222333001404" << true;
        // Here the second digit falls to 0: the first sum 119 leaves 9 and gives 2, the second sum
        // 133 leaves 1 and gives 0.
        QTest::newRow("second remainder 1 gives 0") << "11222333001820" << true;
        // The sums are 121 and 132, both multiples of 11, so the number ends in 00.
        QTest::newRow("both remainders 0") << "11222333001900" << true;
        // Same base as the row above. Taking 11 - 0 = 11 and keeping its last digit would produce
        // 1 where 0 is right, so the ending 11 has to be refused.
        QTest::newRow("remainder 0 taken as 11 mod 10") << "11222333001911" << false;
        // The function takes bare digits: punctuation and blanks are refused, not stripped. A
        // caller holding a formatted number has to remove the marks before asking.
        QTest::newRow("punctuated") << "11.222.333/0001-81" << false;
        QTest::newRow("leading blank") << " 11222333000181" << false;
        // Thirteen digits and a blank make fourteen characters, so a length check alone lets this
        // text through. The row with the letter at the end works the same way.
        QTest::newRow("trailing blank") << "1122233300018 " << false;
        // Equal digits are not refused as such. For zeros both sums are 0 and both check digits
        // come out as 0, so the number passes. Ones fail by arithmetic, as the sum 58 leaves 3 and
        // asks for an 8; nines fail too, as 522 leaves 5 and asks for a 6.
        QTest::newRow("fourteen zeros") << "00000000000000" << true;
        QTest::newRow("fourteen ones") << "11111111111111" << false;
        QTest::newRow("fourteen nines") << "99999999999999" << false;
        QTest::newRow("thirteen digits") << "1122233300018" << false;
        QTest::newRow("fifteen digits") << "112223330001810" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("letter") << "1122233300018a" << false;
        // Fourteen digits by Unicode's reckoning, and QChar::isDigit accepts them, so this row
        // holds the function to the characters 0 to 9.
        QTest::newRow("non-ASCII digits") << QString::fromUtf8("١١٢٢٢٣٣٣٠٠٠١٨١") << false;
    }
    void documentNumbers()
    {
        QFETCH(QString, cnpj);
        QFETCH(bool, valid);
        QCOMPARE(TPartnerFunctions::IsValidCNPJ(cnpj), valid);
    }

    void personalNumbers_data()
    {
        QTest::addColumn<QString>("cpf");
        QTest::addColumn<bool>("valid");
        // The nine leading digits are weighed from 10 down to 2: 529982247 gives 295, remainder 9,
        // and 11 - 9 = 2. With that 2 taken in, the weights run from 11 down to 2 and give 347,
        // remainder 6, and 11 - 6 = 5. Hence the ending 25.
        QTest::newRow("valid") << "52998224725" << true;
        QTest::newRow("wrong second check digit") << "52998224726" << false;
        QTest::newRow("wrong first check digit") << "52998224715" << false;
        // The base 529982248 sums to 297, remainder 0, and 529982257 in the next row to 298,
        // remainder 1. Both make the first check digit 0; the second digits 6 and 5 come from the
        // sums 346 and 347.
        QTest::newRow("first remainder 0 gives 0") << "52998224806" << true;
        QTest::newRow("first remainder 1 gives 0") << "52998225705" << true;
        // The first sum 287 leaves 1 and gives 0. The second sum is 330, a multiple of 11, and
        // gives 0 as well.
        QTest::newRow("second remainder 0 gives 0") << "52998226000" << true;
        // The first sum 286 is a multiple of 11 and gives 0. The second sum is 329, remainder 10,
        // and 11 - 10 is the final 1.
        QTest::newRow("second remainder 10 gives 0") << "52998225101" << true;
        // Numbers made of one repeated digit satisfy the arithmetic: eleven nines give the sums
        // 486 and 585, both with remainder 2 and so the digit 9. This row and the next are refused
        // all the same, which takes a rule besides the check digits. The CNPJ function differs
        // here, since it accepts fourteen zeros.
        QTest::newRow("eleven zeros") << "00000000000" << false;
        QTest::newRow("eleven nines") << "99999999999" << false;
        QTest::newRow("ten digits") << "5299822472" << false;
        QTest::newRow("punctuated") << "529.982.247-25" << false;
        QTest::newRow("leading blank") << " 52998224725" << false;
        QTest::newRow("letter") << "5299822472x" << false;
        QTest::newRow("empty") << "" << false;
    }
    void personalNumbers()
    {
        QFETCH(QString, cpf);
        QFETCH(bool, valid);
        QCOMPARE(TPartnerFunctions::IsValidCPF(cpf), valid);
    }

    void emailAddresses_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "ana.silva@vorlan.com.br" << true;
        QTest::newRow("plus and underscore") << "ana_s+mes@fab-1.io" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blanks only") << "   " << false;
        QTest::newRow("no at sign") << "ana.vorlan.com" << false;
        // The domain needs a dot with something after it. A name without a dot, a final dot and a
        // final hyphen are refused in this row and the two after it.
        QTest::newRow("no dot after the at sign") << "ana@vorlan" << false;
        QTest::newRow("domain ends in a dot") << "ana@vorlan.com." << false;
        QTest::newRow("domain ends in a hyphen") << "ana@vorlan.com-" << false;
        // Blanks around an address make it invalid instead of being trimmed, so a caller that
        // wants to tolerate them has to trim first.
        QTest::newRow("leading blank") << " ana@vorlan.com" << false;
        QTest::newRow("trailing blank") << "ana@vorlan.com " << false;
        // A plain $ in a regular expression also matches just before a final line break. This row
        // makes sure that the text is matched to its very end.
        QTest::newRow("trailing line break") << "ana@vorlan.com\n" << false;
        QTest::newRow("two at signs") << "ana@b@vorlan.com" << false;
        // An accented letter before the at sign is refused, whereas the next row shows that
        // capitals are accepted on both sides of it.
        QTest::newRow("accented local part") << QString::fromUtf8("joão@vorlan.com") << false;
        QTest::newRow("upper case") << "ANA@VORLAN.COM" << true;
    }
    void emailAddresses()
    {
        QFETCH(QString, email);
        QFETCH(bool, valid);
        QCOMPARE(TEmailFunctions::IsValidEmail(email), valid);
    }

    // ---- partners

    void partnerPickListsOfferTheActivePartnersOfOneType()
    {
        // The lists are compared item by item, so partners stored by earlier tests have to go
        // first.
        DeleteAll(&TPartnerDto::staticMetaObject);
        const auto seed = [&](const char* AName, const char* AType, bool AInactive) {
            Server().Seed(Tenant(), QStringLiteral("TPartnerDto"),
                          QJsonObject{{QStringLiteral("Name"), QString::fromUtf8(AName)},
                                      {QStringLiteral("PartnerType"), QLatin1String(AType)},
                                      {QStringLiteral("Inactive"), AInactive},
                                      {QStringLiteral("Document"), QStringLiteral("11222333000181")}});
        };
        // The seeds are out of alphabetical order and hold one name twice: the combo has to sort
        // them itself and keep both partners of the same name. The inactive customer and the
        // supplier must be missing from the customer list.
        seed("Zeta Metais", "Customer", false);
        seed("Alfa Peças", "Customer", false);
        seed("Beta Inativa", "Customer", true);
        seed("Alfa Peças", "Customer", false);
        seed("Gama Fornecedora", "Supplier", false);
        Server().ClearRequests();

        QComboBox combo;
        combo.addItem(QStringLiteral("anterior"));
        TPartnerUtils::DrawPartnerCustomerList(&combo);
        QCOMPARE(combo.count(), 0); // the start step empties the combo at once
        QVERIFY(Settle([&] { return combo.count() == 3; }));
        QStringList items;
        for (int i = 0; i < combo.count(); ++i)
            items.append(combo.itemText(i));
        // Sorted by name, with the duplicate kept. The parentheses around the braced list are
        // needed because the preprocessor would otherwise take its commas as further arguments of
        // the macro.
        QCOMPARE(items, (QStringList{QString::fromUtf8("Alfa Peças"), QString::fromUtf8("Alfa Peças"),
                                     QStringLiteral("Zeta Metais")}));
        // The pick list makes the combo editable and gives it a completer that looks for the typed
        // text anywhere in an item, so typing Metais finds Zeta Metais.
        QVERIFY(combo.isEditable());
        QCOMPARE(combo.completer()->filterMode(), Qt::MatchContains);

        // The filtering is left to the server: one request with two criteria joined by IsAnd. That
        // options, sort and pagination are absent is checked as well, so adding one of them to the
        // call breaks this test on purpose of the comparison, even if the items stay the same.
        const QList<TReceivedRequest> requests = Server().Requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().Method, QStringLiteral("GET"));
        QCOMPARE(requests.first().Path, QStringLiteral("/dtos/tpartnerdto"));
        QCOMPARE(requests.first().WireParam("condition")[QStringLiteral("Logic")].toString(), QStringLiteral("IsAnd"));
        QCOMPARE(SentCriteria(requests.first()),
                 (QStringList{QStringLiteral("PartnerType Equal Customer"), QStringLiteral("Inactive Equal False")}));
        QVERIFY(!requests.first().HasQueryValue("options"));
        QVERIFY(!requests.first().HasQueryValue("sort"));
        QVERIFY(!requests.first().HasQueryValue("pagination"));

        // The dataset overloads: one row per partner in the order received, the rows there before gone.
        for (const bool suppliers : {false, true}) {
            // The caller brings a dataset that already has its fields. The PartnerType column lets
            // the comparison show which type each loaded row has.
            TDataSet dataSet;
            dataSet.AddFieldDef(QStringLiteral("Id"), ftInteger);
            dataSet.AddFieldDef(QStringLiteral("Name"), ftString, 60);
            dataSet.AddFieldDef(QStringLiteral("PartnerType"), ftString, 15);
            dataSet.CreateDataSet();
            dataSet.Append();
            dataSet.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("anterior"));
            dataSet.Post();
            Server().ClearRequests();
            if (suppliers)
                TPartnerUtils::DrawPartnerSupplierList(&dataSet);
            else
                TPartnerUtils::DrawPartnerCustomerList(&dataSet);
            QCOMPARE(dataSet.RecordCount(), 0);
            // The request alone is no sufficient sign, because the server has recorded it before
            // its answer reaches the dataset. The wait therefore also asks for rows, of which
            // there are none once the start step has emptied the dataset.
            QVERIFY(Settle([&] { return Server().Requests().size() == 1 && dataSet.RecordCount() > 0; }));
            QStringList rows;
            for (int i = 0; i < dataSet.RecordCount(); ++i)
                rows.append(dataSet.RowAt(i).AsString(QStringLiteral("Name")) + QLatin1Char('/')
                            + dataSet.RowAt(i).AsString(QStringLiteral("PartnerType")));
            // The dataset keeps the order received, here the order of seeding, so Zeta Metais
            // stands before the two others, while the combo above showed it last.
            QCOMPARE(rows, suppliers ? QStringList{QStringLiteral("Gama Fornecedora/Supplier")}
                                     : (QStringList{QStringLiteral("Zeta Metais/Customer"),
                                                    QString::fromUtf8("Alfa Peças/Customer"),
                                                    QString::fromUtf8("Alfa Peças/Customer")}));
            QCOMPARE(SentCriteria(Server().LastRequest()).first(),
                     QStringLiteral("PartnerType Equal %1").arg(suppliers ? "Supplier" : "Customer"));
        }
    }

    // The customer filters of the order search and of production management, and the shift drop-down,
    // are typed into while their list is on its way: the list arrives and what was typed stays.
    void comboPickListsKeepWhatIsTyped_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("customers") << "customers" << QStringList{QString::fromUtf8("Alfa Peças"), "Zeta Metais"};
        QTest::newRow("suppliers") << "suppliers" << QStringList{"Gama Fornecedora"};
        QTest::newRow("shifts") << "shifts" << QStringList{"Turno A", "Turno B"};
    }
    void comboPickListsKeepWhatIsTyped()
    {
        QFETCH(QString, list);
        QFETCH(QStringList, items);
        DeleteAll(&TPartnerDto::staticMetaObject);
        DeleteAll(&TShiftDto::staticMetaObject);
        // Seeded in reverse alphabetical order, as are the shifts below. The expected items, Alfa
        // before Zeta and Turno A before Turno B, therefore appear in that order only if the combo
        // sorts them.
        for (const auto& [name, type] : {std::pair{"Zeta Metais", "Customer"}, std::pair{"Alfa Peças", "Customer"},
                                         std::pair{"Gama Fornecedora", "Supplier"}})
            Server().Seed(Tenant(), QStringLiteral("TPartnerDto"),
                          QJsonObject{{QStringLiteral("Name"), QString::fromUtf8(name)},
                                      {QStringLiteral("PartnerType"), QLatin1String(type)},
                                      {QStringLiteral("Document"), QStringLiteral("11222333000181")}});
        for (const char* title : {"Turno B", "Turno A"})
            Server().Seed(
                Tenant(), QStringLiteral("TShiftDto"),
                QJsonObject{{QStringLiteral("Title"), QLatin1String(title)}, {QStringLiteral("Efficiency"), 100.0}});
        Server().ClearRequests();

        auto* combo = new QComboBox();
        TrackWindow(combo);
        combo->show();
        QVERIFY(QTest::qWaitForWindowExposed(combo));
        if (list == "customers")
            TPartnerUtils::DrawPartnerCustomerList(combo);
        else if (list == "suppliers")
            TPartnerUtils::DrawPartnerSupplierList(combo);
        else
            TShiftUtils::DrawShiftList(combo);
        // Typed before the answer can reach the combo (its step comes through the event loop).
        combo->setFocus();
        // Filling an empty QComboBox makes its first item current, which also puts that item's
        // text into the line edit. The typed text has to survive this, and it must not be
        // completed to Turno A either, although that title begins with it.
        QTest::keyClicks(combo, QStringLiteral("Tur"));
        QVERIFY(Settle([&] { return combo->count() == items.size(); }));
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i)
            shown.append(combo->itemText(i));
        QCOMPARE(shown, items);
        QCOMPARE(combo->currentText(), QStringLiteral("Tur"));
        QCOMPARE(combo->lineEdit()->text(), QStringLiteral("Tur"));
        // Typing sends nothing: the request for the list remains the single one.
        QCOMPARE(Server().Requests().size(), 1);
    }

    // The combo is emptied at the start and a failed answer adds nothing, so the earlier entry
    // does not come back. The error reaches the exception handling that the test environment
    // records, and that record is what the wait looks for.
    void partnerPickListFailureLeavesTheComboEmpty()
    {
        Server().ScriptNext(QStringLiteral("GET"), QStringLiteral("/dtos/tpartnerdto"), TScriptedAnswer::Error(500));
        // An exception recorded by an earlier test would end the wait below at once, before this
        // failure has happened.
        TUiTestEnvironment::ClearHandledExceptions();
        QComboBox combo;
        combo.addItem(QStringLiteral("anterior"));
        TPartnerUtils::DrawPartnerSupplierList(&combo);
        QVERIFY(Settle([&] { return !TUiTestEnvironment::HandledExceptions().isEmpty(); }));
        QCOMPARE(combo.count(), 0);
    }

    void partnerRequiresNameAndDocument_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("documentError");
        const QString nameError = QString::fromUtf8("Necessário informar o nome do parceiro.");
        const QString documentError = QString::fromUtf8("Necessário informar o documento do parceiro.");
        // Both fields are judged in one pass, so two blank fields give two messages. A text made
        // of blanks counts as missing.
        QTest::newRow("both blank") << ""
                                    << "   " << nameError << documentError;
        QTest::newRow("document blank") << "Usinagem Paulista"
                                        << "" << QString() << documentError;
        QTest::newRow("name of blanks") << "  "
                                        << "123" << nameError << QString();
        // The number is stored as typed: no check of its digits.
        QTest::newRow("any document text") << "Usinagem Paulista"
                                           << "12.345" << QString() << QString();
    }

    // Fills the fields through the dataset and runs the save action. A refused save must leave no
    // trace: no request goes out and the new record stays in insert state, so the user can correct
    // it and save again.
    void partnerRequiresNameAndDocument()
    {
        QFETCH(QString, name);
        QFETCH(QString, document);
        QFETCH(QString, nameError);
        QFETCH(QString, documentError);
        auto* form = OpenWindow<TPartnerMainForm>();
        form->acNewExecute();
        form->odsMaster()->FieldByName(QStringLiteral("Name")).SetAsString(name);
        form->odsMaster()->FieldByName(QStringLiteral("Document")).SetAsString(document);
        // Cleared after the window is open and the new record begun, so requests sent up to that
        // point are not taken for part of the save.
        Server().ClearRequests();
        form->acSaveExecute();
        QCOMPARE(form->EditError(form->ctName()), nameError);
        QCOMPARE(form->EditError(form->ctDocument()), documentError);
        if (!nameError.isEmpty() || !documentError.isEmpty()) {
            QCOMPARE(Server().Requests().size(), 0);
            QCOMPARE(form->odsMaster()->State(), dsInsert);
            return;
        }
        // The save action returns before the answer has arrived. The form is locked while the work
        // is under way, so the end of the lock is the signal that the results can be read.
        QVERIFY(Settle([&] { return !form->IsLocked(); }));
        QCOMPARE(Server().Requests(QStringLiteral("POST"), QStringLiteral("/dtos/tpartnerdto")).size(), 1);
        QCOMPARE(form->odsMaster()->FieldByName(QStringLiteral("Document")).AsString(), document);
    }

    // Follows one partner from the window to the server and back. The hyphen of the ZIP code is
    // compared at each station, in the dataset, in the request, in the reloaded window and in the
    // stored record, because a loss at any one of them would show up nowhere else.
    void partnerIsSavedWithItsTypeAndAddress()
    {
        auto* form = OpenWindow<TPartnerMainForm>();
        QVERIFY(!form->tabLists()->isTabVisible(1)); // e-mails
        QVERIFY(!form->tabLists()->isTabVisible(2)); // phones
        form->acNewExecute();
        form->odsMaster()->FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Usinagem Paulista"));
        form->odsMaster()->FieldByName(QStringLiteral("Document")).SetAsString(QStringLiteral("11222333000181"));
        // click() emits clicked, which setChecked() does not, so the button behaves as under a
        // user's mouse. The dataset has to take over the value and the customer button has to let
        // go.
        form->ctSupplier()->click();
        QCOMPARE(form->odsMaster()->FieldByName(QStringLiteral("PartnerType")).AsString(), QStringLiteral("Supplier"));
        QVERIFY(!form->ctCustomer()->isChecked());

        // The ZIP code typed through the grid's masked editor keeps its hyphen.
        form->grdAddress()->InsertRow();
        QTableView* view = form->grdAddress()->View();
        const QModelIndex zip = view->model()->index(0, 0);
        // The delegate is driven by hand in the order a view uses: createEditor, setEditorData,
        // setModelData. The view does not know an editor made this way, so the unique_ptr owns and
        // deletes it, although its parent widget is the viewport.
        QAbstractItemDelegate* delegate = view->itemDelegateForColumn(0);
        QStyleOptionViewItem option;
        std::unique_ptr<QWidget> editor(delegate->createEditor(view->viewport(), option, zip));
        delegate->setEditorData(editor.get(), zip);
        auto* zipEditor = static_cast<QLineEdit*>(editor.get());
        // displayText() includes the mask's placeholders, which text() leaves out, so this shows
        // that the mask is in place before anything is typed.
        QCOMPARE(zipEditor->displayText(), QStringLiteral("_____-___"));
        zipEditor->setText(QStringLiteral("12345678")); // digits only: the mask puts the hyphen in
        delegate->setModelData(editor.get(), view->model(), zip);
        QCOMPARE(form->odsAddress()->FieldByName(QStringLiteral("ZipCode")).AsString(), QStringLiteral("12345-678"));
        QVERIFY(view->model()->setData(view->model()->index(0, 1), QStringLiteral("Rua Barão de Jaguara")));
        // The city's key fills the city, and its state and country through the related lookups.
        form->odsAddress()->FieldByName(QStringLiteral("CityId")).SetAsInteger(3509502);
        // The test does not wait here, so the chain from city to state has to be resolved by the
        // time SetAsInteger returns.
        QCOMPARE(form->odsAddress()->FieldByName(QStringLiteral("StateName")).AsString(),
                 QString::fromUtf8("São Paulo"));
        Server().ClearRequests();
        form->acSaveExecute();
        QVERIFY(Settle([&] { return !form->IsLocked(); }));

        // The pattern matches a POST to any path, so a separate request for the address would be
        // counted too. Partner and address have to travel together in one body.
        const QList<TReceivedRequest> posts = Server().Requests(QStringLiteral("POST"), QStringLiteral(".*"));
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().Path, QStringLiteral("/dtos/tpartnerdto"));
        const QJsonObject sent = posts.first().JsonBody()[QStringLiteral("ChangeObj")].toObject();
        QCOMPARE(sent[QStringLiteral("PartnerType")].toString(), QStringLiteral("Supplier"));
        const QJsonObject address = sent[QStringLiteral("Addresses")].toArray().first().toObject();
        QCOMPARE(address[QStringLiteral("ZipCode")].toString(), QStringLiteral("12345-678"));
        QCOMPARE(address[QStringLiteral("CityName")].toString(), QStringLiteral("Campinas"));
        QCOMPARE(address[QStringLiteral("CountryName")].toString(), QStringLiteral("Brasil"));
        QCOMPARE(sent[QStringLiteral("Emails")].toArray().size(), 0);
        QCOMPARE(sent[QStringLiteral("Phones")].toArray().size(), 0);
        // Each entry is reduced to class and change, for example TPartnerDto Inserted. The order
        // is compared as well: the address comes before the partner it belongs to.
        QStringList logs;
        for (const QJsonValue log : posts.first().JsonBody()[QStringLiteral("ChangeLogs")].toArray())
            logs.append(log[QStringLiteral("DtoClass")].toString() + QLatin1Char(' ')
                        + log[QStringLiteral("DtoChange")].toString());
        QCOMPARE(logs,
                 (QStringList{QStringLiteral("TPartnerAddressDto Inserted"), QStringLiteral("TPartnerDto Inserted")}));

        // The stored record comes back into the window.
        QCOMPARE(form->odsMaster()->State(), dsBrowse);
        QVERIFY(form->ctSupplier()->isChecked());
        QCOMPARE(form->odsAddress()->FieldByName(QStringLiteral("ZipCode")).AsString(), QStringLiteral("12345-678"));
        const QString slug = form->odsMaster()->FieldByName(QStringLiteral("Slug")).AsString();
        // Stays false if no stored record has the window's slug, so a partner that was not stored
        // fails the check just like one with a different ZIP code.
        bool stored = false;
        for (const QJsonObject& record : Server().Records(Tenant(), QStringLiteral("TPartnerDto")))
            if (record[QStringLiteral("Slug")].toString() == slug)
                stored = record[QStringLiteral("Addresses")].toArray().first()[QStringLiteral("ZipCode")].toString()
                         == QLatin1String("12345-678");
        QVERIFY(stored);
    }

    void partnerSearchShowsTheTypeCaption()
    {
        DeleteAll(&TPartnerDto::staticMetaObject);
        Server().Seed(Tenant(), QStringLiteral("TPartnerDto"),
                      QJsonObject{{QStringLiteral("Name"), QStringLiteral("Gama")},
                                  {QStringLiteral("PartnerType"), QStringLiteral("Supplier")},
                                  {QStringLiteral("Document"), QStringLiteral("1")}});
        auto* form = OpenWindow<TPartnerSearchForm>();
        QVERIFY(Settle([&] { return form->odsRecords()->RecordCount() == 1; }));
        // The stored value is Supplier, and the caption belongs to the cell's display text, so the
        // grid's model is asked instead of the dataset. Finding the column by field name keeps the
        // test independent of the column order.
        const int column = form->GridModel()->ColumnOfField(QStringLiteral("PartnerType"));
        QCOMPARE(form->GridModel()->index(0, column).data().toString(), QStringLiteral("Fornecedor"));
        QCOMPARE(form->windowTitle(), QString::fromUtf8("Pesquisa de parceiros de negócio"));
    }

    // ---- shifts

    void shiftEfficiencyAndTitleRules_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QVariant>("efficiency");
        QTest::addColumn<QString>("titleError");
        QTest::addColumn<QString>("efficiencyError");
        const QString efficiencyError = QString::fromUtf8("A eficiência do turno deve ser maior que 0 (zero).");
        const QString titleError = QString::fromUtf8("Necessário informar o título do turno.");
        // The efficiency has to be strictly above 0. Zero, a negative number and an empty value
        // give the same message, while 0.5 is enough.
        QTest::newRow("zero") << "Turno A" << QVariant(0.0) << QString() << efficiencyError;
        QTest::newRow("negative") << "Turno A" << QVariant(-1.0) << QString() << efficiencyError;
        QTest::newRow("empty") << "Turno A" << QVariant() << QString() << efficiencyError;
        QTest::newRow("a hundred") << "Turno A" << QVariant(100.0) << QString() << QString();
        QTest::newRow("a fraction above zero") << "Turno A" << QVariant(0.5) << QString() << QString();
        QTest::newRow("blank title") << " " << QVariant(90.0) << titleError << QString();
    }

    void shiftEfficiencyAndTitleRules()
    {
        QFETCH(QString, title);
        QFETCH(QVariant, efficiency);
        QFETCH(QString, titleError);
        QFETCH(QString, efficiencyError);
        auto* form = OpenWindow<TShiftMainForm>();
        form->acNewExecute();
        // A new shift starts at 100, shown without decimals although the field holds a
        // floating-point number. This is checked first because the row's values replace it right
        // below.
        QCOMPARE(form->odsMaster()->FieldByName(QStringLiteral("Efficiency")).AsFloat(), 100.0);
        QCOMPARE(form->ctEfficiency()->text(), QStringLiteral("100"));
        QCOMPARE(form->ctEfficiency()->maximum(), 100.0);
        form->odsMaster()->FieldByName(QStringLiteral("Title")).SetAsString(title);
        form->odsMaster()->FieldByName(QStringLiteral("Efficiency")).SetValue(efficiency);
        // The overall verdict has to agree with the two messages: true when both are empty, false
        // otherwise. Nothing is saved, so no wait is needed.
        QVERIFY(form->ValidateEdits() == (titleError.isEmpty() && efficiencyError.isEmpty()));
        QCOMPARE(form->EditError(form->ctTitle()), titleError);
        QCOMPARE(form->EditError(form->ctEfficiency()), efficiencyError);
    }

    // Typed into the efficiency editor and saved from the toolbar: 0 is refused with the error mark in the
    // editor and nothing is sent; a fraction is saved as typed and shown as it is stored.
    void shiftEfficiencyAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero") << "0" << false << "0";
        QTest::newRow("a fraction") << "88,5" << true << "88,5";
        QTest::newRow("two decimals") << "92,25" << true << "92,25";
        QTest::newRow("whole") << "75" << true << "75";
    }
    void shiftEfficiencyAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(bool, saved);
        QFETCH(QString, shown);
        // After the save the stored shifts are expected to number one, so those of earlier tests
        // are removed.
        DeleteAll(&TShiftDto::staticMetaObject);
        auto* form = OpenWindow<TShiftMainForm>();
        QVERIFY(Settle([&] { return !form->IsLocked(); }));
        // Clicks the toolbar button that belongs to an action, which also proves that the button
        // is there and enabled. A failing QVERIFY leaves the lambda, not the test function around
        // it.
        const auto click = [&](QAction* AAction) {
            QWidget* button = form->ToolbarPanel()->widgetForAction(AAction);
            QVERIFY(button && button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
        };
        click(form->acNew());
        form->ctTitle()->setFocus();
        QTest::keyClicks(form->ctTitle(), QStringLiteral("Turno D"));
        // Tab has to lead straight from the title to the efficiency editor; the next check holds
        // the tab order to that.
        QTest::keyClick(form->ctTitle(), Qt::Key_Tab);
        QVERIFY(form->ctEfficiency()->hasFocus());
        // Selects the preset 100 so that the typed text replaces it. Without this the digits would
        // be inserted next to the old ones.
        QTest::keyClick(form->ctEfficiency(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(form->ctEfficiency(), typed);
        Server().ClearRequests();
        // No Tab or Enter follows the typing, so the save itself has to take over the text still
        // standing in the editor.
        click(form->acSave());
        if (!saved) {
            QCOMPARE(form->odsMaster()->State(), dsInsert);
            QCOMPARE(form->EditError(form->ctEfficiency()),
                     QString::fromUtf8("A eficiência do turno deve ser maior que 0 (zero)."));
            // The error mark is an action added to the editor and is found by its object name.
            // After an accepted save the same search has to find nothing.
            QVERIFY(form->ctEfficiency()->findChild<QAction*>(QStringLiteral("ValidationErrorAction")));
            QVERIFY(Server().Requests("POST", ".*").isEmpty());
            QCOMPARE(form->ctEfficiency()->text(), shown);
            return;
        }
        QVERIFY(Settle([&] { return !form->IsLocked() && form->odsMaster()->State() == dsBrowse; }));
        QVERIFY(!form->ctEfficiency()->findChild<QAction*>(QStringLiteral("ValidationErrorAction")));
        const QList<QJsonObject> records = Server().Records(Tenant(), QStringLiteral("TShiftDto"));
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first()[QStringLiteral("Efficiency")].toDouble(),
                 QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(typed));
        QCOMPARE(form->ctEfficiency()->text(), shown);
        // Opened again, the stored value shows as it is.
        auto* again = OpenWindow<TShiftMainForm>();
        again->OpenForFindBySlug(records.first()[QStringLiteral("Slug")].toString());
        QVERIFY(Settle([&] { return !again->IsLocked() && !again->odsMaster()->IsEmpty(); }));
        QCOMPARE(again->ctEfficiency()->text(), shown);
    }

    void shiftCopyDialogReplacesTheCheckedDaysOnly_data()
    {
        QTest::addColumn<int>("source"); // 0 Monday ... 6 Sunday
        QTest::addColumn<QList<int>>("checked");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QStringList>("expected"); // each day after the copy
        // Monday's intervals as the test sets them up, sorted by start. Before the copy Tuesday
        // holds 07:00-08:00, Saturday holds 08:00-12:00 and the remaining four days are empty,
        // which is also the result expected when nothing is checked.
        const QString mon = QStringLiteral("06:00-10:00 10:15-14:00");
        // Copies Monday to two single days, Wednesday (2) and Friday (4), not to a range. Tuesday
        // and Saturday keep their own intervals; Thursday and Sunday stay empty.
        QTest::newRow("Monday to Wednesday and Friday")
            << 0 << QList<int>{2, 4} << false << QStringList{mon, QStringLiteral("07:00-08:00"), mon,      QString(),
                                                             mon, QStringLiteral("08:00-12:00"), QString()};
        QTest::newRow("all boxes: the source is never a target")
            << 0 << QList<int>{} << true << QStringList{mon, mon, mon, mon, mon, mon, mon};
        // Thursday (3) has no intervals, and copying it still has an effect: a target ends up like
        // its source, so Tuesday (1) and Saturday (5) lose what they had. Monday is not checked
        // and keeps its list.
        QTest::newRow("an empty day copied clears the targets")
            << 3 << QList<int>{1, 5} << false
            << QStringList{mon, QString(), QString(), QString(), QString(), QString(), QString()};
        QTest::newRow("nothing checked") << 0 << QList<int>{} << false
                                         << QStringList{mon,       QStringLiteral("07:00-08:00"), QString(), QString(),
                                                        QString(), QStringLiteral("08:00-12:00"), QString()};
    }

    void shiftCopyDialogReplacesTheCheckedDaysOnly()
    {
        QFETCH(int, source);
        QFETCH(QList<int>, checked);
        QFETCH(bool, selectAll);
        QFETCH(QStringList, expected);
        auto* form = OpenWindow<TShiftMainForm>();
        form->acNewExecute();
        TDataSet* monday = form->odsSchedule(0);
        // Entered out of order: the day lists are kept by start time.
        AddInterval(monday, 10, 14);
        // The row just added is current, so Edit works on it and moves its start from 10:00 to
        // 10:15. AddInterval itself takes whole hours.
        monday->Edit();
        monday->FieldByName(QStringLiteral("StartTime")).SetValue(QVariant::fromValue(TTime::FromQTime(QTime(10, 15))));
        monday->Post();
        AddInterval(monday, 6, 10);
        AddInterval(form->odsSchedule(1), 7, 8);
        AddInterval(form->odsSchedule(5), 8, 12);
        QCOMPARE(Intervals(monday), QStringLiteral("06:00-10:00 10:15-14:00"));
        // Makes the 10:15 row current and remembers its slug. The copy has to read the whole list,
        // and the check at the end shows whether it has returned to this row.
        monday->Last();
        const QString sourceSlug = monday->FieldByName(QStringLiteral("Slug")).AsString();
        // Leaves an insert unposted on Wednesday in those rows of the table where it is a target.
        // If it were posted instead of cancelled, Wednesday's text would have an additional
        // null-null.
        if (selectAll || checked.contains(2))
            form->odsSchedule(2)->Append(); // a pending insert on a target is cancelled

        // The source comes first, followed by all seven days from Monday to Sunday, so the
        // source's dataset is passed twice. The dialog works out from this which day is the
        // source, as the title and the boxes checked below show.
        std::unique_ptr<TShiftDialogForm> dialog(TBaseForm::Create<TShiftDialogForm>(
            form->odsSchedule(source), form->odsSchedule(0), form->odsSchedule(1), form->odsSchedule(2),
            form->odsSchedule(3), form->odsSchedule(4), form->odsSchedule(5), form->odsSchedule(6)));
        QVERIFY(dialog->lblTitle()->text().contains(
            QStringLiteral("<b>%1</b>").arg(TShiftDayOfTheWeekEnumHelper::Caption(source))));
        // The source's box is both disabled and hidden; the six others start enabled and
        // unchecked. The question is isHidden() because the dialog is not on screen here, where
        // isVisible() would be false for all of them.
        for (int day = 0; day < 7; ++day) {
            QVERIFY(!dialog->ctDay(day)->isChecked());
            QCOMPARE(dialog->ctDay(day)->isEnabled(), day != source);
            QCOMPARE(dialog->ctDay(day)->isHidden(), day == source);
        }
        if (selectAll)
            dialog->acSelectAllExecute();
        for (int day : checked)
            dialog->ctDay(day)->setChecked(true);
        dialog->acCopyExecute();
        QCOMPARE(dialog->ModalResult(), int(mrOk));

        QStringList actual;
        for (int day = 0; day < 7; ++day)
            actual.append(Intervals(form->odsSchedule(day)));
        QCOMPARE(actual, expected);
        // The source row stays current; copies are rows of their own of the target's day class.
        if (source == 0) {
            QCOMPARE(monday->FieldByName(QStringLiteral("Slug")).AsString(), sourceSlug);
            for (int day = 1; day < 7; ++day)
                for (int i = 0; i < form->odsSchedule(day)->RecordCount(); ++i)
                    QVERIFY(form->odsSchedule(day)->RowAt(i).AsString(QStringLiteral("Slug")) != sourceSlug);
        }
    }

    // The day groups carry their days as captions, Monday to Thursday on the first row and Friday to
    // Sunday on the second, each holding the frame of its own day.
    void shiftDayGroupsAreCaptionedInTwoRows()
    {
        auto* form = OpenWindow<TShiftMainForm>();
        form->resize(1100, 800);
        // Lets the layout apply the new size before any geometry is read. The size given above has
        // to leave room for four groups side by side.
        QCoreApplication::processEvents();
        const QStringList days = {QStringLiteral("Segunda-feira"), QString::fromUtf8("Terça-feira"),
                                  QStringLiteral("Quarta-feira"),  QStringLiteral("Quinta-feira"),
                                  QStringLiteral("Sexta-feira"),   QString::fromUtf8("Sábado"),
                                  QStringLiteral("Domingo")};
        QList<QGroupBox*> groups;
        for (int day = 0; day < 7; ++day) {
            // The object names count from 1 and the day index from 0, so Monday, day 0, is
            // LayoutGroupDay1.
            auto* group = form->findChild<QGroupBox*>(QStringLiteral("LayoutGroupDay%1").arg(day + 1));
            QVERIFY(group);
            QCOMPARE(group->title(), days.at(day));
            QVERIFY(group->isVisible());
            QCOMPARE(form->frmSchedule(day)->parentWidget(), group);
            QCOMPARE(form->frmSchedule(day)->lblTitle()->text(), days.at(day));
            groups.append(group);
        }
        // Each group is compared with the one before it: same top and further to the right.
        // Friday, day 4, is the exception, as it has to lie below Thursday and start at Monday's
        // left edge.
        for (int day = 1; day < 7; ++day) {
            const QRect previous = groups.at(day - 1)->geometry();
            const QRect current = groups.at(day)->geometry();
            if (day == 4) { // a new row, under the first
                QVERIFY(current.top() > previous.bottom());
                QCOMPARE(current.left(), groups.first()->geometry().left());
            } else {
                QCOMPARE(current.top(), previous.top());
                QVERIFY(current.left() > previous.right());
            }
        }
    }

    void shiftFrameOptionsOnEmptyAndFilledDays()
    {
        // Declared before the frame because the copy procedure holds a reference to it. Locals are
        // destroyed in reverse order, so the list outlives the frame that keeps the procedure.
        QList<TDataSet*> copied;
        auto* form = OpenWindow<TShiftMainForm>();
        form->acNewExecute();
        TShiftScheduleFrame* wednesday = form->frmSchedule(2);
        QCOMPARE(wednesday->lblTitle()->text(), QStringLiteral("Quarta-feira"));
        QCOMPARE(wednesday->popOptions()->actions().size(), 2);
        // A frame of its own with a recording copy procedure, over the same day list.
        auto* frame = TBaseFrame::Create<TShiftScheduleFrame>(nullptr, form->odsSchedule(2),
                                                              [&](TDataSet* ADataSet) { copied.append(ADataSet); });
        // The frame is created without a parent widget, so the unique_ptr has to delete it. The
        // day list it works on belongs to the form, and the form's own frame for Wednesday shows
        // the same rows.
        std::unique_ptr<TShiftScheduleFrame> owned(frame);
        // With an empty day the copy procedure must not be called at all. Once the day has rows,
        // one call is expected, carrying that day's dataset.
        frame->acCopyToExecute();
        frame->acClearExecute();
        QVERIFY(copied.isEmpty());
        QCOMPARE(form->odsSchedule(2)->RecordCount(), 0);
        AddInterval(form->odsSchedule(2), 13, 17);
        AddInterval(form->odsSchedule(2), 8, 12);
        frame->acCopyToExecute();
        QCOMPARE(copied, QList<TDataSet*>{form->odsSchedule(2)});
        // Enter walks the cells: start, finish, then the next row's start.
        QTableView* view = wednesday->grdSchedules()->View();
        view->setCurrentIndex(view->model()->index(0, 0));
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(view->currentIndex(), view->model()->index(0, 1));
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(view->currentIndex(), view->model()->index(1, 0));
        frame->acClearExecute();
        QCOMPARE(form->odsSchedule(2)->RecordCount(), 0);
    }

    // An interval's time typed in its cell: the typed text replaces the cell's, a time that does not exist
    // keeps the editor open with its mark, and Esc leaves the cell as it was.
    void shiftIntervalTimeTyped()
    {
        auto* form = OpenWindow<TShiftMainForm>();
        form->activateWindow();
        // QApplication::focusWidget() is how the cell editor is found below, and it returns a
        // widget only while a window of the application is active.
        QVERIFY(QTest::qWaitForWindowActive(form));
        form->acNewExecute();
        AddInterval(form->odsSchedule(2), 8, 12);
        QTableView* view = form->frmSchedule(2)->grdSchedules()->View();
        // The day has a single row, so a changed start time cannot move it to another place and
        // this index serves for the whole test.
        const QModelIndex start = view->model()->index(0, 0);
        view->setFocus();
        view->setCurrentIndex(start);
        QTest::keyClick(view, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("08:00"));
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        // Typed without the colon, which the editor puts in by itself: 0730 is taken over as
        // 07:30.
        QTest::keyClicks(editor, QStringLiteral("0730"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(start.data().toString(), QStringLiteral("07:30"));
        QCOMPARE(Intervals(form->odsSchedule(2)), QStringLiteral("07:30-12:00"));

        view->setCurrentIndex(start);
        QTest::keyClick(view, Qt::Key_F2);
        editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        // There is no hour 25, so Return must not take the text over. The focus is compared with
        // the same editor to show that it was not closed and opened anew.
        QTest::keyClicks(editor, QStringLiteral("25:10"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), editor); // still editing, marked
        QVERIFY(editor->property("validationError").toBool());
        QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(start.data().toString(), QStringLiteral("07:30"));
        QCOMPARE(Intervals(form->odsSchedule(2)), QStringLiteral("07:30-12:00"));
    }

    // Midnight has two forms here: an empty time in the dataset, and the text 00:00:00 in the
    // request and in storage. The shift is loaded, changed on other days, saved and loaded again,
    // so such an interval has to survive the conversion in both directions.
    void shiftIsSavedWithItsSevenListsAndMidnightTravelsAsATime()
    {
        DeleteAll(&TShiftDto::staticMetaObject);
        // The seed returns the record as stored, including the Slug and Id that the test did not
        // give. Monday's two intervals are seeded with the later one first, so the order by start
        // time becomes visible after loading.
        const QJsonObject stored = Server().Seed(
            Tenant(), QStringLiteral("TShiftDto"),
            QJsonObject{{QStringLiteral("Title"), QStringLiteral("Turno C (noite)")},
                        {QStringLiteral("Efficiency"), 85.0},
                        {QStringLiteral("SchedulesMon"),
                         QJsonArray{QJsonObject{{QStringLiteral("StartTime"), QStringLiteral("04:00:00")},
                                                {QStringLiteral("FinishTime"), QStringLiteral("06:00:00")}},
                                    QJsonObject{{QStringLiteral("StartTime"), QStringLiteral("00:00:00")},
                                                {QStringLiteral("FinishTime"), QStringLiteral("03:30:00")}}}},
                        {QStringLiteral("SchedulesSun"),
                         QJsonArray{QJsonObject{{QStringLiteral("StartTime"), QStringLiteral("22:00:00")},
                                                {QStringLiteral("FinishTime"), QStringLiteral("00:00:00")}}}}});
        const QString slug = stored[QStringLiteral("Slug")].toString();
        auto* form = OpenWindow<TShiftMainForm>();
        form->OpenForFindBySlug(slug);
        QVERIFY(Settle([&] { return !form->IsLocked() && !form->odsMaster()->IsEmpty(); }));
        // Midnight loads as an empty time and shows as 00:00, first by start time.
        QCOMPARE(Intervals(form->odsSchedule(0)), QStringLiteral("null-03:30 04:00-06:00"));
        // The cell's text is checked separately because Intervals reads the raw value and says
        // null, while the user has to see 00:00.
        TDataSetGrid* grid = form->frmSchedule(0)->grdSchedules();
        QCOMPARE(grid->View()->model()->index(0, 0).data().toString(), QStringLiteral("00:00"));
        QCOMPARE(form->ctEfficiency()->text(), QStringLiteral("85"));

        form->acEditExecute();
        // One insert on Thursday and one delete on Sunday, with Monday left alone. The change log
        // has to name these two in the order of the days and the shift itself last, without an
        // entry for Monday.
        AddInterval(form->odsSchedule(3), 8, 12);
        form->odsSchedule(6)->First();
        form->odsSchedule(6)->Delete();
        Server().ClearRequests();
        form->acSaveExecute();
        QVERIFY(Settle([&] { return !form->IsLocked(); }));
        const QList<TReceivedRequest> puts = Server().Requests(QStringLiteral("PUT"), QStringLiteral(".*"));
        QCOMPARE(puts.size(), 1);
        QCOMPARE(puts.first().Path, QStringLiteral("/dtos/tshiftdto/%1").arg(slug));
        const QJsonObject body = puts.first().JsonBody();
        const QJsonObject sent = body[QStringLiteral("ChangeObj")].toObject();
        // Monday was not edited but is sent all the same, because the body carries the whole
        // shift. Its first interval is the one starting at midnight, written as a time and not as
        // an empty value.
        const QJsonObject midnight = sent[QStringLiteral("SchedulesMon")].toArray().first().toObject();
        QCOMPARE(midnight[QStringLiteral("StartTime")].toString(), QStringLiteral("00:00:00"));
        QCOMPARE(midnight[QStringLiteral("FinishTime")].toString(), QStringLiteral("03:30:00"));
        // The day is given by the name of the list, SchedulesMon, and is not repeated inside the
        // interval.
        QVERIFY(!midnight.contains(QStringLiteral("DayOfTheWeek")));
        const QJsonArray thursday = sent[QStringLiteral("SchedulesThu")].toArray();
        QCOMPARE(thursday.size(), 1);
        QCOMPARE(thursday.first()[QStringLiteral("StartTime")].toString(), QStringLiteral("08:00:00"));
        // The test did not set ShiftId: the new interval received the Id of its shift on its own.
        QCOMPARE(thursday.first()[QStringLiteral("ShiftId")].toInt(), stored[QStringLiteral("Id")].toInt());
        QCOMPARE(sent[QStringLiteral("SchedulesSun")].toArray().size(), 0);
        QStringList logs;
        for (const QJsonValue log : body[QStringLiteral("ChangeLogs")].toArray())
            logs.append(log[QStringLiteral("DtoClass")].toString() + QLatin1Char(' ')
                        + log[QStringLiteral("DtoChange")].toString());
        QCOMPARE(logs,
                 (QStringList{QStringLiteral("TShiftScheduleThuDto Inserted"),
                              QStringLiteral("TShiftScheduleSunDto Deleted"), QStringLiteral("TShiftDto Updated")}));
        // The reloaded record: midnight is still a stored interval.
        QCOMPARE(Intervals(form->odsSchedule(0)), QStringLiteral("null-03:30 04:00-06:00"));
        QCOMPARE(Intervals(form->odsSchedule(3)), QStringLiteral("08:00-12:00"));
    }

    // The two lists treat inactive shifts differently. The dataset pick list sends an empty query
    // and gets all three shifts, inactive ones marked as such, while the search window starts with
    // the two active ones.
    void shiftPickListAndSearch()
    {
        DeleteAll(&TShiftDto::staticMetaObject);
        // Seeding bypasses the shift window, whose editor stops at 100. A value of 1234 brings the
        // thousands point into the displayed text.
        Server().Seed(
            Tenant(), QStringLiteral("TShiftDto"),
            QJsonObject{{QStringLiteral("Title"), QStringLiteral("Turno B")}, {QStringLiteral("Efficiency"), 1234.0}});
        Server().Seed(Tenant(), QStringLiteral("TShiftDto"),
                      QJsonObject{{QStringLiteral("Title"), QStringLiteral("Turno A")},
                                  {QStringLiteral("Efficiency"), 92.0},
                                  {QStringLiteral("Inactive"), true}});
        Server().Seed(
            Tenant(), QStringLiteral("TShiftDto"),
            QJsonObject{{QStringLiteral("Title"), QStringLiteral("Turno C")}, {QStringLiteral("Efficiency"), 88.5}});
        Server().ClearRequests();
        TDataSet dataSet;
        dataSet.AddFieldDef(QStringLiteral("Id"), ftInteger);
        dataSet.AddFieldDef(QStringLiteral("Title"), ftString, 50);
        dataSet.AddFieldDef(QStringLiteral("Inactive"), ftBoolean);
        dataSet.CreateDataSet();
        TShiftUtils::DrawShiftList(&dataSet);
        QVERIFY(Settle([&] { return dataSet.RecordCount() == 3; }));
        // Turno A was seeded second and stands in the second row, so the dataset is not sorted by
        // title.
        QCOMPARE(dataSet.RowAt(1).AsString(QStringLiteral("Title")), QStringLiteral("Turno A"));
        QVERIFY(dataSet.RowAt(1).AsBoolean(QStringLiteral("Inactive")));
        QCOMPARE(Server().Requests().size(), 1);
        QCOMPARE(Server().LastRequest().Path, QStringLiteral("/dtos/tshiftdto"));
        QVERIFY(Server().LastRequest().RawQuery.isEmpty());

        auto* search = OpenWindow<TShiftSearchForm>();
        QVERIFY(Settle([&] { return search->odsRecords()->RecordCount() == 2; })); // inactive left out
        // The efficiency as it is stored, as the shift window shows it: whole percents without decimals.
        const int column = search->GridModel()->ColumnOfField(QStringLiteral("Efficiency"));
        QStringList shown;
        for (int row = 0; row < search->GridModel()->rowCount(); ++row)
            shown.append(search->GridModel()->index(row, column).data().toString());
        // Sorting makes the comparison independent of the row order. As texts, 1.234 comes before
        // 88,5.
        shown.sort();
        QCOMPARE(shown, (QStringList{QStringLiteral("1.234 %"), QStringLiteral("88,5 %")}));
    }

    // ---- employees

    void employeePasswordRules_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<bool>("passwordValid");
        QTest::addColumn<bool>("confirmationValid");
        // Two empty texts are equal, yet the confirmation is refused along with the password.
        // Equality is therefore not the whole rule for it, and the row with blanks shows the same.
        QTest::newRow("both empty") << ""
                                    << "" << false << false;
        QTest::newRow("blanks only") << "   "
                                     << "   " << false << false;
        QTest::newRow("equal") << "Segredo1"
                               << "Segredo1" << true << true;
        QTest::newRow("confirmation empty") << "Segredo1"
                                            << "" << true << false;
        // The confirmation must be the very same text: letter case and blanks count.
        QTest::newRow("other letter case") << "Segredo1"
                                           << "segredo1" << true << false;
        QTest::newRow("blank around the confirmation") << "Segredo1"
                                                       << " Segredo1 " << true << false;
        // Blanks alone are no password, but a blank next to other characters belongs to it and is
        // not trimmed, as long as both fields have it.
        QTest::newRow("blank kept in both") << " Segredo1"
                                            << " Segredo1" << true << true;
    }

    // Both rules are static functions and need no dialog. An empty result means the text is
    // accepted; otherwise the result is the message itself.
    void employeePasswordRules()
    {
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(bool, passwordValid);
        QFETCH(bool, confirmationValid);
        QCOMPARE(TEmployeePasswordForm::NewPasswordError(password).isEmpty(), passwordValid);
        if (!passwordValid)
            QCOMPARE(TEmployeePasswordForm::NewPasswordError(password),
                     QString::fromUtf8("Necessário informar a nova senha!"));
        QCOMPARE(TEmployeePasswordForm::ConfirmationError(password, confirmation).isEmpty(), confirmationValid);
        if (!confirmationValid)
            QCOMPARE(TEmployeePasswordForm::ConfirmationError(password, confirmation),
                     QString::fromUtf8("A confirmação da nova senha não confere!"));
    }

    // The dialog opens with the focus in "Nova senha"; typed in Tab order, Enter confirms and sends.
    void employeePasswordDialogByKeyboard()
    {
        const QJsonObject employee = Server().Seed(Tenant(), QStringLiteral("TEmployeeDto"),
                                                   QJsonObject{{QStringLiteral("FirstName"), QStringLiteral("Ana")}});
        const int id = employee[QStringLiteral("Id")].toInt();
        std::unique_ptr<TEmployeePasswordForm> dialog(TBaseForm::Create<TEmployeePasswordForm>(nullptr, id));
        dialog->show();
        dialog->activateWindow();
        // The checks of the focus below need an active window, since focusWidget() returns null
        // without one.
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        QCOMPARE(QApplication::focusWidget(), dialog->ctNewPassword());
        QTest::keyClicks(dialog->ctNewPassword(), QStringLiteral("Segredo 2"));
        QTest::keyClick(dialog->ctNewPassword(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog->ctConfirmPassword());
        QTest::keyClicks(dialog->ctConfirmPassword(), QStringLiteral("Segredo 2"));
        Server().ClearRequests();
        QTest::keyClick(dialog->ctConfirmPassword(), Qt::Key_Return);
        QVERIFY(Settle([&] { return dialog->ModalResult() == mrOk; }));
        const QList<TReceivedRequest> puts = Server().Requests(QStringLiteral("PUT"), QStringLiteral(".*"));
        QCOMPARE(puts.size(), 1);
        // The request carries the password as Base64 of its bytes, so it is decoded before the
        // comparison. The blank inside it has to arrive unchanged.
        QCOMPARE(QByteArray::fromBase64(puts.first().JsonBody()[QStringLiteral("NewPassword")].toString().toLatin1()),
                 QByteArray("Segredo 2"));
    }

    // Makes three attempts in one and the same dialog: refused for a differing confirmation,
    // failed on the server, and accepted. Using one instance shows that what was typed is still
    // there after a failure.
    void employeePasswordDialogSendsThePasswordAsTyped()
    {
        const QJsonObject employee = Server().Seed(Tenant(), QStringLiteral("TEmployeeDto"),
                                                   QJsonObject{{QStringLiteral("FirstName"), QStringLiteral("Ana")}});
        const int id = employee[QStringLiteral("Id")].toInt();
        std::unique_ptr<TEmployeePasswordForm> dialog(TBaseForm::Create<TEmployeePasswordForm>(nullptr, id));
        QCOMPARE(dialog->ctNewPassword()->echoMode(), QLineEdit::Password);
        QVERIFY(dialog->ValidationErrorsShown());
        dialog->ctNewPassword()->setText(QStringLiteral("Segredo 1"));
        dialog->ctConfirmPassword()->setText(QStringLiteral("segredo 1"));
        dialog->acOkExecute();
        // The log has been empty since init: neither the seeding nor the creation of the dialog
        // sends a request, so no clearing is needed before this check.
        QCOMPARE(Server().Requests().size(), 0); // refused before anything is sent
        QCOMPARE(dialog->EditError(dialog->ctConfirmPassword()),
                 QString::fromUtf8("A confirmação da nova senha não confere!"));

        // A failure keeps the dialog open with what was typed.
        dialog->ctConfirmPassword()->setText(QStringLiteral("Segredo 1"));
        // The scripted error answers one PUT. The third attempt below then gets the server's
        // regular answer, status 204.
        Server().ScriptNext(QStringLiteral("PUT"), QStringLiteral("/employees/password"), TScriptedAnswer::Error(500));
        TUiTestEnvironment::ClearHandledExceptions();
        dialog->acOkExecute();
        // The recorded exception shows that the failure has been dealt with, the released lock
        // that the dialog can be used again. The attempt after this one needs both.
        QVERIFY(Settle([&] { return !dialog->IsLocked() && !TUiTestEnvironment::HandledExceptions().isEmpty(); }));
        QCOMPARE(dialog->ModalResult(), int(mrNone));
        QCOMPARE(dialog->ctNewPassword()->text(), QStringLiteral("Segredo 1"));

        Server().ClearRequests();
        dialog->acOkExecute();
        QVERIFY(Settle([&] { return dialog->ModalResult() == mrOk; }));
        const QList<TReceivedRequest> puts = Server().Requests(QStringLiteral("PUT"), QStringLiteral(".*"));
        QCOMPARE(puts.size(), 1);
        QCOMPARE(puts.first().Path, QStringLiteral("/employees/password"));
        QCOMPARE(puts.first().Header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(puts.first().JsonBody()[QStringLiteral("EmployeeId")].toInt(), id);
        QCOMPARE(QByteArray::fromBase64(puts.first().JsonBody()[QStringLiteral("NewPassword")].toString().toLatin1()),
                 QByteArray("Segredo 1"));
        QCOMPARE(puts.first().Status, 204);
    }

    void employeeUserNameFollowsTheEmail_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("emailValid");
        // The user name is the part of the address before the at sign. It is filled in while a
        // record is inserted or edited, and a name already entered is kept, as the next row shows.
        QTest::newRow("new, valid address") << int(dsInsert) << "ana.silva@vorlan.com"
                                            << ""
                                            << "ana.silva" << true;
        QTest::newRow("user name already there") << int(dsInsert) << "ana.silva@vorlan.com"
                                                 << "aninha"
                                                 << "aninha" << true;
        // Without an at sign there is no part to take, so the user name stays empty.
        QTest::newRow("edited, invalid without at sign") << int(dsEdit) << "ana.vorlan.com"
                                                         << ""
                                                         << "" << false;
        // Filling in the name does not depend on the address being valid: ana@vorlan is refused
        // for want of a dot, and ana is taken over all the same.
        QTest::newRow("edited, invalid with at sign") << int(dsEdit) << "ana@vorlan"
                                                      << ""
                                                      << "ana" << false;
        QTest::newRow("blank address") << int(dsInsert) << "   "
                                       << ""
                                       << "" << false;
        // The address is valid and the user name empty, but the record is not being edited, so
        // nothing may be written to it.
        QTest::newRow("browsing: nothing changes") << int(dsBrowse) << "ana@vorlan.com"
                                                   << ""
                                                   << "" << true;
    }

    void employeeUserNameFollowsTheEmail()
    {
        QFETCH(int, state);
        QFETCH(QString, email);
        QFETCH(QString, userName);
        QFETCH(QString, expected);
        QFETCH(bool, emailValid);
        auto* form = OpenWindow<TEmployeeMainForm>();
        TEmployeeDto employee;
        employee.FFirstName = QStringLiteral("Ana");
        employee.FEmail = email;
        employee.FUsername = userName;
        if (state == dsInsert) {
            form->acNewExecute();
            form->odsMaster()->FieldByName(QStringLiteral("FirstName")).SetAsString(QStringLiteral("Ana"));
            form->odsMaster()->FieldByName(QStringLiteral("Email")).SetAsString(email);
            form->odsMaster()->FieldByName(QStringLiteral("Username")).SetAsString(userName);
        } else {
            // SetObject shows a record without asking the server and leaves the dataset browsing.
            // Edit then changes the state alone, so the address is there from the start and not
            // set during the edit.
            form->odsMaster()->SetObject(&employee);
            if (state == dsEdit)
                form->odsMaster()->Edit();
        }
        QCOMPARE(int(form->odsMaster()->State()), state);
        // The validation judges the address and also fills in the user name, so it has to run
        // before the user name is compared.
        QCOMPARE(form->ValidateEdits(), emailValid);
        QCOMPARE(form->odsMaster()->FieldByName(QStringLiteral("Username")).AsString(), expected);
        QCOMPARE(form->EditError(form->ctEmail()),
                 emailValid ? QString() : QString::fromUtf8("Informe um e-mail válido para o colaborador."));
        QCOMPARE(form->EditError(form->ctFirstName()), QString());
    }

    void employeeUserNameIsFilledWhenTheEmailEditorIsLeft()
    {
        auto* form = OpenWindow<TEmployeeMainForm>();
        form->acNewExecute();
        form->ctEmail()->setFocus();
        QTest::keyClicks(form->ctEmail(), QStringLiteral("rafa@vorlan.com"));
        // QLineEdit sends this signal when it loses the focus or Return is pressed. Emitting it
        // directly makes the test independent of an active window. The address has to reach the
        // dataset, and the part before the at sign has to appear in the user name editor.
        emit form->ctEmail()->editingFinished();
        QCOMPARE(form->odsMaster()->FieldByName(QStringLiteral("Email")).AsString(), QStringLiteral("rafa@vorlan.com"));
        QCOMPARE(form->ctUsername()->text(), QStringLiteral("rafa"));
    }

    void employeeActionsAreOfferedWhileBrowsing_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("resourcesVisible");
        QTest::addColumn<bool>("passwordVisible");
        // The job resources need a record that is being browsed. The password action needs only
        // that nothing is being inserted or edited, so it is also there in an empty window.
        QTest::newRow("browsing a record") << "record" << true << true;
        QTest::newRow("empty window") << "empty" << false << true;
        QTest::newRow("editing") << "edit" << false << false;
        QTest::newRow("inserting") << "insert" << false << false;
    }

    void employeeActionsAreOfferedWhileBrowsing()
    {
        QFETCH(QString, situation);
        QFETCH(bool, resourcesVisible);
        QFETCH(bool, passwordVisible);
        auto* form = OpenWindow<TEmployeeMainForm>();
        TEmployeeDto employee;
        employee.FFirstName = QStringLiteral("Ana");
        if (situation != QLatin1String("empty") && situation != QLatin1String("insert"))
            form->odsMaster()->SetObject(&employee);
        if (situation == QLatin1String("edit"))
            form->odsMaster()->Edit();
        if (situation == QLatin1String("insert"))
            form->acNewExecute();
        form->UnlockForm(); // brings the toolbar up to date once more
        QCOMPARE(form->acJobResources()->isVisible(), resourcesVisible);
        QCOMPARE(form->acJobResources()->isEnabled(), resourcesVisible);
        QCOMPARE(form->acPassword()->isVisible(), passwordVisible);
        QCOMPARE(form->acPassword()->isEnabled(), passwordVisible);
        // Printing is expected in all four situations, so these checks do not look at the row.
        QVERIFY(form->FCanDoPrint);
        QVERIFY(form->popPrint()->actions().contains(form->acPrintList()));
    }

    // Follows the selection through showing and hiding, clearing, a double click, selecting all
    // and toggling, and then through the save. The bulk actions work on the cards shown; a hidden
    // inactive resource keeps its mark throughout, and the save must not drop it.
    void employeeJobResourceDialogKeepsHiddenSelections()
    {
        DeleteAll(&TJobResourceDto::staticMetaObject);
        const auto resource = [&](const char* AName, bool AInactive, const char* AMainType) {
            QJsonArray types;
            // With a null type the resource gets an empty list of job types instead of a single
            // main type.
            if (AMainType)
                types.append(QJsonObject{{QStringLiteral("JobTypeId"), 7},
                                         {QStringLiteral("JobTypeName"), QString::fromUtf8(AMainType)},
                                         {QStringLiteral("MainType"), true}});
            return Server()
                .Seed(Tenant(), QStringLiteral("TJobResourceDto"),
                      QJsonObject{{QStringLiteral("Name"), QString::fromUtf8(AName)},
                                  {QStringLiteral("Inactive"), AInactive},
                                  {QStringLiteral("JobTypes"), types}})[QStringLiteral("Id")]
                .toInt();
        };
        // The comparisons below list the Ids in ascending order, which is the order of these four
        // calls: lathe, old press, welder, mill. Changing the order of the calls means changing
        // those expectations.
        const int lathe = resource("Torno 01", false, "Usinagem");
        const int oldPress = resource("Prensa antiga", true, "Estampagem");
        const int welder = resource("Solda 02", false, nullptr);
        const int mill = resource("Fresa 03", false, "Usinagem");
        const QJsonObject stored =
            Server().Seed(Tenant(), QStringLiteral("TEmployeeDto"),
                          QJsonObject{{QStringLiteral("FirstName"), QStringLiteral("Ana")},
                                      {QStringLiteral("LastName"), QStringLiteral("Silva")},
                                      {QStringLiteral("NickName"), QStringLiteral("<img src=x>")}});
        // A client-side copy of the stored employee with the slug and the names. The path of the
        // dialog's requests is made from the slug, and its title from the names.
        TEmployeeDto employee;
        employee.SetSlug(stored[QStringLiteral("Slug")].toString());
        employee.FFirstName = QStringLiteral("Ana");
        employee.FLastName = QStringLiteral("Silva");
        employee.FNickName = QStringLiteral("<img src=x>");
        // The employee works on the mill and on the inactive press.
        for (const int id : {mill, oldPress})
            Server().Seed(Tenant(), QStringLiteral("TEmployeeJobResourceDto"),
                          QJsonObject{{QStringLiteral("EmployeeId"), stored[QStringLiteral("Id")]},
                                      {QStringLiteral("JobResourceId"), id}});
        Server().ClearRequests();

        std::unique_ptr<TEmployeeJobResourceSelectDialog> dialog(
            TBaseForm::Create<TEmployeeJobResourceSelectDialog>(&employee));
        dialog->show();
        QVERIFY(Settle([&] { return !dialog->IsLocked(); }));
        QCOMPARE(Server().Requests().first().Path, QStringLiteral("/employees/jobresources/%1").arg(employee.Slug()));
        // The typed name is shown as text, never as markup.
        QVERIFY(dialog->lblTitle()->text().contains(QStringLiteral("<b>&lt;img src=x&gt; (Ana Silva)</b>")));
        // Inactive resources hidden; cards by Id; a missing picture gets the empty one.
        TDataSet* rows = dialog->cdsJobResources();
        // Four resources are stored and the inactive press is filtered out, which leaves the
        // lathe, the welder and the mill in rows 0, 1 and 2.
        QCOMPARE(rows->RecordCount(), 3);
        QCOMPARE(rows->RowAt(0).AsInteger(QStringLiteral("Id")), lathe);
        QCOMPARE(rows->RowAt(0).AsString(QStringLiteral("DisplayName")), QStringLiteral("[B]Usinagem[/B]\r\nTorno 01"));
        QCOMPARE(rows->RowAt(0).Value(QStringLiteral("Picture")).toByteArray(),
                 TResourceUtils::ReadResource(QStringLiteral("IM_EMPTY_JOBRESOURCE_88")));
        QCOMPARE(dialog->grdCards()->model()->rowCount(), 3);
        dialog->ctSelectInactiveRecords()->setChecked(true);
        QCOMPARE(rows->RecordCount(), 4);
        dialog->ctSelectInactiveRecords()->setChecked(false);
        // The press is hidden again at this point, yet its Id is in the list, so SelectedIds looks
        // past the filter. It also goes by Id: the mill was linked first and comes last.
        QCOMPARE(dialog->SelectedIds(), (QList<int>{oldPress, mill}));

        // "Limpar seleção" clears the cards shown; the hidden press stays selected.
        dialog->acClearSelectionExecute();
        QCOMPARE(dialog->SelectedIds(), QList<int>{oldPress});
        // A double click on the welder's card selects it.
        rows->Locate(QStringLiteral("Id"), welder);
        // Locate moves the current row of the dataset, and the current card follows it. With the
        // press hidden, the welder is the second card, row 1.
        const QModelIndex welderCard = dialog->grdCards()->currentIndex();
        QCOMPARE(welderCard.row(), 1);
        emit dialog->grdCards()->doubleClicked(welderCard);
        QCOMPARE(dialog->SelectedIds(), (QList<int>{oldPress, welder}));
        dialog->acSelectAllExecute();
        // The three cards shown are now selected, and the press is there because it has kept the
        // mark it came with.
        QCOMPARE(dialog->SelectedIds(), (QList<int>{lathe, oldPress, welder, mill}));
        // Takes the lathe out again, so that the saved list differs from a plain selection of
        // everything: press, welder and mill remain.
        rows->Locate(QStringLiteral("Id"), lathe);
        dialog->ToggleCurrent();

        Server().ClearRequests();
        dialog->acOkExecute();
        QVERIFY(Settle([&] { return dialog->ModalResult() == mrOk; }));
        const QList<TReceivedRequest> puts = Server().Requests(QStringLiteral("PUT"), QStringLiteral(".*"));
        QCOMPARE(puts.size(), 1);
        QCOMPARE(puts.first().Path, QStringLiteral("/employees/jobresources/%1").arg(employee.Slug()));
        // The request carries the complete new list and not the differences: the press and the
        // mill were linked before, the welder is new, and all three are sent.
        QCOMPARE(puts.first().JsonBody()[QStringLiteral("JobResourceIds")].toArray(),
                 (QJsonArray{oldPress, welder, mill}));
        // The server now links exactly those.
        const std::unique_ptr<TObjectList<TEmployeeJobResourceSelectDto>> after =
            TEmployeeJobResourceController::SelectJobResourceList(employee.Slug());
        // Reads the links back from the server independently of the dialog. The entries carry
        // their own selected mark, so the list is filtered by it before the comparison.
        QList<int> linked;
        for (qsizetype i = 0; i < after->Count(); ++i)
            if (after->Items(i)->FSelected)
                linked.append(after->Items(i)->FId);
        QCOMPARE(linked, (QList<int>{oldPress, welder, mill}));
    }

    // The employee's names in bold as typed: a missing nickname leaves the full name alone, and brackets of
    // the label markup in a name are text, not marks.
    void employeeJobResourceDialogTitle_data()
    {
        QTest::addColumn<QString>("nickName");
        QTest::addColumn<QString>("bold");
        // With no nickname its place stays empty, while the blank in front of the parenthesis
        // remains. This is why the bold part begins with a blank.
        QTest::newRow("no nickname") << QString() << QStringLiteral("<b> (Rafael Lima)</b>");
        QTest::newRow("marks in the nickname")
            << QStringLiteral("[I]Rafa[/B]") << QStringLiteral("<b>[I]Rafa[/B] (Rafael Lima)</b>");
    }

    // The title comes from the employee object and is there as soon as the dialog is created, so
    // it is checked before the wait. The request for the list is answered with 404; the dialog
    // then has to be unlocked and empty, with one exception handled.
    void employeeJobResourceDialogTitle()
    {
        QFETCH(QString, nickName);
        QFETCH(QString, bold);
        TEmployeeDto employee;
        employee.FFirstName = QStringLiteral("Rafael");
        employee.FLastName = QStringLiteral("Lima");
        employee.FNickName = nickName;
        Server().ScriptNext(QStringLiteral("GET"), QStringLiteral("/employees/jobresources/.*"),
                            TScriptedAnswer::Error(404));
        TUiTestEnvironment::ClearHandledExceptions();
        std::unique_ptr<TEmployeeJobResourceSelectDialog> dialog(
            TBaseForm::Create<TEmployeeJobResourceSelectDialog>(&employee));
        QVERIFY2(dialog->lblTitle()->text().contains(bold), qPrintable(dialog->lblTitle()->text()));
        QVERIFY(Settle([&] { return !dialog->IsLocked(); }));
        QCOMPARE(dialog->cdsJobResources()->RecordCount(), 0);
        QCOMPARE(TUiTestEnvironment::HandledExceptions().size(), 1);
    }

    // The dialog belongs to the main window, the holder of the tabbed area: centred on it, closed with it.
    void employeeJobResourceDialogBelongsToTheMainWindow()
    {
        const QJsonObject stored = Server().Seed(Tenant(), QStringLiteral("TEmployeeDto"),
                                                 QJsonObject{{QStringLiteral("FirstName"), QStringLiteral("Ana")}});
        // A plain widget holding a QMdiArea plays the part of the main window. The area and the
        // layout belong to it and are deleted together with it.
        QWidget mainWindow;
        mainWindow.setWindowTitle(QStringLiteral("Vorlan Win"));
        auto* area = new QMdiArea(&mainWindow);
        auto* layout = new QVBoxLayout(&mainWindow);
        layout->addWidget(area);
        mainWindow.setGeometry(mainWindow.screen()->availableGeometry().adjusted(10, 10, -10, -10));
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        TBaseMdiChildForm::SetMdiArea(area);
        // The area is set for the whole class of windows, not for one of them, so it would still
        // be in place for later tests. The guard takes it back on every way out, including the
        // early return of a failed check, and runs before mainWindow and its area are destroyed.
        const auto leaveArea = qScopeGuard([] { TBaseMdiChildForm::SetMdiArea(nullptr); });

        auto* form = OpenWindow<TEmployeeMainForm>();
        // Inside the area the form is no window of its own, so window() leads to the main window.
        // The dialog has to get that one as its parent.
        QCOMPARE(form->window(), &mainWindow);
        TEmployeeDto employee;
        employee.SetSlug(stored[QStringLiteral("Slug")].toString());
        employee.FFirstName = QStringLiteral("Ana");
        form->odsMaster()->SetObject(&employee);
        form->UnlockForm();                // brings the toolbar up to date once more
        QCoreApplication::processEvents(); // the toolbar lays its buttons out
        QWidget* button = form->ToolbarPanel()->widgetForAction(form->acJobResources());
        QVERIFY(button && button->isVisible() && button->isEnabled());

        // The QPointer becomes null when the dialog is deleted, which the check after the click
        // makes use of. Parent and position are copied while the dialog is open, because it cannot
        // be asked afterwards.
        QPointer<TEmployeeJobResourceSelectDialog> seen;
        QWidget* owner = nullptr;
        QRect placed;
        // Set up before the click, because the click comes back only after the dialog has run. The
        // callback waits for the list, takes its notes and closes the dialog, which lets the click
        // return.
        WhenShown<TEmployeeJobResourceSelectDialog>([&](TEmployeeJobResourceSelectDialog* ADialog) {
            seen = ADialog;
            owner = ADialog->parentWidget();
            QVERIFY(WaitUntil([&] { return !ADialog->IsLocked(); }));
            placed = ADialog->frameGeometry();
            ADialog->close();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(seen.isNull()); // freed after its run
        QCOMPARE(owner, &mainWindow);
        // Centred on it, as far as the screen lets it: a dialog wider than the screen keeps its left edge on it.
        const QPoint offset = placed.center() - mainWindow.frameGeometry().center();
        const QRect screen = mainWindow.screen()->availableGeometry();
        // QRect::center() works in whole pixels, so a difference of up to 2 is accepted. The
        // vertical position is checked in any case, the horizontal one only if the dialog fits the
        // width of the screen.
        QVERIFY2(std::abs(offset.y()) <= 2, qPrintable(QString::number(offset.y())));
        if (placed.width() <= screen.width())
            QVERIFY2(std::abs(offset.x()) <= 2, qPrintable(QString::number(offset.x())));
        else
            QCOMPARE(placed.left(), screen.left());
    }

    // Of the three employees seeded, Id 1 is excluded by the criterion Id Different 1 and Id 3 by
    // Inactive Equal False. Ana with Id 2 remains and has to arrive as the single row of the
    // report module.
    void employeePrintListLeavesOutInactiveEmployeesAndTheBuiltInOne()
    {
        DeleteAll(&TEmployeeDto::staticMetaObject);
        Server().Seed(Tenant(), QStringLiteral("TEmployeeDto"),
                      QJsonObject{{QStringLiteral("Id"), 1}, {QStringLiteral("FirstName"), QStringLiteral("Admin")}});
        Server().Seed(Tenant(), QStringLiteral("TEmployeeDto"),
                      QJsonObject{{QStringLiteral("Id"), 2}, {QStringLiteral("FirstName"), QStringLiteral("Ana")}});
        Server().Seed(Tenant(), QStringLiteral("TEmployeeDto"),
                      QJsonObject{{QStringLiteral("Id"), 3},
                                  {QStringLiteral("FirstName"), QStringLiteral("Inativo")},
                                  {QStringLiteral("Inactive"), true}});
        auto* form = OpenWindow<TEmployeeMainForm>();
        QCOMPARE(form->popPrint()->actions(), QList<QAction*>{form->acPrintList()});
        QCOMPARE(form->acPrintList()->text(), QStringLiteral("Imprimir listagem"));
        Server().ClearRequests();
        // Static and without a wait: the answer is part of the returned data, so the request log
        // can be read right away.
        const TReportData data = TEmployeeMainForm::PrintListData();
        const QList<TReceivedRequest> requests = Server().Requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().Path, QStringLiteral("/dtos/temployeedto"));
        QCOMPARE(requests.first().WireParam("condition")[QStringLiteral("Logic")].toString(), QStringLiteral("IsAnd"));
        QCOMPARE(SentCriteria(requests.first()),
                 (QStringList{QStringLiteral("Inactive Equal False"), QStringLiteral("Id Different 1")}));
        // The report module's rows: the employees of the list, nothing else.
        const std::unique_ptr<TEmployeeReportModule> module = TBaseReportModule::Create<TEmployeeReportModule>(data);
        QCOMPARE(module->cdsEmployee()->RecordCount(), 1);
        QCOMPARE(module->cdsEmployee()->FieldByName(QStringLiteral("FirstName")).AsString(), QStringLiteral("Ana"));
        QCOMPARE(module->cdsEmployee()->FieldByName(QStringLiteral("Id")).AsInteger(), 2);
        // The dataset and the module are looked up here by their names as text, so renaming either
        // of them in the code has to be matched in these checks.
        QVERIFY(module->DataSets().contains(QStringLiteral("cdsEmployee")));
        QCOMPARE(TReportModuleRegistry::Find(QStringLiteral("TEmployeeReportModule")).ClassName(),
                 QStringLiteral("TEmployeeReportModule"));
    }

    void employeeSearchPutsTheEmptyPictureIntoMissingAvatars()
    {
        DeleteAll(&TEmployeeDto::staticMetaObject);
        Server().Seed(Tenant(), QStringLiteral("TEmployeeDto"),
                      QJsonObject{{QStringLiteral("FirstName"), QStringLiteral("Ana")},
                                  {QStringLiteral("LastName"), QStringLiteral("Silva")},
                                  {QStringLiteral("Username"), QStringLiteral("ana")}});
        auto* form = OpenWindow<TEmployeeSearchForm>();
        QVERIFY(Settle([&] { return form->odsRecords()->RecordCount() == 1; }));
        // The seed has no picture, so the bytes of the substitute have to be in the dataset's
        // field itself. The full name was not seeded either; it is put together from first and
        // last name.
        QCOMPARE(form->odsRecords()->FieldByName(QStringLiteral("Avatar")).AsBytes(),
                 TResourceUtils::ReadResource(QStringLiteral("IM_EMPTY_USER_88")));
        QCOMPARE(form->odsRecords()->FieldByName(QStringLiteral("FullName")).AsString(), QStringLiteral("Ana Silva"));
    }

    // ---- the windows' declarations

    void windowsDeclareFieldsOfTheirRecordClasses()
    {
        // Fields are tied to their record classes by name, which the compiler cannot check. This
        // test goes through the datasets of the listed windows and looks up their fields one by
        // one. A further window is covered once its class name is added to the list.
        const QStringList windows{QStringLiteral("TPartnerMainForm"),  QStringLiteral("TPartnerSearchForm"),
                                  QStringLiteral("TShiftMainForm"),    QStringLiteral("TShiftSearchForm"),
                                  QStringLiteral("TEmployeeMainForm"), QStringLiteral("TEmployeeSearchForm")};
        for (const QString& name : windows) {
            std::unique_ptr<TBaseForm> form(TFormRegistry::Create(name, nullptr));
            // The unique_ptr owns the form. A window with this attribute deletes itself on
            // closing, so it is switched off to leave one owner.
            form->setAttribute(Qt::WA_DeleteOnClose, false);
            QList<TObjectDataSet*> dataSets;
            // The cast tells the two kinds of window apart: a record window contributes its master
            // dataset and the nested ones, a search window its list of records. A window of
            // neither kind leaves the list empty and fails the next check under its name.
            if (auto* record = qobject_cast<TMainDtoMultiRecordBaseForm*>(form.get()))
                dataSets = QList<TObjectDataSet*>{record->odsMaster()} + record->NestedDataSets();
            else if (auto* search = qobject_cast<TMainDtoSearchRecordBaseForm*>(form.get()))
                dataSets = {search->odsRecords()};
            QVERIFY2(!dataSets.isEmpty(), qPrintable(name));
            // The search windows pair with their record windows by name.
            QVERIFY(TFormRegistry::IsRegistered(TMainDtoFunctions::SearchFormToMainForm(name)));
            for (TObjectDataSet* dataSet : dataSets) {
                // The dataset knows its record class by name. The registry entry for that name
                // supplies a factory, and the object it makes is searched for a property with the
                // name of each field.
                const TClassRegistry::TEntry* entry = TClassRegistry::Find(dataSet->ObjectClass());
                QVERIFY2(entry, qPrintable(name + QLatin1Char(' ') + dataSet->ObjectClass()));
                const std::unique_ptr<TJsonObject> object = entry->Factory();
                for (int i = 0; i < dataSet->FieldCount(); ++i)
                    QVERIFY2(TRttiUtils::PropertyExists(object.get(), dataSet->Fields(i)->FieldName()),
                             qPrintable(name + QLatin1Char('.') + dataSet->objectName() + QLatin1Char('.')
                                        + dataSet->Fields(i)->FieldName()));
                // A nested dataset is tied to its master through a field of its own, so that field
                // has to be among those declared for it.
                if (dataSet->Master())
                    QVERIFY(dataSet->FindField(dataSet->MasterField()));
            }
        }
    }
};

// Provides the program's entry point for this test class. The class uses Q_OBJECT inside a .cpp,
// so its generated meta-object code has to be included after it, or the program does not link.
VW_UI_TEST_MAIN(TestMasterDataPeople)
#include "tst_masterdata_people.moc"
