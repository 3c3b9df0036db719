// The lists of the search windows as a user orders them from the navigation bar: a header click sorts by the
// column's values, ascending, then descending, and Enter opens the row shown as current; the find box
// matches the texts the columns show.
#include "Base.DataSetGrid.h"
#include "TestSupport.UiTestMain.h"
#include "main_window_fixture.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTableView>

// Drives the search windows through the real navigation bar, once for header sorting and once for
// the find box, with data rows supplying the cases. Each test opens the search inside
// TUiDriver::RunModal, whose second callback works the open window and writes what it saw into
// locals of the test. The checks run after RunModal returns, against those locals, so a step that
// gives up early shows up as an empty or unset result. Sorting cases seed their own records in the
// server before the window opens, because the list has to contain them when it loads.
class TListWindowsTest : public TMainWindowTestBase
{
    Q_OBJECT

private slots:
    void initTestCase() { InitCase(); }
    void init() { InitTest(); }
    void cleanup() { CleanupTest(); }

    void headerClickSortsTheSearchByValue_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("dtoClass");
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<QString>("column");
        // Holds just the seeded values, in the order the first click must give. The partner names
        // tell collation from plain character codes, which would put Cobre and Estanho before "abc
        // minúsculo" and leave Ágil, Çaraí and Élan at the end.
        QTest::addColumn<QStringList>("ascending");
        QTest::addColumn<bool>("opens");
        // Stored out of order; the demo's own partners stay in the list too.
        QTest::newRow("partner names by Portuguese collation")
            << "Cadastros" << QString::fromUtf8("Parceiros de negócio") << "TPartnerDto"
            << QByteArray(R"([{"Name":"Estanho"},{"Name":"Çaraí"},{"Name":"abc minúsculo"},)"
                          R"({"Name":"Élan"},{"Name":"Cobre"},{"Name":"Ágil"}])")
            << "Nome do parceiro" << QStringList{QString::fromUtf8("abc minúsculo"), QString::fromUtf8("Ágil"),
                                                 QString::fromUtf8("Çaraí"),         "Cobre",
                                                 QString::fromUtf8("Élan"),          "Estanho"}
            << true;
        // Sorted as text these would read 10, 9, 99; sorted as numbers they read 9, 10, 99. The
        // stored order 10, 99, 9 matches neither, so an unsorted list fails too.
        QTest::newRow("order numbers as numbers")
            << QString::fromUtf8("Produção") << QString::fromUtf8("Ordens de produção") << "TProdOrdDto"
            << QByteArray(R"([{"Id":10,"Title":"Dez","Status":"Approved","Quantity":1},)"
                          R"({"Id":99,"Title":"Noventa e nove","Status":"Approved","Quantity":1},)"
                          R"({"Id":9,"Title":"Nove","Status":"Approved","Quantity":1}])")
            << QString::fromUtf8("Nº da OP") << QStringList{"9", "10", "99"} << false;
    }

    void headerClickSortsTheSearchByValue()
    {
        QFETCH(QString, group);
        QFETCH(QString, entry);
        QFETCH(QString, dtoClass);
        QFETCH(QByteArray, records);
        QFETCH(QString, column);
        QFETCH(QStringList, ascending);
        QFETCH(bool, opens);
        for (const QJsonValue record : QJsonDocument::fromJson(records).array()) {
            QJsonObject fields = record.toObject();
            // The partner rows give only a name, so the same type and document are added to each;
            // the order rows already carry their fields.
            if (dtoClass == QLatin1String("TPartnerDto")) {
                fields.insert(QStringLiteral("PartnerType"), QStringLiteral("Customer"));
                fields.insert(QStringLiteral("Document"), QStringLiteral("00000000000000"));
            }
            FServer->Seed(QStringLiteral("demo"), dtoClass, fields);
        }
        // The seeded values among all the texts of the column, in the order shown.
        const auto seeded = [&ascending](const QStringList& ATexts) {
            // Keeps repeats, so a seeded text must not also occur in another row of the column, or
            // the comparison gets one entry too many.
            QStringList result;
            for (const QString& text : ATexts)
                if (ascending.contains(text))
                    result.append(text);
            return result;
        };
        QStringList shownAscending;
        QStringList shownDescending;
        QString indicator;
        QString current;
        bool chosen = false;
        const bool ran = TUiDriver::RunModal(
            [&] { (void)TUiDriver::OpenFromMenu(Main(), group, entry); },
            [&](QWidget* ASearch) {
                QWidget* grid = TUiDriver::Find(ASearch, QStringLiteral("grdRecords"));
                // Waits for strictly more rows than were seeded: with six partners, at least
                // seven. An unlocked form alone doesn't show that the rows have arrived.
                if (!Settle([&] {
                        return !qobject_cast<TBaseForm*>(ASearch)->IsLocked()
                               && TUiDriver::GridRowCount(grid) > ascending.size();
                    }))
                    return;
                QHeaderView* header = TUiDriver::GridView(grid)->horizontalHeader();
                if (!TUiDriver::ClickHeader(grid, column))
                    return;
                shownAscending = seeded(TUiDriver::ColumnTexts(grid, column));
                // Read between the two clicks, since the second one overwrites the direction; the
                // pair ends up as "up down".
                indicator =
                    header->sortIndicatorOrder() == Qt::AscendingOrder ? QStringLiteral("up") : QStringLiteral("down");
                if (!TUiDriver::ClickHeader(grid, column))
                    return;
                shownDescending = seeded(TUiDriver::ColumnTexts(grid, column));
                indicator += header->sortIndicatorOrder() == Qt::AscendingOrder ? QStringLiteral(" up")
                                                                                : QStringLiteral(" down");
                // An arrow that is hidden or sits on another column empties the text, which then
                // fails the comparison with "up down".
                if (header->sortIndicatorSection() != TUiDriver::GridColumn(grid, column)
                    || !header->isSortIndicatorShown())
                    indicator.clear();
                // The second row shown, made current, is what Enter opens.
                if (!opens) {
                    (void)TUiDriver::Click(ASearch, QStringLiteral("btCancel"));
                    return;
                }
                if (!TUiDriver::ClickRow(grid, 1))
                    return;
                // Read from the grid before Enter, because row 1 of the descending list may be one
                // of the demo's own partners rather than a seeded one.
                current = TUiDriver::CellText(grid, 1, column);
                chosen = TUiDriver::Enter();
            });
        QVERIFY(ran);
        QCOMPARE(shownAscending, ascending);
        QStringList descending = ascending;
        std::reverse(descending.begin(), descending.end());
        QCOMPARE(shownDescending, descending);
        QCOMPARE(indicator, QStringLiteral("up down"));
        if (!opens)
            return;
        QVERIFY(chosen);
        // The opened record must carry the name read from the grid, which ties the row shown to
        // the record behind it after sorting.
        TBaseDataForm* form = LoadedRecordWindow();
        QVERIFY(form);
        QCOMPARE(TUiDriver::Text(form, QStringLiteral("ctName")), current);
    }

    // The find box of the order search matches the status as the column shows it ("Aprovado"), not the name
    // the record stores ("Approved"). The search opens on the approved orders.
    void findMatchesTheOrderStatusAsShown_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("findsAll");
        // Lower-case "aprov" begins "Aprovado" when case is ignored but does not occur in
        // "Approved", while "approved" does not occur in "Aprovado", so each row tells the two
        // texts apart.
        QTest::newRow("the shown name") << "aprov" << true;
        QTest::newRow("the stored name") << "approved" << false;
    }

    void findMatchesTheOrderStatusAsShown()
    {
        QFETCH(QString, typed);
        QFETCH(bool, findsAll);
        // Stays -1 when the find panel can't be found, clicked or typed into; starting at 0 would
        // let the "approved" case pass without any search.
        int listed = -1;
        int found = -1;
        QString status;
        const bool ran = TUiDriver::RunModal(
            [&] { (void)TUiDriver::OpenFromMenu(Main(), QString::fromUtf8("Produção"), "Ordens de produção"); },
            [&](QWidget* ASearch) {
                QWidget* grid = TUiDriver::Find(ASearch, QStringLiteral("grdRecords"));
                if (!Settle([&] {
                        return !qobject_cast<TBaseForm*>(ASearch)->IsLocked() && TUiDriver::GridRowCount(grid) > 0;
                    }))
                    return;
                // Taken before typing, as the find text changes the row count.
                listed = TUiDriver::GridRowCount(grid);
                status = TUiDriver::CellText(grid, 0, QStringLiteral("Status da ordem"));
                auto* dataSetGrid = ASearch->findChild<TDataSetGrid*>();
                if (dataSetGrid && TUiDriver::Click(dataSetGrid->FindPanel()) && TUiDriver::Type(typed))
                    found = TUiDriver::GridRowCount(grid);
                (void)TUiDriver::Click(ASearch, QStringLiteral("btCancel"));
            });
        QVERIFY(ran);
        QVERIFY(listed > 0);
        // With five orders listed, "aprov" must leave five and "approved" none.
        QCOMPARE(found, findsAll ? listed : 0);
        QCOMPARE(status, QStringLiteral("Aprovado"));
    }
};

VW_UI_TEST_MAIN(TListWindowsTest)
#include "tst_list_windows.moc"
