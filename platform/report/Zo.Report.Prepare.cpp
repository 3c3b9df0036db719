// Preparation: runs the band stack over the datasets and lays out pages of primitives. Two passes when
// an expression reads TotalPages (the first counts the pages). Bands are never split: a band that does
// not fit below the last one starts a new page, with the page header and footer on every page.

#include "Zo.Report.Engine.h"

#include "Zo.DataSet.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QHash>
#include <QImageReader>
#include <QLocale>
#include <QTextLayout>

#include <algorithm>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace {

constexpr double GapX = 0.5; // mm between a text's frame and its lines
constexpr double GapY = 0.3;
// Takes up rounding in summed heights: a band that ends exactly at the lower limit still fits, and
// a box exactly three lines high keeps its three lines.
constexpr double Epsilon = 1e-6;
constexpr int MaxLinesPerText = 5000;

struct TFontInfo
{
    QFont Font;
    QFontMetricsF Metrics;
    double LineHeight; // mm
    double Narrowest;  // a quarter of the average character's width, in the metrics' units
    // Widths already measured (reference pixels): the second pass, and repeated texts, measure each once.
    std::unordered_map<QString, double> Widths;
};

// What the measured widths may hold: short texts only, a bounded number of them.
constexpr qsizetype MaxCachedTextLength = 256;
constexpr size_t MaxCachedWidths = 200000;
// Both totals run across all fonts together, and nothing is evicted. A text that would pass a
// limit is measured again each time it appears.
constexpr qint64 MaxCachedCharacters = 4000000;

// Turns a template and its datasets into positioned primitives: Layout evaluates and measures one
// band, EmitBand decides on the page break, and Place moves the result onto the current page. The
// template, limits, document and progress function are held by reference and must outlive the
// object. The template must not change meanwhile, because objects are looked up by address.
class TPreparer
{
public:
    TPreparer(const TReportTemplate& ATemplate, const std::vector<TReportDataSource>& ASources,
              const TReportLimits& ALimits, TReportDocument& ADocument, const std::function<void(int)>& AProgress)
        : FTemplate(ATemplate),
          FLimits(ALimits),
          FDocument(ADocument),
          FEval(ASources, FValues, ALimits.MaxExpressionSteps, ALimits.MaxExpressionWork,
                ALimits.ExpressionCharactersPerStep),
          FProgress(AProgress)
    {}

    // Registers every expression before compiling, then runs a pass. If TotalPages is read, the
    // first pass only serves to count: when it ends with 12 pages, TotalPages becomes 12 and the
    // second pass builds the document again from nothing.
    void Run()
    {
        // Layout fetches these handles with at(), which throws for an unknown object, so every
        // kind of object that Layout evaluates must be registered here.
        FTemplate.ForEachBand([&](TReportBand& ABand, int) {
            for (const auto& o : ABand.Objects) {
                if (o->Type == TReportObjectType::Text)
                    FHandles[o.get()] = FEval.Add(o->Text, false, o->Name);
                else if (o->Type == TReportObjectType::CheckBox)
                    FHandles[o.get()] = FEval.Add(o->Text, true, o->Name);
            }
        });
        FEval.Compile();
        Pass();
        if (FEval.UsesTotalPages()) {
            FValues.TotalPages = FDocument.PageCount();
            Pass();
        }
    }

private:
    // Builds the whole document once. The counters checked against the limits start over here, so
    // a second pass is not charged for the pages of the first.
    void Pass()
    {
        FDocument.Clear();
        // What the pages of the last pass held is gone; the embedded pictures stay decoded.
        FDecodedBytes = 0;
        for (const auto& [object, picture] : FPictures)
            FDecodedBytes += picture.sizeInBytes();
        FItems = 0;
        FTextCharacters = 0;
        FValues.Page = 0;
        FValues.Line = 0;
        FHeader = FTemplate.FindBand(TReportBandType::PageHeader);
        FFooter = FTemplate.FindBand(TReportBandType::PageFooter);
        const TReportPageSettings& p = FTemplate.Page;
        // The lower limit of the page's body, in mm from the top edge. A page 297 high with a
        // bottom margin of 10 and a footer of 15 gives 272.
        FBottom = p.PageHeight() - p.BottomMargin - (FFooter ? FFooter->Height : 0.0);
        StartPage();
        // The remaining bands run in template order. Page header and footer are passed over
        // because StartPage and FinishPage place them.
        for (const auto& b : FTemplate.Bands) {
            switch (b->Type) {
            case TReportBandType::ReportTitle:
            case TReportBandType::ReportSummary:
                EmitBand(*b);
                break;
            case TReportBandType::MasterData:
            case TReportBandType::DetailData:
                RunData(*b, 1);
                break;
            case TReportBandType::PageHeader:
            case TReportBandType::PageFooter:
                break;
            }
        }
        FinishPage();
    }

