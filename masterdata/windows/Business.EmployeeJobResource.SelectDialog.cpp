/*
 * Lets the user tick the job resources of one employee and sends the ticked set to the server. The
 * constructor builds an in-memory dataset, a table model over it, a find proxy and a card view,
 * then calls Refresh, which fills the dataset asynchronously. The delegate paints a card from the
 * model's columns, while the toggles, the inactive filter and SelectedIds all work on the dataset,
 * which is the shared state. acOkExecute collects the ids, sends them and closes the dialog only
 * if the call succeeds.
 */
#include "Business.EmployeeJobResource.SelectDialog.h"

#include "Base.DataSetGrid.h"
#include "Base.DataSetViewNavigator.h"
#include "Base.FormVocabulary.h"
#include "Zo.Components.FormattedText.h"

#include "Base.MdiChildForm.h"

#include "Business.Employee.Dto.h"
#include "Business.JobResource.Consts.h"
#include "Controller.EmployeeJobResource.h"
#include "Zo.Async.h"
#include "Zo.DataSet.Model.h"
#include "Zo.DataSet.Utils.h"
#include "Zo.Dialogs.h"
#include "Zo.Helpers.h"
#include "Zo.ResourceUtils.h"
#include "Zo.Skin.Colors.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {
// Column positions in the model: they must keep the order of the SetColumns call in the
// constructor, since the delegate, the find proxy and the view's model column all use them.
enum TCardColumn { ccDisplayName, ccSelected, ccPicture };
} // namespace

// ---- card

QSize TEmployeeJobResourceCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // A constant size, whatever the row, is what allows the view to be set to uniform item sizes.
    return {CardWidth, CardHeight};
}

void TEmployeeJobResourceCardDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
                                             const QModelIndex& AIndex) const
{
    // The inset leaves a gap between neighbours: an item of 180 x 170 gives a card of 174 x 164.
    const QRect card = AOption.rect.adjusted(3, 3, -3, -3);
    // The view hands over the index of its DisplayName column, so the other two values are read
    // from siblings in the same row.
    const bool selected = AIndex.sibling(AIndex.row(), ccSelected).data(TDataSetTableModel::ValueRole).toBool();
    APainter->save();
    APainter->setRenderHint(QPainter::Antialiasing);
    APainter->setPen(AOption.palette.color(QPalette::Mid));
    const QColor selection = TSkinColors::GetSelectionColor();
    APainter->setBrush(selected ? selection : AOption.palette.color(QPalette::Base));
    APainter->drawRoundedRect(card, 4, 4);
    if (AOption.state & QStyle::State_HasFocus) {
        APainter->setPen(QPen(AOption.palette.color(QPalette::Highlight), 2));
        APainter->setBrush(Qt::NoBrush);
        APainter->drawRoundedRect(card.adjusted(1, 1, -1, -1), 4, 4);
    }

    // Picture, centred at the top.
    const QImage picture =
        QImage::fromData(AIndex.sibling(AIndex.row(), ccPicture).data(TDataSetTableModel::ValueRole).toByteArray());
    // On a card 174 wide the left offset is (174 - 88) / 2 = 43. The text and the check below are
    // placed from this rectangle, so they stay put when there is no picture.
    const QRect pictureRect(card.left() + (card.width() - 88) / 2, card.top() + 6, 88, 88);
    // Bytes that cannot be decoded give a null image, and the card is then drawn without one.
    if (!picture.isNull())
        APainter->drawImage(pictureRect,
                            picture.scaled(pictureRect.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));

    // The display text: escaped, only the bold marks become markup.
    QTextDocument text;
    text.setDefaultFont(AOption.font);
    text.setHtml(FormattedLabelToHtml(AIndex.sibling(AIndex.row(), ccDisplayName).data().toString()));
    // The 30 pixels are 26 on the left for the check and 4 on the right, so a 174-wide card gives
    // a text width of 144.
    text.setTextWidth(card.width() - 30);
    // The layout draws from the origin, so the painter is moved to the text's corner instead.
    APainter->translate(card.left() + 26, pictureRect.bottom() + 6);
    QAbstractTextDocumentLayout::PaintContext context;
    // Text that stays readable on the selection colour.
    const QColor textColor = !selected                     ? AOption.palette.color(QPalette::Text)
                             : selection.lightness() < 128 ? QColor(Qt::white)
                                                           : QColor(Qt::black);
    context.palette.setColor(QPalette::Text, textColor);
    // Given in the moved coordinates, as the area the layout has to paint. On a 164-high card the
    // bottoms are at 163 and 93 from the top, so the height is 163 - 93 - 10 = 60.
    context.clip = QRectF(0, 0, card.width() - 30, card.bottom() - pictureRect.bottom() - 10);
    text.documentLayout()->draw(APainter, context);
    // Undoes the move before the check is drawn, because its rectangle is in the view's
    // coordinates.
    APainter->restore();

    // The read-only check of Selected, left of the text.
    QStyleOptionButton check;
    // The box ends 22 pixels from the card's left edge, 4 before the text starts at 26.
    check.rect = QRect(card.left() + 6, pictureRect.bottom() + 8, 16, 16);
    check.state = QStyle::State_ReadOnly | (selected ? QStyle::State_On : QStyle::State_Off);
    if (AOption.state & QStyle::State_Enabled)
        check.state |= QStyle::State_Enabled;
    QStyle* style = AOption.widget ? AOption.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_CheckBox, &check, APainter, AOption.widget);
}

