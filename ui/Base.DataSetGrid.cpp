/*
 * Puts a find panel, a table view, a navigator and an optional footer over one dataset and keeps
 * them in step. Rows pass from the dataset model through the find and sort proxy to the new-item
 * row proxy, which the view shows, so a row number means something only together with its layer.
 * Dataset record numbers start at 1, model rows at 0. User actions go through RunAction, and the
 * signals of the dataset and the proxy then refresh navigator and footer. Column settings are kept
 * by field name, and ApplyColumnState puts them on the view again after each reset.
 */
#include "Base.DataSetGrid.h"

#include "Base.BandedHeader.h"
#include "Base.DataSetGrid.NewItemRow.h"
#include "Base.DataSetGrid.View.h"
#include "Zo.Dialogs.h"
#include "Zo.Widgets.ActionList.h"
#include "Zo.Widgets.GridFooter.h"

#include <QApplication>
#include <QAction>
#include <QCursor>
#include <QHBoxLayout>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Works only while an exception is being handled, since it takes the exception from
// std::current_exception(), which is null at other times.
void HandleGridError() { TDialogs::HandleException(std::current_exception()); }

// Decides whether UpdateFooter adds a column up in qint64 or in double.
bool IsWholeNumberField(const TField* AField)
{
    switch (AField->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        return true;
    default:
        return false;
    }
}
} // namespace

TDataSetGrid::TDataSetGrid(TDataSet* ADataSet, const QList<TDataSetColumn>& AColumns, QWidget* AParent)
    : TDataSetGrid(ADataSet, AColumns, TDataSetGridOptions(), AParent)
{}

TDataSetGrid::TDataSetGrid(TDataSet* ADataSet, const QList<TDataSetColumn>& AColumns,
                           const TDataSetGridOptions& AOptions, QWidget* AParent)
    : QWidget(AParent), FDataSet(ADataSet), FOptions(AOptions), FColumns(AColumns)
{
    // UpdateNavigator calls InfoText without a check, and calling an empty std::function throws.
    if (!FOptions.InfoText)
        FOptions.InfoText = &TDataSetGridOptions::DefaultInfoText;
    Build(AColumns);
}

// The order of the steps matters. BuildView installs an event filter on the find panel and shows
// the models, ConnectCursor needs the selection model the view gets with its model, and the last
// two calls use the header, the buttons and the information label.
void TDataSetGrid::Build(const QList<TDataSetColumn>& AColumns)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    FFindPanel = NewFindPanel(this);
    layout->addWidget(FFindPanel);
    BuildModels(AColumns);
    BuildView();
    layout->addWidget(FView, 1);
    ConnectCursor();
    BuildNavigator();
    layout->addWidget(FNavigator);
    ConnectFindPanel();
    ConnectUpdates();
    ApplyColumnState();
    UpdateNavigator();
}

// The dataset model, the find panel's proxy over it and the new-item row over that, which the view shows.
void TDataSetGrid::BuildModels(const QList<TDataSetColumn>& AColumns)
{
    FModel = new TDataSetTableModel(FDataSet, this);
    FModel->SetColumns(AColumns);
    FModel->OnError = [](const std::exception&) { HandleGridError(); };
    FProxy = new TDataSetGridProxy(this);
    FProxy->setSourceModel(FModel);
    // With AllColumns the callback stays unset. The proxy then searches hidden columns too, and
    // the methods here that test it skip telling the proxy of a change.
    if (FOptions.FindScope == TDataSetGridOptions::TFindScope::VisibleColumns)
        FProxy->IsColumnHidden = [this](int AColumn) { return IsColumnHiddenAt(AColumn); };

    FNewItemRow = new TDataSetNewItemRowProxy(this);
    FNewItemRow->ColumnFlags = [this](int AColumn) { return FModel->ColumnFlags(AColumn); };
    FNewItemRow->setSourceModel(FProxy);
}

void TDataSetGrid::BuildView()
{
    auto* view = new TDataSetGridView(this);
    view->IsNewItemRow = [this](const QModelIndex& AIndex) { return FNewItemRow->IsNewItemRow(AIndex); };
    view->StartNewRow = [this](int AColumn) { return StartNewRow(AColumn); };
    // The row keys reach the grid from inside a cell's editor too (a line editor takes Ctrl+Delete for a word).
    view->EditorOpened = [this](QWidget* AEditor) {
        AEditor->installEventFilter(this);
        // An editor made of several widgets gets its keys in the part that has the focus, so each
        // part is watched as well.
        for (QWidget* part : AEditor->findChildren<QWidget*>())
            part->installEventFilter(this);
    };
    FView = view;
    FView->setObjectName(FOptions.ViewObjectName);
    FHeader = new TBandedHeader(FView);
    FHeader->setObjectName(QStringLiteral("BandedHeader"));
    FView->setHorizontalHeader(FHeader);
    // A column fitted to its contents measures the rows in view and FitMeasuredRows around them, not the
    // toolkit's thousand: a list of thousands of rows lays out within a frame.
    FHeader->setResizeContentsPrecision(FitMeasuredRows);
    // This gives the view its selection model, which ConnectCursor connects to.
    FView->setModel(FNewItemRow);
    FView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FView->setSelectionMode(QAbstractItemView::SingleSelection);
    // ReadOnly overrides the chosen triggers. The view and the Enter key later read the triggers
    // back to tell a grid that edits from a plain list.
    FView->setEditTriggers(FOptions.ReadOnly ? QAbstractItemView::NoEditTriggers : FOptions.EditTriggers);
    FView->verticalHeader()->setDefaultSectionSize(22);
    FView->verticalHeader()->setVisible(FOptions.RowIndicator);
    // A last column stretched over the free space would not keep the width fitted to its contents.
    FHeader->setStretchLastSection(!FOptions.FitColumnsToContents);
    if (FOptions.Sortable)
        EnableHeaderSorting();
    if (FOptions.ColumnMenu) {
        FHeader->setSectionsMovable(true);
        FHeader->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(FHeader, &QWidget::customContextMenuRequested, this, &TDataSetGrid::ShowColumnsMenu);
    }
    // Both filters lead to eventFilter, which handles the row keys, Enter, Esc and the find
    // panel's arrow keys.
    FView->installEventFilter(this);
    FFindPanel->installEventFilter(this);
}

