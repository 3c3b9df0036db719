/*
 * Drives a Qt user interface from a test as a user would: it finds shown controls by object name
 * or caption, sends them mouse and key events through QTest, and reads back what they display. An
 * action typically goes from a lookup through IsUsable() and DriverActivate() to the event itself.
 * Menus and modal windows may run an event loop of their own that holds up the caller, so a
 * polling timer is started before they open and does its work from inside that loop. Failed
 * lookups give null, -1 or an invalid index and failed actions give false, often with a warning.
 */
#include "TestSupport.UiDriver.h"

#include "Base.DataSetGrid.h"

#include "Zo.DataSet.Model.h"
#include "Zo.Widgets.NavBar.h"

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTabBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

// A caption as the user reads it: without the "&" that marks a shortcut letter, without a closing colon.
QString DriverCaption(const QString& AText)
{
    QString text;
    text.reserve(AText.size());
    for (qsizetype i = 0; i < AText.size(); ++i) {
        if (AText.at(i) == QLatin1Char('&')) {
            // A doubled "&" stands for one literal "&", and a single one is dropped: "Save &&
            // &Close:" becomes "Save & Close:" here and "Save & Close" once the colon is cut
            // below.
            if (i + 1 < AText.size() && AText.at(i + 1) == QLatin1Char('&'))
                text.append(AText.at(++i));
            continue;
        }
        text.append(AText.at(i));
    }
    // Trimmed before the colon is looked for, so "Name: " loses it, and again afterwards, so "Name
    // :" leaves no trailing space.
    text = text.trimmed();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

// isVisible() is also false when a parent is hidden, so a control on a tab page that is not in
// front does not count as shown.
bool DriverShows(const QWidget* AWidget) { return AWidget && AWidget->isVisible(); }

// Layouts as the screen shows them: a toolbar shows or hides its buttons only when it lays itself out
// again (no timer or queued call runs here).
void DriverSettleLayouts() { QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); }

bool DriverButtonMatches(const QAbstractButton* AButton, const QString& ACaption)
{
    // ACaption must already have gone through DriverCaption(), as the callers do once before their
    // loops. The tool tip lets a button that shows just an icon be found by its hint.
    if (DriverCaption(AButton->text()) == ACaption || DriverCaption(AButton->toolTip()) == ACaption)
        return true;
    if (auto* tool = qobject_cast<const QToolButton*>(AButton); tool && tool->defaultAction())
        return DriverCaption(tool->defaultAction()->text()) == ACaption;
    return false;
}

// Brings the control's window to the front, so that clicks and keys reach it as they would a user's.
void DriverActivate(QWidget* AControl)
{
    QWidget* window = AControl->window();
    if (QApplication::activeWindow() == window)
        return;
    window->activateWindow();
    window->raise();
    (void)QTest::qWaitForWindowActive(window, 1000);
    // The offscreen platform cannot wait for an activation (it answers once the window is exposed), and it
    // may still deliver an older one first: the application is told at once, as a window manager would.
    if (QApplication::activeWindow() != window)
        QApplication::setActiveWindow(window);
}

// Where a key goes: an open pop-up (a completer's list, a calendar) takes the keys, as its grab of the
// keyboard makes it under a window manager (the completer hands Tab and typed text on to its editor).
// The offscreen platform gives the activation back to no window when a pop-up closes: the hidden pop-up
// stays the active window, and a Tab then moves no focus; a window manager gives it back to the window
// under the pop-up, as this does.
QWidget* DriverKeyTarget()
{
    // The control focused inside the pop-up comes first; a pop-up without one takes the key
    // itself.
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    QWidget* focus = QApplication::focusWidget();
    QWidget* active = QApplication::activeWindow();
    if (focus && active && active != focus->window() && !active->isVisible()) {
        QApplication::setActiveWindow(focus->window());
        focus = QApplication::focusWidget();
    }
    // With no control focused, the active window itself takes the keys, as the window system gives them.
    return focus ? focus : active;
}

QPoint DriverCentre(const QWidget* AControl) { return AControl->rect().center(); }

// The warning of a wait that gave up, with the time it waited: a wait ends as soon as its state is there, so
// only a fault (or a machine far slower than any loaded one) reaches its deadline.
void DriverGaveUp(const char* AWhat, int AWaitedMs)
{
    qWarning().noquote() << "TUiDriver:" << AWhat << QStringLiteral("(waited %1 ms)").arg(AWaitedMs);
}

