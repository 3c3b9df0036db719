#pragma once

#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

// A callout: a framed popup that shows one content widget beside a control. It lives inside the
// control's top-level window (as a raised child), so it needs no window of its own, and slides into
// place with a move animation. The content widget is owned by the callout. While it is shown, Esc or a
// click anywhere outside it (its control excepted, which toggles it) closes it.
class TCallout : public QWidget
{
    Q_OBJECT

public:
    explicit TCallout(QWidget* AParent = nullptr);

    void SetContent(QWidget* AContent);
    QWidget* Content() const { return FContent; }
    void SetAnimationTime(int AMilliseconds) { FAnimationTime = AMilliseconds; }
    int AnimationTime() const { return FAnimationTime; }

    // Shows the callout under the control (above it when there is no room below), re-parented to the
    // control's top-level window when needed.
    void Popup(QWidget* AControl);
    void ClosePopup();
    bool IsPopped() const { return isVisible(); }
    QWidget* Control() const { return FControl; }

protected:
    bool eventFilter(QObject* AObject, QEvent* AEvent) override;
    void hideEvent(QHideEvent* AEvent) override;

private:
    QPointer<QWidget> FContent;
    QPointer<QWidget> FControl;
    QPropertyAnimation FAnimation;
    int FAnimationTime = 200;
};
