/*
 * Builds a form of editors for one band or object and writes each edit straight into the model.
 * Show clears the form and picks the rows; the Add helpers create an editor, set its value and
 * connect it to a setter followed by the Changed signal. The setters capture plain pointers to the
 * band or object, so Show must run again once that item is deleted and before an old editor can be
 * used. A listener to Changed must not call Show directly, since that would delete the editor that
 * is still sending its signal.
 */
#include "Zo.Report.Designer.Properties.h"

#include "Zo.Report.Engine.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QString ReportObjectKindText(TReportObjectType AType)
{
    // There is no default case, so a compiler can warn when a new kind has no text; a value
    // outside the list falls back to its type name.
    switch (AType) {
    case TReportObjectType::Text:
        return u"Texto"_s;
    case TReportObjectType::Picture:
        return u"Imagem"_s;
    case TReportObjectType::Line:
        return u"Linha"_s;
    case TReportObjectType::Rectangle:
        return QString::fromUtf8("Retângulo");
    case TReportObjectType::CheckBox:
        return QString::fromUtf8("Caixa de seleção");
    }
    return TReportObject::TypeName(AType);
}

TReportPropertyPanel::TReportPropertyPanel(TReportEngine& AEngine, QWidget* AParent)
    : QWidget(AParent), FEngine(AEngine)
{
    // The rows keep their own heights at the top of the panel; the room left stays below them.
    auto* column = new QVBoxLayout(this);
    // The form is nested in the column, so Show can empty it without touching the stretch below
    // it.
    FForm = new QFormLayout;
    column->addLayout(FForm);
    column->addStretch(1);
}

void TReportPropertyPanel::Show(TReportBand* ABand, TReportObject* AObject)
{
    // Covers the removal of the old rows as well as the filling of the new ones, so signals from
    // either do not reach the model through the guarded editors.
    FFilling = true;
    // removeRow also deletes the row's label and editor, and with them the connections that hold
    // pointers to the item shown before.
    while (FForm->rowCount() > 0)
        FForm->removeRow(0);
    if (AObject)
        AddObjectRows(AObject);
    else if (ABand)
        AddBandRows(ABand);
    else
        FForm->addRow(new QLabel(u"Selecione uma banda ou um objeto."_s));
    FFilling = false;
}

// The kind, name and bounds of every object, then what its kind has.
void TReportPropertyPanel::AddObjectRows(TReportObject* AObject)
{
    auto* kind = new QLabel(ReportObjectKindText(AObject->Type));
    kind->setObjectName(u"lbObjectKind"_s);
    FForm->addRow(u"Objeto"_s, kind);
    AddText(u"Nome"_s, AObject->Name, [AObject](const QString& V) { AObject->Name = V; });
    // The move functions shift the rectangle and keep its size, where setLeft or setTop would
    // change the width or height. Values typed here are not snapped to the grid.
    AddNumber(u"Esquerda"_s, AObject->Bounds.left(), 2000, [AObject](double V) { AObject->Bounds.moveLeft(V); });
    AddNumber(u"Topo"_s, AObject->Bounds.top(), 2000, [AObject](double V) { AObject->Bounds.moveTop(V); });
    // Changes the right edge and leaves the left one in place; the height below works likewise
    // from the top.
    AddNumber(u"Largura"_s, AObject->Bounds.width(), 2000, [AObject](double V) { AObject->Bounds.setWidth(V); });
    AddNumber(u"Altura"_s, AObject->Bounds.height(), 2000, [AObject](double V) { AObject->Bounds.setHeight(V); });
    switch (AObject->Type) {
    case TReportObjectType::Text:
        AddTextRows(AObject);
        break;
    case TReportObjectType::Picture:
        AddPictureRows(AObject);
        break;
    case TReportObjectType::CheckBox:
        // A check box keeps its expression in the same Text member that a text object uses for its
        // content.
        AddText(u"Expressão"_s, AObject->Text, [AObject](const QString& V) { AObject->Text = V; });
        break;
    default:
        AddLineRows(AObject);
        break;
    }
}

