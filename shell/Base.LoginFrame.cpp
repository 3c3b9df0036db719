/*
 * Builds the login card and runs a login from it. A click, Enter or remembered credentials all end
 * in acLoginExecute, which validates the editors, copies their texts and hands them to an
 * asynchronous chain. The chain blocks the card while it runs, passes the token from the request
 * to the success step through a shared string, and unblocks the card at the end. The credentials
 * file is read by LoadCredentials and LoadTenantId, and written or deleted by SaveCredentials,
 * which takes its values from the editors and so must run before they are emptied.
 */
#include "Base.LoginFrame.h"

#include "Base.EditErrorMark.h"
#include "Base.LinkLabel.h"
#include "Base.Relogin.DialogForm.h"
#include "Business.User.CredentialsFile.Dto.h"
#include "Controller.Auth.h"
#include "Zo.Async.h"
#include "Zo.Components.Functions.h"
#include "Zo.Dialogs.h"
#include "Zo.RestClient.Functions.h"
#include "Zo.RestClient.h"
#include "Zo.Widgets.ActivityIndicator.h"

#include <QAction>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The mark of an editor goes as soon as the user starts correcting it; the next login checks it again.
void ClearMarkOnEdit(QLineEdit* AEdit)
{
    // textEdited comes only from the user's typing, not from setText or clear, so filling the
    // editors in code leaves a mark in place.
    QObject::connect(AEdit, &QLineEdit::textEdited, AEdit, [AEdit] {
        if (!TEditErrorMark::Error(AEdit).isEmpty())
            TEditErrorMark::Set(AEdit, QString());
    });
}

// Selects the whole text whenever the editor gets the focus, also by a click (whose press and release
// would place the cursor or drop the selection after the focus came), so that typing replaces a
// remembered value.
class TSelectOnFocus : public QObject
{
public:
    // The editor is the parent of the filter, so the filter lives exactly as long as the editor
    // and needs no other owner.
    explicit TSelectOnFocus(QLineEdit* AEdit) : QObject(AEdit), FEdit(AEdit) { AEdit->installEventFilter(this); }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AWatched == FEdit) {
            if (AEvent->type() == QEvent::FocusIn) {
                FEdit->selectAll();
                // Only a focus gained by the mouse arms the second selection. Later clicks in an
                // editor that already has the focus place the cursor as usual.
                FSelectAfterPress = static_cast<QFocusEvent*>(AEvent)->reason() == Qt::MouseFocusReason;
            } else if (AEvent->type() == QEvent::MouseButtonRelease && FSelectAfterPress) {
                FSelectAfterPress = false;
                // The filter sees the release before the editor does, so the selection waits for
                // the next turn of the event loop, when the editor has finished with the click.
                // With the editor as context, the call is dropped if the editor is destroyed
                // first.
                QTimer::singleShot(0, FEdit, [edit = FEdit] { edit->selectAll(); });
            }
        }
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    QLineEdit* FEdit;
    bool FSelectAfterPress = false;
};

} // namespace

QLineEdit* TBaseLoginFrame::AddEdit(QVBoxLayout* ALayout, QWidget* AParent, const QString& ACaption,
                                    const QString& AName)
{
    auto* edit = new QLineEdit(AParent);
    edit->setObjectName(AName);
    edit->setFixedWidth(EditWidth);
    auto* caption = new QLabel(ACaption, AParent);
    caption->setBuddy(edit);
    // The caption is as wide as the editor, so the two stay aligned on the left although each is
    // centred in the column.
    caption->setFixedWidth(EditWidth);
    ALayout->addWidget(caption, 0, Qt::AlignHCenter);
    ALayout->addWidget(edit, 0, Qt::AlignHCenter);
    ALayout->addSpacing(4);
    return edit;
}

QString TBaseLoginFrame::ValidateTenantId(const QString& AText)
{
    // Emptiness is tested before the form of the name, so a blank editor asks for a value instead
    // of reporting an invalid one. " acme " is checked as "acme", the same trimmed text that
    // acLoginExecute sends.
    const QString tenant = AText.trimmed();
    if (tenant.isEmpty())
        return QStringLiteral("Necessário informar a identificação da empresa.");
    if (!TRestClientFunctions::IsValidSubDomain(tenant))
        return QStringLiteral("Identificação da empresa inválida: use apenas letras, números e hífen.");
    return {};
}

QString TBaseLoginFrame::ValidateEmailOrUsername(const QString& AText)
{
    return AText.trimmed().isEmpty() ? QStringLiteral("Necessário informar um email ou nome de usuário.") : QString();
}

QString TBaseLoginFrame::ValidatePassword(const QString& AText)
{
    // A password of spaces alone counts as missing, but trimming serves this test only; the login
    // sends the text as typed.
    return AText.trimmed().isEmpty() ? QStringLiteral("Necessário informar a senha de acesso ao sistema.") : QString();
}

