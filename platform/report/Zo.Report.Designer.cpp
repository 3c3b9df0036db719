/*
 * Puts the data tree, the canvas and the property sheet side by side and carries out the edits
 * they ask for on the engine's template. FBand and FObject are the shared selection, plain
 * pointers into that template, so they must be cleared or replaced whenever their target is
 * deleted or a template is loaded. Edits from the property sheet end in Changed, which lays out
 * the canvas and marks the template, while canvas edits go through GeometryChanged, which also
 * refills the sheet. The engine's own design methods at the end open this widget in a panel or a
 * modal dialog and keep at most one open.
 */
#include "Zo.Report.Designer.h"

#include "Zo.Report.Designer.Canvas.h"
#include "Zo.Report.Designer.Properties.h"

#include "Zo.DataSet.h"
#include "Zo.Report.Engine.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The field tree: a dragged field carries "[alias.Field]" as text.
class TDataTree : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& AItems) const override
    {
        // Top items are data sets and have no parent; returning null for them means no drag
        // starts. For the field "Total" under "Orders" the text is "[Orders.Total]".
        if (AItems.isEmpty() || !AItems.first()->parent())
            return nullptr;
        auto* data = new QMimeData;
        data->setText(u"[%1.%2]"_s.arg(AItems.first()->parent()->text(0), AItems.first()->text(0)));
        return data;
    }
};

} // namespace

TReportDesigner::TReportDesigner(TReportEngine& AEngine, QWidget* AParent) : QWidget(AParent), FEngine(AEngine)
{
    setObjectName(u"ReportDesigner"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(bar);
    // Adds a toolbar action with a fixed object name, so it can be found whatever its caption
    // says. AFunc may take the checked state, as the grid action does, or leave it out.
    auto act = [&](const QString& AName, const QString& AText, auto AFunc) {
        QAction* a = bar->addAction(AText);
        a->setObjectName(AName);
        connect(a, &QAction::triggered, this, AFunc);
        return a;
    };
    act(u"acOpen"_s, u"Abrir"_s, [this] { OpenTemplate(); });
    act(u"acSave"_s, u"Salvar"_s, [this] { SaveTemplate(); });
    act(u"acPreview"_s, u"Visualizar"_s, [this] { Preview(); });
    act(u"acPage"_s, u"Página"_s, [this] { EditPage(); });
    bar->addSeparator();
    FPalette = new QActionGroup(this);
    // At most one kind is checked, and clicking it again clears it, so the user can give up
    // placing an object.
    FPalette->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const TReportObjectType kind : {TReportObjectType::Text, TReportObjectType::Picture, TReportObjectType::Line,
                                         TReportObjectType::Rectangle, TReportObjectType::CheckBox})
    {
        QAction* a = bar->addAction(ReportObjectKindText(kind));
        a->setCheckable(true);
        // PendingObject reads the kind back from this number.
        a->setData(static_cast<int>(kind));
        a->setObjectName(u"acPalette"_s + TReportObject::TypeName(kind));
        FPalette->addAction(a);
    }
    bar->addSeparator();
    auto* bandButton = new QToolButton(bar);
    bandButton->setText(u"Nova banda"_s);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    auto* bandMenu = new QMenu(bandButton);
    for (TReportBandType t : {TReportBandType::ReportTitle, TReportBandType::PageHeader, TReportBandType::MasterData,
                              TReportBandType::DetailData, TReportBandType::ReportSummary, TReportBandType::PageFooter})
        connect(bandMenu->addAction(TReportBand::Caption(t)), &QAction::triggered, this, [this, t] { AddBand(t); });
    bandButton->setMenu(bandMenu);
    bar->addWidget(bandButton);
    act(u"acDelete"_s, u"Excluir"_s, [this] { DeleteSelection(); });
    act(u"acBandUp"_s, u"Subir banda"_s, [this] { MoveSelectedBand(-1); });
    act(u"acBandDown"_s, u"Descer banda"_s, [this] { MoveSelectedBand(1); });
    QAction* grid = act(u"acGrid"_s, u"Alinhar à grade"_s, [this](bool AOn) {
        FSnap = AOn;
        FCanvas->update();
    });
    grid->setCheckable(true);
    // setChecked sends toggled but not triggered, so the handler above does not run here, where
    // FCanvas does not exist yet.
    grid->setChecked(true);

    auto* split = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(split, 1);
    FDataTree = new TDataTree(split);
    FDataTree->setHeaderLabel(u"Dados"_s);
    FDataTree->setDragEnabled(true);
    FDataTree->setDragDropMode(QAbstractItemView::DragOnly);
    auto* scroll = new QScrollArea(split);
    scroll->setBackgroundRole(QPalette::Mid);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Must come before Refresh, which lays it out. The canvas keeps a reference to the designer
    // because the scroll area becomes its parent on the next line.
    FCanvas = new TReportDesignCanvas(*this);
    scroll->setWidget(FCanvas);
    auto* propScroll = new QScrollArea(split);
    propScroll->setObjectName(u"sbProperties"_s);
    // The sheet follows the width of its scroll area, unlike the canvas, which fixes its own size.
    propScroll->setWidgetResizable(true);
    FProperties = new TReportPropertyPanel(FEngine);
    connect(FProperties, &TReportPropertyPanel::Changed, this, [this] { Changed(); });
    propScroll->setWidget(FProperties);
    // Adding the three in this order fixes their places in the splitter; index 1 below is the
    // canvas, which takes the extra width.
    split->addWidget(FDataTree);
    split->addWidget(scroll);
    split->addWidget(propScroll);
    split->setStretchFactor(1, 1);
    split->setSizes({180, 560, 330});
    // Loading replaces the bands, so the selection, the rows and the sheet are rebuilt before
    // anything else uses them. A loaded template counts as modified.
    connect(&FEngine, &TReportEngine::TemplateLoaded, this, [this] {
        Refresh();
        SetModified(true);
    });
    // The first fill does not go through Changed, so opening the designer does not mark the
    // template as modified.
    Refresh();
}

