/*
 * A small modal window with text, a bar and an optional cancel button, plus the setters through
 * which a worker drives it. Each setter goes through RunOnWindow, which moves the work to the
 * window's thread and waits for it, and ends in one of the Apply methods. FFinished and FResult
 * tie the ending together: Finish sets them, and until then Escape and close requests are refused.
 * All other methods touch widgets directly and belong on the window's thread.
 */
#include "Zo.Dialogs.ProgressForm.Impl.h"

#include "Zo.Dialogs.Consts.h"
#include "Zo.Dialogs.Utils.h"
#include "Zo.Widgets.ProgressBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

// The window flags ask for a title bar without a close button. The layout is a content grid over a
// footer of fixed height, and the object names identify the parts.
TDialogsProgressForm::TDialogsProgressForm(const TDialogsConfig& AConfig, QWidget* AParent)
    : QDialog(AParent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("DialogsProgressForm"));
    setWindowTitle(TDialogsUtils::Caption(AConfig));
    setFixedSize(TDialogsConsts::ProgressWidth(), TDialogsConsts::ProgressHeight());
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    FBackground = new QWidget(this);
    FBackground->setObjectName(QStringLiteral("GridPanelBackground"));
    outer->addWidget(FBackground);

    auto* background = new QVBoxLayout(FBackground);
    background->setContentsMargins(0, 0, 0, 0);
    background->setSpacing(0);

    auto* content = new QWidget(FBackground);
    content->setObjectName(QStringLiteral("GridPanelContent"));
    content->setAutoFillBackground(true);
    content->setBackgroundRole(QPalette::Base);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(16, 8, 16, 10);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(4);
    // Column 0 holds the 32 pixel icon, column 1 is an 8 pixel gap, and column 2 takes the
    // remaining width for the text and the bar.
    grid->setColumnMinimumWidth(0, 32);
    grid->setColumnMinimumWidth(1, 8);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(0, 1);
    grid->setRowMinimumHeight(1, 20);

    FIconLabel = new QLabel(content);
    FIconLabel->setObjectName(QStringLiteral("imIcon"));
    FIconLabel->setFixedSize(32, 32);
    FIconLabel->setAlignment(Qt::AlignCenter);
    FIconLabel->setPixmap(TDialogsUtils::LoadPixmap(AConfig.ProgressIcon32ResourceName));
    grid->addWidget(FIconLabel, 0, 0, Qt::AlignCenter);

    FTextLabel = new QLabel(content);
    FTextLabel->setObjectName(QStringLiteral("lbText"));
    FTextLabel->setTextFormat(Qt::PlainText);
    FTextLabel->setWordWrap(true);
    FTextLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FTextLabel->setText(TDialogsConsts::ProgressCaption());
    grid->addWidget(FTextLabel, 0, 2);

    FProgressBar = new TProgressBar(content);
    FProgressBar->setObjectName(QStringLiteral("pgProgress"));
    FProgressBar->setFixedHeight(20);
    // With no position known yet, the bar runs as a marquee; the first ApplyPosition switches that
    // off.
    FProgressBar->SetMarquee(true);
    FProgressBar->SetProgressText(QString());
    grid->addWidget(FProgressBar, 1, 2);
    background->addWidget(content, 1);

    auto* footer = new QFrame(FBackground);
    footer->setObjectName(QStringLiteral("pnFooter"));
    footer->setFrameShape(QFrame::Panel);
    footer->setFrameShadow(QFrame::Raised);
    footer->setFixedHeight(38);
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(8, 4, 8, 4);
    footerLayout->addStretch(1);
    FCancelButton = new QPushButton(QStringLiteral("Cancelar"), footer);
    FCancelButton->setObjectName(QStringLiteral("btCancel"));
    // Otherwise Enter would press the button, as a QDialog does with its auto-default buttons, and
    // cancel by accident.
    FCancelButton->setAutoDefault(false);
    FCancelButton->setVisible(false);
    footerLayout->addWidget(FCancelButton);
    connect(FCancelButton, &QPushButton::clicked, this, [this] {
        FCancelButton->setEnabled(false);
        // The procedure is taken out of FOnCancel before it is called, so it runs at most once
        // even if it starts an event loop of its own. The window stays open; only Finish ends it.
        if (auto onCancel = std::exchange(FOnCancel, nullptr))
            onCancel();
    });
    background->addWidget(footer);
}

// An empty procedure hides the button again; a new one makes it clickable even after an earlier
// cancel.
void TDialogsProgressForm::SetOnCancel(std::function<void()> AOnCancel)
{
    FOnCancel = std::move(AOnCancel);
    FCancelButton->setVisible(static_cast<bool>(FOnCancel));
    FCancelButton->setEnabled(true);
}

TDialogsProgressForm::~TDialogsProgressForm() = default;

std::shared_ptr<IDialogsProgressForm> TDialogsProgressForm::Setters()
{
    return std::make_shared<TDialogsProgressFormSetters>(this);
}

