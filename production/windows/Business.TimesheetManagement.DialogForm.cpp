/*
 * A dialog that shows one timesheet, lets its start and finish be corrected and can delete it. The
 * constructor declares the dataset and ties the editors to it through field links, FormCreate then
 * starts the load, and SetEditing keeps the actions off until a record has arrived. Saving goes
 * from the editors through the links into the dataset, from there into an edit DTO and on to the
 * controller. Load, save and delete each run as a TAsync chain that locks the form with a wait
 * message and unlocks it at the end, and a successful save or delete closes the dialog with mrOk.
 */
#include "Business.TimesheetManagement.DialogForm.h"

#include "Business.Timesheet.Pictures.h"
#include "Business.TimesheetManagement.Fields.h"
#include "Controller.TimesheetManagement.h"
#include "Zo.Async.h"
#include "Zo.DataSet.Links.h"
#include "Zo.DataSet.h"
#include "Zo.Dialogs.h"
#include "Zo.Helpers.h"
#include "Zo.Editors.DateTime.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Passes on std::current_exception() instead of the argument, which keeps the exception's real
// type but works only while that exception is being handled, that is, when called from inside a
// catch block.
void ReportError(const std::exception&) { TDialogs::HandleException(std::current_exception()); }

// A read-only, disabled display of one field.
QLineEdit* NewDisplay(QWidget* AParent, TDataSet* ADataSet, const QString& AField, const QString& AObjectName)
{
    auto* edit = new QLineEdit(AParent);
    edit->setObjectName(AObjectName);
    edit->setReadOnly(true);
    edit->setEnabled(false);
    // Without a link the edit is still returned, merely unbound, so callers can place the result
    // in a layout unchecked.
    if (TFieldLink* link = CreateFieldLink(edit, ADataSet, AField))
        link->OnError = ReportError;
    return edit;
}

} // namespace

