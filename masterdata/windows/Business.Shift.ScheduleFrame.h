#pragma once

#include "Base.Frame.h"

#include <functional>

class QAction;
class QLabel;
class QMenu;
class TDataSet;
class TDataSetGrid;

// What "Copiar para..." of a weekday frame runs, with the day's dataset.
using TShiftScheduleCopyProc = std::function<void(TDataSet* ADataSet)>;

// The intervals of one weekday of a shift: the day's caption over a grid of start and finish times (hours
// and minutes, an empty time shown as "00:00"), listed by start time. The navigator keeps the editing
// buttons and adds "Opções" with "Copiar para..." and "Limpar". The day is the dataset's tag (1 Monday ...
// 7 Sunday).
class TShiftScheduleFrame : public TBaseFrame
{
    Q_OBJECT

public:
    TShiftScheduleFrame(QWidget* AOwner, TDataSet* ADataset, TShiftScheduleCopyProc ACopyProc);
    VW_CLASS_NAME("TShiftScheduleFrame")

    TDataSet* DataSet() const { return FDataSet; }
    QLabel* lblTitle() const { return FTitle; }
    TDataSetGrid* grdSchedules() const { return FGrid; }
    QMenu* popOptions() const { return FOptions; }
    QAction* acCopyTo() const { return FCopyTo; }
    QAction* acClear() const { return FClear; }

    // "Copiar para...": the copy procedure with the day's dataset, when the day has rows.
    void acCopyToExecute();
    // "Limpar": every row of the day deleted.
    void acClearExecute();

private:
    TDataSet* FDataSet;
    TShiftScheduleCopyProc FCopyProc;
    QLabel* FTitle = nullptr;
    TDataSetGrid* FGrid = nullptr;
    QMenu* FOptions = nullptr;
    QAction* FCopyTo = nullptr;
    QAction* FClear = nullptr;
};
