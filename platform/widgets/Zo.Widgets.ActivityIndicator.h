#pragma once

#include <QTimer>
#include <QWidget>

// A busy indicator of dots on a circle whose highlight turns while it is active.
class TActivityIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit TActivityIndicator(QWidget* AParent = nullptr);

    void SetActive(bool AActive);
    bool Active() const { return FTimer.isActive(); }
    int Step() const { return FStep; }

    QSize sizeHint() const override { return {34, 34}; }

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    static constexpr int DotCount = 8;
    QTimer FTimer;
    int FStep = 0;
};
