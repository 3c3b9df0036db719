// The windows of the navigation bar opened by clicks and worked by keys, as a user who types all day works
// them, against the demo data of the in-process server: what the controls show and what went over the wire.
#include "TestSupport.UiTestMain.h"
#include "TestServer.Wire.h"
#include "main_window_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// "key=value" split at its first "=".
std::pair<QString, QString> SplitPair(const QString& APair)
{
    const qsizetype at = APair.indexOf(QLatin1Char('='));
    return {APair.left(at), APair.mid(at + 1)};
}

} // namespace

class TWindowsByKeysTest : public TMainWindowTestBase
{
    Q_OBJECT

    // The offscreen platform gives the activation back to no window when a modal window closes; a window
    // manager gives it back to the main window, whose focused editor then takes the keys.
    void ReturnToMainWindow() { QApplication::setActiveWindow(Main()); }

private slots:
    void initTestCase() { InitCase(); }
    void init() { InitTest(); }
    void cleanup() { CleanupTest(); }

    // A record window: "Novo registro..." in its search window, every editor typed in Tab order from the one
    // that has the focus, F10 to save, "Fechar", then the record found again by typing in the search
    // window's find panel and Enter.
    void newRecordTypedInTabOrder_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("typed"); // the keys typed at each stop of Tab, the focus first
        QTest::addColumn<QStringList>("sent");  // "key=value" in the record sent
        QTest::addColumn<QString>("find");      // typed in the search window to find it again; empty: not reopened
        QTest::addColumn<QStringList>("shown"); // "control=text" in the window opened again
        QTest::newRow("job type") << QString::fromUtf8("Tipos de serviço") << QStringList{"Fresamento CNC", " "}
                                  << QStringList{"Name=Fresamento CNC", "UsesBatchTransfer=true", "Inactive=false"}
                                  << "Fresamento" << QStringList{"ctName=Fresamento CNC"};
        QTest::newRow("downtime reason") << QStringLiteral("Motivos de parada")
                                         << QStringList{"Falta de energia", "Queda da rede"}
                                         << QStringList{"Title=Falta de energia", "Description=Queda da rede",
                                                        "Inactive=false"}
                                         << "energia"
                                         << QStringList{"ctTitle=Falta de energia", "ctDescription=Queda da rede"};
        QTest::newRow("partner") << QString::fromUtf8("Parceiros de negócio")
                                 << QStringList{"Usinagem Paulista", "11222333000181", " "}
                                 << QStringList{"Name=Usinagem Paulista", "Document=11222333000181",
                                                "PartnerType=Customer"}
                                 << "Usinagem Paulista"
                                 << QStringList{"ctName=Usinagem Paulista", "ctDocument=11222333000181"};
        QTest::newRow("employee") << QStringLiteral("Colaboradores")
                                  << QStringList{"Ana", "Souza", "Aninha", "ana@exemplo.com.br", "ana.souza", "77"}
                                  << QStringList{"FirstName=Ana",      "LastName=Souza",
                                                 "NickName=Aninha",    "Email=ana@exemplo.com.br",
                                                 "Username=ana.souza", "Code=77"}
                                  << "Aninha"
                                  << QStringList{"ctFirstName=Ana", "ctLastName=Souza", "ctUsername=ana.souza"};
        QTest::newRow("hour-cost table") << QStringLiteral("Custo hora") << QStringList{"Tabela 2027"}
                                         << QStringList{"Name=Tabela 2027"} << "2027"
                                         << QStringList{"ctName=Tabela 2027"};
        QTest::newRow("shift") << QString::fromUtf8("Turnos de produção") << QStringList{"Turno C", "85"}
                               << QStringList{"Title=Turno C", "Efficiency=85"} << "Turno C"
                               << QStringList{"ctTitle=Turno C", "ctEfficiency=85"};
        QTest::newRow("job resource") << QStringLiteral("Recursos de trabalho") << QStringList{"Torno 9"}
                                      << QStringList{"Name=Torno 9"} << "Torno 9" << QStringList{"ctName=Torno 9"};
        QTest::newRow("operation mask") << QString::fromUtf8("Máscara de operações") << QStringList{"Máscara nova"}
                                        << QStringList{"Title=Máscara nova"} << "nova"
                                        << QStringList{"edtTitle=Máscara nova"};
    }
    void newRecordTypedInTabOrder()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, sent);
        QFETCH(QString, find);
        QFETCH(QStringList, shown);
        QVERIFY(TUiDriver::RunModal([&] { (void)TUiDriver::OpenFromMenu(Main(), QStringLiteral("Cadastros"), entry); },
                                    [&](QWidget* ASearch) {
                                        QWidget* grid = TUiDriver::Find(ASearch, QStringLiteral("grdRecords"));
                                        if (Settle([&] { return TUiDriver::GridRowCount(grid) > 0; }))
                                            (void)TUiDriver::Click(ASearch, QStringLiteral("btNewRecord"));
                                    }));
        TBaseDataForm* form = nullptr;
        QVERIFY(Settle([&] {
            form = ActiveRecordWindow();
            return form && !form->IsLocked() && form->IsEditing();
        }));
        ReturnToMainWindow();
        QWidget* first = TUiDriver::Focused();
        QVERIFY(first && form->isAncestorOf(first));
        for (const QString& keys : typed) {
            QWidget* at = TUiDriver::Focused();
            QVERIFY(at && form->isAncestorOf(at));
            if (!keys.isEmpty())
                QVERIFY(TUiDriver::Type(keys));
            QVERIFY(TUiDriver::Tab());
            QVERIFY2(TUiDriver::Focused() != at, qPrintable(at->objectName() + QStringLiteral(" kept the focus")));
        }
        FServer->ClearRequests();
        QVERIFY(TUiDriver::Press(Qt::Key_F10));
        QVERIFY(Settle([&] { return !form->IsLocked() && form->odsMaster()->State() == dsBrowse; }));
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char('\n')), QString());
        QCOMPARE(Dialogs().Count(), 0);
        const QList<TReceivedRequest> posts = FServer->Requests(QStringLiteral("POST"), QStringLiteral("/dtos/.*"));
        QCOMPARE(posts.size(), 1);
        const QJsonObject record = posts.first().JsonBody()[QStringLiteral("ChangeObj")].toObject();
        for (const QString& pair : sent) {
            const auto [key, value] = SplitPair(pair);
            QVERIFY2(record.contains(key), qPrintable(key));
            QCOMPARE(record[key].toVariant().toString(), value);
        }
        if (find.isEmpty())
            return;

        // The toolbar offers its browse actions again once the events after the save have run.
        QVERIFY(Settle([&] { return OffersTool(form, QStringLiteral("btExit")); }));
        QVERIFY(ClickTool(form, QStringLiteral("btExit")));
        QVERIFY(Settle([&] { return Main()->MdiArea()->subWindowList().isEmpty(); }));
        QString listed;
        QVERIFY(TUiDriver::RunModal([&] { (void)TUiDriver::OpenFromMenu(Main(), QStringLiteral("Cadastros"), entry); },
                                    [&](QWidget* ASearch) {
                                        QWidget* grid = TUiDriver::Find(ASearch, QStringLiteral("grdRecords"));
                                        if (!Settle([&] { return TUiDriver::GridRowCount(grid) > 0; }))
                                            return;
                                        if (!TUiDriver::Click(ASearch, QStringLiteral("FindPanel"))
                                            || !TUiDriver::Type(find))
                                            return;
                                        listed = TUiDriver::Text(ASearch, QStringLiteral("NavigatorInfo"));
                                        (void)TUiDriver::Enter();
                                    }));
        QCOMPARE(listed, QStringLiteral("Registro 1 de 1"));
        TBaseDataForm* again = LoadedRecordWindow();
        QVERIFY(again);
        for (const QString& pair : shown) {
            const auto [control, text] = SplitPair(pair);
            QCOMPARE(TUiDriver::Text(again, control), text);
        }
    }

    // A search window typed into as soon as its rows are in, its wait veil gone: the keys reach the editor
    // that had the focus before the load (the find panel, its first editor), or the find panel clicked, and
    // Enter opens the row that the typed text shows, not the row that was current.
    void findThenEnterOpensTheFoundRow_data()
    {
        QTest::addColumn<bool>("click");
        QTest::newRow("the focus it opened with") << false;
        QTest::newRow("the find panel clicked") << true;
    }
    void findThenEnterOpensTheFoundRow()
    {
        QFETCH(bool, click);
        QString focused;
        QString found;
        QVERIFY(TUiDriver::RunModal(
            [&] {
                (void)TUiDriver::OpenFromMenu(Main(), QStringLiteral("Cadastros"),
                                              QString::fromUtf8("Tipos de serviço"));
            },
            [&](QWidget* ASearch) {
                QWidget* grid = TUiDriver::Find(ASearch, QStringLiteral("grdRecords"));
                if (!Settle([&] {
                        return TUiDriver::GridRowCount(grid) > 1 && !qobject_cast<TBaseForm*>(ASearch)->IsLocked();
                    }))
                    return;
                if (click && !TUiDriver::Click(ASearch, QStringLiteral("FindPanel")))
                    return;
                focused = TUiDriver::Focused() ? TUiDriver::Focused()->objectName() : QString();
                if (!TUiDriver::Type(QStringLiteral("Sold")))
                    return;
                found = TUiDriver::Text(ASearch, QStringLiteral("NavigatorInfo"));
                (void)TUiDriver::Enter();
            }));
        QCOMPARE(focused, QStringLiteral("FindPanel"));
        QCOMPARE(found, QStringLiteral("Registro 1 de 1"));
        TBaseDataForm* form = LoadedRecordWindow();
        QVERIFY(form);
        QCOMPARE(TUiDriver::Text(form, QStringLiteral("ctName")), QStringLiteral("Soldagem"));
    }

    // A monitoring window of the navigation bar: its filters typed, "Carregar", a row chosen and Enter, which
    // opens the row's window; the load went out with what was typed.
    void monitoringRowOpenedByEnter_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("typed"); // "editor=keys", each editor clicked, typed and left with Tab
        QTest::addColumn<QString>("load");      // the load button
        QTest::addColumn<QString>("route");     // the path the load asks
        QTest::addColumn<QString>("condition"); // what the query's condition holds
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("opened"); // the class of the window that Enter opens
        QTest::newRow("production management")
            << QString::fromUtf8("Gerenciamento da produção") << QStringList{"edtProdOrdId=102"} << "btLoadRecords"
            << "/management/production"
            << "102"
            << "grdProdOrd"
            << "TProdOrdMainForm";
        QTest::newRow("timesheet management")
            << QStringLiteral("Gerenciamento de apontamentos")
            << QStringList{"edtStartDate=01/03/2025", "edtEndDate=31/03/2025"} << "btLoad"
            << "/management/timesheet"
            << "2025-03-01"
            << "grdRecords"
            << "TTimesheetManagementDialogForm";
    }
    void monitoringRowOpenedByEnter()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, typed);
        QFETCH(QString, load);
        QFETCH(QString, route);
        QFETCH(QString, condition);
        QFETCH(QString, grid);
        QFETCH(QString, opened);
        // A supervisor who corrects timesheets.
        TEmployeeDto employee;
        employee.FFirstName = QStringLiteral("Mariana");
        employee.FManagesCosts = true;
        employee.FManagesTimeSheet = true;
        EmployeeGlobalData().SetData(&employee);
        QVERIFY(TUiDriver::OpenFromMenu(Main(), QString::fromUtf8("Produção"), entry));
        TBaseForm* window = nullptr;
        QVERIFY(Settle([&] {
            window = ActiveWindow<TBaseForm>();
            return window && !window->IsLocked() && TAsyncThread::RunningCount() == 0;
        }));
        for (const QString& pair : typed) {
            const auto [editor, keys] = SplitPair(pair);
            QVERIFY(TUiDriver::Click(window, editor));
            QVERIFY(TUiDriver::Press(Qt::Key_A, Qt::ControlModifier));
            QVERIFY(TUiDriver::Type(keys));
            QVERIFY(TUiDriver::Tab());
        }
        FServer->ClearRequests();
        QVERIFY(TUiDriver::Click(window, load));
        QWidget* rows = TUiDriver::Find(window, grid);
        QVERIFY(rows);
        QVERIFY(Settle([&] { return !window->IsLocked() && TUiDriver::GridRowCount(rows) > 0; }));
        const QList<TReceivedRequest> sent = FServer->Requests(QStringLiteral("GET"), route + QStringLiteral(".*"));
        QCOMPARE(sent.size(), 1);
        const QByteArray query = QJsonDocument(TTestServerWire::DecodeParam(sent.first().QueryValue("condition")))
                                     .toJson(QJsonDocument::Compact);
        QVERIFY2(query.contains(condition.toUtf8()), query.constData());
        QVERIFY(TUiDriver::ClickRow(rows, 0));
        if (opened == QLatin1String("TProdOrdMainForm")) {
            QVERIFY(TUiDriver::Enter());
            TBaseDataForm* editor = LoadedRecordWindow();
            QVERIFY(editor);
            QCOMPARE(QString::fromLatin1(editor->metaObject()->className()), opened);
            QCOMPARE(editor->odsMaster()->FieldByName(QStringLiteral("Id")).AsInteger(), 102);
            return;
        }
        QString shown;
        bool focusedIn = false; // the dialog opens in one of its editors
        QVERIFY(TUiDriver::RunModal([&] { (void)TUiDriver::Enter(); },
                                    [&](QWidget* ADialog) {
                                        shown = QString::fromLatin1(ADialog->metaObject()->className());
                                        QApplication::setActiveWindow(ADialog); // as a window manager does
                                        if (Settle([&] { return !qobject_cast<TBaseForm*>(ADialog)->IsLocked(); }))
                                            focusedIn =
                                                TUiDriver::Focused() && ADialog->isAncestorOf(TUiDriver::Focused());
                                        (void)TUiDriver::Escape();
                                    }));
        QCOMPARE(shown, opened);
        QVERIFY(focusedIn);
    }
};

VW_UI_TEST_MAIN(TWindowsByKeysTest)
#include "tst_windows_by_keys.moc"