TReportTemplate& TReportDesigner::Template() const { return FEngine.Template(); }

QWidget* TReportDesigner::Canvas() const { return FCanvas; }

double TReportDesigner::CanvasPixelsPerMm() const { return FCanvas->PixelsPerMm(); }

QRectF TReportDesigner::CanvasRect(const TReportObject* AObject) const
{
    // Searches the rows of the last layout; an object that is in none of them gives an empty
    // rectangle.
    for (const auto& row : FCanvas->Rows())
        for (const auto& o : row.Band->Objects)
            if (o.get() == AObject)
                return FCanvas->ObjectRect(row, *o);
    return QRectF();
}

void TReportDesigner::SetModified(bool AValue)
{
    // The signal is sent when the state changes, not at every edit, so listeners hear the first
    // edit and no repeats.
    if (FModified == AValue)
        return;
    FModified = AValue;
    emit ModifiedChanged(AValue);
}

double TReportDesigner::Snap(double AMm) const
{
    // A grid of zero or less means no snapping and also keeps the division below from dividing by
    // zero.
    if (!FSnap || FGrid <= 0)
        return AMm;
    // Rounds to the nearest grid line, halves away from zero: with a 5 mm grid 12.3 becomes 10 and
    // 12.5 becomes 15.
    return std::round(AMm / FGrid) * FGrid;
}

void TReportDesigner::Refresh()
{
    // Cleared first, because after a load these may point to deleted items and the steps below
    // read the template and the selection.
    FBand = nullptr;
    FObject = nullptr;
    FCanvas->Relayout();
    FillDataTree();
    BuildProperties();
}

void TReportDesigner::FillDataTree()
{
    FDataTree->clear();
    QSet<QString> seen;
    for (const TReportDataSource& s : FEngine.DataSets()) {
        // Sources without a data set are skipped. Aliases that differ just in case count as the
        // same one, and the first wins.
        if (!s.DataSet || seen.contains(s.Alias.toLower()))
            continue;
        seen.insert(s.Alias.toLower());
        auto* item = new QTreeWidgetItem(FDataTree, {s.Alias});
        // Enabled but neither selectable nor draggable; the fields below keep the default flags
        // and can be dragged.
        item->setFlags(Qt::ItemIsEnabled);
        for (int f = 0; f < s.DataSet->FieldCount(); ++f)
            if (s.DataSet->Fields(f)->DataType() != ftDataSet)
                new QTreeWidgetItem(item, {s.DataSet->Fields(f)->FieldName()});
        item->setExpanded(true);
    }
}

void TReportDesigner::Changed()
{
    // The property sheet is not rebuilt here: this also runs on the sheet's own signal, and
    // rebuilding would delete the editor the user is typing in.
    FCanvas->Relayout();
    SetModified(true);
}

void TReportDesigner::GeometryChanged()
{
    // For edits made on the canvas: the sheet still shows the old position and size and must be
    // filled again.
    Changed();
    BuildProperties();
}

std::optional<TReportObjectType> TReportDesigner::PendingObject() const
{
    // The checked palette action is the whole state; no separate member has to be kept in step
    // with it.
    if (QAction* a = FPalette->checkedAction())
        return static_cast<TReportObjectType>(a->data().toInt());
    return std::nullopt;
}

