#pragma once

#include "Zo.Report.Template.h"

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QVariant>

class QPainter;

// A prepared report: pages of positioned primitives, laid out once and drawn the same way by the
// preview, the printer, the PDF and PNG exports. Geometry is in millimetres from the page's top-left
// corner. Texts are broken into lines when they are prepared, so every output shows the same lines.

struct TReportTextLine
{
    QPointF Position; // mm, top-left of the line box
    QString Text;
};

struct TReportPrimitive
{
    enum class TKind { Text, Line, Rectangle, Image, CheckBox };

    TKind Kind = TKind::Text;
    QRectF Rect; // mm; a line runs from the top-left to the bottom-right corner
    int Section = -1;
    QString Name; // the template object it came from

    // Text
    QString Text;
    QVariant Value; // the value when the text is one expression (numbers reach spreadsheets as numbers)
    QString DisplayFormat;
    std::vector<TReportTextLine> Lines;
    TReportFont Font;
    TReportHAlign HAlign = TReportHAlign::Left;
    TReportFrame Frame;

    QColor Color = Qt::black;
    QColor Fill;
    double LineWidth = 0.3;
    QImage Image;
    bool Checked = false;
};

// One printed band: where it stands, so that a spreadsheet export can turn bands into rows.
struct TReportSection
{
    int Page = 0;
    double Top = 0;
    double Height = 0;
    TReportBandType Band = TReportBandType::MasterData;
};

struct TReportPage
{
    QSizeF Size; // mm
    std::vector<TReportPrimitive> Items;
};

class TReportDocument
{
public:
    std::vector<TReportPage> Pages;
    std::vector<TReportSection> Sections;

    int PageCount() const { return static_cast<int>(Pages.size()); }
    void Clear()
    {
        Pages.clear();
        Sections.clear();
    }
    // The pages as text, one primitive a line, geometry rounded to a tenth of a millimetre: what the
    // tests compare.
    QString Dump() const;
};

// Fonts and drawing shared by preparation and every output. Texts are measured and drawn with fonts
// sized in pixels of a fixed reference resolution and without hinting, so that their widths scale
// linearly to any device.
class TReportRenderer
{
public:
    static constexpr double ReferenceDpi = 1200.0;
    static double MmToRef(double AMm) { return AMm * ReferenceDpi / 25.4; }
    static double RefToMm(double ARef) { return ARef * 25.4 / ReferenceDpi; }

    static QFont Font(const TReportFont& AFont);
    // Paints one page onto a painter whose device has ADotsPerMm device pixels per millimetre, with
    // the page's top-left corner at AOrigin (device pixels).
    static void PaintPage(QPainter& APainter, const TReportPage& APage, double ADotsPerMm, QPointF AOrigin = QPointF());
};
