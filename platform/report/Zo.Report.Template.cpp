/*
 * Turns a report template into indented JSON and back, and gives the band tree its deep copy,
 * lookup, walk and free-name search. Saving goes down the tree, each band writing its objects and
 * then its detail bands. Loading refuses foreign or oversized data first, then builds a separate
 * template with range checks on the way, while one shared pair of counters limits bands and
 * objects over the whole file. The caller's template is replaced in the last step, so a load that
 * throws leaves it as it was. One set of name tables serves both directions.
 */
#include "Zo.Report.Template.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

template <typename E>
struct TNames
{
    E Value;
    QLatin1String Name;
};

constexpr TNames<TReportBandType> BandNames[] = {
    {TReportBandType::ReportTitle, "ReportTitle"_L1},     {TReportBandType::PageHeader, "PageHeader"_L1},
    {TReportBandType::MasterData, "MasterData"_L1},       {TReportBandType::DetailData, "DetailData"_L1},
    {TReportBandType::ReportSummary, "ReportSummary"_L1}, {TReportBandType::PageFooter, "PageFooter"_L1}};
constexpr TNames<TReportObjectType> ObjectNames[] = {{TReportObjectType::Text, "Text"_L1},
                                                     {TReportObjectType::Picture, "Picture"_L1},
                                                     {TReportObjectType::Line, "Line"_L1},
                                                     {TReportObjectType::Rectangle, "Rectangle"_L1},
                                                     {TReportObjectType::CheckBox, "CheckBox"_L1}};
constexpr TNames<TReportHAlign> HAlignNames[] = {
    {TReportHAlign::Left, "Left"_L1}, {TReportHAlign::Center, "Center"_L1}, {TReportHAlign::Right, "Right"_L1}};
constexpr TNames<TReportVAlign> VAlignNames[] = {
    {TReportVAlign::Top, "Top"_L1}, {TReportVAlign::Center, "Center"_L1}, {TReportVAlign::Bottom, "Bottom"_L1}};
constexpr TNames<TReportPictureFit> FitNames[] = {{TReportPictureFit::Stretch, "Stretch"_L1},
                                                  {TReportPictureFit::KeepAspect, "KeepAspect"_L1},
                                                  {TReportPictureFit::Center, "Center"_L1}};
constexpr TNames<TReportOrientation> OrientationNames[] = {{TReportOrientation::Portrait, "Portrait"_L1},
                                                           {TReportOrientation::Landscape, "Landscape"_L1}};

// Linear search by value. A value with no row gives an empty string, which ValueOf would refuse on
// reading, so a new enumerator needs its row in the table.
template <typename E, size_t N>
QString NameOf(const TNames<E> (&ATable)[N], E AValue)
{
    for (const auto& n : ATable)
        if (n.Value == AValue)
            return n.Name;
    return {};
}

// Being [[noreturn]], it lets ValueOf end on a call to it without a return statement.
[[noreturn]] void Invalid(const QString& AWhat)
{
    throw EReportError(u"Modelo de relatório inválido: %1."_s.arg(AWhat));
}

// Only a missing key takes the default. The match is exact and case-sensitive, and a value that is
// not a string reads as empty text and ends in the exception.
template <typename E, size_t N>
E ValueOf(const TNames<E> (&ATable)[N], const QJsonValue& AValue, E ADefault, const QString& AKey)
{
    if (AValue.isUndefined())
        return ADefault;
    const QString text = AValue.toString();
    for (const auto& n : ATable)
        if (text == n.Name)
            return n.Value;
    // Both arguments go into one arg() call, which substitutes in a single pass, so a "%2" inside
    // the file's text stays literal.
    Invalid(u"valor \"%1\" desconhecido em \"%2\""_s.arg(text.left(40), AKey));
}

// A missing key returns ADefault unchecked; a present one must be a JSON number between AMin and
// AMax, both included. The string "12" or null is refused, not converted.
double Number(const QJsonObject& AObject, const QString& AKey, double ADefault, double AMin, double AMax)
{
    const QJsonValue v = AObject.value(AKey);
    if (v.isUndefined())
        return ADefault;
    // Comparisons with NaN are false, so the two range tests alone would let it through.
    if (!v.isDouble() || !std::isfinite(v.toDouble()) || v.toDouble() < AMin || v.toDouble() > AMax)
        Invalid(u"número fora do intervalo em \"%1\""_s.arg(AKey));
    return v.toDouble();
}