TBaseLoginFrame::TBaseLoginFrame(QWidget* AOwner, std::function<void()> AOnLoginSuccess,
                                 std::function<void()> AOnRecoverActivate)
    : TBaseLayoutFrame(AOwner),
      FOnLoginSuccess(std::move(AOnLoginSuccess)),
      FOnRecoverActivate(std::move(AOnRecoverActivate))
{
    setObjectName(QStringLiteral("BaseLoginFrame"));
    QWidget* area = MainLayoutControl();
    QVBoxLayout* layout = MainLayoutControlGroupRoot();
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(2);
    layout->addStretch(1);
    FTenantId = AddEdit(layout, area, QStringLiteral("Empresa"), QStringLiteral("edTenantId"));
    // 63 characters is the longest a DNS label may be.
    FTenantId->setMaxLength(63);
    FEmailOrUsername =
        AddEdit(layout, area, QStringLiteral("Email ou nome de usuário"), QStringLiteral("edEmailOrUsername"));
    FPassword = AddEdit(layout, area, QStringLiteral("Senha"), QStringLiteral("edPassword"));
    FPassword->setEchoMode(QLineEdit::Password);
    // The reveal button shows the password while it is pressed down (checked).
    QAction* reveal =
        FPassword->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    reveal->setObjectName(QStringLiteral("acRevealPassword"));
    reveal->setCheckable(true);
    reveal->setToolTip(QStringLiteral("Mostrar senha"));
    connect(reveal, &QAction::toggled, FPassword,
            [this](bool AShow) { FPassword->setEchoMode(AShow ? QLineEdit::Normal : QLineEdit::Password); });
    for (QLineEdit* edit : {FTenantId, FEmailOrUsername, FPassword})
        ClearMarkOnEdit(edit);
    new TSelectOnFocus(FTenantId);

    FRememberMe = new QCheckBox(QStringLiteral("Lembrar-me"), area);
    FRememberMe->setObjectName(QStringLiteral("cbRememberMe"));
    FRememberMe->setChecked(true);
    FRememberMe->setFixedWidth(EditWidth);
    layout->addWidget(FRememberMe, 0, Qt::AlignHCenter);
    layout->addSpacing(8);

    // Panel5: the login button, replaced by the busy indicator while a login runs.
    auto* panel = new QWidget(area);
    panel->setObjectName(QStringLiteral("Panel5"));
    panel->setFixedSize(EditWidth, 34);
    auto* stack = new QStackedLayout(panel);
    // StackAll does not hide the page that is not current, so SetActivity alone decides whether
    // the button or the indicator shows.
    stack->setStackingMode(QStackedLayout::StackAll);
    FLogin = ActionList()->AddAction(
        QStringLiteral("Entrar"), [this] { acLoginExecute(); }, QStringLiteral("acLogin"));
    FLoginButton = new QPushButton(panel);
    FLoginButton->setObjectName(QStringLiteral("btLogin"));
    FLoginButton->setDefault(true);
    FLoginButton->setAutoDefault(true);
    TComponentFunctions::BindButtonToAction(FLoginButton, FLogin);
    FActivityIndicator = new TActivityIndicator(panel);
    FActivityIndicator->setObjectName(QStringLiteral("ActivityIndicator"));
    FActivityIndicator->setVisible(false);
    stack->addWidget(FLoginButton);
    stack->addWidget(FActivityIndicator);
    layout->addWidget(panel, 0, Qt::AlignHCenter);
    layout->addSpacing(8);

    FRecover = new TLinkLabel(QStringLiteral("Esqueceu sua senha? Clique aqui"), area);
    FRecover->setObjectName(QStringLiteral("lbRecover"));
    // The callback is looked up at the click, and the link does nothing when none was given.
    connect(FRecover, &TLinkLabel::Clicked, this, [this] {
        if (FOnRecoverActivate)
            TDialogs::Protect(FOnRecoverActivate);
    });
    layout->addWidget(FRecover, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    // Enter in any editor logs in.
    for (QLineEdit* edit : {FTenantId, FEmailOrUsername, FPassword})
        connect(edit, &QLineEdit::returnPressed, this, [this] {
            if (FLogin->isEnabled())
                FLogin->trigger();
        });
    // Each call places its second widget right after its first, so the chain must be built from
    // front to back.
    setTabOrder(FTenantId, FEmailOrUsername);
    setTabOrder(FEmailOrUsername, FPassword);
    setTabOrder(FPassword, FRememberMe);
    setTabOrder(FRememberMe, FLoginButton);
}

// Switches the whole card between input and busy. acLoginExecute calls it with true when the chain
// starts and with false when it terminates, after a failure too, so the card does not stay
// blocked.
void TBaseLoginFrame::SetActivity(bool AActive)
{
    FActive = AActive;
    FLogin->setVisible(!AActive);
    FLogin->setEnabled(!AActive);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{FTenantId, FEmailOrUsername, FPassword, FRememberMe, FRecover})
        widget->setEnabled(!AActive);
    FActivityIndicator->setVisible(AActive);
    FActivityIndicator->SetActive(AActive);
}

