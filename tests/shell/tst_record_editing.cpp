// The record windows worked as a user works them: opened from the main window's navigation bar and their
// search windows, edited through clicks and keys, against the demo data of the in-process server.
#include "TestSupport.UiTestMain.h"
#include "Business.System.StartupForm.h"
#include "main_window_fixture.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QAbstractItemView>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>

class TRecordEditingTest : public TMainWindowTestBase
{
    Q_OBJECT

private slots:
    void initTestCase() { InitCase(); }
    void init() { InitTest(); }
    void cleanup() { CleanupTest(); }

    // A new row of a nested grid taken back through the navigator (its cancel or its delete) goes, and the
    // record keeps its stored rows, whichever row the grid's cursor moves to meanwhile.
    void newNestedRowTakenBack_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("button");
        const QString partners = QString::fromUtf8("Parceiros de negócio");
        const QString resources = QStringLiteral("Recursos de trabalho");
        const QString shifts = QStringLiteral("Turnos de produção");
        const QString costs = QStringLiteral("Custo hora");
        QTest::newRow("partner addresses, cancel") << partners << ""
                                                   << "grdAddress"
                                                   << "Cancelar";
        QTest::newRow("partner addresses, delete") << partners << ""
                                                   << "grdAddress"
                                                   << "Excluir";
        QTest::newRow("job resource job types, cancel") << resources << ""
                                                        << "grdJobTypes"
                                                        << "Cancelar";
        QTest::newRow("job resource shifts, delete") << resources << ""
                                                     << "grdShifts"
                                                     << "Excluir";
        QTest::newRow("shift schedule, cancel") << shifts << ""
                                                << "grdSchedules"
                                                << "Cancelar";
        QTest::newRow("shift schedule, delete") << shifts << ""
                                                << "grdSchedules"
                                                << "Excluir";
        QTest::newRow("hour-cost items, cancel") << costs << ""
                                                 << "grdItems"
                                                 << "Cancelar";
        QTest::newRow("hour-cost items, delete") << costs << ""
                                                 << "grdItems"
                                                 << "Excluir";
    }
    void newNestedRowTakenBack()
    {
        QFETCH(QString, entry);
        QFETCH(QString, tab);
        QFETCH(QString, grid);
        QFETCH(QString, button);
        TBaseDataForm* form = OpenRecord(QStringLiteral("Cadastros"), entry);
        QVERIFY(form);
        if (!tab.isEmpty())
            QVERIFY(TUiDriver::ClickTab(form, tab));
        QWidget* nested = TUiDriver::Find(form, grid);
        QVERIFY(nested);
        const int rows = TUiDriver::GridRowCount(nested);
        QVERIFY(ClickTool(form, QStringLiteral("btEdit")));
        QCOMPARE(form->odsMaster()->State(), dsEdit);
        for (int round = 0; round < 2; ++round) {
            QVERIFY(TUiDriver::ClickNavigator(nested, QStringLiteral("Inserir")));
            QCOMPARE(TUiDriver::GridRowCount(nested), rows + 1);
            QVERIFY(TUiDriver::ClickNavigator(nested, button));
            QCOMPARE(TUiDriver::GridRowCount(nested), rows);
        }
        QCOMPARE(TUiDriver::GridView(nested)->currentIndex().isValid(), rows > 0);
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char(0x0a)), QString());
        // Nothing changed: saving sends nothing.
        FServer->ClearRequests();
        QVERIFY(ClickTool(form, QStringLiteral("btSave")));
        QVERIFY(Settle([&] { return !form->IsLocked(); }));
        QCOMPARE(form->odsMaster()->State(), dsBrowse);
        QCOMPARE(FServer->Requests(QStringLiteral("PUT"), QStringLiteral(".*")).size(), 0);
        QCOMPARE(FServer->Requests(QStringLiteral("POST"), QStringLiteral(".*")).size(), 0);
    }

    // Novo and Editar put the focus in the first editor; Tab never stops at the identification and reaches
    // "Registro inativo" last, so a name typed with spaces never ticks it.
    void tabOrderEndsWithInactive_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("first"); // the first editor's object name; empty: not checked
        const QString partners = QString::fromUtf8("Parceiros de negócio");
        QTest::newRow("partner, new") << partners << "btNew"
                                      << "ctName";
        QTest::newRow("partner, edit") << partners << "btEdit"
                                       << "ctName";
        QTest::newRow("shift, new") << QStringLiteral("Turnos de produção") << "btNew"
                                    << "ctTitle";
        QTest::newRow("job resource, edit") << QStringLiteral("Recursos de trabalho") << "btEdit"
                                            << "";
        QTest::newRow("hour-cost table, new") << QStringLiteral("Custo hora") << "btNew"
                                              << "";
    }
    void tabOrderEndsWithInactive()
    {
        QFETCH(QString, entry);
        QFETCH(QString, button);
        QFETCH(QString, first);
        TBaseDataForm* form = OpenRecord(QStringLiteral("Cadastros"), entry);
        QVERIFY(form);
        QVERIFY(ClickTool(form, button));
        QWidget* start = TUiDriver::Focused();
        QVERIFY(start && form->isAncestorOf(start));
        if (!first.isEmpty())
            QCOMPARE(start->objectName(), first);
        QVERIFY(start->objectName() != QLatin1String("ctId"));
        // Forwards: the editors of the layout, never the identification, and "Registro inativo" only after
        // every other editor (a grid, which takes Tab for its cells, ends the walk).
        QStringList visited;
        for (int step = 0; step < 40; ++step) {
            QVERIFY(TUiDriver::Tab());
            QWidget* focused = TUiDriver::Focused();
            if (!focused || !form->isAncestorOf(focused) || focused == start)
                break;
            visited.append(focused->objectName());
            if (qobject_cast<QAbstractItemView*>(focused))
                break;
        }
        QVERIFY2(!visited.isEmpty(), "Tab left the window at once");
        QVERIFY2(!visited.contains(QStringLiteral("ctId")), qPrintable(visited.join(QLatin1Char(' '))));
        const qsizetype inactive = visited.indexOf(QStringLiteral("ctInactive"));
        QVERIFY2(inactive < 0 || inactive == visited.size() - 1, qPrintable(visited.join(QLatin1Char(' '))));
        if (!qobject_cast<QAbstractItemView*>(TUiDriver::Focused()))
            QCOMPARE(visited.last(), QStringLiteral("ctInactive"));
    }

    // A whole round of a user on a nested grid: Editar; Inserir and its take-backs (Cancelar and Excluir, or
    // Excluir twice where the grid offers no Cancelar); Inserir and a row typed cell by cell; Gravar;
    // "Fechar"; the record opened again from its search. The request and the rows read back hold exactly
    // what was typed.
    void typedNestedRowRoundTrip_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("find"); // typed in the search's find panel to choose the record
        QTest::addColumn<QString>("grid"); // object names from the window down to the grid, "/" between
        QTest::addColumn<QStringList>("takeBack");
        QTest::addColumn<QString>("list");      // the list's path in the record's JSON, "/" between levels
        QTest::addColumn<QStringList>("typed"); // "column=keys", in the order typed
        QTest::addColumn<QStringList>("shown"); // "column=text" read back from the grid
        QTest::addColumn<QStringList>("sent");  // "key=value" of the new row in the request
        const QString masterData = QStringLiteral("Cadastros");
        const QString partners = QString::fromUtf8("Parceiros de negócio");
        const QStringList navigator{"Cancelar", "Excluir"};
        QTest::newRow("partner addresses")
            << masterData << partners << ""
            << "grdAddress" << navigator << "Addresses"
            << QStringList{"CEP=04567890", "Rua=Rua Nova", QString::fromUtf8("Número=12"), "Bairro=Centro"}
            << QStringList{"CEP=04567-890", "Rua=Rua Nova", QString::fromUtf8("Número=12"), "Bairro=Centro"}
            << QStringList{"ZipCode=04567-890", "Street=Rua Nova", "Number=12", "District=Centro"};
        QTest::newRow("job resource job types")
            << masterData << QStringLiteral("Recursos de trabalho") << "Solda"
            << "grdJobTypes" << navigator << "JobTypes" << QStringList{QString::fromUtf8("Tipo de serviço=Montagem")}
            << QStringList{QString::fromUtf8("Tipo de serviço=Montagem")}
            << QStringList{"JobTypeId=3", "JobTypeName=Montagem", "MainType=false"};
        QTest::newRow("job resource shifts")
            << masterData << QStringLiteral("Recursos de trabalho") << "Solda"
            << "grdShifts" << navigator << "Shifts" << QStringList{"Turno de trabalho=T{Down}"}
            << QStringList{"Turno de trabalho=Turno B (tarde)"}
            << QStringList{"ShiftId=2", "ShiftTitle=Turno B (tarde)"};
        QTest::newRow("shift schedule") << masterData << QString::fromUtf8("Turnos de produção") << ""
                                        << "frmScheduleSun/grdSchedules" << navigator << "SchedulesSun"
                                        << QStringList{"StartTime=0800", "FinishTime=1130"}
                                        << QStringList{"StartTime=08:00", "FinishTime=11:30"}
                                        << QStringList{"StartTime=08:00:00", "FinishTime=11:30:00"};
        // Every job type of the demo table has its cost: a new one is added for the row.
        QTest::newRow("hour-cost items")
            << masterData << QStringLiteral("Custo hora") << ""
            << "grdItems" << navigator << "Items"
            << QStringList{QString::fromUtf8("Id do tipo de serviço={jobType}"), "Custo por hora=99,5"}
            << QStringList{QString::fromUtf8("Tipo de serviço=Jateamento"),
                           QStringLiteral("Custo por hora=R$") + QChar(0xA0) + QStringLiteral("99,50")}
            << QStringList{"JobTypeId={jobType}", "JobTypeName=Jateamento", "CostPerHour=99.5"};
        QTest::newRow("operation mask operations")
            << masterData << QString::fromUtf8("Máscara de operações") << "Eixos"
            << "grpOperations" << QStringList{"Excluir", "Excluir"} << "Items"
            << QStringList{QString::fromUtf8("Tipo de serviço=Pintura"), "Tempo de setup=00:10:00",
                           QString::fromUtf8("Tempo unitário=00:02:30"), QString::fromUtf8("Observações=Fundo")}
            << QStringList{QString::fromUtf8("Tipo de serviço=Pintura"), "Tempo de setup=00:10:00",
                           QString::fromUtf8("Tempo unitário=00:02:30"), QString::fromUtf8("Observações=Fundo")}
            << QStringList{"JobTypeId=4", "SetupTimeInSeconds=600", "UnitaryTimeInSeconds=150", "Commentary=Fundo"};
        const QString production = QString::fromUtf8("Produção");
        const QString orders = QString::fromUtf8("Ordens de produção");
        QTest::newRow("order items") << production << orders << "Suportes"
                                     << "grdItems" << navigator << "Items"
                                     << QStringList{QString::fromUtf8("Título=Chapa de base"),
                                                    QString::fromUtf8("Nº do desenho=DES-2099"), "Unit.=4"}
                                     << QStringList{QString::fromUtf8("Título=Chapa de base"),
                                                    QString::fromUtf8("Nº do desenho=DES-2099"), "Unit.=4"}
                                     << QStringList{"Title=Chapa de base", "DrawingNumber=DES-2099", "Quantity=4"};
        QTest::newRow("order item operations")
            << production << orders << "Suportes"
            << "grdOperations" << navigator << "Items/Operations"
            << QStringList{QString::fromUtf8("Tipo de serviço=Pintura"), "Setup=00:10:00",
                           QString::fromUtf8("Unitário=00:02:30"), QString::fromUtf8("Observações=Fundo")}
            << QStringList{QString::fromUtf8("Tipo de serviço=Pintura"), "Setup=00:10:00",
                           QString::fromUtf8("Unitário=00:02:30"), QString::fromUtf8("Observações=Fundo")}
            << QStringList{"JobTypeId=4", "SetupTimeInSeconds=600", "UnitaryTimeInSeconds=150", "Commentary=Fundo"};
        QTest::newRow("order item costs")
            << production << orders << "Suportes"
            << "grdCosts" << navigator << "Items/Costs"
            << QStringList{QString::fromUtf8("Descrição do custo adicional=Frete"), "Valor total=120,5"}
            << QStringList{QString::fromUtf8("Descrição do custo adicional=Frete"),
                           QStringLiteral("Valor total=R$") + QChar(0xA0) + QStringLiteral("120,50")}
            << QStringList{"Description=Frete", "TotalCost=120.5"};
    }
    void typedNestedRowRoundTrip()
    {
        QFETCH(QString, group);
        QFETCH(QString, entry);
        QFETCH(QString, find);
        QFETCH(QString, grid);
        QFETCH(QStringList, takeBack);
        QFETCH(QString, list);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, sent);
        const auto split = [](const QString& APair) {
            const qsizetype at = APair.indexOf(QLatin1Char('='));
            return std::make_pair(APair.left(at), APair.mid(at + 1));
        };
        const auto findGrid = [&grid](QWidget* AForm) {
            QWidget* at = AForm;
            for (const QString& name : grid.split(QLatin1Char('/')))
                at = at ? TUiDriver::Find(at, name) : nullptr;
            return at;
        };
        // "{jobType}" stands for a job type that no demo record uses yet.
        const QString jobType =
            QString::number(FServer
                                ->Seed(QStringLiteral("demo"), QStringLiteral("TJobTypeDto"),
                                       QJsonObject{{"Name", "Jateamento"}, {"UsesBatchTransfer", false}})["Id"]
                                .toInt());
        for (QStringList* pairs : {&typed, &sent})
            pairs->replaceInStrings(QStringLiteral("{jobType}"), jobType);
        TBaseDataForm* form = OpenRecord(group, entry, 0, find);
        QVERIFY(form);
        // The drop-down lists of the nested grids come in the background.
        QVERIFY(Settle([] { return TAsyncThread::RunningCount() == 0; }));
        const QString slug = form->odsMaster()->FieldByName(QStringLiteral("Slug")).AsString();
        QWidget* nested = findGrid(form);
        QVERIFY(nested);
        const int rows = TUiDriver::GridRowCount(nested);
        QVERIFY(ClickTool(form, QStringLiteral("btEdit")));
        QVERIFY(form->IsEditing());
        for (const QString& button : takeBack) {
            QVERIFY(TUiDriver::ClickNavigator(nested, QStringLiteral("Inserir")));
            QCOMPARE(TUiDriver::GridRowCount(nested), rows + 1);
            QVERIFY(TUiDriver::ClickNavigator(nested, button));
            QCOMPARE(TUiDriver::GridRowCount(nested), rows);
        }
        QVERIFY(TUiDriver::ClickNavigator(nested, QStringLiteral("Inserir")));
        QCOMPARE(TUiDriver::GridRowCount(nested), rows + 1);
        const int row = TUiDriver::GridView(nested)->currentIndex().row();
        QVERIFY(row >= 0);
        for (const QString& cell : typed) {
            const auto [column, keys] = split(cell);
            QVERIFY2(TUiDriver::ClickCell(nested, row, column), qPrintable(column));
            // "{Down}" is the arrow key (a drop-down list moves to its next entry).
            const QStringList parts = keys.split(QStringLiteral("{Down}"));
            for (qsizetype part = 0; part < parts.size(); ++part) {
                if (part > 0)
                    QVERIFY(TUiDriver::Press(Qt::Key_Down));
                if (!parts.at(part).isEmpty())
                    QVERIFY(TUiDriver::Type(parts.at(part)));
            }
            QVERIFY(TUiDriver::Tab());
        }
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char(0x0a)), QString());
        FServer->ClearRequests();
        QVERIFY(ClickTool(form, QStringLiteral("btSave")));
        QVERIFY(Settle([&] { return !form->IsLocked() && form->odsMaster()->State() == dsBrowse; }));
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char(0x0a)), QString());
        QCOMPARE(Dialogs().Count(), 0);
        const QList<TReceivedRequest> puts = FServer->Requests(QStringLiteral("PUT"), QStringLiteral("/dtos/.*"));
        QCOMPARE(puts.size(), 1);
        // Every list at the path (a nested list has one per row of the level above), and the new row in one
        // of them beside the rows it held.
        QList<QJsonArray> lists;
        const std::function<void(const QJsonObject&, QStringList)> collect = [&](const QJsonObject& AObject,
                                                                                 QStringList APath) {
            const QJsonArray items = AObject[APath.takeFirst()].toArray();
            if (APath.isEmpty()) {
                lists.append(items);
                return;
            }
            for (const QJsonValue item : items)
                collect(item.toObject(), APath);
        };
        collect(puts.first().JsonBody()[QStringLiteral("ChangeObj")].toObject(), list.split(QLatin1Char('/')));
        QJsonObject added;
        QJsonArray addedTo;
        for (const QJsonArray& items : lists)
            for (const QJsonValue item : items) {
                bool matches = true;
                for (const QString& pair : sent) {
                    const auto [key, value] = split(pair);
                    matches = matches && item.toObject()[key].toVariant().toString() == value;
                }
                if (matches) {
                    added = item.toObject();
                    addedTo = items;
                }
            }
        QJsonArray sentNew; // the rows the server has not stored yet, to tell what went wrong
        for (const QJsonArray& items : lists)
            for (const QJsonValue item : items)
                if (item[QStringLiteral("Version")].toInt() == 0)
                    sentNew.append(item);
        QVERIFY2(!added.isEmpty(), QJsonDocument(sentNew).toJson(QJsonDocument::Compact).constData());
        QCOMPARE(addedTo.size(), rows + 1);
        QStringList logs;
        for (const QJsonValue log : puts.first().JsonBody()[QStringLiteral("ChangeLogs")].toArray())
            logs.append(log[QStringLiteral("DtoChange")].toString());
        QVERIFY(logs.contains(QStringLiteral("Inserted")));
        QVERIFY(!logs.contains(QStringLiteral("Deleted")));

        // Closed through "Fechar" and opened again from its search.
        QVERIFY(ClickTool(form, QStringLiteral("btExit")));
        QVERIFY(Settle([&] { return Main()->MdiArea()->subWindowList().isEmpty(); }));
        QCOMPARE(Dialogs().Count(), 0);
        TBaseDataForm* again = OpenRecord(group, entry, 0, find);
        QVERIFY(again);
        QCOMPARE(again->odsMaster()->FieldByName(QStringLiteral("Slug")).AsString(), slug);
        nested = findGrid(again);
        QVERIFY(nested);
        QCOMPARE(TUiDriver::GridRowCount(nested), rows + 1);
        bool found = false;
        for (int r = 0; r < TUiDriver::GridRowCount(nested) && !found; ++r) {
            bool matches = true;
            for (const QString& pair : shown) {
                const auto [column, text] = split(pair);
                matches = matches && TUiDriver::CellText(nested, r, column) == text;
            }
            found = matches;
        }
        QVERIFY2(found, qPrintable(TUiDriver::ColumnTexts(nested, split(shown.first()).first).join(QLatin1Char('|'))));
    }

    // Enter in a grid that edits goes on to the next cell the user can change, over the read-only and
    // calculated ones, so that what is typed next lands there and is sent.
    void enterGoesToTheNextCellThatCanChange()
    {
        TBaseDataForm* form = OpenRecord(QString::fromUtf8("Produção"), QString::fromUtf8("Ordens de produção"), 0,
                                         QStringLiteral("Suportes"));
        QVERIFY(form);
        QVERIFY(Settle([] { return TAsyncThread::RunningCount() == 0; }));
        QWidget* grid = TUiDriver::Find(form, QStringLiteral("grdOperations"));
        QVERIFY(grid);
        QVERIFY(TUiDriver::GridRowCount(grid) > 0);
        QVERIFY(ClickTool(form, QStringLiteral("btEdit")));
        QVERIFY(TUiDriver::ClickCell(grid, 0, QString::fromUtf8("Unitário")));
        QVERIFY(TUiDriver::Type(QStringLiteral("00:02:30")));
        QVERIFY(TUiDriver::Enter());
        QTableView* view = TUiDriver::GridView(grid);
        QCOMPARE(view->currentIndex(), TUiDriver::GridCell(grid, 0, QString::fromUtf8("Observações")));
        QVERIFY(TUiDriver::Type(QStringLiteral("Fundo")));
        QVERIFY(TUiDriver::Enter());
        QCOMPARE(TUiDriver::CellText(grid, 0, QString::fromUtf8("Unitário")), QStringLiteral("00:02:30"));
        QCOMPARE(TUiDriver::CellText(grid, 0, QString::fromUtf8("Observações")), QStringLiteral("Fundo"));
        FServer->ClearRequests();
        QVERIFY(ClickTool(form, QStringLiteral("btSave")));
        QVERIFY(Settle([&] { return !form->IsLocked() && form->odsMaster()->State() == dsBrowse; }));
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char(0x0a)), QString());
        const QList<TReceivedRequest> puts = FServer->Requests(QStringLiteral("PUT"), QStringLiteral("/dtos/.*"));
        QCOMPARE(puts.size(), 1);
        QStringList sent; // every operation of every item as "unitary seconds|notes"
        for (const QJsonValue item :
             puts.first().JsonBody()[QStringLiteral("ChangeObj")][QStringLiteral("Items")].toArray())
            for (const QJsonValue operation : item[QStringLiteral("Operations")].toArray())
                sent.append(QStringLiteral("%1|%2")
                                .arg(operation[QStringLiteral("UnitaryTimeInSeconds")].toInt())
                                .arg(operation[QStringLiteral("Commentary")].toString()));
        QVERIFY2(sent.contains(QStringLiteral("150|Fundo")), qPrintable(sent.join(QLatin1Char(' '))));
    }

    // Keys typed right after a click on a cell go into that cell, the first one too, however soon they come:
    // after the focus left another editor, and on the row already current (where the view waits to tell the
    // click from a double click).
    void typingFollowsTheClickedCell_data()
    {
        QTest::addColumn<bool>("fromName");
        QTest::addColumn<bool>("currentRow");
        QTest::newRow("after the name editor, another row") << true << false;
        QTest::newRow("after the name editor, the current row") << true << true;
        QTest::newRow("within the grid, the current row") << false << true;
    }
    void typingFollowsTheClickedCell()
    {
        QFETCH(bool, fromName);
        QFETCH(bool, currentRow);
        FServer->Seed(
            QStringLiteral("demo"), QStringLiteral("TPartnerDto"),
            QJsonObject{{"Name", "Fundição Dois Endereços"},
                        {"Document", "11222333000181"},
                        {"PartnerType", "Customer"},
                        {"Addresses", QJsonArray{QJsonObject{{"ZipCode", "01310-100"}, {"Street", "Rua A"}},
                                                 QJsonObject{{"ZipCode", "13010-000"}, {"Street", "Rua B"}}}}});
        TBaseDataForm* form = OpenRecord(QStringLiteral("Cadastros"), QString::fromUtf8("Parceiros de negócio"), 0,
                                         QStringLiteral("Dois"));
        QVERIFY(form);
        QWidget* addresses = TUiDriver::Find(form, QStringLiteral("grdAddress"));
        QCOMPARE(TUiDriver::GridRowCount(addresses), 2);
        const int second = TUiDriver::CellText(addresses, 0, QStringLiteral("Rua")) == QLatin1String("Rua B") ? 0 : 1;
        const int first = 1 - second;
        QVERIFY(ClickTool(form, QStringLiteral("btEdit")));
        if (currentRow)
            QVERIFY(TUiDriver::ClickCell(addresses, second, QStringLiteral("Rua")));
        else
            QVERIFY(TUiDriver::ClickCell(addresses, first, QStringLiteral("Rua")));
        if (fromName)
            QVERIFY(TUiDriver::Click(form, QStringLiteral("ctName")));
        QVERIFY(TUiDriver::ClickCell(addresses, second, QStringLiteral("CEP")));
        QVERIFY(TUiDriver::Type(QStringLiteral("04567890")));
        QVERIFY(TUiDriver::Tab());
        QCOMPARE(TUiDriver::CellText(addresses, second, QStringLiteral("CEP")), QStringLiteral("04567-890"));
        QCOMPARE(TUiDriver::CellText(addresses, first, QStringLiteral("CEP")), QStringLiteral("01310-100"));
    }

    // "Fechar" closes the record window's tab, not only the window inside it.
    void closeButtonClosesTheTab_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("partners") << QString::fromUtf8("Parceiros de negócio");
        QTest::newRow("job resources") << QStringLiteral("Recursos de trabalho");
        QTest::newRow("shifts") << QStringLiteral("Turnos de produção");
        QTest::newRow("hour-cost tables") << QStringLiteral("Custo hora");
    }
    void closeButtonClosesTheTab()
    {
        QFETCH(QString, entry);
        TBaseDataForm* form = OpenRecord(QStringLiteral("Cadastros"), entry);
        QVERIFY(form);
        QCOMPARE(Main()->MdiArea()->subWindowList().size(), 1);
        QPointer<TBaseDataForm> window(form);
        QVERIFY(ClickTool(form, QStringLiteral("btExit")));
        QVERIFY(Settle([&] { return Main()->MdiArea()->subWindowList().isEmpty(); }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);
        QCOMPARE(Dialogs().Count(), 0);
    }

    // A record window opened on its record and closed untouched asks nothing, whether its tab is closed
    // or the user logs out (the logout asks its own question only).
    void closedUntouchedAsksNothing_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("logout");
        const struct
        {
            const char* Group;
            const char* Entry;
        } windows[] = {{"Produção", "Ordens de produção"},    {"Cadastros", "Parceiros de negócio"},
                       {"Cadastros", "Colaboradores"},        {"Cadastros", "Tipos de serviço"},
                       {"Cadastros", "Custo hora"},           {"Cadastros", "Turnos de produção"},
                       {"Cadastros", "Recursos de trabalho"}, {"Cadastros", "Motivos de parada"},
                       {"Cadastros", "Máscara de operações"}, {"Empresa", ""}};
        for (const auto& window : windows)
            for (const bool logout : {false, true})
                QTest::addRow("%s%s, %s", window.Entry, *window.Entry ? "" : window.Group,
                              logout ? "logout" : "tab closed")
                    << QString::fromUtf8(window.Group) << QString::fromUtf8(window.Entry) << logout;
    }
    void closedUntouchedAsksNothing()
    {
        QFETCH(QString, group);
        QFETCH(QString, entry);
        QFETCH(bool, logout);
        TBaseDataForm* form = nullptr;
        if (entry.isEmpty()) {
            QVERIFY(TUiDriver::OpenFromMenu(Main(), group));
            form = LoadedRecordWindow();
        } else
            form = OpenRecord(group, entry);
        QVERIFY(form);
        // Whatever the window still loads (pick lists, pictures) arrives before it is closed.
        QVERIFY(Settle([] { return TAsyncThread::RunningCount() == 0; }));
        QCoreApplication::processEvents();
        // Nothing wrote to the record as it opened (a single record opens in edit state, untouched).
        QVERIFY(!form->odsMaster()->Modified());
        QCOMPARE(form->odsMaster()->ChangeCount(), 0);
        QPointer<TBaseDataForm> window(form);
        if (logout) {
            Main()->SetStartupFormFactory([] {
                auto startup = std::unique_ptr<TBaseStartupForm>(TBaseForm::Create<TSystemStartupForm>());
                QPointer<TBaseStartupForm> self(startup.get());
                QTimer::singleShot(0, startup.get(), [self] {
                    if (self)
                        self->SetModalResult(mrCancel);
                });
                return startup;
            });
            Dialogs().AnswerNext(QStringLiteral("&Sim"));
            Main()->ConfirmLogout();
            QCOMPARE(Dialogs().Count(), 1);
            QCOMPARE(Dialogs().Last().Content, QStringLiteral("Deseja realmente realizar o logout?"));
        } else {
            auto* tabs = Main()->MdiArea()->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly);
            QVERIFY(tabs && tabs->count() == 1);
            QWidget* close = tabs->tabButton(0, QTabBar::RightSide);
            QVERIFY(close);
            QVERIFY(TUiDriver::Click(close));
            QCOMPARE(Dialogs().Count(), 0);
        }
        QVERIFY(Settle([&] { return Main()->MdiArea()->subWindowList().isEmpty(); }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);
    }

    // A window closed by the logout sends nothing more: Follow up open, the logout closes it, and while the
    // login window stays open past the window's reload its timers are stopped (or it is gone): no request
    // and no dialog.
    void aLiveTrackingClosedByTheLogoutReloadsNoMore()
    {
        QVERIFY(TUiDriver::OpenFromMenu(Main(), QStringLiteral("Follow up")));
        QWidget* form = nullptr;
        QVERIFY(Settle([&] {
            QMdiSubWindow* sub = Main()->MdiArea()->activeSubWindow();
            form = sub ? sub->widget() : nullptr;
            auto* base = qobject_cast<TBaseForm*>(form);
            return base && !base->IsLocked() && TAsyncThread::RunningCount() == 0;
        }));
        QPointer<QTimer> reload = form->findChild<QTimer*>(QStringLiteral("TimerLoad"));
        QVERIFY(reload && reload->isActive());
        reload->setInterval(10); // what a minute is to the user, in the test's time
        FServer->ClearRequests();
        bool reloading = true;
        int sent = -1;
        Main()->SetStartupFormFactory([&] {
            auto startup = std::unique_ptr<TBaseStartupForm>(TBaseForm::Create<TSystemStartupForm>());
            QPointer<TBaseStartupForm> self(startup.get());
            QTimer::singleShot(0, startup.get(), [&, self] {
                // Inside the login window's own loop, where the deferred deletions of the loop that ran the
                // logout do not run.
                reloading = reload && reload->isActive();
                QCoreApplication::processEvents();
                (void)Settle([] { return TAsyncThread::RunningCount() == 0; });
                sent = static_cast<int>(FServer->Requests().size());
                if (self)
                    self->SetModalResult(mrCancel);
            });
            return startup;
        });
        Dialogs().AnswerNext(QStringLiteral("&Sim"));
        // The logout runs from the program's event loop, as the user's click runs it.
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            Main()->ConfirmLogout();
            loop.quit();
        });
        loop.exec();
        QVERIFY(!reloading);
        QCOMPARE(sent, 0);
        QCOMPARE(Dialogs().Count(), 1); // the logout's own question
        QVERIFY(TUiTestEnvironment::HandledExceptions().isEmpty());
    }

    // The record's identification only shows: Novo and Editar leave the focus elsewhere, a click and typed
    // digits change nothing, and the number sent is the window's own. A new record shows none until the
    // server gives it, then the server's.
    void identificationOnlyShows_data()
    {
        QTest::addColumn<bool>("newRecord");
        QTest::newRow("new record") << true;
        QTest::newRow("stored record") << false;
    }
    void identificationOnlyShows()
    {
        QFETCH(bool, newRecord);
        TBaseDataForm* form = OpenRecord(QStringLiteral("Cadastros"), QString::fromUtf8("Parceiros de negócio"));
        QVERIFY(form);
        QWidget* id = TUiDriver::Find(form, QString::fromUtf8("Identificação"));
        QVERIFY(id);
        QCOMPARE(id->objectName(), QStringLiteral("ctId"));
        QVERIFY(ClickTool(form, newRecord ? QStringLiteral("btNew") : QStringLiteral("btEdit")));
        QVERIFY(TUiDriver::Focused() != id);
        const QString shown = TUiDriver::Text(id);
        QVERIFY(TUiDriver::Click(id));
        QVERIFY(TUiDriver::Press(Qt::Key_End));
        QVERIFY(TUiDriver::Type(QStringLiteral("399")));
        QCOMPARE(TUiDriver::Text(id), shown);
        QCOMPARE(shown.isEmpty(), newRecord);
        const int held = form->odsMaster()->FieldByName(QStringLiteral("Id")).AsInteger();
        if (newRecord) {
            QVERIFY(TUiDriver::Click(form, QStringLiteral("ctName")));
            QVERIFY(TUiDriver::Type(QStringLiteral("Usinagem Paulista")));
            QVERIFY(TUiDriver::Click(form, QStringLiteral("ctDocument")));
            QVERIFY(TUiDriver::Type(QStringLiteral("11222333000181")));
            QVERIFY(TUiDriver::Click(form, QStringLiteral("Fornecedor")));
        } else {
            QVERIFY(TUiDriver::Click(form, QStringLiteral("ctName")));
            QVERIFY(TUiDriver::Press(Qt::Key_End));
            QVERIFY(TUiDriver::Type(QStringLiteral(" II")));
        }
        FServer->ClearRequests();
        QVERIFY(ClickTool(form, QStringLiteral("btSave")));
        QVERIFY(Settle([&] { return !form->IsLocked() && form->odsMaster()->State() == dsBrowse; }));
        const QList<TReceivedRequest> sent =
            FServer->Requests(newRecord ? QStringLiteral("POST") : QStringLiteral("PUT"), QStringLiteral("/dtos/.*"));
        QCOMPARE(sent.size(), 1);
        const QJsonObject record = sent.first().JsonBody()[QStringLiteral("ChangeObj")].toObject();
        // The request keeps the number the row held (a new row's stand-in, or the record's own).
        QCOMPARE(record[QStringLiteral("Id")].toInt(), held);
        QVERIFY(record[QStringLiteral("Id")].toInt() != 399);
        // Then the window shows the number the record is stored under.
        int stored = held;
        for (const QJsonObject& partner : FServer->Records(QStringLiteral("demo"), QStringLiteral("TPartnerDto")))
            if (newRecord && partner[QStringLiteral("Name")].toString() == QStringLiteral("Usinagem Paulista"))
                stored = partner[QStringLiteral("Id")].toInt();
        QVERIFY(stored > 0);
        QVERIFY(Settle([&] { return TUiDriver::Text(id) == QString::number(stored); }));
    }

    // A city chosen by typing part of its name fills its state and country; the editor that Tab opens on the
    // state cell, committed unchanged by Gravar, keeps all of them.
    void chosenCityIsSent()
    {
        TBaseDataForm* form = OpenRecord(QStringLiteral("Cadastros"), QString::fromUtf8("Parceiros de negócio"));
        QVERIFY(form);
        QWidget* addresses = TUiDriver::Find(form, QStringLiteral("grdAddress"));
        QVERIFY(addresses);
        QCOMPARE(TUiDriver::CellText(addresses, 0, QStringLiteral("Cidade")), QString::fromUtf8("São Paulo"));
        QVERIFY(ClickTool(form, QStringLiteral("btEdit")));
        QVERIFY(TUiDriver::ClickCell(addresses, 0, QStringLiteral("Cidade")));
        QVERIFY(TUiDriver::Type(QStringLiteral("Camp")));
        QVERIFY(TUiDriver::Tab());
        QCOMPARE(TUiDriver::CellText(addresses, 0, QStringLiteral("Cidade")), QStringLiteral("Campinas"));
        QCOMPARE(TUiDriver::CellText(addresses, 0, QStringLiteral("Estado")), QString::fromUtf8("São Paulo"));
        QCOMPARE(TUiDriver::CellText(addresses, 0, QString::fromUtf8("País")), QStringLiteral("Brasil"));
        FServer->ClearRequests();
        QVERIFY(ClickTool(form, QStringLiteral("btSave")));
        QVERIFY(Settle([&] { return !form->IsLocked() && form->odsMaster()->State() == dsBrowse; }));
        const QList<TReceivedRequest> sent = FServer->Requests(QStringLiteral("PUT"), QStringLiteral("/dtos/.*"));
        QCOMPARE(sent.size(), 1);
        const QJsonObject address = sent.first()
                                        .JsonBody()[QStringLiteral("ChangeObj")]
                                        .toObject()[QStringLiteral("Addresses")]
                                        .toArray()
                                        .first()
                                        .toObject();
        QCOMPARE(address[QStringLiteral("CityId")].toInt(), 3509502);
        QCOMPARE(address[QStringLiteral("CityName")].toString(), QStringLiteral("Campinas"));
        QCOMPARE(address[QStringLiteral("StateId")].toInt(), 35);
        QCOMPARE(address[QStringLiteral("StateName")].toString(), QString::fromUtf8("São Paulo"));
        QCOMPARE(address[QStringLiteral("CountryName")].toString(), QStringLiteral("Brasil"));
        // Read back from the server.
        QVERIFY(Settle([&] { return TUiDriver::CellText(addresses, 0, QStringLiteral("Cidade")) == "Campinas"; }));
    }

    // Esc in a record being edited does what Cancelar does: at once when nothing changed, after a question
    // when something was typed (in an editor or in a nested row); "Não" keeps the edit as it stands. In a
    // grid, the first Esc closes the cell's editor, the next takes back a row being inserted (and only it).
    // Nothing goes to the server either way.
    void escapeCancelsTheEdit_data()
    {
        QTest::addColumn<QString>("button"); // btNew or btEdit
        // an editor's name, a grid's name (a new row typed; "/Confirmar": then confirmed), or none
        QTest::addColumn<QString>("typeInto");
        QTest::addColumn<QString>("answer"); // the answer to the question; empty: no question expected
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("edit, nothing typed") << "btEdit"
                                             << ""
                                             << "" << true;
        QTest::newRow("edit, name typed, yes") << "btEdit"
                                               << "ctName"
                                               << "&Sim" << true;
        QTest::newRow("edit, name typed, no") << "btEdit"
                                              << "ctName" << QString::fromUtf8("&Não") << false;
        QTest::newRow("edit, address typed and confirmed, yes") << "btEdit"
                                                                << "grdAddress/Confirmar"
                                                                << "&Sim" << true;
        QTest::newRow("edit, address typed, taken back by Esc") << "btEdit"
                                                                << "grdAddress"
                                                                << "" << true;
        QTest::newRow("new, nothing typed") << "btNew"
                                            << ""
                                            << "" << true;
        QTest::newRow("new, name typed, yes") << "btNew"
                                              << "ctName"
                                              << "&Sim" << true;
        QTest::newRow("new, name typed, no") << "btNew"
                                             << "ctName" << QString::fromUtf8("&Não") << false;
    }
    void escapeCancelsTheEdit()
    {
        QFETCH(QString, button);
        QFETCH(QString, typeInto);
        QFETCH(QString, answer);
        QFETCH(bool, cancelled);
        TBaseDataForm* form = OpenRecord(QStringLiteral("Cadastros"), QString::fromUtf8("Parceiros de negócio"));
        QVERIFY(form);
        const QString storedName = TUiDriver::Text(form, QStringLiteral("ctName"));
        QWidget* addresses = TUiDriver::Find(form, QStringLiteral("grdAddress"));
        QVERIFY(addresses);
        const int storedRows = TUiDriver::GridRowCount(addresses);
        QVERIFY(ClickTool(form, button));
        QVERIFY(form->IsEditing());
        if (typeInto == QLatin1String("ctName")) {
            QVERIFY(TUiDriver::Click(form, typeInto));
            QVERIFY(TUiDriver::Press(Qt::Key_End));
            QVERIFY(TUiDriver::Type(QStringLiteral(" Sul")));
        } else if (!typeInto.isEmpty()) {
            QVERIFY(TUiDriver::ClickNavigator(addresses, QStringLiteral("Inserir")));
            const int row = TUiDriver::GridView(addresses)->currentIndex().row();
            QVERIFY(TUiDriver::ClickCell(addresses, row, QStringLiteral("Rua")));
            QVERIFY(TUiDriver::Type(QStringLiteral("Rua Nova")));
            QVERIFY(TUiDriver::Tab());
            // Tab opened the next cell's editor: the first Esc closes only that editor.
            QTableView* view = TUiDriver::GridView(addresses);
            QVERIFY(view->viewport()->isAncestorOf(TUiDriver::Focused()));
            QVERIFY(TUiDriver::Escape());
            QCOMPARE(Dialogs().Count(), 0);
            QVERIFY(form->IsEditing());
            QCOMPARE(TUiDriver::GridRowCount(addresses), storedRows + 1);
            QCOMPARE(TUiDriver::CellText(addresses, row, QStringLiteral("Rua")), QStringLiteral("Rua Nova"));
            if (typeInto.endsWith(QLatin1String("/Confirmar"))) {
                QVERIFY(TUiDriver::ClickNavigator(addresses, QStringLiteral("Confirmar")));
            } else {
                // The next Esc takes back the new row, as the navigator's Cancelar does; the record stays in edit.
                QVERIFY(TUiDriver::Escape());
                QCOMPARE(Dialogs().Count(), 0);
                QVERIFY(form->IsEditing());
                QCOMPARE(TUiDriver::GridRowCount(addresses), storedRows);
            }
            QVERIFY(view->hasFocus());
        }
        const QString typedName = TUiDriver::Text(form, QStringLiteral("ctName"));
        if (!answer.isEmpty())
            Dialogs().AnswerNext(answer);
        FServer->ClearRequests();
        // The focus stays where the typing left it: an editor or a grid passes Esc on to the window.
        QVERIFY(TUiDriver::Escape());
        QCOMPARE(Dialogs().Count(), answer.isEmpty() ? 0 : 1);
        if (!answer.isEmpty()) {
            QCOMPARE(Dialogs().Last().Content,
                     QString::fromUtf8("Deseja realmente cancelar as alterações realizadas?"));
            QCOMPARE(Dialogs().Last().Answer, answer);
        }
        QCOMPARE(form->IsEditing(), !cancelled);
        if (cancelled) {
            QCOMPARE(TUiDriver::Text(form, QStringLiteral("ctName")), storedName);
            QCOMPARE(TUiDriver::GridRowCount(addresses), storedRows);
            QVERIFY(TUiDriver::Button(form->ToolbarPanel(), QStringLiteral("btEdit"))); // the browse toolbar again
        } else {
            QCOMPARE(TUiDriver::Text(form, QStringLiteral("ctName")), typedName);
        }
        QCOMPARE(FServer->Requests(QStringLiteral("PUT"), QStringLiteral(".*")).size(), 0);
        QCOMPARE(FServer->Requests(QStringLiteral("POST"), QStringLiteral(".*")).size(), 0);
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char(0x0a)), QString());
    }

    // A window opened from the collapsed bar's pop-up list, and the main window closed after it (in cleanup,
    // while the list's entries still stand).
    void openedFromTheCollapsedBar()
    {
        FBarExpanded = false;
        TBaseDataForm* form = OpenRecord(QStringLiteral("Cadastros"), QStringLiteral("Custo hora"));
        QVERIFY(form);
        QCOMPARE(form->odsMaster()->FieldByName(QStringLiteral("Name")).AsString(),
                 QString::fromUtf8("Tabela padrão 2024"));
    }

    // A cost typed as zero is sent as zero and, read back, shows as the zero amount, not as an empty cell.
    void zeroCostShowsAsZero()
    {
        TBaseDataForm* form = OpenRecord(QStringLiteral("Cadastros"), QStringLiteral("Custo hora"));
        QVERIFY(form);
        QWidget* items = TUiDriver::Find(form, QStringLiteral("grdItems"));
        QVERIFY(items);
        // The amounts as shown, the currency sign followed by a no-break space.
        const auto money = [](const char* AAmount) {
            return QStringLiteral("R$") + QChar(0xA0) + QLatin1String(AAmount);
        };
        const int row =
            static_cast<int>(TUiDriver::ColumnTexts(items, QString::fromUtf8("Tipo de serviço")).indexOf("Pintura"));
        QVERIFY(row >= 0);
        QCOMPARE(TUiDriver::CellText(items, row, QStringLiteral("Custo por hora")), money("96,50"));
        QVERIFY(ClickTool(form, QStringLiteral("btEdit")));
        QVERIFY(TUiDriver::ClickCell(items, row, QStringLiteral("Custo por hora")));
        QVERIFY(TUiDriver::Type(QStringLiteral("0")));
        QVERIFY(TUiDriver::Tab());
        FServer->ClearRequests();
        QVERIFY(ClickTool(form, QStringLiteral("btSave")));
        QVERIFY(Settle([&] { return !form->IsLocked() && form->odsMaster()->State() == dsBrowse; }));
        const QList<TReceivedRequest> sent = FServer->Requests(QStringLiteral("PUT"), QStringLiteral("/dtos/.*"));
        QCOMPARE(sent.size(), 1);
        QJsonValue cost;
        for (const QJsonValue item :
             sent.first().JsonBody()[QStringLiteral("ChangeObj")].toObject()[QStringLiteral("Items")].toArray())
            if (item[QStringLiteral("JobTypeName")].toString() == QLatin1String("Pintura"))
                cost = item[QStringLiteral("CostPerHour")];
        QVERIFY(cost.isDouble());
        QCOMPARE(cost.toDouble(), 0.0);
        QVERIFY(ClickTool(form, QStringLiteral("btExit")));
        QVERIFY(Settle([&] { return Main()->MdiArea()->subWindowList().isEmpty(); }));
        TBaseDataForm* again = OpenRecord(QStringLiteral("Cadastros"), QStringLiteral("Custo hora"));
        QVERIFY(again);
        items = TUiDriver::Find(again, QStringLiteral("grdItems"));
        const QStringList costs = TUiDriver::ColumnTexts(items, QStringLiteral("Custo por hora"));
        QCOMPARE(costs.value(TUiDriver::ColumnTexts(items, QString::fromUtf8("Tipo de serviço")).indexOf("Pintura")),
                 money("0,00"));
        QVERIFY(costs.contains(money("145,80")));
    }

    // "Selecionar" opens a row the user sees: with the find text hiding every row it does nothing (and the
    // navigator counts the rows shown).
    void selectOpensOnlyAShownRow_data()
    {
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("opened"); // the name in the record window; empty: none opens
        QTest::newRow("every row hidden") << "zzzz"
                                          << "Registro 0 de 0"
                                          << "";
        QTest::newRow("one row shown") << "Horizonte"
                                       << "Registro 1 de 1" << QString::fromUtf8("Auto Peças Horizonte S.A.");
    }
    void selectOpensOnlyAShownRow()
    {
        QFETCH(QString, find);
        QFETCH(QString, info);
        QFETCH(QString, opened);
        QString shownInfo;
        bool stayedOpen = false;
        QVERIFY(TUiDriver::RunModal(
            [&] {
                (void)TUiDriver::OpenFromMenu(Main(), QStringLiteral("Cadastros"),
                                              QString::fromUtf8("Parceiros de negócio"));
            },
            [&](QWidget* ASearch) {
                QWidget* grid = TUiDriver::Find(ASearch, QStringLiteral("grdRecords"));
                if (!Settle([&] { return TUiDriver::GridRowCount(grid) > 1; }))
                    return;
                // The dataset's cursor on the last row, then the find text.
                if (!TUiDriver::ClickRow(grid, TUiDriver::GridRowCount(grid) - 1))
                    return;
                if (!TUiDriver::Click(ASearch, QStringLiteral("FindPanel")) || !TUiDriver::Type(find))
                    return;
                shownInfo = TUiDriver::Text(ASearch, QStringLiteral("NavigatorInfo"));
                if (!TUiDriver::Click(ASearch, QStringLiteral("btOk")))
                    return;
                // Still open: its modal run was not ended.
                stayedOpen = qobject_cast<TBaseForm*>(ASearch)->ModalResult() == mrNone;
                if (stayedOpen)
                    (void)TUiDriver::Click(ASearch, QStringLiteral("btCancel"));
            }));
        QCOMPARE(shownInfo, info);
        QCOMPARE(stayedOpen, opened.isEmpty());
        if (opened.isEmpty()) {
            QCOMPARE(Main()->MdiArea()->subWindowList().size(), 0);
            return;
        }
        TBaseDataForm* form = nullptr;
        QVERIFY(Settle([&] {
            form = ActiveRecordWindow();
            return form && !form->IsLocked() && form->odsMaster()->RecordCount() == 1;
        }));
        QCOMPARE(TUiDriver::Text(form, QStringLiteral("ctName")), opened);
    }
};

VW_UI_TEST_MAIN(TRecordEditingTest)
#include "tst_record_editing.moc"
