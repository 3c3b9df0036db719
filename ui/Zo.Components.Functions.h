#pragma once

#include <functional>

class QAbstractButton;
class QAbstractItemView;
class QAction;
class QLabel;
class QWidget;

// Helpers over widgets shared by the window bases and the windows.
class TComponentFunctions
{
public:
    using TEditorCommitter = std::function<void(QWidget* AEditor)>;

    TComponentFunctions() = delete;

    // Commits what the focused editor holds but has not yet posted to its field, so a save or a cancel
    // sees it: through the focused editor's field link, or through a committer installed in its place.
    // An error while committing is not swallowed: it reaches the caller (and stops the save).
    static void PerformCtrlLostFocus();
    static void SetFocusedEditorCommitter(TEditorCommitter ACommitter);

    // A picture that only shows: centred, scaled in proportion, no border, no focus, no context menu.
    static void SetImageReadOnlyProps(QLabel* AImageComp);

    // Grid defaults: the Tab key moves from cell to cell.
    static void SetGridTableViewDefaultProps(QAbstractItemView* AGridTableViewComp);

    // Binds a push button to an action: its click triggers the action, and it follows the action's
    // text, tool tip, enabled state and visibility.
    static void BindButtonToAction(QAbstractButton* AButton, QAction* AAction);
};