// ---- dialog

TEmployeeJobResourceSelectDialog::TEmployeeJobResourceSelectDialog(const TEmployeeDto* AEmployee)
    : TBaseDialogForm(TBaseMdiChildForm::MainWindow())
{
    setWindowTitle(QString::fromUtf8("Seleção dos recursos de trabalho do colaborador"));
    resize(820, 560);
    // Only the slug is kept; the employee pointer is not used after the constructor. A null
    // employee is accepted and leaves the slug and the names in the title empty.
    FEmployeeSlug = AEmployee ? AEmployee->Slug() : QString();

    FDataSet = new TDataSet(this);
    FDataSet->setObjectName(QStringLiteral("cdsJobResources"));
    AddLabelledField(FDataSet, QStringLiteral("Id"), ftInteger, 0, QString::fromUtf8("Identificação"));
    AddLabelledField(FDataSet, QStringLiteral("Name"), ftString, 50, QStringLiteral("Nome"));
    AddLabelledField(FDataSet, QStringLiteral("Inactive"), ftBoolean, 0, QString());
    AddLabelledField(FDataSet, QStringLiteral("Picture"), ftBlob, 0, QString());
    AddLabelledField(FDataSet, QStringLiteral("MainJobTypeId"), ftInteger, 0, QString());
    AddLabelledField(FDataSet, QStringLiteral("MainJobTypeName"), ftString, 100, QString());
    AddLabelledField(FDataSet, QStringLiteral("Selected"), ftBoolean, 0, QStringLiteral("Selecionado"));
    AddLabelledField(FDataSet, QStringLiteral("DisplayName"), ftString, 255, QString(), fkCalculated);
    // Type "Corte" and name "Serra 2" give a bold "Corte", a line break and "Serra 2". Escaping
    // keeps marks inside a name from acting as markup, and the single arg call with both values
    // keeps a "%2" in the first from being replaced by the second.
    FDataSet->OnCalcFields = [](TDataSet& ADataSet) {
        ADataSet.FieldByName(QStringLiteral("DisplayName"))
            .SetAsString(
                QStringLiteral("[B]%1[/B]\r\n%2")
                    .arg(TFormattedText::Escape(ADataSet.FieldByName(QStringLiteral("MainJobTypeName")).AsString()),
                         TFormattedText::Escape(ADataSet.FieldByName(QStringLiteral("Name")).AsString())));
    };
    FDataSet->CreateDataSet();
    FDataSet->SetIndexFieldNames(QStringLiteral("Id"));
    FDataSet->SetFilter(TDataSet::ActiveRowsFilter());
    // Starts filtered to match the unchecked inactive box, which later switches only this flag and
    // leaves the filter itself in place.
    FDataSet->SetFiltered(true);

    auto* content = new QVBoxLayout(LayoutGroupContent());
    FTitle = new QLabel(LayoutGroupContent());
    FTitle->setObjectName(QStringLiteral("lblTitle"));
    FTitle->setTextFormat(Qt::RichText);
    FTitle->setWordWrap(true);
    const QString nickName = AEmployee ? AEmployee->FNickName : QString();
    const QString fullName = AEmployee ? AEmployee->FullName() : QString();
    FTitle->setText(FormattedLabelToHtml(QString::fromUtf8("Selecione abaixo quais os recursos de trabalho que serão "
                                                           "vinculados ao colaborador: [B]%1 (%2)[/B]")
                                             .arg(TFormattedText::Escape(nickName), TFormattedText::Escape(fullName))));
    content->addWidget(FTitle);

    FFindPanel = TDataSetGrid::NewFindPanel(LayoutGroupContent());
    content->addWidget(FFindPanel);

    FModel = new TDataSetTableModel(FDataSet, this);
    FModel->SetColumns({{QStringLiteral("DisplayName"), QString(), true},
                        {QStringLiteral("Selected"), QString(), true},
                        {QStringLiteral("Picture"), QString(), true}});
    FModel->OnError = [](const std::exception&) { TDialogs::HandleException(std::current_exception()); };
    // The find panel searches the display text only.
    FFind = new TDataSetGridProxy(this);
    FFind->setSourceModel(FModel);
    FFind->IsColumnHidden = [](int AColumn) { return AColumn != ccDisplayName; };
    FCards = new QListView(LayoutGroupContent());
    FCards->setObjectName(QStringLiteral("grdCards"));
    FCards->setViewMode(QListView::IconMode);
    FCards->setResizeMode(QListView::Adjust);
    FCards->setMovement(QListView::Static);
    FCards->setWrapping(true);
    FCards->setSpacing(4);
    FCards->setUniformItemSizes(true);
    FCards->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    FCards->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    FCards->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FCards->setSelectionMode(QAbstractItemView::SingleSelection);
    FCards->setItemDelegate(new TEmployeeJobResourceCardDelegate(FCards));
    FCards->setModel(FFind);
    FCards->setModelColumn(ccDisplayName);
    content->addWidget(FCards, 1);
    // Must follow setModel, which gives the view a new selection model. ToggleCurrent relies on
    // this link between the current card and the dataset's cursor.
    auto* sync = new TDataSetCursorSync(FModel, FCards->selectionModel(), this);
    sync->OnError = [](const std::exception&) { TDialogs::HandleException(std::current_exception()); };

    FNavigator = new TDataSetViewNavigator(FCards, FDataSet, LayoutGroupContent());
    content->addWidget(FNavigator);
    auto* options = new QHBoxLayout();
    FSelectInactive = new QCheckBox(QStringLiteral("Selecionar registros inativos"), LayoutGroupContent());
    FSelectInactive->setObjectName(QStringLiteral("ctSelectInactiveRecords"));
    auto* hint = new QLabel(QStringLiteral("Duplo clique para selecionar o recurso de trabalho"), LayoutGroupContent());
    hint->setEnabled(false);
    options->addWidget(FSelectInactive);
    options->addStretch();
    options->addWidget(hint);
    content->addLayout(options);

    FSelectAll = new QPushButton(QStringLiteral("Selecionar tudo"), LayoutGroupFooter());
    FSelectAll->setObjectName(QStringLiteral("btSelectAll"));
    FClearSelection = new QPushButton(QString::fromUtf8("Limpar seleção"), LayoutGroupFooter());
    FClearSelection->setObjectName(QStringLiteral("btClearSelection"));
    if (auto* footer = qobject_cast<QHBoxLayout*>(LayoutGroupFooter()->layout())) {
        footer->insertWidget(0, FSelectAll);
        footer->insertWidget(1, FClearSelection);
    }

    connect(FFindPanel, &QLineEdit::textChanged, FFind, &TDataSetGridProxy::SetFindText);
    connect(FSelectInactive, &QCheckBox::toggled, this, [this](bool AChecked) {
        TDialogs::Protect([this, AChecked] {
            // Checked means no filter. Switching it changes which rows are shown, not their
            // Selected values, and the navigator is updated for the new set of rows.
            FDataSet->SetFiltered(!AChecked);
            FNavigator->UpdateNavigator();
        });
    });
    connect(FCards, &QListView::doubleClicked, this, [this] { ActionList()->Run([this] { ToggleCurrent(); }); });
    connect(FSelectAll, &QPushButton::clicked, this, [this] { ActionList()->Run([this] { acSelectAllExecute(); }); });
    connect(FClearSelection, &QPushButton::clicked, this,
            [this] { ActionList()->Run([this] { acClearSelectionExecute(); }); });
    ActionList()->Connect(acOk(), [this] { acOkExecute(); });
    // Comes last because the callbacks of the load use the dataset and the navigator made above.
    Refresh();
}

