#pragma once

#include "Zo.Report.Template.h"

#include <QWidget>

#include <vector>

class QPainter;
class TReportDesigner;

// The designer's page canvas: the bands stacked in print order, each with its caption strip, and their
// objects. A click selects, places the palette's pending object or starts a move (a resize from the
// selection's handle); keys move or (with Shift) resize the selection; a field dropped on a band becomes
// a text object.
class TReportDesignCanvas : public QWidget
{
public:
    explicit TReportDesignCanvas(TReportDesigner& ADesigner);

    struct TRow
    {
        TReportBand* Band;
        int Level;
        int Top;  // px of the caption strip
        int Body; // px of the band's top
    };

    double PixelsPerMm() const { return 96.0 / 25.4 * 1.25; }
    const std::vector<TRow>& Rows() const { return FRows; }

    // Lays the bands out again after the template changed.
    void Relayout();
    // Point of the canvas in mm of a band, or null when outside every band's body.
    const TRow* RowAt(QPoint APoint, QPointF& AMm) const;
    QRectF ObjectRect(const TRow& ARow, const TReportObject& AObject) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void dragEnterEvent(QDragEnterEvent* AEvent) override;
    void dragMoveEvent(QDragMoveEvent* AEvent) override;
    void dropEvent(QDropEvent* AEvent) override;

private:
    void PaintObject(QPainter& P, const TRow& ARow, const TReportObject& O);

    TReportDesigner& FDesigner;
    std::vector<TRow> FRows;
    QPointF FDrag;
    QSizeF FDragSize;
    QPoint FPress;
    bool FDragging = false;
    bool FMoved = false;
    bool FResizing = false;
};