// Builds the whole form in code and reads no data. The dataset comes first because the links refer
// to its fields by name, and the closing SetEditing call needs the four editors, the delete action
// and its button to exist already.
TTimesheetManagementDialogForm::TTimesheetManagementDialogForm(QWidget* AOwner, const QString& ATimesheetSlug)
    : TBaseDialogForm(AOwner), FTimesheetSlug(ATimesheetSlug)
{
    setObjectName(QStringLiteral("TimesheetManagementDialogForm"));
    setWindowTitle(QString::fromUtf8("Edição manual de apontamentos de horas"));
    FTimesheet = new TDataSet(this);
    FTimesheet->setObjectName(QStringLiteral("cdsTimesheet"));
    TTimesheetManagementFields::Declare(*FTimesheet);

    auto* content = qobject_cast<QVBoxLayout*>(LayoutGroupContent()->layout());
    if (!content)
        content = new QVBoxLayout(LayoutGroupContent());
    auto* form = new QFormLayout();
    FForm = form;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    content->addLayout(form);
    QWidget* parent = LayoutGroupContent();

    // Adds one form row holding two widgets side by side: the first at a fixed width (0 leaves it
    // free), the second, if given, taking the remaining space. With 80, the order number stays
    // narrow while the title grows with the dialog.
    const auto pair = [&](const QString& ACaption, QWidget* AFirst, QWidget* ASecond, int AFirstWidth) {
        auto* row = new QWidget(parent);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        if (AFirstWidth > 0)
            AFirst->setFixedWidth(AFirstWidth);
        layout->addWidget(AFirst);
        if (ASecond)
            layout->addWidget(ASecond, 1);
        auto* label = new QLabel(ACaption, parent);
        label->setBuddy(AFirst);
        form->addRow(label, row);
        return row;
    };

    pair(QStringLiteral("OP"),
         NewDisplay(parent, FTimesheet, QStringLiteral("ProdOrdId"), QStringLiteral("edtProdOrdId")),
         NewDisplay(parent, FTimesheet, QStringLiteral("ProdOrdTitle"), QStringLiteral("edtProdOrdTitle")), 80);
    pair(QStringLiteral("Item da OP"),
         NewDisplay(parent, FTimesheet, QStringLiteral("ProdOrdItemQualifiedCode"),
                    QStringLiteral("edtProdOrdItemQualifiedCode")),
         NewDisplay(parent, FTimesheet, QStringLiteral("ProdOrdItemTitle"), QStringLiteral("edtProdOrdItemTitle")), 80);
    {
        // This row is put together by hand because it holds three widgets and pair takes at most
        // two.
        auto* row = new QWidget(parent);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        QLineEdit* sequence = NewDisplay(row, FTimesheet, QStringLiteral("ProdOrdItemOperationSequence"),
                                         QStringLiteral("edtProdOrdItemOperationSequence"));
        sequence->setFixedWidth(80);
        layout->addWidget(sequence);
        layout->addWidget(NewDisplay(row, FTimesheet, QStringLiteral("JobTypeName"), QStringLiteral("edtJobTypeName")),
                          1);
        FFinished = new QCheckBox(QString::fromUtf8("Operação finalizada"), row);
        FFinished->setObjectName(QStringLiteral("chkProdOrdItemOperationFinished"));
        FFinished->setEnabled(false);
        if (TFieldLink* link = CreateFieldLink(FFinished, FTimesheet, QStringLiteral("ProdOrdItemOperationFinished")))
            link->OnError = ReportError;
        layout->addWidget(FFinished);
        auto* label = new QLabel(QString::fromUtf8("Operação"), parent);
        label->setBuddy(sequence);
        form->addRow(label, row);
    }
    form->addRow(QStringLiteral("Operador"), NewDisplay(parent, FTimesheet, QStringLiteral("EmployeeFullName"),
                                                        QStringLiteral("edtEmployeeFullName")));
    form->addRow(QStringLiteral("Recurso"), NewDisplay(parent, FTimesheet, QStringLiteral("JobResourceName"),
                                                       QStringLiteral("edtJobResourceName")));
    // Kept in a member because the form layout finds the row to show or hide by this widget.
    FDowntime =
        NewDisplay(parent, FTimesheet, QStringLiteral("JobDowntimeTitle"), QStringLiteral("edtJobDowntimeTitle"));
    form->addRow(QStringLiteral("Motivo de parada"), FDowntime);
    {
        auto* row = new QWidget(parent);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        // Picture and text have no field link; LoadTimesheet sets them from the kind of the loaded
        // record.
        FKindPicture = new QLabel(row);
        FKindPicture->setObjectName(QStringLiteral("lblKindPicture"));
        FKindPicture->setFixedSize(18, 18);
        FKindText = new QLabel(row);
        FKindText->setObjectName(QStringLiteral("lblKindText"));
        layout->addWidget(FKindPicture);
        layout->addWidget(FKindText, 1);
        form->addRow(QStringLiteral("Tipo do apontamento"), row);
    }
    form->addRow(QStringLiteral("Id do apontamento"),
                 NewDisplay(parent, FTimesheet, QStringLiteral("TimesheetId"), QStringLiteral("edtTimesheetId")));

    // Creates a date editor bound to one field and adds its link to FEditLinks, the list that
    // acOkExecute validates and SaveTimesheet commits. An editor whose link is missing from that
    // list would be skipped by both.
    const auto dateEdit = [&](const QString& AField, const QString& AName) {
        auto* edit = new TDateEdit(parent);
        edit->setObjectName(AName);
        edit->SetNullable(false);
        edit->CalendarWidget()->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
        if (TFieldLink* link = CreateFieldLink(edit, FTimesheet, AField)) {
            link->SetAutoEdit(true);
            link->OnError = ReportError;
            FEditLinks.append(link);
        }
        return edit;
    };
    const auto timeEdit = [&](const QString& AField, const QString& AName) {
        auto* edit = new TTimeEdit(parent);
        edit->setObjectName(AName);
        edit->SetNullable(false);
        if (TFieldLink* link = CreateFieldLink(edit, FTimesheet, AField)) {
            link->SetAutoEdit(true);
            link->OnError = ReportError;
            FEditLinks.append(link);
        }
        return edit;
    };
    // The order of these four calls is the order in FEditLinks, and so decides which refused
    // editor gets the focus: start date, start time, finish date, finish time.
    FStartDate = dateEdit(QStringLiteral("TimesheetStartDate"), QStringLiteral("edtStartDate"));
    FStartTime = timeEdit(QStringLiteral("TimesheetStartTime"), QStringLiteral("edtStartTime"));
    FFinishDate = dateEdit(QStringLiteral("TimesheetFinishDate"), QStringLiteral("edtFinishDate"));
    FFinishTime = timeEdit(QStringLiteral("TimesheetFinishTime"), QStringLiteral("edtFinishTime"));
    pair(QStringLiteral("Data e hora de início"), FStartDate, FStartTime, 130);
    pair(QStringLiteral("Data e hora de fim"), FFinishDate, FFinishTime, 130);

    FDelete = ActionList()->AddAction(
        QStringLiteral("Apagar apontamento"), [this] { acDeleteExecute(); }, QStringLiteral("acDelete"));
    FDeleteButton = new QPushButton(FDelete->text(), LayoutGroupFooter());
    FDeleteButton->setObjectName(QStringLiteral("btDelete"));
    // The button only triggers the action and does not follow its enabled state, which is why
    // SetEditing sets both.
    connect(FDeleteButton, &QPushButton::clicked, FDelete, &QAction::trigger);
    if (auto* footer = qobject_cast<QBoxLayout*>(LayoutGroupFooter()->layout()))
        footer->insertWidget(0, FDeleteButton);
    ActionList()->Connect(acOk(), [this] { acOkExecute(); });
    // Nothing can be edited, confirmed or deleted until LoadTimesheet has delivered a record.
    SetEditing(false, false);
    // Shown once a downtime has arrived.
    FForm->setRowVisible(FDowntime, false);
    resize(620, 430);
}