void TDataSetGrid::EnableHeaderSorting()
{
    // Must come before sorting is enabled, because the view then sorts at once by the indicator's
    // column; -1 keeps the dataset's order until a header is clicked.
    FHeader->setSortIndicator(-1, Qt::AscendingOrder);
    FView->setSortingEnabled(true);
    // The view sorts first (it connected before); then the current row, the one Enter opens, is
    // brought into sight wherever the new order put it.
    // A hidden column's cell is never scrolled to: the row is then sought in the column at the left edge.
    connect(FHeader, &QHeaderView::sortIndicatorChanged, this, [this] {
        QModelIndex current = FView->currentIndex();
        if (current.isValid() && FView->isColumnHidden(current.column()))
            current = current.siblingAtColumn(FHeader->logicalIndexAt(0));
        // Tested again, as the sibling is invalid when no column lies at the left edge.
        if (current.isValid())
            FView->scrollTo(current);
    });
}

// The dataset's cursor and the view's current row follow each other.
void TDataSetGrid::ConnectCursor()
{
    // After a reset the column state (hidden columns, sizing modes, delegates, bands, sort) is applied
    // before the cursor row is selected: selecting it has the header lay out its sections, which measures
    // every row of the columns it sizes to their contents. Applied afterwards, it would have the header
    // measure them all again at the next paint. Both hang on the model the view shows (the cursor follows
    // its reset): on the find panel's proxy under it, the row would be selected first.
    connect(FNewItemRow, &QAbstractItemModel::modelReset, this, [this] { ApplyColumnState(); });
    // Connected after the reset handler above, so that for one reset the column state is applied
    // first.
    FSync = new TDataSetCursorSync(FModel, FView->selectionModel(), this);
    FSync->OnError = [](const std::exception&) { HandleGridError(); };
    connect(FView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& ACurrent) { NewItemRowReached(ACurrent); });
}

// Lays out the information label, the record buttons and the menu button from left to right in the
// order they are added; InfoFirst only decides when the label's turn comes.
void TDataSetGrid::BuildNavigator()
{
    FNavigator = new QWidget(this);
    FNavigator->setObjectName(QStringLiteral("Navigator"));
    auto* navigator = new QHBoxLayout(FNavigator);
    navigator->setContentsMargins(0, 0, 0, 0);
    navigator->setSpacing(0);
    FInfo = new QLabel(FNavigator);
    FInfo->setObjectName(QStringLiteral("NavigatorInfo"));
    if (FOptions.InfoFirst) {
        FInfo->setContentsMargins(0, 0, 6, 0);
        navigator->addWidget(FInfo);
    }
    AddRecordButtons();
    // Its place also marks where InsertNavigatorWidget puts later widgets.
    navigator->addWidget(NewMenuButton());
    if (!FOptions.InfoFirst) {
        FInfo->setContentsMargins(6, 0, 0, 0);
        navigator->addWidget(FInfo);
    }
    FInfo->setVisible(FOptions.ShowInfo);
    // Takes the free width on the right, so the buttons stay together on the left.
    navigator->addStretch();
}

void TDataSetGrid::AddRecordButtons()
{
    using O = TDataSetGridOptions;
    // All nine buttons are made, in the order they appear, whatever the options say.
    // UpdateNavigator shows those in the mask, which lets SetNavigatorButtons bring in others
    // later.
    AddNavigatorButton(O::nbFirst, QStringLiteral("Primeiro"), QStringLiteral("acFirst"), QStyle::SP_MediaSkipBackward,
                       &TDataSetGrid::First);
    AddNavigatorButton(O::nbPrior, QStringLiteral("Anterior"), QStringLiteral("acPrior"), QStyle::SP_ArrowUp,
                       &TDataSetGrid::Prior);
    AddNavigatorButton(O::nbNext, QStringLiteral("Próximo"), QStringLiteral("acNext"), QStyle::SP_ArrowDown,
                       &TDataSetGrid::Next);
    AddNavigatorButton(O::nbLast, QStringLiteral("Último"), QStringLiteral("acLast"), QStyle::SP_MediaSkipForward,
                       &TDataSetGrid::Last);
    AddNavigatorButton(O::nbInsert, QStringLiteral("Inserir"), QStringLiteral("acInsert"), QStyle::SP_FileIcon,
                       &TDataSetGrid::InsertRow);
    AddNavigatorButton(O::nbDelete, QStringLiteral("Excluir"), QStringLiteral("acDelete"), QStyle::SP_TrashIcon,
                       &TDataSetGrid::DeleteRow);
    AddNavigatorButton(O::nbEdit, QStringLiteral("Editar"), QStringLiteral("acEdit"), QStyle::SP_FileDialogDetailedView,
                       &TDataSetGrid::EditRow);
    AddNavigatorButton(O::nbPost, QStringLiteral("Confirmar"), QStringLiteral("acPost"), QStyle::SP_DialogApplyButton,
                       &TDataSetGrid::PostRow);
    AddNavigatorButton(O::nbCancel, QStringLiteral("Cancelar"), QStringLiteral("acCancel"),
                       QStyle::SP_DialogCancelButton, &TDataSetGrid::CancelRow);
}

// The navigator's button of the popup menu, hidden until the grid has a menu.
QToolButton* TDataSetGrid::NewMenuButton()
{
    auto* menuAction =
        new QAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Ações"), this);
    menuAction->setObjectName(QStringLiteral("acMenu"));
    connect(menuAction, &QAction::triggered, this, [this] {
        RunAction([this] {
            // Read when the action runs, because SetPopupMenu can set, replace or clear the menu
            // after the button is made.
            if (FPopupMenu)
                FPopupMenu->popup(QCursor::pos());
        });
    });
    FMenuButton = new QToolButton(FNavigator);
    FMenuButton->setObjectName(QStringLiteral("btMenu"));
    FMenuButton->setDefaultAction(menuAction);
    FMenuButton->setAutoRaise(true);
    FMenuButton->setFocusPolicy(Qt::NoFocus);
    FMenuButton->hide();
    return FMenuButton;
}

