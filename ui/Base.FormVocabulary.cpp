/*
 * Builds captioned editors in three layouts, attaches a required-text rule to bound editors, and
 * wraps rich-text conversion and snackbars. The layout helpers all get their label from
 * NewEditorCaption, so the buddy link is made in one place.
 */
#include "Base.FormVocabulary.h"

#include "Zo.Components.FormattedText.h"
#include "Zo.Dialogs.h"
#include "Zo.Functions.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>

QLabel* NewEditorCaption(const QString& ACaption, QWidget* AEditor, QWidget* AParent)
{
    auto* label = new QLabel(ACaption, AParent);
    label->setBuddy(AEditor);
    return label;
}

void AddCaptionedEditor(QBoxLayout* ALayout, const QString& ACaption, QWidget* AEditor, QWidget* AParent)
{
    ALayout->addWidget(NewEditorCaption(ACaption, AEditor, AParent));
    ALayout->addWidget(AEditor);
}

QWidget* NewCaptionedEditor(const QString& ACaption, QWidget* AEditor, QWidget* AParent)
{
    auto* box = new QWidget(AParent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    AddCaptionedEditor(layout, ACaption, AEditor, box);
    // The trailing stretch takes any spare height, keeping caption and editor together at the top.
    layout->addStretch();
    return box;
}

void AddCaptionedEditor(QGridLayout* AGrid, int AColumn, const QString& ACaption, QWidget* AEditor, int AStretch)
{
    auto* cell = new QVBoxLayout();
    cell->setSpacing(2);
    // The caption shares the editor's parent, so AEditor must not be null here.
    AddCaptionedEditor(cell, ACaption, AEditor, AEditor->parentWidget());
    AGrid->addLayout(cell, 0, AColumn);
    AGrid->setColumnStretch(AColumn, AStretch);
}

int AddCaptionedRow(QGridLayout* AGrid, QWidget* AParent, std::initializer_list<std::pair<QString, QWidget*>> AEditors)
{
    int column = 0;
    for (const auto& [caption, editor] : AEditors) {
        AGrid->addWidget(NewEditorCaption(caption, editor, AParent), 0, column);
        AGrid->addWidget(editor, 1, column);
        ++column;
    }
    // Equals the number of pairs: two editors fill columns 0 and 1 and give 2.
    return column;
}

TFieldLink* FieldLinkOf(const QWidget* AWidget)
{
    if (!AWidget)
        return nullptr;
    // Only direct children count, so a container does not answer with the link of an editor nested
    // inside it.
    return AWidget->findChild<TFieldLink*>(QString(), Qt::FindDirectChildrenOnly);
}

void SetRequiredTextValidator(QWidget* AEditor, const QString& AMessage)
{
    // Without a link nothing is set, so call this after the editor is bound. The lambda holds its
    // own copy of the message because it outlives this call.
    if (TFieldLink* link = FieldLinkOf(AEditor))
        link->SetValidator([AMessage](const TField& AField) -> std::optional<QString> {
            if (IsEmptyText(AField.AsString()))
                return AMessage;
            return std::nullopt;
        });
}

QString FormattedLabelToHtml(const QString& AText)
{
    QString text = AText;
    // The replacement edits the local copy in place, so the conversion meets CRLF breaks as plain
    // LF.
    return TFormattedText::ToHtml(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void ShowSnackbar(QWidget* AOwner, TDialogsKindEnum AKind, const QString& AMessage)
{
    TDialogs::NewSnackbar()->SetKind(AKind).SetMessage(AMessage).Show(AOwner);
}
