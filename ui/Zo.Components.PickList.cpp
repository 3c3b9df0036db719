/*
 * Combo box helpers that let a list arrive late without disturbing the user. Emptying and
 * refilling both block the combo's signals and carry the text of an editable combo across the
 * change, so whatever was typed while the list loaded is still there afterwards.
 */
#include "Zo.Components.PickList.h"

#include <QCollator>
#include <QCompleter>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>

#include <algorithm>

void TPickListFunctions::PrepareCombo(QComboBox* ACombo)
{
    // Must come first: Qt gives a combo its completer when it becomes editable.
    ACombo->setEditable(true);
    ACombo->setInsertPolicy(QComboBox::NoInsert);
    if (QCompleter* completer = ACombo->completer()) {
        completer->setCompletionMode(QCompleter::PopupCompletion);
        completer->setFilterMode(Qt::MatchContains);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
    }
}

void TPickListFunctions::ClearCombo(QComboBox* ACombo)
{
    const QSignalBlocker blocker(ACombo);
    const QString text = ACombo->isEditable() ? ACombo->currentText() : QString();
    ACombo->clear();
    if (ACombo->isEditable())
        ACombo->setEditText(text);
}

void TPickListFunctions::FillCombo(QComboBox* ACombo, QStringList ANames)
{
    // Brazilian collation keeps "Água" ahead of "Banco"; comparing code points would put it after
    // "Z".
    QCollator collator{QLocale(QLocale::Portuguese, QLocale::Brazil)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(ANames.begin(), ANames.end(),
                     [&](const QString& A, const QString& B) { return collator.compare(A, B) < 0; });
    const QSignalBlocker blocker(ACombo);
    const QString text = ACombo->isEditable() ? ACombo->currentText() : QString();
    ACombo->clear();
    ACombo->addItems(ANames);
    // Qt selects the first item added to an empty combo; both branches undo that.
    if (ACombo->isEditable())
        ACombo->setEditText(text);
    else
        ACombo->setCurrentIndex(-1);
}