void TDataSetGrid::ConnectFindPanel()
{
    // Every key shows at once; the rows are filtered once the typing pauses.
    FFindTimer = new QTimer(this);
    FFindTimer->setSingleShot(true);
    // Each further key starts the pause again, so a word typed quickly is filtered once.
    FFindTimer->setInterval(FindPauseMs);
    connect(FFindTimer, &QTimer::timeout, this, &TDataSetGrid::ApplyFind);
    connect(FFindPanel, &QLineEdit::textChanged, this, [this](const QString& AText) {
        // A text of blanks only lifts the filter, which needs no pause.
        if (AText.trimmed().isEmpty())
            ApplyFind();
        else
            FFindTimer->start();
        // Without the focus test, deleting the last character would hide the panel while the user
        // is still typing in it.
        if (FOptions.FindPanel == TDataSetGridOptions::TFindPanel::Compact)
            FFindPanel->setVisible(!AText.isEmpty() || FFindPanel->hasFocus());
    });
    // Before the window's default button sees the key: Enter opens the row that the filtered list shows.
    connect(FFindPanel, &QLineEdit::returnPressed, this, &TDataSetGrid::ApplyFind);
    // Answers only while the focus is in this grid or a child of it, so several grids in one
    // window can each have their own Ctrl+F.
    auto* find = new QShortcut(QKeySequence::Find, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        if (FOptions.FindPanel == TDataSetGridOptions::TFindPanel::Hidden)
            return;
        FFindPanel->show();
        FFindPanel->setFocus();
    });
    // Sent on Enter and when the focus leaves; a compact panel then disappears if it holds no
    // text.
    connect(FFindPanel, &QLineEdit::editingFinished, this, [this] {
        if (FOptions.FindPanel == TDataSetGridOptions::TFindPanel::Compact && FFindPanel->text().isEmpty())
            FFindPanel->hide();
    });
    SetFindPanel(FOptions.FindPanel);
}

// The navigator follows the dataset's state and the rows shown, the footer the values and the rows shown.
void TDataSetGrid::ConnectUpdates()
{
    // A grid without a dataset still follows the proxy's signals below.
    if (FDataSet) {
        connect(FDataSet, &TDataSet::StateChanged, this, [this] { UpdateNavigator(); });
        connect(FDataSet, &TDataSet::CurrentChanged, this, [this] { UpdateNavigator(); });
        connect(FDataSet, &TDataSet::DataSetChanged, this, [this] { UpdateNavigator(); });
        connect(FDataSet, &TDataSet::RowInserted, this, [this] { UpdateNavigator(); });
        connect(FDataSet, &TDataSet::RowRemoved, this, [this] { UpdateNavigator(); });
        // The footer follows the values being typed and the rows posted.
        connect(FDataSet, &TDataSet::RowChanged, this, [this] { UpdateFooter(); });
        connect(FDataSet, &TDataSet::FieldChanged, this, [this] { UpdateFooter(); });
    }
    // A find or a sort changes the position and the count the navigator shows; a find also changes
    // the rows the footer adds up.
    const auto shownRowsChanged = [this] {
        UpdateFooter();
        UpdateNavigator();
    };
    // Taken from the proxy, whose rows both updates count, and not from the model the view shows,
    // which can have the new-item row as well.
    connect(FProxy, &QAbstractItemModel::modelReset, this, shownRowsChanged);
    connect(FProxy, &QAbstractItemModel::layoutChanged, this, shownRowsChanged);
    connect(FProxy, &QAbstractItemModel::rowsInserted, this, shownRowsChanged);
    connect(FProxy, &QAbstractItemModel::rowsRemoved, this, shownRowsChanged);
    // Changed values alter the sums but neither the position nor the count, so the navigator is
    // left as it is.
    connect(FProxy, &QAbstractItemModel::dataChanged, this, [this] { UpdateFooter(); });
}

QLineEdit* TDataSetGrid::NewFindPanel(QWidget* AParent)
{
    auto* panel = new QLineEdit(AParent);
    panel->setObjectName(QStringLiteral("FindPanel"));
    panel->setPlaceholderText(QStringLiteral("Pesquisar..."));
    panel->setClearButtonEnabled(true);
    return panel;
}

// True between a key typed in the find panel and the filtering, while the rows shown still belong
// to the text before.
bool TDataSetGrid::FindPending() const { return FFindTimer->isActive(); }

// Runs when the pause ends, on Enter, and at once when the text becomes blank. Calling it again
// with the same text filters nothing, as the proxy ignores an unchanged text.
void TDataSetGrid::ApplyFind()
{
    // Enter can come before the pause is over; the timer would otherwise filter a second time.
    FFindTimer->stop();
    FProxy->SetFindText(FFindPanel->text());
    // The current row filtered away: the dataset's row when it is shown, else the first row shown, becomes
    // current, the one Enter opens.
    if (FView->currentIndex().isValid() || FProxy->rowCount() == 0)
        return;
    // Position 4 is row 3. Position 0, a dataset row that is not shown, becomes -1 and is raised
    // to row 0.
    const int row = std::max(ShownPosition() - 1, 0);
    // The first shown column as the user sees them, since columns can be moved and the current
    // cell should not be in a hidden one.
    for (int visual = 0; visual < FHeader->count(); ++visual)
        if (const int column = FHeader->logicalIndex(visual); !FView->isColumnHidden(column)) {
            // The index climbs one layer, as the view knows only indexes of the new-item row
            // proxy.
            FView->setCurrentIndex(FNewItemRow->mapFromSource(FProxy->index(row, column)));
            break;
        }
}

// Answers the proxy's question which columns to leave out of a find. FView is tested because the
// proxy gets this callback before the view is made.
bool TDataSetGrid::IsColumnHiddenAt(int AColumn) const
{
    // The grid's own list holds while the view's state is being applied again after a reset.
    if (FView && FView->isColumnHidden(AColumn))
        return true;
    const TField* field = FModel ? FModel->ColumnField(AColumn) : nullptr;
    return field && FHidden.contains(field->FieldName(), Qt::CaseInsensitive);
}

bool TDataSetGrid::SelectShownRow() { return FSync && FSync->MoveToShownRow(); }