QString Text(const QJsonObject& AObject, const QString& AKey)
{
    const QJsonValue v = AObject.value(AKey);
    if (!v.isUndefined() && !v.isString())
        Invalid(u"texto esperado em \"%1\""_s.arg(AKey));
    return v.toString();
}

bool Flag(const QJsonObject& AObject, const QString& AKey, bool ADefault)
{
    const QJsonValue v = AObject.value(AKey);
    if (v.isUndefined())
        return ADefault;
    if (!v.isBool())
        Invalid(u"valor lógico esperado em \"%1\""_s.arg(AKey));
    return v.toBool();
}

// A missing key and an empty string differ here: the first gives the default, the second an
// invalid colour, which is how ColorText writes a colour that is not set.
QColor Color(const QJsonObject& AObject, const QString& AKey, const QColor& ADefault)
{
    const QJsonValue v = AObject.value(AKey);
    if (v.isUndefined())
        return ADefault;
    const QString text = v.toString();
    if (text.isEmpty())
        return QColor();
    const QColor c = QColor::fromString(text);
    // QColor also understands names such as "red"; the test for '#' limits the file to hexadecimal
    // colours.
    if (!c.isValid() || !text.startsWith(u'#'))
        Invalid(u"cor inválida em \"%1\""_s.arg(AKey));
    return c;
}

