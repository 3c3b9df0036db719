// Windows opened from the main window and worked by mouse clicks and keys, as a user works them, against the
// demo data of the in-process server: what the controls show and what went over the wire.
#include "Business.Attachment.Dto.h"
#include "Business.DataImport.Dto.h"
#include "Business.DataImport.Engine.h"
#include "Business.Attachment.Form.h"
#include "Business.Attachment.Frame.h"
#include "Controller.Attachment.h"
#include "Controller.DataImport.h"
#include "TestServer.Wire.h"
#include "Handlers.ExceptionHandler.h"
#include "Zo.Dialogs.Backend.h"
#include "Zo.Dialogs.ProgressForm.Impl.h"
#include "TestServer.Harness.h"
#include "TestSupport.UiTestMain.h"
#include "main_window_fixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QWindow>

#include <xlsxwriter.h>

#include <algorithm>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QMdiArea>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QToolBar>
#include <QToolButton>
#include <QUrlQuery>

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

    // A workbook whose first sheet holds the texts from A1.
    static bool WriteWorkbook(const QString& APath, const QList<QStringList>& ARows)
    {
        lxw_workbook* workbook = workbook_new(QFile::encodeName(APath).constData());
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
        for (int r = 0; r < ARows.size(); ++r)
            for (int c = 0; c < ARows[r].size(); ++c)
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), ARows[r][c].toUtf8().constData(), nullptr);
        return workbook_close(workbook) == LXW_NO_ERROR;
    }