void TDataSetGrid::AddNavigatorButton(TButton AButton, const QString& AText, const QString& AName, int AIcon,
                                      void (TDataSetGrid::*AProc)())
{
    // A caption from the options replaces the standard one and serves as the button's hint too.
    const QString text = FOptions.Captions.value(AButton, AText);
    const QIcon icon = FOptions.Icons.contains(AButton)
                           ? FOptions.Icons.value(AButton)
                           : style()->standardIcon(static_cast<QStyle::StandardPixmap>(AIcon));
    auto* action = new QAction(icon, text, this);
    action->setObjectName(AName);
    action->setToolTip(text);
    // The navigator is refreshed after the action as well as by the dataset's signals, so the
    // buttons fit the state even when the action changed nothing.
    connect(action, &QAction::triggered, this, [this, AProc] {
        RunAction([this, AProc] { (this->*AProc)(); });
        UpdateNavigator();
    });
    auto* button = new QToolButton(FNavigator);
    // The name loses its first two letters and gets new ones: "acFirst" gives "btFirst".
    button->setObjectName(QStringLiteral("bt") + AName.mid(2));
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    FNavigator->layout()->addWidget(button);
    // NavigatorAction, NavigatorButton and UpdateNavigator all work from this list.
    FButtons.append({AButton, action, button});
}

void TDataSetGrid::InsertNavigatorWidget(QWidget* AWidget)
{
    // After the record buttons and the custom buttons made before, ahead of the menu button.
    auto* layout = static_cast<QHBoxLayout*>(FNavigator->layout());
    // Inserting at the menu button's index pushes that button to the right, so widgets added one
    // after another keep the order of the calls.
    layout->insertWidget(layout->indexOf(FMenuButton), AWidget);
}

// Climbs from the widget itself and returns the list of the nearest parent that has one, or null.
// Only direct children count, so a list that belongs to a frame further down is not taken for the
// window's own.
TActionList* TDataSetGrid::WindowActionList(const QWidget* AWidget)
{
    for (const QWidget* widget = AWidget; widget; widget = widget->parentWidget())
        if (auto* list = widget->findChild<TActionList*>(QString(), Qt::FindDirectChildrenOnly))
            return list;
    return nullptr;
}

void TDataSetGrid::RunAction(const std::function<void()>& AProc) const { RunWindowAction(this, AProc); }

void TDataSetGrid::RunWindowAction(const QWidget* AControl, const std::function<void()>& AProc)
{
    // Through the action list of the frame or window it stands in, so that a busy one runs none of them;
    // a busy window suspends the grids of its frames as well.
    for (const QWidget* widget = AControl; widget; widget = widget->parentWidget())
        if (auto* list = widget->findChild<TActionList*>(QString(), Qt::FindDirectChildrenOnly);
            list && list->IsSuspended())
            return;
    // With no list suspended, the nearest one runs the action.
    if (TActionList* list = WindowActionList(AControl)) {
        list->Run(AProc);
        return;
    }
    // Without an action list the exception is reported here, since Qt does not support exceptions
    // that leave a slot.
    try {
        AProc();
    } catch (...) {
        HandleGridError();
    }
}

QAction* TDataSetGrid::NavigatorAction(TButton AButton) const
{
    // Compared as a whole and not as a mask: a combination such as nbMoves matches no entry and
    // gives null.
    for (const TNavigatorEntry& entry : FButtons)
        if (entry.Button == AButton)
            return entry.Action;
    return nullptr;
}

QToolButton* TDataSetGrid::NavigatorButton(TButton AButton) const
{
    for (const TNavigatorEntry& entry : FButtons)
        if (entry.Button == AButton)
            return entry.ToolButton;
    return nullptr;
}

// The record actions come first, including those whose buttons are hidden, then the custom ones in
// the order they were added, then the menu's.
QList<QAction*> TDataSetGrid::NavigatorActions() const
{
    QList<QAction*> actions;
    for (const TNavigatorEntry& entry : FButtons)
        actions.append(entry.Action);
    actions.append(FCustomActions);
    actions.append(FMenuButton->defaultAction());
    return actions;
}

QToolButton* TDataSetGrid::AddCustomButton(const QIcon& AIcon, const QString& AHint, const QString& AObjectName)
{
    auto* action = new QAction(AIcon, AHint, this);
    action->setToolTip(AHint);
    // "btPrint" and "Print" both name the action "acPrint"; an empty name leaves it without one.
    if (!AObjectName.isEmpty())
        action->setObjectName(QStringLiteral("ac")
                              + (AObjectName.startsWith(QLatin1String("bt")) ? AObjectName.mid(2) : AObjectName));
    auto* button = new QToolButton(FNavigator);
    button->setObjectName(AObjectName);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    // Goes in ahead of the menu button, behind the custom buttons made earlier.
    InsertNavigatorWidget(button);
    FCustomActions.append(action);
    return button;
}

QList<TDataSetColumn> TDataSetGrid::FieldColumns(const QStringList& AFieldNames)
{
    QList<TDataSetColumn> columns;
    for (const QString& name : AFieldNames)
        columns.append({name, QString(), false});
    return columns;
}

void TDataSetGrid::SetColumns(const QList<TDataSetColumn>& AColumns)
{
    // The view's per-column state belongs to the columns of before.
    for (int column = 0; column < FProxy->columnCount(); ++column) {
        FView->setColumnHidden(column, false);
        FView->setItemDelegateForColumn(column, nullptr);
    }
    // Assigned before the model gets its columns: a reset sent from there runs ApplyColumnState,
    // which looks the fields up in this list.
    FColumns = AColumns;
    FModel->SetColumns(AColumns);
    // Hidden fields, widths, delegates, bands and the sort are kept by field name, so they apply
    // to whichever of the new columns carry those names.
    ApplyColumnState();
}

// Finds the first column of a field without regard to case, or -1. Only a grid given no columns
// asks the model, which then decides on the columns itself.
int TDataSetGrid::ColumnOf(const QString& AFieldName) const
{
    for (int column = 0; column < FColumns.size(); ++column)
        if (FColumns.at(column).FieldName.compare(AFieldName, Qt::CaseInsensitive) == 0)
            return column;
    return FColumns.isEmpty() ? FModel->ColumnOfField(AFieldName) : -1;
}

void TDataSetGrid::SetColumnHidden(const QString& AFieldName, bool AHidden)
{
    // The name is recorded even when no column has it at present, so a column that SetColumns
    // brings later is hidden as well.
    FHidden.removeAll(AFieldName);
    if (AHidden)
        FHidden.append(AFieldName);
    if (const int column = ColumnOf(AFieldName); column >= 0)
        FView->setColumnHidden(column, AHidden);
    // The callback is set only when hidden columns are left out of the find; otherwise hiding one
    // changes nothing that is searched.
    if (FProxy->IsColumnHidden)
        FProxy->SearchedColumnsChanged();
    FHeader->viewport()->update();
    UpdateFooter();
}

