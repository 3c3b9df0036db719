#pragma once

#include "Base.DialogForm.h"

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;
class TDataSet;

// "Copiar intervalos para": copies the intervals of one weekday (the source, known by its dataset's tag)
// to the days checked. The source day's box is hidden and never a target. For each target, Monday to
// Sunday, a pending edit is cancelled, every row deleted, and a copy of each source row inserted with its
// two times only (the new rows get their own Id, Slug and shift link).
class TShiftDialogForm : public TBaseDialogForm
{
    Q_OBJECT

public:
    TShiftDialogForm(TDataSet* ASourceDataSet, TDataSet* AMonDataSet, TDataSet* ATueDataSet, TDataSet* AWedDataSet,
                     TDataSet* AThuDataSet, TDataSet* AFriDataSet, TDataSet* ASatDataSet, TDataSet* ASunDataSet);
    VW_CLASS_NAME("TShiftDialogForm")

    QLabel* lblTitle() const { return FTitle; }
    // The boxes of Monday (0) to Sunday (6).
    QCheckBox* ctDay(int AIndex) const { return FDays.at(std::size_t(AIndex)); }
    QPushButton* btSelectAll() const { return FSelectAll; }
    QPushButton* btUnselectAll() const { return FUnselectAll; }

    void acSelectAllExecute();
    void acUnselectAllExecute();
    // "&Copiar": the copy, then the dialog closes with OK.
    void acCopyExecute();

private:
    void CopyTo(TDataSet* ATarget);

    TDataSet* FSource;
    std::array<TDataSet*, 7> FDataSets{};
    std::array<QCheckBox*, 7> FDays{};
    QLabel* FTitle = nullptr;
    QPushButton* FSelectAll = nullptr;
    QPushButton* FUnselectAll = nullptr;
};