private slots:
    void initTestCase() { InitCase(); }
    void init() { InitTest(); }
    void cleanup() { CleanupTest(); }

    // A tenant holding an approved order whose planned time passes 32 bits, with an operation of it running:
    // the machine load cannot be read, and that is one error dialog at login, over the main window; the
    // running operation's card says its expected time cannot be computed.
    void aLoginOverAnOrderPastThirtyTwoBitsShowsOneDialog()
    {
        const qint64 jobType = FServer->Records("demo", "TJobTypeDto").first()["Id"].toInteger();
        const QJsonObject operation{
            {"Sequence", 10}, {"JobTypeId", jobType}, {"SetupTimeInSeconds", 0}, {"UnitaryTimeInSeconds", 1000}};
        const QJsonObject item{
            {"Code", 1}, {"Title", "Eixo"}, {"Quantity", 100}, {"Operations", QJsonArray{operation}}};
        const QJsonObject order = FServer->Seed(
            "demo", "TProdOrdDto",
            QJsonObject{{"Title", "Grande"}, {"Quantity", 60000}, {"Status", "Approved"}, {"Items", QJsonArray{item}}});
        const qint64 operationId = order["Items"].toArray().first()["Operations"].toArray().first()["Id"].toInteger();
        FServer->Seed("demo", "TTimesheet",
                      QJsonObject{{"EmployeeId", 4},
                                  {"JobResourceId", 3},
                                  {"ProdOrdItemOperationId", operationId},
                                  {"Kind", "Production"},
                                  {"Origin", "Eletronic"},
                                  {"StartDateTime", "2025-04-03T07:15:00.000Z"},
                                  {"FinishDateTime", ""}});
        // Errors shown as the program shows them, each dialog's window recorded.
        QStringList shown;
        QList<QWidget*> over;
        TUiTestEnvironment::SetExceptionProc(
            [](const std::exception_ptr& AError) { TExceptionHandler::OnHandleException(AError); });
        const TDialogsModalRunner previous = TDialogsBackend::SetModalRunner([&](TTaskDialog& ADialog) {
            shown << ADialog.ExpandedText();
            over << ADialog.parentWidget();
            return int(mrOk);
        });
        const auto restore = qScopeGuard([&] {
            TDialogsBackend::SetModalRunner(previous);
            TUiTestEnvironment::SetExceptionProc({});
        });
        FMain = TBaseForm::Create<TSystemMainMenu>();
        TrackWindow(FMain);
        FMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(FMain));
        QVERIFY(Settle([&] { return TAsyncThread::RunningCount() == 0 && !shown.isEmpty(); }));
        QCoreApplication::processEvents();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains(QStringLiteral("TMachineLoadDto")), qPrintable(shown[0]));
        QCOMPARE(over, QList<QWidget*>{FMain.data()});
        QWidget* block = FMain->findChild<QWidget*>(QStringLiteral("DashboardTimesheetOpenedBlock"));
        auto* cards = block ? block->findChild<QListView*>(QStringLiteral("lcMain")) : nullptr;
        QVERIFY(cards);
        QStringList expected;
        for (int row = 0; row < cards->model()->rowCount(); ++row)
            expected << cards->model()->index(row, 0).data(Qt::AccessibleTextRole).toString();
        QVERIFY2(expected.join(QLatin1Char('\n')).contains(QStringLiteral("Excede o limite")),
                 qPrintable(expected.join(QLatin1Char('\n'))));
    }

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
    // The report designer, opened as a user opens it: "Imprimir listagem" of the job resources, then "Novo modelo" in
    // the report dialog; it opens where the main window is and as large. Its "Salvar" (the template to a .rep file)
    // opens a file dialog that belongs to the designer (one of the report dialog had the window manager draw the report
    // dialog over the designer); the file typed there is written. "Alterar título" opens the title dialog, whose OK
    // does nothing while the title is blank and takes the title typed. The designer's "Salvar" refused by the server
    // keeps it open with the error shown; again, it posts the template with the title typed and closes.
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
            QRect DesignerGeometry;
            bool FileDialogOverDesigner = false;
            bool BlankTitleKeptOpen = false;
            QString CaptionAfterTitle;
            bool OpenAfterRefusal = false;
            QString RefusalShown;
        } seen;
        bool designerClosed = false;
        const bool dialogClosed = TUiDriver::RunModal(
            [&] { (void)ChooseFromTool(form, QStringLiteral("btPrint"), QStringLiteral("Imprimir listagem")); },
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
                        seen.DesignerGeometry = ADesigner->geometry();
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
        // It takes the main window's place and size.
        QCOMPARE(seen.DesignerGeometry, Main()->geometry());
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

    // The profile's password dialog, opened from the current-user popup's profile and its "Senha": the three
    // passwords typed in Tab order and OK. Accepted, the dialog closes and the passwords travel as typed; a
    // confirmation that differs is refused on the spot (nothing sent, the dialog stays); a current password
    // the server refuses shows the error and keeps the dialog open.
    void profilePasswordWorkedByInput_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("closed");
        QTest::newRow("accepted") << "gerente123"
                                  << "NovaSenha 1" << true << true;
        QTest::newRow("confirmation differs") << "gerente123"
                                              << "novasenha 1" << false << false;
        QTest::newRow("current refused by the server") << "errada"
                                                       << "NovaSenha 1" << true << false;
    }
    void profilePasswordWorkedByInput()
    {
        QFETCH(QString, current);
        QFETCH(QString, confirm);
        QFETCH(bool, sent);
        QFETCH(bool, closed);
        QVERIFY(TUiDriver::OpenByClicks(Main(), QStringLiteral("user/lbProfile")));
        TBaseDataForm* form = nullptr;
        QVERIFY(Settle([&] {
            form = ActiveRecordWindow();
            return form && !form->IsLocked() && TAsyncThread::RunningCount() == 0
                   && form->odsMaster()->RecordCount() == 1;
        }));
        // The profile opens for editing: "Cancelar" first, then "Senha" offers itself.
        if (form->IsEditing()) {
            QVERIFY(ClickTool(form, QStringLiteral("btCancel")));
            QVERIFY(Settle([&] { return !form->IsEditing() && !form->IsLocked(); }));
        }
        QVERIFY(OffersTool(form, QStringLiteral("btPassword")));
        ReturnToMainWindow();
        FServer->ClearRequests();
        bool stillOpen = false;
        QString focused;
        const bool ran = TUiDriver::RunModal(
            [&] { (void)ClickTool(form, QStringLiteral("btPassword")); },
            [&](QWidget* ADialog) {
                QApplication::setActiveWindow(ADialog);
                auto* base = qobject_cast<TBaseForm*>(ADialog);
                if (!TUiDriver::Click(ADialog, QStringLiteral("ctCurrentPassword")) || !TUiDriver::Type(current)
                    || !TUiDriver::Tab() || !TUiDriver::Type(QStringLiteral("NovaSenha 1")) || !TUiDriver::Tab()
                    || !TUiDriver::Type(confirm))
                    return;
                focused = TUiDriver::Focused()->objectName();
                if (!TUiDriver::Click(ADialog, QStringLiteral("btOk")))
                    return;
                (void)Settle([&] { return !base->IsLocked() && TAsyncThread::RunningCount() == 0; });
                stillOpen = base->ModalResult() != mrOk;
                if (stillOpen)
                    (void)TUiDriver::Click(ADialog, QStringLiteral("btCancel"));
            });
        QVERIFY(ran);
        QCOMPARE(focused, QStringLiteral("ctNewPasswordConfirm"));
        QCOMPARE(stillOpen, !closed);
        const QList<TReceivedRequest> puts = FServer->Requests(QStringLiteral("PUT"), QStringLiteral(".*"));
        QCOMPARE(puts.size(), sent ? 1 : 0);
        if (sent) {
            QCOMPARE(puts.first().Path, QStringLiteral("/users/me/password"));
            const QJsonObject body = puts.first().JsonBody();
            QCOMPARE(
                QString::fromUtf8(QByteArray::fromBase64(body[QStringLiteral("CurPassword")].toString().toLatin1())),
                current);
            QCOMPARE(
                QString::fromUtf8(QByteArray::fromBase64(body[QStringLiteral("NewPassword")].toString().toLatin1())),
                QStringLiteral("NovaSenha 1"));
        }
        const QStringList handled = TUiTestEnvironment::HandledExceptions();
        QCOMPARE(handled.isEmpty(), closed || !sent);
        TUiTestEnvironment::ClearHandledExceptions();
    }

    // A shift's "Copiar para..." (the options of a weekday's intervals while the shift is edited): the days
    // checked by clicks take Monday's intervals, and the shift saved sends them; Cancelar copies nothing.
    void shiftCopyToWorkedByInput_data()
    {
        QTest::addColumn<QStringList>("days"); // the boxes clicked
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("saturday"); // intervals sent for Saturday and Sunday
        QTest::addColumn<int>("sunday");
        QTest::newRow("to Saturday and Sunday") << QStringList{"ctDay6", "ctDay7"} << "btOk" << 2 << 2;
        QTest::newRow("to Sunday") << QStringList{"ctDay7"} << "btOk" << 1 << 2;
        // Nothing copied: nothing to send either.
        QTest::newRow("cancelled") << QStringList{"ctDay6", "ctDay7"} << "btCancel" << 1 << 0;
    }
    void shiftCopyToWorkedByInput()
    {
        QFETCH(QStringList, days);
        QFETCH(QString, button);
        QFETCH(int, saturday);
        QFETCH(int, sunday);
        TBaseDataForm* form = OpenRecord(QStringLiteral("Cadastros"), QString::fromUtf8("Turnos de produção"), 0,
                                         QStringLiteral("Turno A"));
        QVERIFY(form);
        QVERIFY(ClickTool(form, QStringLiteral("btEdit")));
        QVERIFY(Settle([&] { return form->IsEditing(); }));
        QWidget* monday = TUiDriver::Find(form, QStringLiteral("frmScheduleMon"));
        QVERIFY(monday);
        ReturnToMainWindow();
        FServer->ClearRequests();
        QString title;
        QList<bool> checked;
        const bool ran = TUiDriver::RunModal(
            [&] {
                (void)TUiDriver::ChooseFromMenu(TUiDriver::NavigatorButton(monday, QString::fromUtf8("Opções")),
                                                QStringLiteral("Copiar para..."));
            },
            [&](QWidget* ADialog) {
                QApplication::setActiveWindow(ADialog);
                title = ADialog->windowTitle();
                // Each day's box clicked where a user clicks it, on its mark (the box is wider than its text).
                for (const QString& day : days) {
                    auto* box = TUiDriver::Find<QCheckBox>(ADialog, day);
                    if (!box)
                        return;
                    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
                    checked << box->isChecked();
                }
                (void)TUiDriver::Click(ADialog, button);
            });
        QVERIFY(ran);
        QCOMPARE(title, QStringLiteral("Copiar intervalos para"));
        QCOMPARE(checked, QList<bool>(days.size(), true));
        // What the days' lists show.
        QCOMPARE(TUiDriver::GridRowCount(TUiDriver::Find(form, QStringLiteral("frmScheduleSat"))), saturday);
        QCOMPARE(TUiDriver::GridRowCount(TUiDriver::Find(form, QStringLiteral("frmScheduleSun"))), sunday);
        QVERIFY(ClickTool(form, QStringLiteral("btSave")));
        QVERIFY(Settle([&] { return !form->IsLocked() && !form->IsEditing() && TAsyncThread::RunningCount() == 0; }));
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char('\n')), QString());
        const QList<TReceivedRequest> puts =
            FServer->Requests(QStringLiteral("PUT"), QStringLiteral("/dtos/tshiftdto/.*"));
        QCOMPARE(puts.size(), button == QLatin1String("btCancel") ? 0 : 1);
        if (puts.isEmpty())
            return;
        const QJsonObject shift = puts.first().JsonBody()[QStringLiteral("ChangeObj")].toObject();
        QCOMPARE(shift[QStringLiteral("SchedulesSat")].toArray().size(), saturday);
        QCOMPARE(shift[QStringLiteral("SchedulesSun")].toArray().size(), sunday);
        // Sunday took Monday's times.
        const auto times = [&](const char* ADay) {
            QStringList result;
            for (const QJsonValue& interval : shift[QLatin1String(ADay)].toArray())
                result << interval.toObject()[QStringLiteral("StartTime")].toString() + QLatin1Char('-')
                              + interval.toObject()[QStringLiteral("FinishTime")].toString();
            result.sort();
            return result;
        };
        QCOMPARE(times("SchedulesSun"), times("SchedulesMon"));
    }

    // The import-scheme editor, from the order window's "Importar" menu: the execution script typed with a
    // fault, "Validar" names the fault and "Salvar" stores nothing; typed sound, "Validar" says so and
    // "Salvar" stores the window's scheme (a new one: POST) and closes the editor.
    void importSchemeEditorWorkedByInput()
    {
        TBaseDataForm* form = OpenRecord(QString::fromUtf8("Produção"), QString::fromUtf8("Ordens de produção"));
        QVERIFY(form);
        QVERIFY(Settle([] { return TAsyncThread::RunningCount() == 0; }));
        ReturnToMainWindow();
        FServer->ClearRequests();
        QString faulty;
        QString refusedSave;
        int postsAfterFault = -1;
        QString sound;
        bool saved = false;
        const bool ran = TUiDriver::RunModal(
            [&] { (void)ChooseFromTool(form, QStringLiteral("btImport"), QString::fromUtf8("Esquema de importação")); },
            [&](QWidget* ADialog) {
                QApplication::setActiveWindow(ADialog);
                auto* base = qobject_cast<TBaseForm*>(ADialog);
                if (!base || !Settle([&] { return !base->IsLocked() && TAsyncThread::RunningCount() == 0; }))
                    return;
                const auto typeScript = [&](const QString& AScript) {
                    return TUiDriver::ClickTab(ADialog, QString::fromUtf8("Script de execução"))
                           && TUiDriver::Click(ADialog, QStringLiteral("edExecutionScript"))
                           && TUiDriver::Press(Qt::Key_A, Qt::ControlModifier) && TUiDriver::Type(AScript);
                };
                if (!typeScript(QStringLiteral("begin Log('linha' end."))
                    || !TUiDriver::Click(ADialog, QStringLiteral("Validar")))
                    return;
                faulty = TUiDriver::Text(ADialog, QStringLiteral("mmOutput"));
                TUiTestEnvironment::ClearHandledExceptions();
                if (!TUiDriver::Click(ADialog, QStringLiteral("btSave")))
                    return;
                refusedSave = TUiTestEnvironment::HandledExceptions().join(QLatin1Char('\n'));
                TUiTestEnvironment::ClearHandledExceptions();
                postsAfterFault = int(FServer->Requests(QStringLiteral("POST"), QStringLiteral(".*")).size());
                if (!typeScript(QStringLiteral("begin Log('linha'); end."))
                    || !TUiDriver::Click(ADialog, QStringLiteral("Validar")))
                    return;
                sound = TUiDriver::Text(ADialog, QStringLiteral("mmOutput"));
                if (!TUiDriver::Click(ADialog, QStringLiteral("btSave")))
                    return;
                saved = Settle([&] { return base->ModalResult() == mrOk; });
            });
        QVERIFY(ran);
        QVERIFY2(faulty.startsWith(QStringLiteral("Error compiling \"Execution script\": ")), qPrintable(faulty));
        QVERIFY2(refusedSave.contains(QStringLiteral("Foram encontrados erros nos scripts")), qPrintable(refusedSave));
        QCOMPARE(postsAfterFault, 0);
        QCOMPARE(sound, QStringLiteral("Compilation OK!"));
        QVERIFY(saved);
        const QList<TReceivedRequest> posts =
            FServer->Requests(QStringLiteral("POST"), QStringLiteral("/dataimports/.*"));
        QCOMPARE(posts.size(), 1);
        const QJsonObject scheme = posts.first().JsonBody();
        // The scripts travel as Base64 of their UTF-8 text (with its byte-order mark).
        QCOMPARE(
            QString::fromUtf8(QByteArray::fromBase64(scheme[QStringLiteral("ExecutionScript")].toString().toLatin1()))
                .remove(QChar(0xFEFF))
                .trimmed(),
            QStringLiteral("begin Log('linha'); end."));
        QCOMPARE(scheme[QStringLiteral("Identifier")].toString(), QStringLiteral("TProdOrdMainForm"));
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char('\n')), QString());
    }

    // The order's operations menu (the operations list's navigator button): "Exportar operações..." asks a
    // title for the new mask (OK with none does nothing) and posts the item's operations under the title
    // typed; "Importar operações..." of the order being edited lists the masks, and the one clicked replaces
    // the item's operations, which the order's save sends.
    void operationMaskDialogsWorkedByInput()
    {
        TBaseDataForm* form = OpenRecord(QString::fromUtf8("Produção"), QString::fromUtf8("Ordens de produção"), 0,
                                         QStringLiteral("102"));
        QVERIFY(form);
        QCOMPARE(form->odsMaster()->FieldByName(QStringLiteral("Id")).AsInteger(), 102);
        QVERIFY(Settle([] { return TAsyncThread::RunningCount() == 0; }));
        QWidget* operations = TUiDriver::Find(form, QStringLiteral("grdOperations"));
        QVERIFY(operations);
        const auto chooseOperationsEntry = [&](const QString& AEntry) {
            if (!TUiDriver::ClickNavigator(operations, QString::fromUtf8("Importar, exportar e reabrir operações")))
                return;
            QMenu* menu = nullptr;
            if (!Settle([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }))
                return;
            for (QAction* action : menu->actions())
                if (action->text() == AEntry && action->isEnabled()) {
                    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
                    return;
                }
            menu->close();
        };
        // Export, in browse state.
        ReturnToMainWindow();
        FServer->ClearRequests();
        bool blankKeptOpen = false;
        QVERIFY(TUiDriver::RunModal([&] { chooseOperationsEntry(QString::fromUtf8("Exportar operações...")); },
                                    [&](QWidget* ADialog) {
                                        QApplication::setActiveWindow(ADialog);
                                        auto* base = qobject_cast<TBaseForm*>(ADialog);
                                        if (!TUiDriver::Click(ADialog, QStringLiteral("btOk")))
                                            return;
                                        blankKeptOpen = base->ModalResult() != mrOk;
                                        if (TUiDriver::Click(ADialog, QStringLiteral("edtTitle"))
                                            && TUiDriver::Type(QStringLiteral("Eixos do cliente")))
                                            (void)TUiDriver::Enter();
                                    }));
        QVERIFY(blankKeptOpen);
        QVERIFY(Settle([&] { return !form->IsLocked() && TAsyncThread::RunningCount() == 0; }));
        const QList<TReceivedRequest> exported =
            FServer->Requests(QStringLiteral("POST"), QStringLiteral("/operationmasks/prodorditem/.*"));
        QCOMPARE(exported.size(), 1);
        QCOMPARE(QUrlQuery(QString::fromUtf8(exported.first().RawQuery))
                     .queryItemValue(QStringLiteral("title"), QUrl::FullyDecoded),
                 QStringLiteral("Eixos do cliente"));
        // Import, while the order is edited: the first mask listed (by title) clicked and OK.
        QVERIFY(ClickTool(form, QStringLiteral("btEdit")));
        QVERIFY(Settle([&] { return form->IsEditing() && !form->IsLocked(); }));
        ReturnToMainWindow();
        QStringList masks;
        QVERIFY(
            TUiDriver::RunModal([&] { chooseOperationsEntry(QString::fromUtf8("Importar operações...")); },
                                [&](QWidget* ADialog) {
                                    QApplication::setActiveWindow(ADialog);
                                    auto* base = qobject_cast<TBaseForm*>(ADialog);
                                    QWidget* grid = TUiDriver::Find(ADialog, QStringLiteral("grdMasks"));
                                    if (!Settle([&] { return !base->IsLocked() && TUiDriver::GridRowCount(grid) > 0; }))
                                        return;
                                    masks = TUiDriver::ColumnTexts(grid, QString::fromUtf8("Título da máscara"));
                                    const int row = int(masks.indexOf(QStringLiteral("Eixos usinados")));
                                    if (row >= 0 && TUiDriver::ClickRow(grid, row))
                                        (void)TUiDriver::Click(ADialog, QStringLiteral("btOk"));
                                }));
        QVERIFY2(masks.contains(QStringLiteral("Eixos usinados")), qPrintable(masks.join(QLatin1Char(','))));
        QVERIFY(Settle([&] { return !form->IsLocked() && TUiDriver::GridRowCount(operations) == 3; }));
        FServer->ClearRequests();
        QVERIFY(ClickTool(form, QStringLiteral("btSave")));
        QVERIFY(Settle([&] { return !form->IsLocked() && !form->IsEditing() && TAsyncThread::RunningCount() == 0; }));
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char('\n')), QString());
        const QList<TReceivedRequest> saved =
            FServer->Requests(QStringLiteral("PUT"), QStringLiteral("/dtos/tprodorddto/.*"));
        QCOMPARE(saved.size(), 1);
        const QJsonArray items =
            saved.first().JsonBody()[QStringLiteral("ChangeObj")].toObject()[QStringLiteral("Items")].toArray();
        // The item whose operations were replaced (the order's first, current when it opened).
        QCOMPARE(items.size(), 2);
        int replaced = -1;
        for (const QJsonValue& item : items)
            if (item.toObject()[QStringLiteral("Title")].toString() == QStringLiteral("Suporte lateral"))
                replaced = int(item.toObject()[QStringLiteral("Operations")].toArray().size());
        QCOMPARE(replaced, 3);
    }

    // The people of the demo: an employee's job resources worked in their card dialog ("Recursos" of the
    // employee window). A double click toggles a card, "Limpar seleção" and "Selecionar tudo" act on the cards
    // shown, and OK sends the ids selected; a refusal of the server shows the error and keeps the dialog open.
    void employeeJobResourcesWorkedByInput_data()
    {
        QTest::addColumn<QStringList>("clicks"); // "card:n" double-clicked, or a button
        QTest::addColumn<QList<int>>("sent");
        QTest::addColumn<bool>("refused");
        // Carlos (the operator) works on the welder.
        QTest::newRow("one card more") << QStringList{"btClearSelection", "card:0", "card:2"} << QList<int>{1, 3}
                                       << false;
        QTest::newRow("all shown") << QStringList{"btSelectAll"} << QList<int>{1, 2, 3, 4, 5} << false;
        QTest::newRow("refused") << QStringList{"btSelectAll"} << QList<int>{1, 2, 3, 4, 5} << true;
    }
    void employeeJobResourcesWorkedByInput()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QList<int>, sent);
        QFETCH(bool, refused);
        TBaseDataForm* form = OpenRecord(QStringLiteral("Cadastros"), QStringLiteral("Colaboradores"));
        QVERIFY(form);
        QVERIFY(Settle([] { return TAsyncThread::RunningCount() == 0; }));
        ReturnToMainWindow();
        FServer->ClearRequests();
        if (refused)
            FServer->ScriptNext(QStringLiteral("PUT"), QStringLiteral("/employees/jobresources/.*"),
                                TScriptedAnswer::Error(500));
        bool openAfterRefusal = false;
        const bool ran = TUiDriver::RunModal(
            [&] { (void)ClickTool(form, QStringLiteral("Recursos")); },
            [&](QWidget* ADialog) {
                QApplication::setActiveWindow(ADialog);
                auto* base = qobject_cast<TBaseForm*>(ADialog);
                auto* cards = TUiDriver::Find<QListView>(ADialog, QStringLiteral("grdCards"));
                if (!base || !cards
                    || !Settle([&] { return !base->IsLocked() && cards->model() && cards->model()->rowCount() == 5; }))
                    return;
                for (const QString& click : clicks) {
                    if (click.startsWith(QLatin1String("card:"))) {
                        const QModelIndex card = cards->model()->index(click.mid(5).toInt(), cards->modelColumn());
                        cards->scrollTo(card);
                        // A double click: a click, then the second press that the system reports as a double one.
                        const QPoint at = cards->visualRect(card).center();
                        QTest::mouseClick(cards->viewport(), Qt::LeftButton, Qt::NoModifier, at);
                        QTest::mouseDClick(cards->viewport(), Qt::LeftButton, Qt::NoModifier, at);
                    } else if (!TUiDriver::Click(ADialog, click)) {
                        return;
                    }
                }
                if (!TUiDriver::Click(ADialog, QStringLiteral("btOk"))
                    || !Settle([&] { return !base->IsLocked() && TAsyncThread::RunningCount() == 0; }))
                    return;
                openAfterRefusal = base->ModalResult() != mrOk;
                if (openAfterRefusal)
                    (void)TUiDriver::Click(ADialog, QStringLiteral("btCancel"));
            });
        QVERIFY(ran);
        QCOMPARE(openAfterRefusal, refused);
        const QList<TReceivedRequest> puts = FServer->Requests(QStringLiteral("PUT"), QStringLiteral(".*"));
        QCOMPARE(puts.size(), 1);
        QList<int> ids;
        for (const QJsonValue& id : puts.first().JsonBody()[QStringLiteral("JobResourceIds")].toArray())
            ids << id.toInt();
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, sent);
        QCOMPARE(TUiTestEnvironment::HandledExceptions().isEmpty(), !refused);
        TUiTestEnvironment::ClearHandledExceptions();
    }

    // Production management through its filters and rows by input: the status chosen by keys in its drop-down
    // and the customer typed, "Carregar dados"; the orders' rows shown are those the server answered for that
    // filter, and the items' tab lists their items. A load the server refuses shows its error and leaves the
    // window usable with the rows it showed.
    void productionManagementFilteredByInput()
    {
        QVERIFY(TUiDriver::OpenFromMenu(Main(), QString::fromUtf8("Produção"),
                                        QString::fromUtf8("Gerenciamento da produção")));
        TBaseForm* window = nullptr;
        QVERIFY(Settle([&] {
            window = ActiveWindow<TBaseForm>();
            return window && !window->IsLocked() && TAsyncThread::RunningCount() == 0;
        }));
        QWidget* orders = TUiDriver::Find(window, QStringLiteral("grdProdOrd"));
        QVERIFY(orders);
        // "Todos": Up from "Aprovado" twice ("Em cadastramento", then "Todos").
        QVERIFY(TUiDriver::Click(window, QStringLiteral("cbxStatus")));
        QApplication::setActiveWindow(Main());
        if (auto* popup = QApplication::activePopupWidget())
            popup->close();
        QVERIFY(TUiDriver::Focused() == TUiDriver::Find(window, QStringLiteral("cbxStatus")));
        QVERIFY(TUiDriver::Press(Qt::Key_Up));
        QVERIFY(TUiDriver::Press(Qt::Key_Up));
        QCOMPARE(TUiDriver::Text(window, QStringLiteral("cbxStatus")), QStringLiteral("Todos"));
        QVERIFY(TUiDriver::Click(window, QStringLiteral("cbxPartnerName")));
        QVERIFY(TUiDriver::Type(QString::fromUtf8("Auto Peças Horizonte S.A.")));
        QVERIFY(TUiDriver::Tab());
        FServer->ClearRequests();
        QVERIFY(TUiDriver::Click(window, QStringLiteral("btLoadRecords")));
        QVERIFY(Settle([&] { return !window->IsLocked() && TAsyncThread::RunningCount() == 0; }));
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char('\n')), QString());
        const QList<TReceivedRequest> sent =
            FServer->Requests(QStringLiteral("GET"), QStringLiteral("/management/production.*"));
        QCOMPARE(sent.size(), 1);
        const QByteArray condition = QJsonDocument(TTestServerWire::DecodeParam(sent.first().QueryValue("condition")))
                                         .toJson(QJsonDocument::Compact);
        QVERIFY2(!condition.contains("Approved"), condition.constData());
        QVERIFY2(condition.contains("PartnerName"), condition.constData());
        const QStringList customers = TUiDriver::ColumnTexts(orders, QStringLiteral("PartnerName"));
        QVERIFY(!customers.isEmpty());
        QCOMPARE(customers.filter(QString::fromUtf8("Auto Peças Horizonte S.A.")).size(), customers.size());
        QVERIFY(TUiDriver::ClickTab(window, QString::fromUtf8("Itens das ordens de produção")));
        QWidget* items = TUiDriver::Find(window, QStringLiteral("grdProdOrdItem"));
        QVERIFY(items);
        const int itemRows = TUiDriver::GridRowCount(items);
        QVERIFY(itemRows > 0);
        // Refused: the error shows, the window is usable, the rows stay.
        FServer->ScriptNext(QStringLiteral("GET"), QStringLiteral("/management/production.*"),
                            TScriptedAnswer::Error(500));
        QVERIFY(TUiDriver::Click(window, QStringLiteral("btLoadRecords")));
        QVERIFY(Settle([&] { return !window->IsLocked() && TAsyncThread::RunningCount() == 0; }));
        QCOMPARE(TUiTestEnvironment::HandledExceptions().size(), 1);
        TUiTestEnvironment::ClearHandledExceptions();
        QCOMPARE(TUiDriver::GridRowCount(items), itemRows);
        QVERIFY(TUiDriver::ClickTab(window, QString::fromUtf8("Ordens de produção")));
        QCOMPARE(TUiDriver::ColumnTexts(orders, QStringLiteral("PartnerName")), customers);
        QVERIFY(TUiDriver::IsUsable(TUiDriver::Find(window, QStringLiteral("btLoadRecords"))));
    }

    // Live tracking by input: a card clicked is the current one ("Registro n de m"), Right and Left move from
    // it, the find panel's words keep the cards that hold them all; a load the server refuses on opening
    // shows its error and an empty wall.
    void liveTrackingWorkedByInput()
    {
        QVERIFY(TUiDriver::OpenFromMenu(Main(), QStringLiteral("Follow up")));
        TBaseForm* window = nullptr;
        QVERIFY(Settle([&] {
            window = ActiveWindow<TBaseForm>();
            return window && !window->IsLocked() && TAsyncThread::RunningCount() == 0;
        }));
        auto* cards = TUiDriver::Find<QListView>(window, QStringLiteral("grdLiveTracking"));
        QVERIFY(cards && cards->model());
        const int count = cards->model()->rowCount();
        QVERIFY(count >= 3);
        const QModelIndex second = cards->model()->index(1, 0);
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, Qt::NoModifier, cards->visualRect(second).center());
        const QString of = QStringLiteral(" de %1").arg(count);
        QCOMPARE(TUiDriver::Text(window, QStringLiteral("InfoPanel")), QStringLiteral("Registro 2") + of);
        QVERIFY(TUiDriver::Press(Qt::Key_Right));
        QCOMPARE(TUiDriver::Text(window, QStringLiteral("InfoPanel")), QStringLiteral("Registro 3") + of);
        QVERIFY(TUiDriver::Press(Qt::Key_Left));
        QVERIFY(TUiDriver::Press(Qt::Key_Left));
        QCOMPARE(TUiDriver::Text(window, QStringLiteral("InfoPanel")), QStringLiteral("Registro 1") + of);
        QVERIFY(TUiDriver::Click(window, QStringLiteral("FindPanel")));
        QVERIFY(TUiDriver::Type(QStringLiteral("torno cnc")));
        QCOMPARE(cards->model()->rowCount(), 1);
        QVERIFY(cards->model()->index(0, 0).data().toString().contains(QStringLiteral("Torno CNC 01")));
        QVERIFY(TUiDriver::Press(Qt::Key_A, Qt::ControlModifier));
        QVERIFY(TUiDriver::Press(Qt::Key_Delete));
        QCOMPARE(cards->model()->rowCount(), count);
        // Closed, to be opened again while the server refuses.
        Main()->MdiArea()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Opened while the server refuses.
        FServer->ScriptNext(QStringLiteral("GET"), QStringLiteral("/livetracking"), TScriptedAnswer::Error(503));
        QVERIFY(TUiDriver::OpenFromMenu(Main(), QStringLiteral("Follow up")));
        QVERIFY(Settle([&] {
            window = ActiveWindow<TBaseForm>();
            return window && !window->IsLocked() && TAsyncThread::RunningCount() == 0
                   && !TUiTestEnvironment::HandledExceptions().isEmpty();
        }));
        TUiTestEnvironment::ClearHandledExceptions();
        cards = TUiDriver::Find<QListView>(window, QStringLiteral("grdLiveTracking"));
        QCOMPARE(cards->model()->rowCount(), 0);
    }

    // The order's import ("Importar", "Executar importação") of a workbook of many rows, and a click on the
    // progress window's "Cancelar" that reaches it through the event loop while the rows go in (a timer of the
    // test clicks once rows have arrived, as a user's click arrives): the import stops at the next row, says
    // how many rows it brought in, and the order keeps exactly those.
    void importCancelledByAClickWhileItRuns()
    {
        TBaseDataForm* form = OpenRecord(QString::fromUtf8("Produção"), QString::fromUtf8("Ordens de produção"), 0,
                                         QStringLiteral("102"));
        QVERIFY(form);
        QVERIFY(Settle([] { return TAsyncThread::RunningCount() == 0; }));
        {
            TDataImportDto scheme;
            scheme.FIdentifier = QStringLiteral("TProdOrdMainForm");
            scheme.FExecutionScript = "begin\n"
                                      "  odsProdOrdItem.Insert;\n"
                                      "  odsProdOrdItem.SetFieldValue('Title', XLS.GetValueAsString('A'));\n"
                                      "  odsProdOrdItem.SetFieldValue('Quantity', 1);\n"
                                      "  odsProdOrdItem.Post;\n"
                                      "end.";
            TDataImportController::InsertDataImport(scheme);
        }
        QTemporaryDir dir;
        const QString workbook = dir.filePath(QStringLiteral("itens.xlsx"));
        constexpr int Rows = 4000;
        QList<QStringList> rows;
        for (int i = 1; i <= Rows; ++i)
            rows << QStringList{QStringLiteral("Peça %1").arg(i)};
        QVERIFY(WriteWorkbook(workbook, rows));
        const TDataImportFileChooser previous =
            SetDataImportFileChooser([&](TDataImportFileDialogKind AKind, const QString&) {
                return AKind == TDataImportFileDialogKind::OpenSpreadsheet ? workbook : QString();
            });
        const auto restore = qScopeGuard([&] { SetDataImportFileChooser(previous); });
        auto* items = form->findChild<TDataSet*>(QStringLiteral("odsProdOrdItem"));
        QVERIFY(items);
        const int before = items->RecordCount();
        int clicks = 0;
        QTimer poll;
        poll.setInterval(5);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* progress = FindTopLevel<TDialogsProgressForm>();
            if (clicks > 0 || !progress || items->RecordCount() < before + 20 || !progress->CancelButton()->isVisible())
                return;
            ++clicks;
            QTest::mouseClick(progress->CancelButton(), Qt::LeftButton);
        });
        poll.start();
        ReturnToMainWindow();
        QVERIFY(ChooseFromTool(form, QStringLiteral("btImport"), QString::fromUtf8("Executar importação")));
        QVERIFY(Settle([&] { return !form->IsLocked() && FindTopLevel<TDialogsProgressForm>() == nullptr; }));
        poll.stop();
        QCOMPARE(clicks, 1);
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char('\n')), QString());
        QVERIFY(Dialogs().Count() >= 1);
        const QString told = Dialogs().Last().Content;
        QVERIFY2(told.startsWith(QString::fromUtf8("Importação cancelada: ")), qPrintable(told));
        const QRegularExpressionMatch count = QRegularExpression(QStringLiteral("(\\d+)")).match(told);
        QVERIFY(count.hasMatch());
        const int imported = count.captured(1).toInt();
        QVERIFY2(imported >= 20 && imported < Rows, qPrintable(told));
        QCOMPARE(items->RecordCount(), before + imported);
    }
};

VW_UI_TEST_MAIN(TWindowsByInputTest)
#include "tst_windows_by_input.moc"