// The table model under a view's chain of proxies; null when it is no dataset model.
const TDataSetTableModel* DriverSourceModel(const QAbstractItemModel* AModel, QList<const QAbstractProxyModel*>& AChain)
{
    const QAbstractItemModel* model = AModel;
    while (auto* proxy = qobject_cast<const QAbstractProxyModel*>(model)) {
        // The chain is filled from the view towards the table, so mapping a table index to the
        // view has to walk it backwards.
        AChain.append(proxy);
        model = proxy->sourceModel();
    }
    return qobject_cast<const TDataSetTableModel*>(model);
}

Qt::Key DriverKeyOf(QChar AChar)
{
    if (AChar == QLatin1Char('\n'))
        return Qt::Key_Return;
    if (AChar == QLatin1Char('\t'))
        return Qt::Key_Tab;
    // Qt's key codes for Latin-1 characters equal the code of the upper-case letter: "a" gives
    // 0x41, Key_A, and "ç" gives 0xC7, Key_Ccedilla. A character whose upper case lies above 0xFF
    // has no such code and is sent as Key_unknown; its text still travels with the event.
    const char16_t upper = AChar.toUpper().unicode();
    return upper <= 0xff ? static_cast<Qt::Key>(upper) : Qt::Key_unknown;
}

} // namespace

// ---- Finding

QWidget* TUiDriver::Find(QWidget* ARoot, const QString& ANameOrCaption)
{
    // The passes run from the most exact to the loosest: object name, the buddy of a label with
    // that caption, a button, then a group box title. An object name therefore wins over an equal
    // caption elsewhere in the window. Hidden matches are skipped, so a name used on several pages
    // finds the one on show.
    if (!ARoot)
        return nullptr;
    DriverSettleLayouts();
    const QList<QWidget*> widgets = ARoot->findChildren<QWidget*>();
    for (QWidget* widget : widgets)
        if (widget->objectName() == ANameOrCaption && DriverShows(widget))
            return widget;
    const QString caption = DriverCaption(ANameOrCaption);
    for (QWidget* widget : widgets) {
        if (!DriverShows(widget))
            continue;
        // The label is what carries the caption, but its buddy, the field beside it, is what the
        // caller wants to act on. Both must be shown.
        if (auto* label = qobject_cast<QLabel*>(widget);
            label && label->buddy() && DriverShows(label->buddy()) && DriverCaption(label->text()) == caption)
            return label->buddy();
    }
    if (QAbstractButton* button = Button(ARoot, ANameOrCaption))
        return button;
    for (QWidget* widget : widgets)
        if (auto* group = qobject_cast<QGroupBox*>(widget);
            group && DriverShows(group) && DriverCaption(group->title()) == caption)
            return group;
    qWarning().noquote() << "TUiDriver: no shown control" << ANameOrCaption << "under"
                         << ARoot->metaObject()->className() << ARoot->objectName();
    return nullptr;
}

QAbstractButton* TUiDriver::Button(QWidget* ARoot, const QString& ANameOrCaption)
{
    // Gives null without a warning when nothing fits, which lets Find() go on to the group boxes
    // and do the warning itself.
    if (!ARoot)
        return nullptr;
    DriverSettleLayouts();
    const QList<QAbstractButton*> buttons = ARoot->findChildren<QAbstractButton*>();
    // A pass of its own for object names, so that a button whose caption happens to match but
    // comes earlier in the tree does not win.
    for (QAbstractButton* button : buttons)
        if (button->objectName() == ANameOrCaption && DriverShows(button))
            return button;
    const QString caption = DriverCaption(ANameOrCaption);
    for (QAbstractButton* button : buttons)
        if (DriverShows(button) && DriverButtonMatches(button, caption))
            return button;
    return nullptr;
}

QWidget* TUiDriver::ModalWindow() { return QApplication::activeModalWidget(); }

QWidget* TUiDriver::Focused() { return QApplication::focusWidget(); }

// ---- Acting

bool TUiDriver::IsUsable(QWidget* AControl)
{
    // Null gives false, so callers can hand over the result of a lookup without testing it first.
    return AControl && AControl->isVisible() && AControl->isEnabled() && AControl->window()->isEnabled();
}

bool TUiDriver::Click(QWidget* AControl)
{
    if (!IsUsable(AControl)) {
        qWarning().noquote() << "TUiDriver: cannot click"
                             << (AControl ? AControl->objectName() + QLatin1Char(' ') + Text(AControl)
                                          : QStringLiteral("a missing control"));
        return false;
    }
    // Activation comes before the event because a click in a window that is not active may leave
    // the keyboard focus elsewhere, and later typing follows the focus. True means that the click
    // was sent, not that the control did something with it.
    DriverActivate(AControl);
    QTest::mouseClick(AControl, Qt::LeftButton, Qt::NoModifier, DriverCentre(AControl));
    return true;
}

bool TUiDriver::Click(QWidget* ARoot, const QString& ANameOrCaption) { return Click(Find(ARoot, ANameOrCaption)); }