    // Opens a page and puts the header on it. The limit is tested before the page is added, so
    // exactly MaxPages pages are still allowed.
    void StartPage()
    {
        if (FDocument.PageCount() >= FLimits.MaxPages)
            throw EReportError(u"O relatório excede o limite de %1 páginas."_s.arg(FLimits.MaxPages));
        const TReportPageSettings& p = FTemplate.Page;
        FDocument.Pages.push_back({QSizeF(p.PageWidth(), p.PageHeight()), {}});
        // Must be set before the header is laid out, as the header's expressions may read the page
        // number.
        FValues.Page = FDocument.PageCount();
        FY = p.TopMargin;
        // The header goes through Place, not EmitBand, so a page holding only its header still
        // counts as having no bands.
        FBandsOnPage = 0;
        if (FProgress)
            FProgress(FDocument.PageCount());
        if (FHeader)
            Place(*FHeader, Layout(*FHeader, FBottom - FY));
    }

    // Puts the footer at its fixed place, whatever height the body reached. It has to run before
    // StartPage, while the page number and the last entry of Pages still belong to the page being
    // closed.
    void FinishPage()
    {
        if (!FFooter)
            return;
        FY = FTemplate.Page.PageHeight() - FTemplate.Page.BottomMargin - FFooter->Height;
        // Growing is turned off: the body's lower limit was computed from the footer's design
        // height.
        Place(*FFooter, Layout(*FFooter, FFooter->Height, false));
    }

    void RunData(const TReportBand& ABand, int ALevel)
    {
        if (ALevel > FLimits.Template.MaxNesting)
            throw EReportError(u"O modelo de relatório aninha bandas de dados em mais de %1 níveis."_s.arg(
                FLimits.Template.MaxNesting));
        TDataSet* ds = nullptr;
        if (!ABand.DataSet.trimmed().isEmpty()) {
            ds = FEval.FindDataSet(ABand.DataSet.trimmed());
            if (!ds)
                throw EReportError(u"Conjunto de dados \"%1\" da banda %2 não foi informado ao relatório."_s.arg(
                    ABand.DataSet, ABand.Name));
            if (!ds->Active())
                throw EReportError(
                    u"Conjunto de dados \"%1\" da banda %2 não está aberto."_s.arg(ABand.DataSet, ABand.Name));
        }
        const int savedLine = FValues.Line;
        // One row: the band itself, then its children. Line is set again after each child because
        // the children number their own rows in the same field.
        auto one = [&](int ALine) {
            FValues.Line = ALine;
            EmitBand(ABand);
            for (const auto& c : ABand.Children) {
                RunData(*c, ALevel + 1);
                FValues.Line = ALine;
            }
        };
        if (!ds) {
            one(1);
        } else {
            // A child band comes through here once for every parent row, so its dataset has to be
            // rewound each time.
            ds->First();
            for (int line = 1; !ds->Eof(); ++line) {
                one(line);
                ds->Next();
            }
        }
        FValues.Line = savedLine;
    }

    struct TBandLayout
    {
        double Height = 0;
        std::vector<TReportPrimitive> Items;
    };

    // Lays the band out first, since its height is known only after its texts are evaluated and
    // broken into lines, and then chooses the page.
    void EmitBand(const TReportBand& ABand)
    {
        // The most a band may take on a fresh page, with the header at its design height. With a
        // limit of 272, a top margin of 10 and a header of 20, this is 242 mm.
        const double available = FBottom - FTemplate.Page.TopMargin - (FHeader ? FHeader->Height : 0.0);
        TBandLayout layout = Layout(ABand, std::max(1.0, available));
        // With the limit at 272, a band 10 mm high at 265 would end at 275 and moves to a new
        // page. On a page without bands it is placed as it is, because another page would offer no
        // more room and an empty one would be left behind.
        if (FY + layout.Height > FBottom + Epsilon && FBandsOnPage > 0) {
            FinishPage();
            StartPage();
        }
        Place(ABand, std::move(layout));
        ++FBandsOnPage;
        constexpr int BandsPerProgress = 100;
        // Starting a page reports progress too; this covers long runs of low bands that stay on
        // one page.
        if (FProgress && ++FBandsSinceProgress >= BandsPerProgress) {
            FBandsSinceProgress = 0;
            FProgress(FDocument.PageCount());
        }
    }

