// The grid of the lists as a user searches and orders it: the find panel over many rows, typed into as
// a user types, and the header clicked.
#include "Base.DataSetGrid.h"
#include "Base.Form.h"
#include "TestSupport.UiDriver.h"
#include "TestSupport.UiTestMain.h"
#include "TestSupport.WindowTest.h"
#include "Zo.DataSet.h"
#include "Zo.DateTime.h"

#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QVBoxLayout>

namespace {

class TListForm : public TBaseForm
{
public:
    VW_CLASS_NAME("TListForm")
};

// Names without digits, so that a number typed can only be found in the numbers' column: row i is one of
// five first words and a second word that spells i in letters.
QString RowName(int ARow)
{
    static const QStringList first{QString::fromUtf8("Assunção"), QStringLiteral("Borges"), QStringLiteral("Cobre"),
                                   QStringLiteral("Dantas"), QStringLiteral("Estanho")};
    QString letters;
    for (int rest = ARow; letters.isEmpty() || rest > 0; rest /= 26)
        letters.prepend(QLatin1Char(char('a' + rest % 26)));
    return first.at(ARow % first.size()) + QLatin1Char(' ') + letters;
}

} // namespace

class TListGridTest : public TWindowTestBase
{
    Q_OBJECT

    static constexpr int Rows = 20000;

    // A window with a grid over Rows partners: the hidden Id (from 1), the name and the document.
    TDataSetGrid* OpenGrid(bool ASortable = false)
    {
        auto* form = OpenWindow<TListForm>();
        auto* rows = new TDataSet(form);
        rows->AddFieldDef(QStringLiteral("Id"), ftInteger);
        rows->AddFieldDef(QStringLiteral("Name"), ftString, 60);
        rows->AddFieldDef(QStringLiteral("Document"), ftString, 20);
        rows->CreateDataSet();
        for (int row = 0; row < Rows; ++row) {
            rows->Append();
            rows->FieldByName(QStringLiteral("Id")).SetAsInteger(row + 1);
            rows->FieldByName(QStringLiteral("Name")).SetAsString(RowName(row));
            rows->FieldByName(QStringLiteral("Document")).SetAsString(QStringLiteral("CNPJ"));
            rows->Post();
        }
        rows->First();
        TDataSetGridOptions options;
        options.ReadOnly = true;
        options.Sortable = ASortable;
        auto* grid = new TDataSetGrid(
            rows,
            TDataSetGrid::FieldColumns({QStringLiteral("Id"), QStringLiteral("Name"), QStringLiteral("Document")}),
            options, form);
        grid->SetColumnHidden(QStringLiteral("Id"));
        auto* layout = form->layout() ? form->layout() : new QVBoxLayout(form);
        layout->addWidget(grid);
        form->resize(600, 400);
        grid->show();
        (void)QTest::qWaitForWindowExposed(form);
        return grid;
    }

    static int NamesContaining(const QString& AText)
    {
        int count = 0;
        for (int row = 0; row < Rows; ++row)
            count += RowName(row).contains(AText, Qt::CaseInsensitive) ? 1 : 0;
        return count;
    }

private slots:
    // Keys typed quickly all show in the panel at once; the rows are filtered once, when the typing pauses.
    // Enter filters at once; emptying the panel shows every row at once.
    void findWaitsForThePauseInTyping()
    {
        TDataSetGrid* grid = OpenGrid();
        QSignalSpy applied(grid->Proxy(), &TDataSetGridProxy::FindTextApplied);
        QVERIFY(TUiDriver::Click(grid->FindPanel()));
        QVERIFY(TUiDriver::TypeQuickly(QStringLiteral("Assun")));
        QCOMPARE(grid->FindPanel()->text(), QStringLiteral("Assun"));
        QCOMPARE(applied.count(), 0);
        QCOMPARE(grid->Proxy()->rowCount(), Rows);
        QVERIFY(grid->FindPending());

        QTRY_COMPARE_WITH_TIMEOUT(applied.count(), 1, 20000);
        QVERIFY(!grid->FindPending());
        QCOMPARE(applied.first().first().toString(), QStringLiteral("Assun"));
        QCOMPARE(grid->Proxy()->rowCount(), Rows / 5);
        QCOMPARE(grid->NavigatorInfo()->text(), QStringLiteral("Registro 1 de %1").arg(Rows / 5));

        QVERIFY(TUiDriver::TypeQuickly(QString::fromUtf8("ção ab")));
        QVERIFY(TUiDriver::Enter());
        QCOMPARE(applied.count(), 2);
        QVERIFY(!grid->FindPending());
        QCOMPARE(grid->Proxy()->rowCount(), NamesContaining(QString::fromUtf8("Assunção ab")));

        QVERIFY(TUiDriver::Press(Qt::Key_A, Qt::ControlModifier));
        QVERIFY(TUiDriver::Press(Qt::Key_Backspace));
        QCOMPARE(applied.count(), 3);
        QCOMPARE(grid->Proxy()->rowCount(), Rows);
    }

