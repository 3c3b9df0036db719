#pragma once

#include "Zo.DataSet.Links.h"
#include "Zo.Dialogs.Enums.h"

#include <QString>

#include <initializer_list>
#include <utility>

class QBoxLayout;
class QGridLayout;
class QLabel;
class QWidget;

// The small vocabulary the windows are built with, so that each shape is written once: captions over their
// editors, the rule of a required text, the bold marks of a formatted label and the short note that an
// action was done.

// ---- Captioned editors: a caption above its editor; the caption's label is the editor's buddy, so that its
// mnemonic focuses the editor.

QLabel* NewEditorCaption(const QString& ACaption, QWidget* AEditor, QWidget* AParent);
// The caption and then its editor, added to a box layout.
void AddCaptionedEditor(QBoxLayout* ALayout, const QString& ACaption, QWidget* AEditor, QWidget* AParent);
// The caption above its editor as one widget for a layout (the editor becomes its child).
QWidget* NewCaptionedEditor(const QString& ACaption, QWidget* AEditor, QWidget* AParent);
// The caption above its editor in the first row of a grid, in one cell of the column, which takes the stretch.
void AddCaptionedEditor(QGridLayout* AGrid, int AColumn, const QString& ACaption, QWidget* AEditor, int AStretch = 0);
// The captions in the first row of a grid and their editors in the second, a column each from the first;
// the first column left free.
int AddCaptionedRow(QGridLayout* AGrid, QWidget* AParent, std::initializer_list<std::pair<QString, QWidget*>> AEditors);

// ---- Field rules

// The field link of a data-aware editor after the window bound it (none when the widget is not bound).
TFieldLink* FieldLinkOf(const QWidget* AWidget);
// A required text: the message when the field's text is empty after trimming.
void SetRequiredTextValidator(QWidget* AEditor, const QString& AMessage);

// ---- Texts and notes

// A formatted label's text as rich text, as TFormattedText reads it (its tags, "[B]...[/B]" among them;
// anything else shown as typed, never read as markup); a line break of either kind breaks the line.
QString FormattedLabelToHtml(const QString& AText);
// The short note over a window that goes away by itself ("Registro incluído com sucesso!").
void ShowSnackbar(QWidget* AOwner, TDialogsKindEnum AKind, const QString& AMessage);
