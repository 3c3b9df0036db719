/*
 * Builds the borderless login window in code: the constructor lays out widgets and actions, and
 * FormCreate fills in the pictures, the about line and the two frames. The frames are handed
 * callbacks that swap the cards or report a finished login. Showing the window queues FormShow,
 * which reads FLoadCredentials, so SetLoadCredentials has to be called after creation and before
 * the event loop runs that step. LockForLogin sets the flag that CanCloseForm consults.
 */
#include "Base.StartupForm.h"

#include "Base.LoginFrame.h"
#include "Base.RecoverFrame.h"
#include "Base.ServerConfig.DialogForm.h"
#include "Business.User.CredentialsFile.Dto.h"
#include "Frontend.Application.h"
#include "Zo.AppUtils.h"
#include "Zo.Dialogs.h"
#include "Zo.ResourceUtils.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Throws EResNotFound when the bytes are not a readable image, so a caller never gets a null
// pixmap. LoadLogo and LoadBanner let the exception pass to the Protect call around them in
// FormCreate.
QPixmap ResourcePixmap(const QString& AResourceName)
{
    QPixmap pixmap;
    if (!pixmap.loadFromData(TResourceUtils::ReadResource(AResourceName)))
        throw EResNotFound(QStringLiteral("Resource %1 is not a picture").arg(AResourceName));
    return pixmap;
}

// The button takes its icon, tooltip and enabled state from the action, which is why LockForLogin
// disables the actions and not the buttons. It accepts no focus, so a click leaves the caret in
// the login fields.
QToolButton* NewGlyphButton(QWidget* AParent, QAction* AAction, const QString& AName)
{
    auto* button = new QToolButton(AParent);
    button->setObjectName(AName);
    button->setDefaultAction(AAction);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setFixedSize(28, 28);
    button->setIconSize(QSize(16, 16));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

TBaseStartupForm::TBaseStartupForm(QWidget* AOwner) : TBaseForm(AOwner)
{
    setObjectName(QStringLiteral("BaseStartupForm"));
    setWindowFlag(Qt::FramelessWindowHint, true);

    // BackgroundBevel: a one-pixel border around BackgroundPanel.
    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("BackgroundBevel"));
    bevel->setFrameShape(QFrame::Box);
    bevel->setLineWidth(1);
    RootLayout()->addWidget(bevel);
    auto* bevelLayout = new QVBoxLayout(bevel);
    bevelLayout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QWidget(bevel);
    panel->setObjectName(QStringLiteral("BackgroundPanel"));
    bevelLayout->addWidget(panel);
    auto* halves = new QHBoxLayout(panel);
    halves->setContentsMargins(0, 0, 0, 0);
    halves->setSpacing(0);

    FBanner = new QLabel(panel);
    FBanner->setObjectName(QStringLiteral("Banner"));
    FBanner->setFixedWidth(349);
    // The label is 349 wide and as high as the panel, so the picture is stretched to that size
    // without keeping its proportions.
    FBanner->setScaledContents(true);
    halves->addWidget(FBanner);

    auto* content = new QWidget(panel);
    content->setObjectName(QStringLiteral("Content"));
    halves->addWidget(content, 1);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);

    FClose = ActionList()->AddAction(
        QStringLiteral("Fechar"), [this] { acCloseExecute(); }, QStringLiteral("acClose"));
    FClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    FConfig = ActionList()->AddAction(
        QString(), [this] { acConfigExecute(); }, QStringLiteral("acConfig"));
    FConfig->setToolTip(QStringLiteral("Configurações de conexão com servidor"));

    FContentHeader = new QWidget(content);
    FContentHeader->setObjectName(QStringLiteral("ContentHeader"));
    FContentHeader->setFixedHeight(40);
    auto* header = new QHBoxLayout(FContentHeader);
    header->setContentsMargins(6, 6, 6, 6);
    header->addStretch(1);
    FCloseButton = NewGlyphButton(FContentHeader, FClose, QStringLiteral("btClose"));
    header->addWidget(FCloseButton);
    contentLayout->addWidget(FContentHeader);

    FLogo = new QLabel(content);
    FLogo->setObjectName(QStringLiteral("Logo"));
    FLogo->setFixedHeight(90);
    FLogo->setAlignment(Qt::AlignCenter);
    contentLayout->addWidget(FLogo);

    FCardPanel = new QStackedWidget(content);
    FCardPanel->setObjectName(QStringLiteral("CardPanel"));
    FLoginCard = new QWidget(FCardPanel);
    FLoginCard->setObjectName(QStringLiteral("LoginCard"));
    FRecoverCard = new QWidget(FCardPanel);
    FRecoverCard->setObjectName(QStringLiteral("RecoverCard"));
    FCardPanel->addWidget(FLoginCard);
    FCardPanel->addWidget(FRecoverCard);
    contentLayout->addWidget(FCardPanel, 1);

    auto* footer = new QWidget(content);
    footer->setObjectName(QStringLiteral("ContentFooter"));
    footer->setFixedHeight(30);
    auto* footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(6, 0, 6, 2);
    FAbout = new QLabel(footer);
    FAbout->setObjectName(QStringLiteral("lbAbout"));
    FAbout->setAlignment(Qt::AlignCenter);
    FAbout->setWordWrap(true);
    FAbout->setTextFormat(Qt::PlainText);
    QFont small = FAbout->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    FAbout->setFont(small);
    FAbout->setStyleSheet(QStringLiteral("color: grey;"));
    footerLayout->addWidget(FAbout);
    contentLayout->addWidget(footer);

    // btConfig sits over the banner's bottom left corner.
    FConfigButton = NewGlyphButton(FBanner, FConfig, QStringLiteral("btConfig"));
    // A missing resource and bytes that do not decode both end in the style's standard icon.
    QPixmap gear;
    if (TResourceUtils::ResourceExists(QStringLiteral("IM_STARTUP_CONFIG"))
        && gear.loadFromData(TResourceUtils::ReadResource(QStringLiteral("IM_STARTUP_CONFIG"))))
        FConfig->setIcon(QIcon(gear));
    else
        FConfig->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));

    // The buttons inside the banner and the header are not watched themselves: a press on an
    // enabled one stays with it and starts no drag.
    for (QWidget* handle : std::initializer_list<QWidget*>{FBanner, FLogo, FContentHeader, FAbout})
        handle->installEventFilter(this);
}

