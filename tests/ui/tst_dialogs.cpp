/*
 * Exercises the message dialogs from text formatting and configuration through to the real modal
 * loop. Many tests build a TDialogsMessage from a config and inspect the task dialog it holds
 * through Dialog(), while others go through TDialogs, which needs the container to have been
 * built. Showing is taken over by a TDialogRecorder or by a runner given to
 * TDialogsBackend::SetModalRunner, except in the one test that lets the dialog run its own loop.
 * The container, the modal runner, the default locale and the application main window belong to
 * the whole process, so a test that replaces one puts it back for those that follow.
 */
#include "Base.Form.h"
#include "TestSupport.DialogRecorder.h"
#include "TestSupport.UiEnvironment.h"
#include "TestSupport.UiTestMain.h"
#include "Zo.Dialogs.Backend.h"
#include "Zo.Dialogs.h"
#include "Zo.Dialogs.Message.Impl.h"
#include "Zo.Dialogs.Utils.h"
#include "Zo.Exception.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>

// Qt Test runs the private slots in declaration order and calls a test once per row of the slot
// with the same name plus _data. A failed QCOMPARE or QVERIFY returns from the slot at once, which
// is why shared state is often restored before the checks.
class TDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void formatText_data();
    void formatText();
    void buttonsAndResults_data();
    void buttonsAndResults();
    void captionFallsBackToApplicationTitle();
    void detailsOnlyWithContent_data();
    void detailsOnlyWithContent();
    void footerNote_data();
    void footerNote();
    void markupShowsAsPlainText();
    void containerBeforeBuildAndSecondBuild();
    void missingIconResourceRaises();
    void dialogExceptionKeepsBothTexts();
    void realDialogClosesOnlyThroughItsButtons();
    void messageDialogOutlivesTheWindowItShowedOver();
    void messageWithoutAnActiveWindowOpensOverTheMainWindow();
    void protectRoutesExceptions();
};

void TDialogsTest::formatText_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("expected");
    QTest::newRow("in order") << "Registro %s de %d" << QVariantList{"salvo", 3} << "Registro salvo de 3";
    QTest::newRow("percent") << "100%% de %d" << QVariantList{7} << "100% de 7";
    QTest::newRow("decimals") << "Total: %.2f" << QVariantList{1234.5} << "Total: 1234,50";
    // %n groups the thousands and rounds to two decimals when no precision is given: 1234567.891
    // gives 1.234.567,89. %.2f in the row before uses the decimal comma but no grouping.
    QTest::newRow("thousands") << "%n" << QVariantList{1234567.891} << "1.234.567,89";
    // A width pads with blanks on the left, a minus sign moves them to the right, and a precision
    // on %d fills with zeros: 42 in five places, "ab" in four, 7 as 007.
    QTest::newRow("width and digits") << "[%5d][%-4s][%.3d]" << QVariantList{42, "ab", 7} << "[   42][ab  ][007]";
    // An explicit index also moves the position from which later specifiers go on: %1:s takes "b",
    // %0:s takes "a", and the plain %s then continues at index 1, giving "b" again.
    QTest::newRow("index") << "%1:s, %0:s, %s" << QVariantList{"a", "b"} << "b, a, b";
    // The star uses up an argument of its own as the width, so 4 is the width and 9 the value.
    QTest::newRow("star") << "[%*d]" << QVariantList{4, 9} << "[   9]";
    QTest::newRow("hex and negative") << "%x %d %.1f" << QVariantList{255, -12, -0.26} << "FF -12 -0,3";
    // Running out of arguments does not raise: the %d without one becomes 0.
    QTest::newRow("missing argument") << "%s e %d" << QVariantList{"um"} << "um e 0";
    // Without a colon, %1 is left as it stands even though an argument was passed, so texts with
    // Qt's own place markers come through unchanged.
    QTest::newRow("numbered is not a specifier") << "%1 de %2" << QVariantList{"a"} << "%1 de %2";
}