void TReportPropertyPanel::AddTextRows(TReportObject* AObject)
{
    auto* memo = new QPlainTextEdit(AObject->Text);
    memo->setMaximumHeight(80);
    // Connected after the constructor has set the text, so filling the memo raises no change and
    // needs no FFilling check.
    connect(memo, &QPlainTextEdit::textChanged, this, [this, AObject, memo] {
        AObject->Text = memo->toPlainText();
        emit Changed();
    });
    FForm->addRow(u"Texto"_s, memo);
    auto* fontBox = new QFontComboBox;
    // As wide as the panel gives it, not as its longest family name.
    fontBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    fontBox->setMinimumContentsLength(12);
    fontBox->setCurrentFont(QFont(AObject->Font.Family));
    connect(fontBox, &QFontComboBox::currentFontChanged, this, [this, AObject](const QFont& F) {
        // A family signalled while the rows are being made must not overwrite the object's font or
        // mark the template as modified.
        if (FFilling)
            return;
        AObject->Font.Family = F.family();
        emit Changed();
    });
    FForm->addRow(u"Fonte"_s, fontBox);
    // The editor accepts values from 0, but the model keeps at least 1 pt: typing 0.5 stores 1.0.
    auto* size = AddNumber(u"Tamanho"_s, AObject->Font.Size, 200,
                           [AObject](double V) { AObject->Font.Size = std::max(1.0, V); });
    // Replaces the mm suffix that AddNumber sets.
    size->setSuffix(u" pt"_s);
    AddCheck(u"Negrito"_s, AObject->Font.Bold, [AObject](bool V) { AObject->Font.Bold = V; });
    AddCheck(u"Itálico"_s, AObject->Font.Italic, [AObject](bool V) { AObject->Font.Italic = V; });
    AddColor(u"Cor"_s, AObject->Color, [AObject](const QColor& C) { AObject->Color = C; });
    AddColor(u"Preenchimento"_s, AObject->Fill, [AObject](const QColor& C) { AObject->Fill = C; });
    // The index is cast to and from the enum, so the order of the captions must match the enum's
    // values; the same holds for the vertical alignment and the picture fit.
    AddChoice(u"Alinhamento"_s, {u"Esquerda"_s, u"Centro"_s, u"Direita"_s}, static_cast<int>(AObject->HAlign),
              [AObject](int V) { AObject->HAlign = static_cast<TReportHAlign>(V); });
    AddChoice(u"Alinhamento vertical"_s, {u"Topo"_s, u"Centro"_s, u"Base"_s}, static_cast<int>(AObject->VAlign),
              [AObject](int V) { AObject->VAlign = static_cast<TReportVAlign>(V); });
    AddCheck(u"Quebra de linha"_s, AObject->WordWrap, [AObject](bool V) { AObject->WordWrap = V; });
    AddCheck(u"Pode crescer"_s, AObject->CanGrow, [AObject](bool V) { AObject->CanGrow = V; });
    AddText(u"Formato"_s, AObject->DisplayFormat, [AObject](const QString& V) { AObject->DisplayFormat = V; });
    AddCheck(u"Moldura à esquerda"_s, AObject->Frame.Left, [AObject](bool V) { AObject->Frame.Left = V; });
    AddCheck(u"Moldura em cima"_s, AObject->Frame.Top, [AObject](bool V) { AObject->Frame.Top = V; });
    AddCheck(u"Moldura à direita"_s, AObject->Frame.Right, [AObject](bool V) { AObject->Frame.Right = V; });
    AddCheck(u"Moldura embaixo"_s, AObject->Frame.Bottom, [AObject](bool V) { AObject->Frame.Bottom = V; });
}

void TReportPropertyPanel::AddPictureRows(TReportObject* AObject)
{
    // The canvas shows this field name in the placeholder when there is no picture to draw.
    AddText(u"Campo"_s, AObject->DataField, [AObject](const QString& V) { AObject->DataField = V; });
    AddChoice(u"Ajuste"_s, {u"Esticar"_s, u"Manter proporção"_s, u"Centralizar"_s}, static_cast<int>(AObject->Fit),
              [AObject](int V) { AObject->Fit = static_cast<TReportPictureFit>(V); });
    auto* load = new QPushButton(u"Carregar imagem..."_s);
    connect(load, &QPushButton::clicked, this, [this, AObject] {
        const QString name =
            QFileDialog::getOpenFileName(this, u"Imagem"_s, QString(), u"Imagens (*.png *.jpg *.jpeg *.bmp)"_s);
        QFile file(name);
        // An empty name means the dialog was cancelled. An unreadable file or one above 16 MiB
        // also returns here, and the present picture stays.
        if (name.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > (16 << 20))
            return;
        // Stores the file's bytes as they are, still encoded; they are decoded when the picture is
        // drawn.
        AObject->Picture = file.readAll();
        emit Changed();
    });
    FForm->addRow(QString(), load);
}

// Lines and rectangles.
void TReportPropertyPanel::AddLineRows(TReportObject* AObject)
{
    AddColor(u"Cor"_s, AObject->Color, [AObject](const QColor& C) { AObject->Color = C; });
    AddNumber(u"Espessura"_s, AObject->LineWidth, 20, [AObject](double V) { AObject->LineWidth = V; });
    // A line has no area to fill, so this row is for rectangles.
    if (AObject->Type == TReportObjectType::Rectangle)
        AddColor(u"Preenchimento"_s, AObject->Fill, [AObject](const QColor& C) { AObject->Fill = C; });
}

