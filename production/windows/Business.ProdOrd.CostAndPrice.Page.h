#pragma once

#include <QWidget>

class QBoxLayout;

// A page that keeps its panels side by side while it is wide enough for all of them at their least width,
// else puts them one above the other, so that no panel is squeezed below what its captions need. It asks
// for the width of the panels one above the other only: side by side they would widen its window beyond a
// narrow main window (also while the page is a tab not shown, whose size is not kept up to date).
class TSideBySidePage : public QWidget
{
public:
    explicit TSideBySidePage(QWidget* AParent);

    // Where the panels go.
    QBoxLayout* Box() const { return FBox; }

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* AEvent) override;

private:
    QList<QWidget*> Panels() const;
    int Widest() const;
    void Arrange();

    QBoxLayout* FBox;
};