void TDialogsTest::formatText()
{
    QFETCH(QString, format);
    QFETCH(QVariantList, args);
    QFETCH(QString, expected);
    // A default-constructed QLocale is a copy of the current default, kept here so that it can be
    // put back.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QString text = TDialogsUtils::FormatText(format, args);
    // Restored before the comparison, because a failing QCOMPARE would leave the slot with the
    // Brazilian locale still set for later tests.
    QLocale::setDefault(previous);
    QCOMPARE(text, expected);
}

void TDialogsTest::buttonsAndResults_data()
{
    // The kind travels as an int, so the enum needs no meta-type registration to be a test column.
    // The answer is the button's caption with its ampersand, exactly as listed in the buttons
    // column.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("positive");
    QTest::addColumn<bool>("negative");
    const QStringList yesNo{QStringLiteral("&Sim"), QStringLiteral("&Não")};
    const QStringList ok{QStringLiteral("&Ok")};
    QTest::newRow("question yes") << int(TDialogsKindEnum::Question) << yesNo << "&Sim" << true << false;
    QTest::newRow("question no") << int(TDialogsKindEnum::Question) << yesNo << "&Não" << false << true;
    QTest::newRow("info") << int(TDialogsKindEnum::Information) << ok << "&Ok" << true << false;
    QTest::newRow("error") << int(TDialogsKindEnum::Error) << ok << "&Ok" << true << false;
    QTest::newRow("warning") << int(TDialogsKindEnum::Warning) << ok << "&Ok" << true << false;
    QTest::newRow("success") << int(TDialogsKindEnum::Success) << ok << "&Ok" << true << false;
}

void TDialogsTest::buttonsAndResults()
{
    QFETCH(int, kind);
    QFETCH(QStringList, buttons);
    QFETCH(QString, answer);
    QFETCH(bool, positive);
    QFETCH(bool, negative);

    std::shared_ptr<IDialogsMessage> dialog;
    switch (static_cast<TDialogsKindEnum>(kind)) {
    case TDialogsKindEnum::Question:
        dialog = TDialogs::NewQuestion();
        break;
    case TDialogsKindEnum::Error:
        dialog = TDialogs::NewError();
        break;
    case TDialogsKindEnum::Warning:
        dialog = TDialogs::NewWarning();
        break;
    // This kind is made by the factory from the container's config, so this row also depends on
    // the container having been built.
    case TDialogsKindEnum::Success:
        dialog = TDialogsMessageFactory::New(TDialogsContainerSingleton::GetInstance()->GetConfig(),
                                             TDialogsKindEnum::Success);
        break;
    // The Information row lands here. A kind added to the data without a case of its own would
    // land here too, and the comparison of the recorded kind below would then fail.
    default:
        dialog = TDialogs::NewInfo();
        break;
    }
    TDialogRecorder recorder;
    // The answer has to be waiting before ShowModal, which returns only once the dialog has been
    // answered.
    recorder.AnswerNext(answer);
    dialog->SetTitle(QStringLiteral("Título")).SetContent(QStringLiteral("Conteúdo")).ShowModal();

    QCOMPARE(recorder.Count(), 1);
    QCOMPARE(recorder.Last().Buttons, buttons);
    QCOMPARE(int(recorder.Last().Kind), kind);
    QCOMPARE(recorder.Last().Title, QStringLiteral("Título"));
    QCOMPARE(recorder.Last().Content, QStringLiteral("Conteúdo"));
    // The kind's configured 32-pixel icon replaces the stock one.
    QCOMPARE(recorder.Last().MainIcon, TTaskDialogIcon::Custom);
    QCOMPARE(dialog->IsPositiveResult(), positive);
    QCOMPARE(dialog->IsNegativeResult(), negative);
}

