/*
 * Tests the three ways the program shows that it is busy or done: the modal progress window, the
 * wait overlay on a form and the snackbar. ShowModal blocks the test while its task runs on
 * another thread, so the progress tests look at the window through an event filter, a timer or
 * calls queued to the UI thread. The overlay and snackbar tests act on a host form and inspect its
 * child widgets. Linger time, snackbar times and the exception procedure are shared by all tests,
 * so each test sets the ones it depends on.
 */
#include "Base.LayoutForm.h"
#include "TestSupport.UiTestMain.h"
#include "TestSupport.WindowTest.h"
#include "Zo.Dialogs.h"
#include "Zo.Dialogs.Progress.Impl.h"
#include "Zo.Dialogs.ProgressForm.Impl.h"
#include "Zo.Dialogs.Snackbar.Impl.h"
#include "Zo.Dialogs.Wait.Impl.h"
#include "Zo.Exception.h"
#include "Zo.Widgets.ActivityIndicator.h"
#include "Zo.Widgets.Callout.h"
#include "Zo.Widgets.ProgressBar.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <functional>

namespace {

// A small form with one editor, used as the owner of overlays and as the anchor of snackbars.
class THostForm : public TBaseLayoutForm
{
public:
    VW_CLASS_NAME("THostForm")
    THostForm()
    {
        FEdit = new QLineEdit(MainLayoutControl());
        MainLayoutControlGroupRoot()->addWidget(FEdit);
        MainLayoutControlGroupRoot()->addStretch(1);
        // A fixed size makes the expected centre of an overlay easy to work out.
        resize(500, 400);
    }
    QLineEdit* FEdit = nullptr;
};

// The visible progress window, found from outside the modal loop.
TDialogsProgressForm* ShownProgressForm()
{
    // The window is created inside ShowModal and not handed to the caller, so it is searched for
    // among the top-level widgets. Gives null before it is shown and after it is hidden. Call it
    // on the UI thread only.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* form = qobject_cast<TDialogsProgressForm*>(widget); form && form->isVisible())
            return form;
    }
    return nullptr;
}

// Calls the procedure with each widget as it is shown.
class TShowWatch : public QObject
{
public:
    explicit TShowWatch(std::function<void(QWidget*)> AOnShow) : FOnShow(std::move(AOnShow))
    {
        // A filter on the application sees the events of all objects in the UI thread, so it
        // catches windows the test has no pointer to.
        qApp->installEventFilter(this);
    }
    ~TShowWatch() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* AObject, QEvent* AEvent) override
    {
        // The type check makes the static_cast valid. The callback gets every widget shown, child
        // widgets included, and must pick out its own.
        if (AEvent->type() == QEvent::Show && AObject->isWidgetType())
            FOnShow(static_cast<QWidget*>(AObject));
        // Returning true would swallow the event before the widget got it.
        return false;
    }

private:
    std::function<void(QWidget*)> FOnShow;
};

} // namespace

class TBusyTest : public TWindowTestBase
{
    Q_OBJECT

private slots:
    void cleanupTestCase();
    void progressStaysAtLeastASecond();
    void progressFailureClosesFirstThenHandles();
    void progressSettersFromWorker();
    void progressSetterValues();
    void progressWindowCannotBeClosedByUser();
    void waitOverlay();
    void waitOverlayStaysInTheMiddleOfItsOwnerAsItIsLaidOut();
    void waitOverlayShowsALongTitleWhole_data();
    void waitOverlayShowsALongTitleWhole();
    void waitMissingBackgroundRaises();
    void snackbarReplacesAndHides();
    void snackbarKindNeedsResource();
    void snackbarSurvivesItsWindow();
};

void TBusyTest::cleanupTestCase()
{
    // A negative linger time brings back the default, which progressStaysAtLeastASecond finds to
    // be 1000 ms.
    TDialogsProgress::SetLingerTime(-1);
    TDialogsSnackbar::SetTimes(0, 0);
}

