/*
 * Builds the shift window around seven parallel day lists. The constructor makes a nested dataset
 * and an empty panel for each weekday; FormCreate later puts a schedule frame into each panel,
 * bound to the dataset of the same index. A frame asks for a copy through the callback it is
 * given, which leads to CopySchedules and the copy dialog. The dialog works on the same datasets,
 * so its result is in the window's data without a further step.
 */
#include "Business.Shift.MainForm.h"

#include "Base.FormVocabulary.h"
#include "Business.Shift.DialogForm.h"
#include "Business.Shift.ScheduleFrame.h"
#include "Business.ShiftSchedule.Enums.h"
#include "Zo.Components.Functions.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>

namespace {
// The three arrays run in parallel, Monday first, and are read with the same index as the panels,
// datasets and frames. A change of order has to be made in all of them.
const std::array<const char*, 7> DayLists{"SchedulesMon", "SchedulesTue", "SchedulesWed", "SchedulesThu",
                                          "SchedulesFri", "SchedulesSat", "SchedulesSun"};
const std::array<const char*, 7> DayClasses{"TShiftScheduleMonDto", "TShiftScheduleTueDto", "TShiftScheduleWedDto",
                                            "TShiftScheduleThuDto", "TShiftScheduleFriDto", "TShiftScheduleSatDto",
                                            "TShiftScheduleSunDto"};
const std::array<const char*, 7> DayNames{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// The efficiency as it is stored: whole percents without decimals ("100"), others with theirs ("88,5"),
// with the group separator.
class TShiftEfficiencyEdit : public QDoubleSpinBox
{
public:
    using QDoubleSpinBox::QDoubleSpinBox;

protected:
    // The base class would always print the full number of decimals, "100,000000" with the six set
    // below. The shortest form prints just the digits needed to read the same value back.
    QString textFromValue(double AValue) const override
    {
        return locale().toString(AValue, 'f', QLocale::FloatingPointShortest);
    }
};
} // namespace

TShiftMainForm::TShiftMainForm(QWidget* AOwner) : TMainDtoMultiRecordBaseForm(AOwner)
{
    setWindowTitle(QString::fromUtf8("Turnos de produção"));
    resize(1000, 640);

    odsMaster()->SetObjectClass(QStringLiteral("TShiftDto"));
    odsMaster()->AddFieldDef(QStringLiteral("Title"), ftString, 50);
    odsMaster()->AddFieldDef(QStringLiteral("Efficiency"), ftFloat);
    // One pass per weekday. For day 0 it declares the field "SchedulesMon" and the dataset
    // "odsScheduleMon" of class "TShiftScheduleMonDto", with tag 1.
    for (std::size_t day = 0; day < DayLists.size(); ++day) {
        const QString list = QLatin1String(DayLists.at(day));
        odsMaster()->AddFieldDef(list, ftDataSet);
        TObjectDataSet* schedules =
            NewNestedDataSet(odsMaster(), list, QStringLiteral("odsSchedule%1").arg(QLatin1String(DayNames.at(day))),
                             QLatin1String(DayClasses.at(day)), QStringLiteral("ShiftId"));
        // The copy dialog reads this tag to learn which day it copies from. Counting from 1 keeps
        // 0 free, the number the dialog uses when it has no source.
        schedules->SetTag(int(day) + 1);
        schedules->AddFieldDef(QStringLiteral("ShiftId"), ftInteger);
        TFieldDef start;
        start.Name = QStringLiteral("StartTime");
        start.DataType = ftTime;
        start.DisplayLabel = QString::fromUtf8("Início");
        schedules->AddFieldDef(start);
        // Copying the start definition keeps the two columns of the same type; the name and label
        // are then replaced.
        TFieldDef finish = start;
        finish.Name = QStringLiteral("FinishTime");
        finish.DisplayLabel = QStringLiteral("Fim");
        schedules->AddFieldDef(finish);
        FSchedules.at(day) = schedules;
    }

    QWidget* content = LayoutGroupContent();
    auto* header = new QHBoxLayout();
    FTitle = new QLineEdit(content);
    FTitle->setObjectName(QStringLiteral("ctTitle"));
    FTitle->setProperty("dataField", QStringLiteral("Title"));
    FTitle->setMinimumWidth(360);
    FEfficiency = new TShiftEfficiencyEdit(content);
    FEfficiency->setObjectName(QStringLiteral("ctEfficiency"));
    FEfficiency->setProperty("dataField", QStringLiteral("Efficiency"));
    // Percents with the group separator, at most 100; the decimals of a stored value are kept and shown.
    FEfficiency->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    FEfficiency->setGroupSeparatorShown(true);
    // QDoubleSpinBox rounds its value to this many places: with 2, a stored 87.654 would become
    // 87.65.
    FEfficiency->setDecimals(6);
    FEfficiency->setRange(0, 100);
    FEfficiency->setMinimumWidth(100);
    header->addWidget(NewCaptionedEditor(QString::fromUtf8("Título"), FTitle, content), 1);
    header->addWidget(NewCaptionedEditor(QString::fromUtf8("Eficiência (%)"), FEfficiency, content));
    header->addStretch();

    auto* periods = new QGroupBox(QStringLiteral("Períodos de trabalho"), content);
    periods->setObjectName(QStringLiteral("LayoutGroupPeriods"));
    auto* periodsLayout = new QVBoxLayout(periods);
    auto* productive = new QGroupBox(QStringLiteral("Intervalos produtivos"), periods);
    productive->setObjectName(QStringLiteral("LayoutGroupProductive"));
    auto* productiveLayout = new QVBoxLayout(productive);
    auto* note = new QHBoxLayout();
    FHint = new QLabel(productive);
    FHint->setObjectName(QStringLiteral("imgHint"));
    FHint->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(24, 24));
    auto* noteText = new QLabel(
        QStringLiteral("Informe apenas os intervalos produtivos referente a cada dia da semana."), productive);
    noteText->setWordWrap(true);
    note->addWidget(FHint);
    note->addWidget(noteText, 1);
    productiveLayout->addLayout(note);
    auto* days = new QGridLayout();
    for (int day = 0; day < 7; ++day) {
        // Four days on the first row, three on the second, each group captioned with its day.
        auto* panel = new QGroupBox(TShiftDayOfTheWeekEnumHelper::Caption(day), productive);
        panel->setObjectName(QStringLiteral("LayoutGroupDay%1").arg(day + 1));
        panel->setMinimumHeight(170);
        auto* panelLayout = new QVBoxLayout(panel);
        panelLayout->setContentsMargins(4, 4, 4, 4);
        // Kept so that FormCreate can use the panel as the parent of the day's frame.
        FDayPanels.at(std::size_t(day)) = panel;
        // Row is day / 4 and column day % 4: Thursday (3) goes to row 0, column 3, Friday (4) to
        // row 1, column 0, and Sunday (6) to row 1, column 2.
        days->addWidget(panel, day / 4, day % 4);
    }
    productiveLayout->addLayout(days, 1);
    periodsLayout->addWidget(productive, 1);

