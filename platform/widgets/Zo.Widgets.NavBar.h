#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

class QAction;
class QPushButton;
class QVBoxLayout;

// A navigation bar of the hamburger kind: a column of groups on the left of a window that is either
// collapsed (only the groups' icons) or expanded (icons, captions and the groups' entries).
//
// A group either holds entries (actions shown as flat buttons under its header; while the bar is
// collapsed a click on the header pops the entries up in a menu, the "hamburger popup") or acts on a
// click itself (its header triggers the group's action). Groups added with AAlignBottom stand at the
// bottom of the bar, after a stretch.
//
// By keys: the groups and entries are in the window's Tab chain (a click never focuses them); Enter or Space
// presses one, Down and Up move among them, Right opens a group's entries (in the popup while collapsed).
//
// Visibility follows the actions: an entry shows only while its action is visible, a group with entries
// only while one of them is, and a clickable group only while its action is visible and it is not hidden
// by SetGroupVisible.
class TNavBar : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int barWidth READ BarWidth WRITE SetBarWidth)

public:
    explicit TNavBar(QWidget* AParent = nullptr);

    void SetWidths(int ACollapsedWidth, int AExpandedWidth);
    int CollapsedWidth() const { return FCollapsedWidth; }
    int ExpandedWidth() const { return FExpandedWidth; }
    // The width change is animated over this time while the bar is shown (0: at once).
    void SetAnimationTime(int AMilliseconds) { FAnimationTime = AMilliseconds; }

    // A new group; its index.
    int AddGroup(const QString& ACaption, const QIcon& AIcon, bool AAlignBottom = false,
                 const QString& AObjectName = {});
    // An entry of a group (the bar does not own the action).
    void AddItem(int AGroup, QAction* AAction, const QString& AObjectName = {});
    // The action a click on a group without entries triggers.
    void SetGroupAction(int AGroup, QAction* AAction);
    void SetGroupVisible(int AGroup, bool AVisible);
    // Whether the group shows (its own flag and its actions).
    bool IsGroupShown(int AGroup) const;
    int GroupCount() const { return static_cast<int>(FGroups.size()); }
    QPushButton* GroupButton(int AGroup) const;
    // The button of an entry; null when the action is no entry of the bar.
    QPushButton* ItemButton(const QAction* AAction) const;
    // Every group's header and its entries' buttons, top to bottom (the groups at the bottom last): the
    // order Tab and the arrows go through them.
    QList<QPushButton*> Buttons() const;

    bool IsExpanded() const { return FExpanded; }
    void SetExpanded(bool AExpanded);
    void Toggle() { SetExpanded(!FExpanded); }
    // Closes the hamburger popup when it is open.
    void ClosePopup();
    QMenu* Popup() const { return FPopup; }

    // The colour behind the groups (the skin's); the captions take white or black to stand out on it.
    void SetBackgroundColor(const QColor& AColor);

    int BarWidth() const { return width(); }
    void SetBarWidth(int AWidth);

signals:
    void ExpandedChanged(bool AExpanded);

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    struct TGroup
    {
        QPushButton* Header = nullptr;
        QWidget* ItemsPanel = nullptr;
        QList<QPointer<QAction>> Items;
        QList<QPushButton*> ItemButtons;
        QPointer<QAction> Action;
        QString Caption;
        bool Visible = true;
        bool Open = true;
        bool Bottom = false;
    };

    void GroupClicked(int AGroup);
    void UpdateGroups();
    void UpdateCaptions();
    void UpdateStyle();

    QList<TGroup> FGroups;
    QVBoxLayout* FTop = nullptr;
    QVBoxLayout* FBottom = nullptr;
    QPointer<QMenu> FPopup;
    QPropertyAnimation FAnimation;
    QColor FBackground;
    int FCollapsedWidth = 54;
    int FExpandedWidth = 250;
    int FAnimationTime = 150;
    bool FExpanded = false;
    bool FUpdating = false;
};
