#include "Zo.Widgets.GridFooter.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

#include <algorithm>

TGridFooter::TGridFooter(QTableView* AView, QWidget* AParent) : QWidget(AParent), FView(AView)
{
    setObjectName(QStringLiteral("GridFooter"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    // Its height is its text's: where a grid is short of room its rows give way, never its sums.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (!AView)
        return;
    QHeaderView* header = AView->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, &TGridFooter::Relayout);
    connect(header, &QHeaderView::sectionMoved, this, &TGridFooter::Relayout);
    connect(header, &QHeaderView::geometriesChanged, this, &TGridFooter::Relayout);
    connect(AView->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TGridFooter::Relayout);
    // Sections fitted to their contents or stretched are resized by the header's own deferred layout,
    // which tells no one; the header repaints after it, so the cells follow its paint.
    header->viewport()->installEventFilter(this);
}

bool TGridFooter::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::Paint && FView && AWatched == FView->horizontalHeader()->viewport())
        Relayout();
    return QWidget::eventFilter(AWatched, AEvent);
}

void TGridFooter::SetText(int AColumn, const QString& AText)
{
    FTexts.insert(AColumn, AText);
    QLabel*& cell = FCells[AColumn];
    if (cell) {
        // The cell keeps its place: the header's signals move it, its text does not.
        ShowText(AColumn, cell);
        return;
    }
    cell = new QLabel(this);
    cell->setObjectName(QStringLiteral("GridFooterCell%1").arg(AColumn));
    cell->setTextFormat(Qt::PlainText);
    cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The view's own margin around a cell's text, so that a total as long as the column's texts fits.
    const QWidget* styled = FView ? static_cast<const QWidget*>(FView) : this;
    const int margin = styled->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, styled) + 1;
    cell->setContentsMargins(margin, 0, margin, 0);
    Relayout();
}

QString TGridFooter::Text(int AColumn) const { return FTexts.value(AColumn); }

void TGridFooter::ShowText(int AColumn, QLabel* ACell)
{
    const QString text = FTexts.value(AColumn);
    const QMargins margins = ACell->contentsMargins();
    const int room = std::max(0, ACell->width() - margins.left() - margins.right());
    const QString shown = ACell->fontMetrics().elidedText(text, Qt::ElideRight, room);
    ACell->setText(shown);
    ACell->setToolTip(shown == text ? QString() : text);
}

QSize TGridFooter::sizeHint() const { return QSize(QWidget::sizeHint().width(), fontMetrics().height() + 8); }

QSize TGridFooter::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

void TGridFooter::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    Relayout();
}

void TGridFooter::paintEvent(QPaintEvent* AEvent)
{
    QWidget::paintEvent(AEvent);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width(), 0);
}

void TGridFooter::Relayout()
{
    if (!FView)
        return;
    QHeaderView* header = FView->horizontalHeader();
    // Where the view's viewport starts inside this footer (the view's frame and its vertical header).
    const int origin = FView->mapTo(parentWidget() ? parentWidget() : FView, FView->viewport()->pos()).x()
                       - (parentWidget() ? pos().x() : 0);
    for (auto it = FCells.begin(); it != FCells.end(); ++it) {
        QLabel* cell = it.value();
        const int column = it.key();
        if (column < 0 || column >= header->count() || header->isSectionHidden(column)) {
            cell->hide();
            continue;
        }
        const int left = origin + header->sectionViewportPosition(column);
        cell->setGeometry(left, 1, header->sectionSize(column), height() - 1);
        ShowText(column, cell);
        cell->show();
    }
}