// Tests isHidden() because isVisible() would also be false while the dialog itself is not on
// screen; this way the answer depends on the row alone.
bool TTimesheetManagementDialogForm::IsJobDowntimeShown() const { return !FDowntime->isHidden(); }

void TTimesheetManagementDialogForm::FormCreate()
{
    TBaseDialogForm::FormCreate();
    LoadTimesheet();
}

// Switches the editors, OK and delete together. Deleting needs both flags: SetEditing(true, false)
// leaves the dates editable and OK active but the delete button grey.
void TTimesheetManagementDialogForm::SetEditing(bool AEnabled, bool ACanDelete)
{
    // The casts give the list one common element type; a braced list mixing TDateEdit and
    // TTimeEdit pointers would not compile.
    for (QWidget* edit : {static_cast<QWidget*>(FStartDate), static_cast<QWidget*>(FStartTime),
                          static_cast<QWidget*>(FFinishDate), static_cast<QWidget*>(FFinishTime)})
        edit->setEnabled(AEnabled);
    acOk()->setEnabled(AEnabled);
    btOk()->setEnabled(AEnabled);
    FDelete->setEnabled(AEnabled && ACanDelete);
    FDeleteButton->setEnabled(FDelete->isEnabled());
}

// Fetches the record by its slug, fills the dataset and then decides what the user may do.
void TTimesheetManagementDialogForm::LoadTimesheet()
{
    // The steps are separate lambdas, so they share one holder: the execute step puts the record
    // in and the later ones read it. A lambda owning the unique_ptr directly could not be copied.
    auto record = std::make_shared<std::unique_ptr<TTimesheetManagementDto>>();
    const QString slug = FTimesheetSlug;
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this](bool&) { LockWaitForm(QStringLiteral("Carregando apontamento...")); })
        ->SetOnExecute([record, slug] { *record = TTimesheetManagementController::SelectTimesheetBySlug(slug); })
        ->SetOnSuccess([this, record] {
            // Emptied first so that the dataset holds at most one row; if the controller returns
            // null it stays empty.
            FTimesheet->EmptyDataSet();
            if (*record)
                AppendFromObject(*FTimesheet, **record);
        })
        ->SetOnTerminate([this, record](bool ASuccess) {
            // Without a record (a failed load) nothing is offered; the error dialog follows.
            const TTimesheetManagementDto* loaded = ASuccess ? record->get() : nullptr;
            // A call that succeeds but returns no record also counts as not loaded, which makes
            // acOkExecute and acDeleteExecute return at once.
            FLoaded = loaded != nullptr;
            // Set after success and failure alike, unlike FLoaded: it tells that the load is over,
            // not that there is data.
            FLoadEnded = true;
            // Setup is only a filler when there is no record; the tests on loaded below keep it
            // from reaching the screen.
            const TTimesheetKindEnum kind = loaded ? loaded->FTimesheetKind : TTimesheetKindEnum::Setup;
            FForm->setRowVisible(FDowntime, loaded && kind == TTimesheetKindEnum::Downtime);
            if (loaded) {
                FKindPicture->setPixmap(TTimesheetPictures::KindPicture(kind).pixmap(16, 16));
                FKindText->setText(TTimesheetPictures::KindText(kind));
            }
            // A timesheet whose operation is finished can still have its times corrected, but it
            // cannot be deleted.
            SetEditing(loaded != nullptr, loaded && !loaded->FProdOrdItemOperationFinished);
            UnlockWaitForm();
            // Frees the record, after which loaded points to nothing valid, so this has to remain
            // the last step.
            record->reset();
        })
        ->Execute();
}

