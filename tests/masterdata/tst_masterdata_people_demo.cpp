// The partner, shift and employee windows against the demo tenant of the test server, as a user works with
// them: a record of each kind created, changed and deleted through its window, and every window and dialog
// rendered in both skins to PNG files in the build tree (screenshots/) for a reviewer to look at.
#include "Business.Employee.Dto.h"
#include "Business.Employee.MainForm.h"
#include "Business.Employee.PasswordForm.h"
#include "Business.Employee.SearchForm.h"
#include "Business.EmployeeJobResource.SelectDialog.h"
#include "Business.Partner.MainForm.h"
#include "Business.Partner.SearchForm.h"
#include "Business.Shift.DialogForm.h"
#include "Business.Shift.MainForm.h"
#include "Business.Shift.ScheduleFrame.h"
#include "Business.Shift.SearchForm.h"
#include "Base.DataSetGrid.h"
#include "MasterData.Model.Registration.h"
#include "MasterData.Windows.Registration.h"
#include "TestSupport.DomainClient.h"
#include "TestSupport.UiTestMain.h"
#include "TestSupport.WindowTest.h"
#include "Ui.Registration.h"
#include "Zo.Dialogs.Snackbar.Impl.h"
#include "Zo.Framework.Registration.h"
#include "Zo.Skin.h"

#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>

#ifndef VW_SCREENSHOT_DIR
// Fallback for builds that do not define the macro. A definition passed in must be a quoted string
// literal, because initTestCase wraps it in QStringLiteral. This default is a relative path, so
// the pictures land under the directory the test is run from.
#define VW_SCREENSHOT_DIR "screenshots"
#endif

// Qt Test runs the private slots in declaration order, between initTestCase and cleanupTestCase.
// They share one server and its data, so the create tests work on records they add themselves and
// remove again through Delete. Changes are made through the window's datasets, controls and
// actions, then checked against the records the server holds, not against what the window shows.
class TestMasterDataPeopleDemo : public TWindowTestBase
{
    Q_OBJECT

    static bool Settle(const std::function<bool()>& ACondition) { return WaitUntil(ACondition, 60000); }
    static constexpr const char* Tenant = "demo";

    // Started in initTestCase and stopped in cleanupTestCase; the record helpers below read
    // through its server, so they work only between those two calls.
    TDomainClientFixture FClient;
    QDir FDir;

    // Reads the stored records straight from the test server, bypassing the windows, so a check
    // made with it proves that a save really arrived.
    QList<QJsonObject> Records(const char* AClass)
    {
        return FClient.Server().Records(QLatin1String(Tenant), QLatin1String(AClass));
    }
    // Linear search by Id. When nothing matches, the result is an empty object whose fields read
    // as "", 0 or an empty array. A check for an empty array would therefore also pass on a
    // missing record, so pair it with one that expects a real value.
    QJsonObject RecordById(const char* AClass, int AId)
    {
        for (const QJsonObject& record : Records(AClass))
            if (record[QStringLiteral("Id")].toInt() == AId)
                return record;
        return {};
    }

    // Opens a window of type T and loads the record with the given slug. It returns once the
    // window is unlocked and its master dataset holds a record, so callers can read fields at
    // once.
    template <class T>
    T* OpenOn(const QString& ASlug)
    {
        T* form = OpenWindow<T>();
        form->OpenForFindBySlug(ASlug);
        // QVERIFY leaves the enclosing function with a plain return, which would not compile in a
        // function returning T*. The lambda gives it a void function to leave. A timeout is thus
        // recorded as a failure, but the form is still returned to the caller.
        [&] { QVERIFY(Settle([&] { return !form->IsLocked() && !form->odsMaster()->IsEmpty(); })); }();
        return form;
    }