bool TUiDriver::DoubleClick(QWidget* AControl)
{
    if (!IsUsable(AControl))
        return false;
    DriverActivate(AControl);
    QTest::mouseDClick(AControl, Qt::LeftButton, Qt::NoModifier, DriverCentre(AControl));
    return true;
}

namespace {

// Runs AOpen (what pops a menu up) and, from inside the menu's own run, AChoose on the menu, which answers
// whether it found the entry (the menu is closed when it did not).
bool DriverChooseInMenu(const std::function<bool()>& AOpen, const std::function<bool(QMenu&)>& AChoose)
{
    // The timer has to be running before AOpen: a menu run with exec() keeps AOpen from returning
    // until it closes, and its event loop is then the place where the timer can still fire. The
    // handler works on these locals by reference, which holds because the timer is declared after
    // "chosen" and is destroyed before it.
    bool chosen = false;
    QTimer watch;
    watch.setInterval(10);
    const QDeadlineTimer deadline(TUiDriver::DeadlineMs);
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) {
            // Stopping the watch is also what ends the waiting loop below, so a menu that does not
            // come cannot hang the test.
            if (deadline.hasExpired()) {
                watch.stop();
                DriverGaveUp("no menu popped up", TUiDriver::DeadlineMs);
            }
            return;
        }
        // Stopped before AChoose, since the clicks and keys sent there may process events, and
        // another tick would choose a second time in the same menu.
        watch.stop();
        chosen = AChoose(*menu);
        // A menu left open would keep its own event loop, and with it AOpen, from returning.
        if (!chosen)
            menu->close();
    });
    watch.start();
    // What pops its menu up at once returns when the menu has closed; what pops it up later leaves the watch
    // running.
    if (!AOpen())
        return false;
    while (watch.isActive())
        QTest::qWait(10);
    return chosen;
}

bool DriverIsEntry(const QAction* AAction, const QString& ACaption)
{
    // Hidden and disabled entries do not count, as a user could not choose them either.
    return AAction && AAction->isVisible() && AAction->isEnabled() && DriverCaption(AAction->text()) == ACaption;
}

} // namespace

bool TUiDriver::ChooseFromMenu(QWidget* AButton, const QString& AEntry)
{
    if (!IsUsable(AButton)) {
        qWarning().noquote() << "TUiDriver: cannot open the menu of"
                             << (AButton ? AButton->objectName() : QStringLiteral("a missing button"));
        return false;
    }
    // Normalised once here because DriverIsEntry() compares with it as it stands.
    const QString caption = DriverCaption(AEntry);
    return DriverChooseInMenu(
        [AButton] { return Click(AButton); },
        [&](QMenu& AMenu) {
            for (QAction* action : AMenu.actions()) {
                if (DriverIsEntry(action, caption)) {
                    // The click goes to the middle of the entry's rectangle in the menu's own
                    // coordinates, as an action is no widget that could be clicked itself.
                    QTest::mouseClick(&AMenu, Qt::LeftButton, Qt::NoModifier, AMenu.actionGeometry(action).center());
                    return true;
                }
            }
            qWarning().noquote() << "TUiDriver: no entry" << AEntry << "in the menu of" << AButton->objectName();
            return false;
        });
}

bool TUiDriver::ChooseFromMenuByKeys(Qt::Key AKey, Qt::KeyboardModifiers AModifiers, const QString& AEntry)
{
    const QString caption = DriverCaption(AEntry);
    return DriverChooseInMenu([&] { return Press(AKey, AModifiers); },
                              [&](QMenu& AMenu) {
                                  // The active entry is tested before each Down, so one that the
                                  // menu has already selected on opening is taken without moving.
                                  // With three actions the test runs after 0, 1, 2 and 3 presses,
                                  // enough to reach the last one when nothing was selected at
                                  // first.
                                  for (qsizetype downs = 0; downs <= AMenu.actions().size(); ++downs) {
                                      if (DriverIsEntry(AMenu.activeAction(), caption)) {
                                          QTest::keyClick(&AMenu, Qt::Key_Return);
                                          return true;
                                      }
                                      QTest::keyClick(&AMenu, Qt::Key_Down);
                                  }
                                  qWarning().noquote() << "TUiDriver: Down did not reach the entry" << AEntry;
                                  return false;
                              });
}

bool TUiDriver::ClickTab(QWidget* ARoot, const QString& ATabText)
{
    if (!ARoot)
        return false;
    const QString caption = DriverCaption(ATabText);
    // Searches the shown tab bars under the root and takes the first matching tab, so with the
    // same tab text on two bars the earlier one in the tree is clicked. The tabs are painted by
    // the bar and are not widgets, hence the click at a rectangle within it.
    for (QTabBar* bar : ARoot->findChildren<QTabBar*>()) {
        if (!DriverShows(bar))
            continue;
        for (int i = 0; i < bar->count(); ++i) {
            if (bar->isTabVisible(i) && DriverCaption(bar->tabText(i)) == caption) {
                DriverActivate(bar);
                QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
                return true;
            }
        }
    }
    return false;
}

