#pragma once

#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QTableView;

// Drives windows as a user does: controls are found by object name or by caption, clicked with the mouse
// and typed into with key events sent to the focused control. Finders answer null (and say what they missed
// on the test log) so that a test can QVERIFY them; actions answer whether they could act, so a test
// writes QVERIFY(TUiDriver::Click(...)). Only shown controls are found.
//
// A click that opens a modal window (a search window, a lookup's chooser) returns only when that window
// closes: run such a click inside RunModal, whose second step acts on the modal window from inside its
// modal run.
class TUiDriver
{
public:
    TUiDriver() = delete;

    // How long the driver waits for a state it needs (a modal window, a menu, a pop-up) before it gives up:
    // far above what a step takes on a loaded machine (two busy cores, sanitizers). A wait ends as soon as
    // its state is there, so only a fault costs this time.
    static constexpr int DeadlineMs = 60000;

    // ---- Finding

    // The shown control under ARoot whose object name is ANameOrCaption, else the one whose caption is: the
    // buddy of a label with that text, a button with that text or tool tip (an "&" marks no letter here), a
    // group box with that title. Null when none shows; among several, the first made (pass a narrower root,
    // such as a window's toolbar, when a grid's navigator uses the same names).
    static QWidget* Find(QWidget* ARoot, const QString& ANameOrCaption);
    template <class T>
    static T* Find(QWidget* ARoot, const QString& ANameOrCaption)
    {
        return qobject_cast<T*>(Find(ARoot, ANameOrCaption));
    }
    // The shown button under ARoot with that object name, text or tool tip (toolbar buttons carry their
    // action's text).
    static QAbstractButton* Button(QWidget* ARoot, const QString& ANameOrCaption);
    // The modal window running now (the innermost); null when none.
    static QWidget* ModalWindow();

    // ---- Acting

    // A left click in the middle of the control (its window is activated first). False when the control
    // is missing, hidden or disabled.
    [[nodiscard]] static bool Click(QWidget* AControl);
    [[nodiscard]] static bool Click(QWidget* ARoot, const QString& ANameOrCaption);
    [[nodiscard]] static bool DoubleClick(QWidget* AControl);
    // Clicks a button that pops up a menu (a print or import button) and, from inside the menu's own run,
    // the shown and enabled entry with that text. False when the button cannot be clicked or the menu has
    // no such entry (the menu is then closed).
    [[nodiscard]] static bool ChooseFromMenu(QWidget* AButton, const QString& AEntry);
    // The same by keys: the key (with modifiers) that pops the menu up, sent to the focused control, then from
    // inside the menu's run Down to the entry and Enter.
    [[nodiscard]] static bool ChooseFromMenuByKeys(Qt::Key AKey, Qt::KeyboardModifiers AModifiers,
                                                   const QString& AEntry);
    // Clicks the tab with that text in a tab widget under ARoot.
    [[nodiscard]] static bool ClickTab(QWidget* ARoot, const QString& ATabText);
    // Types the text into whichever control has the focus, one key event per character (the focus may
    // move while typing, as it does for a user). False when nothing has the focus. A grid's find panel typed
    // into then gets its pause, as a user looks at the list once the typing stops (false when the rows were
    // not filtered in time).
    [[nodiscard]] static bool Type(const QString& AText);
    // The same keys without waiting for anything afterwards (a user typing on at once).
    [[nodiscard]] static bool TypeQuickly(const QString& AText);
    // Waits until no grid under ARoot has typed text waiting to filter its rows. False when one still does
    // after a generous time.
    [[nodiscard]] static bool SettleFind(QWidget* ARoot);
    // One key (with modifiers) to the focused control.
    [[nodiscard]] static bool Press(Qt::Key AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier);
    [[nodiscard]] static bool Tab() { return Press(Qt::Key_Tab); }
    [[nodiscard]] static bool BackTab() { return Press(Qt::Key_Backtab, Qt::ShiftModifier); }
    [[nodiscard]] static bool Enter() { return Press(Qt::Key_Return); }
    [[nodiscard]] static bool Escape() { return Press(Qt::Key_Escape); }
    // The control that has the keyboard focus now.
    static QWidget* Focused();

