// Windows opened from the main window and worked by mouse clicks and keys, as a user works them, against the
// demo data of the in-process server: what the controls show and what went over the wire.
#include "Business.Attachment.Dto.h"
#include "Business.Attachment.Form.h"
#include "Business.Attachment.Frame.h"
#include "Controller.Attachment.h"
#include "TestServer.Harness.h"
#include "TestSupport.UiTestMain.h"
#include "main_window_fixture.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QWindow>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QSet>
#include <QToolBar>
#include <QToolButton>

class TWindowsByInputTest : public TMainWindowTestBase
{
    Q_OBJECT

    // The offscreen platform gives the activation back to no window when a modal window closes; a window
    // manager gives it back to the main window.
    void ReturnToMainWindow() { QApplication::setActiveWindow(Main()); }

    // Opens the record window of a menu entry on a new record (Novo of its search window).
    TBaseDataForm* OpenNewRecord(const QString& AGroup, const QString& AEntry)
    {
        const bool ran = TUiDriver::RunModal([&] { (void)TUiDriver::OpenFromMenu(Main(), AGroup, AEntry); },
                                             [&](QWidget* ASearch) {
                                                 QWidget* grid = TUiDriver::Find(ASearch, QStringLiteral("grdRecords"));
                                                 if (Settle([&] { return TUiDriver::GridRowCount(grid) > 0; }))
                                                     (void)TUiDriver::Click(ASearch, QStringLiteral("btNewRecord"));
                                             });
        TBaseDataForm* form = nullptr;
        if (!ran || !Settle([&] {
                form = ActiveRecordWindow();
                return form && !form->IsLocked() && form->IsEditing();
            }))
            return nullptr;
        return form;
    }

private slots:
    void initTestCase() { InitCase(); }
    void init() { InitTest(); }
    void cleanup() { CleanupTest(); }