    // Moves a finished layout from band coordinates to page coordinates, appends it to the last
    // page and advances FY by the band's height. It makes no page break; the caller has already
    // settled that.
    void Place(const TReportBand& ABand, TBandLayout ALayout)
    {
        TReportPage& page = FDocument.Pages.back();
        // Taken before the push, so it is the index of the section added next; each primitive
        // keeps it as the link to its band.
        const int section = static_cast<int>(FDocument.Sections.size());
        FDocument.Sections.push_back({FDocument.PageCount() - 1, FY, ALayout.Height, ABand.Type});
        if (page.Items.size() + ALayout.Items.size() > static_cast<size_t>(FLimits.MaxItemsPerPage))
            throw EReportError(u"A página %1 do relatório excede o limite de %2 objetos."_s.arg(FDocument.PageCount())
                                   .arg(FLimits.MaxItemsPerPage));
        FItems += static_cast<qint64>(ALayout.Items.size());
        if (FItems > FLimits.MaxItems)
            throw EReportError(u"O relatório excede o limite de %1 objetos."_s.arg(Number(FLimits.MaxItems)));
        // With a left margin of 10 and FY at 40, an object at (5, 2) in its band lands at (15,
        // 42).
        const QPointF offset(FTemplate.Page.LeftMargin, FY);
        for (TReportPrimitive& i : ALayout.Items) {
            i.Rect.translate(offset);
            // Line positions are absolute, not relative to the primitive's rectangle, so they have
            // to be shifted along with it.
            for (TReportTextLine& l : i.Lines)
                l.Position += offset;
            i.Section = section;
            page.Items.push_back(std::move(i));
        }
        FY += ALayout.Height;
    }

    // The measuring font of a template object, found once per object.
    TFontInfo& FontOf(const TReportObject& AObject)
    {
        auto it = FObjectFonts.find(&AObject);
        // The stored address stays good while FFonts gains entries: an unordered_map does not move
        // its elements when it grows, and none is erased here.
        if (it == FObjectFonts.end())
            it = FObjectFonts.emplace(&AObject, &FontOf(AObject.Font)).first;
        return *it->second;
    }

    // Shares one measuring font among all objects with the same family, size and style. The key
    // for a bold Serif of size 10 is "Serif|10|100".
    TFontInfo& FontOf(const TReportFont& AFont)
    {
        const QString key = u"%1|%2|%3%4%5"_s.arg(AFont.Family)
                                .arg(AFont.Size)
                                .arg(int(AFont.Bold))
                                .arg(int(AFont.Italic))
                                .arg(int(AFont.Underline));
        auto it = FFonts.find(key);
        if (it == FFonts.end()) {
            const QFont f = TReportRenderer::Font(AFont);
            const QFontMetricsF m(f);
            // The floor of 0.25 keeps Narrowest above zero for a font that reports no average
            // width, as BreakLines divides by it.
            it = FFonts
                     .emplace(key, TFontInfo{f,
                                             m,
                                             TReportRenderer::RefToMm(m.lineSpacing()),
                                             std::max(0.25, m.averageCharWidth() / 4),
                                             {}})
                     .first;
        }
        return it->second;
    }

    // The natural width of a text, in reference pixels.
    double Advance(TFontInfo& AFont, const QString& AText)
    {
        if (AText.size() > MaxCachedTextLength)
            return AFont.Metrics.horizontalAdvance(AText);
        const auto found = AFont.Widths.find(AText);
        if (found != AFont.Widths.end())
            return found->second;
        const double width = AFont.Metrics.horizontalAdvance(AText);
        if (FCachedWidths < MaxCachedWidths && FCachedCharacters + AText.size() <= MaxCachedCharacters) {
            AFont.Widths.emplace(AText, width);
            ++FCachedWidths;
            FCachedCharacters += AText.size();
        }
        return width;
    }

