#pragma once

#include <QString>

class QLineEdit;

// The validation mark of a text editor outside a window's registered editors (the start-up cards): an
// error icon at the editor's end with the message as its tip and the editor's. An empty message removes
// the mark. The editor keeps its focus behaviour: an invalid editor may be left.
class TEditErrorMark
{
public:
    TEditErrorMark() = delete;

    static void Set(QLineEdit* AEdit, const QString& AError);
    // The message the editor is marked with; empty when it is not marked.
    static QString Error(const QLineEdit* AEdit);
};
