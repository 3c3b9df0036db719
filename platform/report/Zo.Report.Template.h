#pragma once

#include "Zo.Exception.h"

#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// The model of a report template: page settings, metadata and the band stack with its objects. Every
// geometry is in millimetres; an object's position is relative to its band's top-left corner, which is
// the top-left corner of the page's printable area at the band's place.
//
// The bands of a template are a list in print order: report title, page header, master data bands
// (each with its detail bands, nestable, siblings allowed), report summary and page footer. Templates
// are data only: nothing in them runs but the sandboxed expressions of text and check-box objects.

// Errors of the report engine: a template it cannot read, a limit reached, an expression that fails.
ZO_DECLARE_EXCEPTION(EReportError, Exception);

enum class TReportBandType { ReportTitle, PageHeader, MasterData, DetailData, ReportSummary, PageFooter };
enum class TReportObjectType { Text, Picture, Line, Rectangle, CheckBox };
enum class TReportHAlign { Left, Center, Right };
enum class TReportVAlign { Top, Center, Bottom };
enum class TReportPictureFit { Stretch, KeepAspect, Center };
enum class TReportOrientation { Portrait, Landscape };

struct TReportFont
{
    QString Family = QStringLiteral("Arial");
    double Size = 10.0; // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    friend bool operator==(const TReportFont&, const TReportFont&) = default;
};

struct TReportFrame
{
    bool Left = false;
    bool Top = false;
    bool Right = false;
    bool Bottom = false;
    double Width = 0.2; // mm
    QColor Color = Qt::black;
    bool Any() const { return Left || Top || Right || Bottom; }
    friend bool operator==(const TReportFrame&, const TReportFrame&) = default;
};

class TReportObject
{
public:
    TReportObjectType Type = TReportObjectType::Text;
    QString Name;
    QRectF Bounds; // mm, relative to the band
    // Text: the text with [expression] placeholders. Check box: the expression of its state.
    QString Text;
    TReportFont Font;
    QColor Color = Qt::black;
    QColor Fill; // invalid: transparent
    TReportHAlign HAlign = TReportHAlign::Left;
    TReportVAlign VAlign = TReportVAlign::Top;
    bool WordWrap = true;
    bool CanGrow = false;
    QString DisplayFormat; // numbers: ",0.00" dialect ("%" is a literal); dates: "dd/mm/yyyy"
    TReportFrame Frame;
    // Picture: embedded bytes, or a blob field named "alias.Field" (the field wins when set).
    QByteArray Picture;
    QString DataField;
    TReportPictureFit Fit = TReportPictureFit::KeepAspect;
    double LineWidth = 0.3; // mm, lines, rectangles and check boxes

    std::unique_ptr<TReportObject> Clone() const { return std::make_unique<TReportObject>(*this); }
    static QString TypeName(TReportObjectType AType);
};

class TReportBand
{
public:
    TReportBand() = default;
    TReportBand(const TReportBand&) = delete;
    TReportBand& operator=(const TReportBand&) = delete;

    TReportBandType Type = TReportBandType::MasterData;
    QString Name;
    double Height = 10.0; // mm
    bool CanGrow = true;  // a growing text makes the band taller
    bool CanShrink = false;
    QString DataSet; // data bands: the alias of the dataset they run over
    std::vector<std::unique_ptr<TReportObject>> Objects;
    std::vector<std::unique_ptr<TReportBand>> Children; // data bands: their detail bands, in order

    bool IsData() const { return Type == TReportBandType::MasterData || Type == TReportBandType::DetailData; }
    std::unique_ptr<TReportBand> Clone() const;
    static QString TypeName(TReportBandType AType);
    // The user's name of a band type ("Dados mestre").
    static QString Caption(TReportBandType AType);
};

struct TReportPageSettings
{
    double Width = 210.0; // mm, of the sheet in portrait
    double Height = 297.0;
    TReportOrientation Orientation = TReportOrientation::Portrait;
    double LeftMargin = 10.0;
    double TopMargin = 10.0;
    double RightMargin = 10.0;
    double BottomMargin = 10.0;

    // The sheet as printed (width and height swapped in landscape).
    double PageWidth() const { return Orientation == TReportOrientation::Portrait ? Width : Height; }
    double PageHeight() const { return Orientation == TReportOrientation::Portrait ? Height : Width; }
    double ContentWidth() const { return PageWidth() - LeftMargin - RightMargin; }
    friend bool operator==(const TReportPageSettings&, const TReportPageSettings&) = default;
};

struct TReportMetadata
{
    QString Author;
    double Created = 0.0; // days since 1899-12-30; 0 is no date
    double Modified = 0.0;
    QString Description;
};

class TReportTemplate
{
public:
    TReportTemplate() = default;
    TReportTemplate(const TReportTemplate&) = delete;
    TReportTemplate& operator=(const TReportTemplate&) = delete;

    TReportPageSettings Page;
    TReportMetadata Metadata;
    std::vector<std::unique_ptr<TReportBand>> Bands;

    void Clear();
    bool IsEmpty() const { return Bands.empty(); }
    // The first top-level band of a type (title, headers, footers, summary), or null.
    TReportBand* FindBand(TReportBandType AType) const;
    // Every band, depth first, with its nesting level (0 for top-level bands).
    void ForEachBand(const std::function<void(TReportBand&, int ALevel)>& AProc) const;
    // Copies another template into this one (deep).
    void Assign(const TReportTemplate& ASource);
    // A name not used by any band or object yet: APrefix followed by the lowest free number.
    QString UniqueName(const QString& APrefix) const;
};

// Bounds of reading a template: they keep a hostile or broken file from exhausting memory.
struct TReportTemplateLimits
{
    qint64 MaxBytes = qint64(64) << 20; // bytes of one template
    int MaxNesting = 8;                 // levels of data bands
    int MaxBands = 500;
    int MaxObjects = 20000;
    qint64 MaxPictureBytes = qint64(16) << 20; // bytes of one embedded picture
};

// The file format of templates: UTF-8 JSON with a format tag and a version. Reading refuses a template
// of any other format with a message for the user; empty bytes are an empty template.
class TReportTemplateFormat
{
public:
    static QString FormatTag();  // "vorlan-report"
    static int CurrentVersion(); // 1
    static QString UnsupportedFormatMessage();

    static QByteArray Save(const TReportTemplate& ATemplate);
    static void Load(const QByteArray& AData, TReportTemplate& ATemplate, const TReportTemplateLimits& ALimits = {});
};
