/*
 * Turns a prepared report page into drawing calls, and a whole document into comparable text.
 * Painting works in units of a 1200 dpi reference grid: millimetres are converted to that grid
 * first, and a single painter scale then maps the grid to the device. Fonts and pen widths are
 * sized on the same grid, so text and lines shrink or grow together. The text form bypasses
 * painting and reads the primitives directly in millimetres.
 */
#include "Zo.Report.Document.h"

#include <QFontMetricsF>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

QString Mm(double AValue)
{
    // Rounding -0.04 gives negative zero, which would print as "-0.0"; the comparison with zero
    // replaces it, so tiny differences around zero give the same text.
    const double rounded = std::round(AValue * 10.0) / 10.0;
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', 1);
}

QString Geometry(const QRectF& ARect)
{
    return Mm(ARect.left()) + u',' + Mm(ARect.top()) + u' ' + Mm(ARect.width()) + u'x' + Mm(ARect.height());
}

QString Quoted(const QString& AText)
{
    QString t = AText;
    // Backslashes must be doubled first, or those added for quotes and newlines would be doubled
    // as well. Escaping newlines keeps each primitive on one line of the dump.
    t.replace(u'\\', "\\\\"_L1).replace(u'"', "\\\""_L1).replace(u'\n', "\\n"_L1);
    return u'"' + t + u'"';
}

QRectF Ref(const QRectF& AMm)
{
    return QRectF(TReportRenderer::MmToRef(AMm.left()), TReportRenderer::MmToRef(AMm.top()),
                  TReportRenderer::MmToRef(AMm.width()), TReportRenderer::MmToRef(AMm.height()));
}

QPointF Ref(const QPointF& AMm)
{
    return QPointF(TReportRenderer::MmToRef(AMm.x()), TReportRenderer::MmToRef(AMm.y()));
}

QPen Pen(const QColor& AColor, double AWidthMm)
{
    QPen pen(AColor.isValid() ? AColor : QColor(Qt::black));
    // A 0.3 mm line becomes about 14.2 reference units. The floor of one unit keeps zero or tiny
    // widths from becoming Qt's zero-width pen, which ignores the painter's scale.
    pen.setWidthF(std::max(1.0, TReportRenderer::MmToRef(AWidthMm)));
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

void PaintFrame(QPainter& P, const QRectF& R, const TReportFrame& F)
{
    // Each side is stroked centred on the rectangle's edge, so half of the frame's width falls
    // outside it.
    if (!F.Any() || F.Width <= 0)
        return;
    P.setPen(Pen(F.Color, F.Width));
    if (F.Left)
        P.drawLine(R.topLeft(), R.bottomLeft());
    if (F.Top)
        P.drawLine(R.topLeft(), R.topRight());
    if (F.Right)
        P.drawLine(R.topRight(), R.bottomRight());
    if (F.Bottom)
        P.drawLine(R.bottomLeft(), R.bottomRight());
}

} // namespace

QString TReportDocument::Dump() const
{
    QString out;
    for (int p = 0; p < PageCount(); ++p) {
        const TReportPage& page = Pages[static_cast<size_t>(p)];
        out += u"page %1 %2x%3\n"_s.arg(p + 1).arg(Mm(page.Size.width()), Mm(page.Size.height()));
        for (const TReportPrimitive& i : page.Items) {
            switch (i.Kind) {
            case TReportPrimitive::TKind::Text:
                // All three strings go into one arg call, so a "%1" inside the report's own text
                // is not taken for a placeholder.
                out += u"  text %1 %2 %3"_s.arg(i.Name, Geometry(i.Rect), Quoted(i.Text));
                // The count appears only when it differs from one, so a text with no lines shows
                // "lines=0".
                if (i.Lines.size() != 1)
                    out += u" lines=%1"_s.arg(i.Lines.size());
                break;
            case TReportPrimitive::TKind::Line:
                out += u"  line %1 %2"_s.arg(i.Name, Geometry(i.Rect));
                break;
            case TReportPrimitive::TKind::Rectangle:
                out += u"  rect %1 %2"_s.arg(i.Name, Geometry(i.Rect));
                break;
            case TReportPrimitive::TKind::Image:
                out +=
                    u"  image %1 %2 %3x%4"_s.arg(i.Name, Geometry(i.Rect)).arg(i.Image.width()).arg(i.Image.height());
                break;
            case TReportPrimitive::TKind::CheckBox:
                out += u"  check %1 %2 %3"_s.arg(i.Name, Geometry(i.Rect), i.Checked ? u"on"_s : u"off"_s);
                break;
            }
            out += u'\n';
        }
    }
    return out;
}