void TEmployeeJobResourceSelectDialog::SkinChanged(TSkinNameEnum ASkin)
{
    TBaseDialogForm::SkinChanged(ASkin);
    // The delegate reads the skin's selection colour at each paint, so a repaint is enough. FCards
    // is null until the constructor has made it.
    if (FCards)
        FCards->viewport()->update();
}

// Defined here because the header only forward declares the proxy, and converting it to its base
// class needs the full type.
QSortFilterProxyModel* TEmployeeJobResourceSelectDialog::FindProxy() const { return FFind; }

QLabel* TEmployeeJobResourceSelectDialog::NavigatorInfo() const { return FNavigator->NavigatorInfo(); }

void TEmployeeJobResourceSelectDialog::Refresh()
{
    const QString slug = FEmployeeSlug;
    // The steps share the result through this pointer: the outer shared_ptr can be copied into
    // each lambda, while the list itself keeps a single owner.
    auto list = std::make_shared<std::unique_ptr<TObjectList<TEmployeeJobResourceSelectDto>>>();
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this](bool&) {
            LockWaitForm();
            // Old rows go first, so a second Refresh does not list a resource twice; ticks not yet
            // sent are lost with them.
            FDataSet->EmptyDataSet();
        })
        ->SetOnExecute([list, slug] { *list = TEmployeeJobResourceController::SelectJobResourceList(slug); })
        ->SetOnSuccess([this, list] {
            if (!*list)
                return;
            // Read once per load, then given to each row that arrives without a picture.
            const QByteArray emptyPicture =
                TResourceUtils::ReadResource(TJobResourceConsts::EmptyJobResourceImageResourceName());
            TDataSetControlsOff off(FDataSet);
            AppendFromList(*FDataSet, **list, QStringList(), [&](TDataSet& ADataSet) {
                TField& picture = ADataSet.FieldByName(QStringLiteral("Picture"));
                if (picture.IsNull())
                    picture.SetAsBytes(emptyPicture);
            });
            FDataSet->First();
        })
        ->SetOnTerminate([this, list](bool) {
            UnlockWaitForm();
            list->reset();
            FNavigator->UpdateNavigator();
        })
        ->Execute();
}