void TReportPropertyPanel::AddBandRows(TReportBand* ABand)
{
    FForm->addRow(u"Banda"_s, new QLabel(TReportBand::Caption(ABand->Type)));
    AddText(u"Nome"_s, ABand->Name, [ABand](const QString& V) { ABand->Name = V; });
    AddNumber(u"Altura"_s, ABand->Height, 1000, [ABand](double V) { ABand->Height = V; });
    AddCheck(u"Pode crescer"_s, ABand->CanGrow, [ABand](bool V) { ABand->CanGrow = V; });
    AddCheck(u"Pode encolher"_s, ABand->CanShrink, [ABand](bool V) { ABand->CanShrink = V; });
    if (ABand->IsData()) {
        // The leading empty entry lets the user unbind the band. Duplicate aliases are listed
        // once.
        QStringList aliases{QString()};
        for (const TReportDataSource& s : FEngine.DataSets())
            if (!aliases.contains(s.Alias))
                aliases << s.Alias;
        // Keeps an alias that the engine does not have at present, so that opening the sheet does
        // not lose it. With one data set "A" and a band bound to "B" the list is empty, "A", "B"
        // and the index is 2; the index is thus never -1.
        if (!aliases.contains(ABand->DataSet))
            aliases << ABand->DataSet;
        // The list is captured by copy because the local one is gone when the user picks an entry.
        AddChoice(u"Conjunto de dados"_s, aliases, static_cast<int>(aliases.indexOf(ABand->DataSet)),
                  [ABand, aliases](int V) { ABand->DataSet = aliases.value(V); });
    }
}

QDoubleSpinBox* TReportPropertyPanel::AddNumber(const QString& ALabel, double AValue, double AMax,
                                                std::function<void(double)> ASet)
{
    auto* e = new QDoubleSpinBox;
    e->setRange(0, AMax);
    e->setDecimals(1);
    e->setSuffix(u" mm"_s);
    // Set before the connection, so the model is untouched by the editor's limits. A value of
    // 12.34 shows as 12.3 but stays 12.34 in the model until the user edits it; a negative one
    // shows as 0.
    e->setValue(AValue);
    connect(e, &QDoubleSpinBox::valueChanged, this, [this, ASet](double V) {
        if (FFilling)
            return;
        ASet(V);
        emit Changed();
    });
    FForm->addRow(ALabel, e);
    return e;
}

void TReportPropertyPanel::AddCheck(const QString& ALabel, bool AValue, std::function<void(bool)> ASet)
{
    auto* e = new QCheckBox(ALabel);
    // Also set before the connection, which is why the handler needs no FFilling check.
    e->setChecked(AValue);
    connect(e, &QCheckBox::toggled, this, [this, ASet](bool V) {
        ASet(V);
        emit Changed();
    });
    FForm->addRow(QString(), e);
}

QLineEdit* TReportPropertyPanel::AddText(const QString& ALabel, const QString& AValue,
                                         std::function<void(const QString&)> ASet)
{
    auto* e = new QLineEdit(AValue);
    // textEdited is sent for the user's typing and not for setText, so code may set the text
    // without changing the model.
    connect(e, &QLineEdit::textEdited, this, [this, ASet](const QString& V) {
        ASet(V);
        emit Changed();
    });
    FForm->addRow(ALabel, e);
    return e;
}

QComboBox* TReportPropertyPanel::AddChoice(const QString& ALabel, const QStringList& AItems, int AIndex,
                                           std::function<void(int)> ASet)
{
    auto* e = new QComboBox;
    e->addItems(AItems);
    e->setCurrentIndex(AIndex);
    connect(e, &QComboBox::currentIndexChanged, this, [this, ASet](int V) {
        // An index of -1 means that nothing is selected and has no matching enum value or list
        // entry.
        if (FFilling || V < 0)
            return;
        ASet(V);
        emit Changed();
    });
    FForm->addRow(ALabel, e);
    return e;
}

void TReportPropertyPanel::AddColor(const QString& ALabel, const QColor& AValue,
                                    std::function<void(const QColor&)> ASet)
{
    // An invalid colour stands for none and has its own caption; a valid one shows as its hex
    // name.
    auto* b = new QPushButton(AValue.isValid() ? AValue.name() : u"(nenhuma)"_s);
    connect(b, &QPushButton::clicked, this, [this, b, AValue, ASet] {
        const QColor c = QColorDialog::getColor(AValue.isValid() ? AValue : QColor(Qt::white), this);
        // Cancelling the dialog returns an invalid colour, which leaves the item as it was.
        if (!c.isValid())
            return;
        b->setText(c.name());
        ASet(c);
        emit Changed();
    });
    FForm->addRow(ALabel, b);
}