// Sets FLoadCredentials back to true, so a caller that wants the behaviour after a logout changes
// it once this has run. LoadFrames comes last and puts the frames into the cards made by the
// constructor.
void TBaseStartupForm::FormCreate()
{
    TBaseForm::FormCreate();
    FCardPanel->setCurrentIndex(LoginCard);
    FLoadCredentials = true;
    resize(700, 500);
    TDialogs::Protect([this] { LoadLogo(); });
    LoadAbout();
    TDialogs::Protect([this] { LoadBanner(); });
    LoadFrames();
}

QString TBaseStartupForm::GetAboutText() const
{
    // The four values go in through a single arg call, so a percent sign inside one of them is not
    // taken for a placeholder.
    return QStringLiteral("%1%2%3 - %4")
        .arg(TAppUtils::GetPlatformText(), QStringLiteral("\r\n"), TAppUtils::LegalCopyright(), TAppUtils::HomePage());
}

void TBaseStartupForm::LoadLogo() { FLogo->setPixmap(ResourcePixmap(GetLogoResourceName())); }

void TBaseStartupForm::LoadAbout()
{
    QString text = GetAboutText();
    FAbout->setText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void TBaseStartupForm::LoadBanner() { FBanner->setPixmap(ResourcePixmap(GetBannerResourceName())); }

void TBaseStartupForm::LoadFrames()
{
    // The first callback runs the descendant's DoLoginSuccess, the second turns to the recovery
    // card, and the recovery frame's callback leads back. The calls are virtual, so overridden
    // card methods take effect here too.
    FLoginFrame = TBaseFrame::Create<TBaseLoginFrame>(
        FLoginCard, [this] { DoLoginSuccess(); }, [this] { ShowRecoverCard(); });
    FRecoverFrame = TBaseFrame::Create<TBaseRecoverFrame>(FRecoverCard, [this] { ShowLoginCard(); });
}

void TBaseStartupForm::ShowRecoverCard() { FCardPanel->setCurrentIndex(RecoverCard); }

void TBaseStartupForm::ShowLoginCard() { FCardPanel->setCurrentIndex(LoginCard); }

void TBaseStartupForm::LockForLogin(bool ALock)
{
    // Disabling acClose stops the button, while the flag makes CanCloseForm answer false for a
    // close that comes another way. Locks do not nest: one call with false ends the lock however
    // often it was set.
    FLoginLocked = ALock;
    FCardPanel->setEnabled(!ALock);
    FConfig->setEnabled(!ALock);
    FClose->setEnabled(!ALock);
}

bool TBaseStartupForm::CanCloseForm() { return !FLoginLocked && TBaseForm::CanCloseForm(); }

void TBaseStartupForm::showEvent(QShowEvent* AEvent)
{
    TBaseForm::showEvent(AEvent);
    PlaceConfigButton();
    // A spontaneous show comes from the window system, as when a minimized window is restored, and
    // must not load the login again.
    if (AEvent->spontaneous())
        return;
    // After the show has been handled, so that focus moves and an automatic login starts on a shown window.
    QTimer::singleShot(0, this, [this] { TDialogs::Protect([this] { FormShow(); }); });
}

void TBaseStartupForm::FormShow()
{
    if (FLoadCredentials) {
        FLoginFrame->LoadCredentials();
    } else {
        // The tenant is loaded before the credentials file is deleted, so the deletion cannot take
        // away anything that load may need from it.
        FLoginFrame->LoadTenantId();
        TCredentialsFileDto::DeleteCredentialsFile();
    }
}

void TBaseStartupForm::resizeEvent(QResizeEvent* AEvent)
{
    TBaseForm::resizeEvent(AEvent);
    PlaceConfigButton();
}

void TBaseStartupForm::PlaceConfigButton()
{
    // The button lies in the banner outside any layout, so it is placed by hand on each show and
    // resize. With a banner 500 high and a button 28 high, y is 500 - 28 - 6 = 466.
    FConfigButton->move(6, FBanner->height() - FConfigButton->height() - 6);
    FConfigButton->raise();
}

bool TBaseStartupForm::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Moving the borderless window: the window system drags it from a press on its handles.
    if (AEvent->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(AEvent)->button() == Qt::LeftButton) {
        // The native window may not exist yet, and windowHandle is then null.
        if (QWindow* window = windowHandle())
            window->startSystemMove();
    }
    return TBaseForm::eventFilter(AWatched, AEvent);
}

void TBaseStartupForm::acConfigExecute()
{
    // Owned by this window (centred on it, closed with it); it ends the program by a request when the user
    // applies a change.
    const std::unique_ptr<TBaseServerConfigDialogForm> dialog(TBaseForm::Create<TBaseServerConfigDialogForm>(this));
    dialog->ShowModal();
    // The dialog can only request the end of the program; this window has to leave its own modal
    // run. The cancel result is set before closing, so the caller does not take it for a login.
    if (TFrontendApplication::TerminateRequested()) {
        SetModalResult(mrCancel);
        close();
    }
}

void TBaseStartupForm::acCloseExecute() { close(); }