void TBusyTest::progressStaysAtLeastASecond()
{
    TDialogsProgress::SetLingerTime(-1);
    QCOMPARE(TDialogsProgress::LingerTime(), 1000);
    // The window as it shows, whenever that is: a loaded machine may take longer to show it than the
    // task takes to run.
    bool sawWindow = false;
    // Declared after sawWindow, so the filter is removed before the variable it writes to goes
    // away. A failed check in here leaves only the lambda, but the test is still marked as failed.
    TShowWatch watch([&sawWindow](QWidget* AWidget) {
        auto* form = qobject_cast<TDialogsProgressForm*>(AWidget);
        if (!form)
            return;
        sawWindow = true;
        QCOMPARE(form->size(), QSize(350, 145));
        QCOMPARE(form->TextLabel()->text(), QStringLiteral("Operação em andamento, por favor aguarde..."));
        // Until a position is set, the bar runs without a known end and without text.
        QVERIFY(form->ProgressBar()->IsMarquee());
        QVERIFY(!form->ProgressBar()->isTextVisible());
    });
    QElapsedTimer elapsed;
    elapsed.start();
    // The task does nothing, so practically all the time measured is the window's minimum stay.
    TDialogs::NewProgress()->ShowModal([](const std::shared_ptr<IDialogsProgressForm>&) {});
    QVERIFY(elapsed.elapsed() >= 1000);
    QVERIFY(sawWindow);
    QVERIFY(!ShownProgressForm());
    QVERIFY(TUiTestEnvironment::HandledExceptions().isEmpty());
}

void TBusyTest::progressFailureClosesFirstThenHandles()
{
    // A short stay keeps the test quick while the window is still shown and closed.
    TDialogsProgress::SetLingerTime(50);
    QStringList order;
    // Runs when the failure is handled and notes two things at that moment: whether the window is
    // visible and whether it still exists.
    TUiTestEnvironment::SetExceptionProc([&order](const std::exception_ptr&) {
        order.append(ShownProgressForm() ? QStringLiteral("handled while open")
                                         : QStringLiteral("handled after close"));
        // Hidden windows count too, which tells a window that was merely closed from one that was
        // destroyed.
        bool anyForm = false;
        for (QWidget* widget : QApplication::topLevelWidgets())
            anyForm = anyForm || qobject_cast<TDialogsProgressForm*>(widget);
        order.append(anyForm ? QStringLiteral("window alive") : QStringLiteral("window freed"));
    });
    TDialogs::NewProgress()->ShowModal([](const std::shared_ptr<IDialogsProgressForm>&) {
        throw EDialogException(QStringLiteral("Falha no download"));
    });
    // Reached only if ShowModal returns normally, so this entry also shows that the exception does
    // not travel on to the caller.
    order.append(QStringLiteral("returned"));
    // Removed before the checks: a failed check leaves the function, and the procedure would keep
    // a reference to the local list.
    TUiTestEnvironment::SetExceptionProc({});
    QCOMPARE(order, (QStringList{"handled after close", "window freed", "returned"}));
    QCOMPARE(TUiTestEnvironment::HandledExceptions(),
             QStringList{QStringLiteral("EDialogException: Falha no download")});
}

