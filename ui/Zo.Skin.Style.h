#pragma once

#include <QProxyStyle>

// The application's style: Fusion, changed in how a scroll bar reaches the screen, not in what it shows.
// Fusion covers a scroll bar's whole rectangle with opaque pixels that follow from its option alone (the
// groove is an opaque gradient, the rest is drawn over it), yet drawing it is dear: the raster engine sends
// each gradient or translucent fill taller than 96 lines to the global thread pool in 64-line pieces, so
// one tall scroll bar costs dozens of thread hand-overs per paint. The style keeps the picture of each
// look in the pixmap cache, keyed on everything the option holds, and copies it 1:1 while the look stays.
// Anything it cannot copy exactly (a scroll bar drawn for another widget, a scaled or rotated painter,
// partial opacity, another composition mode, transient scroll bars, a groove left out, a painter off the
// GUI thread) is drawn by Fusion as is.
// On a dark skin it also keeps Fusion's dark pieces visible: the one-colour dark glyphs of the standard
// icons are painted in the palette's text colour, and the frames of check boxes and radio buttons are
// drawn light enough to stand out on the window.
class TSkinStyle : public QProxyStyle
{
    Q_OBJECT

public:
    TSkinStyle();

    void drawComplexControl(ComplexControl AControl, const QStyleOptionComplex* AOption, QPainter* APainter,
                            const QWidget* AWidget = nullptr) const override;
    void drawPrimitive(PrimitiveElement AElement, const QStyleOption* AOption, QPainter* APainter,
                       const QWidget* AWidget = nullptr) const override;
    QIcon standardIcon(StandardPixmap AIcon, const QStyleOption* AOption = nullptr,
                       const QWidget* AWidget = nullptr) const override;
};