bool TUiDriver::Type(const QString& AText)
{
    if (!TypeQuickly(AText))
        return false;
    // The target is looked up after the typing, because the text itself may have moved the focus,
    // with a Tab for instance. If it is now the find panel of a grid, the wait lets the rows be
    // filtered before the test reads them.
    QWidget* focus = DriverKeyTarget();
    // Climbs from the focused control to the grids around it; a focused control that is no find
    // panel runs through to the plain true below.
    for (QWidget* widget = focus; widget; widget = widget->parentWidget())
        if (auto* grid = qobject_cast<TDataSetGrid*>(widget); grid && grid->FindPanel() == focus)
            return SettleFind(grid);
    return true;
}

bool TUiDriver::SettleFind(QWidget* ARoot)
{
    if (!ARoot)
        return false;
    const auto pending = [ARoot] {
        // The grids are collected afresh on each call, so no pointer to one is kept across the
        // waits, in which events may delete it. findChildren() leaves out the root, which is why a
        // root that is itself a grid is added.
        QList<TDataSetGrid*> grids = ARoot->findChildren<TDataSetGrid*>();
        if (auto* grid = qobject_cast<TDataSetGrid*>(ARoot))
            grids.append(grid);
        for (const TDataSetGrid* grid : std::as_const(grids))
            if (grid->FindPending())
                return true;
        return false;
    };
    // A limit of its own, 20 seconds, in place of DeadlineMs. When no filter is pending the loop
    // is skipped and the call returns at once.
    const QDeadlineTimer deadline(20000);
    while (pending()) {
        if (deadline.hasExpired()) {
            qWarning().noquote() << "TUiDriver: a find panel did not filter its rows in time";
            return false;
        }
        QTest::qWait(10);
    }
    return true;
}

bool TUiDriver::TypeQuickly(const QString& AText)
{
    for (const QChar ch : AText) {
        // Asked again for each character, since a key can move the focus or open a pop-up: in
        // "a\tb" the "b" goes to the control that the Tab reached. If the focus is lost midway,
        // the characters before it have already been delivered.
        QWidget* focus = DriverKeyTarget();
        if (!focus) {
            qWarning().noquote() << "TUiDriver: nothing has the focus to type" << AText;
            return false;
        }
        QTest::sendKeyEvent(QTest::Click, focus, DriverKeyOf(ch), QString(ch), Qt::NoModifier);
    }
    return true;
}

bool TUiDriver::Press(Qt::Key AKey, Qt::KeyboardModifiers AModifiers)
{
    QWidget* focus = DriverKeyTarget();
    if (!focus) {
        qWarning().noquote() << "TUiDriver: nothing has the focus for a key";
        return false;
    }
    QTest::keyClick(focus, AKey, AModifiers);
    return true;
}

bool TUiDriver::RunModal(const std::function<void()>& AOpen, const std::function<void(QWidget*)>& AInside,
                         int ATimeoutMs)
{
    // Remembers the modal window that is already open, so a call made from inside a dialog waits
    // for the next one and does not mistake the current dialog for it. A QPointer turns null if
    // that window is deleted meanwhile.
    const QPointer<QWidget> before = QApplication::activeModalWidget();
    bool ran = false;
    bool leftOpen = false;
    QPointer<QWidget> inside;
    QTimer watch;
    watch.setInterval(10);
    // Its modal run ends once AInside has returned to it and what AInside set going (a search, a save, the
    // window that a chosen row opens) has closed it, which a loaded machine may take seconds to do. A window
    // still shown when the whole wait is over was left open, and would hold the test for ever: it is closed
    // (a window over it is left to close first).
    const int leftOpenMs = std::max(ATimeoutMs, DeadlineMs);
    QDeadlineTimer leftOpenDeadline;
    QTimer leftOpenCheck;
    leftOpenCheck.setInterval(10);
    QObject::connect(&leftOpenCheck, &QTimer::timeout, &leftOpenCheck, [&] {
        // Closed or deleted in the normal way: nothing is left to watch.
        if (!inside || !inside->isVisible()) {
            leftOpenCheck.stop();
            return;
        }
        // While another modal window lies over this one the check keeps polling, even past the
        // deadline, and closes this one once it is the active modal window again.
        if (!leftOpenDeadline.hasExpired() || QApplication::activeModalWidget() != inside)
            return;
        leftOpenCheck.stop();
        leftOpen = true;
        inside->close();
    });
    const QDeadlineTimer deadline(ATimeoutMs);
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // Besides there being no modal window, two cases count as "not yet": the one that was open
        // before the call, and one that is already registered as modal but not yet visible.
        if (!modal || modal == before || !modal->isVisible()) {
            if (deadline.hasExpired())
                watch.stop();
            return;
        }
        // Stopped before AInside runs: its steps wait and process events, and a further tick would
        // start them again on the same window.
        watch.stop();
        ran = true;
        inside = modal;
        AInside(modal);
        // The time starts once AInside has returned, so slow steps inside the window do not use it
        // up. With ATimeoutMs at 500, for example, the window still gets DeadlineMs to close if
        // that is longer.
        leftOpenDeadline.setRemainingTime(leftOpenMs);
        leftOpenCheck.start();
    });
    watch.start();
    AOpen();
    // A modal run ended by AOpen itself, or one that never started: wait no longer than the time.
    while (!ran && watch.isActive())
        QTest::qWait(10);
    watch.stop();
    leftOpenCheck.stop();
    if (!ran)
        DriverGaveUp("no modal window showed", ATimeoutMs);
    if (leftOpen)
        DriverGaveUp("the modal window was left open after the steps inside it had returned, and has been closed",
                     leftOpenMs);
    // A window that had to be closed by force counts as a failure, even though the steps inside it
    // ran.
    return ran && !leftOpen;
}

