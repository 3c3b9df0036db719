#pragma once

#include "Base.LayoutForm.h"

class QLabel;
class QPlainTextEdit;

// "Descrição do anexo": an optional description (at most 255 characters, with a "%d/%d" counter) for a
// file about to be attached.
class TAttachmentDescriptionForm : public TBaseLayoutForm
{
    Q_OBJECT

public:
    static constexpr int MaxLength = 255;

    TAttachmentDescriptionForm(QWidget* AOwner, const QString& AFileName);
    VW_CLASS_NAME("TAttachmentDescriptionForm")

    QPlainTextEdit* Memo() const { return FMemo; }
    QLabel* Counter() const { return FCounter; }
    QLabel* MemoCaption() const { return FMemoCaption; }
    QAction* acOk() const { return FOk; }
    QAction* acCancel() const { return FCancel; }

    // Asks for the description of a file (the name is shown without its folder): true and the trimmed
    // text when the user confirms, false (and an empty description) otherwise.
    static bool GetAttachmentDesc(const QString& AFileName, QString& ADescription);

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void TextChanged();

    QPlainTextEdit* FMemo = nullptr;
    QLabel* FCounter = nullptr;
    QLabel* FMemoCaption = nullptr;
    QAction* FOk = nullptr;
    QAction* FCancel = nullptr;
};