QFont TReportRenderer::Font(const TReportFont& AFont)
{
    QFont f(AFont.Family);
    // A 10 point font becomes 10 * 1200 / 72 = 166.7, rounded to 167 pixels. The minimum of 1 is
    // needed because Qt rejects pixel sizes of zero or less.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(AFont.Size * ReferenceDpi / 72.0))));
    f.setBold(AFont.Bold);
    f.setItalic(AFont.Italic);
    f.setUnderline(AFont.Underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::ForceOutline | QFont::PreferQuality));
    f.setKerning(true);
    return f;
}

void TReportRenderer::PaintPage(QPainter& P, const TReportPage& APage, double ADotsPerMm, QPointF AOrigin)
{
    P.save();
    P.translate(AOrigin);
    // At 300 dpi the device has about 11.81 dots per millimetre, giving a scale of 0.25. The
    // translation comes before the scaling, so the origin stays in device pixels.
    const double scale = ADotsPerMm * 25.4 / ReferenceDpi;
    P.scale(scale, scale);
    P.setRenderHint(QPainter::Antialiasing, true);
    P.setRenderHint(QPainter::TextAntialiasing, true);
    P.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Points to the font of the last text that set one, so a run of texts in an equal font builds
    // it and its metrics once. It stays valid because the page is not changed while painting, and
    // no other kind of primitive sets a font.
    const TReportFont* currentFont = nullptr;
    double ascent = 0;
    for (const TReportPrimitive& i : APage.Items) {
        const QRectF r = Ref(i.Rect);
        switch (i.Kind) {
        case TReportPrimitive::TKind::Text: {
            if (i.Fill.isValid())
                P.fillRect(r, i.Fill);
            if (!currentFont || !(*currentFont == i.Font)) {
                const QFont f = Font(i.Font);
                P.setFont(f);
                ascent = QFontMetricsF(f).ascent();
                currentFont = &i.Font;
            }
            P.setPen(i.Color.isValid() ? i.Color : QColor(Qt::black));
            for (const TReportTextLine& line : i.Lines) {
                const QPointF at = Ref(line.Position);
                // Qt draws text from its baseline while the stored position is the top of the
                // line, hence the added ascent.
                P.drawText(QPointF(at.x(), at.y() + ascent), line.Text);
            }
            PaintFrame(P, r, i.Frame);
            break;
        }
        case TReportPrimitive::TKind::Line:
            P.setPen(Pen(i.Color, i.LineWidth));
            P.drawLine(r.topLeft(), r.bottomRight());
            break;
        case TReportPrimitive::TKind::Rectangle:
            // A width of zero must select no pen here, because Pen would raise it to one visible
            // unit.
            P.setPen(i.LineWidth > 0 ? Pen(i.Color, i.LineWidth) : QPen(Qt::NoPen));
            P.setBrush(i.Fill.isValid() ? QBrush(i.Fill) : QBrush(Qt::NoBrush));
            P.drawRect(r);
            // The check box case sets no brush, so a fill left behind here would colour its
            // square.
            P.setBrush(Qt::NoBrush);
            break;
        case TReportPrimitive::TKind::Image:
            if (!i.Image.isNull())
                P.drawImage(r, i.Image);
            break;
        case TReportPrimitive::TKind::CheckBox: {
            // The box is the largest centred square: in a 10 by 4 rectangle it has side 4 and
            // starts 3 from the left.
            const double side = std::min(r.width(), r.height());
            const QRectF box(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
            P.setPen(Pen(i.Color, i.LineWidth));
            P.drawRect(box);
            if (i.Checked) {
                const QPointF a(box.left() + side * 0.2, box.top() + side * 0.55);
                const QPointF b(box.left() + side * 0.42, box.top() + side * 0.78);
                const QPointF c(box.left() + side * 0.82, box.top() + side * 0.25);
                QPen pen = Pen(i.Color, i.LineWidth * 1.6);
                P.setPen(pen);
                P.drawPolyline(QVector<QPointF>{a, b, c});
            }
            break;
        }
        }
    }
    P.restore();
}