    // Breaks a text into the lines of a box AWidth mm wide; each line with its natural width in mm. Only
    // what the box can show is laid out: at most AMaxLines lines, and no more characters a line than a
    // line of characters a quarter of the font's average width would hold (a long text would otherwise
    // be shaped whole, over and over).
    std::vector<std::pair<QString, double>> BreakLines(const QString& AText, TFontInfo& AFont, double AWidth,
                                                       bool AWordWrap, int AMaxLines)
    {
        // An empty text gives no lines at all, so it adds nothing but the two gaps to the height
        // its box needs.
        std::vector<std::pair<QString, double>> lines;
        if (AText.isEmpty())
            return lines;
        const double widthRef = TReportRenderer::MmToRef(std::max(0.0, AWidth));
        // A box 300 reference pixels wide and a font averaging 8 per character give a Narrowest of
        // 2, so at most 151 characters are considered for a line.
        const qsizetype perLine = static_cast<qsizetype>(widthRef / AFont.Narrowest) + 1;
        const int maxLines = std::clamp(AMaxLines, 1, MaxLinesPerText);
        // Shortcut past QTextLayout for a text without line breaks that either must not wrap or
        // turns out to fit on one line. A wrapping text that is too wide falls through to the full
        // layout.
        if (!AText.contains(u'\n') && !AText.contains(u'\r')) {
            if (!AWordWrap || AText.size() <= perLine) {
                const QString shown = AText.left(perLine);
                const double w = Advance(AFont, shown);
                if (!AWordWrap || w <= widthRef) {
                    lines.emplace_back(shown, TReportRenderer::RefToMm(w));
                    return lines;
                }
            }
        }
        QString text;
        if (AWordWrap) {
            // Cuts the text before any shaping. The pair "\r\n" is replaced first; otherwise it
            // would become two breaks and show a blank line. QTextLayout breaks at LineSeparator,
            // not at a newline.
            text = AText.left(qsizetype(maxLines) * perLine);
            text.replace("\r\n"_L1, "\n"_L1).replace(u'\r', u'\n').replace(u'\n', QChar::LineSeparator);
        } else {
            // Without wrapping, each paragraph is exactly one line, so both the number of
            // paragraphs and the length of each can be cut before shaping.
            QStringList paragraphs = QString(AText).replace("\r\n"_L1, "\n"_L1).replace(u'\r', u'\n').split(u'\n');
            if (paragraphs.size() > maxLines)
                paragraphs.resize(maxLines);
            for (QString& paragraph : paragraphs)
                paragraph.truncate(perLine);
            text = paragraphs.join(QChar::LineSeparator);
        }
        QTextLayout layout(text, AFont.Font);
        QTextOption option;
        option.setWrapMode(AWordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        while (static_cast<int>(lines.size()) < maxLines) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // The line receives its text only when its width is set, so textStart and textLength
            // must be read after this call.
            line.setLineWidth(widthRef);
            QString part = text.mid(line.textStart(), line.textLength());
            // Trailing blanks and the separator would count in the width and push centred or
            // right-aligned lines to the left. A blank line ends up empty but stays in the list
            // and keeps its height.
            while (!part.isEmpty() && (part.back().isSpace() || part.back() == QChar::LineSeparator))
                part.chop(1);
            lines.emplace_back(part, TReportRenderer::RefToMm(Advance(AFont, part)));
        }
        layout.endLayout();
        return lines;
    }

