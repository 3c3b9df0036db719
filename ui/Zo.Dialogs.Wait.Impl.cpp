/*
 * Covers a control with a veil and a waiting panel while work is going on. TDialogsWait holds the
 * texts and makes both widgets as children of the owner in Show; Close or its destructor deletes
 * them. The veil keeps its size in step with the owner through an event filter and swallows mouse
 * events.
 */
#include "Zo.Dialogs.Wait.Impl.h"

#include "Zo.Dialogs.Consts.h"
#include "Zo.Dialogs.Utils.h"
#include "Zo.Dialogs.WaitFrame.Impl.h"

#include <QEvent>
#include <QPainter>

TDialogsWaitVeil::TDialogsWaitVeil(QWidget* AOwner, const QPixmap& APicture) : QWidget(AOwner), FPicture(APicture)
{
    setObjectName(QStringLiteral("DialogsWaitVeil"));
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::NoFocus);
    FollowOwner();
    if (AOwner)
        AOwner->installEventFilter(this);
    show();
    raise();
}

void TDialogsWaitVeil::FollowOwner()
{
    // An owner of 400 x 300 gives a veil at (-5, -5) of 410 x 310.
    if (QWidget* owner = parentWidget())
        setGeometry(owner->rect().adjusted(-5, -5, 5, 5));
}

bool TDialogsWaitVeil::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == parentWidget() && AEvent->type() == QEvent::Resize)
        FollowOwner();
    // The event is only observed; the owner still handles its own resize.
    return QWidget::eventFilter(AWatched, AEvent);
}

bool TDialogsWaitVeil::event(QEvent* AEvent)
{
    switch (AEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        AEvent->accept();
        return true;
    default:
        return QWidget::event(AEvent);
    }
}

void TDialogsWaitVeil::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor wash = palette().color(QPalette::Window);
    wash.setAlpha(150);
    painter.fillRect(rect(), wash);
    if (!FPicture.isNull()) {
        // A picture larger than the veil gets a negative offset and is cropped evenly on both
        // sides.
        const QPoint at((width() - FPicture.width()) / 2, (height() - FPicture.height()) / 2);
        painter.drawPixmap(at, FPicture);
    }
}

TDialogsWait::TDialogsWait(QWidget* AOwner, const TDialogsConfig& AConfig)
    : FConfig(AConfig), FOwner(AOwner), FTitle(TDialogsConsts::WaitTitle()), FContent(TDialogsConsts::WaitContent())
{}

// Releasing the last reference to the object therefore takes the overlay away.
TDialogsWait::~TDialogsWait() { Close(); }

IDialogsWait& TDialogsWait::SetTitle(const QString& ATitle)
{
    FTitle = ATitle;
    return *this;
}

IDialogsWait& TDialogsWait::SetContent(const QString& AContent)
{
    FContent = AContent;
    return *this;
}

IDialogsWait& TDialogsWait::Show()
{
    if (!FOwner)
        return *this;
    // If loading the picture raises, neither widget is made. A second Show keeps the existing
    // ones, so texts set in between appear only after a Close and a new Show.
    if (!FBackgroud)
        FBackgroud = new TDialogsWaitVeil(FOwner, TDialogsUtils::LoadPixmap(FConfig.WaitBackgroundResourceName));
    // Made after the veil: each raises itself on creation, so the panel ends up on top.
    if (!FWaitFrame)
        FWaitFrame = new TDialogsWaitFrame(FOwner, FTitle, FContent);
    return *this;
}

void TDialogsWait::Close()
{
    // When the owner was destroyed first, it took its children along and these pointers are null,
    // which makes the deletes harmless.
    delete FBackgroud.data();
    FBackgroud = nullptr;
    delete FWaitFrame.data();
    FWaitFrame = nullptr;
}

std::shared_ptr<IDialogsWait> TDialogsWaitFactory::New(QWidget* AOwner, const TDialogsConfig& AConfig)
{
    return std::make_shared<TDialogsWait>(AOwner, AConfig);
}