    // Renders the widget once per skin. The name "partner-window" gives partner-window.png for
    // White and partner-window-dark.png for Dark.
    void Save(QWidget* AWidget, const QString& AName)
    {
        for (const TSkinNameEnum skin : {TSkinNameEnum::White, TSkinNameEnum::Dark}) {
            TSkin::SetCurrentSkin(skin);
            // Lets events queued by the skin change be handled before the widget is grabbed.
            QCoreApplication::processEvents();
            const QPixmap shot = AWidget->grab();
            QVERIFY(!shot.isNull());
            const QString suffix = skin == TSkinNameEnum::Dark ? QStringLiteral("-dark") : QString();
            QVERIFY(shot.save(FDir.filePath(AName + suffix + QStringLiteral(".png"))));
        }
        // The loop ends on Dark, so White is put back for the steps that follow.
        TSkin::SetCurrentSkin(TSkinNameEnum::White);
    }

    // Deletes the window's record (the question answered yes) and checks it is gone from the server.
    void Delete(TMainDtoMultiRecordBaseForm* AForm, const QString& AClass)
    {
        // Read before deleting, because the dataset is expected to be empty afterwards and could
        // no longer supply the slug.
        const QString slug = AForm->odsMaster()->FieldByName(QStringLiteral("Slug")).AsString();
        // The answer has to be queued before the action runs, since the question comes up during
        // acDeleteExecute. The text is the button caption, including its mnemonic ampersand.
        Dialogs().AnswerNext(QStringLiteral("&Sim"));
        AForm->acDeleteExecute();
        QVERIFY(Settle([&] { return !AForm->IsLocked(); }));
        QVERIFY(AForm->odsMaster()->IsEmpty());
        for (const QJsonObject& record : FClient.Server().Records(QLatin1String(Tenant), AClass))
            QVERIFY(record[QStringLiteral("Slug")].toString() != slug);
    }

private slots:
    void initTestCase()
    {
        // Creates missing parent directories too, and succeeds if the directory already exists.
        // Without it the later saves into FDir would fail.
        QDir().mkpath(QStringLiteral(VW_SCREENSHOT_DIR));
        FDir = QDir(QStringLiteral(VW_SCREENSHOT_DIR));
        FClient.StartDemo();
        RegisterFrameworkClasses();
        RegisterMasterDataModelClasses();
        RegisterUiClasses();
        RegisterMasterDataWindowsClasses();
        TDialogsSnackbar::SetTimes(0, 60000);
    }

    void cleanupTestCase() { FClient.Stop(); }

    void partnerWindows()
    {
        // Relies on the demo tenant holding at least one partner, since first() must not be called
        // on an empty list. The first one is expected to be a customer with exactly one address.
        auto* form = OpenOn<TPartnerMainForm>(Records("TPartnerDto").first()[QStringLiteral("Slug")].toString());
        QCOMPARE(form->odsAddress()->RecordCount(), 1);
        QVERIFY(form->ctCustomer()->isChecked());
        Save(form, QStringLiteral("partner-window"));
        form->acEditExecute();
        form->ctDocument()->clear();
        // QLineEdit emits editingFinished on Return or loss of focus, not on clear(), so the
        // signal is raised by hand to act like a user leaving the field.
        emit form->ctDocument()->editingFinished();
        form->acSaveExecute(); // refused: the document is required
        Save(form, QStringLiteral("partner-window-required-document"));
        // Drops the emptied document and ends the edit begun above.
        form->acCancelExecute();
        auto* search = OpenWindow<TPartnerSearchForm>();
        QVERIFY(Settle([&] { return !search->IsLocked() && search->odsRecords()->RecordCount() > 0; }));
        Save(search, QStringLiteral("partner-search"));
    }

