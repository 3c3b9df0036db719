/*
 * Lays a mask over a picture label and keeps it there. SetCircledImageMask makes the mask a child
 * of the picture, and an event filter created at that moment follows later size changes.
 */
#include "Frontend.Functions.h"

#include "Zo.Components.Helpers.h"

#include <QEvent>
#include <QLabel>

namespace {

// Keeps the mask over its picture when the picture changes size.
class TMaskFollower : public QObject
{
public:
    // The mask owns its follower, so both go together.
    TMaskFollower(QLabel* APicture, QLabel* AMask) : QObject(AMask), FMask(AMask)
    {
        APicture->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::Resize) {
            FMask->setGeometry(static_cast<QWidget*>(AWatched)->rect());
            FMask->raise();
        }
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    QLabel* FMask;
};

} // namespace

QString TFrontendFunctions::CircleImageMaskResName(TSkinNameEnum ASkin, int ASize)
{
    return (ASkin == TSkinNameEnum::Dark ? QStringLiteral("IM_CIRCLE_MASK_DARK_")
                                         : QStringLiteral("IM_CIRCLE_MASK_WHITE_"))
           + QString::number(ASize);
}

void TFrontendFunctions::SetCircledImageMask(QLabel* APicture, QLabel* AMask, TSkinNameEnum ASkin, int ASize)
{
    if (!APicture || !AMask)
        return;
    TPictureHelper::SetReadOnlyProps(AMask);
    // Has to follow SetReadOnlyProps, which switches scaling off.
    AMask->setScaledContents(true);
    AMask->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A repeated call for the same pair, say with another skin, only refreshes the mask and adds
    // no second follower.
    if (AMask->parentWidget() != APicture) {
        AMask->setParent(APicture);
        new TMaskFollower(APicture, AMask);
    }
    AMask->setGeometry(APicture->rect());
    AMask->raise();
    // Needed because setParent hides the widget.
    AMask->show();
    TPictureHelper::LoadFromResource(AMask, CircleImageMaskResName(ASkin, ASize));
}