bool TUiDriver::OpenFromMenu(QWidget* AMainWindow, const QString& AGroup, const QString& AEntry)
{
    TNavBar* bar = AMainWindow ? AMainWindow->findChild<TNavBar*>() : nullptr;
    if (!bar)
        return false;
    int group = -1;
    // A group is known by the tool tip of its button, compared exactly, without the "&" and colon
    // handling of DriverCaption(). The condition on "group" ends the loop at the first match.
    for (int i = 0; i < bar->GroupCount() && group < 0; ++i)
        if (bar->IsGroupShown(i) && bar->GroupButton(i)->toolTip() == AGroup)
            group = i;
    if (group < 0) {
        qWarning().noquote() << "TUiDriver: no shown group" << AGroup << "on the navigation bar";
        return false;
    }
    QPushButton* header = bar->GroupButton(group);
    // Without an entry the group's own button is the target.
    if (AEntry.isEmpty())
        return Click(header);
    const auto entryButton = [&]() -> QPushButton* {
        for (QPushButton* button : bar->findChildren<QPushButton*>())
            if (button->property("navItem").toBool() && DriverShows(button) && button->text() == AEntry)
                return button;
        return nullptr;
    };
    if (bar->IsExpanded()) {
        // The entry is looked for before the header is clicked, so a group that is already open is
        // left as it is. After the header click it is looked up again, as its button may not have
        // been shown before; if it is still missing, Click() warns about the null and gives false.
        if (QPushButton* button = entryButton())
            return Click(button);
        if (!Click(header)) // a closed group opens
            return false;
        return Click(entryButton());
    }
    if (!Click(header))
        return false;
    // A bar that is not expanded offers its entries in a pop-up menu, where they are actions to be
    // clicked by rectangle instead of buttons.
    QMenu* popup = bar->Popup();
    if (!popup || !QTest::qWaitForWindowExposed(popup, DeadlineMs)) {
        DriverGaveUp("the navigation bar's pop-up did not show", DeadlineMs);
        return false;
    }
    for (QAction* action : popup->actions()) {
        if (action->text() == AEntry && action->isVisible() && action->isEnabled()) {
            QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, popup->actionGeometry(action).center());
            return true;
        }
    }
    qWarning().noquote() << "TUiDriver: no entry" << AEntry << "in the group" << AGroup;
    // Closed before giving up, because an open pop-up would take the keys of the steps that
    // follow.
    popup->close();
    return false;
}

