/*
 * Lets the user log in again to an expired session without losing the open windows. Relogin
 * creates the dialog and runs it modally; FormCreate fills in the tenant from the REST
 * configuration and the login name kept by SetSessionLogin, so only the password is typed.
 * acLoginExecute sends the three values in a TAsync chain, and its success step stores the token
 * before it ends the dialog with mrOk. Relogin then reads the token back from the REST client
 * container. The login name is shared by the whole process and guarded by a mutex.
 */
#include "Base.Relogin.DialogForm.h"

#include "Base.FormVocabulary.h"
#include "Base.LoginFrame.h"
#include "Controller.Auth.h"
#include "Zo.Async.h"
#include "Zo.RestClient.Container.Singleton.h"
#include "Zo.RestClient.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPointer>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>

namespace {

// Guards GSessionLogin, which is reached only through SetSessionLogin and SessionLogin.
QMutex GSessionLoginMutex;
QString GSessionLogin;

} // namespace

void TBaseReloginDialogForm::SetSessionLogin(const QString& AEmailOrUsername)
{
    const QMutexLocker lock(&GSessionLoginMutex);
    GSessionLogin = AEmailOrUsername;
}

QString TBaseReloginDialogForm::SessionLogin()
{
    const QMutexLocker lock(&GSessionLoginMutex);
    // The returned copy is made before the lock is released, so the caller's text is not affected
    // by a later SetSessionLogin.
    return GSessionLogin;
}

QString TBaseReloginDialogForm::Relogin(QWidget* AOwner)
{
    // Its owner may go while it runs (a window closed by a step that ran meanwhile), and takes it along.
    const QPointer<TBaseReloginDialogForm> dialog(TBaseForm::Create<TBaseReloginDialogForm>(AOwner));
    const int result = dialog->ShowModal();
    // The result was saved in a local because the dialog may already be gone here; the QPointer is
    // then null and the delete does nothing.
    delete dialog.data();
    if (result != mrOk)
        return {};
    // The dialog no longer exists at this point, so the token comes from the container and not
    // from the form.
    return TRestClientContainerSingleton::GetInstance()->GetAuthToken();
}

TBaseReloginDialogForm::TBaseReloginDialogForm(QWidget* AOwner) : TBaseDialogForm(AOwner)
{
    setObjectName(QStringLiteral("BaseReloginDialogForm"));
    setWindowTitle(QString::fromUtf8("Sessão expirada"));
    resize(390, 290);
    auto* content = new QVBoxLayout(LayoutGroupContent());
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(2);
    auto* text = new QLabel(QString::fromUtf8("Sua sessão no servidor expirou. Informe sua senha para entrar "
                                              "novamente e continuar: as janelas abertas e as alterações ainda "
                                              "não gravadas são mantidas."),
                            LayoutGroupContent());
    text->setObjectName(QStringLiteral("lbSessionExpired"));
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    content->addWidget(text);
    content->addSpacing(10);

    FTenantId = AddEdit(QStringLiteral("Empresa"), QStringLiteral("edTenantId"));
    FEmailOrUsername = AddEdit(QString::fromUtf8("Email ou nome de usuário"), QStringLiteral("edEmailOrUsername"));
    for (QLineEdit* fixed : {FTenantId, FEmailOrUsername}) {
        fixed->setReadOnly(true);
        // Shown, not worked: Tab goes from the password to the buttons.
        fixed->setFocusPolicy(Qt::ClickFocus);
    }
    FPassword = AddEdit(QStringLiteral("Senha"), QStringLiteral("edPassword"));
    FPassword->setEchoMode(QLineEdit::Password);
    // The reveal button shows the password while it is held down.
    QAction* reveal =
        FPassword->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    reveal->setObjectName(QStringLiteral("acRevealPassword"));
    reveal->setToolTip(QStringLiteral("Mostrar senha"));
    // Checkable, so toggled carries the state: checked switches the editor to Normal, unchecked
    // puts it back to Password.
    reveal->setCheckable(true);
    connect(reveal, &QAction::toggled, FPassword,
            [this](bool AShown) { FPassword->setEchoMode(AShown ? QLineEdit::Normal : QLineEdit::Password); });
    content->addStretch(1);

    acOk()->setText(QStringLiteral("&Entrar"));
    // Registers the check that ValidateEdits runs in acLoginExecute. The two read-only editors
    // have none.
    RegisterEdit(FPassword, [this] { return TBaseLoginFrame::ValidatePassword(FPassword->text()); });
    ActionList()->Connect(acOk(), [this] { acLoginExecute(); });
}

QLineEdit* TBaseReloginDialogForm::AddEdit(const QString& ACaption, const QString& AName)
{
    // The cast relies on the constructor having put a QVBoxLayout on the content group before the
    // first AddEdit call.
    auto* layout = static_cast<QVBoxLayout*>(LayoutGroupContent()->layout());
    auto* edit = new QLineEdit(LayoutGroupContent());
    edit->setObjectName(AName);
    AddCaptionedEditor(layout, ACaption, edit, LayoutGroupContent());
    layout->addSpacing(6);
    return edit;
}

void TBaseReloginDialogForm::FormCreate()
{
    TBaseDialogForm::FormCreate();
    FTenantId->setText(TRestClient::GetRestClientConfig()->GetSubDomain());
    FEmailOrUsername->setText(SessionLogin());
}

void TBaseReloginDialogForm::showEvent(QShowEvent* AEvent)
{
    TBaseDialogForm::showEvent(AEvent);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Only a show made by the program takes the focus.
    if (AEvent->spontaneous())
        return;
    // It comes unasked, over whatever the user was doing: the keys go to it at once.
    raise();
    activateWindow();
    FPassword->setFocus(Qt::OtherFocusReason);
}

void TBaseReloginDialogForm::hideEvent(QHideEvent* AEvent)
{
    // The password is not kept beyond the dialog.
    FPassword->clear();
    TBaseDialogForm::hideEvent(AEvent);
}

void TBaseReloginDialogForm::acLoginExecute()
{
    // The lock test keeps a second trigger from starting another login while one is running.
    if (IsLocked() || !ValidateEdits())
        return;
    const QString tenant = FTenantId->text();
    const QString login = FEmailOrUsername->text();
    // One string shared by the execute and terminate steps, so clearing it in either empties it
    // for both.
    auto password = std::make_shared<QString>(FPassword->text());
    // Carries the token from the execute step to the success step.
    auto token = std::make_shared<QString>();
    QPointer<TBaseReloginDialogForm> self(this);
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([self](bool&) { self->LockForm(); })
        ->SetOnExecute([tenant, login, password, token] {
            TAuthController::Login(tenant, login, *password, *token);
            // Reached only when Login returns normally; after an exception the terminate step does
            // the clearing.
            password->clear();
        })
        ->SetOnSuccess([self, token] {
            // The token must be stored before mrOk is set, because Relogin fetches it as soon as
            // ShowModal returns with that result.
            TRestClient::SetAuthToken(*token);
            self->FPassword->clear();
            self->UnlockForm();
            self->SetModalResult(mrOk);
        })
        ->SetOnTerminate([self, password](bool) {
            password->clear();
            // The password is cleared first, whether or not the dialog still exists; only the
            // unlocking needs the form.
            if (self)
                self->UnlockForm();
        })
        ->SetOnInterceptExceptionHandle([self](const std::exception_ptr&, bool&) {
            if (self) {
                self->FPassword->setFocus(Qt::OtherFocusReason);
                // With the old text selected, the next key typed replaces the refused password.
                self->FPassword->selectAll();
            }
        })
        ->Execute();
}
