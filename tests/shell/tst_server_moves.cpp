// The server moves under the record windows while the user edits: the session lapses (the server
// restarted), another user saves the same record first, or deletes it. Nothing the user typed is lost, and
// the user reads what happened. Worked as a user works: windows opened from the main menu, edited by clicks
// and keys, saved with the toolbar.
#include "Frontend.Msgs.h"
#include "Handlers.ExceptionHandler.h"
#include "TestSupport.UiTestMain.h"
#include "Zo.RestClient.Session.h"
#include "main_window_fixture.h"

#include <QAbstractItemView>
#include <QJsonArray>
#include <QLineEdit>
#include <QMdiArea>
#include <QTabBar>
#include <QTableView>

// The record of a data row made by AddRecordColumns.
#define FETCH_RECORD_CASE(ARecord)                                                                                     \
    QFETCH(QString, group);                                                                                            \
    QFETCH(QString, entry);                                                                                            \
    QFETCH(QString, find);                                                                                             \
    QFETCH(QString, editor);                                                                                           \
    QFETCH(QString, field);                                                                                            \
    QFETCH(QString, grid);                                                                                             \
    QFETCH(QStringList, cells);                                                                                        \
    QFETCH(QString, list);                                                                                             \
    QFETCH(QString, match);                                                                                            \
    QFETCH(QString, shown);                                                                                            \
    const TRecordCase ARecord { group, entry, find, editor, field, grid, cells, list, match, shown }

namespace {

const char* const StaleMessage =
    "O registro foi alterado por outro usuário depois de aberto. Atualize-o (F5) e faça as alterações de novo.";
const char* const DeletedMessage = "O registro foi excluído por outro usuário.";

} // namespace

class TServerMovesTest : public TMainWindowTestBase
{
    Q_OBJECT

    // The record of a data row: how it is opened, which editor gets a text appended, which grid a new row.
    struct TRecordCase
    {
        QString Group;
        QString Entry;
        QString Find;   // typed in the search's find panel to choose the record
        QString Editor; // a text editor of the record
        QString Field;  // its key in the record's JSON
        QString Grid;
        QStringList Cells; // "column=keys" of the new row, in the order typed
        QString List;      // the nested list's key in the record's JSON
        QString Match;     // "key=value" that finds the new row in that list
        QString Shown;     // "column=text" that the grid shows in the new row
    };