    // Turns picture bytes into an image within the limits. Empty or unreadable bytes give a null
    // image, which the caller accepts; a picture over a limit ends the preparation with an error
    // naming the object.
    QImage Decode(const QByteArray& ABytes, const QString& AObject)
    {
        if (ABytes.isEmpty())
            return QImage();
        if (ABytes.size() > FLimits.MaxPictureBytes)
            throw EReportError(
                u"A imagem do objeto %1 excede %2 MB."_s.arg(AObject).arg(FLimits.MaxPictureBytes >> 20));
        QBuffer buffer;
        buffer.setData(ABytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // The reader counts in megabytes and takes 0 as no limit, hence the + 1. At four bytes a
        // pixel, 25,000,000 pixels come to 95 + 1 = 96.
        reader.setAllocationLimit(static_cast<int>(std::min<qint64>(FLimits.MaxImagePixels * 4 / (1 << 20) + 1, 4096)));
        // Read from the picture's header, so an oversized picture is refused before its pixels are
        // decoded. The product is taken in 64 bits because two int sides could overflow.
        const QSize size = reader.size();
        if (size.isValid()
            && (size.width() > FLimits.MaxImageSide || size.height() > FLimits.MaxImageSide
                || qint64(size.width()) * size.height() > FLimits.MaxImagePixels))
            throw EReportError(
                u"A imagem do objeto %1 excede %2 x %2 pixels."_s.arg(AObject).arg(FLimits.MaxImageSide));
        QImage image;
        if (!reader.read(&image))
            return QImage(); // not a picture: drawn empty
        FDecodedBytes += image.sizeInBytes();
        if (FDecodedBytes > FLimits.MaxDecodedPictureBytes)
            throw EReportError(u"As imagens do relatório ocupam mais de %1 bytes depois de abertas (objeto %2)."_s.arg(
                QLocale(QLocale::Portuguese, QLocale::Brazil).toString(FLimits.MaxDecodedPictureBytes), AObject));
        return image;
    }

    // Evaluates a band's objects against the current rows and system values and returns primitives
    // relative to the band's top left corner. Nothing is added to the document yet, but each call
    // runs the expressions and adds to the text and picture totals. AMaxHeight caps the height;
    // with AGrow false the band keeps its design height even if it may grow.
    TBandLayout Layout(const TReportBand& ABand, double AMaxHeight, bool AGrow = true)
    {
        TBandLayout out;
        out.Height = ABand.Height;
        double lowest = 0;
        for (const auto& ptr : ABand.Objects) {
            const TReportObject& o = *ptr;
            TReportPrimitive p;
            p.Name = o.Name;
            p.Rect = o.Bounds;
            p.Color = o.Color;
            p.Fill = o.Fill;
            p.LineWidth = o.LineWidth;
            switch (o.Type) {
            case TReportObjectType::Text: {
                p.Kind = TReportPrimitive::TKind::Text;
                auto r = FEval.EvaluateText(FHandles.at(&o), o.DisplayFormat);
                WorkDone();
                if (r.Text.size() > FLimits.MaxTextLength)
                    throw EReportError(
                        u"O texto do objeto %1 excede %2 caracteres."_s.arg(o.Name).arg(FLimits.MaxTextLength));
                FTextCharacters += r.Text.size();
                if (FTextCharacters > FLimits.MaxTextCharacters)
                    throw EReportError(u"Os textos do relatório passam de %1 caracteres (objeto %2)."_s.arg(
                        Number(FLimits.MaxTextCharacters), o.Name));
                p.Text = r.Text;
                p.Value = r.Value;
                p.DisplayFormat = o.DisplayFormat;
                p.Font = o.Font;
                p.HAlign = o.HAlign;
                p.Frame = o.Frame;
                TFontInfo& font = FontOf(o);
                const double inner = o.Bounds.width() - 2 * GapX;
                // Growing needs the consent of the object, the caller and the band.
                const bool grows = o.CanGrow && AGrow && ABand.CanGrow;
                // A growing text may use all the height below its own top: with 242 mm allowed and
                // a top of 2, that is 240.
                const double tallest =
                    grows ? std::max(o.Bounds.height(), AMaxHeight - o.Bounds.top()) : o.Bounds.height();
                // Asks for a little more than can fit, so that an overflow shows up in the height
                // needed. A box of 20 mm with lines of 4.5 asks for 6 lines, of which 4 fit. The
                // minimum is taken as a double, before the cast, so a huge quotient cannot
                // overflow the int.
                auto lines =
                    BreakLines(p.Text, font, inner, o.WordWrap,
                               static_cast<int>(std::min<double>(tallest / font.LineHeight + 2, MaxLinesPerText)));
                // Three lines of 4.5 mm need 13.5 + 0.6 = 14.1 mm.
                const double needed = lines.size() * font.LineHeight + 2 * GapY;
                if (grows && needed > p.Rect.height())
                    p.Rect.setHeight(std::min(needed, tallest));
                // Lines that do not fit whole are dropped, but the first is kept even in a box
                // lower than one line.
                const int fit = std::max(1, static_cast<int>((p.Rect.height() - 2 * GapY + Epsilon) / font.LineHeight));
                if (static_cast<int>(lines.size()) > fit)
                    lines.resize(static_cast<size_t>(fit));
                const double block = lines.size() * font.LineHeight;
                double y = p.Rect.top() + GapY;
                if (o.VAlign == TReportVAlign::Center)
                    y = p.Rect.top() + (p.Rect.height() - block) / 2;
                else if (o.VAlign == TReportVAlign::Bottom)
                    y = p.Rect.bottom() - GapY - block;
                for (const auto& [text, width] : lines) {
                    double x = p.Rect.left() + GapX;
                    if (o.HAlign == TReportHAlign::Center)
                        x = p.Rect.left() + (p.Rect.width() - width) / 2;
                    else if (o.HAlign == TReportHAlign::Right)
                        x = p.Rect.right() - GapX - width;
                    p.Lines.push_back({QPointF(x, y), text});
                    y += font.LineHeight;
                }
                break;
            }
            case TReportObjectType::Picture: {
                p.Kind = TReportPrimitive::TKind::Image;
                QImage image;
                // A picture from a field may differ on each row and is decoded every time; an
                // embedded one is decoded once for the whole run.
                if (!o.DataField.trimmed().isEmpty()) {
                    TField* f = FEval.FindField(o.DataField);
                    if (!f)
                        throw EReportError(u"Campo \"%1\" do objeto %2 não encontrado."_s.arg(o.DataField, o.Name));
                    image = Decode(f->AsBytes(), o.Name);
                } else {
                    auto cached = FPictures.find(&o);
                    // A null result is stored as well, so an unreadable embedded picture is not
                    // tried again for each band.
                    if (cached == FPictures.end())
                        cached = FPictures.emplace(&o, Decode(o.Picture, o.Name)).first;
                    image = cached->second;
                }
                if (!image.isNull()) {
                    QSizeF size = o.Bounds.size();
                    const double aspect = double(image.width()) / image.height();
                    // Fits the picture inside the box by its tighter side. A square picture in a
                    // box of 40 x 20 has aspect 1 against the box's 2, so the height rules and it
                    // is drawn 20 x 20.
                    if (o.Fit == TReportPictureFit::KeepAspect) {
                        size = size.width() / size.height() > aspect ? QSizeF(size.height() * aspect, size.height())
                                                                     : QSizeF(size.width(), size.width() / aspect);
                    } else if (o.Fit == TReportPictureFit::Center) {
                        size = QSizeF(std::min(size.width(), image.width() * 25.4 / 96.0),
                                      std::min(size.height(), image.height() * 25.4 / 96.0));
                    }
                    p.Rect = QRectF(o.Bounds.center().x() - size.width() / 2, o.Bounds.center().y() - size.height() / 2,
                                    size.width(), size.height());
                    if (o.Fit != TReportPictureFit::Stretch && o.Fit != TReportPictureFit::KeepAspect)
                        p.Rect.moveTopLeft(o.Bounds.topLeft());
                }
                p.Image = image;
                break;
            }
            case TReportObjectType::Line:
                p.Kind = TReportPrimitive::TKind::Line;
                break;
            case TReportObjectType::Rectangle:
                p.Kind = TReportPrimitive::TKind::Rectangle;
                break;
            case TReportObjectType::CheckBox: {
                p.Kind = TReportPrimitive::TKind::CheckBox;
                const TScriptVariant v = FEval.EvaluateValue(FHandles.at(&o));
                WorkDone();
                // Null and unassigned values count as unchecked. A value that cannot be read as a
                // boolean raises a script error, which is turned into a report error naming the
                // object.
                try {
                    p.Checked = !v.IsNull() && !v.IsUnassigned() && v.AsBoolean();
                } catch (const EScriptError&) {
                    throw EReportError(u"A expressão da caixa de seleção %1 não é um valor lógico."_s.arg(o.Name));
                }
                break;
            }
            }
            // Uses the rectangle after a text has grown, so the band follows its lowest object as
            // drawn.
            lowest = std::max(lowest, p.Rect.bottom());
            out.Items.push_back(std::move(p));
        }
        if (AGrow && ABand.CanGrow)
            out.Height = std::max(out.Height, lowest);
        // Comes after growing, so a band with both flags takes exactly the height of its content.
        // At a design height of 20, content ending at 12 shrinks it to 12 and content ending at 26
        // grows it to 26. A shrinking band without objects drops to 0.
        if (ABand.CanShrink)
            out.Height = std::min(out.Height, lowest);
        out.Height = std::min(out.Height, std::max(AMaxHeight, 0.0));
        // A band that draws something moves down the page: a page holds a bounded number of them.
        if (!out.Items.empty())
            out.Height = std::max(out.Height, FLimits.MinBandHeight);
        return out;
    }

    // Tells the progress after expression work of some thousand steps, so that a band of costly
    // expressions can be cancelled too.
    void WorkDone()
    {
        constexpr qint64 WorkPerProgress = 20'000;
        if (FProgress && FEval.WorkDone() - FWorkAtProgress >= WorkPerProgress) {
            FWorkAtProgress = FEval.WorkDone();
            FProgress(FDocument.PageCount());
        }
    }

    // Formats with Brazilian digit grouping for the messages: 1234567 becomes "1.234.567".
    static QString Number(qint64 AValue) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(AValue); }

