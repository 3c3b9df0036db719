#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

class QLabel;
class QTableView;

// The footer row of a grid: one text under each column that has one (sums, counts), kept under its column
// as columns are resized, moved, hidden or scrolled. Put it in the layout right below the view.
class TGridFooter : public QWidget
{
    Q_OBJECT

public:
    explicit TGridFooter(QTableView* AView, QWidget* AParent = nullptr);

    // The text under a column (of the view's model); an empty text leaves the cell blank. A text wider
    // than its column is shown elided (the whole text is the cell's tip), never run into its neighbour.
    void SetText(int AColumn, const QString& AText);
    QString Text(int AColumn) const;

    // As high as its text and its top line, never lower.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;

private:
    void Relayout();
    void ShowText(int AColumn, QLabel* ACell);

    QPointer<QTableView> FView;
    QHash<int, QLabel*> FCells;
    QHash<int, QString> FTexts;
};