void TBusyTest::progressSettersFromWorker()
{
    TDialogsProgress::SetLingerTime(0);
    QStringList seen;
    // Taken before the task starts, for comparison with the thread the task runs on.
    Qt::HANDLE uiThread = QThread::currentThreadId();
    bool onWorker = false;
    TDialogs::NewProgress()->ShowModal([&](const std::shared_ptr<IDialogsProgressForm>& AForm) {
        onWorker = QThread::currentThreadId() != uiThread;
        AForm->SetText(QStringLiteral("Baixando o instalador..."));
        // The setter returned: the window shows the text now (read on the UI thread, blocking).
        QString text;
        // Widgets may be read only on the UI thread. The blocking call waits until the modal loop
        // has run the lambda; made from the UI thread itself it would deadlock. The worker is
        // stopped meanwhile, so the shared locals need no lock.
        QMetaObject::invokeMethod(
            qApp, [&] { text = ShownProgressForm()->TextLabel()->text(); }, Qt::BlockingQueuedConnection);
        seen.append(text);
        AForm->SetPosition(50, 200, QStringLiteral("50 de 200"));
        // The starting values differ from the expected ones, so a read that did not happen would
        // show in the result.
        double fraction = -1;
        bool marquee = true;
        QString barText;
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                TProgressBar* bar = ShownProgressForm()->ProgressBar();
                fraction = bar->Fraction();
                marquee = bar->IsMarquee();
                barText = bar->isTextVisible() ? bar->text() : QString();
            },
            Qt::BlockingQueuedConnection);
        // The bool is formatted as 0 or 1: 50 of 200 gives "0.25 0 50 de 200".
        seen.append(QStringLiteral("%1 %2 %3").arg(fraction).arg(marquee).arg(barText));
        // An empty text hides the bar's caption, hence "1 0" in the last entry.
        AForm->SetMarquee(QString());
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                TProgressBar* bar = ShownProgressForm()->ProgressBar();
                seen.append(QStringLiteral("%1 %2").arg(bar->IsMarquee()).arg(bar->isTextVisible()));
            },
            Qt::BlockingQueuedConnection);
    });
    // Checked after the task, on the test's own thread.
    QVERIFY(onWorker);
    QCOMPARE(seen, (QStringList{"Baixando o instalador...", "0.25 0 50 de 200", "1 0"}));
}

void TBusyTest::progressSetterValues()
{
    // Never shown: the setters are tried directly on the form, without a task or a modal loop.
    TDialogsProgressForm form(TUiTestEnvironment::DialogsConfig());
    std::shared_ptr<IDialogsProgressForm> setters = form.Setters();
    // On the UI thread the setters act at once.
    setters->SetPosition(50, 200, QStringLiteral("x"));
    QVERIFY(!form.ProgressBar()->IsMarquee());
    QCOMPARE(form.ProgressBar()->Fraction(), 0.25);
    QVERIFY(form.ProgressBar()->isTextVisible());
    QCOMPARE(form.ProgressBar()->text(), QStringLiteral("x"));
    // A total of zero gives the fraction 0 and no division by zero, and a text of blanks alone
    // counts as no text.
    setters->SetPosition(5, 0, QStringLiteral("  "));
    QCOMPARE(form.ProgressBar()->Fraction(), 0.0);
    QVERIFY(!form.ProgressBar()->isTextVisible());
    setters->SetMarquee(QStringLiteral("Aguarde"));
    QVERIFY(form.ProgressBar()->IsMarquee());
    // A Qt progress bar whose minimum and maximum are both 0 draws itself as busy.
    QCOMPARE(form.ProgressBar()->maximum(), 0);
    QVERIFY(form.ProgressBar()->isTextVisible());
    setters->SetText(QStringLiteral("Texto"));
    QCOMPARE(form.TextLabel()->text(), QStringLiteral("Texto"));
}

void TBusyTest::progressWindowCannotBeClosedByUser()
{
    TDialogsProgress::SetLingerTime(0);
    // Escape and a close request while the task runs; the task runs on until they have been tried, however
    // long the window takes to show.
    QStringList seen;
    // Written on the UI thread and read by the worker, so it has to be atomic.
    std::atomic<bool> tried{false};
    QTimer watch;
    watch.setInterval(10);
    // ShowModal blocks this function but runs an event loop, and the timer fires inside it.
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        TDialogsProgressForm* form = ShownProgressForm();
        // Not shown yet: the next tick, 10 ms later, looks again.
        if (!form)
            return;
        // Stopped before the attempts, so that they are made once even if they let other events
        // run.
        watch.stop();
        QTest::keyClick(form, Qt::Key_Escape);
        form->close();
        seen.append(ShownProgressForm() ? QStringLiteral("open") : QStringLiteral("closed"));
        // Set last, so the task cannot end, and close the window itself, before the state has been
        // noted.
        tried = true;
    });
    watch.start();
    TDialogs::NewProgress()->ShowModal([&tried](const std::shared_ptr<IDialogsProgressForm>& AForm) {
        const QDeadlineTimer deadline(WaitDeadlineMs);
        // The deadline ends the task if the window never appears; seen then stays empty and the
        // comparison fails where the test would otherwise hang.
        while (!tried && !deadline.hasExpired())
            QThread::msleep(10);
        AForm->SetText(QStringLiteral("ainda aqui"));
    });
    QCOMPARE(seen, QStringList{QStringLiteral("open")});
}

