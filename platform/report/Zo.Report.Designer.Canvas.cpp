/*
 * Paints the report's bands as a vertical stack and turns mouse, key and drop input into edits of
 * their objects. Relayout caches each band's pixel position in FRows, and painting, hit testing
 * and drops all read that cache, so it must run again after a band is added, removed, moved or
 * resized. Selection, the pending object and the snapping grid live in the designer, which the
 * canvas asks each time. A mouse edit runs press, move, release: the press stores the starting
 * bounds, moves change the object in place, and the release reports the change once.
 */
#include "Zo.Report.Designer.Canvas.h"

#include "Zo.Report.Designer.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int StripHeight = 18; // px of a band's caption strip
// Free border in px around the stack; x positions in mm count from its inner edge.
constexpr int CanvasMargin = 12;
constexpr int HandleSize = 7;

// A data band also shows its data set, or a notice that it has none, so an unbound band stands
// out.
QString BandCaption(const TReportBand& ABand)
{
    QString text = TReportBand::Caption(ABand.Type);
    if (ABand.IsData())
        text += u": "_s + (ABand.DataSet.isEmpty() ? u"(sem conjunto de dados)"_s : ABand.DataSet);
    return text + u" - "_s + ABand.Name;
}

} // namespace

TReportDesignCanvas::TReportDesignCanvas(TReportDesigner& ADesigner) : QWidget(&ADesigner), FDesigner(ADesigner)
{
    // Without a focus policy the canvas would not get the arrow and Delete keys.
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setMouseTracking(true);
    Relayout();
}

void TReportDesignCanvas::Relayout()
{
    // Rows hold plain pointers to the template's bands, so old rows must not be used once a band
    // is deleted. At about 4.72 px per mm an 8 mm band takes 18 px of strip, 38 px of body (37.8
    // rounded up) and a 4 px gap: the first row has Top 12 and Body 30, and the next one starts at
    // 72.
    FRows.clear();
    int y = CanvasMargin;
    FDesigner.Template().ForEachBand([&](TReportBand& ABand, int ALevel) {
        FRows.push_back({&ABand, ALevel, y, y + StripHeight});
        y += StripHeight + static_cast<int>(std::ceil(ABand.Height * PixelsPerMm())) + 4;
    });
    const int w = static_cast<int>(FDesigner.Template().Page.ContentWidth() * PixelsPerMm());
    // The size is fixed because the surrounding scroll area takes its range from it; a template
    // with few or no bands still gets 200 px of height.
    setFixedSize(w + 2 * CanvasMargin, std::max(y + CanvasMargin, 200));
    update();
}

const TReportDesignCanvas::TRow* TReportDesignCanvas::RowAt(QPoint APoint, QPointF& AMm) const
{
    for (const TRow& r : FRows) {
        const int bottom = r.Body + static_cast<int>(std::ceil(r.Band->Height * PixelsPerMm()));
        // The caption strip above the body and the gap below it count as the band. A point in the
        // strip gives a negative y in mm, which the callers raise to 0. The x is not checked, and
        // AMm is left unchanged when no row matches.
        if (APoint.y() >= r.Top && APoint.y() < bottom + 4) {
            AMm = QPointF((APoint.x() - CanvasMargin) / PixelsPerMm(), (APoint.y() - r.Body) / PixelsPerMm());
            return &r;
        }
    }
    return nullptr;
}

QRectF TReportDesignCanvas::ObjectRect(const TRow& ARow, const TReportObject& AObject) const
{
    const double k = PixelsPerMm();
    // At least 2 px each way, so that a line of zero height can still be seen as selected and be
    // hit by the mouse.
    return QRectF(CanvasMargin + AObject.Bounds.left() * k, ARow.Body + AObject.Bounds.top() * k,
                  std::max(2.0, AObject.Bounds.width() * k), std::max(2.0, AObject.Bounds.height() * k));
}

void TReportDesignCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xE8, 0xE8, 0xE8));
    const double k = PixelsPerMm();
    const int width = this->width() - 2 * CanvasMargin;
    for (const TRow& r : FRows) {
        const int h = static_cast<int>(std::ceil(r.Band->Height * k));
        // The strip is highlighted when the band itself is selected, not when one of its objects
        // is.
        const bool selected = r.Band == FDesigner.SelectedBand() && !FDesigner.SelectedObject();
        p.fillRect(QRect(CanvasMargin, r.Top, width, StripHeight),
                   selected ? QColor(0x9C, 0xC3, 0xE6) : QColor(0xD0, 0xD8, 0xE0));
        p.setPen(Qt::black);
        QFont f = font();
        f.setPointSizeF(8);
        p.setFont(f);
        p.drawText(QRect(CanvasMargin + 4 + r.Level * 12, r.Top, width, StripHeight), Qt::AlignVCenter,
                   BandCaption(*r.Band));
        const QRect body(CanvasMargin, r.Body, width, h);
        p.fillRect(body, Qt::white);
        // The lower limit of 4 px also keeps a zero grid out of the loop below, which would
        // otherwise not advance. One line is drawn for every five grid steps: a 1 mm grid gives a
        // line about every 23.6 px.
        if (FDesigner.SnapToGrid() && FDesigner.GridSize() * k >= 4) {
            p.setPen(QColor(0xDD, 0xDD, 0xDD));
            const double step = FDesigner.GridSize() * k * 5;
            for (double x = body.left(); x < body.right(); x += step)
                p.drawLine(QPointF(x, body.top()), QPointF(x, body.bottom()));
        }
        p.setPen(QColor(0xA0, 0xA0, 0xA0));
        // A 1 px outline is drawn one pixel past a QRect's width and height, hence the reduction
        // by one.
        p.drawRect(body.adjusted(0, 0, -1, -1));
        for (const auto& o : r.Band->Objects)
            PaintObject(p, r, *o);
    }
}

void TReportDesignCanvas::PaintObject(QPainter& P, const TRow& ARow, const TReportObject& O)
{
    const QRectF r = ObjectRect(ARow, O);
    const double k = PixelsPerMm();
    // Each kind changes pen, brush, font or clipping; save and restore keep that from reaching the
    // next object.
    P.save();
    switch (O.Type) {
    case TReportObjectType::Text: {
        if (O.Fill.isValid())
            P.fillRect(r, O.Fill);
        QFont f(O.Font.Family);
        // Points become mm and then canvas px, so text keeps its proportion to the band: 10 pt is
        // 3.53 mm, or 16 px after truncation. Tiny fonts stop at 4 px.
        f.setPixelSize(std::max(4, static_cast<int>(O.Font.Size * 25.4 / 72.0 * k)));
        f.setBold(O.Font.Bold);
        f.setItalic(O.Font.Italic);
        P.setFont(f);
        P.setPen(O.Color.isValid() ? O.Color : QColor(Qt::black));
        int flags = O.HAlign == TReportHAlign::Center  ? Qt::AlignHCenter
                    : O.HAlign == TReportHAlign::Right ? Qt::AlignRight
                                                       : Qt::AlignLeft;
        flags |= O.VAlign == TReportVAlign::Center   ? Qt::AlignVCenter
                 : O.VAlign == TReportVAlign::Bottom ? Qt::AlignBottom
                                                     : Qt::AlignTop;
        if (O.WordWrap)
            flags |= Qt::TextWordWrap;
        // Clips long text to its box. The raw Text is drawn, so field expressions appear as they
        // were typed.
        P.setClipRect(r);
        P.drawText(r.adjusted(2, 1, -2, -1), flags, O.Text);
        P.setClipping(false);
        // A dotted outline shows where a text without any frame side lies.
        P.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 1, Qt::DotLine));
        if (!O.Frame.Any())
            P.drawRect(r);
        P.setPen(QPen(O.Frame.Color, std::max(1.0, O.Frame.Width * k)));
        if (O.Frame.Left)
            P.drawLine(r.topLeft(), r.bottomLeft());
        if (O.Frame.Top)
            P.drawLine(r.topLeft(), r.topRight());
        if (O.Frame.Right)
            P.drawLine(r.topRight(), r.bottomRight());
        if (O.Frame.Bottom)
            P.drawLine(r.bottomLeft(), r.bottomRight());
        break;
    }
    case TReportObjectType::Picture: {
        QImage image;
        // The picture is decoded again at every repaint, so one of 4 MiB or more is not decoded
        // and gets the placeholder, as does data that cannot be read.
        if (!O.Picture.isEmpty() && O.Picture.size() < (4 << 20))
            image.loadFromData(O.Picture);
        if (!image.isNull()) {
            P.drawImage(r, image);
        } else {
            P.fillRect(r, QColor(0xF4, 0xF4, 0xF4));
            P.setPen(Qt::darkGray);
            P.drawText(r, Qt::AlignCenter | Qt::TextWordWrap,
                       O.DataField.isEmpty() ? u"Imagem"_s : u"Imagem\n"_s + O.DataField);
        }
        P.drawRect(r);
        break;
    }
    case TReportObjectType::Line:
        P.setPen(QPen(O.Color, std::max(1.0, O.LineWidth * k)));
        // Uses the real bounds and not r, whose 2 px minimum would make a line of zero height
        // slant.
        P.drawLine(QPointF(r.left(), r.top()),
                   QPointF(r.left() + O.Bounds.width() * k, r.top() + O.Bounds.height() * k));
        break;
    case TReportObjectType::Rectangle:
        P.setPen(QPen(O.Color, std::max(1.0, O.LineWidth * k)));
        P.setBrush(O.Fill.isValid() ? QBrush(O.Fill) : QBrush(Qt::NoBrush));
        P.drawRect(r);
        break;
    case TReportObjectType::CheckBox: {
        // The box is the largest square that fits, centred in the bounds; the tick's points are
        // fractions of its side, so it scales along.
        const double side = std::min(r.width(), r.height());
        const QRectF box(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
        P.setPen(QPen(O.Color, 1));
        P.drawRect(box);
        P.drawLine(box.topLeft() + QPointF(side * 0.2, side * 0.55), box.topLeft() + QPointF(side * 0.42, side * 0.78));
        P.drawLine(box.topLeft() + QPointF(side * 0.42, side * 0.78),
                   box.topLeft() + QPointF(side * 0.82, side * 0.25));
        break;
    }
    }
    // Drawn last so that the outline and the corner handle lie over the object's own content.
    if (&O == FDesigner.SelectedObject()) {
        P.setPen(QPen(QColor(0x1E, 0x6F, 0xD9), 1, Qt::DashLine));
        P.setBrush(Qt::NoBrush);
        P.drawRect(r);
        P.fillRect(QRectF(r.right() - HandleSize / 2.0, r.bottom() - HandleSize / 2.0, HandleSize, HandleSize),
                   QColor(0x1E, 0x6F, 0xD9));
    }
    P.restore();
}