    const TReportTemplate& FTemplate;
    const TReportLimits& FLimits;
    TReportDocument& FDocument;
    // Must be declared before FEval, whose constructor receives it. Members are initialized in
    // declaration order, whatever the order of the constructor's list.
    TReportSystemValues FValues;
    TReportEvaluator FEval;
    std::unordered_map<const TReportObject*, int> FHandles;
    std::unordered_map<const TReportObject*, QImage> FPictures;
    std::unordered_map<QString, TFontInfo> FFonts;
    std::unordered_map<const TReportObject*, TFontInfo*> FObjectFonts;
    size_t FCachedWidths = 0;
    qint64 FCachedCharacters = 0;
    const TReportBand* FHeader = nullptr;
    const TReportBand* FFooter = nullptr;
    // Where the next band goes, in mm from the top edge of the current page.
    double FY = 0;
    double FBottom = 0;
    int FBandsOnPage = 0;
    qint64 FDecodedBytes = 0;   // of the pictures the pages hold, each embedded one once
    qint64 FItems = 0;          // of the pages the pass made
    qint64 FTextCharacters = 0; // of the texts those pages hold
    const std::function<void(int)>& FProgress;
    int FBandsSinceProgress = 0;
    qint64 FWorkAtProgress = 0;
};

// Counts the masters above a dataset: 0 for one without a master, 2 for a detail of a detail. The
// cap of 100 ends the walk if the masters form a circle.
int Depth(TDataSet* ADataSet)
{
    int depth = 0;
    for (TDataSet* m = ADataSet->Master(); m && depth < 100; m = m->Master())
        ++depth;
    return depth;
}

} // namespace

