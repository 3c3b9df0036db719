#pragma once

#include <QTableView>

#include <functional>

// The grid's view: in a grid that edits, Tab and Shift+Tab (and Enter, through the grid) go from one cell the
// user can change to the next, over read-only and calculated ones (text typed in a read-only cell would be
// lost without a word), from a row's last one on to the next row's first, and from the last row to the
// new-item row; never round from the last row to the first (nor back), where what is typed next would go
// over another row's value: past the ends the focus leaves the grid. Typing into the new-item row (or F2, or
// a double click) starts a row of the dataset first, and the editor opens on that row.
class TDataSetGridView : public QTableView
{
public:
    using QTableView::QTableView;

    std::function<bool(const QModelIndex&)> IsNewItemRow;
    // Starts a row of the dataset from the new-item row: the cell of that row in the column, or none.
    std::function<QModelIndex(int AColumn)> StartNewRow;
    // Told of each cell editor as it opens.
    std::function<void(QWidget* AEditor)> EditorOpened;

    // The cell Enter goes to: the one Tab goes to, but never back round to the first row from the last cell.
    QModelIndex EnterTarget();

protected:
    void commitData(QWidget* AEditor) override;
    // Tab or Enter in a cell editor whose next cell is the new-item row closes the editor there and opens
    // none on the new-item row: it starts no row until the user types into it.
    void closeEditor(QWidget* AEditor, QAbstractItemDelegate::EndEditHint AHint) override;
    bool edit(const QModelIndex& AIndex, EditTrigger ATrigger, QEvent* AEvent) override;
    QModelIndex moveCursor(CursorAction AAction, Qt::KeyboardModifiers AModifiers) override;

private:
    bool Opened(const QModelIndex& AIndex, bool AEditing);
    // Ctrl+Home and Ctrl+End (in a list, Home and End) go to the first and the last row, in a grid that edits
    // to its first and last shown cell; the last row is the last of the dataset's rows, not the new-item row.
    QModelIndex EndRow(bool AFirst, Qt::KeyboardModifiers AModifiers) const;
    static bool Changeable(const QModelIndex& AIndex);
    // The shown cell after (or before) AFrom in the order the user sees the columns, on to the next (or
    // previous) shown row; none past the first or the last row.
    QModelIndex Step(const QModelIndex& AFrom, bool AForward) const;
};