    // Runs AOpen (the click that opens a modal window); once a new modal window shows, AInside acts on it
    // from inside its modal run. False when no modal window showed within ATimeoutMs, or when AInside left
    // it open: still shown DeadlineMs (or ATimeoutMs, when longer) after AInside returned, it is then
    // closed, so that the test goes on.
    [[nodiscard]] static bool RunModal(const std::function<void()>& AOpen, const std::function<void(QWidget*)>& AInside,
                                       int ATimeoutMs = DeadlineMs);

    // Opens an entry of the main window's navigation bar as a user does: the group's header, then the entry
    // (from the pop-up of a collapsed bar, or the entry's button of an expanded one). An empty entry clicks
    // a group that opens its window itself.
    [[nodiscard]] static bool OpenFromMenu(QWidget* AMainWindow, const QString& AGroup, const QString& AEntry = {});
    // The same from one path: "group" or "group/entry" of the navigation bar, or "user/link" for a link of
    // the current-user pop-up (its button clicked, then the link where the label draws its text); a ">tab"
    // after it then clicks the window's tab of that text.
    [[nodiscard]] static bool OpenByClicks(QWidget* AMainWindow, const QString& AWhere);

    // The same by keys alone: Tab until the group's header has the focus, then Enter (an empty entry: the
    // group opens its window); for an entry, Down to it among the group's entries (in the pop-up of a
    // collapsed bar) and Enter.
    [[nodiscard]] static bool OpenFromMenuByKeys(QWidget* AMainWindow, const QString& AGroup,
                                                 const QString& AEntry = {});

    // ---- Grids (AGrid: a grid widget or its table view)

    static QTableView* GridView(QWidget* AGrid);
    // The view's column whose header reads ACaptionOrField, else the column of that field; -1 when none.
    static int GridColumn(QWidget* AGrid, const QString& ACaptionOrField);
    static int GridRowCount(QWidget* AGrid);
    static QModelIndex GridCell(QWidget* AGrid, int ARow, const QString& AColumn);
    // What a cell shows, and a column's texts over the shown rows.
    static QString CellText(QWidget* AGrid, int ARow, const QString& AColumn);
    static QStringList ColumnTexts(QWidget* AGrid, const QString& AColumn);
    // Clicks a cell (scrolled into view first); false for a hidden column.
    [[nodiscard]] static bool ClickCell(QWidget* AGrid, int ARow, const QString& AColumn);
    // Clicks a row in its first shown column.
    [[nodiscard]] static bool ClickRow(QWidget* AGrid, int ARow);
    // Clicks the header of a shown column (in its lower part, under any band over it). False when the grid
    // shows no such column.
    [[nodiscard]] static bool ClickHeader(QWidget* AGrid, const QString& AColumn);
    [[nodiscard]] static bool DoubleClickCell(QWidget* AGrid, int ARow, const QString& AColumn);
    // A navigator button of the grid by its caption or hint ("Inserir", "Excluir", "Cancelar").
    static QAbstractButton* NavigatorButton(QWidget* AGrid, const QString& ACaption);
    [[nodiscard]] static bool ClickNavigator(QWidget* AGrid, const QString& ACaption);
    // The navigator's information panel ("Registro 2 de 5").
    static QString NavigatorInfo(QWidget* AGrid);

    // ---- Reading

    // What a control shows: the display text of a line editor or spin box, the current text of a combo
    // box, the text of a text editor, label or button.
    static QString Text(QWidget* AControl);
    static QString Text(QWidget* ARoot, const QString& ANameOrCaption);
    static bool IsChecked(QWidget* AControl);
    // Whether the control shows and can be used.
    static bool IsUsable(QWidget* AControl);
};
