/*
 * Shows short messages in one callout shared by the whole process. A static record holds the
 * widgets, the timer and the latest icon, text and times. The setters write to that record, and to
 * the live labels if they exist, so the latest call wins whichever object made it. Show closes
 * what is visible, makes the missing parts, pops the callout up at the owner and starts a
 * single-shot timer whose timeout closes it again.
 */
#include "Zo.Dialogs.Snackbar.Impl.h"

#include "Zo.Dialogs.Consts.h"
#include "Zo.Dialogs.Utils.h"
#include "Zo.Widgets.Callout.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace {

struct TSnackbarParts
{
    // These pointers turn null when Qt destroys their object, which is how EnsureParts knows what
    // to rebuild.
    QPointer<TCallout> Callout;
    QPointer<QLabel> Image;
    QPointer<QLabel> Label;
    QPointer<QTimer> Timer;
    // Icon and text are kept apart from the labels, so they can be set before the first Show and
    // are put into a panel built later.
    QPixmap Icon;
    QString Text;
    int AnimationMs = TDialogsConsts::SnackbarAnimationTimeInMs();
    int DurationMs = TDialogsConsts::SnackbarDurationTimeInMs();
};

TSnackbarParts& Parts()
{
    static TSnackbarParts parts;
    return parts;
}

void CloseCallout()
{
    TSnackbarParts& parts = Parts();
    // Stopping the timer first keeps a timeout left over from the previous message from closing
    // the next one early.
    if (parts.Timer)
        parts.Timer->stop();
    if (parts.Callout && parts.Callout->isVisible())
        parts.Callout->ClosePopup();
}

// Makes the parts that are missing (first use, or their window was destroyed with them).
void EnsureParts()
{
    TSnackbarParts& parts = Parts();
    if (!parts.Timer) {
        parts.Timer = new QTimer(QCoreApplication::instance());
        parts.Timer->setSingleShot(true);
        parts.Timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(parts.Timer, &QTimer::timeout, [] { CloseCallout(); });
    }
    // Set again on each Show, so times changed by SetTimes apply from the next one.
    parts.Timer->setInterval(parts.DurationMs);
    if (!parts.Callout) {
        parts.Callout = new TCallout();
        auto* panel = new QFrame();
        panel->setObjectName(QStringLiteral("SnackbarPanel"));
        panel->setFrameShape(QFrame::NoFrame);
        panel->setFixedHeight(36);
        auto* layout = new QHBoxLayout(panel);
        layout->setContentsMargins(0, 0, 8, 0);
        layout->setSpacing(0);
        auto* image = new QLabel(panel);
        image->setObjectName(QStringLiteral("SnackbarImage"));
        // The 8-pixel margins on both sides take 16 and leave 20 pixels for the icon; the panel
        // height of 36 leaves the same.
        image->setFixedWidth(20 + 16);
        image->setContentsMargins(8, 8, 8, 8);
        image->setAlignment(Qt::AlignCenter);
        layout->addWidget(image);
        auto* label = new QLabel(panel);
        label->setObjectName(QStringLiteral("SnackbarLabel"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        layout->addWidget(label, 1);
        parts.Callout->SetContent(panel);
        parts.Image = image;
        parts.Label = label;
        image->setPixmap(parts.Icon);
        label->setText(parts.Text);
    }
    parts.Callout->SetAnimationTime(parts.AnimationMs);
}

} // namespace

TDialogsSnackbar::TDialogsSnackbar(const TDialogsConfig& AConfig) : FConfig(AConfig) {}

IDialogsSnackbar& TDialogsSnackbar::SetKind(TDialogsKindEnum AKind)
{
    // Loaded before the shared record is touched: if LoadPixmap raises, the former icon stays.
    const QPixmap icon = TDialogsUtils::LoadPixmap(TDialogsUtils::Icon16ResourceName(FConfig, AKind));
    Parts().Icon = icon;
    if (Parts().Image)
        Parts().Image->setPixmap(icon);
    return *this;
}

IDialogsSnackbar& TDialogsSnackbar::SetMessage(const QString& AMessage)
{
    Parts().Text = AMessage;
    if (Parts().Label)
        Parts().Label->setText(AMessage);
    return *this;
}

IDialogsSnackbar& TDialogsSnackbar::SetMessageFmt(const QString& AMessage, const QVariantList& AArgs)
{
    return SetMessage(TDialogsUtils::FormatText(AMessage, AArgs));
}

void TDialogsSnackbar::Show(QWidget* AOwnerControl)
{
    CloseCallout();
    // Without an owner the call only hides the current snackbar.
    if (!AOwnerControl)
        return;
    EnsureParts();
    Parts().Callout->Popup(AOwnerControl);
    Parts().Timer->start();
}

TCallout* TDialogsSnackbar::SharedCallout() { return Parts().Callout; }

QLabel* TDialogsSnackbar::SharedLabel() { return Parts().Label; }

QTimer* TDialogsSnackbar::SharedTimer() { return Parts().Timer; }

bool TDialogsSnackbar::IsShowing() { return Parts().Callout && Parts().Callout->isVisible(); }

void TDialogsSnackbar::HideShared() { CloseCallout(); }

void TDialogsSnackbar::SetTimes(int AAnimationMs, int ADurationMs)
{
    // Each value falls back by itself: SetTimes(50, 0) gives a 50 ms animation and the default
    // display time.
    Parts().AnimationMs = AAnimationMs > 0 ? AAnimationMs : TDialogsConsts::SnackbarAnimationTimeInMs();
    Parts().DurationMs = ADurationMs > 0 ? ADurationMs : TDialogsConsts::SnackbarDurationTimeInMs();
}

std::shared_ptr<IDialogsSnackbar> TDialogsSnackbarFactory::New(const TDialogsConfig& AConfig)
{
    return std::make_shared<TDialogsSnackbar>(AConfig);
}