    // The navigator of the lookup chooser and that of the employee's job-resource cards: each button clicked
    // moves the current row, as the information panel reads; while the window is busy they move nothing.
    void navigatorButtonsMoveTheRows_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("first");      // the information panel when the window opens
        QTest::addColumn<QStringList>("clicks"); // "button=information after it"
        // "*" in the order's customer lists the two active customers in the chooser.
        QTest::newRow("lookup chooser") << "chooser"
                                        << "Registro 1 de 2"
                                        << QStringList{QString::fromUtf8("Último=Registro 2 de 2"),
                                                       "Anterior=Registro 1 de 2",
                                                       QString::fromUtf8("Próximo=Registro 2 de 2"),
                                                       "Primeiro=Registro 1 de 2"};
        // The five active job resources of the demo as cards.
        QTest::newRow("employee job resources")
            << "cards"
            << "Registro 1 de 5"
            << QStringList{QString::fromUtf8("Último=Registro 5 de 5"), "Anterior=Registro 4 de 5",
                           "Primeiro=Registro 1 de 5", QString::fromUtf8("Próximo=Registro 2 de 5"),
                           QString::fromUtf8("Próximo=Registro 3 de 5")};
    }
    void navigatorButtonsMoveTheRows()
    {
        QFETCH(QString, window);
        QFETCH(QString, first);
        QFETCH(QStringList, clicks);
        TBaseDataForm* form =
            window == QLatin1String("chooser")
                ? OpenNewRecord(QString::fromUtf8("Produção"), QString::fromUtf8("Ordens de produção"))
                : OpenRecord(QStringLiteral("Cadastros"), QStringLiteral("Colaboradores"));
        QVERIFY(form);
        QVERIFY(Settle([] { return TAsyncThread::RunningCount() == 0; }));
        ReturnToMainWindow();
        QString opened;
        QStringList read;
        QString whileBusy;
        const bool closed = TUiDriver::RunModal(
            [&] {
                if (window == QLatin1String("chooser")) {
                    if (TUiDriver::Click(form, QStringLiteral("cbxPartnerName"))
                        && TUiDriver::Type(QStringLiteral("*")))
                        (void)TUiDriver::Tab();
                } else {
                    (void)ClickTool(form, QStringLiteral("Recursos"));
                }
            },
            [&](QWidget* ADialog) {
                QApplication::setActiveWindow(ADialog);
                auto* base = qobject_cast<TBaseForm*>(ADialog);
                if (!base || !Settle([&] { return !base->IsLocked() && TUiDriver::NavigatorInfo(ADialog) == first; }))
                    return;
                opened = TUiDriver::NavigatorInfo(ADialog);
                for (const QString& click : clicks) {
                    const qsizetype at = click.indexOf(QLatin1Char('='));
                    if (!TUiDriver::ClickNavigator(ADialog, click.left(at)))
                        read << click.left(at) + QStringLiteral(": not clickable");
                    else
                        read << click.left(at) + QLatin1Char('=') + TUiDriver::NavigatorInfo(ADialog);
                }
                // A busy window runs none of its actions, the navigator's neither.
                base->LockForm();
                QAbstractButton* firstButton = TUiDriver::NavigatorButton(ADialog, QStringLiteral("Primeiro"));
                if (firstButton)
                    QTest::mouseClick(firstButton, Qt::LeftButton);
                whileBusy = TUiDriver::NavigatorInfo(ADialog);
                base->UnlockForm();
                (void)TUiDriver::Click(ADialog, QStringLiteral("btCancel"));
            });
        QVERIFY2(closed, "the window stayed open");
        QCOMPARE(opened, first);
        QStringList expected;
        for (const QString& click : clicks)
            expected << click;
        QCOMPARE(read, expected);
        QCOMPARE(whileBusy, clicks.constLast().mid(clicks.constLast().indexOf(QLatin1Char('=')) + 1));
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char('\n')), QString());
    }
    // The attachments window at the size it opens with, holding five files (the list scrolls) and fifty: no row
    // is wider than the list, so each row's download and delete buttons stay inside the list's viewport, clear
    // of its scroll bar; the last row's delete button, clicked, deletes that file once the question is
    // answered "Sim", and nothing when it is answered "Não".
    void attachmentRowButtonsStayInsideTheList_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("answer");
        QTest::newRow("five, deleted") << 5 << QStringLiteral("&Sim");
        QTest::newRow("five, kept") << 5 << QString::fromUtf8("&Não");
        QTest::newRow("fifty, deleted") << 50 << QStringLiteral("&Sim");
    }
    void attachmentRowButtonsStayInsideTheList()
    {
        QFETCH(int, files);
        QFETCH(QString, answer);
        TBaseDataForm* form = OpenRecord(QStringLiteral("Cadastros"), QString::fromUtf8("Tipos de serviço"));
        QVERIFY(form);
        const QString parent = form->odsMaster()->FieldByName(QStringLiteral("Slug")).AsString();
        for (int i = 0; i < files; ++i) {
            TAttachmentUploadDto upload;
            upload.FParentSlug = parent;
            upload.FFileNameWithExt = QStringLiteral("desenho-%1.pdf").arg(i + 1, 2, 10, QLatin1Char('0'));
            upload.FFileDescription = QStringLiteral("Desenho técnico da peça, revisão %1").arg(i + 1);
            upload.FFileContent = QByteArray("%PDF-1.4 ") + QByteArray::number(i);
            TAttachmentController::Upload(upload);
        }
        QVERIFY(Settle([] { return TAsyncThread::RunningCount() == 0; }));
        ReturnToMainWindow();
        FServer->ClearRequests();
        QStringList outside;
        bool scrollsSideways = true;
        QString lastSlug;
        int listed = -1;
        const bool closed = TUiDriver::RunModal(
            [&] { (void)ClickTool(form, QStringLiteral("btAttachment")); },
            [&](QWidget* AWindow) {
                QApplication::setActiveWindow(AWindow);
                auto* attachments = qobject_cast<TAttachmentForm*>(AWindow);
                if (!attachments)
                    return;
                TAttachmentFrame* frame = attachments->AttachmentFrame();
                QListView* list = frame->AttachmentList();
                if (!Settle(
                        [&] { return !frame->IsLocked() && list->isVisible() && list->model()->rowCount() == files; }))
                    return;
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                scrollsSideways = list->horizontalScrollBar()->isVisible();
                const QRect viewport = list->viewport()->rect();
                for (int row : {0, files / 2, files - 1}) {
                    const QModelIndex index = list->model()->index(row, 0);
                    list->scrollTo(index);
                    const QRect rect = list->visualRect(index);
                    for (const QRect& button : {TAttachmentItemDelegate::DownloadButtonRect(rect),
                                                TAttachmentItemDelegate::DeleteButtonRect(rect)})
                        if (!viewport.contains(button))
                            outside << QStringLiteral("row %1: button at %2,%3 %4x%5 outside the list's %6 wide view")
                                           .arg(row)
                                           .arg(button.x())
                                           .arg(button.y())
                                           .arg(button.width())
                                           .arg(button.height())
                                           .arg(viewport.width());
                }
                // The last row's delete button, clicked where it is drawn.
                const QModelIndex last = list->model()->index(files - 1, 0);
                lastSlug = last.data(TAttachmentListModel::SlugRole).toString();
                list->scrollTo(last);
                Dialogs().AnswerNext(answer);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  TAttachmentItemDelegate::DeleteButtonRect(list->visualRect(last)).center());
                if (!Settle([&] { return TAsyncThread::RunningCount() == 0 && !frame->IsLocked(); }))
                    return;
                listed = list->model()->rowCount();
                (void)TUiDriver::Escape();
            });
        QVERIFY2(closed, "Esc left the attachments window open");
        QVERIFY(!scrollsSideways);
        QCOMPARE(outside.join(QLatin1Char('\n')), QString());
        QCOMPARE(Dialogs().Count(), 1);
        QCOMPARE(Dialogs().Last().Content, QStringLiteral("Deseja realmente apagar o anexo selecionado?"));
        const bool deleted = answer == QLatin1String("&Sim");
        const QList<TReceivedRequest> deletes = FServer->Requests(QStringLiteral("DELETE"), QStringLiteral(".*"));
        QCOMPARE(deletes.size(), deleted ? 1 : 0);
        if (deleted)
            QCOMPARE(deletes.first().Path, QStringLiteral("/attachments/") + lastSlug);
        QCOMPARE(listed, deleted ? files - 1 : files);
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char('\n')), QString());
    }
    // The record toolbar of windows opened from the menu: every button draws its icon at the toolbar's icon
    // size (a standard icon that the style has only at 16 pixels was drawn smaller and higher than the
    // others, the attachments' one among them), and every button is as high as the others.
    void toolbarIconsAreOfOneSize_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("entry");
        QTest::newRow("job type") << "Cadastros" << QString::fromUtf8("Tipos de serviço");
        QTest::newRow("employee") << "Cadastros"
                                  << "Colaboradores";
        QTest::newRow("order") << QString::fromUtf8("Produção") << QString::fromUtf8("Ordens de produção");
    }
    void toolbarIconsAreOfOneSize()
    {
        QFETCH(QString, group);
        QFETCH(QString, entry);
        TBaseDataForm* form = OpenRecord(group, entry);
        QVERIFY(form);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QToolBar* toolbar = form->ToolbarPanel();
        QStringList wrong;
        QSet<int> heights;
        int shown = 0;
        for (QToolButton* button : toolbar->findChildren<QToolButton*>()) {
            if (!button->isVisible() || button->objectName() == QLatin1String("qt_toolbar_ext_button"))
                continue;
            ++shown;
            heights << button->height();
            const QSize size = button->iconSize();
            const QSize drawn = button->icon().actualSize(size);
            if (size != toolbar->iconSize() || drawn != size)
                wrong << QStringLiteral("%1: icon %2x%3 drawn %4x%5")
                             .arg(button->text())
                             .arg(size.width())
                             .arg(size.height())
                             .arg(drawn.width())
                             .arg(drawn.height());
        }
        QVERIFY(shown >= 5);
        QCOMPARE(wrong.join(QLatin1Char('\n')), QString());
        QCOMPARE(heights.size(), 1);
    }
    // The report designer, opened as a user opens it: "Imprimir listagem" of the job resources, then "Novo
    // modelo" in the report dialog. Its "Salvar" (the template to a .rep file) opens a file dialog that
    // belongs to the designer (one of the report dialog had the window manager draw the report dialog over the
    // designer); the file typed there is written. "Alterar título" opens
    // the title dialog, whose OK does nothing while the title is blank and takes the title typed. The
    // designer's "Salvar" refused by the server keeps it open with the error shown; again, it posts the
    // template with the title typed and closes.
    void reportDesignerWorkedByInput()
    {
        TBaseDataForm* form = OpenRecord(QStringLiteral("Cadastros"), QStringLiteral("Recursos de trabalho"));
        QVERIFY(form);
        QVERIFY(Settle([] { return TAsyncThread::RunningCount() == 0; }));
        ReturnToMainWindow();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("manutencao.rep"));
        struct TSeen
        {
            QString Caption;
            bool FileDialogOverDesigner = false;
            bool BlankTitleKeptOpen = false;
            QString CaptionAfterTitle;
            bool OpenAfterRefusal = false;
            QString RefusalShown;
        } seen;
        bool designerClosed = false;
        const bool dialogClosed = TUiDriver::RunModal(
            [&] {
                (void)TUiDriver::ChooseFromMenu(TUiDriver::Find(form->ToolbarPanel(), QStringLiteral("btPrint")),
                                                QStringLiteral("Imprimir listagem"));
            },
            [&](QWidget* AReportDialog) {
                QApplication::setActiveWindow(AReportDialog);
                auto* reportDialog = qobject_cast<TBaseForm*>(AReportDialog);
                if (!reportDialog || !Settle([&] { return !reportDialog->IsLocked(); }))
                    return;
                designerClosed = TUiDriver::RunModal(
                    [&] { (void)TUiDriver::Click(AReportDialog, QStringLiteral("btNew")); },
                    [&](QWidget* ADesigner) {
                        QApplication::setActiveWindow(ADesigner);
                        seen.Caption = ADesigner->windowTitle();
                        // The designer's own "Salvar": the template to a file.
                        auto* designer = ADesigner->findChild<QWidget*>(QStringLiteral("ReportDesigner"));
                        auto* save = designer ? designer->findChild<QAction*>(QStringLiteral("acSave")) : nullptr;
                        auto* bar = designer ? designer->findChild<QToolBar*>() : nullptr;
                        QWidget* saveButton = save && bar ? bar->widgetForAction(save) : nullptr;
                        if (!TUiDriver::RunModal([&] { (void)TUiDriver::Click(saveButton); },
                                                 [&](QWidget* AFileDialog) {
                                                     QApplication::setActiveWindow(AFileDialog);
                                                     seen.FileDialogOverDesigner =
                                                         AFileDialog->windowHandle()
                                                         && AFileDialog->windowHandle()->transientParent()
                                                                == ADesigner->windowHandle();
                                                     (void)TUiDriver::Type(file);
                                                     (void)TUiDriver::Enter();
                                                 }))
                            return;
                        QApplication::setActiveWindow(ADesigner);
                        // The title: OK with a blank one does nothing; then the title typed.
                        if (!TUiDriver::RunModal(
                                [&] { (void)TUiDriver::Click(ADesigner, QStringLiteral("btEditTitle")); },
                                [&](QWidget* AInfo) {
                                    QApplication::setActiveWindow(AInfo);
                                    if (!TUiDriver::Click(AInfo, QStringLiteral("edTitle"))
                                        || !TUiDriver::Press(Qt::Key_A, Qt::ControlModifier)
                                        || !TUiDriver::Press(Qt::Key_Delete)
                                        || !TUiDriver::Click(AInfo, QStringLiteral("btOk")))
                                        return;
                                    seen.BlankTitleKeptOpen = AInfo->isVisible() && TUiDriver::ModalWindow() == AInfo;
                                    if (TUiDriver::Click(AInfo, QStringLiteral("edTitle"))
                                        && TUiDriver::Type(QString::fromUtf8("Listagem da manutenção"))
                                        && TUiDriver::Tab() && TUiDriver::Type(QStringLiteral("Recursos por setor")))
                                        (void)TUiDriver::Click(AInfo, QStringLiteral("btOk"));
                                }))
                            return;
                        QApplication::setActiveWindow(ADesigner);
                        seen.CaptionAfterTitle = ADesigner->windowTitle();
                        auto* base = qobject_cast<TBaseForm*>(ADesigner);
                        // Refused by the server: the designer stays open.
                        FServer->ScriptNext(QStringLiteral("POST"), QStringLiteral("/reports/.*"),
                                            TScriptedAnswer::Error(500));
                        Dialogs().AnswerNext(QStringLiteral("&Sim"));
                        // (The report dialog's own task runs the designer from its end step: it is still running.)
                        if (!TUiDriver::Click(ADesigner, QStringLiteral("btSaveInsert")) || !Settle([&] {
                                return !FServer->Requests(QStringLiteral("POST"), QStringLiteral(".*")).isEmpty()
                                       && !base->IsLocked();
                            }))
                            return;
                        seen.OpenAfterRefusal = ADesigner->isVisible();
                        seen.RefusalShown = TUiTestEnvironment::HandledExceptions().join(QLatin1Char('\n'));
                        TUiTestEnvironment::ClearHandledExceptions();
                        Dialogs().AnswerNext(QStringLiteral("&Sim"));
                        (void)TUiDriver::Click(ADesigner, QStringLiteral("btSaveInsert"));
                        // Its modal run ends once this step returns.
                        (void)Settle([&] { return base->ModalResult() == mrOk; });
                    });
                QApplication::setActiveWindow(AReportDialog);
                (void)Settle([&] { return !reportDialog->IsLocked(); });
                (void)TUiDriver::Escape();
            });
        QVERIFY2(dialogClosed, "the report dialog stayed open");
        QCOMPARE(seen.Caption, QString::fromUtf8("Editor de relatórios - Novo Modelo"));
        QVERIFY(seen.FileDialogOverDesigner);
        QVERIFY(QFileInfo(file).size() > 0);
        QVERIFY(seen.BlankTitleKeptOpen);
        QCOMPARE(seen.CaptionAfterTitle, QString::fromUtf8("Editor de relatórios - Listagem da manutenção"));
        QVERIFY(seen.OpenAfterRefusal);
        QVERIFY2(!seen.RefusalShown.isEmpty(), "the refusal was not shown");
        QVERIFY2(designerClosed, "the designer stayed open after its save");
        const QList<TReceivedRequest> posts = FServer->Requests(QStringLiteral("POST"), QStringLiteral("/reports/.*"));
        QCOMPARE(posts.size(), 2);
        const QJsonObject sent = posts.last().JsonBody();
        QCOMPARE(sent[QStringLiteral("Title")].toString(), QString::fromUtf8("Listagem da manutenção"));
        QCOMPARE(sent[QStringLiteral("Description")].toString(), QStringLiteral("Recursos por setor"));
        QCOMPARE(sent[QStringLiteral("Slug")].toString(), QString());
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char('\n')), QString());
    }
};

VW_UI_TEST_MAIN(TWindowsByInputTest)
#include "tst_windows_by_input.moc"