// Reads the dataset, not the editors, so text still being typed is included only after the links
// have been committed. With an empty dataset just the slug is filled in.
std::unique_ptr<TTimesheetManagementEditDto> TTimesheetManagementDialogForm::GetEditDto() const
{
    auto result = std::make_unique<TTimesheetManagementEditDto>();
    result->FTimesheetSlug = FTimesheetSlug;
    if (FTimesheet->IsEmpty())
        return result;
    const auto value = [this](const char* AField) {
        return FTimesheet->FieldByName(QLatin1String(AField)).AsDateTime();
    };
    // Date and time are held in separate fields, and each contributes only its own half: a start
    // of 10 March at 07:30 is sent as that date and that time in two members.
    result->FTimesheetStartDate = TDate(value("TimesheetStartDate").DateOnly().Value());
    result->FTimesheetStartTime = TTime(value("TimesheetStartTime").TimeOnly().Value());
    result->FTimesheetFinishDate = TDate(value("TimesheetFinishDate").DateOnly().Value());
    result->FTimesheetFinishTime = TTime(value("TimesheetFinishTime").TimeOnly().Value());
    return result;
}

void TTimesheetManagementDialogForm::acOkExecute()
{
    if (!FLoaded)
        return;
    // A date or time that does not read keeps its mark and the focus; nothing is sent.
    QWidget* refused = nullptr;
    // Validate stands first in the condition so that it runs for every link, even after one has
    // failed. If start time and finish date are both bad, both are checked and the focus goes to
    // start time, the first refused.
    for (TFieldLink* link : std::as_const(FEditLinks))
        if (!link->Validate(false) && !refused)
            refused = link->Widget();
    if (refused) {
        refused->setFocus(Qt::OtherFocusReason);
        return;
    }
    SaveTimesheet();
}

// Sends the edited times. The body is built in the start step, and the execute step works on that
// copy alone, touching neither the editors nor the dataset.
void TTimesheetManagementDialogForm::SaveTimesheet()
{
    auto body = std::make_shared<std::unique_ptr<TTimesheetManagementEditDto>>();
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this, body](bool&) {
            LockWaitForm(QStringLiteral("Salvando apontamento..."));
            // An editor still being typed in (OK by Enter) writes its value first.
            for (TFieldLink* link : std::as_const(FEditLinks))
                link->Commit();
            // Runs after the commits, so that the pending edit is finished with the new values,
            // and before GetEditDto reads the fields.
            FTimesheet->CheckBrowseMode();
            *body = GetEditDto();
        })
        ->SetOnExecute([body] { TTimesheetManagementController::UpdateTimesheet(**body); })
        ->SetOnTerminate([this, body](bool ASuccess) {
            // The form is unlocked whatever the result. After a failure the dialog stays open with
            // the values as entered, so the user can try again.
            UnlockWaitForm();
            body->reset();
            if (ASuccess)
                SetModalResult(mrOk);
        })
        ->Execute();
}

void TTimesheetManagementDialogForm::acDeleteExecute()
{
    // Checks the action's state again because this method can be called without going through the
    // action.
    if (!FLoaded || !FDelete->isEnabled())
        return;
    // Any answer other than a positive one, such as closing the question, leaves the timesheet as
    // it is.
    const bool confirmed =
        TDialogs::NewQuestion()
            ->SetContent(QStringLiteral("Deseja realmente apagar o apontamento de horas selecionado?"))
            .AddFooterNote(TDialogsKindEnum::Warning, QString::fromUtf8("Essa operação é irreversível."))
            .ShowModal()
            .IsPositiveResult();
    if (confirmed)
        DeleteTimesheet();
}

// Deletes by slug without asking; the confirmation belongs to acDeleteExecute. Success closes with
// mrOk just as a save does, so the modal result tells the caller that something changed, but not
// which of the two happened.
void TTimesheetManagementDialogForm::DeleteTimesheet()
{
    const QString slug = FTimesheetSlug;
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this](bool&) { LockWaitForm(QStringLiteral("Apagando apontamento...")); })
        ->SetOnExecute([slug] { TTimesheetManagementController::DeleteTimesheet(slug); })
        ->SetOnTerminate([this](bool ASuccess) {
            UnlockWaitForm();
            if (ASuccess)
                SetModalResult(mrOk);
        })
        ->Execute();
}