void TDialogsTest::captionFallsBackToApplicationTitle()
{
    // An empty default title makes the caption come from the application; further down, a title
    // set in the config takes precedence.
    TDialogsConfig config = TUiTestEnvironment::DialogsConfig(QString());
    TDialogsMessage untitled(config, TDialogsKindEnum::Information);
    QCOMPARE(untitled.Dialog().Caption(), QStringLiteral("Vorlan Win"));

    config.DefaultTitle = QStringLiteral("Outro título");
    TDialogsMessage titled(config, TDialogsKindEnum::Information);
    QCOMPARE(titled.Dialog().Caption(), QStringLiteral("Outro título"));

    // Without an icon resource the main icon is the stock information icon.
    config.ErrorIcon32ResourceName.clear();
    // This fallback does not follow the kind: even an Error message gets the information icon. The
    // footer differs, choosing its stock icon by the kind of the note.
    TDialogsMessage stock(config, TDialogsKindEnum::Error);
    QCOMPARE(stock.Dialog().MainIcon(), TTaskDialogIcon::Information);
}

void TDialogsTest::detailsOnlyWithContent_data()
{
    QTest::addColumn<QString>("details");
    QTest::addColumn<bool>("shown");
    QTest::newRow("empty") << QString() << false;
    // Blanks and line breaks alone count as no details, so the expand button stays hidden.
    QTest::newRow("blank") << QStringLiteral("  \r\n ") << false;
    QTest::newRow("text") << QStringLiteral("Código do erro: X") << true;
}

void TDialogsTest::detailsOnlyWithContent()
{
    QFETCH(QString, details);
    QFETCH(bool, shown);
    TDialogsMessage message(TUiTestEnvironment::DialogsConfig(), TDialogsKindEnum::Error);
    message.AddDetails(details);
    QCOMPARE(message.Dialog().HasDetails(), shown);
    auto* toggle = message.Dialog().findChild<QToolButton*>(QStringLiteral("TaskDialogExpandButton"));
    QVERIFY(toggle);
    // isVisible() is true only for a widget whose window is shown, so the dialog must be on screen
    // before the button is checked. show() does not block, unlike ShowModal.
    message.Dialog().show();
    QCOMPARE(toggle->isVisible(), shown);
    if (shown) {
        QCOMPARE(toggle->text(), QStringLiteral("Detalhes técnicos"));
        auto* area = message.Dialog().findChild<QPlainTextEdit*>(QStringLiteral("TaskDialogDetails"));
        // The details start collapsed even when there is text; one click on the toggle opens them.
        QVERIFY(!area->isVisible());
        toggle->click();
        QVERIFY(area->isVisible());
        QCOMPARE(area->toPlainText(), details);
    }
    message.Dialog().hide();
}

void TDialogsTest::footerNote_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("configured");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<int>("icon");
    // TTaskDialogIcon::None marks the row in which no footer is expected; the test then expects an
    // empty footer text as well.
    QTest::newRow("blank adds nothing") << int(TDialogsKindEnum::Warning) << true << QStringLiteral("   ")
                                        << int(TTaskDialogIcon::None);
    QTest::newRow("configured icon") << int(TDialogsKindEnum::Warning) << true << QStringLiteral(" nota ")
                                     << int(TTaskDialogIcon::Custom);
    QTest::newRow("stock warning") << int(TDialogsKindEnum::Warning) << false << QStringLiteral("nota")
                                   << int(TTaskDialogIcon::Warning);
    QTest::newRow("stock error") << int(TDialogsKindEnum::Error) << false << QStringLiteral("nota")
                                 << int(TTaskDialogIcon::Error);
    // Success and Question have no stock footer icon of their own, so without a configured
    // resource both end up with the information icon.
    QTest::newRow("success falls to information")
        << int(TDialogsKindEnum::Success) << false << QStringLiteral("nota") << int(TTaskDialogIcon::Information);
    QTest::newRow("question falls to information")
        << int(TDialogsKindEnum::Question) << false << QStringLiteral("nota") << int(TTaskDialogIcon::Information);
}