void TEmployeeJobResourceSelectDialog::ToggleCurrent()
{
    // There may be no current record, for instance when the filter hides all the rows.
    if (FDataSet->IsEmpty())
        return;
    FDataSet->Edit();
    TField& selected = FDataSet->FieldByName(QStringLiteral("Selected"));
    selected.SetAsBoolean(!selected.AsBoolean());
    FDataSet->Post();
}

// Writes the given value instead of inverting the old one, so calling it twice gives the same
// result as calling it once.
void TEmployeeJobResourceSelectDialog::SetAllSelected(bool AValue)
{
    if (FDataSet->IsEmpty())
        return;
    ForEachRecord(*FDataSet, [AValue](TDataSet& ADataSet) {
        ADataSet.Edit();
        ADataSet.FieldByName(QStringLiteral("Selected")).SetAsBoolean(AValue);
        ADataSet.Post();
    });
}

// Walks the rows without moving the cursor that the cards follow. If 3 and 7 are ticked and 7 is
// inactive and hidden, the result is still 3, 7; with no ticks it is an empty list, which OK sends
// as it is.
QList<int> TEmployeeJobResourceSelectDialog::SelectedIds() const
{
    // A cursor of its own: no filter, so hidden (inactive) rows keep their state.
    TDataSetCursor cursor(*FDataSet);
    cursor.SetIndexFieldNames(QStringLiteral("Id"));
    QList<int> ids;
    for (cursor.First(); !cursor.Eof(); cursor.Next())
        if (cursor.Row().AsBoolean(QStringLiteral("Selected")))
            ids.append(cursor.Row().AsInteger(QStringLiteral("Id")));
    return ids;
}

void TEmployeeJobResourceSelectDialog::acOkExecute()
{
    // Settles a record edit still in progress before the ids are read.
    FDataSet->CheckBrowseMode();
    auto update = std::make_shared<TEmployeeJobResourceUpdateDto>();
    const QString slug = FEmployeeSlug;
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this, update](bool&) {
            LockWaitForm();
            // Filled before the execute step, which then needs only this shared object and the
            // copied slug, not the dialog.
            update->FJobResourceIds = SelectedIds();
        })
        ->SetOnExecute([update, slug] { TEmployeeJobResourceController::UpdateJobResourceList(slug, *update); })
        ->SetOnTerminate([this](bool ASuccess) {
            UnlockWaitForm();
            // After a failure the dialog stays open with its ticks, so OK can be pressed again.
            if (ASuccess)
                SetModalResult(mrOk);
        })
        ->Execute();
}
