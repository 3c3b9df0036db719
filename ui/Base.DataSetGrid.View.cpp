#include "Base.DataSetGrid.View.h"

#include <QEvent>
#include <QHeaderView>
#include <QPointer>

namespace {

// Holds back the deletion that an editor is given while its value is committed, until the commit is over:
// the model may wait for a lookup there in an event loop of its own, where a deletion the editor was given
// (the rows reset meanwhile) would run while the view still uses the editor.
class TEditorDeletionGuard : public QObject
{
public:
    explicit TEditorDeletionGuard(QWidget* AEditor) : FEditor(AEditor)
    {
        if (AEditor)
            AEditor->installEventFilter(this);
    }
    ~TEditorDeletionGuard() override
    {
        if (!FEditor)
            return;
        FEditor->removeEventFilter(this);
        if (FHeld)
            FEditor->deleteLater();
    }
    TEditorDeletionGuard(const TEditorDeletionGuard&) = delete;
    TEditorDeletionGuard& operator=(const TEditorDeletionGuard&) = delete;

protected:
    bool eventFilter(QObject*, QEvent* AEvent) override
    {
        if (AEvent->type() != QEvent::DeferredDelete)
            return false;
        FHeld = true;
        return true;
    }

private:
    QPointer<QWidget> FEditor;
    bool FHeld = false;
};
} // namespace

QModelIndex TDataSetGridView::EnterTarget()
{
    const QModelIndex current = currentIndex();
    const QModelIndex next = current.isValid() ? moveCursor(MoveNext, Qt::NoModifier) : QModelIndex();
    if (!next.isValid())
        return {};
    const QHeaderView* header = horizontalHeader();
    const bool ahead =
        next.row() > current.row()
        || (next.row() == current.row() && header->visualIndex(next.column()) > header->visualIndex(current.column()));
    return ahead ? next : QModelIndex();
}

void TDataSetGridView::commitData(QWidget* AEditor)
{
    const TEditorDeletionGuard guard(AEditor);
    QTableView::commitData(AEditor);
}

void TDataSetGridView::closeEditor(QWidget* AEditor, QAbstractItemDelegate::EndEditHint AHint)
{
    if (IsNewItemRow
        && (AHint == QAbstractItemDelegate::EditNextItem || AHint == QAbstractItemDelegate::EditPreviousItem))
        if (const QModelIndex target =
                moveCursor(AHint == QAbstractItemDelegate::EditNextItem ? MoveNext : MovePrevious, Qt::NoModifier);
            IsNewItemRow(target))
        {
            QTableView::closeEditor(AEditor, QAbstractItemDelegate::NoHint);
            setCurrentIndex(target);
            return;
        }
    QTableView::closeEditor(AEditor, AHint);
}

bool TDataSetGridView::edit(const QModelIndex& AIndex, EditTrigger ATrigger, QEvent* AEvent)
{
    if (!IsNewItemRow || !IsNewItemRow(AIndex))
        return Opened(AIndex, QTableView::edit(AIndex, ATrigger, AEvent));
    // Arriving at the new-item row (Tab, a click) starts nothing; what the user types there does.
    if (ATrigger == AllEditTriggers || !(editTriggers() & ATrigger) || !(AIndex.flags() & Qt::ItemIsEditable)
        || !StartNewRow)
        return false;
    const QModelIndex row = StartNewRow(AIndex.column());
    return row.isValid() && Opened(row, QTableView::edit(row, ATrigger, AEvent));
}

bool TDataSetGridView::Opened(const QModelIndex& AIndex, bool AEditing)
{
    if (QWidget* editor = AEditing && EditorOpened ? indexWidget(AIndex) : nullptr)
        EditorOpened(editor);
    return AEditing;
}

QModelIndex TDataSetGridView::moveCursor(CursorAction AAction, Qt::KeyboardModifiers AModifiers)
{
    // The dataset puts the current index on its row's first cell, which may be a hidden column (an
    // Id): from there the plain view moves nowhere. The keys move from the row's first shown cell.
    if (const QModelIndex current = currentIndex(); current.isValid() && isColumnHidden(current.column()))
        for (int visual = 0; visual < horizontalHeader()->count(); ++visual)
            if (const int column = horizontalHeader()->logicalIndex(visual); !isColumnHidden(column)) {
                selectionModel()->setCurrentIndex(model()->index(current.row(), column), QItemSelectionModel::NoUpdate);
                break;
            }
    if (AAction == MoveHome || AAction == MoveEnd)
        if (const QModelIndex end = EndRow(AAction == MoveHome, AModifiers); end.isValid())
            return end;
    if ((AAction != MoveNext && AAction != MovePrevious) || editTriggers() == NoEditTriggers)
        return QTableView::moveCursor(AAction, AModifiers);
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return QTableView::moveCursor(AAction, AModifiers);
    // Whether a cell can change depends on its column only: a row and a half of steps finds one or none.
    QModelIndex index = current;
    for (int steps = 2 * model()->columnCount() + 1; steps > 0; --steps) {
        index = Step(index, AAction == MoveNext);
        if (!index.isValid() || Changeable(index))
            return index;
    }
    return {};
}

QModelIndex TDataSetGridView::EndRow(bool AFirst, Qt::KeyboardModifiers AModifiers) const
{
    const bool list = editTriggers() == NoEditTriggers;
    if (!list && !(AModifiers & Qt::ControlModifier))
        return {};
    int row = -1;
    for (int r = 0; r < model()->rowCount(); ++r) {
        const int at = AFirst ? r : model()->rowCount() - 1 - r;
        if (!isRowHidden(at) && !(IsNewItemRow && IsNewItemRow(model()->index(at, 0)))) {
            row = at;
            break;
        }
    }
    if (row < 0)
        return {};
    const QHeaderView* header = horizontalHeader();
    int column = currentIndex().isValid() ? currentIndex().column() : -1;
    if (!list || column < 0 || isColumnHidden(column)) {
        column = -1;
        for (int v = 0; v < header->count() && column < 0; ++v)
            if (const int at = header->logicalIndex(AFirst || list ? v : header->count() - 1 - v); !isColumnHidden(at))
                column = at;
    }
    return column < 0 ? QModelIndex() : model()->index(row, column);
}

bool TDataSetGridView::Changeable(const QModelIndex& AIndex)
{
    return AIndex.isValid() && (AIndex.flags() & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
}

QModelIndex TDataSetGridView::Step(const QModelIndex& AFrom, bool AForward) const
{
    const QHeaderView* header = horizontalHeader();
    const int rows = model()->rowCount();
    const int columns = model()->columnCount();
    int row = AFrom.row();
    int visual = header->visualIndex(AFrom.column());
    for (int steps = rows * columns; steps > 0; --steps) {
        visual += AForward ? 1 : -1;
        if (visual >= columns) {
            visual = 0;
            ++row;
        } else if (visual < 0) {
            visual = columns - 1;
            --row;
        }
        if (row < 0 || row >= rows)
            return {};
        const int column = header->logicalIndex(visual);
        if (!isColumnHidden(column) && !isRowHidden(row))
            return model()->index(row, column);
    }
    return {};
}