void TBusyTest::waitOverlayShowsALongTitleWhole_data()
{
    // A width of 0 means that the panel's width is left unchecked, since it depends on how wide
    // the title is drawn.
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("width");
    QTest::newRow("the default title") << QString() << 300;
    QTest::newRow("an attachment upload") << QStringLiteral("Realizando upload do anexo...") << 0;
    QTest::newRow("a long title") << QStringLiteral("Importando os registros da planilha selecionada...") << 0;
}

// The panel keeps its given size while its texts fit and grows, still centred, when a title needs it.
void TBusyTest::waitOverlayShowsALongTitleWhole()
{
    QFETCH(QString, title);
    QFETCH(int, width);
    auto* form = OpenWindow<THostForm>();
    // Wide enough to let the panel grow beyond its 300 pixels.
    form->resize(700, 400);
    std::shared_ptr<IDialogsWait> wait = TDialogs::NewWait(form);
    wait->SetTitle(title).Show();
    TDialogsWaitFrame* panel = form->findChild<TDialogsWaitFrame*>();
    QVERIFY(panel);
    const QLabel* label = panel->findChild<QLabel*>(QStringLiteral("lbTitle"));
    const QString shown = title.isEmpty() ? QStringLiteral("Por favor aguarde") : title;
    // The result is not checked here: after a timeout the comparison below fails and prints both
    // texts.
    WaitUntil([&] { return ShownText(label) == shown; });
    QCOMPARE(ShownText(label), shown);
    if (width > 0)
        QCOMPARE(panel->width(), width);
    QCOMPARE(panel->height(), 86);
    // 43 is half the fixed height of 86. A 300 wide panel on the 700 by 400 form sits at (200,
    // 157). Both halves are rounded down separately, which matters for odd widths.
    QCOMPARE(panel->pos(), QPoint(form->width() / 2 - panel->width() / 2, form->height() / 2 - 43));
    wait->Close();
}

// An owner sized after the panel shows (a dashboard block laid out by its window) keeps it in its middle.
void TBusyTest::waitOverlayStaysInTheMiddleOfItsOwnerAsItIsLaidOut()
{
    auto* form = OpenWindow<THostForm>();
    form->resize(320, 200);
    std::shared_ptr<IDialogsWait> wait = TDialogs::NewWait(form);
    wait->Show();
    TDialogsWaitFrame* panel = form->findChild<TDialogsWaitFrame*>();
    QVERIFY(panel);
    // Show is not called again, so the panel has to follow the resize by itself. A panel of 300 by
    // 86 moves from (10, 57) to (300, 257).
    form->resize(900, 600);
    QVERIFY(WaitUntil([&] { return form->width() == 900; }));
    QCOMPARE(panel->pos(), QPoint(form->width() / 2 - panel->width() / 2, form->height() / 2 - panel->height() / 2));
    wait->Close();
}

