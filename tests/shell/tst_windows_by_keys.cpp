// The windows of the navigation bar opened by clicks and worked by keys, as a user who types all day works
// them, against the demo data of the in-process server: what the controls show and what went over the wire.
#include "Base.DataSetGrid.h"
#include "Business.Attachment.Form.h"
#include "Business.Attachment.Frame.h"
#include "TestSupport.UiTestMain.h"
#include "TestServer.Wire.h"
#include "main_window_fixture.h"
#include "Zo.Report.Engine.h"
#include "Zo.Report.Preview.h"

#include <QAbstractButton>
#include <QFile>
#include <QJsonArray>
#include <QHash>
#include <QHeaderView>
#include <QJsonDocument>
#include <QMdiSubWindow>
#include <QMutex>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>

namespace {

// "key=value" split at its first "=".
std::pair<QString, QString> SplitPair(const QString& APair)
{
    const qsizetype at = APair.indexOf(QLatin1Char('='));
    return {APair.left(at), APair.mid(at + 1)};
}

// While it lives, keeps what Qt's item views warn of a cell editor that is not theirs (an editor committed
// or closed after the view gave it up: "commitData called with an editor that does not belong to this view",
// closeEditor's alike), and an editor that failed to open; every message still goes on to the handler before.
class TCellEditorWarnings
{
public:
    TCellEditorWarnings() : FPrevious(qInstallMessageHandler(&Handle)) { Current() = this; }
    ~TCellEditorWarnings()
    {
        qInstallMessageHandler(FPrevious);
        Current() = nullptr;
    }
    TCellEditorWarnings(const TCellEditorWarnings&) = delete;
    TCellEditorWarnings& operator=(const TCellEditorWarnings&) = delete;

    QString Text() const
    {
        const QMutexLocker lock(&FLock);
        return FMessages.join(QLatin1Char('\n'));
    }

private:
    static TCellEditorWarnings*& Current()
    {
        static TCellEditorWarnings* current = nullptr;
        return current;
    }
    static void Handle(QtMsgType AType, const QMessageLogContext& AContext, const QString& AMessage)
    {
        TCellEditorWarnings* self = Current();
        if (!self)
            return;
        if (AMessage.contains(QLatin1String("does not belong to this view"))
            || AMessage.contains(QLatin1String("editing failed")))
        {
            const QMutexLocker lock(&self->FLock);
            self->FMessages << AMessage;
        }
        if (self->FPrevious)
            self->FPrevious(AType, AContext, AMessage);
    }

    QtMessageHandler FPrevious;
    mutable QMutex FLock;
    QStringList FMessages;
};

} // namespace

class TWindowsByKeysTest : public TMainWindowTestBase
{
    Q_OBJECT

    // The offscreen platform gives the activation back to no window when a modal window closes; a window
    // manager gives it back to the main window, whose focused editor then takes the keys.
    void ReturnToMainWindow() { QApplication::setActiveWindow(Main()); }

    // Types the keys into the focused control; "{Down}" and "{Tab}" are those keys (a drop-down moves to its
    // next entry; the focus to the next control), as are "{Up}", "{Enter}" and "{Esc}"; "{All}" is Ctrl+A
    // (what the editor holds is typed over).
    static bool TypeKeys(const QString& AKeys)
    {
        static const QRegularExpression named(QStringLiteral("\\{(Down|Up|Tab|All|Enter|Esc)\\}"));
        qsizetype from = 0;
        for (QRegularExpressionMatchIterator it = named.globalMatch(AKeys); it.hasNext();) {
            const QRegularExpressionMatch key = it.next();
            if (key.capturedStart() > from && !TUiDriver::Type(AKeys.mid(from, key.capturedStart() - from)))
                return false;
            static const QHash<QString, Qt::Key> keys{
                {QStringLiteral("Down"), Qt::Key_Down},    {QStringLiteral("Up"), Qt::Key_Up},
                {QStringLiteral("Tab"), Qt::Key_Tab},      {QStringLiteral("All"), Qt::Key_A},
                {QStringLiteral("Enter"), Qt::Key_Return}, {QStringLiteral("Esc"), Qt::Key_Escape}};
            const QString name = key.captured(1);
            if (!TUiDriver::Press(keys.value(name),
                                  name == QLatin1String("All") ? Qt::ControlModifier : Qt::NoModifier))
                return false;
            from = key.capturedEnd();
        }
        return from >= AKeys.size() || TUiDriver::Type(AKeys.mid(from));
    }

    // The value at a path ("Items/0/Title") of a record sent: the changed object of a save, else the body.
    static QJsonValue SentAt(const QJsonObject& ABody, const QString& APath)
    {
        QJsonValue at = ABody.contains(QStringLiteral("ChangeObj")) ? ABody[QStringLiteral("ChangeObj")] : ABody;
        for (const QString& key : APath.split(QLatin1Char('/'))) {
            bool isIndex = false;
            const int index = key.toInt(&isIndex);
            at = isIndex ? at.toArray().at(index) : at.toObject().value(key);
        }
        return at;
    }

    // Each "path=value" at its path of a record sent (see SentAt), and nothing at AMissing unless it is empty.
    static void VerifySent(const QJsonObject& ABody, const QStringList& ASent, const QString& AMissing = {})
    {
        for (const QString& pair : ASent) {
            const auto [path, value] = SplitPair(pair);
            const QJsonValue at = SentAt(ABody, path);
            QVERIFY2(!at.isUndefined(), qPrintable(path));
            QCOMPARE(at.toVariant().toString(), value);
        }
        if (!AMissing.isEmpty())
            QVERIFY2(SentAt(ABody, AMissing).isUndefined(), qPrintable(AMissing));
    }

    // Finds a record in a search window by keys: a text typed in its find panel, or each filter ("editor=keys")
    // clicked and typed (on to the next ones by Tab), Enter in the last one to search, and Tab on to the list.
    // What the navigator then counts.
    QString FindInSearch(QWidget* ASearch, const QStringList& AFind)
    {
        if (AFind.size() == 1 && !AFind.first().contains(QLatin1Char('='))) {
            if (!TUiDriver::Click(ASearch, QStringLiteral("FindPanel")) || !TUiDriver::Type(AFind.first()))
                return {};
            return TUiDriver::Text(ASearch, QStringLiteral("NavigatorInfo"));
        }
        QWidget* grid = TUiDriver::Find(ASearch, QStringLiteral("grdRecords"));
        const int before = FServer->Requests(QStringLiteral("GET"), QStringLiteral(".*")).size();
        for (const QString& filter : AFind) {
            const auto [editor, keys] = SplitPair(filter);
            if (!TUiDriver::Click(ASearch, editor) || !TypeKeys(keys))
                return {};
        }
        if (!TUiDriver::Enter() || !Settle([&] {
                return FServer->Requests(QStringLiteral("GET"), QStringLiteral(".*")).size() > before
                       && !qobject_cast<TBaseForm*>(ASearch)->IsLocked() && TUiDriver::GridRowCount(grid) > 0;
            }))
            return {};
        // On to the list by Tab: its find panel, then its rows, for the Enter that opens the record.
        QWidget* view = TUiDriver::GridView(grid);
        if (!TUiDriver::Tab() || TUiDriver::Focused() != TUiDriver::Find(ASearch, QStringLiteral("FindPanel"))
            || !TUiDriver::Tab() || TUiDriver::Focused() != view)
            return QStringLiteral("Tab from the filters went to ")
                   + (TUiDriver::Focused() ? TUiDriver::Focused()->objectName() : QString());
        return TUiDriver::Text(ASearch, QStringLiteral("NavigatorInfo"));
    }

    // A record found by keys alone: its window opened from the navigation bar by keys, the text typed into
    // the search window's find panel (where it opens), Enter on the one row found.
    TBaseDataForm* OpenRecordByKeys(const QString& AGroup, const QString& AEntry, const QString& AFind)
    {
        FBarExpanded = false;
        if (!Main())
            return nullptr;
        ReturnToMainWindow();
        const bool opened = TUiDriver::RunModal(
            [&] { (void)TUiDriver::OpenFromMenuByKeys(Main(), AGroup, AEntry); },
            [&](QWidget* ASearch) {
                QApplication::setActiveWindow(ASearch); // as a window manager does
                QWidget* grid = TUiDriver::Find(ASearch, QStringLiteral("grdRecords"));
                if (!Settle([&] {
                        return TUiDriver::GridRowCount(grid) > 0 && !qobject_cast<TBaseForm*>(ASearch)->IsLocked()
                               && TUiDriver::Focused() == TUiDriver::Find(ASearch, QStringLiteral("FindPanel"));
                    }))
                    return;
                if (TUiDriver::Type(AFind)
                    && TUiDriver::Text(ASearch, QStringLiteral("NavigatorInfo")) == QStringLiteral("Registro 1 de 1"))
                    (void)TUiDriver::Enter();
            });
        TBaseDataForm* form = opened ? LoadedRecordWindow() : nullptr;
        if (!form || !Settle([] { return TAsyncThread::RunningCount() == 0; }))
            return nullptr;
        ReturnToMainWindow();
        return form;
    }

private slots:
    void initTestCase() { InitCase(); }
    void init() { InitTest(); }
    void cleanup() { CleanupTest(); }