QString ColorText(const QColor& AColor)
{
    if (!AColor.isValid())
        return QString();
    // Opaque red is written as "#ff0000", red with alpha 128 as "#80ff0000", alpha first. Color
    // reads both forms.
    return AColor.name(AColor.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

// Rounds to a tenth of a micrometre, so that saved geometry does not drift in its last digits.
double Tidy(double AValue) { return std::round(AValue * 10000.0) / 10000.0; }

constexpr double MaxLength = 10000.0; // mm

// Writes the fields that the object's type uses. Whatever else is set on it, such as Text on a
// line, is not stored and comes back as its default after a load, so a property that a type starts
// to use must be added to its case.
QJsonObject SaveObject(const TReportObject& O)
{
    QJsonObject j;
    j["type"_L1] = NameOf(ObjectNames, O.Type);
    j["name"_L1] = O.Name;
    j["left"_L1] = Tidy(O.Bounds.left());
    j["top"_L1] = Tidy(O.Bounds.top());
    j["width"_L1] = Tidy(O.Bounds.width());
    j["height"_L1] = Tidy(O.Bounds.height());
    switch (O.Type) {
    case TReportObjectType::Text:
        j["text"_L1] = O.Text;
        j["font"_L1] = QJsonObject{{"family"_L1, O.Font.Family},
                                   {"size"_L1, O.Font.Size},
                                   {"bold"_L1, O.Font.Bold},
                                   {"italic"_L1, O.Font.Italic},
                                   {"underline"_L1, O.Font.Underline}};
        j["color"_L1] = ColorText(O.Color);
        j["fill"_L1] = ColorText(O.Fill);
        j["hAlign"_L1] = NameOf(HAlignNames, O.HAlign);
        j["vAlign"_L1] = NameOf(VAlignNames, O.VAlign);
        j["wordWrap"_L1] = O.WordWrap;
        j["canGrow"_L1] = O.CanGrow;
        j["displayFormat"_L1] = O.DisplayFormat;
        j["frame"_L1] = QJsonObject{{"left"_L1, O.Frame.Left},   {"top"_L1, O.Frame.Top},
                                    {"right"_L1, O.Frame.Right}, {"bottom"_L1, O.Frame.Bottom},
                                    {"width"_L1, O.Frame.Width}, {"color"_L1, ColorText(O.Frame.Color)}};
        break;
    case TReportObjectType::Picture:
        j["dataField"_L1] = O.DataField;
        j["picture"_L1] = QString::fromLatin1(O.Picture.toBase64());
        j["fit"_L1] = NameOf(FitNames, O.Fit);
        break;
    case TReportObjectType::CheckBox:
        j["text"_L1] = O.Text;
        j["color"_L1] = ColorText(O.Color);
        j["lineWidth"_L1] = O.LineWidth;
        break;
    case TReportObjectType::Line:
    case TReportObjectType::Rectangle:
        j["color"_L1] = ColorText(O.Color);
        j["fill"_L1] = ColorText(O.Fill);
        j["lineWidth"_L1] = O.LineWidth;
        break;
    }
    return j;
}

// Passed by reference through the whole recursion of one Load, so the counts cover the template
// and not a single band. Limits is a reference and must outlive the load.
struct TLoadState
{
    const TReportTemplateLimits& Limits;
    int Bands = 0;
    int Objects = 0;
};

std::unique_ptr<TReportObject> LoadObject(const QJsonValue& AValue, TLoadState& AState)
{
    if (!AValue.isObject())
        Invalid(u"objeto esperado"_s);
    // Counting comes before reading, so a file over the limit stops at once: with 20000 allowed,
    // the 20000th object passes and the 20001st throws.
    if (++AState.Objects > AState.Limits.MaxObjects)
        throw EReportError(u"O modelo de relatório tem mais de %1 objetos."_s.arg(AState.Limits.MaxObjects));
    const QJsonObject j = AValue.toObject();
    auto o = std::make_unique<TReportObject>();
    o->Type = ValueOf(ObjectNames, j.value("type"_L1), TReportObjectType::Text, u"type"_s);
    o->Name = Text(j, u"name"_s);
    o->Bounds = QRectF(Number(j, u"left"_s, 0, -MaxLength, MaxLength), Number(j, u"top"_s, 0, -MaxLength, MaxLength),
                       Number(j, u"width"_s, 0, 0, MaxLength), Number(j, u"height"_s, 0, 0, MaxLength));
    o->Text = Text(j, u"text"_s);
    // A template without this key gives an empty object, and the reads below then fall back on
    // their defaults; the frame works the same way.
    const QJsonObject font = j.value("font"_L1).toObject();
    // Text returns an empty string for a missing key, so the test is what keeps the default family
    // of a new object.
    o->Font.Family = font.contains("family"_L1) ? Text(font, u"family"_s) : o->Font.Family;
    o->Font.Size = Number(font, u"size"_s, o->Font.Size, 1, 500);
    o->Font.Bold = Flag(font, u"bold"_s, false);
    o->Font.Italic = Flag(font, u"italic"_s, false);
    o->Font.Underline = Flag(font, u"underline"_s, false);
    o->Color = Color(j, u"color"_s, Qt::black);
    o->Fill = Color(j, u"fill"_s, QColor());
    o->HAlign = ValueOf(HAlignNames, j.value("hAlign"_L1), TReportHAlign::Left, u"hAlign"_s);
    o->VAlign = ValueOf(VAlignNames, j.value("vAlign"_L1), TReportVAlign::Top, u"vAlign"_s);
    o->WordWrap = Flag(j, u"wordWrap"_s, true);
    o->CanGrow = Flag(j, u"canGrow"_s, false);
    o->DisplayFormat = Text(j, u"displayFormat"_s);
    const QJsonObject frame = j.value("frame"_L1).toObject();
    o->Frame.Left = Flag(frame, u"left"_s, false);
    o->Frame.Top = Flag(frame, u"top"_s, false);
    o->Frame.Right = Flag(frame, u"right"_s, false);
    o->Frame.Bottom = Flag(frame, u"bottom"_s, false);
    o->Frame.Width = Number(frame, u"width"_s, 0.2, 0, 50);
    o->Frame.Color = Color(frame, u"color"_s, Qt::black);
    o->DataField = Text(j, u"dataField"_s);
    const QString picture = Text(j, u"picture"_s);
    // Checks the size before decoding, so an oversized picture is not expanded in memory. Four
    // characters carry three bytes: 22369620 characters count as 16777215 bytes and pass the
    // default limit of 16777216, four more count as 16777218 and do not. Padding is counted as
    // data.
    if (picture.size() / 4 * 3 > AState.Limits.MaxPictureBytes)
        throw EReportError(
            u"Imagem do modelo de relatório maior que %1 MB."_s.arg(AState.Limits.MaxPictureBytes >> 20));
    if (!picture.isEmpty()) {
        // By default the decoder skips characters outside the Base64 alphabet and would yield a
        // damaged picture; with this option it reports failure instead.
        auto decoded = QByteArray::fromBase64Encoding(picture.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            Invalid(u"imagem com Base64 inválido"_s);
        o->Picture = *decoded;
    }
    o->Fit = ValueOf(FitNames, j.value("fit"_L1), TReportPictureFit::KeepAspect, u"fit"_s);
    o->LineWidth = Number(j, u"lineWidth"_s, 0.3, 0, 50);
    return o;
}

// Recursive: detail bands are saved inside their parent under "bands". For a band that is not a
// data band, DataSet and Children are not written, and LoadBand refuses such a band if it has
// children.
QJsonObject SaveBand(const TReportBand& B)
{
    QJsonObject j;
    j["type"_L1] = NameOf(BandNames, B.Type);
    j["name"_L1] = B.Name;
    j["height"_L1] = Tidy(B.Height);
    j["canGrow"_L1] = B.CanGrow;
    j["canShrink"_L1] = B.CanShrink;
    if (B.IsData())
        j["dataSet"_L1] = B.DataSet;
    QJsonArray objects;
    for (const auto& o : B.Objects)
        objects.append(SaveObject(*o));
    j["objects"_L1] = objects;
    if (B.IsData()) {
        QJsonArray children;
        for (const auto& c : B.Children)
            children.append(SaveBand(*c));
        j["bands"_L1] = children;
    }
    return j;
}

std::unique_ptr<TReportBand> LoadBand(const QJsonValue& AValue, TLoadState& AState, int ALevel)
{
    if (!AValue.isObject())
        Invalid(u"banda esperada"_s);
    if (++AState.Bands > AState.Limits.MaxBands)
        throw EReportError(u"O modelo de relatório tem mais de %1 bandas."_s.arg(AState.Limits.MaxBands));
    const QJsonObject j = AValue.toObject();
    auto b = std::make_unique<TReportBand>();
    b->Type = ValueOf(BandNames, j.value("type"_L1), TReportBandType::MasterData, u"type"_s);
    // Together these two tests keep master bands at the top and detail bands below them. A band
    // without "type" reads as MasterData, so a nested one must name its type or is refused.
    if (ALevel > 0 && b->Type != TReportBandType::DetailData)
        Invalid(u"só bandas de detalhe podem ficar dentro de uma banda de dados"_s);
    if (ALevel == 0 && b->Type == TReportBandType::DetailData)
        Invalid(u"banda de detalhe fora de uma banda de dados"_s);
    b->Name = Text(j, u"name"_s);
    b->Height = Number(j, u"height"_s, 10, 0, MaxLength);
    b->CanGrow = Flag(j, u"canGrow"_s, true);
    b->CanShrink = Flag(j, u"canShrink"_s, false);
    b->DataSet = Text(j, u"dataSet"_s);
    const QJsonValue objects = j.value("objects"_L1);
    if (!objects.isUndefined() && !objects.isArray())
        Invalid(u"lista de objetos esperada"_s);
    for (const QJsonValue& o : objects.toArray())
        b->Objects.push_back(LoadObject(o, AState));
    const QJsonValue children = j.value("bands"_L1);
    if (!children.isUndefined() && !children.isArray())
        Invalid(u"lista de bandas esperada"_s);
    const QJsonArray list = children.toArray();
    if (!list.isEmpty() && !b->IsData())
        Invalid(u"bandas de detalhe só podem ficar dentro de uma banda de dados"_s);
    // Tested before the recursion, so it also bounds the call depth. With 8 levels allowed, a band
    // at level 6 may have children at level 7, but one at level 7 gives 7 + 1 >= 8 and throws.
    if (!list.isEmpty() && ALevel + 1 >= AState.Limits.MaxNesting)
        throw EReportError(
            u"O modelo de relatório aninha bandas de dados em mais de %1 níveis."_s.arg(AState.Limits.MaxNesting));
    for (const QJsonValue& c : list)
        b->Children.push_back(LoadBand(c, AState, ALevel + 1));
    return b;
}

} // namespace

QString TReportObject::TypeName(TReportObjectType AType) { return NameOf(ObjectNames, AType); }

QString TReportBand::TypeName(TReportBandType AType) { return NameOf(BandNames, AType); }

QString TReportBand::Caption(TReportBandType AType)
{
    switch (AType) {
    case TReportBandType::ReportTitle:
        return u"Título do relatório"_s;
    case TReportBandType::PageHeader:
        return u"Cabeçalho da página"_s;
    case TReportBandType::MasterData:
        return u"Dados mestre"_s;
    case TReportBandType::DetailData:
        return u"Dados de detalhe"_s;
    case TReportBandType::ReportSummary:
        return u"Resumo do relatório"_s;
    case TReportBandType::PageFooter:
        return u"Rodapé da página"_s;
    }
    return {};
}

// The owned lists have no copy of their own, so each field is copied by hand. A new field of the
// band must be added here too: Load hands over its result through Assign, which clones, so a
// forgotten field would be lost even on reading.
std::unique_ptr<TReportBand> TReportBand::Clone() const
{
    auto b = std::make_unique<TReportBand>();
    b->Type = Type;
    b->Name = Name;
    b->Height = Height;
    b->CanGrow = CanGrow;
    b->CanShrink = CanShrink;
    b->DataSet = DataSet;
    for (const auto& o : Objects)
        b->Objects.push_back(o->Clone());
    for (const auto& c : Children)
        b->Children.push_back(c->Clone());
    return b;
}

void TReportTemplate::Clear()
{
    Page = {};
    Metadata = {};
    Bands.clear();
}

// Detail bands inside a data band are not searched. The template keeps ownership, and the pointer
// lasts as long as the band stays in it.
TReportBand* TReportTemplate::FindBand(TReportBandType AType) const
{
    for (const auto& b : Bands)
        if (b->Type == AType)
            return b.get();
    return nullptr;
}

void TReportTemplate::ForEachBand(const std::function<void(TReportBand&, int)>& AProc) const
{
    // A std::function, since a plain lambda cannot call itself by name. AProc runs on a band
    // before its children are listed, and must not add or remove bands in a list that is being
    // walked, as that would invalidate the loop's iterators.
    std::function<void(TReportBand&, int)> walk = [&](TReportBand& ABand, int ALevel) {
        AProc(ABand, ALevel);
        for (const auto& c : ABand.Children)
            walk(*c, ALevel + 1);
    };
    for (const auto& b : Bands)
        walk(*b, 0);
}

void TReportTemplate::Assign(const TReportTemplate& ASource)
{
    // Without this test, assigning a template to itself would clear the bands before copying them.
    if (&ASource == this)
        return;
    Page = ASource.Page;
    Metadata = ASource.Metadata;
    Bands.clear();
    for (const auto& b : ASource.Bands)
        Bands.push_back(b->Clone());
}

// Bands and objects share one set of names, compared without case. With "text1" and "Text3" in
// use, the prefix "Text" gives "Text2".
QString TReportTemplate::UniqueName(const QString& APrefix) const
{
    QSet<QString> used;
    ForEachBand([&](TReportBand& ABand, int) {
        used.insert(ABand.Name.toLower());
        for (const auto& o : ABand.Objects)
            used.insert(o->Name.toLower());
    });
    for (int i = 1;; ++i) {
        const QString name = APrefix + QString::number(i);
        if (!used.contains(name.toLower()))
            return name;
    }
}

QString TReportTemplateFormat::FormatTag() { return u"vorlan-report"_s; }

// Load accepts exactly this number, so raising it makes it refuse templates saved before, unless
// it also learns to read them.
int TReportTemplateFormat::CurrentVersion() { return 1; }

QString TReportTemplateFormat::UnsupportedFormatMessage() { return u"Modelo de relatório em formato não suportado."_s; }

QByteArray TReportTemplateFormat::Save(const TReportTemplate& T)
{
    QJsonObject j;
    j["format"_L1] = FormatTag();
    j["version"_L1] = CurrentVersion();
    // Width and height are those of the portrait sheet, with the orientation beside them. A
    // landscape 210 x 297 page is saved as 210 x 297, and PageWidth() then gives 297.
    j["page"_L1] = QJsonObject{{"width"_L1, Tidy(T.Page.Width)},
                               {"height"_L1, Tidy(T.Page.Height)},
                               {"orientation"_L1, NameOf(OrientationNames, T.Page.Orientation)},
                               {"leftMargin"_L1, Tidy(T.Page.LeftMargin)},
                               {"topMargin"_L1, Tidy(T.Page.TopMargin)},
                               {"rightMargin"_L1, Tidy(T.Page.RightMargin)},
                               {"bottomMargin"_L1, Tidy(T.Page.BottomMargin)}};
    // The dates skip Tidy: they count days, and its four decimals would round them to steps of
    // 8.64 seconds.
    j["metadata"_L1] = QJsonObject{{"author"_L1, T.Metadata.Author},
                                   {"created"_L1, T.Metadata.Created},
                                   {"modified"_L1, T.Metadata.Modified},
                                   {"description"_L1, T.Metadata.Description}};
    QJsonArray bands;
    for (const auto& b : T.Bands)
        bands.append(SaveBand(*b));
    j["bands"_L1] = bands;
    return QJsonDocument(j).toJson(QJsonDocument::Indented);
}

void TReportTemplateFormat::Load(const QByteArray& AData, TReportTemplate& ATemplate,
                                 const TReportTemplateLimits& ALimits)
{
    // Tested before parsing, as empty bytes are not valid JSON and would be refused as a foreign
    // format.
    if (AData.trimmed().isEmpty()) {
        ATemplate.Clear();
        return;
    }
    if (AData.size() > ALimits.MaxBytes)
        throw EReportError(u"O modelo de relatório excede %1 MB."_s.arg(ALimits.MaxBytes >> 20));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(AData, &error);
    // Anything that is not our JSON (an earlier engine's XML, a binary file) is a foreign format.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw EReportError(UnsupportedFormatMessage());
    const QJsonObject j = doc.object();
    if (j.value("format"_L1).toString() != FormatTag() || !j.value("version"_L1).isDouble()
        || j.value("version"_L1).toDouble() != CurrentVersion())
        throw EReportError(UnsupportedFormatMessage());

    TReportTemplate loaded;
    const QJsonObject page = j.value("page"_L1).toObject();
    loaded.Page.Width = Number(page, u"width"_s, 210, 20, 5000);
    loaded.Page.Height = Number(page, u"height"_s, 297, 20, 5000);
    loaded.Page.Orientation =
        ValueOf(OrientationNames, page.value("orientation"_L1), TReportOrientation::Portrait, u"orientation"_s);
    loaded.Page.LeftMargin = Number(page, u"leftMargin"_s, 10, 0, 1000);
    loaded.Page.TopMargin = Number(page, u"topMargin"_s, 10, 0, 1000);
    loaded.Page.RightMargin = Number(page, u"rightMargin"_s, 10, 0, 1000);
    loaded.Page.BottomMargin = Number(page, u"bottomMargin"_s, 10, 0, 1000);
    // Checked once orientation and margins are known, since the usable size depends on both. Left
    // and right margins of 105 on a 210 mm portrait page leave 0 and are refused; in landscape,
    // 297 mm wide, they leave 87.
    if (loaded.Page.ContentWidth() <= 0
        || loaded.Page.PageHeight() - loaded.Page.TopMargin - loaded.Page.BottomMargin <= 0)
        Invalid(u"margens maiores que a página"_s);
    const QJsonObject meta = j.value("metadata"_L1).toObject();
    loaded.Metadata.Author = Text(meta, u"author"_s);
    loaded.Metadata.Created = Number(meta, u"created"_s, 0, -700000, 3000000);
    loaded.Metadata.Modified = Number(meta, u"modified"_s, 0, -700000, 3000000);
    loaded.Metadata.Description = Text(meta, u"description"_s);
    const QJsonValue bands = j.value("bands"_L1);
    if (!bands.isUndefined() && !bands.isArray())
        Invalid(u"lista de bandas esperada"_s);
    TLoadState state{ALimits};
    for (const QJsonValue& b : bands.toArray())
        loaded.Bands.push_back(LoadBand(b, state, 0));
    ATemplate.Assign(loaded);
}