bool TDataSetGrid::IsColumnHidden(const QString& AFieldName) const
{
    const int column = ColumnOf(AFieldName);
    // A field without a column counts as hidden.
    return column < 0 || FView->isColumnHidden(column);
}

// The view does not take ownership of a delegate, and the pointer is kept to be set again after
// each reset, so the delegate must live as long as the grid uses it.
void TDataSetGrid::SetColumnDelegate(const QString& AFieldName, QAbstractItemDelegate* ADelegate)
{
    FDelegates.insert(AFieldName, ADelegate);
    if (const int column = ColumnOf(AFieldName); column >= 0)
        FView->setItemDelegateForColumn(column, ADelegate);
}

void TDataSetGrid::SetColumnWidth(const QString& AFieldName, int AWidth)
{
    // Kept for ApplyColumnState, which sets this width again after fitting the columns to their
    // contents.
    FWidths.insert(AFieldName, AWidth);
    if (const int column = ColumnOf(AFieldName); column >= 0)
        FView->setColumnWidth(column, AWidth);
}

// Records the field and the direction, so that the order is set again after every reset. An empty
// name leaves the current order alone.
void TDataSetGrid::SortByField(const QString& AFieldName, Qt::SortOrder AOrder)
{
    FSortField = AFieldName;
    FSortOrder = AOrder;
    // Lets the proxy move a row to its place when its value changes.
    FProxy->setDynamicSortFilter(true);
    ApplyColumnState();
}

void TDataSetGrid::SetStretchField(const QString& AFieldName)
{
    FStretchField = AFieldName;
    // Otherwise the last column would share the free width with the chosen one.
    FHeader->setStretchLastSection(false);
    ApplyColumnState();
}

void TDataSetGrid::AddBand(const QString& ACaption, const QStringList& AFieldNames)
{
    FBands.append(TBand{ACaption, AFieldNames});
    // Rebuilds all the bands from FBands, the new one included.
    ApplyColumnState();
}

void TDataSetGrid::SetSummary(const QString& AFieldName, TSummaryText AText, const QString& ASumFieldName)
{
    // The footer is made with the first summary, so a grid without summaries has none.
    if (!FFooter) {
        FFooter = new TGridFooter(FView, this);
        FFooter->setObjectName(QStringLiteral("Footer"));
        auto* layout = static_cast<QVBoxLayout*>(this->layout());
        // With the find panel at 0 and the view at 1, the footer goes in at 2 and moves the
        // navigator to 3.
        layout->insertWidget(layout->indexOf(FView) + 1, FFooter);
    }
    // UpdateFooter writes the summaries in this order, so of two for the same column the later one
    // shows.
    FSummaries.append({AFieldName, ASumFieldName, std::move(AText)});
    UpdateFooter();
}

QString TDataSetGrid::SummaryText(const QString& AFieldName) const
{
    const int column = ColumnOf(AFieldName);
    return FFooter && column >= 0 ? FFooter->Text(column) : QString();
}

std::function<QVariant(const TRowView&, int)> TDataSetGrid::StrikeOutRowStyle(TRowPredicate APredicate)
{
    return [APredicate = std::move(APredicate)](const TRowView& ARow, int ARole) -> QVariant {
        // An empty value leaves the other roles, and the rows the predicate refuses, as they are.
        if (ARole != Qt::FontRole || !APredicate(ARow))
            return {};
        // Only the strike-out is set on this font; Qt's standard delegate takes family and size
        // from the view's font.
        QFont font;
        font.setStrikeOut(true);
        return font;
    };
}

void TDataSetGrid::SetStrikeOut(TRowPredicate APredicate)
{
    // Replaces any row style set before, as the model holds one.
    FModel->RowStyle = StrikeOutRowStyle(std::move(APredicate));
}

void TDataSetGrid::SetStrikeOutField(const QString& AFieldName)
{
    SetStrikeOut([AFieldName](const TRowView& ARow) { return ARow.Value(AFieldName).toBool(); });
}

// Lists the fields the header's menu offers, taken from the columns given to the grid; a grid
// given none offers none.
QStringList TDataSetGrid::CustomizableFields() const
{
    QStringList result;
    for (const TDataSetColumn& column : FColumns)
        if (!FNotCustomizable.contains(column.FieldName, Qt::CaseInsensitive))
            result.append(column.FieldName);
    return result;
}

void TDataSetGrid::SetPopupMenu(QMenu* AMenu)
{
    if (FPopupMenu == AMenu)
        return;
    if (!FPopupMenu && AMenu) {
        FView->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(FView, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
            // The view reports the position in the coordinates of its viewport, so the viewport
            // maps it to the screen.
            if (FPopupMenu)
                FPopupMenu->popup(FView->viewport()->mapToGlobal(APos));
        });
    }
    FPopupMenu = AMenu;
    FMenuButton->setVisible(AMenu != nullptr);
}

void TDataSetGrid::SetNavigatorButtons(int AButtons)
{
    // The mask governs more than the buttons: UpdateNavigator shows the new-item row only while
    // nbInsert is in it.
    FOptions.Buttons = AButtons;
    UpdateNavigator();
}

void TDataSetGrid::SetFindPanel(TDataSetGridOptions::TFindPanel AMode)
{
    FOptions.FindPanel = AMode;
    switch (AMode) {
    case TDataSetGridOptions::TFindPanel::Shown:
        FFindPanel->setVisible(true);
        break;
    case TDataSetGridOptions::TFindPanel::Compact:
        // A compact panel starts hidden unless it already holds text; Ctrl+F brings it up.
        FFindPanel->setVisible(!FFindPanel->text().isEmpty());
        break;
    case TDataSetGridOptions::TFindPanel::Hidden:
        FFindPanel->setVisible(false);
        break;
    }
}

void TDataSetGrid::SetCompactFindPanel(bool AValue)
{
    // False goes back to the panel that is always there and does not hide it.
    SetFindPanel(AValue ? TDataSetGridOptions::TFindPanel::Compact : TDataSetGridOptions::TFindPanel::Shown);
}

void TDataSetGrid::SetFindPanelVisible(bool AValue)
{
    SetFindPanel(AValue ? TDataSetGridOptions::TFindPanel::Shown : TDataSetGridOptions::TFindPanel::Hidden);
}

