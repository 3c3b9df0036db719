/*
 * Shows a dataset through a chain of table model, find proxy and view, with a navigator below that
 * acts on the dataset itself. A cursor sync object links the dataset's current row with the view's
 * selection. Signals of the dataset, the find text and the two setters lead to UpdateNavigator,
 * which works out the state of the record buttons and the information text afresh from the
 * dataset. The button handlers run inside TDialogs::Protect, and the model and the sync object
 * report their errors through OnError.
 */
#include "MasterData.Grid.h"

#include "Zo.Dialogs.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// std::current_exception is null outside a handler, so this must be called while the exception is
// still being handled. That is why the OnError callbacks can ignore their argument.
void HandleCurrentException() { TDialogs::HandleException(std::current_exception()); }

// A click on the current cell opens no editor: the view would wait to tell it from a double click, and a
// key typed meanwhile would be taken as a search for the row that begins with it, so that the typing landed
// in that row. Typing, a double click and the edit key open the editor at once.
QAbstractItemView::EditTriggers MasterDataGridEditTriggers()
{
    return QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed;
}
} // namespace

QList<TDataSetColumn> GridColumns(const QStringList& AFieldNames)
{
    QList<TDataSetColumn> columns;
    for (const QString& name : AFieldNames)
        columns.append({name, QString(), false});
    return columns;
}