void TDialogsTest::footerNote()
{
    QFETCH(int, kind);
    QFETCH(bool, configured);
    QFETCH(QString, notes);
    QFETCH(int, icon);
    TDialogsConfig config = TUiTestEnvironment::DialogsConfig();
    // Clears the small icon of each kind used in the rows, so that the stock icon has to be
    // chosen. The 32-pixel names stay, since they serve the main icon.
    if (!configured) {
        config.WarnIcon16ResourceName.clear();
        config.ErrorIcon16ResourceName.clear();
        config.SuccessIcon16ResourceName.clear();
        config.QuestionIcon16ResourceName.clear();
    }
    // The message is an Information one whatever the row says, so a warning or error icon in the
    // footer can come only from the kind passed with the note.
    TDialogsMessage message(config, TDialogsKindEnum::Information);
    message.AddFooterNote(static_cast<TDialogsKindEnum>(kind), notes);
    QCOMPARE(int(message.Dialog().FooterIcon()), icon);
    // The notes are kept untrimmed.
    QCOMPARE(message.Dialog().FooterText(), icon == int(TTaskDialogIcon::None) ? QString() : notes);
}

void TDialogsTest::markupShowsAsPlainText()
{
    TDialogsMessage message(TUiTestEnvironment::DialogsConfig(), TDialogsKindEnum::Error);
    message.SetTitle(QStringLiteral("<i>t</i>"))
        .SetContent(QStringLiteral("<b>x</b> <a href=\"http://x\">link</a>\r\nnext"))
        .AddFooterNote(TDialogsKindEnum::Error, QStringLiteral("<u>f</u>"));
    // Goes over all labels rather than named ones, so a label added to the dialog later is covered
    // too. Labels without text are skipped.
    for (QLabel* label : message.Dialog().findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QVERIFY(!label->openExternalLinks());
        }
    }
    auto* content = message.Dialog().findChild<QLabel*>(QStringLiteral("TaskDialogText"));
    // The tags stay in the text literally, while the CR LF pair is turned into a single line feed.
    QCOMPARE(content->text(), QStringLiteral("<b>x</b> <a href=\"http://x\">link</a>\nnext"));
}

void TDialogsTest::containerBeforeBuildAndSecondBuild()
{
    // Both values are copied out before the container is released, because they are needed to
    // build it again below.
    const TDialogsConfig original = TDialogsContainerSingleton::GetInstance()->GetConfig();
    const TDialogsExceptionProc originalProc = TDialogsContainerSingleton::GetInstance()->GetOnExceptionHandle();
    TDialogsContainerSingleton::ReleaseInstance();
    QVERIFY(!TDialogsContainerSingleton::Instantiated());
    // True only when AMake raises an Exception with exactly this message; no exception, or one
    // with another text, gives false.
    auto expectNotBuilt = [](const std::function<void()>& AMake) -> bool {
        try {
            AMake();
        } catch (const Exception& e) {
            return e.Message() == QStringLiteral("Dialogs container not initialized yet!");
        }
        return false;
    };
    QVERIFY(expectNotBuilt([] { TDialogs::NewInfo(); }));
    QVERIFY(expectNotBuilt([] { TDialogs::NewQuestion(); }));
    QVERIFY(expectNotBuilt([] { TDialogs::NewProgress(); }));
    QVERIFY(expectNotBuilt([] { TDialogs::NewSnackbar(); }));
    QVERIFY(expectNotBuilt([] { TDialogs::NewWait(nullptr); }));

    // Brings the container back for the slots that run after this one.
    TDialogsBuilder::Build(original, originalProc);
    TDialogsConfig other = original;
    other.DefaultTitle = QStringLiteral("Segundo");
    // A second Build while the container exists changes nothing. The empty handler passed here
    // makes that visible: had it been taken, GetOnExceptionHandle() would come back empty.
    TDialogsBuilder::Build(other, {});
    QCOMPARE(TDialogsContainerSingleton::GetInstance()->GetConfig().DefaultTitle, original.DefaultTitle);
    QVERIFY(TDialogsContainerSingleton::GetInstance()->GetOnExceptionHandle());
}

