/*
 * Builds the password-recovery card and sends the recovery request for a tenant and login name.
 * The button, the Enter key in either editor and direct callers all end in acRecoverExecute, which
 * validates, applies the waiting time and then starts a TAsync chain. That chain points the REST
 * configuration at the tenant, calls TAuthController::Recover, and on success goes back to the
 * login card. SetActivity is the one switch between idle and busy, and the time of the last
 * attempt lives in FLastRequest for as long as the frame does.
 */
#include "Base.RecoverFrame.h"

#include "Base.EditErrorMark.h"
#include "Base.LinkLabel.h"
#include "Base.LoginFrame.h"
#include "Controller.Auth.h"
#include "Frontend.Msgs.h"
#include "Zo.Async.h"
#include "Zo.Components.Functions.h"
#include "Zo.Dialogs.h"
#include "Zo.RestClient.h"
#include "Zo.Widgets.ActivityIndicator.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <chrono>

TBaseRecoverFrame::TBaseRecoverFrame(QWidget* AOwner, std::function<void()> AOnLoginActive)
    : TBaseLayoutFrame(AOwner), FOnLoginActive(std::move(AOnLoginActive))
{
    setObjectName(QStringLiteral("BaseRecoverFrame"));
    QWidget* area = MainLayoutControl();
    QVBoxLayout* layout = MainLayoutControlGroupRoot();
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(2);
    layout->addStretch(1);
    FTenantId = TBaseLoginFrame::AddEdit(layout, area, QStringLiteral("Empresa"), QStringLiteral("edTenantId"));
    // A DNS label holds at most 63 characters, and the tenant is used as the subdomain of the
    // server.
    FTenantId->setMaxLength(63);
    FEmailOrUsername = TBaseLoginFrame::AddEdit(layout, area, QStringLiteral("Email ou nome de usuário"),
                                                QStringLiteral("edEmailOrUsername"));
    layout->addSpacing(10);

    auto* panel = new QWidget(area);
    panel->setObjectName(QStringLiteral("Panel5"));
    panel->setFixedSize(TBaseLoginFrame::EditWidth, 34);
    auto* stack = new QStackedLayout(panel);
    // StackAll keeps both pages showable at once, so SetActivity can hide the button and show the
    // indicator on the same spot. The fixed size of the panel keeps the rest of the card from
    // moving when they swap.
    stack->setStackingMode(QStackedLayout::StackAll);
    FRecover = ActionList()->AddAction(
        QStringLiteral("Recuperar senha"), [this] { acRecoverExecute(); }, QStringLiteral("acRecover"));
    FRecoverButton = new QPushButton(panel);
    FRecoverButton->setObjectName(QStringLiteral("btRecover"));
    FRecoverButton->setDefault(true);
    FRecoverButton->setAutoDefault(true);
    TComponentFunctions::BindButtonToAction(FRecoverButton, FRecover);
    FActivityIndicator = new TActivityIndicator(panel);
    FActivityIndicator->setObjectName(QStringLiteral("ActivityIndicator"));
    FActivityIndicator->setVisible(false);
    stack->addWidget(FRecoverButton);
    stack->addWidget(FActivityIndicator);
    layout->addWidget(panel, 0, Qt::AlignHCenter);
    layout->addSpacing(8);

    FLogin = new TLinkLabel(QStringLiteral("Já possui uma senha? Clique aqui"), area);
    FLogin->setObjectName(QStringLiteral("lbLogin"));
    layout->addWidget(FLogin, 0, Qt::AlignHCenter);
    // The wait text shows greyed; a click on it leads back to the login card like the link.
    auto* wait = new TLinkLabel(
        QStringLiteral("Por favor aguarde %1 minutos para uma nova solicitação").arg(MinSecondsBetweenRequests / 60),
        area);
    wait->setObjectName(QStringLiteral("lbWait"));
    wait->setWordWrap(true);
    wait->setFixedWidth(TBaseLoginFrame::EditWidth);
    wait->setEnabled(false);
    wait->setVisible(false);
    FWait = wait;
    layout->addSpacing(6);
    layout->addWidget(FWait, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    for (TLinkLabel* link : {FLogin, wait})
        connect(link, &TLinkLabel::Clicked, this, [this] {
            if (FOnLoginActive)
                TDialogs::Protect(FOnLoginActive);
        });
    for (QLineEdit* edit : {FTenantId, FEmailOrUsername})
        connect(edit, &QLineEdit::returnPressed, this, [this] {
            if (FRecover->isEnabled())
                FRecover->trigger();
        });
    setTabOrder(FTenantId, FEmailOrUsername);
    setTabOrder(FEmailOrUsername, FRecoverButton);
}

void TBaseRecoverFrame::SetClock(TClockFunction AClock) { FClock = std::move(AClock); }

qint64 TBaseRecoverFrame::Now() const
{
    // The result only has meaning as a difference between two calls. acRecoverExecute compares it
    // with an earlier value, so a replaced clock must also count in milliseconds and not run
    // backwards.
    if (FClock)
        return FClock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void TBaseRecoverFrame::SetActivity(bool AActive)
{
    // FActive is set along with the widgets because acRecoverExecute can be called without going
    // through the action, where a disabled button would stop nothing.
    FActive = AActive;
    FRecover->setVisible(!AActive);
    FRecover->setEnabled(!AActive);
    for (QWidget* widget : std::initializer_list<QWidget*>{FTenantId, FEmailOrUsername, FLogin})
        widget->setEnabled(!AActive);
    FActivityIndicator->setVisible(AActive);
    FActivityIndicator->SetActive(AActive);
}

void TBaseRecoverFrame::acRecoverExecute()
{
    if (FActive)
        return;
    // The tenant shows its mark; only one that cannot be a host label stops the request.
    const QString tenantError = TBaseLoginFrame::ValidateTenantId(FTenantId->text());
    const QString loginError = TBaseLoginFrame::ValidateEmailOrUsername(FEmailOrUsername->text());
    TEditErrorMark::Set(FTenantId, tenantError);
    TEditErrorMark::Set(FEmailOrUsername, loginError);
    const QString tenant = FTenantId->text().trimmed();
    // Both marks are set before this test, so the user sees both problems at once. A blank tenant
    // passes even if it carries a mark; a tenant with text must validate.
    if (!loginError.isEmpty() || (!tenant.isEmpty() && !tenantError.isEmpty()))
        return;

    const qint64 now = Now();
    // The division drops the fraction, so the limit is passed only at the next full second: 180999
    // ms gives 180 and still waits, 181000 ms gives 181 and goes through. Before the first request
    // FLastRequest is empty and nothing is held back.
    if (FLastRequest && (now - *FLastRequest) / 1000 <= MinSecondsBetweenRequests) {
        FWait->setVisible(true);
        return;
    }
    // Stamped before sending, so a failed request also starts the waiting time. Input that fails
    // validation never gets here and costs no wait.
    FLastRequest = now;
    FWait->setVisible(false);

    const QString login = FEmailOrUsername->text();
    QPointer<TBaseRecoverFrame> self(this);
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([self, tenant](bool&) {
            self->SetActivity(true);
            // The subdomain is set in the start step, ahead of the Recover call in the execute
            // step. Tenant and login were copied from the editors beforehand, so that call reads
            // no widget.
            TRestClient::GetRestClientConfig()->SetSubDomain(tenant);
        })
        ->SetOnExecute([tenant, login] { TAuthController::Recover(tenant, login); })
        ->SetOnSuccess([self] {
            // The login card comes back before the message opens, so the user reads the
            // instructions with that card already behind them.
            if (self->FOnLoginActive)
                self->FOnLoginActive();
            self->FTenantId->clear();
            self->FEmailOrUsername->clear();
            TDialogs::NewInfo()->SetContent(TFrontendMsgs::RecoverInstructionsSent()).ShowModal();
        })
        ->SetOnTerminate([self](bool) { self->SetActivity(false); })
        ->Execute();
}
