#include "Zo.Report.Designer.h"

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

constexpr int StripHeight = 18; // px of a band's caption strip
constexpr int CanvasMargin = 12;
constexpr int HandleSize = 7;

QString BandCaption(const TReportBand& ABand)
{
    QString text = TReportBand::Caption(ABand.Type);
    if (ABand.IsData())
        text += u": "_s + (ABand.DataSet.isEmpty() ? u"(sem conjunto de dados)"_s : ABand.DataSet);
    return text + u" - "_s + ABand.Name;
}

// The field tree: a dragged field carries "[alias.Field]" as text.
class TDataTree : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& AItems) const override
    {
        if (AItems.isEmpty() || !AItems.first()->parent())
            return nullptr;
        auto* data = new QMimeData;
        data->setText(u"[%1.%2]"_s.arg(AItems.first()->parent()->text(0), AItems.first()->text(0)));
        return data;
    }
};

} // namespace

// The page canvas: the bands stacked in print order, each with its caption strip, and their objects.
class TReportDesignCanvas : public QWidget
{
public:
    explicit TReportDesignCanvas(TReportDesigner& ADesigner) : QWidget(&ADesigner), FDesigner(ADesigner)
    {
        setFocusPolicy(Qt::StrongFocus);
        setAcceptDrops(true);
        setMouseTracking(true);
        Relayout();
    }

    struct TRow
    {
        TReportBand* Band;
        int Level;
        int Top;  // px of the caption strip
        int Body; // px of the band's top
    };

    double PixelsPerMm() const { return 96.0 / 25.4 * 1.25; }
    const std::vector<TRow>& Rows() const { return FRows; }

    void Relayout()
    {
        FRows.clear();
        int y = CanvasMargin;
        FDesigner.Template().ForEachBand([&](TReportBand& ABand, int ALevel) {
            FRows.push_back({&ABand, ALevel, y, y + StripHeight});
            y += StripHeight + static_cast<int>(std::ceil(ABand.Height * PixelsPerMm())) + 4;
        });
        const int w = static_cast<int>(FDesigner.Template().Page.ContentWidth() * PixelsPerMm());
        setFixedSize(w + 2 * CanvasMargin, std::max(y + CanvasMargin, 200));
        update();
    }

    // Point of the canvas in mm of a band, or null when outside every band's body.
    const TRow* RowAt(QPoint APoint, QPointF& AMm) const
    {
        for (const TRow& r : FRows) {
            const int bottom = r.Body + static_cast<int>(std::ceil(r.Band->Height * PixelsPerMm()));
            if (APoint.y() >= r.Top && APoint.y() < bottom + 4) {
                AMm = QPointF((APoint.x() - CanvasMargin) / PixelsPerMm(), (APoint.y() - r.Body) / PixelsPerMm());
                return &r;
            }
        }
        return nullptr;
    }