void TBusyTest::waitOverlay()
{
    auto* form = OpenWindow<THostForm>();
    std::shared_ptr<IDialogsWait> wait = TDialogs::NewWait(form);
    // Empty texts are replaced by the defaults compared below.
    wait->SetTitle(QString()).SetContent(QString()).Show();
    // A second Show must not stack another panel or veil on the first.
    wait->Show();
    QCOMPARE(form->findChildren<TDialogsWaitFrame*>().size(), 1);
    QCOMPARE(form->findChildren<TDialogsWaitVeil*>().size(), 1);
    TDialogsWaitFrame* panel = form->findChild<TDialogsWaitFrame*>();
    QCOMPARE(panel->Title(), QStringLiteral("Por favor aguarde"));
    QCOMPARE(panel->Content(), QStringLiteral("Executando a operação solicitada..."));
    QCOMPARE(panel->size(), QSize(300, 86));
    QVERIFY(panel->ActivityIndicator()->Active());
    // On a form of 500 by 400 this is (100, 157).
    QCOMPARE(panel->pos(), QPoint(form->width() / 2 - 150, form->height() / 2 - 43));

    // The veil takes the mouse: a click on the editor under it does not reach it.
    form->FEdit->clearFocus();
    // childAt expects coordinates of the form, so the editor's centre is mapped first. It returns
    // the topmost child at that point, which must be the veil and not the editor.
    const QPoint onEdit = form->FEdit->mapTo(form, form->FEdit->rect().center());
    TDialogsWaitVeil* veil = form->findChild<TDialogsWaitVeil*>();
    QCOMPARE(form->childAt(onEdit), veil);

    // Closing twice is allowed; the second call finds nothing to do. No event loop runs before the
    // counts, so panel and veil must be gone when Close returns.
    wait->Close();
    wait->Close();
    QCOMPARE(form->findChildren<TDialogsWaitFrame*>().size(), 0);
    QCOMPARE(form->findChildren<TDialogsWaitVeil*>().size(), 0);

    // Releasing the object closes it; an owner destroyed first leaves nothing to close.
    wait = TDialogs::NewWait(form);
    wait->SetTitle(QStringLiteral("Salvando")).Show();
    QCOMPARE(form->findChild<TDialogsWaitFrame*>()->Title(), QStringLiteral("Salvando"));
    // Drops the only reference held here, with no Close before it.
    wait.reset();
    QCOMPARE(form->findChildren<TDialogsWaitFrame*>().size(), 0);
    auto* other = new QWidget();
    other->resize(320, 100);
    wait = TDialogs::NewWait(other);
    wait->Show();
    // Destroys the panel along with its parent. Close and the release afterwards must cope with
    // that; the test passes if neither touches the deleted widgets.
    delete other;
    wait->Close();
    wait.reset();
}

void TBusyTest::waitMissingBackgroundRaises()
{
    auto* form = OpenWindow<THostForm>();
    // A local copy, so the changed name stays within this test.
    TDialogsConfig config = TUiTestEnvironment::DialogsConfig();
    config.WaitBackgroundResourceName = QStringLiteral("IM_NOT_THERE");
    TDialogsWait wait(form, config);
    QVERIFY_THROWS_EXCEPTION(EResNotFound, wait.Show());
    // The failed Show must not leave a half-built panel on the form.
    QCOMPARE(form->findChildren<TDialogsWaitFrame*>().size(), 0);
}

