#pragma once

#include <QList>
#include <QString>

// How the main menu opens the window of an entry.
enum class TMainMenuOpenKind {
    // A modal search window, freed when its modal run ends.
    Search,
    // A window shown by the main window: a tabbed child when its class is one, else a window of its own.
    Window,
};

// One entry of the main window's navigation bar. An entry without a caption is its group itself: the
// group has no entries and opens the window on a click.
struct TSystemMainMenuEntry
{
    QString Group;
    QString Caption;
    // The name of the entry's action (of the group, for a group that acts on a click).
    QString ActionName;
    // The window class, opened through the form registry; an entry whose class is not registered stays
    // hidden.
    QString ClassName;
    TMainMenuOpenKind Kind = TMainMenuOpenKind::Search;
    // Shown only to an employee who manages costs.
    bool NeedsCostRight = false;
    // The group stands at the bottom of the bar.
    bool AlignBottom = false;

    bool IsGroupAction() const { return Caption.isEmpty(); }
};

class TSystemMainMenuEntries
{
public:
    TSystemMainMenuEntries() = delete;

    // Every entry, groups in their order top to bottom, the entries of a group in theirs.
    static const QList<TSystemMainMenuEntry>& Entries();
    // The entry of that action name; null when there is none.
    static const TSystemMainMenuEntry* FindByAction(const QString& AActionName);
    // The group captions in their order.
    static QStringList Groups();
};