    QRectF ObjectRect(const TRow& ARow, const TReportObject& AObject) const
    {
        const double k = PixelsPerMm();
        return QRectF(CanvasMargin + AObject.Bounds.left() * k, ARow.Body + AObject.Bounds.top() * k,
                      std::max(2.0, AObject.Bounds.width() * k), std::max(2.0, AObject.Bounds.height() * k));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xE8, 0xE8, 0xE8));
        const double k = PixelsPerMm();
        const int width = this->width() - 2 * CanvasMargin;
        for (const TRow& r : FRows) {
            const int h = static_cast<int>(std::ceil(r.Band->Height * k));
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
            if (FDesigner.SnapToGrid() && FDesigner.GridSize() * k >= 4) {
                p.setPen(QColor(0xDD, 0xDD, 0xDD));
                const double step = FDesigner.GridSize() * k * 5;
                for (double x = body.left(); x < body.right(); x += step)
                    p.drawLine(QPointF(x, body.top()), QPointF(x, body.bottom()));
            }
            p.setPen(QColor(0xA0, 0xA0, 0xA0));
            p.drawRect(body.adjusted(0, 0, -1, -1));
            for (const auto& o : r.Band->Objects)
                PaintObject(p, r, *o);
        }
    }

    void PaintObject(QPainter& P, const TRow& ARow, const TReportObject& O)
    {
        const QRectF r = ObjectRect(ARow, O);
        const double k = PixelsPerMm();
        P.save();
        switch (O.Type) {
        case TReportObjectType::Text: {
            if (O.Fill.isValid())
                P.fillRect(r, O.Fill);
            QFont f(O.Font.Family);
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
            P.setClipRect(r);
            P.drawText(r.adjusted(2, 1, -2, -1), flags, O.Text);
            P.setClipping(false);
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
            P.drawLine(QPointF(r.left(), r.top()),
                       QPointF(r.left() + O.Bounds.width() * k, r.top() + O.Bounds.height() * k));
            break;
        case TReportObjectType::Rectangle:
            P.setPen(QPen(O.Color, std::max(1.0, O.LineWidth * k)));
            P.setBrush(O.Fill.isValid() ? QBrush(O.Fill) : QBrush(Qt::NoBrush));
            P.drawRect(r);
            break;
        case TReportObjectType::CheckBox: {
            const double side = std::min(r.width(), r.height());
            const QRectF box(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
            P.setPen(QPen(O.Color, 1));
            P.drawRect(box);
            P.drawLine(box.topLeft() + QPointF(side * 0.2, side * 0.55),
                       box.topLeft() + QPointF(side * 0.42, side * 0.78));
            P.drawLine(box.topLeft() + QPointF(side * 0.42, side * 0.78),
                       box.topLeft() + QPointF(side * 0.82, side * 0.25));
            break;
        }
        }
        if (&O == FDesigner.SelectedObject()) {
            P.setPen(QPen(QColor(0x1E, 0x6F, 0xD9), 1, Qt::DashLine));
            P.setBrush(Qt::NoBrush);
            P.drawRect(r);
            P.fillRect(QRectF(r.right() - HandleSize / 2.0, r.bottom() - HandleSize / 2.0, HandleSize, HandleSize),
                       QColor(0x1E, 0x6F, 0xD9));
        }
        P.restore();
    }

    void mousePressEvent(QMouseEvent* AEvent) override
    {
        setFocus();
        const QPoint pos = AEvent->position().toPoint();
        // Objects first, topmost (last drawn) first.
        for (auto r = FRows.rbegin(); r != FRows.rend(); ++r) {
            for (auto o = r->Band->Objects.rbegin(); o != r->Band->Objects.rend(); ++o) {
                const QRectF rect = ObjectRect(*r, **o).adjusted(-2, -2, 2, 2);
                if (!rect.contains(pos) || FDesigner.PendingObject())
                    continue;
                FDesigner.Select(r->Band, o->get());
                FDrag = QPointF((*o)->Bounds.topLeft());
                FDragSize = (*o)->Bounds.size();
                FPress = pos;
                FResizing =
                    QRectF(rect.right() - HandleSize, rect.bottom() - HandleSize, HandleSize + 2, HandleSize + 2)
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
            FDesigner.AddObject(*pending, row->Band, QPointF(std::max(0.0, mm.x()), std::max(0.0, mm.y())));
            FDesigner.ClearPendingObject();
            return;
        }
        FDesigner.Select(row->Band, nullptr);
    }

    void mouseMoveEvent(QMouseEvent* AEvent) override
    {
        TReportObject* o = FDesigner.SelectedObject();
        if (!FDragging || !o || !(AEvent->buttons() & Qt::LeftButton))
            return;
        const QPointF delta = (AEvent->position() - QPointF(FPress)) / PixelsPerMm();
        if (FResizing) {
            o->Bounds.setSize(QSizeF(std::max(FDesigner.GridSize(), FDesigner.Snap(FDragSize.width() + delta.x())),
                                     std::max(0.0, FDesigner.Snap(FDragSize.height() + delta.y()))));
        } else {
            o->Bounds.moveTopLeft(QPointF(std::max(0.0, FDesigner.Snap(FDrag.x() + delta.x())),
                                          std::max(0.0, FDesigner.Snap(FDrag.y() + delta.y()))));
        }
        FMoved = true;
        update();
    }

    void mouseReleaseEvent(QMouseEvent*) override
    {
        if (FDragging && FMoved)
            FDesigner.GeometryChanged();
        FDragging = FMoved = FResizing = false;
    }

    void keyPressEvent(QKeyEvent* AEvent) override
    {
        TReportObject* o = FDesigner.SelectedObject();
        if (AEvent->key() == Qt::Key_Delete) {
            FDesigner.DeleteSelection();
            return;
        }
        if (!o) {
            QWidget::keyPressEvent(AEvent);
            return;
        }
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
        if (AEvent->modifiers() & Qt::ShiftModifier)
            o->Bounds.setSize(
                QSizeF(std::max(step, o->Bounds.width() + d.x()), std::max(0.0, o->Bounds.height() + d.y())));
        else
            o->Bounds.moveTopLeft(
                QPointF(std::max(0.0, o->Bounds.left() + d.x()), std::max(0.0, o->Bounds.top() + d.y())));
        FDesigner.GeometryChanged();
    }

    void dragEnterEvent(QDragEnterEvent* AEvent) override
    {
        if (AEvent->mimeData()->hasText())
            AEvent->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* AEvent) override { AEvent->acceptProposedAction(); }
    void dropEvent(QDropEvent* AEvent) override
    {
        QPointF mm;
        const TRow* row = RowAt(AEvent->position().toPoint(), mm);
        if (!row)
            return;
        FDesigner.AddObject(TReportObjectType::Text, row->Band, QPointF(std::max(0.0, mm.x()), std::max(0.0, mm.y())),
                            AEvent->mimeData()->text());
        AEvent->acceptProposedAction();
    }

private:
    TReportDesigner& FDesigner;
    std::vector<TRow> FRows;
    QPointF FDrag;
    QSizeF FDragSize;
    QPoint FPress;
    bool FDragging = false;
    bool FMoved = false;
    bool FResizing = false;
};

// ---------------------------------------------------------------------------------------------------------

TReportDesigner::TReportDesigner(TReportEngine& AEngine, QWidget* AParent) : QWidget(AParent), FEngine(AEngine)
{
    setObjectName(u"ReportDesigner"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(bar);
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
    FPalette->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const std::pair<TReportObjectType, QString> kinds[] = {{TReportObjectType::Text, u"Texto"_s},
                                                           {TReportObjectType::Picture, u"Imagem"_s},
                                                           {TReportObjectType::Line, u"Linha"_s},
                                                           {TReportObjectType::Rectangle, u"Retângulo"_s},
                                                           {TReportObjectType::CheckBox, u"Caixa de seleção"_s}};
    for (const auto& [kind, text] : kinds) {
        QAction* a = bar->addAction(text);
        a->setCheckable(true);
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
    FCanvas = new TReportDesignCanvas(*this);
    scroll->setWidget(FCanvas);
    auto* propScroll = new QScrollArea(split);
    propScroll->setObjectName(u"sbProperties"_s);
    propScroll->setWidgetResizable(true);
    FProperties = new QWidget;
    // The rows keep their own heights at the top of the panel; the room left stays below them.
    auto* propColumn = new QVBoxLayout(FProperties);
    FForm = new QFormLayout;
    propColumn->addLayout(FForm);
    propColumn->addStretch(1);
    propScroll->setWidget(FProperties);
    split->addWidget(FDataTree);
    split->addWidget(scroll);
    split->addWidget(propScroll);
    split->setStretchFactor(1, 1);
    split->setSizes({180, 560, 330});
    connect(&FEngine, &TReportEngine::TemplateLoaded, this, [this] {
        Refresh();
        SetModified(true);
    });
    Refresh();
}

TReportTemplate& TReportDesigner::Template() const { return FEngine.Template(); }

QWidget* TReportDesigner::Canvas() const { return FCanvas; }

double TReportDesigner::CanvasPixelsPerMm() const { return FCanvas->PixelsPerMm(); }

QRectF TReportDesigner::CanvasRect(const TReportObject* AObject) const
{
    for (const auto& row : FCanvas->Rows())
        for (const auto& o : row.Band->Objects)
            if (o.get() == AObject)
                return FCanvas->ObjectRect(row, *o);
    return QRectF();
}

void TReportDesigner::SetModified(bool AValue)
{
    if (FModified == AValue)
        return;
    FModified = AValue;
    emit ModifiedChanged(AValue);
}

double TReportDesigner::Snap(double AMm) const
{
    if (!FSnap || FGrid <= 0)
        return AMm;
    return std::round(AMm / FGrid) * FGrid;
}

void TReportDesigner::Refresh()
{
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
        if (!s.DataSet || seen.contains(s.Alias.toLower()))
            continue;
        seen.insert(s.Alias.toLower());
        auto* item = new QTreeWidgetItem(FDataTree, {s.Alias});
        item->setFlags(Qt::ItemIsEnabled);
        for (int f = 0; f < s.DataSet->FieldCount(); ++f)
            if (s.DataSet->Fields(f)->DataType() != ftDataSet)
                new QTreeWidgetItem(item, {s.DataSet->Fields(f)->FieldName()});
        item->setExpanded(true);
    }
}

void TReportDesigner::Changed()
{
    FCanvas->Relayout();
    SetModified(true);
}

void TReportDesigner::GeometryChanged()
{
    Changed();
    BuildProperties();
}

std::optional<TReportObjectType> TReportDesigner::PendingObject() const
{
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
    FBand = ABand;
    FObject = AObject;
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
    TReportBand* result = band.get();
    if (AType == TReportBandType::DetailData) {
        // Under the selected data band, as its last detail.
        if (!FBand || !FBand->IsData())
            return nullptr;
        FBand->Children.push_back(std::move(band));
    } else {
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
            return 2;
        };
        auto at = t.Bands.begin();
        while (at != t.Bands.end() && rank((*at)->Type) <= rank(AType))
            ++at;
        t.Bands.insert(at, std::move(band));
    }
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
    o->Name = Template().UniqueName(TReportObject::TypeName(AType));
    const QSizeF size = AType == TReportObjectType::Line       ? QSizeF(40, 0)
                        : AType == TReportObjectType::CheckBox ? QSizeF(5, 5)
                        : AType == TReportObjectType::Picture  ? QSizeF(30, 20)
                                                               : QSizeF(40, 5);
    o->Bounds = QRectF(QPointF(Snap(APosition.x()), Snap(APosition.y())), size);
    o->Text = AText.isEmpty() && AType == TReportObjectType::Text ? o->Name : AText;
    TReportObject* result = o.get();
    ABand->Objects.push_back(std::move(o));
    Changed();
    Select(ABand, result);
    return result;
}

std::vector<std::unique_ptr<TReportBand>>* TReportDesigner::OwnerList(TReportBand* ABand, size_t& AIndex) const
{
    std::vector<std::unique_ptr<TReportBand>>* found = nullptr;
    std::function<void(std::vector<std::unique_ptr<TReportBand>>&)> walk = [&](auto& AList) {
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
        list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& O) { return O.get() == FObject; }),
                   list.end());
        FObject = nullptr;
    } else if (FBand) {
        size_t index = 0;
        if (auto* list = OwnerList(FBand, index))
            list->erase(list->begin() + static_cast<std::ptrdiff_t>(index));
        FBand = nullptr;
    } else {
        return;
    }
    Changed();
    Select(FBand, nullptr);
}

