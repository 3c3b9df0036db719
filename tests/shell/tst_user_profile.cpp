/*
 * Drives the profile window, its password dialog and the profile panel against a test server, and
 * checks both what the user sees and which requests arrive. Before each test init starts a new
 * server with one account, signs in and sets the white skin; cleanup takes this down again with
 * the server last. A test scripts an unusual answer before the request that will meet it, opens a
 * window, triggers actions or keys, and then waits on a condition, since loads and saves end in
 * the background. Request counts carry much of the proof: the profile is read once on opening and
 * a second time after a successful save.
 */
#include "Base.LoadImageFrame.h"
#include "Business.GlobalData.h"
#include "Business.UserProfile.MainForm.h"
#include "Business.UserProfile.MainFrame.h"
#include "Business.UserProfile.PasswordForm.h"
#include "Frontend.Functions.h"
#include "TestSupport.UiDriver.h"
#include "TestSupport.UiTestMain.h"
#include "TestSupport.WindowTest.h"
#include "VorlanWin.Registration.h"
#include "Zo.AppUtils.h"
#include "Zo.Async.Thread.h"
#include "Zo.Dialogs.Snackbar.Impl.h"
#include "Zo.Skin.h"
#include "shell_fixture.h"

#include <QComboBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Upper limit for one wait on a condition, in milliseconds. It bounds a hang and is not a delay,
// so a slow machine may come close to it without harm.
constexpr int WaitMs = 30000;

// The form in which a password is expected in the request body: its UTF-8 bytes in Base64, so
// "secret" gives "c2VjcmV0". Blanks are encoded like any other character, which makes the
// comparison exact.
QByteArray Base64(const QString& AText) { return AText.toUtf8().toBase64(); }

// Types the text over an editor's content as a user does, and finishes the edit.
void TypeInto(QLineEdit* AEdit, const QString& AText)
{
    // Key events are used instead of setText because setText does not emit textEdited, and Return
    // makes the editor emit editingFinished. Selecting and deleting first keeps the new text from
    // being inserted into the old one.
    AEdit->setFocus();
    AEdit->selectAll();
    QTest::keyClick(AEdit, Qt::Key_Delete);
    QTest::keyClicks(AEdit, AText);
    QTest::keyClick(AEdit, Qt::Key_Return);
}

// Picks an entry by its exact visible text. setCurrentIndex alone does not emit activated, the
// signal Qt keeps for a choice made by the user, so it is emitted by hand. A text that is not in
// the list gives index -1, which clears the choice.
void Choose(QComboBox* ABox, const QString& AText)
{
    const int index = ABox->findText(AText);
    ABox->setCurrentIndex(index);
    emit ABox->activated(index);
}

} // namespace

class TUserProfileTest : public TWindowTestBase
{
    Q_OBJECT

    QTemporaryDir FConfigHome;
    // Replaced for each test, so recorded requests and scripted answers never pass from one test
    // to the next, and each count starts at zero.
    std::unique_ptr<TTestServer> FServer;

    // A profile window whose first load has ended.
    TUserProfileMainForm* OpenProfile()
    {
        auto* form = OpenWindow<TUserProfileMainForm>();
        // The window exists before its data does: a row in odsMaster is the sign that the load
        // delivered. On a timeout the result is null, and callers must check it themselves,
        // because QVERIFY returns without a value and cannot stand in a function that returns a
        // pointer.
        if (!WaitUntil([form] { return !form->odsMaster()->IsEmpty(); }, WaitMs))
            return nullptr;
        return form;
    }

