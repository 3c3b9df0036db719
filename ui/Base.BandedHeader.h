#pragma once

#include <QHeaderView>
#include <QList>
#include <QString>

// A two-level horizontal header: a row of bands above the columns' own captions. A band spans the columns
// given to it (logical indexes of the model); it is drawn over its visible columns, from the leftmost to
// the rightmost in visual order, so it follows resizing, moving and scrolling; a band whose columns are all
// hidden is not drawn. A column in no band keeps the whole height for its own caption. Clicks, resizing
// and moving act on the columns as in a plain header.
class TBandedHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit TBandedHeader(QWidget* AParent = nullptr);

    // Bands are kept in the order added; a column belongs to the first band that names it.
    int AddBand(const QString& ACaption, const QList<int>& AColumns);
    void ClearBands();
    int BandCount() const { return static_cast<int>(FBands.size()); }
    QString BandCaption(int ABand) const { return FBands.at(ABand).Caption; }
    QList<int> BandColumns(int ABand) const { return FBands.at(ABand).Columns; }
    // The band of a column; -1 when it is in none.
    int BandOf(int ALogicalIndex) const;
    // Whether any of the band's columns is shown.
    bool IsBandVisible(int ABand) const;
    // Where the band is drawn, in viewport coordinates; empty when it is not visible.
    QRect BandRect(int ABand) const;
    // The height of the band row (the other half is the columns' row).
    int BandHeight() const;
    // The width the band's caption takes as the header draws it, margins included (bold where the header
    // draws the sections of a selected row bold).
    int BandCaptionWidth(int ABand) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    // A column sized to its contents takes its share of its band's caption too, so that a band over
    // columns of short values still shows its caption whole.
    QSize sectionSizeFromContents(int ALogicalIndex) const override;
    void paintSection(QPainter* APainter, const QRect& ARect, int ALogicalIndex) const override;

private:
    struct TBand
    {
        QString Caption;
        QList<int> Columns;
    };

    QList<TBand> FBands;
};