bool TUiDriver::OpenByClicks(QWidget* AMainWindow, const QString& AWhere)
{
    // AWhere reads "group/entry>tab", where entry and tab may be left out. For
    // "Sales/Orders>Items" the ">" is at index 12: "Sales/Orders" is opened by the recursive call,
    // and then the tab "Items" is clicked. If the opening fails, no tab is tried.
    if (const qsizetype tab = AWhere.indexOf(QLatin1Char('>')); tab >= 0)
        return OpenByClicks(AMainWindow, AWhere.left(tab)) && ClickTab(AMainWindow, AWhere.mid(tab + 1));
    const qsizetype slash = AWhere.indexOf(QLatin1Char('/'));
    const QString group = slash < 0 ? AWhere : AWhere.left(slash);
    const QString entry = slash < 0 ? QString() : AWhere.mid(slash + 1);
    // The group name "user" is reserved: its entry is a link in the pop-up of the current user and
    // not on the navigation bar.
    if (group != QLatin1String("user"))
        return OpenFromMenu(AMainWindow, group, entry);
    if (!Click(AMainWindow, QStringLiteral("btCurrentUser")))
        return false;
    QWidget* popup = Find(AMainWindow, QStringLiteral("CurrentUserPopup"));
    if (!popup || !QTest::qWaitFor([popup] { return popup->isVisible(); }, DeadlineMs)) {
        DriverGaveUp("the current-user pop-up did not show", DeadlineMs);
        return false;
    }
    auto* link = Find<QLabel>(popup, entry);
    if (!link)
        return false;
    // The link's text, where the label draws it.
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    // A label can be much wider than its text, and a click beside the text would miss the link.
    // The text without tags is measured and placed by the label's alignment: 60 pixels of
    // left-aligned text in a label 200 wide are clicked near x = 30, not at 100.
    const QRect text = QStyle::alignedRect(
        link->layoutDirection(), link->alignment(),
        QSize(link->fontMetrics().horizontalAdvance(link->text().remove(tags)), link->fontMetrics().height()),
        link->contentsRect());
    QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, text.center());
    return true;
}

// ---- Grids

QTableView* TUiDriver::GridView(QWidget* AGrid)
{
    // Accepts a bare table view as well as a widget that contains one; in a widget with several,
    // the first shown view is taken.
    if (auto* view = qobject_cast<QTableView*>(AGrid))
        return view;
    if (!AGrid)
        return nullptr;
    for (QTableView* view : AGrid->findChildren<QTableView*>())
        if (DriverShows(view))
            return view;
    return nullptr;
}

int TUiDriver::GridColumn(QWidget* AGrid, const QString& ACaptionOrField)
{
    QTableView* view = GridView(AGrid);
    if (!view || !view->model())
        return -1;
    const QAbstractItemModel* model = view->model();
    // The caption of a shown column is tried first, then the field name in the dataset. The field
    // name also finds a hidden column, so code that clicks has to test isColumnHidden() itself.
    const QString caption = DriverCaption(ACaptionOrField);
    for (int column = 0; column < model->columnCount(); ++column)
        if (!view->isColumnHidden(column)
            && DriverCaption(model->headerData(column, Qt::Horizontal).toString()) == caption)
            return column;
    QList<const QAbstractProxyModel*> chain;
    const TDataSetTableModel* source = DriverSourceModel(model, chain);
    if (!source)
        return -1;
    const int sourceColumn = source->ColumnOfField(ACaptionOrField);
    if (sourceColumn < 0)
        return -1;
    // Proxies between the view and the table keep their columns (find panel, sort), row 0 may not exist.
    QModelIndex index = source->index(0, sourceColumn);
    // An empty table has no row 0 to map through the proxies, so the table's own column number
    // stands.
    if (!index.isValid())
        return sourceColumn;
    // Goes from the table towards the view. With a view over a sort proxy over a find proxy, the
    // chain is sort, find, and the index must pass find first. If a filter has removed row 0, the
    // index turns invalid and the table's column number is used.
    for (auto it = chain.rbegin(); it != chain.rend() && index.isValid(); ++it)
        index = (*it)->mapFromSource(index);
    return index.isValid() ? index.column() : sourceColumn;
}

bool TUiDriver::OpenFromMenuByKeys(QWidget* AMainWindow, const QString& AGroup, const QString& AEntry)
{
    TNavBar* bar = AMainWindow ? AMainWindow->findChild<TNavBar*>() : nullptr;
    if (!bar)
        return false;
    QPushButton* header = nullptr;
    for (int i = 0; i < bar->GroupCount() && !header; ++i)
        if (bar->IsGroupShown(i) && bar->GroupButton(i)->toolTip() == AGroup)
            header = bar->GroupButton(i);
    if (!header) {
        qWarning().noquote() << "TUiDriver: no shown group" << AGroup << "on the navigation bar";
        return false;
    }
    // Tabs through the window until the group has the focus. The limit of 80 ends the walk when
    // the focus goes round without reaching it.
    for (int tabs = 0; tabs < 80 && Focused() != header; ++tabs)
        if (!Tab())
            return false;
    if (Focused() != header) {
        qWarning().noquote() << "TUiDriver: Tab did not reach the group" << AGroup;
        return false;
    }
    if (AEntry.isEmpty())
        return Enter();
    if (bar->IsExpanded()) {
        // The focus starts on the group's header and moves down one control per press. The name
        // and the "navItem" mark are both needed, since a header could have the same text as an
        // entry.
        for (int downs = 0; downs < 40; ++downs) {
            auto* button = qobject_cast<QPushButton*>(Focused());
            if (button && button->property("navItem").toBool() && button->text() == AEntry)
                return Enter();
            if (!Press(Qt::Key_Down))
                return false;
        }
        qWarning().noquote() << "TUiDriver: Down did not reach the entry" << AEntry;
        return false;
    }
    if (!Enter())
        return false;
    QMenu* popup = bar->Popup();
    if (!popup || !QTest::qWaitForWindowExposed(popup, DeadlineMs)) {
        DriverGaveUp("the navigation bar's pop-up did not show", DeadlineMs);
        return false;
    }
    // The keys go to the pop-up directly, not through Press(), so they reach it whatever holds the
    // focus. The active entry is tested before each Down, and after 40 tries the entry counts as
    // missing.
    for (int downs = 0; downs < 40; ++downs) {
        if (popup->activeAction() && popup->activeAction()->text() == AEntry) {
            QTest::keyClick(popup, Qt::Key_Return);
            return true;
        }
        QTest::keyClick(popup, Qt::Key_Down);
    }
    qWarning().noquote() << "TUiDriver: no entry" << AEntry << "in the group" << AGroup;
    popup->close();
    return false;
}