TMasterDataGrid::TMasterDataGrid(TDataSet* ADataSet, const QList<TDataSetColumn>& AColumns, QWidget* AParent)
    : QWidget(AParent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    FFindPanel = new QLineEdit(this);
    FFindPanel->setObjectName(QStringLiteral("FindPanel"));
    FFindPanel->setPlaceholderText(QStringLiteral("Pesquisar..."));
    FFindPanel->setClearButtonEnabled(true);
    layout->addWidget(FFindPanel);

    FModel = new TDataSetTableModel(ADataSet, this);
    FModel->SetColumns(AColumns);
    FModel->OnError = [](const std::exception&) { HandleCurrentException(); };
    FFind = new QSortFilterProxyModel(this);
    FFind->setSourceModel(FModel);
    FFind->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // Column -1 makes the proxy match the text against every column of the model.
    FFind->setFilterKeyColumn(-1);

    FView = new QTableView(this);
    FView->setObjectName(QStringLiteral("grdView"));
    FView->setModel(FFind);
    FView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FView->setSelectionMode(QAbstractItemView::SingleSelection);
    FView->setSortingEnabled(false);
    FView->verticalHeader()->setDefaultSectionSize(22);
    FView->verticalHeader()->hide();
    FView->horizontalHeader()->setStretchLastSection(true);
    FView->setEditTriggers(MasterDataGridEditTriggers());
    layout->addWidget(FView, 1);
    FView->installEventFilter(this);
    // The view gets the selection model used here from setModel, so the sync object has to be
    // created after that call; setting another model later would leave it on the old selection.
    auto* sync = new TDataSetCursorSync(FModel, FView->selectionModel(), this);
    sync->OnError = [](const std::exception&) { HandleCurrentException(); };

    FNavigator = new QWidget(this);
    FNavigator->setObjectName(QStringLiteral("Navigator"));
    auto* navigator = new QHBoxLayout(FNavigator);
    navigator->setContentsMargins(0, 0, 0, 0);
    navigator->setSpacing(1);
    layout->addWidget(FNavigator);

    // Captures nothing, so each handler can keep its own copy after the constructor has returned.
    const auto run = [](const std::function<void()>& AWork) { TDialogs::Protect(AWork); };
    QToolButton* button = AddButton(nbPrior, style()->standardIcon(QStyle::SP_ArrowUp), QStringLiteral("Anterior"));
    connect(button, &QToolButton::clicked, this, [this, run] { run([this] { DataSet()->Prior(); }); });
    button = AddButton(nbNext, style()->standardIcon(QStyle::SP_ArrowDown), QString::fromUtf8("Próximo"));
    connect(button, &QToolButton::clicked, this, [this, run] { run([this] { DataSet()->Next(); }); });
    button = AddButton(nbInsert, style()->standardIcon(QStyle::SP_FileDialogNewFolder), QStringLiteral("Inserir"));
    connect(button, &QToolButton::clicked, this, [this, run] { run([this] { InsertRow(); }); });
    button = AddButton(nbDelete, style()->standardIcon(QStyle::SP_TrashIcon), QStringLiteral("Excluir"));
    connect(button, &QToolButton::clicked, this, [this, run] { run([this] { DeleteRow(); }); });
    button = AddButton(nbEdit, style()->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Editar"));
    connect(button, &QToolButton::clicked, this, [this, run] { run([this] { DataSet()->Edit(); }); });
    button = AddButton(nbPost, style()->standardIcon(QStyle::SP_DialogApplyButton), QStringLiteral("Gravar"));
    connect(button, &QToolButton::clicked, this, [this, run] { run([this] { DataSet()->Post(); }); });
    button = AddButton(nbCancel, style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancelar"));
    connect(button, &QToolButton::clicked, this, [this, run] { run([this] { DataSet()->Cancel(); }); });
    FInfo = new QLabel(FNavigator);
    FInfo->setObjectName(QStringLiteral("NavigatorInfo"));
    // Added only after the record buttons, because AddButton appends at the end of the layout.
    // AddCustomButton relies on this spacing standing directly before the information label.
    navigator->addSpacing(6);
    navigator->addWidget(FInfo);
    navigator->addStretch();

    // The find panel matches its text literally (never as a pattern).
    connect(FFindPanel, &QLineEdit::textChanged, this, [this](const QString& AText) {
        FFind->setFilterFixedString(AText);
        UpdateNavigator();
    });
    // With a null dataset there is nothing to listen to; the call below still sets the buttons,
    // all of them disabled.
    if (ADataSet) {
        connect(ADataSet, &TDataSet::CurrentChanged, this, [this] { UpdateNavigator(); });
        connect(ADataSet, &TDataSet::DataSetChanged, this, [this] { UpdateNavigator(); });
        connect(ADataSet, &TDataSet::StateChanged, this, [this] { UpdateNavigator(); });
        connect(ADataSet, &TDataSet::RowInserted, this, [this] { UpdateNavigator(); });
        connect(ADataSet, &TDataSet::RowRemoved, this, [this] { UpdateNavigator(); });
    }
    UpdateNavigator();
}

TDataSet* TMasterDataGrid::DataSet() const { return FModel->DataSet(); }

QToolButton* TMasterDataGrid::AddButton(TNavigatorButton AButton, const QIcon& AIcon, const QString& AHint)
{
    auto* button = new QToolButton(FNavigator);
    button->setIcon(AIcon);
    button->setToolTip(AHint);
    button->setAutoRaise(true);
    FNavigator->layout()->addWidget(button);
    // Being on this list puts a button under the control of UpdateNavigator and makes it reachable
    // through NavigatorButton.
    FButtons.append({AButton, button});
    return button;
}

QToolButton* TMasterDataGrid::NavigatorButton(TNavigatorButton AButton) const
{
    for (const auto& entry : FButtons)
        if (entry.first == AButton)
            return entry.second;
    return nullptr;
}

// The button is not put on the FButtons list, so the button mask, the read-only flag and the
// record state leave it alone. Its caller connects it.
QToolButton* TMasterDataGrid::AddCustomButton(const QIcon& AIcon, const QString& AHint)
{
    auto* button = new QToolButton(FNavigator);
    button->setIcon(AIcon);
    button->setToolTip(AHint);
    button->setAutoRaise(true);
    // After the record buttons, before the information panel.
    auto* layout = static_cast<QHBoxLayout*>(FNavigator->layout());
    // The place before the label is held by the spacing, and the button is inserted in front of
    // that. With seven record buttons at 0 to 6, the spacing is at 7 and the label at 8, so the
    // first custom button goes to 7; the label moves to 9, and a second one goes to 8, after the
    // first.
    layout->insertWidget(layout->indexOf(FInfo) - 1, button);
    return button;
}

void TMasterDataGrid::SetNavigatorButtons(int AButtons)
{
    FShownButtons = AButtons;
    UpdateNavigator();
}

// Works on two sides: the view stops opening editors, and UpdateNavigator hides the editing
// buttons. Switching it off restores the same edit triggers that the constructor set.
void TMasterDataGrid::SetReadOnly(bool AValue)
{
    FReadOnly = AValue;
    FView->setEditTriggers(AValue ? QAbstractItemView::NoEditTriggers : MasterDataGridEditTriggers());
    UpdateNavigator();
}

void TMasterDataGrid::InsertRow()
{
    TDataSet* dataSet = DataSet();
    if (!dataSet || !dataSet->Active())
        return;
    dataSet->Append();
    // A new row gets the focus of its first shown cell.
    FView->setFocus();
    // Put off until control returns to the event loop, so that the view's current index is read
    // after the work of Append is over. The grid is the timer's context, so nothing runs if it is
    // destroyed before then.
    QTimer::singleShot(0, this, [this] {
        const QModelIndex current = FView->currentIndex();
        int column = 0;
        // Stops at the first column that is not hidden: with column 0 hidden, the focus goes to
        // column 1.
        while (column < FFind->columnCount() && FView->isColumnHidden(column))
            ++column;
        if (current.isValid())
            FView->setCurrentIndex(current.sibling(current.row(), column));
    });
}

void TMasterDataGrid::DeleteRow()
{
    TDataSet* dataSet = DataSet();
    if (!dataSet || !dataSet->Active())
        return;
    // A row still being inserted is given up with Cancel instead of being deleted.
    if (dataSet->State() == dsInsert) {
        dataSet->Cancel();
        return;
    }
    if (!dataSet->IsEmpty())
        dataSet->Delete();
}

void TMasterDataGrid::UpdateNavigator()
{
    TDataSet* dataSet = DataSet();
    const bool active = dataSet && dataSet->Active();
    // Position and count come from the dataset, not from the find proxy, so rows that the find
    // text hides are still counted.
    const int count = active ? dataSet->RecordCount() : 0;
    const int position = active ? dataSet->RecNo() : 0;
    const bool editing = active && dataSet->IsEditing();
    for (const auto& entry : FButtons) {
        const bool editingButton = (entry.first & nbEditing) != 0;
        // Read-only wins over the mask: an editing button stays hidden even if SetNavigatorButtons
        // asks for it, while the two movement buttons follow the mask alone.
        entry.second->setVisible((FShownButtons & entry.first) != 0 && !(FReadOnly && editingButton));
        bool enabled = active;
        switch (entry.first) {
        case nbPrior:
            // At row 1 of 5 only Next is enabled, at row 5 only Prior, and in between both are. An
            // inactive dataset gives 0 of 0 and neither.
            enabled = active && position > 1;
            break;
        case nbNext:
            enabled = active && position < count;
            break;
        case nbDelete:
        case nbEdit:
            // Delete stays available during an edit, since DeleteRow also cancels an insertion;
            // Edit makes no sense then and goes off.
            enabled = active && count > 0 && (entry.first == nbDelete || !editing);
            break;
        case nbPost:
        case nbCancel:
            enabled = editing;
            break;
        // Insert comes here and needs nothing more than an active dataset.
        default:
            break;
        }
        entry.second->setEnabled(enabled);
    }
    FInfo->setText(count == 0 ? QString() : QStringLiteral("Registro %1 de %2").arg(position).arg(count));
}

bool TMasterDataGrid::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // The filter sits on the view alone, so it sees the keys that are sent to the view itself.
    // Both the main Enter key and the one on the keypad count.
    if (AWatched == FView && FEnterMovesToNextCell && AEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(AEvent)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            MoveToNextCell();
            // Returning true keeps the key from the view, which would otherwise handle it as well.
            return true;
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

// Rows and columns are those of the find proxy, so rows filtered out are never visited. With
// columns 0 to 2 and column 1 hidden, Enter goes from column 0 to 2, and from there to column 0 of
// the next row.
void TMasterDataGrid::MoveToNextCell()
{
    const QModelIndex current = FView->currentIndex();
    if (!current.isValid())
        return;
    int row = current.row();
    int column = current.column() + 1;
    while (column < FFind->columnCount() && FView->isColumnHidden(column))
        ++column;
    if (column >= FFind->columnCount()) {
        // On the last cell of the last row the focus stays where it is; no row is appended.
        if (row + 1 >= FFind->rowCount())
            return;
        ++row;
        column = 0;
        while (column < FFind->columnCount() && FView->isColumnHidden(column))
            ++column;
    }
    FView->setCurrentIndex(FFind->index(row, column));
}