// Prepares into a local document and hands it over only on success, so after a failure the engine
// holds an empty document, not a partial one. Cursors are restored and OnPrepareEnd is called on
// both paths.
void TReportEngine::PrepareReport()
{
    FDocument.Clear();
    // The cursors move while the bands run; every dataset is back on its row afterwards, masters first.
    struct TSaved
    {
        TDataSet* DataSet;
        TBookmark Bookmark;
        int Depth;
    };
    std::vector<TSaved> saved;
    for (const TReportDataSource& s : FDataSets) {
        if (!s.DataSet || !s.DataSet->Active())
            continue;
        // The same dataset may be listed under several sources. It is saved once, which keeps
        // DisableControls and EnableControls paired.
        bool seen = false;
        for (const TSaved& x : saved)
            seen = seen || x.DataSet == s.DataSet;
        if (seen)
            continue;
        saved.push_back({s.DataSet, s.DataSet->GetBookmark(), Depth(s.DataSet)});
        s.DataSet->DisableControls();
    }
    // Moving a master can reposition its details, so a detail's bookmark has to be applied after
    // its master's.
    std::stable_sort(saved.begin(), saved.end(), [](const TSaved& A, const TSaved& B) { return A.Depth < B.Depth; });
    auto restore = [&] {
        for (const TSaved& x : saved) {
            // If the bookmark is no longer valid, the cursor stays where the report left it.
            // Controls are enabled again either way.
            if (x.DataSet->Active() && x.Bookmark && x.DataSet->BookmarkValid(x.Bookmark))
                x.DataSet->GotoBookmark(x.Bookmark);
            x.DataSet->EnableControls();
        }
    };
    const auto end = [this] {
        if (OnPrepareEnd)
            OnPrepareEnd();
    };
    try {
        TReportDocument document;
        // An exception thrown by the progress callback leaves through the same handler as any
        // other error.
        TPreparer(FTemplate, FDataSets, FLimits, document, OnPrepareProgress).Run();
        FDocument = std::move(document);
    } catch (...) {
        restore();
        end();
        throw;
    }
    restore();
    end();
}
