#pragma once

#include "Zo.Widgets.Types.h"

#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <QStringList>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// Where an icon of the task dialog comes from: none, one of the style's stock message icons, or a
// picture given by the caller.
enum class TTaskDialogIcon { None, Information, Warning, Error, Custom };

// A message dialog: caption, main icon, main instruction (bold first line), text, custom buttons that
// close it with their result, a verification check box, a footer with its own icon and an expandable
// details area. Every text is shown as plain text (never as markup or links); CR LF line breaks show as
// plain line breaks. Unless cancellation is allowed, the dialog closes only through its buttons: Escape
// and the window's close request are ignored, and no close box is asked for.
class TTaskDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TTaskDialog(QWidget* AParent = nullptr);
    ~TTaskDialog() override;

    void SetCaption(const QString& ACaption);
    QString Caption() const;

    void SetMainIcon(TTaskDialogIcon AIcon);
    void SetCustomMainIcon(const QPixmap& APixmap);
    TTaskDialogIcon MainIcon() const { return FMainIcon; }

    void SetMainInstruction(const QString& AText);
    QString MainInstruction() const { return FMainInstruction; }

    void SetText(const QString& AText);
    QString Text() const { return FText; }

    // An empty text hides the check box.
    void SetVerificationText(const QString& AText);
    QString VerificationText() const { return FVerificationText; }
    bool IsVerificationChecked() const;

    void SetFooterText(const QString& AText);
    QString FooterText() const { return FFooterText; }
    void SetFooterIcon(TTaskDialogIcon AIcon);
    void SetCustomFooterIcon(const QPixmap& APixmap);
    TTaskDialogIcon FooterIcon() const { return FFooterIcon; }

    // The details area shows only when both the caption of its toggle and the text are not empty.
    void SetExpandButtonCaption(const QString& ACaption);
    QString ExpandButtonCaption() const { return FExpandButtonCaption; }
    void SetExpandedText(const QString& AText);
    QString ExpandedText() const { return FExpandedText; }
    bool HasDetails() const;
    void SetExpanded(bool AExpanded);
    bool IsExpanded() const { return FExpanded; }

    // Buttons in the order added, left to right.
    void AddButton(const QString& ACaption, int AModalResult);
    QStringList ButtonCaptions() const;
    QList<QPushButton*> Buttons() const { return FButtons; }
    // Presses the button of that caption as a user would; false when there is none.
    bool ClickButton(const QString& ACaption);

    void SetAllowCancel(bool AAllow) { FAllowCancel = AAllow; }
    bool AllowCancel() const { return FAllowCancel; }

    // Runs the dialog modally; the result of the button that closed it.
    int Execute();
    int ModalResult() const { return FModalResult; }

    // The text as the dialog shows it: CR LF and lone CR become LF.
    static QString DisplayText(const QString& AText);

    void reject() override;

protected:
    void closeEvent(QCloseEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    void UpdateLayout();
    QPixmap StockPixmap(TTaskDialogIcon AIcon, int ASize) const;
    void ButtonClicked(int AModalResult);

    TTaskDialogIcon FMainIcon = TTaskDialogIcon::Information;
    TTaskDialogIcon FFooterIcon = TTaskDialogIcon::None;
    QPixmap FCustomMainIcon;
    QPixmap FCustomFooterIcon;
    QString FMainInstruction;
    QString FText;
    QString FVerificationText;
    QString FFooterText;
    QString FExpandButtonCaption;
    QString FExpandedText;
    bool FExpanded = false;
    bool FAllowCancel = false;
    bool FClosingByButton = false;
    int FModalResult = mrNone;

    QLabel* FIconLabel = nullptr;
    QLabel* FInstructionLabel = nullptr;
    QLabel* FTextLabel = nullptr;
    QToolButton* FExpandButton = nullptr;
    QPlainTextEdit* FDetailsEdit = nullptr;
    QCheckBox* FVerificationCheck = nullptr;
    QHBoxLayout* FButtonsLayout = nullptr;
    QWidget* FFooter = nullptr;
    QLabel* FFooterIconLabel = nullptr;
    QLabel* FFooterLabel = nullptr;
    QList<QPushButton*> FButtons;
};