    // Only the columns shown are searched, case ignored: a hidden Id typed finds nothing until it is shown.
    void findSearchesTheShownColumnsOnly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("idShown");
        QTest::addColumn<int>("found");
        QTest::newRow("hidden id") << "4999" << false << 0;
        QTest::newRow("id shown") << "4999" << true << 2; // 4999 and 14999
        QTest::newRow("name, case ignored") << QString::fromUtf8("aSSUNÇÃO") << false << Rows / 5;
        QTest::newRow("text of no row") << "CNPJ 1" << false << 0;
        QTest::newRow("a text is no pattern") << "b.*" << false << 0;
    }

    void findSearchesTheShownColumnsOnly()
    {
        QFETCH(QString, typed);
        QFETCH(bool, idShown);
        QFETCH(int, found);
        TDataSetGrid* grid = OpenGrid();
        if (idShown)
            grid->SetColumnHidden(QStringLiteral("Id"), false);
        QVERIFY(TUiDriver::Click(grid->FindPanel()));
        QVERIFY(TUiDriver::Type(typed));
        QCOMPARE(grid->Proxy()->rowCount(), found);
        // Hiding the column again takes its texts out of the search at once.
        if (idShown) {
            grid->SetColumnHidden(QStringLiteral("Id"));
            QCOMPARE(grid->Proxy()->rowCount(), 0);
        }
    }

    // The row numbers at the rows' left count the rows as the list shows them, after a find as after a sort.
    void rowsAreNumberedAsShown()
    {
        TDataSetGrid* grid = OpenGrid(true);
        const auto numbers = [grid] {
            QStringList result;
            QAbstractItemModel* shown = grid->View()->model();
            for (int row = 0; row < 3; ++row)
                result.append(shown->headerData(row, Qt::Vertical).toString());
            return result;
        };
        QVERIFY(TUiDriver::Click(grid->FindPanel()));
        QVERIFY(TUiDriver::Type(QStringLiteral("Borges")));
        QCOMPARE(numbers(), (QStringList{"1", "2", "3"}));
        QVERIFY(TUiDriver::ClickHeader(grid, QStringLiteral("Name")));
        QVERIFY(TUiDriver::ClickHeader(grid, QStringLiteral("Name")));
        QCOMPARE(numbers(), (QStringList{"1", "2", "3"}));
    }

    // Rows changed, added and removed after the rows were searched once are searched by what they hold now.
    void findFollowsRowsChangedAfterTheLoad()
    {
        TDataSetGrid* grid = OpenGrid();
        TDataSet* rows = grid->DataSet();
        QVERIFY(TUiDriver::Click(grid->FindPanel()));
        QVERIFY(TUiDriver::Type(QStringLiteral("Borges")));
        QCOMPARE(grid->Proxy()->rowCount(), Rows / 5);

        // Row 3 ("Dantas d") renamed; the first row ("Assunção a") removed, every row after it moving up one
        // place; a row added at the end.
        rows->SetRecNo(4);
        rows->Edit();
        rows->FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Borges renomeado"));
        rows->Post();
        rows->First();
        rows->Delete();
        rows->Append();
        rows->FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Borges novo"));
        rows->Post();
        QCOMPARE(grid->Proxy()->rowCount(), Rows / 5 + 2);

        const auto find = [](const QString& AText) {
            return TUiDriver::Press(Qt::Key_A, Qt::ControlModifier) && TUiDriver::Type(AText);
        };
        QVERIFY(find(QStringLiteral("Dantas d")));
        QCOMPARE(grid->Proxy()->rowCount(), NamesContaining(QStringLiteral("Dantas d")) - 1);
        QVERIFY(find(QString::fromUtf8("Assunção a")));
        QCOMPARE(grid->Proxy()->rowCount(), 0);
        QVERIFY(find(QStringLiteral("Borges b")));
        const QStringList shown = TUiDriver::ColumnTexts(grid, QStringLiteral("Name"));
        QCOMPARE(shown.size(), NamesContaining(QStringLiteral("Borges b")));
        for (const QString& name : shown)
            QVERIFY2(name.startsWith(QStringLiteral("Borges b")), qPrintable(name));
    }

    // A header click orders the rows by the column's values, ascending, then descending, with the indicator:
    // texts by the Portuguese collation without case, numbers and dates as such, empty values first.
    void headerClickSortsByValue_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QStringList>("ascending");
        const QVariant null;
        QTest::newRow("texts") << int(ftString) << QVariantList{"Estanho",
                                                                QString::fromUtf8("Çaraí"),
                                                                QString::fromUtf8("abc minúsculo"),
                                                                QString::fromUtf8("Élan"),
                                                                "Cobre",
                                                                QString::fromUtf8("Ágil")}
                               << QStringList{QString::fromUtf8("abc minúsculo"), QString::fromUtf8("Ágil"),
                                              QString::fromUtf8("Çaraí"),         "Cobre",
                                              QString::fromUtf8("Élan"),          "Estanho"};
        QTest::newRow("digits within texts")
            << int(ftString) << QVariantList{"OP 10", "OP 9", "op 100"} << QStringList{"OP 9", "OP 10", "op 100"};
        QTest::newRow("whole numbers") << int(ftInteger) << QVariantList{10, 9, null, 100, -1}
                                       << QStringList{"", "-1", "9", "10", "100"};
        QTest::newRow("decimals") << int(ftFloat) << QVariantList{2.5, 10.25, 2.25}
                                  << QStringList{"2.25", "2.5", "10.25"};
        QTest::newRow("dates") << int(ftDate)
                               << QVariantList{QVariant::fromValue(TDate::FromQDate(QDate(2024, 1, 10))), null,
                                               QVariant::fromValue(TDate::FromQDate(QDate(2023, 12, 31))),
                                               QVariant::fromValue(TDate::FromQDate(QDate(2024, 1, 9)))}
                               << QStringList{"", "2023-12-31", "2024-01-09", "2024-01-10"};
    }

    void headerClickSortsByValue()
    {
        QFETCH(int, type);
        QFETCH(QVariantList, values);
        QFETCH(QStringList, ascending);
        auto* form = OpenWindow<TListForm>();
        auto* rows = new TDataSet(form);
        rows->AddFieldDef(QStringLiteral("Value"), TFieldType(type), type == ftString ? 40 : 0);
        rows->AddFieldDef(QStringLiteral("Key"), ftString, 40);
        rows->CreateDataSet();
        // The key names each row the same way whatever the field shows.
        const auto key = [](const QVariant& AValue) {
            if (AValue.metaType() == QMetaType::fromType<TDate>())
                return AValue.value<TDate>().ToText();
            return AValue.isValid() ? AValue.toString() : QString();
        };
        for (const QVariant& value : values) {
            rows->Append();
            if (value.isValid())
                rows->FieldByName(QStringLiteral("Value")).SetValue(value);
            rows->FieldByName(QStringLiteral("Key")).SetAsString(key(value));
            rows->Post();
        }
        TDataSetGridOptions options;
        options.ReadOnly = true;
        options.Sortable = true;
        auto* grid = new TDataSetGrid(
            rows, TDataSetGrid::FieldColumns({QStringLiteral("Value"), QStringLiteral("Key")}), options, form);
        auto* layout = form->layout() ? form->layout() : new QVBoxLayout(form);
        layout->addWidget(grid);
        grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QHeaderView* header = grid->View()->horizontalHeader();

        QVERIFY(TUiDriver::ClickHeader(grid, QStringLiteral("Value")));
        QCOMPARE(TUiDriver::ColumnTexts(grid, QStringLiteral("Key")), ascending);
        QCOMPARE(header->sortIndicatorSection(), 0);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        QVERIFY(header->isSortIndicatorShown());

        QVERIFY(TUiDriver::ClickHeader(grid, QStringLiteral("Value")));
        QStringList descending = ascending;
        std::reverse(descending.begin(), descending.end());
        QCOMPARE(TUiDriver::ColumnTexts(grid, QStringLiteral("Key")), descending);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    // After a header click the current row, the one Enter opens, stays in sight where the order put it.
    void headerClickKeepsTheCurrentRowInSight()
    {
        TDataSetGrid* grid = OpenGrid(true);
        QTableView* view = grid->View();
        const QString current = view->currentIndex().siblingAtColumn(1).data().toString();
        QCOMPARE(current, RowName(0));
        for (int click = 0; click < 2; ++click) {
            QVERIFY(TUiDriver::ClickHeader(grid, QStringLiteral("Name")));
            QCOMPARE(view->currentIndex().siblingAtColumn(1).data().toString(), current);
            const QModelIndex name = view->currentIndex().siblingAtColumn(1);
            QTRY_VERIFY_WITH_TIMEOUT(view->viewport()->rect().intersects(view->visualRect(name)), 20000);
        }
        QVERIFY(view->currentIndex().row() > Rows / 2);
    }

    // A grid whose rows keep their order leaves header clicks alone.
    void headerClickKeepsAFixedOrder()
    {
        auto* form = OpenWindow<TListForm>();
        auto* rows = new TDataSet(form);
        rows->AddFieldDef(QStringLiteral("Name"), ftString, 20);
        rows->CreateDataSet();
        for (const char* name : {"b", "c", "a"}) {
            rows->Append();
            rows->FieldByName(QStringLiteral("Name")).SetAsString(QString::fromLatin1(name));
            rows->Post();
        }
        auto* grid = new TDataSetGrid(rows, TDataSetGrid::FieldColumns({QStringLiteral("Name")}), form);
        auto* layout = form->layout() ? form->layout() : new QVBoxLayout(form);
        layout->addWidget(grid);
        grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QVERIFY(TUiDriver::ClickHeader(grid, QStringLiteral("Name")));
        QCOMPARE(TUiDriver::ColumnTexts(grid, QStringLiteral("Name")), QStringList({"b", "c", "a"}));
    }
};

VW_UI_TEST_MAIN(TListGridTest)
#include "tst_list_grid.moc"
