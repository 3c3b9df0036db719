#pragma once

#include "Zo.Dialogs.Intf.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

#include <functional>

class QLabel;
class QPushButton;
class TProgressBar;

// The progress window: a tool window without a close box showing an icon, a text and a progress bar.
// It cannot be closed by the user (Escape, the window's close request); only Finish closes it.
class TDialogsProgressForm : public QDialog
{
    Q_OBJECT

public:
    explicit TDialogsProgressForm(const TDialogsConfig& AConfig, QWidget* AParent = nullptr);
    ~TDialogsProgressForm() override;

    // The setters of the window as a thread-safe interface: called from another thread, each hands its
    // work to the window's thread and waits until it has run. Setters called after the window is gone
    // do nothing.
    std::shared_ptr<IDialogsProgressForm> Setters();

    // Runs on the window's thread (the setters' work). A position is painted at once, unless the bar was
    // painted less than a frame ago: then it is painted with the next frame (a fast task sets positions
    // far more often than a screen shows them).
    void ApplyText(const QString& AText);
    void ApplyPosition(double APosition, double AMax, const QString& AProgressText);
    void ApplyMarquee(const QString& AProgressText);

    // Runs the window modally until Finish; returns at once when Finish already ran.
    int RunModal();
    // Closes the window with the result (the termination step of the task).
    void Finish(int AModalResult);
    bool IsFinished() const { return FFinished; }

    // Shows "Cancelar" in the footer; its first click calls the procedure and disables the button.
    void SetOnCancel(std::function<void()> AOnCancel);
    QPushButton* CancelButton() const { return FCancelButton; }

    QLabel* TextLabel() const { return FTextLabel; }
    TProgressBar* ProgressBar() const { return FProgressBar; }
    QLabel* IconLabel() const { return FIconLabel; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;

private:
    QLabel* FIconLabel = nullptr;
    QLabel* FTextLabel = nullptr;
    TProgressBar* FProgressBar = nullptr;
    QWidget* FBackground = nullptr;
    QPushButton* FCancelButton = nullptr;
    std::function<void()> FOnCancel;
    bool FFinished = false;
    int FResult = 0;
    QElapsedTimer FBarPainted;
};

class TDialogsProgressFormSetters : public IDialogsProgressForm
{
public:
    explicit TDialogsProgressFormSetters(TDialogsProgressForm* AForm) : FForm(AForm) {}

    IDialogsProgressForm& SetText(const QString& AText) override;
    IDialogsProgressForm& SetPosition(double APosition, double AMax, const QString& AProgressText = {}) override;
    IDialogsProgressForm& SetMarquee(const QString& AProgressText = {}) override;

private:
    template <typename F>
    void RunOnWindow(F&& AWork);
    QPointer<TDialogsProgressForm> FForm;
};