    // A record window: "Novo registro..." in its search window, every editor typed in Tab order from the one
    // that has the focus, a row typed in each nested grid (its "Inserir", then each cell typed and left
    // with Tab), F10 to save, "Fechar", then the record found again by typing in the search window and Enter.
    void newRecordTypedInTabOrder_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("typed"); // the keys typed at each stop of Tab, the focus first
        QTest::addColumn<QStringList>("rows");  // "grid=keys|keys|...": the cells of a new row, Tab after each
        QTest::addColumn<QStringList>("sent");  // "key=value" in the record sent ("Items/0/Title": nested)
        // Typed in the search window to find the record again: a text for its find panel, or "editor=keys" for
        // each filter (clicked, typed; Enter searches); empty: not reopened.
        QTest::addColumn<QStringList>("find");
        QTest::addColumn<QStringList>("shown"); // "control=text" in the window opened again ("grid/row/column")
        const QString masterData = QStringLiteral("Cadastros");
        QTest::newRow("job type") << masterData << QString::fromUtf8("Tipos de serviço")
                                  << QStringList{"Fresamento CNC", " "} << QStringList{}
                                  << QStringList{"Name=Fresamento CNC", "UsesBatchTransfer=true", "Inactive=false"}
                                  << QStringList{"Fresamento"} << QStringList{"ctName=Fresamento CNC"};
        QTest::newRow("downtime reason") << masterData << QStringLiteral("Motivos de parada")
                                         << QStringList{"Falta de energia", "Queda da rede"} << QStringList{}
                                         << QStringList{"Title=Falta de energia", "Description=Queda da rede",
                                                        "Inactive=false"}
                                         << QStringList{"energia"}
                                         << QStringList{"ctTitle=Falta de energia", "ctDescription=Queda da rede"};
        QTest::newRow("partner") << masterData << QString::fromUtf8("Parceiros de negócio")
                                 << QStringList{"Usinagem Paulista", "11222333000181", " "} << QStringList{}
                                 << QStringList{"Name=Usinagem Paulista", "Document=11222333000181",
                                                "PartnerType=Customer"}
                                 << QStringList{"Usinagem Paulista"}
                                 << QStringList{"ctName=Usinagem Paulista", "ctDocument=11222333000181"};
        QTest::newRow("employee") << masterData << QStringLiteral("Colaboradores")
                                  << QStringList{"Ana", "Souza", "Aninha", "ana@exemplo.com.br", "ana.souza", "77"}
                                  << QStringList{} << QStringList{"FirstName=Ana",      "LastName=Souza",
                                                                  "NickName=Aninha",    "Email=ana@exemplo.com.br",
                                                                  "Username=ana.souza", "Code=77"}
                                  << QStringList{"Aninha"}
                                  << QStringList{"ctFirstName=Ana", "ctLastName=Souza", "ctUsername=ana.souza"};
        QTest::newRow("hour-cost table") << masterData << QStringLiteral("Custo hora") << QStringList{"Tabela 2027"}
                                         << QStringList{} << QStringList{"Name=Tabela 2027"} << QStringList{"2027"}
                                         << QStringList{"ctName=Tabela 2027"};
        QTest::newRow("shift") << masterData << QString::fromUtf8("Turnos de produção") << QStringList{"Turno C", "85"}
                               << QStringList{} << QStringList{"Title=Turno C", "Efficiency=85"}
                               << QStringList{"Turno C"} << QStringList{"ctTitle=Turno C", "ctEfficiency=85"};
        QTest::newRow("job resource") << masterData << QStringLiteral("Recursos de trabalho") << QStringList{"Torno 9"}
                                      << QStringList{} << QStringList{"Name=Torno 9"} << QStringList{"Torno 9"}
                                      << QStringList{"ctName=Torno 9"};
        QTest::newRow("operation mask") << masterData << QString::fromUtf8("Máscara de operações")
                                        << QStringList{"Máscara nova"} << QStringList{}
                                        << QStringList{"Title=Máscara nova"} << QStringList{"nova"}
                                        << QStringList{"edtTitle=Máscara nova"};
        // The customer is chosen from its drop-down by a part of its name; the delivery date typed whole. The
        // new item's operation: its sequence as offered, the job type by a part of its name, no resource, the
        // times typed.
        QTest::newRow("order") << QString::fromUtf8("Produção") << QString::fromUtf8("Ordens de produção")
                               << QStringList{"Suportes de eixo", "Campinas{Down}", "15/01/2027", "5"}
                               << QStringList{"grdItems=Chapa de base|DES-2099|4",
                                              QString::fromUtf8("grdOperations=|Pint||00:10:00|00:02:30|Fundo")}
                               << QStringList{"Title=Suportes de eixo",
                                              QString::fromUtf8("PartnerName=Máquinas Agrícolas Campinas Ltda"),
                                              "PartnerId=2",
                                              "DeliveryDate=2027-01-15T00:00:00.000Z",
                                              "Quantity=5",
                                              "Items/0/Title=Chapa de base",
                                              "Items/0/DrawingNumber=DES-2099",
                                              "Items/0/Quantity=4",
                                              "Items/0/Operations/0/Sequence=10",
                                              "Items/0/Operations/0/JobTypeId=4",
                                              "Items/0/Operations/0/SetupTimeInSeconds=600",
                                              "Items/0/Operations/0/UnitaryTimeInSeconds=150",
                                              "Items/0/Operations/0/Commentary=Fundo"}
                               << QStringList{"edtTitle=Suportes de{Tab}{Tab}T"}
                               << QStringList{"edtTitle=Suportes de eixo",
                                              QString::fromUtf8("cbxPartnerName=Máquinas Agrícolas Campinas Ltda"),
                                              "edtDeliveryDate=15/01/2027",
                                              "edtQuantity=5",
                                              QString::fromUtf8("grdItems/0/Título=Chapa de base"),
                                              QString::fromUtf8("grdItems/0/Nº do desenho=DES-2099"),
                                              QString::fromUtf8("grdOperations/0/Tipo de serviço=Pintura"),
                                              "grdOperations/0/Setup=00:10:00",
                                              QString::fromUtf8("grdOperations/0/Unitário=00:02:30"),
                                              QString::fromUtf8("grdOperations/0/Observações=Fundo")};
    }
    void newRecordTypedInTabOrder()
    {
        QFETCH(QString, group);
        QFETCH(QString, entry);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, find);
        QFETCH(QStringList, shown);
        QVERIFY(TUiDriver::RunModal([&] { (void)TUiDriver::OpenFromMenu(Main(), group, entry); },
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
        // The drop-down lists come in the background.
        QVERIFY(Settle([] { return TAsyncThread::RunningCount() == 0; }));
        ReturnToMainWindow();
        QWidget* first = nullptr;
        QVERIFY(Settle([&] {
            first = TUiDriver::Focused();
            return first && form->isAncestorOf(first);
        }));
        for (const QString& keys : typed) {
            QWidget* at = TUiDriver::Focused();
            QVERIFY(at && form->isAncestorOf(at));
            QVERIFY(TypeKeys(keys));
            QVERIFY(TUiDriver::Tab());
            QVERIFY2(TUiDriver::Focused() != at, qPrintable(at->objectName() + QStringLiteral(" kept the focus")));
        }
        for (const QString& row : rows) {
            const auto [name, cells] = SplitPair(row);
            QWidget* grid = TUiDriver::Find(form, name);
            QVERIFY2(grid, qPrintable(name));
            QVERIFY(TUiDriver::ClickNavigator(grid, QStringLiteral("Inserir")));
            // What the click set going runs before the first key, as it does between a user's click and keys.
            QCoreApplication::processEvents();
            for (const QString& keys : cells.split(QLatin1Char('|'))) {
                QVERIFY(TypeKeys(keys));
                QVERIFY(TUiDriver::Tab());
            }
        }
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char('\n')), QString());
        FServer->ClearRequests();
        QVERIFY(TUiDriver::Press(Qt::Key_F10));
        QVERIFY(Settle([&] { return !form->IsLocked() && form->odsMaster()->State() == dsBrowse; }));
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char('\n')), QString());
        QCOMPARE(Dialogs().Count(), 0);
        const QList<TReceivedRequest> posts = FServer->Requests(QStringLiteral("POST"), QStringLiteral("/dtos/.*"));
        QCOMPARE(posts.size(), 1);
        VerifySent(posts.first().JsonBody(), sent);
        if (QTest::currentTestFailed())
            return;
        if (find.isEmpty())
            return;

        // The toolbar offers its browse actions again once the events after the save have run.
        QVERIFY(Settle([&] { return OffersTool(form, QStringLiteral("btExit")); }));
        QVERIFY(ClickTool(form, QStringLiteral("btExit")));
        QVERIFY(Settle([&] { return Main()->MdiArea()->subWindowList().isEmpty(); }));
        QString listed;
        QVERIFY(TUiDriver::RunModal([&] { (void)TUiDriver::OpenFromMenu(Main(), group, entry); },
                                    [&](QWidget* ASearch) {
                                        QWidget* grid = TUiDriver::Find(ASearch, QStringLiteral("grdRecords"));
                                        if (!Settle([&] { return TUiDriver::GridRowCount(grid) > 0; }))
                                            return;
                                        listed = FindInSearch(ASearch, find);
                                        (void)TUiDriver::Enter();
                                    }));
        QCOMPARE(listed, QStringLiteral("Registro 1 de 1"));
        TBaseDataForm* again = LoadedRecordWindow();
        QVERIFY(again);
        QVERIFY(Settle([] { return TAsyncThread::RunningCount() == 0; }));
        for (const QString& pair : shown) {
            const auto [control, text] = SplitPair(pair);
            const QStringList cell = control.split(QLatin1Char('/'));
            if (cell.size() == 3)
                QCOMPARE(TUiDriver::CellText(TUiDriver::Find(again, cell.at(0)), cell.at(1).toInt(), cell.at(2)), text);
            else
                QCOMPARE(TUiDriver::Text(again, control), text);
        }
    }

    // A window of one record, opened by clicks (it opens editing its record), every editor typed in Tab order
    // from the one that has the focus, F10 to save, "Fechar", and the window opened again.
    void singleRecordTypedInTabOrder_data()
    {
        QTest::addColumn<QString>("open");      // see TUiDriver::OpenByClicks
        QTest::addColumn<QStringList>("typed"); // the keys typed at each stop of Tab, the focus first
        QTest::addColumn<QString>("route");     // what the save asks: method and path
        QTest::addColumn<QStringList>("sent");  // "key=value" in the record sent
        QTest::addColumn<QStringList>("shown"); // "control=text" in the window opened again
        QTest::newRow("company") << "Empresa"
                                 << QStringList{QString::fromUtf8("{All}Metalúrgica Exemplo Ltda"),
                                                "{All}11444777000161",
                                                QString::fromUtf8("{All}padrão{Down}"),
                                                "{All}20",
                                                "{All}10,5",
                                                "{All}8"}
                                 << "PUT /dtos/.*"
                                 << QStringList{QString::fromUtf8("Name=Metalúrgica Exemplo Ltda"),
                                                "CNPJ=11444777000161",
                                                "DefHourCostTableId=1",
                                                "DefProfitMarginPercent=20",
                                                "DefFixedExpensePercent=10.5",
                                                "DefVariableExpensePercent=8"}
                                 << QStringList{QString::fromUtf8("ctName=Metalúrgica Exemplo Ltda"),
                                                "ctCNPJ=11444777000161",
                                                QString::fromUtf8("ctDefHourCostTable=Tabela padrão 2024"),
                                                "ctDefProfitMarginPercent=20,00%"};
        QTest::newRow("profile") << "user/lbProfile" << QStringList{"{All}Mariana", "{All}Costa Lima", "{All}Mari", "C"}
                                 << "PUT /users/me/profile"
                                 << QStringList{"FirstName=Mariana", "LastName=Costa Lima", "NickName=Mari",
                                                "SkinName=White"}
                                 << QStringList{"ctFirstName=Mariana", "ctLastName=Costa Lima", "ctNickName=Mari",
                                                "ctSkinName=Claro"};
    }
    void singleRecordTypedInTabOrder()
    {
        QFETCH(QString, open);
        QFETCH(QStringList, typed);
        QFETCH(QString, route);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, shown);
        QVERIFY(TUiDriver::OpenByClicks(Main(), open));
        TBaseDataForm* form = LoadedRecordWindow();
        QVERIFY(form);
        QVERIFY(Settle([] { return TAsyncThread::RunningCount() == 0; }));
        QVERIFY(Settle([&] { return !form->IsLocked() && form->IsEditing(); }));
        ReturnToMainWindow();
        for (const QString& keys : typed) {
            QWidget* at = TUiDriver::Focused();
            QVERIFY(at && form->isAncestorOf(at));
            QVERIFY(TypeKeys(keys));
            QVERIFY(TUiDriver::Tab());
            QVERIFY2(TUiDriver::Focused() != at, qPrintable(at->objectName() + QStringLiteral(" kept the focus")));
        }
        FServer->ClearRequests();
        QVERIFY(TUiDriver::Press(Qt::Key_F10));
        QVERIFY(Settle([&] { return !form->IsLocked() && !form->IsEditing(); }));
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char('\n')), QString());
        QCOMPARE(Dialogs().Count(), 0);
        const auto [method, path] = SplitPair(QString(route).replace(QLatin1Char(' '), QLatin1Char('=')));
        const QList<TReceivedRequest> saves = FServer->Requests(method, path);
        QCOMPARE(saves.size(), 1);
        VerifySent(saves.first().JsonBody(), sent);
        if (QTest::currentTestFailed())
            return;

        QVERIFY(Settle([&] { return OffersTool(form, QStringLiteral("btExit")); }));
        QVERIFY(ClickTool(form, QStringLiteral("btExit")));
        QVERIFY(Settle([&] { return Main()->MdiArea()->subWindowList().isEmpty(); }));
        QCOMPARE(Dialogs().Count(), 0);
        QVERIFY(TUiDriver::OpenByClicks(Main(), open));
        TBaseDataForm* again = LoadedRecordWindow();
        QVERIFY(again);
        QVERIFY(Settle([] { return TAsyncThread::RunningCount() == 0; }));
        for (const QString& pair : shown) {
            const auto [control, text] = SplitPair(pair);
            QCOMPARE(TUiDriver::Text(again, control), text);
        }
    }

    // A window of the navigation bar that shows figures: opened by a click (it loads at once), its filters
    // typed ("parent/editor=keys": the editor clicked, typed over, left with Tab), its load clicked; what it
    // asked and what it shows.
    void figuresFilteredByKeys_data()
    {
        QTest::addColumn<QString>("open");       // see TUiDriver::OpenByClicks
        QTest::addColumn<QStringList>("typed");  // "parent/editor=keys"
        QTest::addColumn<QString>("load");       // "parent/button"; empty: what is typed filters what is shown
        QTest::addColumn<QString>("route");      // the path the load asks
        QTest::addColumn<QStringList>("params"); // "name=value" of its query
        QTest::addColumn<QStringList>("shown");  // "parent/control=text" once loaded ("~text": holds the text)
        const QString block = QStringLiteral("DashboardProductivityBlock");
        QTest::newRow("dashboard")
            << "Dashboard>Produtividade"
            << QStringList{block + "/dtInitialDateTime={All}01/03/2025", block + "/dtFinalDateTime={All}7/3/25"}
            << block + "/btnRefresh"
            << "/timesheets/jobresources/1/productivity"
            << QStringList{"InitialDateTime=2025-03-01T00:00:00.000Z", "FinalDateTime=2025-03-07T00:00:00.000Z"}
            << QStringList{block + "/dtInitialDateTime=01/03/2025", block + "/dtFinalDateTime=07/03/2025",
                           block + "/ctJobResource=Torno CNC 01"};
        QTest::newRow("live tracking") << "Follow up" << QStringList{"ProductionLiveTrackingMainForm/FindPanel=Solda"}
                                       << ""
                                       << "/livetracking" << QStringList{}
                                       << QStringList{"ProductionLiveTrackingMainForm/InfoPanel=Registro 1 de 1"};
        // Nothing to type: the notes of every release, newest first, once "Sobre" is clicked.
        QTest::newRow("release notes") << "Sobre" << QStringList{} << ""
                                       << "/releases" << QStringList{}
                                       << QStringList{
                                              "SystemReleaseForm/ctRelease~1.0.2",
                                              QString::fromUtf8("SystemReleaseForm/ctRelease~Primeira versão.")};
    }
    void figuresFilteredByKeys()
    {
        QFETCH(QString, open);
        QFETCH(QStringList, typed);
        QFETCH(QString, load);
        QFETCH(QString, route);
        QFETCH(QStringList, params);
        QFETCH(QStringList, shown);
        // Under a parent, the control of that name or caption.
        const auto find = [this](const QString& APath) {
            const qsizetype slash = APath.indexOf(QLatin1Char('/'));
            return TUiDriver::Find(TUiDriver::Find(Main(), APath.left(slash)), APath.mid(slash + 1));
        };
        QVERIFY(Main()); // the main window made (and the dashboard it opens closed) before the requests are cleared
        FServer->ClearRequests();
        QVERIFY(TUiDriver::OpenByClicks(Main(), open));
        TBaseForm* window = nullptr;
        QVERIFY(Settle([&] {
            window = ActiveWindow<TBaseForm>();
            return window && !window->IsLocked() && TAsyncThread::RunningCount() == 0;
        }));
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char('\n')), QString());
        if (!load.isEmpty())
            FServer->ClearRequests();
        for (const QString& pair : typed) {
            const auto [editor, keys] = SplitPair(pair);
            QVERIFY2(TUiDriver::Click(find(editor)), qPrintable(editor));
            QVERIFY(TypeKeys(keys));
            QVERIFY(TUiDriver::Tab());
        }
        if (!load.isEmpty()) {
            QVERIFY(TUiDriver::Click(find(load)));
            QVERIFY(Settle([&] { return !window->IsLocked() && TAsyncThread::RunningCount() == 0; }));
        }
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char('\n')), QString());
        QCOMPARE(Dialogs().Count(), 0);
        const QList<TReceivedRequest> asked = FServer->Requests(QStringLiteral("GET"), route);
        QCOMPARE(asked.size(), 1);
        for (const QString& pair : params) {
            const auto [name, value] = SplitPair(pair);
            QCOMPARE(QString::fromUtf8(asked.first().QueryValue(name.toUtf8())), value);
        }
        for (const QString& pair : shown) {
            const qsizetype holds = pair.indexOf(QLatin1Char('~'));
            if (holds >= 0 && (pair.indexOf(QLatin1Char('=')) < 0 || holds < pair.indexOf(QLatin1Char('=')))) {
                const QString text = TUiDriver::Text(find(pair.left(holds)));
                QVERIFY2(text.contains(pair.mid(holds + 1)), qPrintable(text));
                continue;
            }
            const auto [control, text] = SplitPair(pair);
            QCOMPARE(TUiDriver::Text(find(control)), text);
        }
    }

    // A dialog that a record window opens, worked by keys from the control it opens in: what it shows
    // focused, that the keys close it, what went over the wire and what the window shows after.
    void dialogWorkedByKeys_data()
    {
        QTest::addColumn<QString>("record"); // "group|entry|find": opened from its search; "+" first: Novo
        // "tool:button" clicked, "menu:button=entry" (the button's menu entry chosen), or "editor=keys"
        // (clicked, typed)
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("dialog"); // its class
        QTest::addColumn<QString>("focus");  // the control focused once it is ready
        // typed in it; at "{Idle}" the test waits until the work the keys before it started has ended
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("route");         // "METHOD path" sent by the keys; empty: nothing sent
        QTest::addColumn<QStringList>("shown");     // "control=text" in the record window after
        QTest::addColumn<QStringList>("previewed"); // texts in the one report previewed; empty: none previewed
        // "*" asks for every customer: the chooser lists them by name.
        QTest::newRow("lookup chooser") << QString::fromUtf8("+Produção|Ordens de produção|") << "cbxPartnerName=*{Tab}"
                                        << "TBaseLookupGridSearchForm"
                                        << "grdRecords"
                                        << "{Down}{Up}{Down}{Enter}"
                                        << ""
                                        << QStringList{QString::fromUtf8(
                                               "cbxPartnerName=Máquinas Agrícolas Campinas Ltda")}
                                        << QStringList{};
        QTest::newRow("employee password") << "Cadastros|Colaboradores|"
                                           << "tool:Senha"
                                           << "TEmployeePasswordForm"
                                           << "ctNewPassword"
                                           << "segredo1{Tab}segredo1{Enter}"
                                           << "PUT /employees/password" << QStringList{} << QStringList{};
        QTest::newRow("employee password, Esc") << "Cadastros|Colaboradores|"
                                                << "tool:Senha"
                                                << "TEmployeePasswordForm"
                                                << "ctNewPassword"
                                                << "segredo1{Esc}"
                                                << "" << QStringList{} << QStringList{};
        QTest::newRow("attachments") << QString::fromUtf8("Cadastros|Tipos de serviço|") << "tool:btAttachment"
                                     << "TAttachmentForm"
                                     << ""
                                     << "{Esc}"
                                     << "" << QStringList{} << QStringList{};
        // The print menu's list entry: the dialog opens with the focus on its templates, Enter runs the first
        // (the resources' list, every resource of the window's list in it), Esc closes the dialog.
        QTest::newRow("report dialog") << "Cadastros|Recursos de trabalho|"
                                       << "menu:btPrint=Imprimir listagem"
                                       << "TReportDialog"
                                       << "lbTemplates"
                                       << "{Enter}{Idle}{Esc}"
                                       << "" << QStringList{}
                                       << QStringList{"Listagem de recursos", "TCNC01", "Torno CNC 01", "Solda MIG 01"};
    }
    void dialogWorkedByKeys()
    {
        QFETCH(QString, record);
        QFETCH(QString, opener);
        QFETCH(QString, dialog);
        QFETCH(QString, focus);
        QFETCH(QString, keys);
        QFETCH(QString, route);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, previewed);
        const bool isNew = record.startsWith(QLatin1Char('+'));
        const QStringList where = record.mid(isNew ? 1 : 0).split(QLatin1Char('|'));
        TBaseDataForm* form = nullptr;
        if (isNew) {
            QVERIFY(TUiDriver::RunModal([&] { (void)TUiDriver::OpenFromMenu(Main(), where.at(0), where.at(1)); },
                                        [&](QWidget* ASearch) {
                                            QWidget* grid = TUiDriver::Find(ASearch, QStringLiteral("grdRecords"));
                                            if (Settle([&] { return TUiDriver::GridRowCount(grid) > 0; }))
                                                (void)TUiDriver::Click(ASearch, QStringLiteral("btNewRecord"));
                                        }));
            QVERIFY(Settle([&] {
                form = ActiveRecordWindow();
                return form && !form->IsLocked() && form->IsEditing();
            }));
        } else {
            form = OpenRecord(where.at(0), where.at(1), 0, where.at(2));
        }
        QVERIFY(form);
        QVERIFY(Settle([] { return TAsyncThread::RunningCount() == 0; }));
        ReturnToMainWindow();
        FServer->ClearRequests();
        // A report previewed is exported to PDF, whose text is what the test reads.
        QTemporaryDir pdfDir;
        QStringList previews;
        TReportEngine::ModalRunner() = [&](QWidget& APreview) {
            const QString file = pdfDir.filePath(QStringLiteral("preview%1.pdf").arg(previews.size()));
            TReportPreviewForm::SaveFileNameHook() = [file](const QString&, const QString&) { return file; };
            if (auto* pdf = APreview.findChild<QAction*>(QStringLiteral("acExportPdf")))
                pdf->trigger();
            TReportPreviewForm::SaveFileNameHook() = nullptr;
            QProcess text;
            text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
            previews << (text.waitForFinished(60000) ? QString::fromUtf8(text.readAllStandardOutput()) : QString());
            return 0;
        };
        const auto restoreRunner = qScopeGuard([] { TReportEngine::ModalRunner() = nullptr; });
        QString shownClass;
        QString focused;
        const bool closed = TUiDriver::RunModal(
            [&] {
                if (opener.startsWith(QLatin1String("tool:"))) {
                    (void)ClickTool(form, opener.mid(5));
                    return;
                }
                const auto [editor, typed] = SplitPair(opener);
                if (editor.startsWith(QLatin1String("menu:"))) {
                    (void)ChooseFromTool(form, editor.mid(5), typed);
                    return;
                }
                if (TUiDriver::Click(form, editor))
                    (void)TypeKeys(typed);
            },
            [&](QWidget* ADialog) {
                shownClass = QString::fromLatin1(ADialog->metaObject()->className());
                QApplication::setActiveWindow(ADialog); // as a window manager does
                auto* base = qobject_cast<TBaseForm*>(ADialog);
                // (A chooser runs inside the lookup's own background step.)
                if (!Settle([&] { return !base || !base->IsLocked(); }))
                    return;
                // The focus comes to the dialog in a step of its own once it shows.
                (void)Settle([&] { return TUiDriver::Focused() && ADialog->isAncestorOf(TUiDriver::Focused()); });
                focused = TUiDriver::Focused() && ADialog->isAncestorOf(TUiDriver::Focused())
                              ? TUiDriver::Focused()->objectName()
                              : QStringLiteral("(outside the dialog)");
                const QStringList parts = keys.split(QStringLiteral("{Idle}"));
                for (qsizetype part = 0; part + 1 < parts.size(); ++part)
                    if (!TypeKeys(parts.at(part))
                        || !Settle([&] { return TAsyncThread::RunningCount() == 0 && (!base || !base->IsLocked()); }))
                        return;
                (void)TypeKeys(parts.constLast());
                // What the keys set going (a save) ends before the dialog is seen closed.
                (void)Settle([&] { return !ADialog->isVisible() || !base || !base->IsLocked(); });
            });
        QCOMPARE(shownClass, dialog);
        if (!focus.isEmpty())
            QCOMPARE(focused, focus);
        QVERIFY2(closed, "the keys left the dialog open");
        QVERIFY(Settle([] { return TAsyncThread::RunningCount() == 0; }));
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char('\n')), QString());
        QStringList changes; // what went out other than reads
        for (const TReceivedRequest& request : FServer->Requests(QString(), QStringLiteral(".*")))
            if (request.Method != QLatin1String("GET"))
                changes.append(request.Method + QLatin1Char(' ') + request.Path);
        QCOMPARE(changes.join(QLatin1Char('\n')), route);
        for (const QString& pair : shown) {
            const auto [control, text] = SplitPair(pair);
            QCOMPARE(TUiDriver::Text(form, control), text);
        }
        QCOMPARE(previews.size(), previewed.isEmpty() ? 0 : 1);
        for (const QString& text : previewed)
            QVERIFY2(previews.constFirst().contains(text),
                     qPrintable(text + QStringLiteral(" is not in\n") + previews.constFirst()));
    }

    // The attachments window's description dialog, opened by its add button once a file is chosen: it opens
    // with the focus on the description; Tab on to Ok and Enter sends the file with the description typed
    // (the memo takes Enter as a new line), Esc sends nothing. Esc then closes the attachments window.
    void attachmentDescriptionWorkedByKeys_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("sent"); // the description sent; empty: nothing sent
        QTest::newRow("Tab to Ok, Enter")
            << QString::fromUtf8("custos{Enter}de março{Tab}{Enter}") << QString::fromUtf8("custos\nde março");
        QTest::newRow("Esc") << QStringLiteral("custos{Esc}") << QString();
    }
    void attachmentDescriptionWorkedByKeys()
    {
        QFETCH(QString, keys);
        QFETCH(QString, sent);
        TBaseDataForm* form = OpenRecord(QStringLiteral("Cadastros"), QString::fromUtf8("Tipos de serviço"));
        QVERIFY(form);
        QVERIFY(Settle([] { return TAsyncThread::RunningCount() == 0; }));
        ReturnToMainWindow();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("desenho.pdf"));
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly) && out.write("%PDF-1.4 desenho") > 0);
        }
        FServer->ClearRequests();
        QString focused;
        bool described = false;
        QStringList listed;
        const bool closed = TUiDriver::RunModal(
            [&] { (void)ClickTool(form, QStringLiteral("btAttachment")); },
            [&](QWidget* AWindow) {
                QApplication::setActiveWindow(AWindow);
                auto* attachments = qobject_cast<TAttachmentForm*>(AWindow);
                if (!attachments || !Settle([&] { return !attachments->AttachmentFrame()->IsLocked(); }))
                    return;
                TAttachmentFrame* frame = attachments->AttachmentFrame();
                // The system's file dialog is not ours to drive: the file it would give.
                frame->OnSelectFile = [&] { return file; };
                described =
                    TUiDriver::RunModal([&] { (void)TUiDriver::Click(AWindow, QStringLiteral("btAddAttachment")); },
                                        [&](QWidget* ADialog) {
                                            QApplication::setActiveWindow(ADialog);
                                            focused =
                                                TUiDriver::Focused() ? TUiDriver::Focused()->objectName() : QString();
                                            (void)TypeKeys(keys);
                                        });
                if (!Settle([&] { return TAsyncThread::RunningCount() == 0 && !frame->IsLocked(); }))
                    return;
                for (int row = 0; row < frame->ListModel()->rowCount(); ++row)
                    listed << frame->ListModel()->index(row).data(TAttachmentListModel::FileNameRole).toString();
                QApplication::setActiveWindow(AWindow); // given back by a window manager
                (void)TUiDriver::Escape();
            });
        QVERIFY(described);
        QCOMPARE(focused, QStringLiteral("ctDescription"));
        QVERIFY2(closed, "Esc left the attachments window open");
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char('\n')), QString());
        const QList<TReceivedRequest> posts = FServer->Requests(QStringLiteral("POST"), QStringLiteral(".*"));
        QCOMPARE(posts.size(), sent.isEmpty() ? 0 : 1);
        QCOMPARE(listed, sent.isEmpty() ? QStringList{} : QStringList{QStringLiteral("desenho.pdf")});
        if (sent.isEmpty())
            return;
        QCOMPARE(posts.first().Path, QStringLiteral("/attachments"));
        const QJsonObject body = posts.first().JsonBody();
        QCOMPARE(body[QStringLiteral("FileNameWithExt")].toString(), QStringLiteral("desenho.pdf"));
        QCOMPARE(body[QStringLiteral("FileDescription")].toString(), sent);
    }

    // In a grid that takes typing, the cell a key edits is the one framed on the selected row: Tab moves the
    // frame with the current cell. (A frame in the selection's own colour darkened did not show.)
    void currentCellOfAnEditedGridIsFramed()
    {
        TBaseDataForm* form = OpenRecord(QStringLiteral("Cadastros"), QStringLiteral("Custo hora"));
        QVERIFY(form);
        QVERIFY(Settle([] { return TAsyncThread::RunningCount() == 0; }));
        ReturnToMainWindow();
        QVERIFY(TUiDriver::Press(Qt::Key_F3)); // Editar: the focus on the table's name
        QVERIFY(Settle([&] { return form->IsEditing(); }));
        auto* view = form->findChild<QTableView*>();
        QVERIFY(view);
        for (int tabs = 0; tabs < 4 && TUiDriver::Focused() != view; ++tabs)
            QVERIFY(TUiDriver::Tab());
        QCOMPARE(TUiDriver::Focused(), view);
        const QColor frame = view->palette().color(QPalette::Normal, QPalette::HighlightedText);
        // The column framed on the current row: the left edge of each cell, half-way down.
        const auto framed = [&] {
            const QImage shot = view->viewport()->grab().toImage();
            QList<int> columns;
            for (int column = 0; column < view->model()->columnCount(); ++column) {
                if (view->isColumnHidden(column))
                    continue;
                const QRect cell = view->visualRect(view->model()->index(view->currentIndex().row(), column));
                if (shot.pixelColor(cell.left() * shot.devicePixelRatio(), cell.center().y() * shot.devicePixelRatio())
                    == frame)
                    columns << column;
            }
            return columns;
        };
        const int first = view->currentIndex().column();
        QCOMPARE(framed(), QList<int>{first});
        QVERIFY(TUiDriver::Tab());
        QVERIFY(view->currentIndex().column() != first);
        QCOMPARE(framed(), QList<int>{view->currentIndex().column()});
        QVERIFY(TUiDriver::Press(Qt::Key_Escape));
    }

    // Rows typed into a record's grid by keys alone: Tab until the grid has the focus, Insert for the first
    // row, each cell typed and left with Tab; from a row's last cell Tab goes to the new-item row (never round
    // to the first row, whose value the next keys would type over), where the next row is typed. F10 saves:
    // the rows loaded keep their values, the typed ones are sent as typed. Ctrl+Delete deletes the current
    // row without a question.
    void rowsTypedByTabNeverLandInAnotherRow_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("find"); // typed in the search window (see FindInSearch), then Enter
        QTest::addColumn<QString>("grid");     // the grid's object name
        QTest::addColumn<QStringList>("rows"); // each row's cells, "|" between them, Tab after each
        QTest::addColumn<bool>("deleteLast");  // Ctrl+Delete on the last row typed before saving
        QTest::addColumn<QStringList>("sent"); // "path=value" in the record sent
        QTest::addColumn<QString>("missing");  // a path the record sent must not hold; empty: none
        QTest::newRow("order items") << QString::fromUtf8("Produção") << QString::fromUtf8("Ordens de produção")
                                     << QStringList{"edtTitle=Eixos{Tab}{Tab}T"} << "grdItems"
                                     << QStringList{"Chapa de base|DES-2099|4", "Segundo item|DES-2100|2"} << false
                                     << QStringList{"Items/0/Title=Eixo dianteiro",
                                                    "Items/1/Title=Chapa de base",
                                                    "Items/1/DrawingNumber=DES-2099",
                                                    "Items/1/Quantity=4",
                                                    "Items/2/Title=Segundo item",
                                                    "Items/2/DrawingNumber=DES-2100",
                                                    "Items/2/Quantity=2"}
                                     << "Items/3";
        // Monday's intervals, listed by their start: the rows typed come after the two loaded.
        QTest::newRow("shift intervals")
            << "Cadastros" << QString::fromUtf8("Turnos de produção") << QStringList{"Turno A"} << "grdSchedules"
            << QStringList{"14:30|16:00", "16:15|18:00", "18:10|19:00"} << true
            << QStringList{"SchedulesMon/0/StartTime=06:00:00", "SchedulesMon/1/StartTime=10:15:00",
                           "SchedulesMon/2/StartTime=14:30:00", "SchedulesMon/2/FinishTime=16:00:00",
                           "SchedulesMon/3/StartTime=16:15:00", "SchedulesMon/3/FinishTime=18:00:00"}
            << "SchedulesMon/4";
    }
    void rowsTypedByTabNeverLandInAnotherRow()
    {
        QFETCH(QString, group);
        QFETCH(QString, entry);
        QFETCH(QStringList, find);
        QFETCH(QString, grid);
        QFETCH(QStringList, rows);
        QFETCH(bool, deleteLast);
        QFETCH(QStringList, sent);
        QFETCH(QString, missing);
        QString listed;
        QVERIFY(TUiDriver::RunModal([&] { (void)TUiDriver::OpenFromMenu(Main(), group, entry); },
                                    [&](QWidget* ASearch) {
                                        QWidget* list = TUiDriver::Find(ASearch, QStringLiteral("grdRecords"));
                                        if (!Settle([&] { return TUiDriver::GridRowCount(list) > 0; }))
                                            return;
                                        listed = FindInSearch(ASearch, find);
                                        (void)TUiDriver::Enter();
                                    }));
        QCOMPARE(listed, QStringLiteral("Registro 1 de 1"));
        TBaseDataForm* form = LoadedRecordWindow();
        QVERIFY(form);
        QVERIFY(Settle([] { return TAsyncThread::RunningCount() == 0; }));
        ReturnToMainWindow();
        // The window opened takes the keys in one of its controls: F3 reaches it at once.
        QVERIFY(Settle([&] { return form->isAncestorOf(TUiDriver::Focused()); }));
        QVERIFY(TUiDriver::Press(Qt::Key_F3));
        QVERIFY(Settle([&] { return form->IsEditing(); }));
        auto* gridWidget = TUiDriver::Find<TDataSetGrid>(form, grid);
        QVERIFY(gridWidget);
        QTableView* view = gridWidget->View();
        const int loaded = TUiDriver::GridRowCount(gridWidget);
        for (int tabs = 0; tabs < 40 && TUiDriver::Focused() != view; ++tabs)
            QVERIFY(TUiDriver::Tab());
        QCOMPARE(TUiDriver::Focused(), view);
        QVERIFY(TUiDriver::Press(Qt::Key_Insert));
        for (const QString& row : rows) {
            for (const QString& keys : row.split(QLatin1Char('|'))) {
                QVERIFY(TypeKeys(keys));
                QVERIFY(TUiDriver::Tab());
            }
            QCoreApplication::processEvents();
            QVERIFY2(
                gridWidget->IsNewItemRow(view->currentIndex()),
                qPrintable(
                    QStringLiteral("Tab from the row's last cell went to row %1").arg(view->currentIndex().row())));
            QVERIFY(!view->indexWidget(view->currentIndex()));
        }
        QCOMPARE(TUiDriver::GridRowCount(gridWidget), loaded + rows.size());
        if (deleteLast) {
            QVERIFY(TUiDriver::Press(Qt::Key_Up));
            QVERIFY(TUiDriver::Press(Qt::Key_Delete, Qt::ControlModifier));
            QCOMPARE(TUiDriver::GridRowCount(gridWidget), loaded + rows.size() - 1);
        }
        QCOMPARE(Dialogs().Count(), 0);
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char('\n')), QString());
        FServer->ClearRequests();
        QVERIFY(TUiDriver::Press(Qt::Key_F10));
        QVERIFY(Settle([&] { return !form->IsLocked() && !form->IsEditing(); }));
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char('\n')), QString());
        const QList<TReceivedRequest> puts = FServer->Requests(QStringLiteral("PUT"), QStringLiteral("/dtos/.*"));
        QCOMPARE(puts.size(), 1);
        VerifySent(puts.first().JsonBody(), sent, missing);
    }

    // An order's items typed into by keys on a wide screen: the title column of a new order (F2) and of a
    // clone (F6) is as wide as in the order they came from, and shows the title typed whole.
    void typedTitleShowsWhole_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("toNewRow"); // keys from the items grid's first cell to its new-item row
        QTest::newRow("new order") << int(Qt::Key_F2) << "";
        QTest::newRow("clone") << int(Qt::Key_F6) << "{Down}{Down}";
    }
    void typedTitleShowsWhole()
    {
        QFETCH(int, key);
        QFETCH(QString, toNewRow);
        Main()->resize(1600, 1000);
        TBaseDataForm* opened = OpenRecord(QString::fromUtf8("Produção"), QString::fromUtf8("Ordens de produção"));
        QVERIFY(opened);
        QVERIFY(Settle([] { return TAsyncThread::RunningCount() == 0; }));
        ReturnToMainWindow();
        const auto titleWidth = [](TBaseDataForm* AForm) {
            auto* grid = TUiDriver::Find<TDataSetGrid>(AForm, QStringLiteral("grdItems"));
            grid->View()->repaint(); // the header lays its sections out as it does on screen
            return grid->View()->columnWidth(grid->ColumnOf(QStringLiteral("Title")));
        };
        const int openedWidth = titleWidth(opened);
        QVERIFY(Settle([&] { return opened->isAncestorOf(TUiDriver::Focused()); }));
        QVERIFY(TUiDriver::Press(static_cast<Qt::Key>(key)));
        TBaseDataForm* form = nullptr;
        QVERIFY(Settle([&] {
            form = ActiveRecordWindow();
            return form && form->IsEditing() && !form->IsLocked();
        }));
        QVERIFY(Settle([] { return TAsyncThread::RunningCount() == 0; }));
        const QString title = QStringLiteral("Chapa de base");
        QCOMPARE(RunKeys(form, {"{grid:grdItems}" + toNewRow + title + "{Tab}"}), QString());
        auto* grid = TUiDriver::Find<TDataSetGrid>(form, QStringLiteral("grdItems"));
        const QStringList titles = TUiDriver::ColumnTexts(grid, QString::fromUtf8("Título"));
        QVERIFY2(titles.contains(title), qPrintable(titles.join(QLatin1Char('|'))));
        QCOMPARE(titleWidth(form), openedWidth);
        QVERIFY2(openedWidth > grid->View()->fontMetrics().horizontalAdvance(title),
                 qPrintable(QString::number(openedWidth)));
    }

    // The navigation bar by keys: Tab reaches its groups (the bar collapsed or expanded), Down moves to an
    // entry, Enter opens its window; a group that opens its own window opens by Enter. The current-user
    // button opens its popup by Enter.
    void menuEntriesOpenByKeys_data()
    {
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("opened"); // the class of the window that opens; "modal": a search window
        QTest::newRow("collapsed, search") << false << "Cadastros"
                                           << "Colaboradores"
                                           << "modal";
        QTest::newRow("expanded, search") << true << "Cadastros" << QString::fromUtf8("Motivos de parada") << "modal";
        QTest::newRow("expanded, tabbed") << true << QString::fromUtf8("Produção") << "Gerenciamento de apontamentos"
                                          << "TTimesheetManagementMainForm";
        QTest::newRow("collapsed, group") << false << "Sobre" << QString() << "TSystemReleaseForm";
    }
    void menuEntriesOpenByKeys()
    {
        QFETCH(bool, expanded);
        QFETCH(QString, group);
        QFETCH(QString, entry);
        QFETCH(QString, opened);
        FBarExpanded = expanded;
        QVERIFY(Main());
        ReturnToMainWindow();
        QWidget* user = TUiDriver::Find(Main(), QStringLiteral("btCurrentUser"));
        for (int tabs = 0; tabs < 80 && TUiDriver::Focused() != user; ++tabs)
            QVERIFY(TUiDriver::Tab());
        QCOMPARE(TUiDriver::Focused(), user);
        QWidget* popup = Main()->CurrentUserPanel()->parentWidget();
        QVERIFY(popup && !popup->isVisible());
        QVERIFY(TUiDriver::Enter());
        QVERIFY(Settle([&] { return popup->isVisible(); }));
        QVERIFY(TUiDriver::Escape());
        QVERIFY(Settle([&] { return !popup->isVisible(); }));
        if (opened == QLatin1String("modal")) {
            QString title;
            QVERIFY(TUiDriver::RunModal([&] { (void)TUiDriver::OpenFromMenuByKeys(Main(), group, entry); },
                                        [&](QWidget* ASearch) {
                                            title = ASearch->windowTitle();
                                            QApplication::setActiveWindow(ASearch); // as a window manager does
                                            QWidget* grid = TUiDriver::Find(ASearch, QStringLiteral("grdRecords"));
                                            if (Settle([&] { return TUiDriver::GridRowCount(grid) > 0; }))
                                                (void)TUiDriver::Escape();
                                        }));
            QVERIFY2(title.startsWith(QStringLiteral("Pesquisa")), qPrintable(title));
        } else {
            QVERIFY(TUiDriver::OpenFromMenuByKeys(Main(), group, entry));
            QVERIFY(Settle([&] {
                QMdiSubWindow* sub = Main()->MdiArea()->activeSubWindow();
                return sub && sub->widget() && QLatin1String(sub->widget()->metaObject()->className()) == opened;
            }));
            // Tab leaves the window it opened for the bar again: "Sobre" opens one more.
            QVERIFY(Settle([] { return TAsyncThread::RunningCount() == 0; }));
            QVERIFY(Main()->MdiArea()->activeSubWindow()->isAncestorOf(TUiDriver::Focused()));
            const qsizetype windows = Main()->MdiArea()->subWindowList().size();
            QVERIFY(TUiDriver::OpenFromMenuByKeys(Main(), QStringLiteral("Sobre")));
            QVERIFY(Settle([&] { return Main()->MdiArea()->subWindowList().size() == windows + 1; }));
        }
    }

    // Keys typed into a window: plain text, and the named keys "{Tab}", "{Enter}", "{Esc}", "{Down}", "{Up}",
    // "{Insert}", "{CtrlDel}" (Ctrl+Delete), "{F10}"; "{grid:name}" is Tab pressed until the grid of that
    // object name has the focus (at most 80 times). False, with what failed, when a key could not be sent.
    static QString RunKeys(QWidget* AWindow, const QStringList& ASteps)
    {
        static const QHash<QString, std::pair<Qt::Key, Qt::KeyboardModifiers>> keys{
            {QStringLiteral("Tab"), {Qt::Key_Tab, Qt::NoModifier}},
            {QStringLiteral("Enter"), {Qt::Key_Return, Qt::NoModifier}},
            {QStringLiteral("Esc"), {Qt::Key_Escape, Qt::NoModifier}},
            {QStringLiteral("Down"), {Qt::Key_Down, Qt::NoModifier}},
            {QStringLiteral("Up"), {Qt::Key_Up, Qt::NoModifier}},
            {QStringLiteral("Insert"), {Qt::Key_Insert, Qt::NoModifier}},
            {QStringLiteral("CtrlDel"), {Qt::Key_Delete, Qt::ControlModifier}},
            {QStringLiteral("F10"), {Qt::Key_F10, Qt::NoModifier}}};
        static const QRegularExpression named(QStringLiteral("\\{([A-Za-z0-9]+)(?::([A-Za-z0-9]+))?\\}"));
        for (const QString& step : ASteps) {
            qsizetype from = 0;
            for (QRegularExpressionMatchIterator it = named.globalMatch(step); it.hasNext();) {
                const QRegularExpressionMatch key = it.next();
                if (key.capturedStart() > from && !TUiDriver::Type(step.mid(from, key.capturedStart() - from)))
                    return QStringLiteral("typing ") + step;
                from = key.capturedEnd();
                if (key.captured(1) == QLatin1String("grid")) {
                    QWidget* view = TUiDriver::GridView(TUiDriver::Find(AWindow, key.captured(2)));
                    for (int tabs = 0; view && tabs < 80 && TUiDriver::Focused() != view; ++tabs)
                        if (!TUiDriver::Tab())
                            return QStringLiteral("Tab");
                    if (!view || TUiDriver::Focused() != view)
                        return QStringLiteral("Tab did not reach ") + key.captured(2);
                    continue;
                }
                if (!keys.contains(key.captured(1)))
                    return QStringLiteral("no key ") + key.captured(1);
                const auto [code, modifiers] = keys.value(key.captured(1));
                if (!TUiDriver::Press(code, modifiers))
                    return QStringLiteral("pressing ") + key.captured(1);
            }
            if (from < step.size() && !TUiDriver::Type(step.mid(from)))
                return QStringLiteral("typing ") + step;
        }
        return {};
    }

    // A day's work by keys alone, from the main window: the navigation bar reached by Tab, its group and entry
    // opened by Enter (the arrows move to the entry in the group's popup), "Novo registro..." in the search
    // window by Tab and Enter, the record typed in Tab order with its rows (Insert for the first, the new-item
    // row for the next ones, Ctrl+Delete deletes one), F10 saves. What the save sent; no cell editor went astray
    // on the way (Qt warns of one that the view no longer owns).
    void journeyByKeys_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("keys"); // see RunKeys, from the editor the new record opens in
        QTest::addColumn<QStringList>("sent"); // "path=value" in the record sent
        QTest::addColumn<QString>("missing");  // a path the record sent must not hold; empty: none
        QTest::newRow("partner with two addresses")
            << "Cadastros" << QString::fromUtf8("Parceiros de negócio")
            << QStringList{"Usinagem Paulista{Tab}11222333000181{Tab}",
                           "{grid:grdAddress}01310100{Tab}Rua Um{Tab}10{Tab}",
                           "{Tab}{Tab}{Tab}{Tab}{Tab}",
                           "04567000{Tab}Rua Dois{Tab}20{Tab}{Tab}{Tab}{Tab}{Tab}{Tab}",
                           "09999000{Tab}Rua Tres{Tab}30{Tab}{Up}{CtrlDel}",
                           "{F10}"}
            << QStringList{"Name=Usinagem Paulista",        "Document=11222333000181", "Addresses/0/Street=Rua Um",
                           "Addresses/0/ZipCode=01310-100", "Addresses/0/Number=10",   "Addresses/1/Street=Rua Tres",
                           "Addresses/1/ZipCode=09999-000"}
            << "Addresses/2";
        // The job types and the shifts chosen by typing a part of their names (a blank in it) into the drop-downs
        // of the new-item rows; Space ticks the main type.
        QTest::newRow("job resource with its job types and shifts")
            << "Cadastros" << QStringLiteral("Recursos de trabalho")
            << QStringList{"Torno 9{Tab}", "{grid:grdJobTypes}Usi{Tab} {Tab}Mont{Tab}{Tab}",
                           "{grid:grdShifts}Turno A{Tab}Turno B{Tab}", "{F10}"}
            << QStringList{"Name=Torno 9",
                           "JobTypes/0/JobTypeId=1",
                           "JobTypes/0/JobTypeName=Usinagem",
                           "JobTypes/0/MainType=true",
                           "JobTypes/1/JobTypeId=3",
                           "JobTypes/1/JobTypeName=Montagem",
                           "Shifts/0/ShiftId=1",
                           QString::fromUtf8("Shifts/0/ShiftTitle=Turno A (manhã)"),
                           "Shifts/1/ShiftId=2",
                           "Shifts/1/ShiftTitle=Turno B (tarde)"}
            << "Shifts/2";
        // A new table starts with a row of cost 0 for every active job type: the costs typed in Tab order,
        // the last row deleted by Ctrl+Delete from its cell's editor.
        QTest::newRow("hour-cost table's rows")
            << "Cadastros" << QStringLiteral("Custo hora")
            << QStringList{"Tabela 2027{Tab}",
                           "{grid:grdItems}{Tab}{Tab}150,5{Tab}{Tab}{Tab}120{Tab}{Tab}{Tab}85{Tab}{CtrlDel}", "{F10}"}
            << QStringList{"Name=Tabela 2027",          "Items/0/JobTypeName=Usinagem",
                           "Items/0/CostPerHour=150.5", "Items/1/JobTypeName=Soldagem",
                           "Items/1/CostPerHour=120",   "Items/2/JobTypeName=Montagem",
                           "Items/2/CostPerHour=85"}
            << "Items/3";
        // Monday's intervals typed, Tab on past its new-item row to Tuesday's grid.
        QTest::newRow("shift with intervals on two days")
            << "Cadastros" << QString::fromUtf8("Turnos de produção")
            << QStringList{"Turno D{Tab}90{Tab}", "{grid:grdSchedules}{Insert}08:00{Tab}12:00{Tab}13:00{Tab}17:00{Tab}",
                           "{Tab}{Tab}{Insert}07:00{Tab}11:00{Tab}", "{F10}"}
            << QStringList{"Title=Turno D",
                           "Efficiency=90",
                           "SchedulesMon/0/StartTime=08:00:00",
                           "SchedulesMon/0/FinishTime=12:00:00",
                           "SchedulesMon/1/StartTime=13:00:00",
                           "SchedulesMon/1/FinishTime=17:00:00",
                           "SchedulesTue/0/StartTime=07:00:00",
                           "SchedulesTue/0/FinishTime=11:00:00"}
            << "SchedulesMon/2";
        // Each item's title, drawing and quantity typed into the items' new-item row, then its three operations
        // into the operations' new-item row (the sequence, the job type by a part of its name, no resource, the
        // times); an additional cost of the second item.
        QTest::newRow("order with two items of three operations and a cost")
            << QString::fromUtf8("Produção") << QString::fromUtf8("Ordens de produção")
            << QStringList{"Suportes de eixo{Tab}Campinas{Down}{Tab}15/01/2027{Tab}5{Tab}",
                           "{grid:grdItems}Chapa de base{Tab}DES-2099{Tab}4{Tab}",
                           "{grid:grdOperations}10{Tab}Sold{Tab}{Tab}00:10:00{Tab}00:02:30{Tab}Ponteado{Tab}{Tab}",
                           "20{Tab}Mont{Tab}{Tab}00:05:00{Tab}00:01:00{Tab}{Tab}{Tab}",
                           "30{Tab}Pint{Tab}{Tab}00:15:00{Tab}00:03:00{Tab}Fundo{Tab}{Tab}",
                           "{grid:grdItems}{Down}Suporte lateral{Tab}DES-2100{Tab}2{Tab}",
                           "{grid:grdOperations}10{Tab}Mont{Tab}{Tab}00:01:00{Tab}00:00:30{Tab}{Tab}{Tab}",
                           "20{Tab}Sold{Tab}{Tab}00:02:00{Tab}00:00:40{Tab}{Tab}{Tab}",
                           "30{Tab}Pint{Tab}{Tab}00:03:00{Tab}00:00:50{Tab}{Tab}{Tab}",
                           "{grid:grdCosts}Frete{Tab}150{Tab}",
                           "{F10}"}
            << QStringList{"Title=Suportes de eixo",
                           "PartnerId=2",
                           "DeliveryDate=2027-01-15T00:00:00.000Z",
                           "Quantity=5",
                           "Items/0/Title=Chapa de base",
                           "Items/0/DrawingNumber=DES-2099",
                           "Items/0/Quantity=4",
                           "Items/0/Operations/0/Sequence=10",
                           "Items/0/Operations/0/SetupTimeInSeconds=600",
                           "Items/0/Operations/0/Commentary=Ponteado",
                           "Items/0/Operations/1/Sequence=20",
                           "Items/0/Operations/2/Sequence=30",
                           "Items/0/Operations/2/UnitaryTimeInSeconds=180",
                           "Items/1/Title=Suporte lateral",
                           "Items/1/DrawingNumber=DES-2100",
                           "Items/1/Quantity=2",
                           "Items/1/Operations/0/SetupTimeInSeconds=60",
                           "Items/1/Operations/2/Sequence=30",
                           "Items/1/Costs/0/Description=Frete",
                           "Items/1/Costs/0/TotalCost=150"}
            << "Items/2";
    }
    void journeyByKeys()
    {
        QFETCH(QString, group);
        QFETCH(QString, entry);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, sent);
        QFETCH(QString, missing);
        FBarExpanded = false;
        QVERIFY(Main());
        ReturnToMainWindow();
        QVERIFY(TUiDriver::RunModal([&] { (void)TUiDriver::OpenFromMenuByKeys(Main(), group, entry); },
                                    [&](QWidget* ASearch) {
                                        QApplication::setActiveWindow(ASearch); // as a window manager does
                                        QWidget* grid = TUiDriver::Find(ASearch, QStringLiteral("grdRecords"));
                                        if (!Settle([&] { return TUiDriver::GridRowCount(grid) > 0; }))
                                            return;
                                        QWidget* button = TUiDriver::Find(ASearch, QStringLiteral("btNewRecord"));
                                        for (int tabs = 0; tabs < 40 && TUiDriver::Focused() != button; ++tabs)
                                            (void)TUiDriver::Tab();
                                        if (TUiDriver::Focused() == button)
                                            (void)TUiDriver::Enter();
                                    }));
        TBaseDataForm* form = nullptr;
        QVERIFY(Settle([&] {
            form = ActiveRecordWindow();
            return form && !form->IsLocked() && form->IsEditing();
        }));
        QVERIFY(Settle([] { return TAsyncThread::RunningCount() == 0; }));
        ReturnToMainWindow();
        QVERIFY(TUiDriver::Focused() && form->isAncestorOf(TUiDriver::Focused()));
        FServer->ClearRequests();
        const TCellEditorWarnings warnings;
        QCOMPARE(RunKeys(form, keys), QString());
        QVERIFY(Settle([&] { return !form->IsLocked() && form->odsMaster()->State() == dsBrowse; }));
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char('\n')), QString());
        QCOMPARE(Dialogs().Count(), 0);
        QCOMPARE(warnings.Text(), QString());
        const QList<TReceivedRequest> posts = FServer->Requests(QStringLiteral("POST"), QStringLiteral("/dtos/.*"));
        QCOMPARE(posts.size(), 1);
        VerifySent(posts.first().JsonBody(), sent, missing);
    }

    // A printed list by keys alone: the record window found by keys (see OpenRecordByKeys), Alt+P opens the
    // print menu, Down to "Imprimir listagem" and Enter; the report dialog opens on its templates and Enter
    // previews the first; Tab on to the preview's "PDF" and Space, the file's name typed into the file
    // dialog and Enter; Esc closes the preview, then the dialog. What the list asked and what the PDF holds.
    void reportToPdfByKeys_data()
    {
        QTest::addColumn<QString>("entry");       // of "Cadastros"
        QTest::addColumn<QString>("find");        // typed into the search window's find panel
        QTest::addColumn<QString>("route");       // the list the report printed
        QTest::addColumn<QStringList>("printed"); // texts in the PDF
        QTest::newRow("job resources") << "Recursos de trabalho"
                                       << "Torno"
                                       << "/dtos/tjobresourcedto"
                                       << QStringList{"Listagem de recursos", "TCNC01", "Torno CNC 01", "Solda MIG 01"};
        QTest::newRow("downtime reasons")
            << "Motivos de parada" << QString::fromUtf8("inspeção") << "/dtos/tjobdowntimedto"
            << QStringList{"Listagem de motivos de parada", "Falta de material",
                           QString::fromUtf8("Aguardando inspeção")};
    }
    void reportToPdfByKeys()
    {
        QFETCH(QString, entry);
        QFETCH(QString, find);
        QFETCH(QString, route);
        QFETCH(QStringList, printed);
        TBaseDataForm* form = OpenRecordByKeys(QStringLiteral("Cadastros"), entry, find);
        QVERIFY(form);
        FServer->ClearRequests();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("listagem.pdf"));
        QString focused;
        bool previewed = false;
        bool exported = false;
        const bool closed = TUiDriver::RunModal(
            [&] {
                (void)TUiDriver::ChooseFromMenuByKeys(Qt::Key_P, Qt::AltModifier, QStringLiteral("Imprimir listagem"));
            },
            [&](QWidget* ADialog) {
                QApplication::setActiveWindow(ADialog); // as a window manager does
                if (!Settle([&] {
                        return !qobject_cast<TBaseForm*>(ADialog)->IsLocked() && TUiDriver::Focused()
                               && ADialog->isAncestorOf(TUiDriver::Focused());
                    }))
                    return;
                focused = TUiDriver::Focused()->objectName();
                previewed =
                    TUiDriver::RunModal([] { (void)TUiDriver::Enter(); },
                                        [&](QWidget* APreview) {
                                            QApplication::setActiveWindow(APreview);
                                            const auto onPdf = [] {
                                                auto* button = qobject_cast<QAbstractButton*>(TUiDriver::Focused());
                                                return button && button->text() == QLatin1String("PDF");
                                            };
                                            for (int tabs = 0; tabs < 20 && !onPdf(); ++tabs)
                                                (void)TUiDriver::Tab();
                                            if (onPdf())
                                                exported =
                                                    TUiDriver::RunModal([] { (void)TUiDriver::Press(Qt::Key_Space); },
                                                                        [&](QWidget* AFileDialog) {
                                                                            QApplication::setActiveWindow(AFileDialog);
                                                                            if (TUiDriver::Type(pdf))
                                                                                (void)TUiDriver::Enter();
                                                                        });
                                            QApplication::setActiveWindow(APreview); // given back by a window manager
                                            (void)TUiDriver::Escape();
                                        });
                QApplication::setActiveWindow(ADialog);
                (void)TUiDriver::Escape();
            });
        QVERIFY2(closed, "the keys left the report dialog open");
        QCOMPARE(focused, QStringLiteral("lbTemplates"));
        QVERIFY(previewed);
        QVERIFY(exported);
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char('\n')), QString());
        const QList<TReceivedRequest> listed = FServer->Requests(QStringLiteral("GET"), route);
        QCOMPARE(listed.size(), 1);
        const QByteArray condition = QJsonDocument(TTestServerWire::DecodeParam(listed.first().QueryValue("condition")))
                                         .toJson(QJsonDocument::Compact);
        QVERIFY2(condition.contains("Inactive"), condition.constData());
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(60000));
        const QString written = QString::fromUtf8(text.readAllStandardOutput());
        for (const QString& line : printed)
            QVERIFY2(written.contains(line), qPrintable(line + QStringLiteral(" is not in\n") + written));
    }

    // An import scheme by keys alone: the order found by keys (see OpenRecordByKeys); Alt+I, Down to "Esquema
    // de importação" and Enter open the import-scheme editor, Right shows the execution script's page and Tab
    // enters its editor, the script is typed and Alt+S saves it (Tab inside the editor types a tab). What the
    // scheme sent.
    void importSchemeSavedByKeys()
    {
        TBaseDataForm* form = OpenRecordByKeys(QString::fromUtf8("Produção"), QString::fromUtf8("Ordens de produção"),
                                               QStringLiteral("102"));
        QVERIFY(form);
        FServer->ClearRequests();
        QString focused;
        const bool saved = TUiDriver::RunModal(
            [] {
                (void)TUiDriver::ChooseFromMenuByKeys(Qt::Key_I, Qt::AltModifier,
                                                      QString::fromUtf8("Esquema de importação"));
            },
            [&](QWidget* AEditor) {
                QApplication::setActiveWindow(AEditor); // as a window manager does
                if (!Settle([&] {
                        return !qobject_cast<TBaseForm*>(AEditor)->IsLocked() && TUiDriver::Focused()
                               && AEditor->isAncestorOf(TUiDriver::Focused());
                    }))
                    return;
                if (!TUiDriver::Press(Qt::Key_Right) || !TUiDriver::Tab())
                    return;
                focused = TUiDriver::Focused()->objectName();
                if (TUiDriver::Type(QStringLiteral("begin odsProdOrdItem.Insert; "
                                                   "odsProdOrdItem.SetFieldValue('Title', XLS.GetValueAsString('A')); "
                                                   "odsProdOrdItem.SetFieldValue('Quantity', 1); "
                                                   "odsProdOrdItem.Post; end.")))
                    (void)TUiDriver::Press(Qt::Key_S, Qt::AltModifier);
            });
        QCOMPARE(focused, QStringLiteral("edExecutionScript"));
        QVERIFY2(saved, "the keys left the import-scheme editor open");
        const QList<TReceivedRequest> posts =
            FServer->Requests(QStringLiteral("POST"), QStringLiteral("/dataimports/.*"));
        QCOMPARE(posts.size(), 1);
        const QJsonObject scheme = posts.first().JsonBody();
        QCOMPARE(scheme[QStringLiteral("Identifier")].toString(), QStringLiteral("TProdOrdMainForm"));
        // The scripts travel as Base64 of their UTF-8 text (with its byte-order mark).
        const QString sent =
            QString::fromUtf8(QByteArray::fromBase64(scheme[QStringLiteral("ExecutionScript")].toString().toLatin1()));
        QVERIFY2(sent.contains(QStringLiteral("odsProdOrdItem.SetFieldValue('Quantity', 1);")), qPrintable(sent));
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char('\n')), QString());
    }

    // The current-user popup: its button clicked, it stands inside the screen; Esc, or a click outside it,
    // closes it.
    void currentUserPopupCloses_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Esc") << true;
        QTest::newRow("a click outside") << false;
    }
    void currentUserPopupCloses()
    {
        QFETCH(bool, byEscape);
        QVERIFY(TUiDriver::Click(Main(), QStringLiteral("btCurrentUser")));
        QWidget* popup = TUiDriver::Find(Main(), QStringLiteral("CurrentUserPopup"));
        QVERIFY(popup);
        QVERIFY(Settle([&] { return popup->isVisible(); }));
        const QRect screen = Main()->screen()->availableGeometry();
        const QRect placed(popup->mapToGlobal(QPoint(0, 0)), popup->size());
        QVERIFY2(screen.contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                         .arg(placed.x())
                                                         .arg(placed.y())
                                                         .arg(placed.width())
                                                         .arg(placed.height())));
        if (byEscape)
            QVERIFY(TUiDriver::Escape());
        else
            QTest::mouseClick(Main()->MdiArea()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QVERIFY(Settle([&] { return !popup->isVisible(); }));
    }

    // A search window typed into as soon as its rows are in, its wait veil gone: the keys reach the editor
    // that had the focus before the load (the find panel, its first editor), or the find panel clicked, and
    // Enter opens the row that the typed text shows, not the row that was current. Or Tab on from the find
    // panel to the rows, Down to the one wanted, and Enter.
    void findThenEnterOpensTheFoundRow_data()
    {
        QTest::addColumn<bool>("click");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("found"); // the navigator's information before Enter
        QTest::addColumn<QString>("opened");
        QTest::newRow("the focus it opened with") << false << "Sold"
                                                  << "Registro 1 de 1"
                                                  << "Soldagem";
        QTest::newRow("the find panel clicked") << true << "Sold"
                                                << "Registro 1 de 1"
                                                << "Soldagem";
        QTest::newRow("Tab on to the rows") << false << "{Tab}{Down}{Down}"
                                            << "Registro 3 de 4"
                                            << "Montagem";
    }
    void findThenEnterOpensTheFoundRow()
    {
        QFETCH(bool, click);
        QFETCH(QString, keys);
        QFETCH(QString, found);
        QFETCH(QString, opened);
        QString focused;
        QString shown;
        bool filled = false;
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
                // The window gives the focus once its rows have loaded, in a step of its own.
                (void)Settle([&] {
                    focused = TUiDriver::Focused() ? TUiDriver::Focused()->objectName() : QString();
                    return focused == QStringLiteral("FindPanel");
                });
                if (!TypeKeys(keys))
                    return;
                (void)Settle([&] {
                    shown = TUiDriver::Text(ASearch, QStringLiteral("NavigatorInfo"));
                    return shown == found;
                });
                // Its one shown column still fills the list, once the list has laid itself out again.
                auto* view = TUiDriver::Find<QTableView>(ASearch, QStringLiteral("grdRecords"));
                (void)Settle([&] {
                    for (int column = 0; view && column < view->model()->columnCount(); ++column)
                        if (!view->isColumnHidden(column))
                            filled = view->columnViewportPosition(column) == 0
                                     && view->columnWidth(column) == view->viewport()->width();
                    return filled;
                });
                (void)TUiDriver::Enter();
            }));
        QCOMPARE(focused, QStringLiteral("FindPanel"));
        QCOMPARE(shown, found);
        QVERIFY(filled);
        TBaseDataForm* form = LoadedRecordWindow();
        QVERIFY(form);
        QCOMPARE(TUiDriver::Text(form, QStringLiteral("ctName")), opened);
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