void TReportDesigner::ClearPendingObject()
{
    if (QAction* a = FPalette->checkedAction())
        a->setChecked(false);
}

void TReportDesigner::Select(TReportBand* ABand, TReportObject* AObject)
{
    // ABand must be the band that holds AObject, since DeleteSelection looks for the object in
    // FBand. Both null means no selection.
    FBand = ABand;
    FObject = AObject;
    // A repaint is enough, as selecting changes no sizes.
    FCanvas->update();
    BuildProperties();
}

TReportBand* TReportDesigner::AddBand(TReportBandType AType)
{
    TReportTemplate& t = Template();
    auto band = std::make_unique<TReportBand>();
    band->Type = AType;
    band->Name = t.UniqueName(TReportBand::TypeName(AType));
    band->Height = AType == TReportBandType::ReportTitle ? 20.0 : 8.0;
    // Taken before the move below, which leaves band empty; the band itself keeps its address.
    TReportBand* result = band.get();
    if (AType == TReportBandType::DetailData) {
        // Under the selected data band, as its last detail.
        if (!FBand || !FBand->IsData())
            return nullptr;
        FBand->Children.push_back(std::move(band));
    } else {
        // Master bands may repeat; the other kinds in this branch may not, and asking for a second
        // one returns null and changes nothing.
        if (AType != TReportBandType::MasterData && t.FindBand(AType))
            return nullptr; // one of each
        // Print order: title, page header, master bands, summary, page footer.
        auto rank = [](TReportBandType A) {
            switch (A) {
            case TReportBandType::ReportTitle:
                return 0;
            case TReportBandType::PageHeader:
                return 1;
            case TReportBandType::MasterData:
            case TReportBandType::DetailData:
                return 2;
            case TReportBandType::ReportSummary:
                return 3;
            case TReportBandType::PageFooter:
                return 4;
            }
            // An unlisted kind is placed with the data bands.
            return 2;
        };
        auto at = t.Bands.begin();
        // Passing equal ranks puts a new master band after the existing ones. With title, master,
        // footer (0, 2, 4) a new master band stops at the footer and goes in at index 2.
        while (at != t.Bands.end() && rank((*at)->Type) <= rank(AType))
            ++at;
        t.Bands.insert(at, std::move(band));
    }
    // Laid out first so that the new band has a row when it is selected.
    Changed();
    Select(result, nullptr);
    return result;
}

TReportObject* TReportDesigner::AddObject(TReportObjectType AType, TReportBand* ABand, QPointF APosition,
                                          const QString& AText)
{
    if (!ABand)
        return nullptr;
    auto o = std::make_unique<TReportObject>();
    o->Type = AType;
    // The name must be unique in the template, so it is asked for before the object is added.
    o->Name = Template().UniqueName(TReportObject::TypeName(AType));
    // Starting sizes in mm. A line has no height, which makes it horizontal.
    const QSizeF size = AType == TReportObjectType::Line       ? QSizeF(40, 0)
                        : AType == TReportObjectType::CheckBox ? QSizeF(5, 5)
                        : AType == TReportObjectType::Picture  ? QSizeF(30, 20)
                                                               : QSizeF(40, 5);
    // The position snaps, but the starting size does not.
    o->Bounds = QRectF(QPointF(Snap(APosition.x()), Snap(APosition.y())), size);
    // A text object without text shows its own name, so that it can be seen on the canvas; other
    // kinds keep AText as given.
    o->Text = AText.isEmpty() && AType == TReportObjectType::Text ? o->Name : AText;
    TReportObject* result = o.get();
    // Later objects are drawn over earlier ones and are hit first by the mouse, so a new object is
    // on top.
    ABand->Objects.push_back(std::move(o));
    Changed();
    Select(ABand, result);
    return result;
}

// Finds the list that owns ABand, at the top level or among the children of another band, so that
// the caller can erase or swap it there. Returns null and leaves AIndex unchanged when the band is
// not in the template.
std::vector<std::unique_ptr<TReportBand>>* TReportDesigner::OwnerList(TReportBand* ABand, size_t& AIndex) const
{
    std::vector<std::unique_ptr<TReportBand>>* found = nullptr;
    // A std::function, because the lambda has to call itself to go down through the children.
    std::function<void(std::vector<std::unique_ptr<TReportBand>>&)> walk = [&](auto& AList) {
        // The check of found ends the outer loops too once an inner call has succeeded.
        for (size_t i = 0; i < AList.size() && !found; ++i) {
            if (AList[i].get() == ABand) {
                found = &AList;
                AIndex = i;
                return;
            }
            walk(AList[i]->Children);
        }
    };
    walk(Template().Bands);
    return found;
}