void TReportDesigner::MoveSelectedBand(int ADelta)
{
    size_t index = 0;
    auto* list = FBand ? OwnerList(FBand, index) : nullptr;
    if (!list)
        return;
    const auto target = static_cast<std::ptrdiff_t>(index) + ADelta;
    if (target < 0 || target >= static_cast<std::ptrdiff_t>(list->size()))
        return;
    std::swap((*list)[index], (*list)[static_cast<size_t>(target)]);
    Changed();
}

void TReportDesigner::BuildProperties()
{
    FFilling = true;
    while (FForm->rowCount() > 0)
        FForm->removeRow(0);
    auto number = [&](const QString& ALabel, double AValue, double AMax, std::function<void(double)> ASet) {
        auto* e = new QDoubleSpinBox;
        e->setRange(0, AMax);
        e->setDecimals(1);
        e->setSuffix(u" mm"_s);
        e->setValue(AValue);
        connect(e, &QDoubleSpinBox::valueChanged, this, [this, ASet](double V) {
            if (FFilling)
                return;
            ASet(V);
            Changed();
        });
        FForm->addRow(ALabel, e);
        return e;
    };
    auto check = [&](const QString& ALabel, bool AValue, std::function<void(bool)> ASet) {
        auto* e = new QCheckBox(ALabel);
        e->setChecked(AValue);
        connect(e, &QCheckBox::toggled, this, [this, ASet](bool V) {
            ASet(V);
            Changed();
        });
        FForm->addRow(QString(), e);
    };
    auto text = [&](const QString& ALabel, const QString& AValue, std::function<void(const QString&)> ASet) {
        auto* e = new QLineEdit(AValue);
        connect(e, &QLineEdit::textEdited, this, [this, ASet](const QString& V) {
            ASet(V);
            Changed();
        });
        FForm->addRow(ALabel, e);
        return e;
    };
    auto choice = [&](const QString& ALabel, const QStringList& AItems, int AIndex, std::function<void(int)> ASet) {
        auto* e = new QComboBox;
        e->addItems(AItems);
        e->setCurrentIndex(AIndex);
        connect(e, &QComboBox::currentIndexChanged, this, [this, ASet](int V) {
            if (FFilling || V < 0)
                return;
            ASet(V);
            Changed();
        });
        FForm->addRow(ALabel, e);
        return e;
    };
    auto color = [&](const QString& ALabel, const QColor& AValue, std::function<void(const QColor&)> ASet) {
        auto* b = new QPushButton(AValue.isValid() ? AValue.name() : u"(nenhuma)"_s);
        connect(b, &QPushButton::clicked, this, [this, b, AValue, ASet] {
            const QColor c = QColorDialog::getColor(AValue.isValid() ? AValue : QColor(Qt::white), this);
            if (!c.isValid())
                return;
            b->setText(c.name());
            ASet(c);
            Changed();
        });
        FForm->addRow(ALabel, b);
    };

    if (TReportObject* o = FObject) {
        FForm->addRow(u"Objeto"_s, new QLabel(TReportObject::TypeName(o->Type)));
        text(u"Nome"_s, o->Name, [o](const QString& V) { o->Name = V; });
        number(u"Esquerda"_s, o->Bounds.left(), 2000, [o](double V) { o->Bounds.moveLeft(V); });
        number(u"Topo"_s, o->Bounds.top(), 2000, [o](double V) { o->Bounds.moveTop(V); });
        number(u"Largura"_s, o->Bounds.width(), 2000, [o](double V) { o->Bounds.setWidth(V); });
        number(u"Altura"_s, o->Bounds.height(), 2000, [o](double V) { o->Bounds.setHeight(V); });
        if (o->Type == TReportObjectType::Text) {
            auto* memo = new QPlainTextEdit(o->Text);
            memo->setMaximumHeight(80);
            connect(memo, &QPlainTextEdit::textChanged, this, [this, o, memo] {
                o->Text = memo->toPlainText();
                Changed();
            });
            FForm->addRow(u"Texto"_s, memo);
            auto* fontBox = new QFontComboBox;
            // As wide as the panel gives it, not as its longest family name.
            fontBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            fontBox->setMinimumContentsLength(12);
            fontBox->setCurrentFont(QFont(o->Font.Family));
            connect(fontBox, &QFontComboBox::currentFontChanged, this, [this, o](const QFont& F) {
                if (FFilling)
                    return;
                o->Font.Family = F.family();
                Changed();
            });
            FForm->addRow(u"Fonte"_s, fontBox);
            auto* size = number(u"Tamanho"_s, o->Font.Size, 200, [o](double V) { o->Font.Size = std::max(1.0, V); });
            size->setSuffix(u" pt"_s);
            check(u"Negrito"_s, o->Font.Bold, [o](bool V) { o->Font.Bold = V; });
            check(u"Itálico"_s, o->Font.Italic, [o](bool V) { o->Font.Italic = V; });
            color(u"Cor"_s, o->Color, [o](const QColor& C) { o->Color = C; });
            color(u"Preenchimento"_s, o->Fill, [o](const QColor& C) { o->Fill = C; });
            choice(u"Alinhamento"_s, {u"Esquerda"_s, u"Centro"_s, u"Direita"_s}, static_cast<int>(o->HAlign),
                   [o](int V) { o->HAlign = static_cast<TReportHAlign>(V); });
            choice(u"Alinhamento vertical"_s, {u"Topo"_s, u"Centro"_s, u"Base"_s}, static_cast<int>(o->VAlign),
                   [o](int V) { o->VAlign = static_cast<TReportVAlign>(V); });
            check(u"Quebra de linha"_s, o->WordWrap, [o](bool V) { o->WordWrap = V; });
            check(u"Pode crescer"_s, o->CanGrow, [o](bool V) { o->CanGrow = V; });
            text(u"Formato"_s, o->DisplayFormat, [o](const QString& V) { o->DisplayFormat = V; });
            check(u"Moldura à esquerda"_s, o->Frame.Left, [o](bool V) { o->Frame.Left = V; });
            check(u"Moldura em cima"_s, o->Frame.Top, [o](bool V) { o->Frame.Top = V; });
            check(u"Moldura à direita"_s, o->Frame.Right, [o](bool V) { o->Frame.Right = V; });
            check(u"Moldura embaixo"_s, o->Frame.Bottom, [o](bool V) { o->Frame.Bottom = V; });
        } else if (o->Type == TReportObjectType::Picture) {
            text(u"Campo"_s, o->DataField, [o](const QString& V) { o->DataField = V; });
            choice(u"Ajuste"_s, {u"Esticar"_s, u"Manter proporção"_s, u"Centralizar"_s}, static_cast<int>(o->Fit),
                   [o](int V) { o->Fit = static_cast<TReportPictureFit>(V); });
            auto* load = new QPushButton(u"Carregar imagem..."_s);
            connect(load, &QPushButton::clicked, this, [this, o] {
                const QString name =
                    QFileDialog::getOpenFileName(this, u"Imagem"_s, QString(), u"Imagens (*.png *.jpg *.jpeg *.bmp)"_s);
                QFile file(name);
                if (name.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > (16 << 20))
                    return;
                o->Picture = file.readAll();
                Changed();
            });
            FForm->addRow(QString(), load);
        } else if (o->Type == TReportObjectType::CheckBox) {
            text(u"Expressão"_s, o->Text, [o](const QString& V) { o->Text = V; });
        } else {
            color(u"Cor"_s, o->Color, [o](const QColor& C) { o->Color = C; });
            number(u"Espessura"_s, o->LineWidth, 20, [o](double V) { o->LineWidth = V; });
            if (o->Type == TReportObjectType::Rectangle)
                color(u"Preenchimento"_s, o->Fill, [o](const QColor& C) { o->Fill = C; });
        }
    } else if (TReportBand* b = FBand) {
        FForm->addRow(u"Banda"_s, new QLabel(TReportBand::Caption(b->Type)));
        text(u"Nome"_s, b->Name, [b](const QString& V) { b->Name = V; });
        number(u"Altura"_s, b->Height, 1000, [b](double V) { b->Height = V; });
        check(u"Pode crescer"_s, b->CanGrow, [b](bool V) { b->CanGrow = V; });
        check(u"Pode encolher"_s, b->CanShrink, [b](bool V) { b->CanShrink = V; });
        if (b->IsData()) {
            QStringList aliases{QString()};
            for (const TReportDataSource& s : FEngine.DataSets())
                if (!aliases.contains(s.Alias))
                    aliases << s.Alias;
            if (!aliases.contains(b->DataSet))
                aliases << b->DataSet;
            choice(u"Conjunto de dados"_s, aliases, static_cast<int>(aliases.indexOf(b->DataSet)),
                   [b, aliases](int V) { b->DataSet = aliases.value(V); });
        }
    } else {
        FForm->addRow(new QLabel(u"Selecione uma banda ou um objeto."_s));
    }
    FFilling = false;
}

