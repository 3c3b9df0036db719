/*
 * Holds the navigation menu as a constant table and turns it, on first use, into one shared list
 * of entries with Qt strings. Lookups by action name and the list of group captions both walk that
 * list, so the order of the rows is the order of the menu. Adding or moving an entry means editing
 * the table alone.
 */
#include "Business.System.MainMenu.Entries.h"

#include <QStringList>

namespace {

// Plain character pointers keep the row a literal type, so the table can be constexpr; QString
// members would not allow that.
struct TEntryRow
{
    const char* Group;
    const char* Caption;
    const char* ActionName;
    const char* ClassName;
    TMainMenuOpenKind Kind;
    bool NeedsCostRight;
    bool AlignBottom;
};

constexpr auto Search = TMainMenuOpenKind::Search;
constexpr auto Window = TMainMenuOpenKind::Window;

// The navigation menu: group, caption (none for a group that acts on a click), action, window class, how
// it opens, whether it needs the cost right, whether the group stands at the bottom.
constexpr TEntryRow MenuRows[] = {
    {"Produção", "Ordens de produção", "acProdOrd", "TProdOrdSearchForm", Search, false, false},
    {"Produção", "Gerenciamento da produção", "acProductionManagement", "TProductionManagementMainForm", Window, false,
     false},
    {"Produção", "Gerenciamento de apontamentos", "acTimesheetManagement", "TTimesheetManagementMainForm", Window,
     false, false},
    {"Cadastros", "Parceiros de negócio", "acPartner", "TPartnerSearchForm", Search, false, false},
    {"Cadastros", "Colaboradores", "acEmployees", "TEmployeeSearchForm", Search, true, false},
    {"Cadastros", "Tipos de serviço", "acJobType", "TJobTypeSearchForm", Search, false, false},
    {"Cadastros", "Custo hora", "acHourCostTable", "THourCostTableSearchForm", Search, true, false},
    {"Cadastros", "Turnos de produção", "acShift", "TShiftSearchForm", Search, false, false},
    {"Cadastros", "Recursos de trabalho", "acJobResource", "TJobResourceSearchForm", Search, false, false},
    {"Cadastros", "Motivos de parada", "acJobDowntime", "TJobDowntimeSearchForm", Search, false, false},
    {"Cadastros", "Máscara de operações", "acOperationMask", "TOperationMaskSearchForm", Search, false, false},
    {"Dashboard", "", "nbgDashboard", "TDashboardMainForm", Window, true, false},
    {"Follow up", "", "nbgProductionLiveTracking", "TProductionLiveTrackingMainForm", Window, false, false},
    {"Empresa", "", "nbgEnterprise", "TEnterpriseMainForm", Window, true, true},
    {"Sobre", "", "nbgAbout", "TSystemReleaseForm", Window, false, true},
};

} // namespace

const QList<TSystemMainMenuEntry>& TSystemMainMenuEntries::Entries()
{
    // Built once, at the first call, and not changed afterwards. Callers may therefore keep
    // pointers to its entries until the program ends, as the main window does in its action
    // handlers.
    static const QList<TSystemMainMenuEntry> entries = [] {
        QList<TSystemMainMenuEntry> result;
        // Groups and captions hold accented letters and are read as UTF-8; action and class names
        // are plain ASCII, for which Latin-1 is enough.
        for (const TEntryRow& row : MenuRows)
            result.append({QString::fromUtf8(row.Group), QString::fromUtf8(row.Caption),
                           QString::fromLatin1(row.ActionName), QString::fromLatin1(row.ClassName), row.Kind,
                           row.NeedsCostRight, row.AlignBottom});
        return result;
    }();
    return entries;
}

const TSystemMainMenuEntry* TSystemMainMenuEntries::FindByAction(const QString& AActionName)
{
    // The comparison is case-sensitive and the first match wins, so action names must be unique in
    // the table.
    for (const TSystemMainMenuEntry& entry : Entries())
        if (entry.ActionName == AActionName)
            return &entry;
    return nullptr;
}

QStringList TSystemMainMenuEntries::Groups()
{
    QStringList groups;
    // A group takes its place from its first row, and later rows of the same group add nothing:
    // the fifteen rows give six captions, from "Produção" to "Sobre".
    for (const TSystemMainMenuEntry& entry : Entries())
        if (!groups.contains(entry.Group))
            groups.append(entry.Group);
    return groups;
}
