#include "Zo.DataSet.Utils.h"

#include <QTest>

#include <memory>

namespace {

// Orders -> items, each item with a calculated total that raises while Fail is set (a computation whose
// result cannot be had), and a view of each dataset that reads the total when told to refresh.
struct TRefreshFixture
{
    TDataSet Orders;
    TDataSet Items;
    bool Fail = false;
    int OrderRefreshes = 0;
    int ItemRefreshes = 0;

    TRefreshFixture()
    {
        AddLabelledField(&Orders, "Id", ftInteger, 0, "Nº da ordem");
        AddLabelledField(&Orders, "Items", ftDataSet);
        Orders.CreateDataSet();
        AddLabelledField(&Items, "Quantity", ftInteger, 0, "Quantidade");
        AddLabelledField(&Items, "Total", ftInteger, 0, "Total", fkCalculated);
        Items.SetDataSetField(&Orders.FieldByName(QStringLiteral("Items")));
        Items.CreateDataSet();
        Items.OnCalcFields = [this](TDataSet& AItems) {
            if (Fail)
                throw Exception(QStringLiteral("Integer overflow"));
            AItems.FieldByName(QStringLiteral("Total"))
                .SetAsInteger(AItems.FieldByName(QStringLiteral("Quantity")).AsInteger() * 2);
        };
        Orders.Append();
        Orders.FieldByName(QStringLiteral("Id")).SetAsInteger(1);
        Orders.Post();
        Items.Append();
        Items.FieldByName(QStringLiteral("Quantity")).SetAsInteger(3);
        Items.Post();
        QObject::connect(&Orders, &TDataSet::DataSetChanged, &Orders, [this] { ++OrderRefreshes; });
        QObject::connect(&Items, &TDataSet::DataSetChanged, &Items, [this] {
            ++ItemRefreshes;
            (void)Items.FieldByName(QStringLiteral("Total")).AsInteger();
        });
    }
};

QStringList GRouted;

void RecordRouted(const std::exception_ptr& AError)
{
    try {
        std::rethrow_exception(AError);
    } catch (const Exception& e) {
        GRouted << e.Message();
    }
}

} // namespace

class TestDataSetUtils : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        GRouted.clear();
        TDataSetControlsOff::SetErrorHandler(&RecordRouted);
    }
    void cleanup() { TDataSetControlsOff::SetErrorHandler(nullptr); }

    void labelledFieldsCarryNameTypeSizeLabelAndKind()
    {
        const TFieldDef def = LabelledFieldDef("Title", ftString, 100, "Título", fkData);
        QCOMPARE(def.Name, QStringLiteral("Title"));
        QCOMPARE(def.DataType, ftString);
        QCOMPARE(def.Size, 100);
        QCOMPARE(def.DisplayLabel, QString::fromUtf8("Título"));
        QVERIFY(def.Visible);
        QVERIFY(!HiddenFieldDef(def).Visible);
        TRefreshFixture f;
        QCOMPARE(f.Items.FieldByName(QStringLiteral("Total")).FieldKind(), fkCalculated);
        QCOMPARE(f.Items.FieldByName(QStringLiteral("Quantity")).DisplayLabel(), QStringLiteral("Quantidade"));
    }

    // However the scope ends, every dataset of it has its controls on again and a view refreshes once; an
    // error of the refresh never leaves the destructor (it would end the program) and reaches the handler;
    // an error that leaves the scope travels on unchanged.
    void theScopeEndsWithControlsOnAndTheRefreshErrorRouted_data()
    {
        QTest::addColumn<bool>("withNested");
        QTest::addColumn<bool>("refreshFails");
        QTest::addColumn<bool>("scopeRaises");

        QTest::newRow("refresh fine") << true << false << false;
        QTest::newRow("refresh fails") << true << true << false;
        QTest::newRow("refresh fails while the scope's error travels") << true << true << true;
        QTest::newRow("scope's error, refresh fine") << true << false << true;
        QTest::newRow("nested dataset alone, refresh fails") << false << true << false;
        QTest::newRow("nested dataset alone, both fail") << false << true << true;
    }
    void theScopeEndsWithControlsOnAndTheRefreshErrorRouted()
    {
        QFETCH(bool, withNested);
        QFETCH(bool, refreshFails);
        QFETCH(bool, scopeRaises);
        TRefreshFixture f;
        QString travelled;
        try {
            const auto off = withNested
                                 ? std::make_unique<TDataSetControlsOff>(&f.Orders, TDataSetControlsOff::WithNested)
                                 : std::make_unique<TDataSetControlsOff>(&f.Items);
            QVERIFY(f.Items.ControlsDisabled());
            QCOMPARE(f.Orders.ControlsDisabled(), withNested);
            f.Items.Edit();
            f.Items.FieldByName(QStringLiteral("Quantity")).SetAsInteger(4);
            f.Items.Post();
            f.Fail = refreshFails;
            if (scopeRaises)
                throw Exception(QStringLiteral("Save failed"));
        } catch (const Exception& e) {
            travelled = e.Message();
        }
        QCOMPARE(travelled, scopeRaises ? QStringLiteral("Save failed") : QString());
        QVERIFY(!f.Items.ControlsDisabled());
        QVERIFY(!f.Orders.ControlsDisabled());
        QCOMPARE(f.ItemRefreshes, 1);
        QCOMPARE(f.OrderRefreshes, withNested ? 1 : 0);
        QCOMPARE(GRouted, refreshFails ? QStringList{QStringLiteral("Integer overflow")} : QStringList{});
        f.Fail = false;
        QCOMPARE(f.Items.FieldByName(QStringLiteral("Total")).AsInteger(), 8);
    }

    // The nested datasets turned off are those of the scope's start; one destroyed inside the scope is
    // left alone at its end, and an unbalanced count never reaches the others.
    void nestedDataSetsAreThoseOfTheStart()
    {
        TRefreshFixture f;
        auto late = std::make_unique<TDataSet>();
        {
            const TDataSetControlsOff off(&f.Orders, TDataSetControlsOff::WithNested);
            late->AddFieldDef(QStringLiteral("Id"), ftInteger);
            late->AddFieldDef(QStringLiteral("Lines"), ftDataSet);
            late->CreateDataSet();
            auto gone = std::make_unique<TDataSet>();
            const TDataSetControlsOff inner({gone.get(), late.get()});
            gone.reset();
            QVERIFY(late->ControlsDisabled());
        }
        QVERIFY(!late->ControlsDisabled());
        QVERIFY(!f.Orders.ControlsDisabled());
        QVERIFY(!f.Items.ControlsDisabled());
    }

    // Without a handler the error is written to the log; nothing raises.
    void withoutAHandlerTheErrorIsLogged()
    {
        TDataSetControlsOff::SetErrorHandler(nullptr);
        TRefreshFixture f;
        QTest::ignoreMessage(QtCriticalMsg, "Turning a dataset's controls on raised: Integer overflow");
        {
            const TDataSetControlsOff off(&f.Items);
            f.Fail = true;
        }
        QVERIFY(!f.Items.ControlsDisabled());
    }
};

QTEST_GUILESS_MAIN(TestDataSetUtils)
#include "tst_dataset_utils.moc"