int TUiDriver::GridRowCount(QWidget* AGrid)
{
    QTableView* view = GridView(AGrid);
    // -1 tells a missing grid or model from a grid without rows, which gives 0.
    if (!view || !view->model())
        return -1;
    // The new-item row of a grid that inserts is no row of its own.
    const int rows = view->model()->rowCount();
    // The new-item row, if there is one, is the last: five model rows with the mark on row 4 count
    // as four. The test for rows > 0 keeps the lookup from asking for row -1.
    const bool newItemRow = rows > 0 && view->model()->index(rows - 1, 0).data(TDataSetGrid::NewItemRowRole).toBool();
    return newItemRow ? rows - 1 : rows;
}

QModelIndex TUiDriver::GridCell(QWidget* AGrid, int ARow, const QString& AColumn)
{
    QTableView* view = GridView(AGrid);
    const int column = GridColumn(AGrid, AColumn);
    if (!view || column < 0) {
        qWarning().noquote() << "TUiDriver: no grid column" << AColumn;
        return {};
    }
    // The row is not checked here, so callers have to test the index with isValid() before they
    // use it.
    return view->model()->index(ARow, column);
}

namespace {

// The delegate's own preparation of a cell for painting, whose text is what the cell shows.
struct TDriverDelegateOption : QStyledItemDelegate
{
    using QStyledItemDelegate::initStyleOption;
};

} // namespace

QString TUiDriver::CellText(QWidget* AGrid, int ARow, const QString& AColumn)
{
    const QModelIndex cell = GridCell(AGrid, ARow, AColumn);
    QTableView* view = GridView(AGrid);
    auto* delegate = view ? qobject_cast<QStyledItemDelegate*>(view->itemDelegateForIndex(cell)) : nullptr;
    // Without a styled delegate the plain display text is used; an invalid cell has no data and
    // reads as an empty string.
    if (!delegate || !cell.isValid())
        return cell.data(Qt::DisplayRole).toString();
    // initStyleOption() is protected in QStyledItemDelegate. The using-declaration in
    // TDriverDelegateOption makes its name accessible, and the member pointer taken through it
    // still belongs to the base class, so it can be called on this delegate. The call is virtual:
    // a delegate that overrides it yields its own text. The view's locale is set because the
    // delegate formats numbers and dates with it.
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.locale = view->locale();
    (delegate->*(&TDriverDelegateOption::initStyleOption))(&option, cell);
    return option.text;
}

QStringList TUiDriver::ColumnTexts(QWidget* AGrid, const QString& AColumn)
{
    QStringList texts;
    // A missing grid counts -1 rows, so its list is empty, just like that of a grid without rows.
    for (int row = 0; row < GridRowCount(AGrid); ++row)
        texts.append(CellText(AGrid, row, AColumn));
    return texts;
}

namespace {

template <typename F>
bool DriverOnCell(QWidget* AGrid, int ARow, const QString& AColumn, F AAct)
{
    // Common part of the cell clicks: AAct gets the viewport and the middle of the cell. The
    // viewport is the widget that receives mouse events in an item view, and visualRect() is given
    // in its coordinates.
    QTableView* view = TUiDriver::GridView(AGrid);
    const QModelIndex cell = TUiDriver::GridCell(AGrid, ARow, AColumn);
    if (!view || !cell.isValid() || !TUiDriver::IsUsable(view) || view->isColumnHidden(cell.column()))
        return false;
    // Must come before visualRect(), which for a cell scrolled out of view gives a place outside
    // the viewport.
    view->scrollTo(cell);
    DriverActivate(view);
    AAct(view->viewport(), view->visualRect(cell).center());
    return true;
}

} // namespace

