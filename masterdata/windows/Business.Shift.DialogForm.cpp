/*
 * Asks for the target weekdays and copies one day's intervals to them. The constructor receives
 * the source and the seven day lists, and makes one check box per day; a box and its dataset share
 * the same index, Monday being 0. Copying goes through acCopyExecute, which picks the targets, and
 * CopyTo, which replaces the rows of one target. The datasets belong to the caller and are changed
 * directly, so they must outlive the dialog.
 */
#include "Business.Shift.DialogForm.h"

#include "Base.FormVocabulary.h"
#include "Business.ShiftSchedule.Enums.h"
#include "Zo.DataSet.h"
#include "Zo.DataSet.Utils.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// The order of the day parameters matters: it becomes the index order of FDataSets, which
// acCopyExecute matches with the boxes.
TShiftDialogForm::TShiftDialogForm(TDataSet* ASourceDataSet, TDataSet* AMonDataSet, TDataSet* ATueDataSet,
                                   TDataSet* AWedDataSet, TDataSet* AThuDataSet, TDataSet* AFriDataSet,
                                   TDataSet* ASatDataSet, TDataSet* ASunDataSet)
    : TBaseDialogForm(nullptr), FSource(ASourceDataSet), FDataSets{AMonDataSet, ATueDataSet, AWedDataSet, AThuDataSet,
                                                                   AFriDataSet, ASatDataSet, ASunDataSet}
{
    setWindowTitle(QStringLiteral("Copiar intervalos para"));
    resize(420, 330);
    // Tags count from 1 while the enum and the boxes count from 0: a source tagged 3 is Wednesday,
    // index 2, box "ctDay3". A null source is looked up as 0.
    const TShiftDayOfTheWeekEnum source = TShiftDayOfTheWeekEnumHelper::FromNumber(FSource ? FSource->Tag() : 0);

    auto* content = new QVBoxLayout(LayoutGroupContent());
    FTitle = new QLabel(LayoutGroupContent());
    FTitle->setObjectName(QStringLiteral("lblTitle"));
    FTitle->setTextFormat(Qt::RichText);
    FTitle->setWordWrap(true);
    // The [B] marks are turned into HTML, which is why the label is set to rich text above.
    FTitle->setText(FormattedLabelToHtml(
        QString::fromUtf8("Escolha para quais dias da semana deseja copiar os intervalos cadastrados de: [B]%1[/B]")
            .arg(TShiftDayOfTheWeekEnumHelper::Caption(source))));
    content->addWidget(FTitle);

    // One box a line: the hidden source box leaves no gap.
    auto* days = new QVBoxLayout();
    for (int day = 0; day < 7; ++day) {
        auto* box = new QCheckBox(TShiftDayOfTheWeekEnumHelper::Caption(day), LayoutGroupContent());
        box->setObjectName(QStringLiteral("ctDay%1").arg(day + 1));
        box->setChecked(false);
        // Hiding alone would not be enough: "select all" checks this box too, and acCopyExecute
        // leaves it out because it is disabled.
        if (static_cast<int>(source) == day) {
            box->setEnabled(false);
            box->hide();
        }
        FDays.at(std::size_t(day)) = box;
        days->addWidget(box);
    }
    content->addLayout(days);
    content->addStretch();

    FSelectAll = new QPushButton(LayoutGroupFooter());
    FSelectAll->setObjectName(QStringLiteral("btSelectAll"));
    FSelectAll->setIcon(style()->standardIcon(QStyle::SP_DialogYesButton));
    FSelectAll->setToolTip(QStringLiteral("Selecionar todos"));
    FUnselectAll = new QPushButton(LayoutGroupFooter());
    FUnselectAll->setObjectName(QStringLiteral("btUnselectAll"));
    FUnselectAll->setIcon(style()->standardIcon(QStyle::SP_DialogNoButton));
    FUnselectAll->setToolTip(QStringLiteral("Desmarcar todos"));
    // Indexes 0 and 1 put the two buttons ahead of whatever the footer already holds.
    if (auto* footer = qobject_cast<QHBoxLayout*>(LayoutGroupFooter()->layout())) {
        footer->insertWidget(0, FSelectAll);
        footer->insertWidget(1, FUnselectAll);
    }
    connect(FSelectAll, &QPushButton::clicked, this, [this] { ActionList()->Run([this] { acSelectAllExecute(); }); });
    connect(FUnselectAll, &QPushButton::clicked, this,
            [this] { ActionList()->Run([this] { acUnselectAllExecute(); }); });

    acOk()->setText(QStringLiteral("&Copiar"));
    // The base's OK action is reused under a new caption, and its work becomes the copy.
    ActionList()->Connect(acOk(), [this] { acCopyExecute(); });
}

