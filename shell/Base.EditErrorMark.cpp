/*
 * Marks a line editor as invalid and restores it afterwards, keeping all state on the editor
 * itself: a named trailing action is the icon, and dynamic properties hold the message and the tip
 * from before the mark.
 */
#include "Base.EditErrorMark.h"

#include "Zo.Dialogs.Utils.h"

#include <QAction>
#include <QLineEdit>
#include <QStyle>

namespace {

const char* const ErrorProperty = "validationErrorText";
const char* const SavedTipProperty = "validationSavedToolTip";

QAction* FindMark(QLineEdit* AEdit)
{
    for (QAction* action : AEdit->actions())
        if (action->objectName() == QLatin1String("ValidationErrorAction"))
            return action;
    return nullptr;
}

} // namespace

void TEditErrorMark::Set(QLineEdit* AEdit, const QString& AError)
{
    if (!AEdit)
        return;
    QAction* mark = FindMark(AEdit);
    if (!AError.isEmpty()) {
        if (!mark) {
            // Saved only when the mark is created. With the tip "A", errors "X" and then "Y" still
            // restore "A"; saving each time would restore "X".
            AEdit->setProperty(SavedTipProperty, AEdit->toolTip());
            QIcon icon;
            try {
                icon = QIcon(TDialogsUtils::LoadPixmap(QStringLiteral("IM_DLG_ERROR_16")));
            } catch (...) {
                icon = AEdit->style()->standardIcon(QStyle::SP_MessageBoxCritical);
            }
            mark = AEdit->addAction(icon, QLineEdit::TrailingPosition);
            mark->setObjectName(QStringLiteral("ValidationErrorAction"));
        }
        mark->setToolTip(AError);
        AEdit->setToolTip(AError);
        AEdit->setToolTipDuration(10000);
    } else if (mark) {
        // Deleting the action also takes it off the editor.
        delete mark;
        AEdit->setToolTip(AEdit->property(SavedTipProperty).toString());
        AEdit->setToolTipDuration(-1);
    }
    AEdit->setProperty(ErrorProperty, AError);
    AEdit->setProperty("validationError", !AError.isEmpty());
    // A style sheet rule on a dynamic property is not evaluated again when the property changes,
    // so the style is applied anew.
    AEdit->style()->unpolish(AEdit);
    AEdit->style()->polish(AEdit);
}

QString TEditErrorMark::Error(const QLineEdit* AEdit)
{
    return AEdit ? AEdit->property(ErrorProperty).toString() : QString();
}
