#pragma once

#include "Business.MainDto.MultiRecord.BaseForm.h"

#include <array>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class TShiftScheduleFrame;

// The production shift window ("Turnos de produção"): title, efficiency in percent (above 0, at most 100;
// a new shift starts at 100) and the productive intervals of each weekday in seven frames, Monday to
// Thursday in the first row and Friday to Sunday in the second. Each day's list is a nested dataset whose
// tag is the day's number (1 Monday ... 7 Sunday), ordered by start time; the change set carries all seven.
// Intervals are not checked: overlaps, a finish before its start and empty times are stored as entered.
class TShiftMainForm : public TMainDtoMultiRecordBaseForm
{
    Q_OBJECT

public:
    explicit TShiftMainForm(QWidget* AOwner = nullptr);
    VW_CLASS_NAME("TShiftMainForm")

    QLineEdit* ctTitle() const { return FTitle; }
    QDoubleSpinBox* ctEfficiency() const { return FEfficiency; }
    QLabel* imgHint() const { return FHint; }
    // The day lists and frames of Monday (0) to Sunday (6).
    TObjectDataSet* odsSchedule(int ADay) const { return FSchedules.at(std::size_t(ADay)); }
    TShiftScheduleFrame* frmSchedule(int ADay) const { return FFrames.at(std::size_t(ADay)); }

    // What "Copiar para..." of a frame runs: the copy dialog over the day lists, shown modally and freed.
    void CopySchedules(TDataSet* ASourceDataSet);

protected:
    void FormCreate() override;
    void DoAfterNew() override;
    void showEvent(QShowEvent* AEvent) override;

private:
    QLineEdit* FTitle = nullptr;
    QDoubleSpinBox* FEfficiency = nullptr;
    QLabel* FHint = nullptr;
    std::array<QWidget*, 7> FDayPanels{};
    std::array<TObjectDataSet*, 7> FSchedules{};
    std::array<TShiftScheduleFrame*, 7> FFrames{};
};
