#include "Base.DataSetGrid.h"

#include "Zo.Dialogs.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The sort and filter proxy passes a cell's roles to the dataset model in one call, as the delegates ask
// for them (its own default asks the source once per role).
class TDataSetSortFilterProxy : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void multiData(const QModelIndex& AIndex, QModelRoleDataSpan ARoleDataSpan) const override
    {
        if (QAbstractItemModel* source = sourceModel(); source && AIndex.isValid()) {
            source->multiData(mapToSource(AIndex), ARoleDataSpan);
            return;
        }
        QSortFilterProxyModel::multiData(AIndex, ARoleDataSpan);
    }
};

void HandleError() { TDialogs::HandleException(std::current_exception()); }
} // namespace

TDataSetGrid::TDataSetGrid(TDataSet* ADataSet, const QList<TDataSetColumn>& AColumns, QWidget* AParent)
    : QWidget(AParent), FDataSet(ADataSet), FColumns(AColumns)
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
    FModel->OnError = [](const std::exception&) { HandleError(); };
    FProxy = new TDataSetSortFilterProxy(this);
    FProxy->setSourceModel(FModel);
    FProxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    FProxy->setFilterKeyColumn(-1);
    FProxy->setSortRole(TDataSetTableModel::ValueRole);

    FView = new QTableView(this);
    FView->setObjectName(QStringLiteral("View"));
    FView->setModel(FProxy);
    FView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FView->setSelectionMode(QAbstractItemView::SingleSelection);
    FView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed);
    FView->verticalHeader()->setDefaultSectionSize(22);
    FView->verticalHeader()->hide();
    FView->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(FView, 1);

    // After a reset the column state (hidden columns, sizing modes, delegates, sort) is applied before
    // the cursor row is selected: selecting it has the header lay out its sections, which measures every
    // row of the columns it sizes to their contents. Applied afterwards, it would have the header measure
    // them all again at the next paint.
    connect(FProxy, &QAbstractItemModel::modelReset, this, [this] { ApplyColumnState(); });
    auto* sync = new TDataSetCursorSync(FModel, FView->selectionModel(), this);
    sync->OnError = [](const std::exception&) { HandleError(); };

    FNavigator = new QWidget(this);
    FNavigator->setObjectName(QStringLiteral("Navigator"));
    auto* navigator = new QHBoxLayout(FNavigator);
    navigator->setContentsMargins(0, 0, 0, 0);
    navigator->setSpacing(0);
    FPrior = AddNavigatorAction(QStringLiteral("Anterior"), QStringLiteral("acPrior"), QStyle::SP_ArrowUp,
                                &TDataSetGrid::Prior);
    FNext = AddNavigatorAction(QStringLiteral("Próximo"), QStringLiteral("acNext"), QStyle::SP_ArrowDown,
                               &TDataSetGrid::Next);
    FInsert = AddNavigatorAction(QStringLiteral("Inserir"), QStringLiteral("acInsert"), QStyle::SP_FileIcon,
                                 &TDataSetGrid::InsertRow);
    FDelete = AddNavigatorAction(QStringLiteral("Excluir"), QStringLiteral("acDelete"), QStyle::SP_TrashIcon,
                                 &TDataSetGrid::DeleteRow);
    FEdit = AddNavigatorAction(QStringLiteral("Editar"), QStringLiteral("acEdit"), QStyle::SP_FileDialogDetailedView,
                               &TDataSetGrid::EditRow);
    FPost = AddNavigatorAction(QStringLiteral("Confirmar"), QStringLiteral("acPost"), QStyle::SP_DialogApplyButton,
                               &TDataSetGrid::PostRow);
    FCancel = AddNavigatorAction(QStringLiteral("Cancelar"), QStringLiteral("acCancel"), QStyle::SP_DialogCancelButton,
                                 &TDataSetGrid::CancelRow);
    FInfo = new QLabel(FNavigator);
    FInfo->setObjectName(QStringLiteral("NavigatorInfo"));
    FInfo->setContentsMargins(6, 0, 0, 0);
    navigator->addWidget(FInfo);
    navigator->addStretch();
    layout->addWidget(FNavigator);

    connect(FFindPanel, &QLineEdit::textChanged, this, [this](const QString& AText) {
        FProxy->setFilterFixedString(AText);
        if (FCompactFind)
            FFindPanel->setVisible(!AText.isEmpty() || FFindPanel->hasFocus());
    });
    auto* find = new QShortcut(QKeySequence::Find, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        FFindPanel->show();
        FFindPanel->setFocus();
    });
    connect(FFindPanel, &QLineEdit::editingFinished, this, [this] {
        if (FCompactFind && FFindPanel->text().isEmpty())
            FFindPanel->hide();
    });
    connect(ADataSet, &TDataSet::StateChanged, this, [this] { UpdateNavigator(); });
    connect(ADataSet, &TDataSet::CurrentChanged, this, [this] { UpdateNavigator(); });
    connect(ADataSet, &TDataSet::DataSetChanged, this, [this] { UpdateNavigator(); });
    connect(ADataSet, &TDataSet::RowInserted, this, [this] { UpdateNavigator(); });
    connect(ADataSet, &TDataSet::RowRemoved, this, [this] { UpdateNavigator(); });
    UpdateNavigator();
}