    // Runs the password dialog of the profile window; AFill fills it (or cancels) once it shows.
    void RunPasswordDialog(TUserProfileMainForm* AForm, const std::function<void(TUserProfilePasswordForm*)>& AFill)
    {
        // The filling has to be queued before the action is triggered, because trigger returns
        // only after the modal dialog has closed. The zero timer then fires inside the dialog's
        // own event loop, when the dialog can be found as a child of AForm.
        QTimer::singleShot(0, AForm, [AForm, AFill] {
            auto* dialog = AForm->findChild<TUserProfilePasswordForm*>();
            // A failure here leaves only the lambda: the test is marked as failed, but the code
            // after RunPasswordDialog still runs.
            QVERIFY(dialog);
            AFill(dialog);
        });
        AForm->acPassword()->trigger();
    }

    // Sets the texts as given, blanks included, and submits nothing; the caller goes on with
    // ValidateEdits or acOk.
    static void Fill(TUserProfilePasswordForm* ADialog, const QString& ACurrent, const QString& ANew,
                     const QString& AConfirm)
    {
        ADialog->ctCurrentPassword()->setText(ACurrent);
        ADialog->ctNewPassword()->setText(ANew);
        ADialog->ctNewPasswordConfirm()->setText(AConfirm);
    }

private slots:
    void initTestCase()
    {
        // Set before the calls below, so that a configuration path looked up through
        // XDG_CONFIG_HOME leads into the temporary folder and not to the settings of the user who
        // runs the tests.
        qputenv("XDG_CONFIG_HOME", FConfigHome.path().toUtf8());
        TAppUtils::Fill();
        RegisterVorlanWinClasses();
        TDialogsSnackbar::SetTimes(0, 60000);
    }

    void init()
    {
        TWindowTestBase::init();
        FServer = std::make_unique<TTestServer>();
        QVERIFY(FServer->Start());
        // The blank SkinName is a deliberate starting point: opensInEdit expects it to show as
        // "Claro", and saveSendsWhiteForABlankSkin expects it to go out as "White".
        FServer->AddUser(
            "acme", "ana", "secret", "ana@acme.example",
            QJsonObject{{"FirstName", "Ana"}, {"LastName", "Souza"}, {"NickName", "An"}, {"SkinName", ""}});
        BuildRestClient(*FServer);
        SignIn(*FServer, "acme", "ana");
        // The skin belongs to the whole program and a saved profile can change it, so init and
        // cleanup both set it. saveDarkSkin relies on this start when it first expects the white
        // mask.
        TSkin::SetCurrentSkin(TSkinNameEnum::White);
    }

    void cleanup()
    {
        // The snackbar is shared by the program and would otherwise still be showing in the next
        // test, where passwordRefusedAndCancelled expects none. The server is released last, so
        // the steps before it still find it alive.
        TDialogsSnackbar::HideShared();
        TWindowTestBase::cleanup();
        ClearGlobalData();
        TSkin::SetCurrentSkin(TSkinNameEnum::White);
        FServer.reset();
    }