bool TBaseLoginFrame::ValidateEdits()
{
    // All three messages are worked out before any result is combined; a short-circuit test would
    // stop at the first error and leave the other editors with outdated marks. An empty message
    // removes the mark of an editor that is now valid.
    const QString tenant = ValidateTenantId(FTenantId->text());
    const QString login = ValidateEmailOrUsername(FEmailOrUsername->text());
    const QString password = ValidatePassword(FPassword->text());
    TEditErrorMark::Set(FTenantId, tenant);
    TEditErrorMark::Set(FEmailOrUsername, login);
    TEditErrorMark::Set(FPassword, password);
    return tenant.isEmpty() && login.isEmpty() && password.isEmpty();
}

void TBaseLoginFrame::acLoginExecute()
{
    // LoadCredentials calls this directly, past the disabled state of the action, so the running
    // flag is tested here as well.
    if (FActive || !ValidateEdits())
        return;
    // The texts are copied before the chain starts, so the request step works on these copies and
    // touches no widget. Only the tenant is trimmed.
    const QString tenant = FTenantId->text().trimmed();
    const QString login = FEmailOrUsername->text();
    const QString password = FPassword->text();
    // Shared by the request step, which fills it, and the success step, which reads it; it lives
    // until both lambdas are gone.
    auto token = std::make_shared<QString>();
    QPointer<TBaseLoginFrame> self(this);
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([self, tenant](bool&) {
            self->SetActivity(true);
            // The tenant becomes the first label of the host name for this and every later request.
            TRestClient::GetRestClientConfig()->SetSubDomain(tenant);
        })
        ->SetOnExecute([tenant, login, password, token] { TAuthController::Login(tenant, login, password, *token); })
        ->SetOnSuccess([self, token, login] {
            TRestClient::SetAuthToken(*token);
            // Who the session is, should it lapse and have to be renewed (no password).
            TBaseReloginDialogForm::SetSessionLogin(login);
            // A remembered login that cannot be written is reported; the login itself goes on.
            TDialogs::Protect([self] { self->SaveCredentials(); });
            // Emptied only now, because SaveCredentials has just read the tenant and login name
            // from these editors. The success callback therefore finds the card already blank.
            self->FTenantId->clear();
            self->FEmailOrUsername->clear();
            self->FPassword->clear();
            if (self->FOnLoginSuccess)
                self->FOnLoginSuccess();
        })
        ->SetOnTerminate([self](bool) { self->SetActivity(false); })
        ->SetOnInterceptExceptionHandle([self](const std::exception_ptr&, bool&) { self->FPassword->setFocus(); })
        ->Execute();
}

void TBaseLoginFrame::SaveCredentials()
{
    // The password is never set on this object, so a remembered login comes back without one and
    // LoadCredentials stops at the password editor.
    TCredentialsFileDto credentials;
    credentials.SetTenantId(FTenantId->text().trimmed());
    credentials.SetEmailOrUsername(FEmailOrUsername->text());
    credentials.SetRememberMe(FRememberMe->isChecked());
    if (FRememberMe->isChecked())
        credentials.SaveToCredentialsFile();
    else
        TCredentialsFileDto::DeleteCredentialsFile();
}

void TBaseLoginFrame::LoadCredentials()
{
    const std::unique_ptr<TCredentialsFileDto> credentials = TCredentialsFileDto::CreateFromCredentialsFile();
    FTenantId->setText(credentials->TenantId().trimmed());
    FEmailOrUsername->setText(credentials->EmailOrUsername());
    FPassword->setText(credentials->RawPassword());
    FRememberMe->setChecked(credentials->RememberMe());
    // With either part missing there is nothing to log in with, and the focus stays where it was.
    if (FTenantId->text().trimmed().isEmpty() || FEmailOrUsername->text().trimmed().isEmpty())
        return;
    // Tenant "acme", login "ana" and no password, with the box checked, puts the focus in the
    // password editor; the same file with a password starts the login at once, through the same
    // validation as a click.
    if (!FPassword->text().trimmed().isEmpty())
        acLoginExecute();
    else if (FRememberMe->isChecked())
        FPassword->setFocus();
    else
        FTenantId->setFocus();
}

void TBaseLoginFrame::LoadTenantId()
{
    const std::unique_ptr<TCredentialsFileDto> credentials = TCredentialsFileDto::CreateFromCredentialsFile();
    // Only the tenant editor is filled. The login name and password editors keep their content,
    // which is blank after a successful login.
    FTenantId->setText(credentials->TenantId().trimmed());
    if (FTenantId->text().isEmpty())
        FTenantId->setFocus();
    else
        FEmailOrUsername->setFocus();
}
