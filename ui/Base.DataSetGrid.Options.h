#pragma once

#include <QAbstractItemView>
#include <QHash>
#include <QIcon>
#include <QString>

#include <functional>

// What a grid shows and allows; a window chooses these and never assembles a view of its own.
struct TDataSetGridOptions
{
    // The navigator's record buttons, by mask.
    enum TButton {
        nbFirst = 0x001,
        nbPrior = 0x002,
        nbNext = 0x004,
        nbLast = 0x008,
        nbInsert = 0x010,
        nbDelete = 0x020,
        nbEdit = 0x040,
        nbPost = 0x080,
        nbCancel = 0x100,
        nbMoves = nbPrior | nbNext,
        nbAllMoves = nbFirst | nbPrior | nbNext | nbLast,
        nbEditing = nbInsert | nbDelete | nbEdit | nbPost | nbCancel,
        nbDefault = nbMoves | nbEditing,
        nbAll = nbAllMoves | nbEditing
    };
    enum class TFindPanel {
        Shown,   // always there
        Compact, // shown only while it holds text or has the focus (Ctrl+F shows it)
        Hidden
    };
    enum class TFindScope { AllColumns, VisibleColumns };
    // The navigator's information text from the position of the current row among the rows the view shows
    // (0 when it shows none of them) and their count; by default "Registro X de Y" while the dataset is open.
    using TInfoText = std::function<QString(bool AActive, int APosition, int ACount)>;

    int Buttons = nbDefault;
    // Captions (also the buttons' hints) and icons that replace the standard ones, by button.
    QHash<int, QString> Captions;
    QHash<int, QIcon> Icons;
    bool ShowInfo = true;
    // The information panel on the left of the buttons (else on their right).
    bool InfoFirst = false;
    TInfoText InfoText;
    TFindPanel FindPanel = TFindPanel::Shown;
    // Only what the user sees is found: a hidden column (an Id) is searched only when asked for.
    TFindScope FindScope = TFindScope::VisibleColumns;
    // A click on a column's header orders the rows by its values, ascending, then descending at the next
    // click, with the indicator in the header. Grids whose rows keep a fixed order leave it off.
    bool Sortable = false;
    // No cell is edited and the editing buttons do not show.
    bool ReadOnly = false;
    QAbstractItemView::EditTriggers EditTriggers =
        QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed;
    // In a grid that edits, Enter moves to the cell Tab moves to (the next one the user can change, on to the
    // next row), and stays on the last one.
    bool EnterMovesToNextCell = true;
    // The row indicator (the vertical header) shows.
    bool RowIndicator = false;
    // Columns are fitted to their contents whenever the columns are applied (before the given widths).
    bool FitColumnsToContents = false;
    // The header's context menu shows and hides the columns that may be customised; columns can be moved.
    bool ColumnMenu = false;
    QString ViewObjectName = QStringLiteral("View");

    static QString DefaultInfoText(bool AActive, int APosition, int ACount);
};