    static void AddRecordColumns()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("match");
        QTest::addColumn<QString>("shown");
    }
    // The partner and the order, each with the rest of the row's columns after its own.
    template <typename F>
    static void AddRecordRows(const QString& ASuffix, F&& AMore)
    {
        const auto partner = [&](const QString& AName) {
            return &(QTest::newRow(qPrintable(AName))
                     << QStringLiteral("Cadastros") << QString::fromUtf8("Parceiros de negócio") << QString()
                     << QStringLiteral("ctName") << QStringLiteral("Name") << QStringLiteral("grdAddress")
                     << QStringList{"CEP=04567890", "Rua=Rua da Polia", QString::fromUtf8("Número=12"), "Bairro=Centro"}
                     << QStringLiteral("Addresses") << QStringLiteral("Street=Rua da Polia")
                     << QStringLiteral("Rua=Rua da Polia"));
        };
        const auto order = [&](const QString& AName) {
            return &(QTest::newRow(qPrintable(AName))
                     << QString::fromUtf8("Produção") << QString::fromUtf8("Ordens de produção")
                     << QStringLiteral("Suportes") << QStringLiteral("edtTitle") << QStringLiteral("Title")
                     << QStringLiteral("grdItems")
                     << QStringList{QString::fromUtf8("Título=Polia D"), QString::fromUtf8("Nº do desenho=DES-2099"),
                                    "Unit.=4"}
                     << QStringLiteral("Items") << QStringLiteral("Title=Polia D")
                     << QString::fromUtf8("Título=Polia D"));
        };
        AMore(*partner(QStringLiteral("partner") + ASuffix));
        AMore(*order(QStringLiteral("order") + ASuffix));
    }
    static std::pair<QString, QString> SplitPair(const QString& APair)
    {
        const qsizetype at = APair.indexOf(QLatin1Char('='));
        return {APair.left(at), APair.mid(at + 1)};
    }

    // Opens the record in a new tab and waits for its lists to load.
    TBaseDataForm* Open(const TRecordCase& ARecord)
    {
        TBaseDataForm* form = OpenRecord(ARecord.Group, ARecord.Entry, 0, ARecord.Find);
        if (form && !Settle([] { return TAsyncThread::RunningCount() == 0; }))
            return nullptr;
        return form;
    }
    // Appends a text to the record's editor: clicked, End, typed.
    static bool AppendToEditor(TBaseDataForm* AForm, const TRecordCase& ARecord, const QString& AText)
    {
        return TUiDriver::Click(AForm, ARecord.Editor) && TUiDriver::Press(Qt::Key_End) && TUiDriver::Type(AText);
    }
    // A new row of the record's grid, typed cell by cell.
    static bool AddRow(TBaseDataForm* AForm, const TRecordCase& ARecord)
    {
        QWidget* grid = TUiDriver::Find(AForm, ARecord.Grid);
        if (!grid || !TUiDriver::ClickNavigator(grid, QStringLiteral("Inserir")))
            return false;
        const int row = TUiDriver::GridView(grid)->currentIndex().row();
        for (const QString& cell : ARecord.Cells) {
            const auto [column, keys] = SplitPair(cell);
            if (!TUiDriver::ClickCell(grid, row, column) || !TUiDriver::Type(keys) || !TUiDriver::Tab())
                return false;
        }
        return true;
    }
    // Whether the record's nested list holds the new row.
    static bool HasNewRow(const QJsonObject& ARecord, const TRecordCase& ACase)
    {
        const auto [key, value] = SplitPair(ACase.Match);
        for (const QJsonValue item : ARecord[ACase.List].toArray())
            if (item[key].toString() == value)
                return true;
        return false;
    }
    QJsonObject StoredRecord(const QString& AClass, const QString& ASlug)
    {
        for (const QJsonObject& record : FServer->Records(QStringLiteral("demo"), AClass))
            if (record[QStringLiteral("Slug")].toString() == ASlug)
                return record;
        return {};
    }
    static QString MasterClass(TBaseDataForm* AForm) { return AForm->odsMaster()->ObjectClass(); }
    static QString SlugOf(TBaseDataForm* AForm)
    {
        return AForm->odsMaster()->FieldByName(QStringLiteral("Slug")).AsString();
    }
    // What the error dialog of the last exception handled shows.
    static QString LastErrorContent(QString* ADetails = nullptr)
    {
        const QList<std::exception_ptr> handled = TUiTestEnvironment::HandledExceptionPointers();
        if (handled.isEmpty())
            return {};
        QString content;
        QString details;
        TExceptionHandler::Classify(handled.last(), content, details);
        if (ADetails)
            *ADetails = details;
        return content;
    }
    static QList<int> Statuses(const QList<TReceivedRequest>& ARequests)
    {
        QList<int> statuses;
        for (const TReceivedRequest& request : ARequests)
            statuses << request.Status;
        return statuses;
    }
    // Clicks the tab of the first window whose caption is that of AForm's tab.
    bool ActivateFirstTabLike(TBaseDataForm* AForm)
    {
        auto* bar = Main()->MdiArea()->findChild<QTabBar*>();
        if (!bar)
            return false;
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i).contains(AForm->windowTitle()))
                return TUiDriver::ClickTab(Main()->MdiArea(), bar->tabText(i));
        return false;
    }

    // Inside the re-login dialog: the session's tenant and login shown and fixed; optionally a wrong password
    // first (its error shown as the start-up window shows it, the dialog kept); then the password, Enter, and
    // the dialog closes.
    void LogInAgain(QWidget* ADialog, bool AWrongFirst, bool* AOk)
    {
        *AOk = false;
        auto* tenant = TUiDriver::Find<QLineEdit>(ADialog, QStringLiteral("Empresa"));
        auto* login = TUiDriver::Find<QLineEdit>(ADialog, QString::fromUtf8("Email ou nome de usuário"));
        QVERIFY(tenant && login);
        QCOMPARE(tenant->text(), QStringLiteral("demo"));
        QCOMPARE(login->text(), QStringLiteral("gerente"));
        QVERIFY(tenant->isReadOnly() && login->isReadOnly());
        // The password editor has the dialog's focus (the offscreen platform does not activate the dialog by
        // itself: the click does, as a window system would).
        QVERIFY(ADialog->focusWidget());
        QCOMPARE(ADialog->focusWidget()->objectName(), QStringLiteral("edPassword"));
        QVERIFY(TUiDriver::Click(ADialog, QStringLiteral("edPassword")));
        // A blank password is refused on the spot, as at start-up.
        const int requests = FServer->Requests().size();
        QVERIFY(TUiDriver::Enter());
        QVERIFY(ADialog->isVisible());
        QCOMPARE(FServer->Requests().size(), requests);
        if (AWrongFirst) {
            const int handled = TUiTestEnvironment::HandledExceptions().size();
            QVERIFY(TUiDriver::Type(QStringLiteral("errada")));
            QVERIFY(TUiDriver::Enter());
            QVERIFY(Settle([&] {
                return TUiTestEnvironment::HandledExceptions().size() > handled
                       && !static_cast<TBaseForm*>(ADialog)->IsLocked();
            }));
            QCOMPARE(LastErrorContent(), QString::fromUtf8("Usuário ou senha inválidos."));
            QVERIFY(ADialog->isVisible());
            QCOMPARE(TUiDriver::Focused(), ADialog->findChild<QWidget*>(QStringLiteral("edPassword")));
            TUiTestEnvironment::ClearHandledExceptions();
        }
        const QString expired = TRestClientContainerSingleton::GetInstance()->GetAuthToken();
        QVERIFY(TUiDriver::Type(QStringLiteral("gerente123")));
        QVERIFY(TUiDriver::Enter());
        // The dialog's run ends once this returns to it: the login has ended with a new session.
        QVERIFY(Settle([&] {
            return !static_cast<TBaseForm*>(ADialog)->IsLocked()
                   && TRestClientContainerSingleton::GetInstance()->GetAuthToken() != expired;
        }));
        *AOk = true;
    }