void TReportDesigner::DeleteSelection()
{
    if (FObject && FBand) {
        auto& list = FBand->Objects;
        // Erasing the unique_ptr deletes the object, so FObject is cleared right after it.
        list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& O) { return O.get() == FObject; }),
                   list.end());
        FObject = nullptr;
    } else if (FBand) {
        size_t index = 0;
        // The band's objects and detail bands are owned by it and go with it.
        if (auto* list = OwnerList(FBand, index))
            list->erase(list->begin() + static_cast<std::ptrdiff_t>(index));
        FBand = nullptr;
    } else {
        return;
    }
    Changed();
    // After an object is deleted its band stays selected; after a band is deleted nothing is. This
    // call also rebuilds the property sheet, whose editors still point to the deleted item.
    Select(FBand, nullptr);
}

void TReportDesigner::MoveSelectedBand(int ADelta)
{
    size_t index = 0;
    auto* list = FBand ? OwnerList(FBand, index) : nullptr;
    if (!list)
        return;
    // Signed, because index 0 moved by -1 would wrap around as size_t and not fail the check for a
    // negative target.
    const auto target = static_cast<std::ptrdiff_t>(index) + ADelta;
    if (target < 0 || target >= static_cast<std::ptrdiff_t>(list->size()))
        return;
    // Swaps the owning pointers within one list: a detail band stays under its master, and FBand
    // remains valid because the bands themselves do not move in memory.
    std::swap((*list)[index], (*list)[static_cast<size_t>(target)]);
    Changed();
}

void TReportDesigner::BuildProperties() { FProperties->Show(FBand, FObject); }

void TReportDesigner::OpenTemplate()
{
    // A handler set by the application replaces the file dialog and the loading altogether.
    if (FEngine.OnLoadTemplate) {
        FEngine.OnLoadTemplate(FEngine);
        return;
    }
    const QString name = QFileDialog::getOpenFileName(this, u"Abrir modelo"_s, QString(), FEngine.TemplateFileFilter);
    if (!name.isEmpty())
        FEngine.LoadFromFile(name);
}