    void passwordRules_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QStringList>("errors"); // of current, new, confirm
        const QString noCurrent = "Necessário informar a senha atual!";
        const QString noNew = "Necessário informar a nova senha!";
        const QString mismatch = "A confirmação da nova senha não confere!";
        QTest::newRow("valid") << "old"
                               << "Secret1"
                               << "Secret1" << QStringList{"", "", ""};
        QTest::newRow("blank current") << ""
                                       << "Secret1"
                                       << "Secret1" << QStringList{noCurrent, "", ""};
        // Blanks alone count as no current password, while the last row shows that blanks in a new
        // password are part of it.
        QTest::newRow("current of blanks") << "   "
                                           << "Secret1"
                                           << "Secret1" << QStringList{noCurrent, "", ""};
        // Two empty texts are equal, yet the confirmation gets an error too: an empty confirmation
        // is refused in itself, and not just when it differs from the new password.
        QTest::newRow("blank new") << "old"
                                   << ""
                                   << "" << QStringList{"", noNew, mismatch};
        // This row and the next pin down an exact comparison: neither another case nor blanks
        // around the text (9 characters against 7) are forgiven.
        QTest::newRow("confirm differs in case") << "old"
                                                 << "Secret1"
                                                 << "secret1" << QStringList{"", "", mismatch};
        QTest::newRow("confirm with blanks around") << "old"
                                                    << "Secret1"
                                                    << " Secret1 " << QStringList{"", "", mismatch};
        QTest::newRow("blank confirm") << "old"
                                       << "Secret1"
                                       << "" << QStringList{"", "", mismatch};
        QTest::newRow("blanks of the password itself") << "old"
                                                       << " a b "
                                                       << " a b " << QStringList{"", "", ""};
    }

    // The dialog's rules; an invalid dialog sends nothing.
    void passwordRules()
    {
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QString, confirm);
        QFETCH(QStringList, errors);
        auto* dialog = OpenWindow<TUserProfilePasswordForm>();
        QCOMPARE(dialog->windowTitle(), "Alteração de senha");
        QCOMPARE(dialog->ctNewPassword()->echoMode(), QLineEdit::Password);
        Fill(dialog, current, next, confirm);
        // The expected result follows from the messages: three empty texts mean a valid dialog,
        // and one message is enough to make it invalid. The row "blank current" has noCurrent in
        // first place, so ValidateEdits must return false.
        const bool valid = errors == QStringList{"", "", ""};
        QCOMPARE(dialog->ValidateEdits(), valid);
        QCOMPARE(dialog->EditError(dialog->ctCurrentPassword()), errors.at(0));
        QCOMPARE(dialog->EditError(dialog->ctNewPassword()), errors.at(1));
        QCOMPARE(dialog->EditError(dialog->ctNewPasswordConfirm()), errors.at(2));
        if (!valid) {
            dialog->acOk()->trigger();
            // That no request was sent can be judged only once no background work is left; before
            // that, one could still be on its way.
            QVERIFY(WaitUntil([] { return TAsyncThread::RunningCount() == 0; }, WaitMs));
            QVERIFY(FServer->Requests("PUT", "/users/me/password").isEmpty());
            // mrNone means that OK did not end the dialog. The cast gives both sides the same
            // type, which QCOMPARE needs.
            QCOMPARE(dialog->ModalResult(), int(mrNone));
        }
    }

    // Both passwords go exactly as typed; the dialog closes with OK and the profile window says so.
    void passwordChanged()
    {
        TUserProfileMainForm* form = OpenProfile();
        QVERIFY(form);
        // The window opens in edit, where the password action is hidden; cancelling takes it to
        // browse, where the action can be triggered.
        form->acCancel()->trigger();
        QVERIFY(form->acPassword()->isVisible());
        RunPasswordDialog(form, [](TUserProfilePasswordForm* ADialog) {
            Fill(ADialog, "secret", " Novo Segredo ", " Novo Segredo ");
            ADialog->acOk()->trigger();
        });
        // No wait is needed: RunPasswordDialog returns after the dialog has closed, and with OK
        // that happens only after the server has answered.
        const QList<TReceivedRequest> sent = FServer->Requests("PUT", "/users/me/password");
        QCOMPARE(sent.size(), 1);
        // Base64 text is plain ASCII, so toLatin1 loses nothing and gives the QByteArray that the
        // helper returns. In the next check the blanks count: 14 characters encode to 20, while
        // the trimmed 12 would encode to 16.
        QCOMPARE(sent.first().JsonBody().value("CurPassword").toString().toLatin1(), Base64("secret"));
        QCOMPARE(sent.first().JsonBody().value("NewPassword").toString().toLatin1(), Base64(" Novo Segredo "));
        QVERIFY(!form->findChild<TUserProfilePasswordForm*>());
        QVERIFY(TDialogsSnackbar::IsShowing());
        QCOMPARE(TDialogsSnackbar::SharedLabel()->text(), "Senha alterada com sucesso!");
    }

    // A refusal of the server shows the error and keeps the dialog open; cancelling then shows no snackbar.
    void passwordRefusedAndCancelled()
    {
        TUserProfileMainForm* form = OpenProfile();
        QVERIFY(form);
        form->acCancel()->trigger();
        bool stayedOpen = false;
        // stayedOpen carries the finding out of the lambda. Capturing it by reference holds
        // because the modal call ends before the variable goes out of scope.
        RunPasswordDialog(form, [this, &stayedOpen](TUserProfilePasswordForm* ADialog) {
            Fill(ADialog, "wrong", "Secret1", "Secret1");
            ADialog->acOk()->trigger();
            // The waits below process events, during which the dialog could be destroyed; the
            // QPointer would then turn null instead of dangling.
            QPointer<TUserProfilePasswordForm> dialog(ADialog);
            // After the answer: still open and usable, then cancelled.
            QVERIFY(WaitUntil([this] { return !FServer->Requests("PUT", "/users/me/password").isEmpty(); }, WaitMs));
            // A recorded request only shows that the server received it. The handled exception
            // shows that its refusal has come back, and only then do the lock and the modal result
            // say anything.
            QVERIFY(WaitUntil([] { return !TUiTestEnvironment::HandledExceptions().isEmpty(); }, WaitMs));
            stayedOpen = dialog && dialog->isVisible() && !dialog->IsLocked() && dialog->ModalResult() == mrNone;
            if (dialog)
                dialog->acCancel()->trigger();
        });
        QVERIFY(stayedOpen);
        QVERIFY2(TUiTestEnvironment::HandledExceptions().first().contains("Wrong current password"),
                 qPrintable(TUiTestEnvironment::HandledExceptions().first()));
        QVERIFY(!TDialogsSnackbar::IsShowing());
    }

    // It opens in edit with "Senha" hidden; Cancel shows it, Edit hides it again.
    void opensInEdit()
    {
        TUserProfileMainForm* form = OpenProfile();
        QVERIFY(form);
        QCOMPARE(FServer->Requests("GET", "/users/me/profile").size(), 1);
        QVERIFY(form->IsEditing());
        QVERIFY(!form->acPassword()->isVisible());
        QVERIFY(form->acSave()->isVisible());
        for (QAction* hidden : {form->acNew(), form->acDelete(), form->acClone(), form->acSearch(), form->acRefresh(),
                                form->acLast(), form->acAttachment()})
            QVERIFY(!hidden->isVisible());
        QCOMPARE(form->ctUsername()->text(), "ana");
        QCOMPARE(form->ctEmail()->text(), "ana@acme.example");
        QVERIFY(!form->ctUsername()->isEnabled() && !form->ctEmail()->isEnabled());
        QCOMPARE(form->ctFirstName()->text(), "Ana");
        // A blank skin shows as "Claro".
        QCOMPARE(form->ctSkinName()->currentText(), "Claro");
        form->acCancel()->trigger();
        QVERIFY(!form->IsEditing());
        QVERIFY(form->acPassword()->isVisible());
        QVERIFY(form->acEdit()->isVisible());
        form->acEdit()->trigger();
        QVERIFY(!form->acPassword()->isVisible());
    }

    // Saving an untouched profile sends the white skin; the window ends in browse with the cache filled.
    void saveSendsWhiteForABlankSkin()
    {
        TUserProfileMainForm* form = OpenProfile();
        QVERIFY(form);
        form->acSave()->trigger();
        // The second GET is the reload that follows a successful PUT. It is counted when it
        // reaches the server, before the window has its answer, so the wait for the lock to end
        // must follow.
        QVERIFY(WaitUntil([this] { return FServer->Requests("GET", "/users/me/profile").size() == 2; }, WaitMs));
        QVERIFY(WaitUntil([form] { return !form->IsLocked(); }, WaitMs));
        const QList<TReceivedRequest> sent = FServer->Requests("PUT", "/users/me/profile");
        QCOMPARE(sent.size(), 1);
        const QJsonObject body = sent.first().JsonBody();
        // The body carries unchanged fields as well, even Email, whose editor is disabled. Only
        // the blank skin differs from what was loaded.
        QCOMPARE(body.value("SkinName").toString(), "White");
        QCOMPARE(body.value("FirstName").toString(), "Ana");
        QCOMPARE(body.value("Email").toString(), "ana@acme.example");
        QVERIFY(!form->IsEditing());
        QVERIFY(form->acPassword()->isVisible());
        QVERIFY(UserProfileGlobalData().HasData());
        QCOMPARE(UserProfileGlobalData().Data()->FSkinName, "White");
    }

    // "Escuro" saved: the whole program turns dark and the panel takes the dark mask.
    void saveDarkSkin()
    {
        // The panel is created before the save and is given no reference to the profile window, so
        // what it shows later must have reached it through the shared skin and the profile cache.
        QWidget host;
        auto* panel = TBaseFrame::Create<TUserProfileMainFrame>(
            &host, [] {}, [] {});
        QCOMPARE(panel->imAvatarMask()->property("resourceName").toString(), "IM_CIRCLE_MASK_WHITE_88");
        TUserProfileMainForm* form = OpenProfile();
        QVERIFY(form);
        Choose(form->ctSkinName(), "Escuro");
        TypeInto(form->ctFirstName(), "Ana Maria");
        form->acSave()->trigger();
        // The cache starts empty, as cleanup clears it and opening the window does not fill it;
        // data in it therefore marks the end of this save.
        QVERIFY(WaitUntil([] { return UserProfileGlobalData().HasData(); }, WaitMs));
        QCOMPARE(FServer->Requests("PUT", "/users/me/profile").first().JsonBody().value("SkinName").toString(), "Dark");
        QCOMPARE(TSkin::GetCurrentSkin(), TSkinNameEnum::Dark);
        QCOMPARE(panel->imAvatarMask()->property("resourceName").toString(), "IM_CIRCLE_MASK_DARK_88");
        // The full name joins the first name just typed, "Ana Maria", with the stored last name
        // "Souza".
        QCOMPARE(panel->lbFullName()->toolTip(), "Ana Maria Souza");
        QCOMPARE(panel->lbEmail()->toolTip(), "ana@acme.example");
        QVERIFY(!panel->imAvatar()->pixmap().isNull()); // the empty-user picture of the cache
        // A cleared cache (logout) empties the panel.
        ClearGlobalData();
        QCOMPARE(panel->lbFullName()->text(), "");
        QCOMPARE(panel->lbUsername()->toolTip(), "");
        QVERIFY(panel->imAvatar()->pixmap().isNull());
    }

    // A second click while the save runs sends nothing more.
    void doubleSaveSendsOneRequest()
    {
        // The delayed answer keeps the save running while the second trigger and the check of the
        // lock take place.
        FServer->ScriptNext("PUT", "/users/me/profile", {.DelayMs = 300});
        TUserProfileMainForm* form = OpenProfile();
        QVERIFY(form);
        form->acSave()->trigger();
        form->acSave()->trigger();
        // The lock must be set within trigger itself. No events are processed between the two
        // calls, so a lock that came later would let the second save through.
        QVERIFY(form->IsLocked());
        QVERIFY(WaitUntil([this] { return FServer->Requests("GET", "/users/me/profile").size() == 2; }, WaitMs));
        QVERIFY(WaitUntil([form] { return !form->IsLocked(); }, WaitMs));
        form->acSave()->trigger(); // in browse now: nothing to save
        QVERIFY(WaitUntil([] { return TAsyncThread::RunningCount() == 0; }, WaitMs));
        QCOMPARE(FServer->Requests("PUT", "/users/me/profile").size(), 1);
    }

    // A failed save stays in edit with the user's changes; a blank first name is refused before any request.
    void failedSaveKeepsTheEdits()
    {
        FServer->ScriptNext("PUT", "/users/me/profile", TScriptedAnswer::Error(500));
        TUserProfileMainForm* form = OpenProfile();
        QVERIFY(form);
        TypeInto(form->ctLastName(), "Lima");
        form->acSave()->trigger();
        QVERIFY(WaitUntil([] { return !TUiTestEnvironment::HandledExceptions().isEmpty(); }, WaitMs));
        QVERIFY(WaitUntil([form] { return !form->IsLocked(); }, WaitMs));
        QVERIFY(form->IsEditing());
        QVERIFY(form->acSave()->isVisible());
        QCOMPARE(form->ctLastName()->text(), "Lima");
        // The record holds the typed name as well as the editor, so the edit was posted into the
        // data set before the request and was not rolled back when it failed.
        QCOMPARE(form->odsMaster()->FieldByName("LastName").AsString(), "Lima");
        // There must be no reload after a failure, since it would put the stored name over the
        // user's text.
        QCOMPARE(FServer->Requests("GET", "/users/me/profile").size(), 1);
        QVERIFY(!UserProfileGlobalData().HasData());

        TypeInto(form->ctFirstName(), "   ");
        form->acSave()->trigger();
        // Three blanks count as a missing name. The message is there right after trigger, without
        // a wait, and the count below stays at 1, the request of the failed save.
        QCOMPARE(form->EditError(form->ctFirstName()), "Necessário informar o nome.");
        QVERIFY(!form->IsLocked());
        QCOMPARE(FServer->Requests("PUT", "/users/me/profile").size(), 1);
    }

    // A change still in the focused editor (typed, the editor not left) is unsaved work: closing asks, and
    // "Não" keeps the window open with the text; a window whose editors hold nothing new closes at once.
    void closingWithATypedChangeAsks_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closed");
        // The text is typed at the end of the stored name, so "Ana" and " Maria" give the "Ana
        // Maria" checked below. The & in an answer is the button's mnemonic mark and part of its
        // text.
        QTest::newRow("typed, kept open") << " Maria" << QString::fromUtf8("&Não") << true << false;
        QTest::newRow("typed, discarded") << " Maria" << QStringLiteral("&Sim") << true << true;
        QTest::newRow("nothing typed") << "" << QString() << false << true;
    }
    void closingWithATypedChangeAsks()
    {
        QFETCH(QString, typed);
        QFETCH(QString, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closed);
        TUserProfileMainForm* form = OpenProfile();
        QVERIFY(form);
        // No Tab or Return follows the typing: the focus stays in the editor and its edit is still
        // unfinished when the window is asked to close.
        QVERIFY(TUiDriver::Click(form->ctFirstName()));
        QVERIFY(TUiDriver::Press(Qt::Key_End));
        QVERIFY(TUiDriver::Type(typed));
        if (!answer.isEmpty())
            Dialogs().AnswerNext(answer);
        QPointer<TUserProfileMainForm> window(form);
        // close runs the question and returns only after it has been answered, which is why the
        // answer is queued beforehand. Its result tells whether the window accepted the closing.
        QCOMPARE(form->close(), closed);
        QCOMPARE(Dialogs().Count(), asked ? 1 : 0);
        if (asked)
            QCOMPARE(Dialogs().Last().Content, QString::fromUtf8("O registro possui alterações que não foram gravadas. "
                                                                 "Deseja fechar a janela e descartá-las?"));
        // The form is used again only when it stayed open, because a closed window may already
        // have been destroyed.
        if (!closed) {
            QCOMPARE(form->ctFirstName()->text(), QStringLiteral("Ana Maria"));
            QVERIFY(form->IsEditing());
        }
        QCOMPARE(FServer->Requests("PUT", "/users/me/profile").size(), 0);
    }

    // Without a profile read from the server (its first load failed) there is nothing to edit: neither the
    // toolbar nor the keys start a blank profile, and nothing is stored over the real one.
    void failedFirstLoadLeavesNothingToEdit()
    {
        FServer->ScriptNext("GET", "/users/me/profile", TScriptedAnswer::Error(500));
        // OpenProfile does not fit here: it waits for a row in the data set, and this load never
        // delivers one.
        auto* form = OpenWindow<TUserProfileMainForm>();
        QVERIFY(WaitUntil([] { return !TUiTestEnvironment::HandledExceptions().isEmpty(); }, WaitMs));
        QVERIFY(WaitUntil([] { return TAsyncThread::RunningCount() == 0; }, WaitMs));
        QVERIFY(form->odsMaster()->IsEmpty());
        QVERIFY(!TUiDriver::IsUsable(TUiDriver::Find(form, QStringLiteral("btEdit"))));
        QVERIFY(!form->acEdit()->isEnabled());
        QVERIFY(!form->acSave()->isEnabled());
        // The shortcuts of Editar and Gravar.
        form->activateWindow();
        // Shortcuts work only in the active window. Without this check the keys below could be
        // lost, and the test would pass without having tried them.
        QVERIFY(QTest::qWaitForWindowActive(form));
        form->setFocus();
        QTest::keyClick(form, Qt::Key_F3);
        QTest::keyClick(form, Qt::Key_F10);
        QVERIFY(WaitUntil([] { return TAsyncThread::RunningCount() == 0; }, WaitMs));
        QVERIFY(form->odsMaster()->IsEmpty());
        QVERIFY(!form->IsEditing());
        // Nor a name typed into its editor, then Gravar.
        QTest::mouseClick(form->ctFirstName(), Qt::LeftButton);
        (void)TUiDriver::Type(QStringLiteral("Zed"));
        (void)TUiDriver::Tab();
        QTest::keyClick(form, Qt::Key_F10);
        QVERIFY(WaitUntil([] { return TAsyncThread::RunningCount() == 0; }, WaitMs));
        QVERIFY(form->odsMaster()->IsEmpty());
        QVERIFY(!form->IsEditing());
        // The typed name has not stayed in the editor, so the window does not show text that it
        // could not save.
        QCOMPARE(form->ctFirstName()->text(), QString());
        QCOMPARE(FServer->Requests("PUT", "/users/me/profile").size(), 0);
    }

    // The two rows differ in both skin and size, so each part of the resource name is seen to
    // follow its own argument.
    void circledMask_data()
    {
        QTest::addColumn<int>("skin");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("resource");
        QTest::newRow("white 50") << int(TSkinNameEnum::White) << 50 << "IM_CIRCLE_MASK_WHITE_50";
        QTest::newRow("dark 88") << int(TSkinNameEnum::Dark) << 88 << "IM_CIRCLE_MASK_DARK_88";
    }

    // The mask of the skin and size, laid exactly over the picture and following it.
    void circledMask()
    {
        QFETCH(int, skin);
        QFETCH(int, size);
        QFETCH(QString, resource);
        QLabel picture;
        picture.resize(size, size);
        picture.show();
        QLabel mask;
        TFrontendFunctions::SetCircledImageMask(&picture, &mask, TSkinNameEnum(skin), size);
        QCOMPARE(mask.property("resourceName").toString(), resource);
        QCOMPARE(mask.parentWidget(), &picture);
        QCOMPARE(mask.geometry(), picture.rect());
        // The size doubles, for example from 50 to 100, with no further call to
        // SetCircledImageMask: the mask must follow its parent by itself.
        picture.resize(size * 2, size * 2);
        QCOMPARE(mask.geometry(), picture.rect());
        // Both labels live on the stack, and the call above made the mask a child of the picture.
        // Detaching it ends that ownership before the two are destroyed.
        mask.setParent(nullptr);
    }
};

// The .moc file has to be included below because a class with Q_OBJECT is defined in this source
// file and not in a header.
VW_UI_TEST_MAIN(TUserProfileTest)
#include "tst_user_profile.moc"