void TShiftDialogForm::acSelectAllExecute()
{
    // Checks the hidden source box as well; that has no effect on the copy, since a disabled box
    // is skipped there.
    for (QCheckBox* box : FDays)
        box->setChecked(true);
}

void TShiftDialogForm::acUnselectAllExecute()
{
    for (QCheckBox* box : FDays)
        box->setChecked(false);
}

void TShiftDialogForm::acCopyExecute()
{
    for (std::size_t day = 0; day < FDays.size(); ++day) {
        TDataSet* target = FDataSets.at(day);
        // The last test compares the datasets themselves, so the source is not emptied even if its
        // box were enabled. A null target is skipped.
        if (FDays.at(day)->isChecked() && FDays.at(day)->isEnabled() && target && target != FSource)
            CopyTo(target);
    }
    // Set after the loop, so the dialog ends with OK even when no day was checked.
    SetModalResult(mrOk);
}

// Replaces all rows of the target by the source's intervals. If either dataset is closed or the
// source is null, the target stays as it was.
void TShiftDialogForm::CopyTo(TDataSet* ATarget)
{
    if (!FSource || !FSource->Active() || !ATarget->Active())
        return;
    // The target's rows are about to be deleted, so a half-made edit is dropped rather than
    // posted.
    if (ATarget->IsEditing())
        ATarget->Cancel();
    // Settles an edit still open in the source before its cursor is moved and its rows are read.
    FSource->CheckBrowseMode();
    const TDataSetControlsOff controlsOff({FSource, ATarget});
    const TBookmark position = FSource->GetBookmark();
    // Puts both cursors back when the method ends, also if a step throws. It is declared after
    // controlsOff and so destroyed before it: the cursors move while the controls are still off.
    struct TRestore
    {
        TDataSet* Source;
        TDataSet* Target;
        TBookmark Position;
        ~TRestore()
        {
            // A target still in editing, as after a failure between Append and Post, is not moved.
            if (Target->Active() && !Target->IsEmpty() && !Target->IsEditing())
                Target->First();
            if (Position != 0 && Source->BookmarkValid(Position))
                Source->GotoBookmark(Position);
        }
    } restore{FSource, ATarget, position};
    // Each pass removes the first row, so the loop ends when none is left.
    while (!ATarget->IsEmpty()) {
        ATarget->First();
        ATarget->Delete();
    }
    // Both times are read before Append and copied as they are, empty ones included. A source with
    // 08:00-12:00 and 13:00-17:00 leaves the target with just those two rows.
    for (FSource->First(); !FSource->Eof(); FSource->Next()) {
        const QVariant start = FSource->FieldByName(QStringLiteral("StartTime")).Value();
        const QVariant finish = FSource->FieldByName(QStringLiteral("FinishTime")).Value();
        ATarget->Append();
        ATarget->FieldByName(QStringLiteral("StartTime")).SetValue(start);
        ATarget->FieldByName(QStringLiteral("FinishTime")).SetValue(finish);
        ATarget->Post();
    }
}
