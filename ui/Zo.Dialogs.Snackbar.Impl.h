#pragma once

#include "Zo.Dialogs.Intf.h"

class QLabel;
class QTimer;
class TCallout;

// A snackbar. Its visible parts (callout, panel, icon, label, timer) are shared by every snackbar of
// the process and made on first use, so a new snackbar replaces the one showing and restarts its time.
class TDialogsSnackbar : public IDialogsSnackbar
{
public:
    explicit TDialogsSnackbar(const TDialogsConfig& AConfig);

    IDialogsSnackbar& SetKind(TDialogsKindEnum AKind) override;
    IDialogsSnackbar& SetMessage(const QString& AMessage) override;
    IDialogsSnackbar& SetMessageFmt(const QString& AMessage, const QVariantList& AArgs) override;
    void Show(QWidget* AOwnerControl) override;

    // The shared parts, for tests and the screenshot tool (null until the first Show).
    static TCallout* SharedCallout();
    static QLabel* SharedLabel();
    static QTimer* SharedTimer();
    static bool IsShowing();
    // Hides the snackbar that is showing, if any.
    static void HideShared();
    // Changes the animation and display times (tests; 0 and 0 restore the defaults).
    static void SetTimes(int AAnimationMs, int ADurationMs);

private:
    TDialogsConfig FConfig;
};

class TDialogsSnackbarFactory
{
public:
    static std::shared_ptr<IDialogsSnackbar> New(const TDialogsConfig& AConfig);
};