private slots:
    void initTestCase() { InitCase(); }
    void init() { InitTest(); }
    void cleanup() { CleanupTest(); }

    // The server forgot the session while the user edited: Gravar asks for the password over the window,
    // and once logged in again the save goes through once with every edit. Cancelling the dialog leaves the
    // window editing with the edits, and sends nothing more; Gravar then asks again.
    void lapsedSessionLogsInAgain_data()
    {
        AddRecordColumns();
        QTest::addColumn<QString>("first"); // "login", "wrong password", "cancel"
        for (const char* first : {"login", "wrong password", "cancel"})
            AddRecordRows(QStringLiteral(", ") + QLatin1String(first),
                          [first](QTestData& ARow) { ARow << QString::fromLatin1(first); });
    }
    void lapsedSessionLogsInAgain()
    {
        FETCH_RECORD_CASE(record);
        QFETCH(QString, first);
        TBaseDataForm* form = Open(record);
        QVERIFY(form);
        QVERIFY(TRestSession::HasRenewer());
        const QString slug = SlugOf(form);
        const QString stored = TUiDriver::Text(form, record.Editor);
        QWidget* nested = TUiDriver::Find(form, record.Grid);
        const int rows = TUiDriver::GridRowCount(nested);
        QVERIFY(ClickTool(form, QStringLiteral("btEdit")));
        QVERIFY(AppendToEditor(form, record, QStringLiteral(" II")));
        QVERIFY(AddRow(form, record));
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char('\n')), QString());
        const QString typed = stored + QStringLiteral(" II");
        QCOMPARE(TUiDriver::Text(form, record.Editor), typed);

        // The server restarts.
        FServer->ForgetSessions();
        FServer->ClearRequests();
        bool loggedIn = false;
        if (first == QLatin1String("cancel")) {
            QVERIFY(TUiDriver::RunModal(
                [&] { (void)ClickTool(form, QStringLiteral("btSave")); },
                [&](QWidget* ADialog) { (void)TUiDriver::Click(ADialog, QStringLiteral("btCancel")); }));
            QVERIFY(Settle([&] { return !form->IsLocked() && TAsyncThread::RunningCount() == 0; }));
            // The save ended as a 401 does, and the window kept the edits in edit state.
            QString details;
            QCOMPARE(LastErrorContent(&details), TFrontendMsgs::UnexpectedError());
            QVERIFY2(details.startsWith(QStringLiteral("EUnauthorizedException")), qPrintable(details));
            QVERIFY(form->IsEditing());
            QCOMPARE(TUiDriver::Text(form, record.Editor), typed);
            QCOMPARE(TUiDriver::GridRowCount(nested), rows + 1);
            QCOMPARE(Statuses(FServer->Requests()), QList<int>{401});
            TUiTestEnvironment::ClearHandledExceptions();
            FServer->ClearRequests();
        }
        QVERIFY(TUiDriver::RunModal(
            [&] { (void)ClickTool(form, QStringLiteral("btSave")); },
            [&](QWidget* ADialog) { LogInAgain(ADialog, first == QLatin1String("wrong password"), &loggedIn); }));
        QVERIFY(loggedIn);
        QVERIFY(Settle([&] {
            return !form->IsLocked() && form->odsMaster()->State() == dsBrowse && TAsyncThread::RunningCount() == 0;
        }));
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char('\n')), QString());
        // The save that met the 401, then exactly one that went through, carrying every edit.
        const QList<TReceivedRequest> puts = FServer->Requests(QStringLiteral("PUT"), QStringLiteral("/dtos/.*"));
        QCOMPARE(Statuses(puts), (QList<int>{401, 200}));
        const QJsonObject sent = puts.last().JsonBody()[QStringLiteral("ChangeObj")].toObject();
        QCOMPARE(sent[record.Field].toString(), typed);
        QVERIFY(HasNewRow(sent, record));
        const QJsonObject saved = StoredRecord(MasterClass(form), slug);
        QCOMPARE(saved[record.Field].toString(), typed);
        QVERIFY(HasNewRow(saved, record));
        // The window shows the saved record, and later requests go with the new session.
        QCOMPARE(TUiDriver::Text(form, record.Editor), typed);
        QCOMPARE(TUiDriver::GridRowCount(nested), rows + 1);
        QVERIFY(TUiDriver::Click(form, record.Editor));
        QVERIFY(TUiDriver::Press(Qt::Key_F5));
        QVERIFY(Settle([&] { return !form->IsLocked() && TAsyncThread::RunningCount() == 0; }));
        QCOMPARE(FServer->LastRequest().Status, 200);
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char('\n')), QString());
    }

    // Two windows on the same record: the first saves a new nested row, the second (opened before that save)
    // saves a change of its own. The second save is refused with the server's words, the store keeps the
    // first save, the second window keeps its edits; cancelled and updated (F5) it shows the first save.
    void staleSaveIsRefused_data()
    {
        AddRecordColumns();
        AddRecordRows(QString(), [](QTestData&) {});
    }
    void staleSaveIsRefused()
    {
        FETCH_RECORD_CASE(record);
        TBaseDataForm* late = Open(record);
        QVERIFY(late);
        const QString slug = SlugOf(late);
        const QString stored = TUiDriver::Text(late, record.Editor);
        QWidget* lateGrid = TUiDriver::Find(late, record.Grid);
        const int rows = TUiDriver::GridRowCount(lateGrid);
        QVERIFY(ClickTool(late, QStringLiteral("btEdit")));
        QVERIFY(AppendToEditor(late, record, QStringLiteral(" II")));
        const QString typed = stored + QStringLiteral(" II");

        // The other window saves first.
        TBaseDataForm* first = Open(record);
        QVERIFY(first && first != late);
        QCOMPARE(SlugOf(first), slug);
        QVERIFY(ClickTool(first, QStringLiteral("btEdit")));
        QVERIFY(AddRow(first, record));
        QVERIFY(TUiDriver::Press(Qt::Key_F10));
        QVERIFY(Settle([&] {
            return !first->IsLocked() && first->odsMaster()->State() == dsBrowse && TAsyncThread::RunningCount() == 0;
        }));
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char('\n')), QString());
        const QJsonObject firstSave = StoredRecord(MasterClass(first), slug);
        QVERIFY(HasNewRow(firstSave, record));

        // The window opened before it saves its own change.
        QVERIFY(ActivateFirstTabLike(late));
        QCOMPARE(ActiveRecordWindow(), late);
        FServer->ClearRequests();
        QVERIFY(ClickTool(late, QStringLiteral("btSave")));
        QVERIFY(Settle([&] { return !late->IsLocked() && TAsyncThread::RunningCount() == 0; }));
        QCOMPARE(TUiTestEnvironment::HandledExceptions().size(), 1);
        QCOMPARE(LastErrorContent(), QString::fromUtf8(StaleMessage));
        QCOMPARE(Statuses(FServer->Requests()), QList<int>{409});
        QCOMPARE(StoredRecord(MasterClass(late), slug), firstSave);
        QVERIFY(late->IsEditing());
        QCOMPARE(TUiDriver::Text(late, record.Editor), typed);
        QCOMPARE(TUiDriver::GridRowCount(lateGrid), rows);

        // Cancelled and updated, it shows what the first window saved.
        TUiTestEnvironment::ClearHandledExceptions();
        Dialogs().AnswerNext(QStringLiteral("&Sim"));
        QVERIFY(ClickTool(late, QStringLiteral("btCancel")));
        QVERIFY(!late->IsEditing());
        QVERIFY(TUiDriver::Click(late, record.Editor));
        QVERIFY(TUiDriver::Press(Qt::Key_F5));
        QVERIFY(Settle([&] { return !late->IsLocked() && TAsyncThread::RunningCount() == 0; }));
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char('\n')), QString());
        QCOMPARE(TUiDriver::Text(late, record.Editor), stored);
        QCOMPARE(TUiDriver::GridRowCount(lateGrid), rows + 1);
        const auto [column, text] = SplitPair(record.Shown);
        QVERIFY(TUiDriver::ColumnTexts(lateGrid, column).contains(text));
    }

    // A record deleted in one window while another holds it in edit: that save tells the user so, the window
    // keeps its edits and nothing replaces them.
    void saveOfADeletedRecord()
    {
        TRecordCase record;
        record.Group = QStringLiteral("Cadastros");
        record.Entry = QString::fromUtf8("Parceiros de negócio");
        record.Editor = QStringLiteral("ctName");
        TBaseDataForm* holder = Open(record);
        QVERIFY(holder);
        const QString slug = SlugOf(holder);
        const QString typed = TUiDriver::Text(holder, record.Editor) + QStringLiteral(" II");
        QVERIFY(ClickTool(holder, QStringLiteral("btEdit")));
        QVERIFY(AppendToEditor(holder, record, QStringLiteral(" II")));

        TBaseDataForm* other = Open(record);
        QVERIFY(other && other != holder);
        Dialogs().AnswerNext(QStringLiteral("&Sim"));
        QVERIFY(ClickTool(other, QStringLiteral("btDelete")));
        QVERIFY(Settle([&] { return !other->IsLocked() && TAsyncThread::RunningCount() == 0; }));
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char('\n')), QString());
        QVERIFY(StoredRecord(MasterClass(holder), slug).isEmpty());

        QVERIFY(ActivateFirstTabLike(holder));
        QCOMPARE(ActiveRecordWindow(), holder);
        FServer->ClearRequests();
        QVERIFY(ClickTool(holder, QStringLiteral("btSave")));
        QVERIFY(Settle([&] { return !holder->IsLocked() && TAsyncThread::RunningCount() == 0; }));
        QCOMPARE(TUiTestEnvironment::HandledExceptions().size(), 1);
        QCOMPARE(LastErrorContent(), QString::fromUtf8(DeletedMessage));
        // Only the refused save went out: no reload emptied the window.
        QCOMPARE(Statuses(FServer->Requests()), QList<int>{404});
        QVERIFY(holder->IsEditing());
        QCOMPARE(holder->odsMaster()->RecordCount(), 1);
        QCOMPARE(TUiDriver::Text(holder, record.Editor), typed);
    }
};

VW_UI_TEST_MAIN(TServerMovesTest)
#include "tst_server_moves.moc"
