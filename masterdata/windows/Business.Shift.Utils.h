#pragma once

class QComboBox;
class TDataSet;

// The shift pick lists: every shift, inactive ones included (the job-resource window shows the links to
// inactive shifts struck out and narrows its drop-down itself). Filled in a background task that empties
// the target in its start step and fills it in its success step, both on the UI thread.
class TShiftUtils
{
public:
    TShiftUtils() = delete;

    // One row per shift, fields matched by name (Id, Title, Inactive, ...).
    static void DrawShiftList(TDataSet* ADataSet);
    // The shifts' titles as the combo's items, sorted, with incremental filtering; the text typed in the
    // combo meanwhile is kept.
    static void DrawShiftList(QComboBox* AComboProperties);
};