QAction* TDataSetGrid::AddNavigatorAction(const QString& AText, const QString& AName, int AIcon,
                                          void (TDataSetGrid::*AProc)())
{
    auto* action = new QAction(style()->standardIcon(static_cast<QStyle::StandardPixmap>(AIcon)), AText, this);
    action->setObjectName(AName);
    action->setToolTip(AText);
    connect(action, &QAction::triggered, this, [this, AProc] {
        try {
            (this->*AProc)();
        } catch (...) {
            HandleError();
        }
        UpdateNavigator();
    });
    auto* button = new QToolButton(FNavigator);
    button->setObjectName(QStringLiteral("bt") + AName.mid(2));
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    static_cast<QHBoxLayout*>(FNavigator->layout())->addWidget(button);
    return action;
}

int TDataSetGrid::ColumnOf(const QString& AFieldName) const
{
    for (int column = 0; column < FColumns.size(); ++column)
        if (FColumns.at(column).FieldName.compare(AFieldName, Qt::CaseInsensitive) == 0)
            return column;
    return FModel->ColumnOfField(AFieldName);
}

void TDataSetGrid::SetColumnHidden(const QString& AFieldName, bool AHidden)
{
    FHidden.removeAll(AFieldName);
    if (AHidden)
        FHidden.append(AFieldName);
    const int column = ColumnOf(AFieldName);
    if (column >= 0)
        FView->setColumnHidden(column, AHidden);
}

void TDataSetGrid::SetColumnDelegate(const QString& AFieldName, QAbstractItemDelegate* ADelegate)
{
    FDelegates.insert(AFieldName, ADelegate);
    const int column = ColumnOf(AFieldName);
    if (column >= 0)
        FView->setItemDelegateForColumn(column, ADelegate);
}

void TDataSetGrid::SortByField(const QString& AFieldName, Qt::SortOrder AOrder)
{
    FSortField = AFieldName;
    FSortOrder = AOrder;
    FProxy->setDynamicSortFilter(true);
    ApplyColumnState();
}

void TDataSetGrid::SetStretchField(const QString& AFieldName)
{
    FStretchField = AFieldName;
    FView->horizontalHeader()->setStretchLastSection(false);
    ApplyColumnState();
}

void TDataSetGrid::ApplyColumnState()
{
    if (!FStretchField.isEmpty())
        if (const int column = ColumnOf(FStretchField); column >= 0 && column < FProxy->columnCount()) {
            QHeaderView* header = FView->horizontalHeader();
            header->setSectionResizeMode(QHeaderView::ResizeToContents);
            header->setSectionResizeMode(column, QHeaderView::Stretch);
        }
    for (const QString& field : std::as_const(FHidden))
        if (const int column = ColumnOf(field); column >= 0)
            FView->setColumnHidden(column, true);
    for (auto it = FDelegates.cbegin(); it != FDelegates.cend(); ++it)
        if (const int column = ColumnOf(it.key()); column >= 0)
            FView->setItemDelegateForColumn(column, it.value());
    if (!FSortField.isEmpty())
        if (const int column = ColumnOf(FSortField); column >= 0)
            FProxy->sort(column, FSortOrder);
}

void TDataSetGrid::SetStrikeOutField(const QString& AFieldName)
{
    const QString field = AFieldName;
    FModel->RowStyle = [field](const TRowView& ARow, int ARole) -> QVariant {
        if (ARole != Qt::FontRole || !ARow.Value(field).toBool())
            return {};
        QFont font;
        font.setStrikeOut(true);
        return font;
    };
}

void TDataSetGrid::SetCompactFindPanel(bool AValue)
{
    FCompactFind = AValue;
    FFindPanel->setVisible(!AValue || !FFindPanel->text().isEmpty());
}

void TDataSetGrid::SetReadOnly(bool AValue)
{
    FReadOnly = AValue;
    FView->setEditTriggers(AValue ? QAbstractItemView::NoEditTriggers
                                  : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                        | QAbstractItemView::AnyKeyPressed);
    UpdateNavigator();
}

void TDataSetGrid::UpdateNavigator()
{
    const bool active = FDataSet && FDataSet->Active();
    const bool editing = active && FDataSet->IsEditing();
    const int count = active ? FDataSet->RecordCount() : 0;
    const int position = active ? FDataSet->RecNo() : 0;
    FPrior->setEnabled(active && !editing && position > 1);
    FNext->setEnabled(active && !editing && position < count);
    FInsert->setEnabled(active && !FReadOnly);
    FDelete->setEnabled(active && !FReadOnly && count > 0);
    FEdit->setEnabled(active && !FReadOnly && !editing && count > 0);
    FPost->setEnabled(editing && !FReadOnly);
    FCancel->setEnabled(editing && !FReadOnly);
    FInfo->setText(active ? QStringLiteral("Registro %1 de %2").arg(position).arg(count) : QString());
}

void TDataSetGrid::Prior() { FDataSet->Prior(); }

void TDataSetGrid::Next() { FDataSet->Next(); }

void TDataSetGrid::InsertRow()
{
    FDataSet->Append();
    FView->setFocus();
}

void TDataSetGrid::DeleteRow()
{
    if (FDataSet->IsEditing() && FDataSet->State() == dsInsert) {
        FDataSet->Cancel();
        return;
    }
    if (!FDataSet->IsEmpty())
        FDataSet->Delete();
}

void TDataSetGrid::EditRow()
{
    if (!FDataSet->IsEmpty())
        FDataSet->Edit();
}

void TDataSetGrid::PostRow() { FDataSet->Post(); }

void TDataSetGrid::CancelRow() { FDataSet->Cancel(); }