bool TUiDriver::ClickCell(QWidget* AGrid, int ARow, const QString& AColumn)
{
    return DriverOnCell(AGrid, ARow, AColumn, [](QWidget* AViewport, QPoint APoint) {
        QTest::mouseClick(AViewport, Qt::LeftButton, Qt::NoModifier, APoint);
    });
}

bool TUiDriver::ClickRow(QWidget* AGrid, int ARow)
{
    QTableView* view = GridView(AGrid);
    if (!view || !view->model())
        return false;
    // Clicks the first column that is not hidden, counted in model order. Its header text is
    // handed to ClickCell(), which resolves it to a column again, so of two shown columns with the
    // same caption the first is used.
    for (int column = 0; column < view->model()->columnCount(); ++column)
        if (!view->isColumnHidden(column))
            return ClickCell(AGrid, ARow, view->model()->headerData(column, Qt::Horizontal).toString());
    return false;
}

bool TUiDriver::ClickHeader(QWidget* AGrid, const QString& AColumn)
{
    QTableView* view = GridView(AGrid);
    const int column = GridColumn(AGrid, AColumn);
    if (!view || column < 0 || view->isColumnHidden(column) || !IsUsable(view))
        return false;
    QHeaderView* header = view->horizontalHeader();
    // Row 0 is used just to bring the column into view, and it scrolls the rows to the top as
    // well. In an empty table the index is invalid and nothing scrolls.
    view->scrollTo(view->model()->index(0, column));
    DriverActivate(view);
    // The middle of the section keeps clear of its edges, where a header starts a resize. A
    // section at 120 that is 80 wide, in a header 24 high, is clicked at (160, 20).
    const QPoint point(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                       header->viewport()->height() - 4);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    return true;
}

bool TUiDriver::DoubleClickCell(QWidget* AGrid, int ARow, const QString& AColumn)
{
    return DriverOnCell(AGrid, ARow, AColumn, [](QWidget* AViewport, QPoint APoint) {
        QTest::mouseDClick(AViewport, Qt::LeftButton, Qt::NoModifier, APoint);
    });
}

QAbstractButton* TUiDriver::NavigatorButton(QWidget* AGrid, const QString& ACaption)
{
    if (!AGrid)
        return nullptr;
    DriverSettleLayouts();
    const QString caption = DriverCaption(ACaption);
    // Compares captions and tool tips but not object names, unlike Button(), and warns when
    // nothing fits.
    for (QAbstractButton* button : AGrid->findChildren<QAbstractButton*>())
        if (DriverShows(button) && DriverButtonMatches(button, caption))
            return button;
    qWarning().noquote() << "TUiDriver: no navigator button" << ACaption << "on" << AGrid->objectName();
    return nullptr;
}

bool TUiDriver::ClickNavigator(QWidget* AGrid, const QString& ACaption)
{
    return Click(NavigatorButton(AGrid, ACaption));
}

QString TUiDriver::NavigatorInfo(QWidget* AGrid)
{
    // Found by object name whether shown or not. A missing label and an empty one both give an
    // empty string.
    auto* info = AGrid ? AGrid->findChild<QLabel*>(QStringLiteral("NavigatorInfo")) : nullptr;
    return info ? info->text() : QString();
}

// ---- Reading

QString TUiDriver::Text(QWidget* AControl)
{
    // displayText() is what the field shows, so a password field reads as its mask characters and
    // not as what was typed. A null control fails each cast below and ends as an empty string.
    if (auto* edit = qobject_cast<QLineEdit*>(AControl))
        return edit->displayText();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(AControl))
        return spin->text();
    if (auto* combo = qobject_cast<QComboBox*>(AControl))
        return combo->currentText();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(AControl))
        return plain->toPlainText();
    if (auto* text = qobject_cast<QTextEdit*>(AControl))
        return text->toPlainText();
    // Label, button and group texts come back raw, with "&" marks and any rich-text tags, unlike
    // the captions that the lookups compare.
    if (auto* label = qobject_cast<QLabel*>(AControl))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(AControl))
        return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(AControl))
        return group->title();
    return {};
}

QString TUiDriver::Text(QWidget* ARoot, const QString& ANameOrCaption) { return Text(Find(ARoot, ANameOrCaption)); }

bool TUiDriver::IsChecked(QWidget* AControl)
{
    // False also answers for null and for a control that is neither a button nor a group box, so
    // it does not prove that an unchecked control was found.
    if (auto* button = qobject_cast<QAbstractButton*>(AControl))
        return button->isChecked();
    if (auto* group = qobject_cast<QGroupBox*>(AControl))
        return group->isChecked();
    return false;
}