void TDialogsTest::missingIconResourceRaises()
{
    TDialogsConfig config = TUiTestEnvironment::DialogsConfig();
    config.InfoIcon32ResourceName = QStringLiteral("IM_DOES_NOT_EXIST");
    // The 32-pixel icon is loaded while the message is constructed, so a bad name raises there.
    QVERIFY_THROWS_EXCEPTION(EResNotFound, TDialogsMessage(config, TDialogsKindEnum::Information));
    config = TUiTestEnvironment::DialogsConfig();
    config.WarnIcon16ResourceName = QStringLiteral("IM_DOES_NOT_EXIST");
    // A bad 16-pixel name does no harm to the constructor; it raises when a footer note of that
    // kind is added. The config was fetched afresh above, so the wrong 32-pixel name is gone.
    TDialogsMessage message(config, TDialogsKindEnum::Information);
    QVERIFY_THROWS_EXCEPTION(EResNotFound, message.AddFooterNote(TDialogsKindEnum::Warning, QStringLiteral("n")));
}

void TDialogsTest::dialogExceptionKeepsBothTexts()
{
    try {
        // throw copies its operand by static type, so AddDetails has to yield an EDialogException:
        // with a reference to the base class the exception would be sliced and the dynamic_cast
        // below would give null.
        throw EDialogException(QStringLiteral("Mensagem")).AddDetails(QStringLiteral("Detalhe"));
    } catch (const Exception& e) {
        QCOMPARE(e.ClassName(), QStringLiteral("EDialogException"));
        const auto* dialog = dynamic_cast<const EDialogException*>(&e);
        QVERIFY(dialog);
        QCOMPARE(dialog->Message(), QStringLiteral("Mensagem"));
        QCOMPARE(dialog->Details(), QStringLiteral("Detalhe"));
    }
}

void TDialogsTest::realDialogClosesOnlyThroughItsButtons()
{
    // No recorder: the task dialog runs its own modal loop; Escape and a close request leave it open.
    TDialogsMessage message(TUiTestEnvironment::DialogsConfig(), TDialogsKindEnum::Question);
    TTaskDialog& dialog = message.Dialog();
    QStringList seen;
    // Queued before ShowModal because that call blocks; the timer fires inside the dialog's own
    // loop. The results are gathered in seen and compared afterwards, since a failed check inside
    // the lambda would return only from the lambda.
    QTimer::singleShot(50, &dialog, [&] {
        QTest::keyClick(&dialog, Qt::Key_Escape);
        dialog.close();
        seen.append(dialog.isVisible() ? QStringLiteral("open") : QStringLiteral("closed"));
        // Ends the modal loop. Without this click ShowModal would not return, as Escape and
        // close() leave the dialog open.
        dialog.ClickButton(QStringLiteral("&Não"));
    });
    message.ShowModal();
    QCOMPARE(seen, QStringList{QStringLiteral("open")});
    QCOMPARE(message.ModalResult(), int(mrNo));
    QVERIFY(message.IsNegativeResult());
    // A message can be shown once; a second ShowModal raises.
    QVERIFY_THROWS_EXCEPTION(Exception, message.ShowModal());
}