void TDataSetGrid::SetReadOnly(bool AValue)
{
    FOptions.ReadOnly = AValue;
    // The chosen triggers stay in the options, so turning read-only off brings them back.
    FView->setEditTriggers(AValue ? QAbstractItemView::NoEditTriggers : FOptions.EditTriggers);
    UpdateNavigator();
}

// Puts all recorded column settings on the view, and can be run any number of times. The order
// matters: delegates come before the fitting because they measure the cells, given widths come
// after it to prevail, and bands come last of these because they may widen a column. Fields
// without a column are passed over.
void TDataSetGrid::ApplyColumnState()
{
    const int columns = FProxy->columnCount();
    if (!FStretchField.isEmpty())
        if (const int column = ColumnOf(FStretchField); column >= 0 && column < columns) {
            // Sets the mode of all columns first; the next line then makes the one exception.
            FHeader->setSectionResizeMode(QHeaderView::ResizeToContents);
            FHeader->setSectionResizeMode(column, QHeaderView::Stretch);
        }
    // Hides only and never shows a column again; SetColumns does that for the new columns
    // beforehand.
    for (const QString& field : std::as_const(FHidden))
        if (const int column = ColumnOf(field); column >= 0)
            FView->setColumnHidden(column, true);
    for (auto it = FDelegates.cbegin(); it != FDelegates.cend(); ++it)
        if (const int column = ColumnOf(it.key()); column >= 0)
            FView->setItemDelegateForColumn(column, it.value());
    if (FOptions.FitColumnsToContents && columns > 0)
        FView->resizeColumnsToContents();
    for (auto it = FWidths.cbegin(); it != FWidths.cend(); ++it)
        if (const int column = ColumnOf(it.key()); column >= 0)
            FView->setColumnWidth(column, it.value());
    // Entered also when only the header still has bands, so that old ones are cleared.
    if (!FBands.isEmpty() || FHeader->BandCount() > 0) {
        FHeader->ClearBands();
        for (const TBand& band : std::as_const(FBands)) {
            QList<int> bandColumns;
            for (const QString& field : band.Fields)
                if (const int column = ColumnOf(field); column >= 0)
                    bandColumns.append(column);
            // A band none of whose fields has a column is left out.
            if (!bandColumns.isEmpty())
                FHeader->AddBand(band.Caption, bandColumns);
        }
        FitBandsToCaptions();
    }
    if (!FSortField.isEmpty())
        if (const int column = ColumnOf(FSortField); column >= 0)
            FProxy->sort(column, FSortOrder);
    // Comes after the hiding above, so that the proxy sees which columns are shown now.
    if (FProxy->IsColumnHidden)
        FProxy->SearchedColumnsChanged();
    UpdateFooter();
}

// Columns fitted to their contents can leave a band narrower than its caption (an empty grid, short
// values): what the band lacks goes to its last shown column, where the user can resize it.
void TDataSetGrid::FitBandsToCaptions()
{
    for (int band = 0; band < FHeader->BandCount(); ++band) {
        if (!FHeader->IsBandVisible(band))
            continue;
        // Becomes the band's shown column furthest to the right on the screen, which need not be
        // the last one in its list once columns were moved.
        int last = -1;
        for (const int column : FHeader->BandColumns(band))
            if (!FHeader->isSectionHidden(column) && FHeader->BandOf(column) == band
                && (last < 0 || FHeader->visualIndex(column) > FHeader->visualIndex(last)))
                last = column;
        // Only a column the user sizes can take what the band lacks. The band's width is asked after that:
        // it has the header size every column fitted to its contents, over the rows.
        if (last < 0 || FHeader->sectionResizeMode(last) != QHeaderView::Interactive)
            continue;
        // A caption of 120 over a band 90 wide lacks 30, so a last column of 50 becomes 80. Wide
        // enough bands give zero or less and stay as they are.
        const int lacks = FHeader->BandCaptionWidth(band) - FHeader->BandRect(band).width();
        if (lacks > 0)
            FHeader->resizeSection(last, FHeader->sectionSize(last) + lacks);
    }
}

void TDataSetGrid::ShowColumnsMenu(const QPoint& APosition)
{
    // Lives on the stack: exec() returns only when the menu has closed, so its actions last as
    // long as they are needed.
    QMenu menu(this);
    for (const QString& field : CustomizableFields()) {
        // The names come from FColumns, so each has a column.
        const int column = ColumnOf(field);
        const QString caption = FModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        const int band = FHeader->BandOf(column);
        QAction* action =
            menu.addAction(band >= 0 ? FHeader->BandCaption(band) + QStringLiteral(" - ") + caption : caption);
        action->setCheckable(true);
        // Set before the signal is connected, or building the menu would itself call
        // SetColumnHidden.
        action->setChecked(!FView->isColumnHidden(column));
        connect(action, &QAction::toggled, this, [this, field](bool AShown) { SetColumnHidden(field, !AShown); });
    }
    if (!menu.isEmpty())
        menu.exec(FHeader->viewport()->mapToGlobal(APosition));
}

// Adds up each summary over the rows that pass the find, and hands the result to the summary's
// text function.
void TDataSetGrid::UpdateFooter()
{
    if (!FFooter)
        return;
    // Emptied first, so that a summary skipped below leaves a blank and not its former text.
    for (int column = 0; column < FColumns.size(); ++column)
        FFooter->SetText(column, QString());
    for (const TSummary& summary : std::as_const(FSummaries)) {
        const int column = ColumnOf(summary.FieldName);
        if (column < 0)
            continue;
        // The values of another field come from the dataset's rows behind the shown ones.
        const bool ownValues = summary.SumFieldName.isEmpty();
        const TField* field = ownValues  ? FModel->ColumnField(column)
                              : FDataSet ? FDataSet->FindField(summary.SumFieldName)
                                         : nullptr;
        if (!ownValues && (!field || !FDataSet->Active()))
            continue;
        // Whole numbers are added as qint64 to stay exact; a double loses units above 2^53.
        const bool whole = field && IsWholeNumberField(field);
        qint64 wholeSum = 0;
        double sum = 0.0;
        for (int row = 0; row < FProxy->rowCount(); ++row) {
            QVariant value;
            if (ownValues) {
                value = FProxy->index(row, column).data(TDataSetTableModel::ValueRole);
            } else {
                // Shown row to dataset row: the find and the sort may have put another row at this
                // number.
                const int source = FProxy->mapToSource(FProxy->index(row, column)).row();
                if (source < 0 || source >= FDataSet->RecordCount())
                    continue;
                value = FDataSet->RowAt(source).Value(summary.SumFieldName);
            }
            if (!value.isValid())
                continue;
            if (whole)
                wholeSum += value.toLongLong();
            else
                sum += value.toDouble();
        }
        // With no rows the text function gets a sum of 0.
        FFooter->SetText(column, summary.Text(whole ? QVariant(wholeSum) : QVariant(sum)));
    }
}