    void partnerCreatedChangedAndDeleted()
    {
        auto* form = OpenWindow<TPartnerMainForm>();
        form->acNewExecute();
        form->odsMaster()->FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Fundição Vale Ltda"));
        form->odsMaster()->FieldByName(QStringLiteral("Document")).SetAsString(QStringLiteral("11222333000181"));
        // click() also emits clicked, as a real user's click does. This choice is what the
        // PartnerType check after the save looks for.
        form->ctSupplier()->click();
        form->grdAddress()->InsertRow();
        form->odsAddress()->FieldByName(QStringLiteral("ZipCode")).SetAsString(QStringLiteral("13010-000"));
        form->odsAddress()->FieldByName(QStringLiteral("Street")).SetAsString(QStringLiteral("Rua das Indústrias"));
        form->odsAddress()->FieldByName(QStringLiteral("CityName")).SetAsString(QStringLiteral("Campinas"));
        // The test sets just the city name; the id and the country must already be filled in from
        // it here, before anything is saved.
        QCOMPARE(form->odsAddress()->FieldByName(QStringLiteral("CityId")).AsInteger(), 3509502);
        QCOMPARE(form->odsAddress()->FieldByName(QStringLiteral("CountryName")).AsString(), QStringLiteral("Brasil"));
        form->acSaveExecute();
        // Waits for both conditions: the window unlocked and the master dataset back in browse
        // state, which marks the save as finished.
        QVERIFY(Settle([&] { return !form->IsLocked() && form->odsMaster()->State() == dsBrowse; }));
        const int id = form->odsMaster()->FieldByName(QStringLiteral("Id")).AsInteger();
        QCOMPARE(RecordById("TPartnerDto", id)[QStringLiteral("PartnerType")].toString(), QStringLiteral("Supplier"));

        form->acEditExecute();
        form->odsMaster()->FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Fundição Vale S.A."));
        // The address is a dataset of its own, so it is put into edit and posted separately before
        // the master record is saved.
        form->odsAddress()->Edit();
        form->odsAddress()->FieldByName(QStringLiteral("Number")).SetAsString(QStringLiteral("77"));
        form->odsAddress()->Post();
        form->acSaveExecute();
        QVERIFY(Settle([&] { return !form->IsLocked() && form->odsMaster()->State() == dsBrowse; }));
        const QJsonObject changed = RecordById("TPartnerDto", id);
        QCOMPARE(changed[QStringLiteral("Name")].toString(), QString::fromUtf8("Fundição Vale S.A."));
        QCOMPARE(changed[QStringLiteral("Addresses")].toArray().first()[QStringLiteral("Number")].toString(),
                 QStringLiteral("77"));
        Delete(form, QStringLiteral("TPartnerDto"));
    }

    void shiftWindows()
    {
        auto* form = OpenOn<TShiftMainForm>(Records("TShiftDto").first()[QStringLiteral("Slug")].toString());
        QVERIFY(form->odsSchedule(0)->RecordCount() > 0);
        Save(form, QStringLiteral("shift-window"));
        // Schedule 0 is passed twice: once on its own in front, then again as the first of the
        // seven day schedules. Here the dialog is just rendered with two days ticked; the copy is
        // not carried out.
        std::unique_ptr<TShiftDialogForm> dialog(TBaseForm::Create<TShiftDialogForm>(
            form->odsSchedule(0), form->odsSchedule(0), form->odsSchedule(1), form->odsSchedule(2),
            form->odsSchedule(3), form->odsSchedule(4), form->odsSchedule(5), form->odsSchedule(6)));
        dialog->ctDay(2)->setChecked(true);
        dialog->ctDay(4)->setChecked(true);
        dialog->show();
        Save(dialog.get(), QStringLiteral("shift-copy-dialog"));
        auto* search = OpenWindow<TShiftSearchForm>();
        QVERIFY(Settle([&] { return !search->IsLocked() && search->odsRecords()->RecordCount() > 0; }));
        Save(search, QStringLiteral("shift-search"));
    }