void TReportDesignCanvas::mousePressEvent(QMouseEvent* AEvent)
{
    setFocus();
    const QPoint pos = AEvent->position().toPoint();
    // Objects first, topmost (last drawn) first.
    for (auto r = FRows.rbegin(); r != FRows.rend(); ++r) {
        for (auto o = r->Band->Objects.rbegin(); o != r->Band->Objects.rend(); ++o) {
            // Two px of slack on each side make thin objects easier to hit.
            const QRectF rect = ObjectRect(*r, **o).adjusted(-2, -2, 2, 2);
            // While a palette kind is pending, existing objects are passed over, so the click
            // reaches the placing code below and a new object can go on top of another.
            if (!rect.contains(pos) || FDesigner.PendingObject())
                continue;
            FDesigner.Select(r->Band, o->get());
            // Moves are computed from these starting values and not from the last position, so
            // small mouse steps add up and are not lost to snapping.
            FDrag = QPointF((*o)->Bounds.topLeft());
            FDragSize = (*o)->Bounds.size();
            FPress = pos;
            // rect is already widened by 2 px, so the resize area runs from 5 px inside the
            // object's right and bottom edges to 4 px outside and covers the painted handle. The
            // object need not have been selected before the press.
            FResizing = QRectF(rect.right() - HandleSize, rect.bottom() - HandleSize, HandleSize + 2, HandleSize + 2)
                            .contains(pos);
            FDragging = true;
            return;
        }
    }
    QPointF mm;
    const TRow* row = RowAt(pos, mm);
    if (!row)
        return;
    if (auto pending = FDesigner.PendingObject()) {
        // AddObject lays the canvas out again and rebuilds FRows, so row must not be used after
        // this call.
        FDesigner.AddObject(*pending, row->Band, QPointF(std::max(0.0, mm.x()), std::max(0.0, mm.y())));
        FDesigner.ClearPendingObject();
        return;
    }
    FDesigner.Select(row->Band, nullptr);
}