    auto* layout = static_cast<QVBoxLayout*>(content->layout());
    layout->addLayout(header);
    layout->addWidget(periods, 1);
}

// The base runs first, as the efficiency editor's field link is looked up right after it.
void TShiftMainForm::FormCreate()
{
    TMainDtoMultiRecordBaseForm::FormCreate();
    SetRequiredTextValidator(FTitle, QString::fromUtf8("Necessário informar o título do turno."));
    // The spin box accepts 0 as the low end of its range, so the rule "above 0" needs this check:
    // an empty value or 0 gives the message, 0.5 passes. The upper limit of 100 is left to the
    // spin box.
    if (TFieldLink* link = FieldLinkOf(FEfficiency))
        link->SetValidator([](const TField& AField) -> std::optional<QString> {
            if (AField.IsNull() || AField.AsFloat() <= 0)
                return QString::fromUtf8("A eficiência do turno deve ser maior que 0 (zero).");
            return std::nullopt;
        });
    for (std::size_t day = 0; day < FSchedules.size(); ++day) {
        TObjectDataSet* schedules = FSchedules.at(day);
        // Keeps the rows ordered by start time, whatever order they were entered in: 13:00 typed
        // before 08:00 is still listed second.
        schedules->SetIndexFieldNames(QStringLiteral("StartTime"));
        // The callback hands CopySchedules the dataset it is given as the source. It captures the
        // window, which has to live as long as the frame can call it.
        auto* frame = TBaseFrame::Create<TShiftScheduleFrame>(FDayPanels.at(day), schedules,
                                                              [this](TDataSet* ADataSet) { CopySchedules(ADataSet); });
        frame->setObjectName(QStringLiteral("frmSchedule%1").arg(QLatin1String(DayNames.at(day))));
        FFrames.at(day) = frame;
    }
}

// Qt calls this each time the window is shown, so the image setup below has to bear being
// repeated.
void TShiftMainForm::showEvent(QShowEvent* AEvent)
{
    TMainDtoMultiRecordBaseForm::showEvent(AEvent);
    TComponentFunctions::SetImageReadOnlyProps(FHint);
}

void TShiftMainForm::DoAfterNew()
{
    TMainDtoMultiRecordBaseForm::DoAfterNew();
    // Set after the base's own step, on the record just created. It also means that a new shift
    // starts with a value the efficiency check accepts.
    odsMaster()->FieldByName(QStringLiteral("Efficiency")).SetAsFloat(100.0);
}

// The dialog's result is not looked at: on OK the rows have already been copied, and otherwise
// nothing was changed.
void TShiftMainForm::CopySchedules(TDataSet* ASourceDataSet)
{
    // The datasets go in from Monday to Sunday, the order the dialog's boxes count on.
    std::unique_ptr<TShiftDialogForm> dialog(
        TBaseForm::Create<TShiftDialogForm>(ASourceDataSet, FSchedules[0], FSchedules[1], FSchedules[2], FSchedules[3],
                                            FSchedules[4], FSchedules[5], FSchedules[6]));
    // The unique_ptr owns the dialog. With delete-on-close left on, closing would free it and the
    // pointer would free it a second time.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->ShowModal();
}