    void shiftCreatedChangedAndDeleted()
    {
        auto* form = OpenWindow<TShiftMainForm>();
        form->acNewExecute();
        form->odsMaster()->FieldByName(QStringLiteral("Title")).SetAsString(QStringLiteral("Turno D (madrugada)"));
        // Two blocks for schedule 0, 00:00 to 02:30 and 03:00 to 05:00. The midnight start is
        // deliberate input for the later check that it is stored as "00:00:00" and not lost as an
        // empty time.
        for (const auto& [start, finish] : {std::pair{QTime(0, 0), QTime(2, 30)}, std::pair{QTime(3, 0), QTime(5, 0)}})
        {
            form->odsSchedule(0)->Append();
            form->odsSchedule(0)
                ->FieldByName(QStringLiteral("StartTime"))
                .SetValue(QVariant::fromValue(TTime::FromQTime(start)));
            form->odsSchedule(0)
                ->FieldByName(QStringLiteral("FinishTime"))
                .SetValue(QVariant::fromValue(TTime::FromQTime(finish)));
            form->odsSchedule(0)->Post();
        }
        std::unique_ptr<TShiftDialogForm> dialog(TBaseForm::Create<TShiftDialogForm>(
            form->odsSchedule(0), form->odsSchedule(0), form->odsSchedule(1), form->odsSchedule(2),
            form->odsSchedule(3), form->odsSchedule(4), form->odsSchedule(5), form->odsSchedule(6)));
        // Ticks days 1 to 4 and leaves 5 and 6 alone. Index 0 is Monday, so the two blocks go to
        // Tuesday through Friday: Friday must end up with 2 entries and Saturday with 0.
        for (int day = 1; day < 5; ++day)
            dialog->ctDay(day)->setChecked(true);
        // Must run before the save, as it fills the other schedules of the form that acSaveExecute
        // then stores.
        dialog->acCopyExecute();
        form->acSaveExecute();
        QVERIFY(Settle([&] { return !form->IsLocked() && form->odsMaster()->State() == dsBrowse; }));
        const int id = form->odsMaster()->FieldByName(QStringLiteral("Id")).AsInteger();
        QJsonObject stored = RecordById("TShiftDto", id);
        // The test never sets an efficiency before this save, so 100 is the value a new shift gets
        // by default.
        QCOMPARE(stored[QStringLiteral("Efficiency")].toDouble(), 100.0);
        QCOMPARE(stored[QStringLiteral("SchedulesFri")].toArray().size(), 2);
        QCOMPARE(stored[QStringLiteral("SchedulesFri")].toArray().first()[QStringLiteral("StartTime")].toString(),
                 QStringLiteral("00:00:00"));
        QCOMPARE(stored[QStringLiteral("SchedulesSat")].toArray().size(), 0);

        form->acEditExecute();
        form->odsMaster()->FieldByName(QStringLiteral("Efficiency")).SetAsFloat(88);
        // Clears index 4, Friday, through its frame. Thursday must still hold its 2 entries
        // afterwards, which shows that the copied days are independent of one another.
        form->frmSchedule(4)->acClearExecute();
        form->acSaveExecute();
        QVERIFY(Settle([&] { return !form->IsLocked() && form->odsMaster()->State() == dsBrowse; }));
        stored = RecordById("TShiftDto", id);
        QCOMPARE(stored[QStringLiteral("Efficiency")].toDouble(), 88.0);
        QCOMPARE(stored[QStringLiteral("SchedulesFri")].toArray().size(), 0);
        QCOMPARE(stored[QStringLiteral("SchedulesThu")].toArray().size(), 2);
        Delete(form, QStringLiteral("TShiftDto"));
    }

