#pragma once

#include <QLabel>

// A text that acts as a link: hand cursor, underlined while the mouse is over it, Clicked on a left
// click while enabled.
class TLinkLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TLinkLabel(const QString& AText, QWidget* AParent = nullptr);

signals:
    void Clicked();

protected:
    void enterEvent(QEnterEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;

private:
    void SetUnderline(bool AUnderline);
};