void TReportDesignCanvas::mouseMoveEvent(QMouseEvent* AEvent)
{
    TReportObject* o = FDesigner.SelectedObject();
    if (!FDragging || !o || !(AEvent->buttons() & Qt::LeftButton))
        return;
    // Total distance from the press in mm. With a 1 mm grid, dragging an object at 3 mm by 10 px
    // gives 3 + 2.12, which snaps to 5 mm.
    const QPointF delta = (AEvent->position() - QPointF(FPress)) / PixelsPerMm();
    if (FResizing) {
        // The width keeps at least one grid step, while the height may fall to 0, as a horizontal
        // line needs.
        o->Bounds.setSize(QSizeF(std::max(FDesigner.GridSize(), FDesigner.Snap(FDragSize.width() + delta.x())),
                                 std::max(0.0, FDesigner.Snap(FDragSize.height() + delta.y()))));
    } else {
        o->Bounds.moveTopLeft(QPointF(std::max(0.0, FDesigner.Snap(FDrag.x() + delta.x())),
                                      std::max(0.0, FDesigner.Snap(FDrag.y() + delta.y()))));
    }
    // Here the canvas is just repainted; the property sheet and the modified state follow on
    // release.
    FMoved = true;
    update();
}

void TReportDesignCanvas::mouseReleaseEvent(QMouseEvent*)
{
    // A plain click sets FDragging but not FMoved, so selecting an object does not mark the
    // template as modified.
    if (FDragging && FMoved)
        FDesigner.GeometryChanged();
    FDragging = FMoved = FResizing = false;
}

void TReportDesignCanvas::keyPressEvent(QKeyEvent* AEvent)
{
    TReportObject* o = FDesigner.SelectedObject();
    // Comes before the check for an object, because Delete also works on a selected band.
    if (AEvent->key() == Qt::Key_Delete) {
        FDesigner.DeleteSelection();
        return;
    }
    if (!o) {
        QWidget::keyPressEvent(AEvent);
        return;
    }
    // Ctrl gives fine steps of 0.1 mm. The step is added to the present position without snapping,
    // so an object off the grid stays off it by the same amount.
    const double step = (AEvent->modifiers() & Qt::ControlModifier) ? 0.1 : FDesigner.GridSize();
    QPointF d;
    switch (AEvent->key()) {
    case Qt::Key_Left:
        d = QPointF(-step, 0);
        break;
    case Qt::Key_Right:
        d = QPointF(step, 0);
        break;
    case Qt::Key_Up:
        d = QPointF(0, -step);
        break;
    case Qt::Key_Down:
        d = QPointF(0, step);
        break;
    default:
        QWidget::keyPressEvent(AEvent);
        return;
    }
    // With Shift, Left and Up shrink and Right and Down enlarge; the width stops at one step and
    // the height at 0.
    if (AEvent->modifiers() & Qt::ShiftModifier)
        o->Bounds.setSize(QSizeF(std::max(step, o->Bounds.width() + d.x()), std::max(0.0, o->Bounds.height() + d.y())));
    else
        o->Bounds.moveTopLeft(QPointF(std::max(0.0, o->Bounds.left() + d.x()), std::max(0.0, o->Bounds.top() + d.y())));
    FDesigner.GeometryChanged();
}

void TReportDesignCanvas::dragEnterEvent(QDragEnterEvent* AEvent)
{
    if (AEvent->mimeData()->hasText())
        AEvent->acceptProposedAction();
}

void TReportDesignCanvas::dropEvent(QDropEvent* AEvent)
{
    QPointF mm;
    const TRow* row = RowAt(AEvent->position().toPoint(), mm);
    if (!row)
        return;
    // The dropped text becomes the object's text, so a field from the data tree arrives as its
    // bracketed expression. Clamping puts a drop on the caption strip at the top of the band.
    FDesigner.AddObject(TReportObjectType::Text, row->Band, QPointF(std::max(0.0, mm.x()), std::max(0.0, mm.y())),
                        AEvent->mimeData()->text());
    AEvent->acceptProposedAction();
}

// Accepted at every position; dropEvent ignores a drop that lands on no band.
void TReportDesignCanvas::dragMoveEvent(QDragMoveEvent* AEvent) { AEvent->acceptProposedAction(); }