    void employeeWindows()
    {
        // Employee 3 must exist in the demo data; the password dialog below is opened with the
        // same id.
        const QJsonObject operatorRecord = RecordById("TEmployeeDto", 3);
        auto* form = OpenOn<TEmployeeMainForm>(operatorRecord[QStringLiteral("Slug")].toString());
        Save(form, QStringLiteral("employee-window"));
        auto* search = OpenWindow<TEmployeeSearchForm>();
        QVERIFY(Settle([&] { return !search->IsLocked() && search->odsRecords()->RecordCount() > 0; }));
        Save(search, QStringLiteral("employee-search"));

        std::unique_ptr<TEmployeePasswordForm> password(TBaseForm::Create<TEmployeePasswordForm>(nullptr, 3));
        password->ctNewPassword()->setText(QStringLiteral("Segredo1"));
        // Differs from the new password just in the case of its first letter, so the refusal also
        // shows that the comparison is case-sensitive.
        password->ctConfirmPassword()->setText(QStringLiteral("segredo1"));
        password->show();
        password->acOkExecute(); // refused: the confirmation differs
        Save(password.get(), QStringLiteral("employee-password-dialog"));

        // The dialog receives a raw pointer to this object. Declared before the dialog, it is
        // destroyed after it, so keep the two in this order.
        const std::unique_ptr<TEmployeeDto> employee = form->odsMaster()->GetObjectAs<TEmployeeDto>();
        std::unique_ptr<TEmployeeJobResourceSelectDialog> dialog(
            TBaseForm::Create<TEmployeeJobResourceSelectDialog>(employee.get()));
        dialog->show();
        QVERIFY(Settle([&] { return !dialog->IsLocked() && dialog->cdsJobResources()->RecordCount() > 0; }));
        Save(dialog.get(), QStringLiteral("employee-job-resources-dialog"));
        // Ticks the option for inactive records so that the second picture shows the dialog in
        // that state.
        dialog->ctSelectInactiveRecords()->setChecked(true);
        Save(dialog.get(), QStringLiteral("employee-job-resources-dialog-inactive"));
    }

    void employeeCreatedChangedAndDeleted()
    {
        auto* form = OpenWindow<TEmployeeMainForm>();
        form->acNewExecute();
        form->odsMaster()->FieldByName(QStringLiteral("FirstName")).SetAsString(QStringLiteral("Joana"));
        form->odsMaster()->FieldByName(QStringLiteral("LastName")).SetAsString(QStringLiteral("Prado"));
        form->odsMaster()->FieldByName(QStringLiteral("Email")).SetAsString(QStringLiteral("joana.prado@demo.example"));
        form->ctExecutesTimeSheet()->click();
        form->acSaveExecute();
        QVERIFY(Settle([&] { return !form->IsLocked() && form->odsMaster()->State() == dsBrowse; }));
        const int id = form->odsMaster()->FieldByName(QStringLiteral("Id")).AsInteger();
        QJsonObject stored = RecordById("TEmployeeDto", id);
        QCOMPARE(stored[QStringLiteral("Username")].toString(), QStringLiteral("joana.prado"));
        QVERIFY(stored[QStringLiteral("ExecutesTimeSheet")].toBool());
        // The password and job resource actions are offered once the new employee is saved and the
        // window is browsing. The password action must disappear again as soon as editing starts,
        // which is checked after acEditExecute.
        QVERIFY(form->acPassword()->isVisible());
        QVERIFY(form->acJobResources()->isVisible());

        form->acEditExecute();
        QVERIFY(!form->acPassword()->isVisible());
        form->odsMaster()->FieldByName(QStringLiteral("NickName")).SetAsString(QStringLiteral("Jô"));
        form->acSaveExecute();
        QVERIFY(Settle([&] { return !form->IsLocked() && form->odsMaster()->State() == dsBrowse; }));
        stored = RecordById("TEmployeeDto", id);
        QCOMPARE(stored[QStringLiteral("NickName")].toString(), QString::fromUtf8("Jô"));
        Delete(form, QStringLiteral("TEmployeeDto"));
    }
};

VW_UI_TEST_MAIN(TestMasterDataPeopleDemo)
#include "tst_masterdata_people_demo.moc"