void TReportDesigner::OpenTemplate()
{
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
    if (FEngine.OnSaveTemplate) {
        FEngine.OnSaveTemplate(FEngine);
        return;
    }
    QFileDialog dialog(this, u"Salvar modelo"_s, QString(), FEngine.TemplateFileFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(FEngine.TemplateFileExtension);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        FEngine.SaveToFile(dialog.selectedFiles().constFirst());
}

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
    const TPaper papers[] = {{u"A4"_s, 210, 297},
                             {u"A5"_s, 148, 210},
                             {u"Carta"_s, 215.9, 279.4},
                             {u"Ofício"_s, 215.9, 355.6},
                             {u"Personalizado"_s, 0, 0}};
    auto* paper = new QComboBox;
    int current = 4;
    for (int i = 0; i < 5; ++i) {
        paper->addItem(papers[i].Name);
        if (std::abs(papers[i].W - page.Width) < 0.05 && std::abs(papers[i].H - page.Height) < 0.05)
            current = i;
    }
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
    const int result = TReportEngine::ModalRunner() ? TReportEngine::ModalRunner()(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return;
    TReportPageSettings edited = page;
    edited.Width = std::max(20.0, width->value());
    edited.Height = std::max(20.0, height->value());
    edited.Orientation =
        orientation->currentIndex() == 1 ? TReportOrientation::Landscape : TReportOrientation::Portrait;
    edited.LeftMargin = left->value();
    edited.TopMargin = top->value();
    edited.RightMargin = right->value();
    edited.BottomMargin = bottom->value();
    if (edited.ContentWidth() <= 0 || edited.PageHeight() - edited.TopMargin - edited.BottomMargin <= 0)
        return;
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
    layout->addWidget(new TReportDesigner(AEngine, this));
    resize(1100, 750);
}

TReportDesigner* TReportEngine::Designer() const { return static_cast<TReportDesigner*>(FDesigner.data()); }

TReportDesigner* TReportEngine::DesignInPanel(QWidget* AParent)
{
    CloseDesign();
    auto* designer = new TReportDesigner(*this, AParent);
    if (AParent) {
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
        FDesigner.clear();
        delete designer;
    }
}

int TReportEngine::DesignModal(QWidget* AParent, QSize ASize)
{
    CloseDesign();
    TReportDesignForm form(*this, AParent);
    FDesigner = form.findChild<TReportDesigner*>();
    PlaceDialog(form, AParent, ASize);
    const int result = ModalRunner() ? ModalRunner()(form) : form.exec();
    FDesigner.clear();
    return result;
}

bool TReportEngine::IsModified() const { return Designer() && Designer()->IsModified(); }
