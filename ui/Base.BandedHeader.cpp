/*
 * Adds a row of band captions to a QHeaderView by doubling its height hint and moving the sections
 * of banded columns into the lower half. BandOf decides which band owns a column, and visibility,
 * rectangles, widths and section painting all rely on it, so a column named by two bands counts
 * once. The base class paints the sections first, then paintEvent draws the bands over the upper
 * half. Only the band list is stored; positions are worked out from the live sections at each
 * call.
 */
#include "Base.BandedHeader.h"

#include <QPainter>
#include <QPaintEvent>
#include <QStyleOptionHeader>

#include <algorithm>
#include <climits>

TBandedHeader::TBandedHeader(QWidget* AParent) : QHeaderView(Qt::Horizontal, AParent)
{
    // A QHeaderView made on its own has clicking and highlighting off, unlike the headers a
    // QTableView creates for itself.
    setSectionsClickable(true);
    setHighlightSections(true);
    setDefaultAlignment(Qt::AlignCenter);
    // A band spans several sections, so a change of one section repaints the whole row.
    connect(this, &QHeaderView::sectionResized, viewport(), qOverload<>(&QWidget::update));
    connect(this, &QHeaderView::sectionMoved, viewport(), qOverload<>(&QWidget::update));
}

int TBandedHeader::AddBand(const QString& ACaption, const QList<int>& AColumns)
{
    FBands.append(TBand{ACaption, AColumns});
    updateGeometries();
    viewport()->update();
    // Bands are only appended, so this index stays valid until ClearBands.
    return static_cast<int>(FBands.size()) - 1;
}

void TBandedHeader::ClearBands()
{
    FBands.clear();
    updateGeometries();
    viewport()->update();
}

int TBandedHeader::BandOf(int ALogicalIndex) const
{
    for (int band = 0; band < FBands.size(); ++band)
        if (FBands.at(band).Columns.contains(ALogicalIndex))
            return band;
    return -1;
}

bool TBandedHeader::IsBandVisible(int ABand) const
{
    if (ABand < 0 || ABand >= FBands.size())
        return false;
    // Bands may be added before there is a model; without one no column counts as shown.
    const int sections = model() ? count() : 0;
    for (const int column : FBands.at(ABand).Columns)
        if (column >= 0 && column < sections && !isSectionHidden(column) && BandOf(column) == ABand)
            return true;
    return false;
}

QRect TBandedHeader::BandRect(int ABand) const
{
    if (!IsBandVisible(ABand))
        return {};
    // IsBandVisible has ensured that at least one column passes the loop, so both limits get
    // replaced. Columns at 0 (80 wide) and 80 (50 wide) give left 0, right 130 and a width of 130.
    int left = INT_MAX;
    int right = INT_MIN;
    for (const int column : FBands.at(ABand).Columns) {
        if (column < 0 || column >= count() || isSectionHidden(column) || BandOf(column) != ABand)
            continue;
        const int x = sectionViewportPosition(column);
        left = std::min(left, x);
        right = std::max(right, x + sectionSize(column));
    }
    return QRect(left, 0, right - left, BandHeight());
}

// Names the base class because this class's own sizeHint is already doubled.
int TBandedHeader::BandHeight() const { return QHeaderView::sizeHint().height(); }

QSize TBandedHeader::sectionSizeFromContents(int ALogicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(ALogicalIndex);
    const int band = BandOf(ALogicalIndex);
    if (band < 0)
        return size;
    int shown = 0;
    for (const int column : FBands.at(band).Columns)
        if (column >= 0 && column < count() && !isSectionHidden(column) && BandOf(column) == band)
            ++shown;
    // Divides rounding up, so the shares are never short: a caption of 200 over 3 columns gives
    // 202 / 3 = 67 each, 201 together. With no column shown the division is skipped.
    if (shown > 0)
        size.setWidth(std::max(size.width(), (BandCaptionWidth(band) + shown - 1) / shown));
    return size;
}

int TBandedHeader::BandCaptionWidth(int ABand) const
{
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.section = ABand;
    option.text = FBands.at(ABand).Caption;
    QFont font = this->font();
    font.setBold(font.bold() || highlightSections());
    option.fontMetrics = QFontMetrics(font);
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this).width();
}

QSize TBandedHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    if (!FBands.isEmpty())
        size.setHeight(size.height() * 2);
    return size;
}

void TBandedHeader::paintSection(QPainter* APainter, const QRect& ARect, int ALogicalIndex) const
{
    if (BandOf(ALogicalIndex) < 0) {
        QHeaderView::paintSection(APainter, ARect, ALogicalIndex);
        return;
    }
    const QRect lower = ARect.adjusted(0, BandHeight(), 0, 0);
    QHeaderView::paintSection(APainter, lower, ALogicalIndex);
}

void TBandedHeader::paintEvent(QPaintEvent* AEvent)
{
    // The base class must finish first, or its sections would be painted over the bands.
    QHeaderView::paintEvent(AEvent);
    if (FBands.isEmpty() || !model())
        return;
    QPainter painter(viewport());
    for (int band = 0; band < FBands.size(); ++band) {
        const QRect rect = BandRect(band);
        if (rect.isEmpty() || !rect.intersects(AEvent->rect()))
            continue;
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        // The section number here is the band's index, not a column.
        option.section = band;
        option.text = FBands.at(band).Caption;
        option.textAlignment = Qt::AlignCenter;
        option.position = QStyleOptionHeader::Middle;
        option.state |= QStyle::State_Raised;
        if (!isEnabled())
            option.state &= ~QStyle::State_Enabled;
        style()->drawControl(QStyle::CE_Header, &option, &painter, this);
    }
}