// The current record's place among the shown rows, counted from 1, or 0 when it is not shown.
// Record 7 is model row 6; if the proxy shows that as row 2, the result is 3.
int TDataSetGrid::ShownPosition() const
{
    if (!FDataSet || !FDataSet->Active())
        return 0;
    const int row = FDataSet->RecNo() - 1;
    if (row < 0 || row >= FModel->rowCount())
        return 0;
    // The proxy gives an invalid index for a row the find text hides.
    const QModelIndex shown = FProxy->mapFromSource(FModel->index(row, 0));
    return shown.isValid() ? shown.row() + 1 : 0;
}

void TDataSetGrid::UpdateNavigator()
{
    const bool active = FDataSet && FDataSet->Active();
    const bool editing = active && FDataSet->IsEditing();
    // Two counts are at work: records are all those of the dataset, count those the find lets
    // through. Deleting and editing depend on the former, moving on the latter.
    const int records = active ? FDataSet->RecordCount() : 0;
    const int count = active ? FProxy->rowCount() : 0;
    const int position = ShownPosition();
    const bool readOnly = FOptions.ReadOnly;
    for (const TNavigatorEntry& entry : FButtons) {
        const bool editingButton = (entry.Button & TDataSetGridOptions::nbEditing) != 0;
        // A read-only grid hides its editing buttons even when the mask asks for them.
        entry.ToolButton->setVisible((FOptions.Buttons & entry.Button) != 0 && !(readOnly && editingButton));
        bool enabled = false;
        switch (entry.Button) {
        case TDataSetGridOptions::nbFirst:
            // Also enabled at position 0, so a user whose current row is hidden can get to a shown
            // one.
            enabled = !editing && count > 0 && position != 1;
            break;
        case TDataSetGridOptions::nbPrior:
            enabled = !editing && position > 1;
            break;
        case TDataSetGridOptions::nbNext:
        case TDataSetGridOptions::nbLast:
            // Holds at position 0 as well, where Next goes to the first shown row.
            enabled = !editing && position < count;
            break;
        case TDataSetGridOptions::nbInsert:
            // Stays enabled while a row is being edited, unlike the buttons that move.
            enabled = active && !readOnly;
            break;
        case TDataSetGridOptions::nbDelete:
            // Also enabled during an insertion, where DeleteRow takes the new row back.
            enabled = active && !readOnly && records > 0;
            break;
        case TDataSetGridOptions::nbEdit:
            enabled = active && !readOnly && !editing && records > 0;
            break;
        case TDataSetGridOptions::nbPost:
        case TDataSetGridOptions::nbCancel:
            enabled = editing && !readOnly;
            break;
        default:
            break;
        }
        entry.Action->setEnabled(enabled);
    }
    FInfo->setText(FOptions.InfoText(active, position, count));
    // The new-item row follows the same conditions as the Insert button, plus the button's place
    // in the mask.
    FNewItemRow->SetShown(active && !readOnly && (FOptions.Buttons & TDataSetGridOptions::nbInsert) != 0);
}

bool TDataSetGrid::HasNewItemRow() const { return FNewItemRow->IsShown(); }

bool TDataSetGrid::IsNewItemRow(const QModelIndex& AIndex) const { return FNewItemRow->IsNewItemRow(AIndex); }

// Turns a record number, counted from 1, into the cell the view shows, climbing from the model
// through both proxies. The result is invalid when the number is out of range or the find hides
// the record.
QModelIndex TDataSetGrid::ShownIndex(int ARecNo, int AColumn) const
{
    if (ARecNo < 1 || ARecNo > FModel->rowCount())
        return {};
    return FNewItemRow->mapFromSource(FProxy->mapFromSource(FModel->index(ARecNo - 1, AColumn)));
}

// Called by the view when the user starts typing in its new-item row: appends a record and returns
// its cell in that column, on which the view then opens the editor.
QModelIndex TDataSetGrid::StartNewRow(int AColumn)
{
    // Stays false when a suspended action list runs nothing or when the append fails. It is
    // captured by reference, so the action has to finish before RunAction returns.
    bool started = false;
    RunAction([this, &started] {
        if (!FDataSet || !FDataSet->Active())
            return;
        FDataSet->Append();
        started = FDataSet->State() == dsInsert;
    });
    UpdateNavigator();
    if (!started)
        return {};
    // Invalid when the find text hides the new record; the view then opens no editor.
    const QModelIndex cell = ShownIndex(FDataSet->RecNo(), AColumn);
    if (cell.isValid() && FView->currentIndex() != cell)
        FView->setCurrentIndex(cell);
    return cell;
}

void TDataSetGrid::NewItemRowReached(const QModelIndex& ACurrent)
{
    // Leaving a row for the new-item row posts it, as moving to another row does; the dataset stays on it.
    if (!FNewItemRow->IsNewItemRow(ACurrent) || !FDataSet || !FDataSet->Active() || !FDataSet->IsEditing())
        return;
    // Taken before the post, since a reset during it makes the index invalid.
    const int column = ACurrent.column();
    RunAction([this] { FDataSet->Post(); });
    // A post that orders the rows anew resets them, and the view's cell with them.
    if (!FNewItemRow->IsNewItemRow(FView->currentIndex()))
        if (const QModelIndex cell = FNewItemRow->NewItemRowCell(column); cell.isValid())
            FView->setCurrentIndex(cell);
}

// Moves the dataset, not the view; the cursor sync brings the view along. Rows out of range are
// ignored, so the callers need not check for an empty grid or for its ends.
void TDataSetGrid::MoveToShownRow(int AShownRow)
{
    if (!FDataSet || !FDataSet->Active() || AShownRow < 0 || AShownRow >= FProxy->rowCount())
        return;
    const QModelIndex source = FProxy->mapToSource(FProxy->index(AShownRow, 0));
    // Record numbers start at 1, model rows at 0.
    if (source.isValid())
        FDataSet->SetRecNo(source.row() + 1);
}