void TDialogsProgressForm::ApplyText(const QString& AText)
{
    FTextLabel->setText(AText);
    // Paints now instead of at the next pass of the event loop, so a worker waiting in SetText
    // resumes with its text already drawn.
    FTextLabel->repaint();
}

// Limits forced painting to about 60 times a second, so a task that reports very often isn't
// slowed by drawing. With calls at 0, 5 and 20 ms, the first and third paint at once; the second
// only stores its values and leaves them to the scheduled paint.
void TDialogsProgressForm::ApplyPosition(double APosition, double AMax, const QString& AProgressText)
{
    constexpr qint64 FrameMs = 16;
    const bool paintNow = !FBarPainted.isValid() || FBarPainted.elapsed() >= FrameMs;
    // The bar would repaint itself on a new value (and measure its text to decide): held back while the
    // values change, then painted once, now or with the next frame.
    FProgressBar->setUpdatesEnabled(false);
    FProgressBar->SetMarquee(false);
    FProgressBar->SetPosition(APosition, AMax);
    FProgressBar->SetProgressText(AProgressText);
    FProgressBar->setUpdatesEnabled(true); // schedules the paint
    if (!paintNow)
        return;
    FProgressBar->repaint();
    // Restarted only after a forced paint, so the 16 ms count from the last one and not from the
    // last call.
    FBarPainted.start();
}

void TDialogsProgressForm::ApplyMarquee(const QString& AProgressText)
{
    FProgressBar->SetProgressText(AProgressText);
    FProgressBar->SetMarquee(true);
    FProgressBar->repaint();
}

int TDialogsProgressForm::RunModal()
{
    // The task may end before the window is ever shown; its result is then returned without
    // opening it.
    if (FFinished)
        return FResult;
    // Centred on the main window (the active one), else on the screen.
    if (QWidget* over = QApplication::activeWindow()) {
        // Lines up the two centres. Over a window at x = 100 that is 800 wide, the centre is 499;
        // this window, 350 wide, has its own at 174, so it moves to x = 325.
        move(over->geometry().center() - rect().center());
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    exec();
    return FResult;
}

// The result and the flag are stored before done is called, because the close handlers test
// FFinished. When the window isn't visible, the stored values are all that is left, for RunModal
// or showEvent to pick up.
void TDialogsProgressForm::Finish(int AModalResult)
{
    FResult = AModalResult;
    FFinished = true;
    if (isVisible())
        done(AModalResult);
}

void TDialogsProgressForm::reject()
{
    // Escape: the window stays until its task ends.
    if (FFinished)
        QDialog::reject();
}

// A close request from the system is refused like Escape, so the modal loop can't end while the
// task still runs.
void TDialogsProgressForm::closeEvent(QCloseEvent* AEvent)
{
    if (FFinished)
        QDialog::closeEvent(AEvent);
    else
        AEvent->ignore();
}

void TDialogsProgressForm::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    // The background panel's own border stays out of sight.
    FBackground->setGeometry(-2, -2, width() + 4, height() + 4);
    if (FFinished)
        done(FResult);
}

// Runs the work with the window on the window's own thread and returns when it is done. If the
// window no longer exists, the work is silently dropped, so a task may keep its setters longer
// than the window lives.
template <typename F>
void TDialogsProgressFormSetters::RunOnWindow(F&& AWork)
{
    TDialogsProgressForm* form = FForm.data();
    if (!form)
        return;
    // Needed as well as quicker: a blocking queued call to the caller's own thread would deadlock.
    if (QThread::currentThread() == form->thread()) {
        AWork(form);
        return;
    }
    // Tested again on the window's thread, since the window may be deleted between queuing and
    // running.
    QPointer<TDialogsProgressForm> guard(form);
    // The calling thread sleeps until the window's thread handles the call, so that thread must be
    // processing events and must not itself be waiting for the caller.
    QMetaObject::invokeMethod(
        form,
        [guard, work = std::forward<F>(AWork)] {
            if (guard)
                work(guard.data());
        },
        Qt::BlockingQueuedConnection);
}

IDialogsProgressForm& TDialogsProgressFormSetters::SetText(const QString& AText)
{
    RunOnWindow([AText](TDialogsProgressForm* AForm) { AForm->ApplyText(AText); });
    return *this;
}

IDialogsProgressForm& TDialogsProgressFormSetters::SetPosition(double APosition, double AMax,
                                                               const QString& AProgressText)
{
    // Each report costs a round trip to the window's thread, even when ApplyPosition decides not
    // to paint at once.
    RunOnWindow([=](TDialogsProgressForm* AForm) { AForm->ApplyPosition(APosition, AMax, AProgressText); });
    return *this;
}

IDialogsProgressForm& TDialogsProgressFormSetters::SetMarquee(const QString& AProgressText)
{
    RunOnWindow([AProgressText](TDialogsProgressForm* AForm) { AForm->ApplyMarquee(AProgressText); });
    return *this;
}