void TDialogsTest::messageDialogOutlivesTheWindowItShowedOver()
{
    // The first pass leaves the window alive; the second destroys it while the dialog is showing
    // over it.
    for (const bool ownerGoesWhileShown : {false, true}) {
        auto* owner = new QWidget;
        owner->show();
        owner->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(owner));
        QPointer<QWidget> ownerGuard(owner);
        // Kept only to compare addresses after the window may have been deleted; it must not be
        // dereferenced.
        const QWidget* const ownerAddress = owner;
        QPointer<TTaskDialog> dialog;
        QWidget* parentWhileShown = nullptr;
        {
            TDialogsMessage message(TUiTestEnvironment::DialogsConfig(), TDialogsKindEnum::Warning);
            dialog = &message.Dialog();
            const TDialogsModalRunner previous = TDialogsBackend::SetModalRunner([&](TTaskDialog& AShown) {
                parentWhileShown = AShown.parentWidget();
                // A QWidget deletes its children along with itself, and the dialog is a child of
                // owner at this point. The pass therefore checks that the dialog is released from
                // its parent in time to survive.
                if (ownerGoesWhileShown)
                    delete owner;
                return int(mrOk);
            });
            message.ShowModal();
            TDialogsBackend::SetModalRunner(previous);
            QVERIFY(parentWhileShown == ownerAddress); // shown over the active window
            QVERIFY(dialog);                           // still the message's, whatever became of the window
            // The parent is dropped again after showing in both passes, so the message stays the
            // sole owner of its dialog.
            QCOMPARE(message.Dialog().parentWidget(), nullptr);
            QCOMPARE(message.ModalResult(), int(mrOk));
        }
        QVERIFY(!dialog); // freed with the message
        QCOMPARE(ownerGuard.isNull(), ownerGoesWhileShown);
        // In the second pass the guard is already null and deleting null does nothing; in the
        // first this frees the window.
        delete ownerGuard.data();
    }
}

// No window is active (the start-up window has just closed, or another program has the focus): the
// message opens over the program's main window, not on its own behind it nor over another window shown later.
void TDialogsTest::messageWithoutAnActiveWindowOpensOverTheMainWindow()
{
    QWidget main;
    // A second visible window, shown last, so that picking just any visible window, or the newest,
    // would not pass the test.
    QWidget other;
    for (QWidget* window : {&main, &other}) {
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    TBaseForm::SetApplicationMainWindow(&main);
    // A guard rather than a plain call at the end, because a failing check leaves the slot early.
    // Declared after main, it runs before main is destroyed, so the application never keeps a
    // pointer to a dead window.
    const auto forget = qScopeGuard([] { TBaseForm::SetApplicationMainWindow(nullptr); });
    // The offscreen platform activates each window it shows: the user has gone to another program.
    QApplication::setActiveWindow(nullptr);
    QCOMPARE(QApplication::activeWindow(), nullptr);
    QWidget* parentWhileShown = nullptr;
    TDialogsMessage message(TUiTestEnvironment::DialogsConfig(), TDialogsKindEnum::Error);
    const TDialogsModalRunner previous = TDialogsBackend::SetModalRunner([&](TTaskDialog& AShown) {
        parentWhileShown = AShown.parentWidget();
        return int(mrOk);
    });
    message.ShowModal();
    TDialogsBackend::SetModalRunner(previous);
    QCOMPARE(parentWhileShown, &main);
}

void TDialogsTest::protectRoutesExceptions()
{
    // The list is shared by all tests, so entries from earlier ones are dropped before the exact
    // comparison below.
    TUiTestEnvironment::ClearHandledExceptions();
    // Protect does not let the exception out: it passes it to the container's handler and returns
    // false. A body that ends normally gives true.
    QVERIFY(!TDialogs::Protect([] { throw EDialogException(QStringLiteral("Falhou")); }));
    QVERIFY(TDialogs::Protect([] {}));
    // Exactly one entry, written as class name, colon and message, also shows that the successful
    // call reported nothing.
    QCOMPARE(TUiTestEnvironment::HandledExceptions(), QStringList{QStringLiteral("EDialogException: Falhou")});
}

// The class with Q_OBJECT is defined in a source file, so the moc output has to be included after
// it for the slots to be found and the program to link.
VW_UI_TEST_MAIN(TDialogsTest)
#include "tst_dialogs.moc"
