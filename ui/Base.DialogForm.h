#pragma once

#include "Base.LayoutForm.h"

class QAbstractButton;
class QAction;
class QPushButton;

// A modal dialog window: the content group, a separator and a footer with "&Ok" (acOk; every dialog
// connects its own handler through ActionList()->Connect) left of "&Cancelar" (acCancel: modal result
// Cancel). Enter on a focused push button presses it; Enter anywhere else (an editor, no focus) triggers acOk.
// Escape triggers acCancel. Shown, the dialog puts the focus in its first editor that can be typed in
// (unless the dialog chose another focus itself), never on a footer button; a dialog whose editors answer only
// once its load has ended gets that focus when it is unlocked.
class TBaseDialogForm : public TBaseLayoutForm
{
    Q_OBJECT

public:
    explicit TBaseDialogForm(QWidget* AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TBaseDialogForm"); }

    QWidget* LayoutGroupContent() const { return FContent; }
    QWidget* LayoutGroupFooter() const { return FFooter; }
    QAction* acOk() const { return FOk; }
    QAction* acCancel() const { return FCancel; }
    QPushButton* btOk() const { return FOkButton; }
    QPushButton* btCancel() const { return FCancelButton; }

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;
    // The editors were off when the dialog showed (its load had not ended): nothing took the focus then.
    QWidget* FocusAfterUnlock() const override { return FirstEditorIn(FContent); }

private:
    QAbstractButton* FocusedPushButton() const;

    QWidget* FContent = nullptr;
    QWidget* FFooter = nullptr;
    QAction* FOk = nullptr;
    QAction* FCancel = nullptr;
    QPushButton* FOkButton = nullptr;
    QPushButton* FCancelButton = nullptr;
};
