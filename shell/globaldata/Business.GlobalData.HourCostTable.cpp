#include "Business.GlobalData.HourCostTable.h"

double THourCostTableGlobalDataObserver::GetCostPerHour(int AHourCostTableId, int AJobTypeId) const
{
    const THourCostTableList* tables = Data();
    if (!tables)
        return 0.0;
    for (const THourCostTableDto* table : *tables) {
        // Table id 0 asks for the current table; an item whose own table id is 0 in a table that is not
        // current must not answer for it.
        if (AHourCostTableId == 0 && !table->FCurrent)
            continue;
        for (const THourCostTableItemDto* item : *table->Items()) {
            if (item->FJobTypeId != AJobTypeId)
                continue;
            if (AHourCostTableId == 0 || item->FHourCostTableId == AHourCostTableId)
                return item->FCostPerHour;
        }
    }
    return 0.0;
}