void TReportDesigner::SaveTemplate()
{
    // As with opening, the application's handler takes the place of the dialog and the file.
    if (FEngine.OnSaveTemplate) {
        FEngine.OnSaveTemplate(FEngine);
        return;
    }
    QFileDialog dialog(this, u"Salvar modelo"_s, QString(), FEngine.TemplateFileFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added by the dialog when the user types a name without an extension.
    dialog.setDefaultSuffix(FEngine.TemplateFileExtension);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        FEngine.SaveToFile(dialog.selectedFiles().constFirst());
}

// The preview gets the size of the window the designer sits in.
void TReportDesigner::Preview() { FEngine.ShowPreview(this, window()->size()); }

void TReportDesigner::EditPage()
{
    TReportPageSettings& page = Template().Page;
    QDialog dialog(this);
    dialog.setWindowTitle(u"Configurar página"_s);
    auto* form = new QFormLayout(&dialog);
    struct TPaper
    {
        QString Name;
        double W, H;
    };
    // Width and height in mm, upright. The last entry stands for a custom size and must stay at
    // index 4, which the code below relies on.
    const TPaper papers[] = {{u"A4"_s, 210, 297},
                             {u"A5"_s, 148, 210},
                             {u"Carta"_s, 215.9, 279.4},
                             {u"Ofício"_s, 215.9, 355.6},
                             {u"Personalizado"_s, 0, 0}};
    auto* paper = new QComboBox;
    int current = 4;
    for (int i = 0; i < 5; ++i) {
        paper->addItem(papers[i].Name);
        // The tolerance is half of the 0.1 mm the editors show, so a size with a small rounding
        // error still finds its paper; 210.04 by 297 counts as A4.
        if (std::abs(papers[i].W - page.Width) < 0.05 && std::abs(papers[i].H - page.Height) < 0.05)
            current = i;
    }
    // Chosen before the connection below, so opening the dialog does not overwrite the page's own
    // width and height.
    paper->setCurrentIndex(current);
    auto spin = [](double AValue, double AMax) {
        auto* e = new QDoubleSpinBox;
        e->setRange(0, AMax);
        e->setDecimals(1);
        e->setSuffix(u" mm"_s);
        e->setValue(AValue);
        return e;
    };
    auto* width = spin(page.Width, 2000);
    auto* height = spin(page.Height, 2000);
    auto* orientation = new QComboBox;
    orientation->addItems({u"Retrato"_s, u"Paisagem"_s});
    orientation->setCurrentIndex(page.Orientation == TReportOrientation::Landscape ? 1 : 0);
    auto* left = spin(page.LeftMargin, 500);
    auto* top = spin(page.TopMargin, 500);
    auto* right = spin(page.RightMargin, 500);
    auto* bottom = spin(page.BottomMargin, 500);
    connect(paper, &QComboBox::currentIndexChanged, &dialog, [&](int I) {
        // The custom entry leaves the typed sizes alone. The lambda refers to local variables,
        // which holds because the dialog is run and closed inside this method.
        if (I >= 0 && I < 4) {
            width->setValue(papers[I].W);
            height->setValue(papers[I].H);
        }
    });
    form->addRow(u"Papel"_s, paper);
    form->addRow(u"Largura"_s, width);
    form->addRow(u"Altura"_s, height);
    form->addRow(u"Orientação"_s, orientation);
    form->addRow(u"Margem esquerda"_s, left);
    form->addRow(u"Margem superior"_s, top);
    form->addRow(u"Margem direita"_s, right);
    form->addRow(u"Margem inferior"_s, bottom);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"Cancelar"_s);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    // A modal runner, when one is set, takes the place of exec and must return a dialog result in
    // the same way.
    const int result = TReportEngine::ModalRunner() ? TReportEngine::ModalRunner()(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return;
    // The edits go to a copy, so the real page is untouched if they are refused below.
    TReportPageSettings edited = page;
    // Width and height are at least 20 mm, although the editors allow 0.
    edited.Width = std::max(20.0, width->value());
    edited.Height = std::max(20.0, height->value());
    edited.Orientation =
        orientation->currentIndex() == 1 ? TReportOrientation::Landscape : TReportOrientation::Portrait;
    edited.LeftMargin = left->value();
    edited.TopMargin = top->value();
    edited.RightMargin = right->value();
    edited.BottomMargin = bottom->value();
    // Margins that leave no printable width or height discard all the edits of the dialog.
    if (edited.ContentWidth() <= 0 || edited.PageHeight() - edited.TopMargin - edited.BottomMargin <= 0)
        return;
    // Confirming without a change does not mark the template as modified.
    if (!(edited == page)) {
        page = edited;
        Changed();
    }
}

// ---------------------------------------------------------------------------------------------------------

TReportDesignForm::TReportDesignForm(TReportEngine& AEngine, QWidget* AParent) : QDialog(AParent)
{
    setWindowTitle(u"Editor de relatórios"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The form owns the designer as its child; DesignModal finds it again by its type.
    layout->addWidget(new TReportDesigner(AEngine, this));
    resize(1100, 750);
}

// The cast holds because the methods below store nothing but a designer in FDesigner. Null when
// none is open.
TReportDesigner* TReportEngine::Designer() const { return static_cast<TReportDesigner*>(FDesigner.data()); }

TReportDesigner* TReportEngine::DesignInPanel(QWidget* AParent)
{
    // Closes the designer that is open, so two never edit the same template for one engine.
    CloseDesign();
    auto* designer = new TReportDesigner(*this, AParent);
    if (AParent) {
        // An existing layout of the panel is used as it is; without a parent the designer becomes
        // a window of its own.
        if (!AParent->layout()) {
            auto* layout = new QVBoxLayout(AParent);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        AParent->layout()->addWidget(designer);
    }
    designer->show();
    FDesigner = designer;
    return designer;
}

void TReportEngine::CloseDesign()
{
    if (FDesigner) {
        QWidget* designer = FDesigner.data();
        // Cleared before the delete, so code that runs during destruction finds no designer
        // instead of a half-destroyed one.
        FDesigner.clear();
        delete designer;
    }
}

int TReportEngine::DesignModal(QWidget* AParent, QSize ASize)
{
    CloseDesign();
    TReportDesignForm form(*this, AParent);
    // Registered before the dialog runs, so Designer and IsModified work while it is open.
    FDesigner = form.findChild<TReportDesigner*>();
    PlaceDialog(form, AParent, ASize);
    const int result = ModalRunner() ? ModalRunner()(form) : form.exec();
    // The form is a local and takes the designer with it on return. From here on IsModified
    // answers false, so the modified state has to be read before the dialog ends.
    FDesigner.clear();
    return result;
}

// False when no designer is open, since the modified state lives in the designer and not in the
// engine.
bool TReportEngine::IsModified() const { return Designer() && Designer()->IsModified(); }