void TBusyTest::snackbarReplacesAndHides()
{
    // The second value is the time on screen in milliseconds.
    TDialogsSnackbar::SetTimes(20, 2000);
    auto* form = OpenWindow<THostForm>();
    QElapsedTimer elapsed;
    TDialogs::NewSnackbar()
        ->SetKind(TDialogsKindEnum::Success)
        .SetMessage(QStringLiteral("Primeiro"))
        .Show(form->FEdit);
    QVERIFY(TDialogsSnackbar::IsShowing());
    // Half of the first snackbar's time, so it is still showing when the second one replaces it.
    QTest::qWait(1000);
    TDialogs::NewSnackbar()
        ->SetKind(TDialogsKindEnum::Information)
        .SetMessageFmt(QStringLiteral("Registro %s de %d"), {QStringLiteral("salvo"), 3})
        .Show(form->FEdit);
    elapsed.start();
    // One callout is reused for both messages; they do not pile up.
    QCOMPARE(form->findChildren<TCallout*>().size(), 1);
    QCOMPARE(TDialogsSnackbar::SharedLabel()->text(), QStringLiteral("Registro salvo de 3"));
    // Plain text shows any markup in a message as it was written.
    QCOMPARE(TDialogsSnackbar::SharedLabel()->textFormat(), Qt::PlainText);
    // The snackbar was given the editor, but its callout is a child of the whole form.
    QCOMPARE(TDialogsSnackbar::SharedCallout()->parentWidget(), form);
    QCOMPARE(TDialogsSnackbar::SharedCallout()->height(), 38);
    // Still shown after the first one's time ran out: the second show restarted it.
    QTest::qWait(1200);
    // By now some 2200 ms have passed since the first message, beyond its 2000, but only 1200
    // since the second.
    if (elapsed.elapsed() < 2000) // a loaded machine may oversleep; the restart is only visible before that
        QVERIFY(TDialogsSnackbar::IsShowing());
    QTRY_VERIFY_WITH_TIMEOUT(!TDialogsSnackbar::IsShowing(), WaitDeadlineMs);
    // The clock was started just after the second Show, so 10 ms of slack are allowed.
    QVERIFY(elapsed.elapsed() >= 1990);
    TDialogsSnackbar::SetTimes(0, 0);
    // Zeros passed to SetTimes are not taken as times: the interval reads 2000 and not 0.
    QCOMPARE(TDialogsSnackbar::SharedTimer()->interval(), 2000);
}

void TBusyTest::snackbarKindNeedsResource()
{
    TDialogsConfig config = TUiTestEnvironment::DialogsConfig();
    config.SuccessIcon16ResourceName.clear();
    TDialogsSnackbar snackbar(config);
    // The error comes from SetKind, before anything is shown. An empty name is refused in the same
    // way as the unknown name tried next.
    QVERIFY_THROWS_EXCEPTION(EResNotFound, snackbar.SetKind(TDialogsKindEnum::Success));
    config.SuccessIcon16ResourceName = QStringLiteral("IM_NOT_THERE");
    TDialogsSnackbar missing(config);
    QVERIFY_THROWS_EXCEPTION(EResNotFound, missing.SetKind(TDialogsKindEnum::Success));
}

void TBusyTest::snackbarSurvivesItsWindow()
{
    TDialogsSnackbar::SetTimes(10, 200);
    // The test deletes this window itself, in the middle of its snackbar's time.
    auto* first = TBaseForm::Create<THostForm>();
    first->show();
    TDialogs::NewSnackbar()->SetMessage(QStringLiteral("Um")).Show(first->FEdit);
    // The callout is a child of the window and dies with it, so the shared snackbar state must let
    // go of it.
    delete first;
    QVERIFY(!TDialogsSnackbar::IsShowing());
    auto* second = OpenWindow<THostForm>();
    TDialogs::NewSnackbar()->SetMessage(QStringLiteral("Dois")).Show(second->FEdit);
    QVERIFY(TDialogsSnackbar::IsShowing());
    // A new callout has to be made under the second window, as the old one no longer exists.
    QCOMPARE(TDialogsSnackbar::SharedCallout()->parentWidget(), second);
    QCOMPARE(TDialogsSnackbar::SharedLabel()->text(), QStringLiteral("Dois"));
    // Shows that the timer still hides the snackbar after its first callout was destroyed.
    QTRY_VERIFY_WITH_TIMEOUT(!TDialogsSnackbar::IsShowing(), WaitDeadlineMs);
    TDialogsSnackbar::SetTimes(0, 0);
}

// The moc include after this line is needed because TBusyTest declares Q_OBJECT in a source file
// and not in a header.
VW_UI_TEST_MAIN(TBusyTest)
#include "tst_busy.moc"