void TDataSetGrid::First() { MoveToShownRow(0); }

void TDataSetGrid::Prior()
{
    // Position 4 is row 3, so the row before it is 2, position - 2.
    if (const int position = ShownPosition(); position > 1)
        MoveToShownRow(position - 2);
}

// The position counts from 1, so it is already the number of the following row: position 4 is row
// 3 and the next is row 4. On the last row it equals the row count and nothing moves.
void TDataSetGrid::Next() { MoveToShownRow(ShownPosition()); }

// An empty grid gives -1, which MoveToShownRow ignores.
void TDataSetGrid::Last() { MoveToShownRow(FProxy->rowCount() - 1); }

void TDataSetGrid::InsertRow()
{
    if (!FDataSet || !FDataSet->Active())
        return;
    FDataSet->Append();
    // A new row gets the focus of its first shown cell that the user can change, so that what is typed at
    // once goes into it (a read-only first cell would drop it without a word); else of its first shown cell.
    FView->setFocus();
    const auto toFirstCell = [this] {
        const QModelIndex current = FView->currentIndex();
        if (!current.isValid())
            return;
        const QHeaderView* header = FView->horizontalHeader();
        int column = -1;
        // Goes through the columns as the user sees them and stops at the first editable one; the
        // first shown one is kept in case none is.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (FView->isColumnHidden(logical))
                continue;
            if (column < 0)
                column = logical;
            if (current.sibling(current.row(), logical).flags() & Qt::ItemIsEditable) {
                column = logical;
                break;
            }
        }
        if (column >= 0 && current.column() != column)
            FView->setCurrentIndex(current.sibling(current.row(), column));
    };
    toFirstCell();
    // Done a second time once control is back in the event loop, in case something queued
    // meanwhile moved the current cell. With the grid as context, the call is dropped if the grid
    // is destroyed first.
    QTimer::singleShot(0, this, toFirstCell);
}

void TDataSetGrid::DeleteRow()
{
    if (!FDataSet || !FDataSet->Active())
        return;
    // A row still being inserted is not in the dataset's stored rows yet, so it is cancelled and
    // not deleted.
    if (FDataSet->State() == dsInsert) {
        FDataSet->Cancel();
        return;
    }
    if (!FDataSet->IsEmpty())
        FDataSet->Delete();
}

void TDataSetGrid::EditRow()
{
    if (FDataSet && FDataSet->Active() && !FDataSet->IsEmpty())
        FDataSet->Edit();
}

void TDataSetGrid::PostRow()
{
    if (FDataSet && FDataSet->Active())
        FDataSet->Post();
}

void TDataSetGrid::CancelRow()
{
    if (FDataSet && FDataSet->Active())
        FDataSet->Cancel();
}

bool TDataSetGrid::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Down and Up in the find panel move the current row among the rows it lets through.
    if (AWatched == FFindPanel && AEvent->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(AEvent);
        // While a row is being edited the keys are left to the line editor, so they do not move
        // the dataset off that row.
        if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && key->modifiers() == Qt::NoModifier && FDataSet
            && FDataSet->Active() && !FDataSet->IsEditing())
        {
            RunAction([this, down = key->key() == Qt::Key_Down] {
                // A cursor on a row the find text hides starts from the first row shown.
                if (ShownPosition() == 0)
                    First();
                else if (down)
                    Next();
                else
                    Prior();
            });
            return true;
        }
    }
    // Tested before the other keys, and for cell editors too, so that an editor does not get
    // Insert or Ctrl+Delete first.
    if (AEvent->type() == QEvent::KeyPress && (AWatched == FView || IsCellEditor(AWatched))
        && RowKeyPressed(*static_cast<QKeyEvent*>(AEvent)))
        return true;
    if (AWatched == FView && AEvent->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(AEvent);
        // Reached only while the view itself has the focus, as an open editor gets its own keys. A
        // grid that does not edit lets Enter through to the window.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && FOptions.EnterMovesToNextCell
            && FView->editTriggers() != QAbstractItemView::NoEditTriggers)
        {
            MoveToNextCell();
            // The key is used up even when there is no further cell, so Enter on the last one does
            // not reach the window's default button.
            return true;
        }
        // Esc that no cell editor took back takes back the row being inserted, as the navigator's Cancelar
        // does (the window would otherwise cancel the whole record).
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && FDataSet && FDataSet->Active()
            && FDataSet->State() == dsInsert)
        {
            RunAction([this] { CancelRow(); });
            return true;
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

// Editors are children of the viewport, which leaves out the headers and the scroll bars. A null
// object, as when nothing has the focus, gives false.
bool TDataSetGrid::IsCellEditor(QObject* AObject) const
{
    auto* widget = qobject_cast<QWidget*>(AObject);
    return widget && widget != FView && FView->viewport()->isAncestorOf(widget);
}

// Returns true for its two keys even when the grid offers no such action, so they do nothing else
// in the view or in an editor.
bool TDataSetGrid::RowKeyPressed(const QKeyEvent& AKey)
{
    // Insert adds a row as the navigator's Inserir does; Ctrl+Delete deletes the current one as its Excluir
    // does (without a question), where the navigator offers them.
    TButton button = TDataSetGridOptions::nbInsert;
    if (AKey.key() == Qt::Key_Delete && AKey.modifiers() == Qt::ControlModifier)
        button = TDataSetGridOptions::nbDelete;
    else if (AKey.key() != Qt::Key_Insert || AKey.modifiers() != Qt::NoModifier)
        return false;
    // A cell's editor closes first, its value going to its cell, as a click on the navigator closes it.
    if (IsCellEditor(QApplication::focusWidget()))
        FView->setFocus();
    // Looked up after the editor has closed, since the value committed there can change which
    // actions are enabled.
    QAction* action = NavigatorAction(button);
    if ((FOptions.Buttons & button) && !FOptions.ReadOnly && action && action->isEnabled())
        action->trigger();
    return true;
}

void TDataSetGrid::MoveToNextCell()
{
    // The cast holds because BuildView makes no other kind of view. Without a further cell the
    // target is invalid and the current one stays.
    if (const QModelIndex next = static_cast<TDataSetGridView*>(FView)->EnterTarget(); next.isValid())
        FView->setCurrentIndex(next);
}
