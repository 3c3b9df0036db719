// The dashboard and its blocks against the in-process test server with the demo data: what each block
// asks for, what it shows from scripted and demo replies (the machine-load chart's data, the order-count
// tiles, the cards of running operations with their colours, the greatest-downtime bars, the
// productivity pie with its period rule), what a failed load leaves, and the whole window. Screenshots
// of the window in both skins go to the build tree (screenshots/).
#include "Business.Dashboard.GreatestDowntime.Block.h"
#include "Business.Dashboard.GreatestDowntimeInfo.Block.h"
#include "Business.Dashboard.MachineLoad.Block.h"
#include "Business.Dashboard.MachineLoadInfo.Block.h"
#include "Business.Dashboard.MainForm.h"
#include "Business.Dashboard.ProdOrdQuantifier.Block.h"
#include "Business.Dashboard.ProdOrdQuantifierInfo.Block.h"
#include "Business.Dashboard.Productivity.Block.h"
#include "Business.Dashboard.TimesheetOpened.Block.h"
#include "Business.Dashboard.TimesheetOpenedProductiveInfo.Block.h"
#include "Business.Timesheet.OpenedProductive.Dto.h"
#include "Business.TimesheetDowntime.Greatest.Dto.h"
#include "Controller.Timesheet.h"
#include "TestSupport.UiTestMain.h"
#include "monitoring_fixture.h"
#include "TestSupport.WindowTest.h"
#include "Zo.Dialogs.Exceptions.h"
#include "Zo.Editors.DateTime.h"
#include "Zo.Functions.h"
#include "Zo.Json.Utils.h"
#include "Zo.ResourceUtils.h"
#include "Zo.Skin.Colors.h"
#include "Zo.Skin.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListView>
#include <QLegend>
#include <QLegendMarker>
#include <QLocale>
#include <QPieSeries>
#include <QPieSlice>
#include <QProgressBar>
#include <QToolButton>
#include <QToolTip>
#include <QHelpEvent>
#include <QVBoxLayout>

#ifndef VW_SCREENSHOT_DIR
// Used when the build does not define the directory. Being relative, it is then resolved against
// the directory the test is run from.
#define VW_SCREENSHOT_DIR "screenshots"
#endif

namespace {

// QJsonDocument takes an array or an object, so the kind is chosen here. A value that is neither
// becomes an empty object, because toObject() returns one for it.
QByteArray Json(const QJsonValue& AValue)
{
    return AValue.isArray() ? QJsonDocument(AValue.toArray()).toJson(QJsonDocument::Compact)
                            : QJsonDocument(AValue.toObject()).toJson(QJsonDocument::Compact);
}

// An answer that succeeds with the given JSON as its body. Failures are scripted with
// TScriptedAnswer::Error instead.
TScriptedAnswer Reply(const QJsonValue& AValue) { return {.Status = 200, .Body = Json(AValue)}; }

// Both times are in seconds, while the chart's values are in hours: 36000 available and 9000
// occupied seconds are expected as bars of 10.0 and 2.5.
QJsonObject LoadItem(int AId, const char* AName, int AAvailable, int AOccupied)
{
    return {{"JobTypeId", AId},
            {"JobTypeName", AName},
            {"AvailableTimeInSeconds", AAvailable},
            {"OccupiedTimeInSeconds", AOccupied}};
}

// The dates stay the same whatever the period: 1 May to 29 July 2025 is 90 days with both ends
// counted (31 + 30 + 29). With "ThirtyDays" they therefore do not match the period, which is
// harmless where a test looks at the items alone.
QJsonObject Load(const char* APeriod, const QJsonArray& AItems)
{
    return {{"Period", APeriod}, {"InitialDate", "2025-05-01"}, {"FinalDate", "2025-07-29"}, {"Items", AItems}};
}

// With no setup time and both quantities 1, the expected time of the operation equals
// AExpectedUnitary, so a test can choose the ratio of registered to expected time directly.
// AAvatar takes the raw bytes, which are encoded as base64 here; left out, the field is an empty
// string.
QJsonObject Opened(const char* AFirstName, const char* ANickName, int AExpectedUnitary, int ARegistered,
                   const QByteArray& AAvatar = {})
{
    return {{"EmployeeId", 3},
            {"EmployeeFirstName", AFirstName},
            {"EmployeeLastName", "Souza"},
            {"EmployeeNickName", ANickName},
            {"EmployeeAvatar", QString::fromLatin1(AAvatar.toBase64())},
            {"ProdOrdId", 12},
            {"ProdOrdTitle", QString::fromUtf8("Eixos de transmissão")},
            {"ProdOrdQuantity", 1},
            {"ProdOrdItemId", 51},
            {"ProdOrdItemCode", 1},
            {"ProdOrdItemTitle", "Eixo"},
            {"ProdOrdItemQuantity", 1},
            {"JobResourceId", 1},
            {"JobResourceName", "Torno CNC 01"},
            {"ProdOrdItemOperationSequence", 10},
            {"ExpectedSetupTimeInSeconds", 0},
            {"ExpectedUnitaryTimeInSeconds", AExpectedUnitary},
            {"RegisteredTimeInSeconds", ARegistered}};
}

// Sequence and JobDowntimeId are 1 in every record made here, so the tests tell the reasons apart
// by title and order.
QJsonObject Downtime(const char* ATitle, int ASeconds)
{
    return {{"Sequence", 1}, {"JobDowntimeId", 1}, {"JobDowntimeTitle", ATitle}, {"ElapsedTimeInSeconds", ASeconds}};
}

// The percentage and the seconds are independent: nothing here makes them agree with each other or
// makes the shares of a list add up to 100.
QJsonObject Share(const char* AStatus, double APercent, int ASeconds)
{
    return {{"TimesheetStatus", AStatus}, {"Percent", APercent}, {"ElapsedTimeInSeconds", ASeconds}};
}

// Builds a typed list by writing the rows as JSON text and parsing that text, so the records come
// from the JSON loader and not from fields set by hand. The caller owns the list.
template <class T>
std::unique_ptr<TObjectList<T>> ListOf(const QJsonArray& ARows)
{
    return TJsonUtils::LoadObjectFromUtf8<TObjectList<T>>(Json(ARows));
}

// Joins title and quantity as "title=quantity" in tile order, so that one comparison checks texts,
// pairing and order together.
QStringList TileTexts(const TDashboardProdOrdQuantifierBlock* ABlock)
{
    QStringList texts;
    for (const TDashboardProdOrdQuantifierInfoBlock* tile : ABlock->Tiles())
        texts << tile->Title() + QStringLiteral("=") + tile->Quantity();
    return texts;
}

} // namespace

// A block loads as soon as it is made, so a test scripts the server's answer first, then creates
// the block, waits until it is unlocked and compares what it shows. ScriptNext covers one coming
// request; without a script the test server answers from the demo data. The fixture is started
// once for all tests, while requests, clock, skin and scripts are put back around each one.
class TestDashboard : public TWindowTestBase
{
    Q_OBJECT

    TMonitoringFixture FFixture;
    TTestServer& Server() { return FFixture.Server(); }
    static bool Settle(const std::function<bool()>& ACondition) { return WaitUntil(ACondition, 60000); }

    // A shown panel to put one block in (freed after the test).
    QWidget* Host(int AWidth = 700, int AHeight = 450)
    {
        auto* host = new QWidget();
        host->resize(AWidth, AHeight);
        host->show();
        TrackWindow(host);
        return host;
    }

    // A block made in its own panel, once its first load ended.
    template <class T, typename... TArgs>
    T* Block(TArgs&&... AArgs)
    {
        // Creating the block starts its first load, so an answer meant for that load must be
        // scripted before this call.
        T* block = TBaseFrame::Create<T>(Host(), std::forward<TArgs>(AArgs)...);
        // QVERIFY leaves its function with a plain return, which a function returning a pointer
        // cannot contain, hence the lambda. A wait that runs out marks the test as failed, but the
        // block is still returned and the caller goes on.
        [&] { QVERIFY(Settle([&] { return !block->IsLocked(); })); }();
        return block;
    }

    // Unlocked means that no load is running, which is also true before a load has begun. After a
    // click or a changed selection the tests therefore ask for a second sign as well, such as the
    // number of requests or a handled exception.
    static bool Settled(const TBaseFrame* ABlock) { return !ABlock->IsLocked(); }

    // The mouse moved onto a point of a chart view and left resting there: the view gets its tool-tip event.
    static void HoverAndAskForTheTip(QChartView* AView, const QPoint& APoint)
    {
        // A chart view is a scroll area, so mouse and help events have to go to its viewport and
        // not to the view itself.
        QWidget* viewport = AView->viewport();
        // Starting one pixel away makes the second move a real change of position, even when the
        // mouse already rested on APoint.
        QTest::mouseMove(viewport, APoint + QPoint(1, 1));
        QTest::mouseMove(viewport, APoint);
        // Lets the hover handling run and put up its hint before the tool-tip event arrives.
        QCoreApplication::processEvents();
        // Sent by hand instead of waiting for Qt's tool-tip delay. An unhandled event of this kind
        // could hide or replace the hint, which is what the callers check afterwards.
        QHelpEvent help(QEvent::ToolTip, APoint, viewport->mapToGlobal(APoint));
        QCoreApplication::sendEvent(viewport, &help);
    }

    // What keeps the shown hint from being read, or nothing: its panel is opaque and its text stands out on it.
    static QString UnreadableHint()
    {
        // QTipLabel is private to Qt, so the tool-tip window can be recognised only by its class
        // name among the top-level widgets.
        QWidget* tip = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->inherits("QTipLabel") && widget->isVisible())
                tip = widget;
        if (!tip)
            return QStringLiteral("no hint shows");
        const QImage picture = tip->grab().toImage();
        // The colour that covers the most pixels is taken as the panel. This holds as long as the
        // text covers less of the hint than its background does.
        QHash<QRgb, int> counts;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                ++counts[picture.pixel(x, y)];
        QRgb panel = counts.cbegin().key();
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > counts.value(panel))
                panel = it.key();
        // An alpha below 255 would let whatever lies behind the hint show through, however good
        // the contrast is in the grabbed picture.
        if (qAlpha(panel) < 255)
            return QStringLiteral("the hint's panel is see-through (alpha %1)").arg(qAlpha(panel));
        // The largest difference in lightness between the panel and a single pixel, on QColor's
        // scale of 0 to 255. The strongest pixel counts because the edges of letters are blended
        // with the panel.
        int step = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                step = std::max(step, std::abs(picture.pixelColor(x, y).lightness() - QColor(panel).lightness()));
        // Black text on a panel of lightness 220 differs by 220 and passes; text of lightness 100
        // on a panel of 200 differs by 100 and is reported.
        return step >= 120 ? QString() : QStringLiteral("the hint's text differs by %1 from its panel").arg(step);
    }

    // The open-operations block as the dashboard makes it, once its first load ended.
    TDashboardTimesheetOpenedBlock* OperationsBlock(const QString& ATitle)
    {
        return Block<TDashboardTimesheetOpenedBlock>(
            ATitle,
            []() -> std::unique_ptr<TObjectListBase> { return TTimesheetController::ListCurrentOpenedProductive(); },
            [](TDashboardTimesheetOpenedCard& ACard, const TTimesheetOpenedDto& AInfo) {
                // The loader hands over the list by its base type and the block passes the records
                // on as TTimesheetOpenedDto. The cast to a reference throws std::bad_cast if a
                // record is of another class, so loader and filler must stay a pair.
                TDashboardTimesheetOpenedProductiveInfoBlock::Fill(
                    ACard, dynamic_cast<const TTimesheetOpenedProductiveDto&>(AInfo));
            });
    }

    // The texts of a card as the view paints it, in painting order.
    static std::vector<TDashboardTimesheetOpenedCardDelegate::TPiece>
    Pieces(const TDashboardTimesheetOpenedBlock* ABlock, int ARow)
    {
        const QModelIndex index = ABlock->Cards()->index(ARow);
        // Asks the delegate for the pieces with the view's own rectangle and font. The rectangles
        // are useful only after the view has laid its cards out, so tests that look at pixels call
        // this again on each pass of their wait.
        return TDashboardTimesheetOpenedCardDelegate::Pieces(ABlock->Cards()->Card(ARow),
                                                             ABlock->View()->visualRect(index), ABlock->View()->font());
    }
    static QStringList Texts(const TDashboardTimesheetOpenedBlock* ABlock, int ARow)
    {
        QStringList texts;
        for (const auto& piece : Pieces(ABlock, ARow))
            texts << piece.Text;
        return texts;
    }
    static TDashboardTimesheetOpenedCardDelegate::TPiece RegisteredPiece(const TDashboardTimesheetOpenedBlock* ABlock,
                                                                         int ARow)
    {
        // Relies on the registered time being the last of a card's seven pieces: three lines of
        // description, then "Previsto:" with its time and "Realizado:" with its time. A piece
        // added after it would change what the colour checks look at.
        return Pieces(ABlock, ARow).back();
    }
    // Whether some pixel inside ARect of the picture is (nearly) AColour: text drawn in it is there.
    static bool HasColour(const QImage& APicture, const QRect& ARect, const QColor& AColour)
    {
        // ARect is in logical pixels, the picture in device pixels. At a ratio of 2 a rectangle
        // whose top is 10 is searched from picture row 20. An empty rectangle gives no pixels to
        // visit and so the answer false.
        const qreal ratio = APicture.devicePixelRatio();
        for (int y = int(ARect.top() * ratio); y <= int(ARect.bottom() * ratio) && y < APicture.height(); ++y)
            for (int x = int(ARect.left() * ratio); x <= int(ARect.right() * ratio) && x < APicture.width(); ++x) {
                const QColor pixel = APicture.pixelColor(std::max(x, 0), std::max(y, 0));
                // The three channel differences are added up to allow for smoothed text: 9 off in
                // each channel makes 27 and matches, 10 off in each makes 30 and does not.
                if (std::abs(pixel.red() - AColour.red()) + std::abs(pixel.green() - AColour.green())
                        + std::abs(pixel.blue() - AColour.blue())
                    < 30)
                    return true;
            }
        return false;
    }

    // A productivity block once its job resources and the first one's productivity have loaded.
    TDashboardProductivityBlock* ProductivityBlock()
    {
        auto* block = Block<TDashboardProductivityBlock>();
        [&] {
            // The productivity request follows the loading of the job resources, so an unlocked
            // block alone could mean that only the first of the two loads has ended. The request
            // must have been seen too.
            QVERIFY(Settle(
                [&] { return Settled(block) && !Server().Requests("GET", "/timesheets/jobresources/.*").isEmpty(); }));
        }();
        return block;
    }

private slots:
    void initTestCase() { FFixture.Start(); }
    void cleanupTestCase() { FFixture.Stop(); }

    void init()
    {
        TWindowTestBase::init();
        // Makes the request counts in a test start from zero, whatever the previous test or its
        // windows sent.
        Server().ClearRequests();
        // Friday 4 April 2025: the week runs from Monday 31 March to Sunday 6 April.
        TClock::SetNowFunction([] { return TDateTime::Encode(2025, 4, 4, 9, 15); });
    }

    void cleanup()
    {
        // Qt Test calls this after a failed test as well, so an unused script, a changed skin or a
        // replaced clock does not reach the next one.
        FFixture.Reset();
        TWindowTestBase::cleanup();
    }

    // ---- machine load

    // The block asks for the first period when it is made and for the chosen one when the period changes;
    // the sub-title's day count comes from the period, not from the dates.
    void machineLoadPeriods()
    {
        // Nothing is scripted for the first load, so the server computes the period from its own
        // clock: 4 April to 3 May is 27 + 3 = 30 days with both ends counted.
        auto* block = Block<TDashboardMachineLoadBlock>();
        QCOMPARE(Server().Requests("GET", "/machineload").size(), 1);
        QCOMPARE(Server().Requests("GET", "/machineload").first().RawQuery, QByteArray("period=ThirtyDays"));
        QCOMPARE(block->lbSubTitle()->text(),
                 QString::fromUtf8("Período selecionado de 04/04/2025 até 03/05/2025 (30 dias)"));
        // Demo plant: Montagem, Pintura, Soldagem, Usinagem (the inactive heat treatment is left out).
        QCOMPARE(block->Categories(), (QStringList{"Montagem", "Pintura", "Soldagem", "Usinagem"}));

        // Scripted before the selection changes, because the change itself sends the request.
        // Entry 2 of the list is the period of ninety days.
        Server().ScriptNext("GET", "/machineload", Reply(Load("NinetyDays", {})));
        block->ctPeriod()->setCurrentIndex(2);
        // The count of 2 shows that the new request has gone out; without it the wait could end at
        // once on a block that has not yet begun to load.
        QVERIFY(Settle([&] { return Settled(block) && Server().Requests("GET", "/machineload").size() == 2; }));
        QCOMPARE(Server().Requests("GET", "/machineload").last().RawQuery, QByteArray("period=NinetyDays"));
        QCOMPARE(block->lbSubTitle()->text(),
                 QString::fromUtf8("Período selecionado de 01/05/2025 até 29/07/2025 (90 dias)"));
        // The refresh must repeat the chosen period and not fall back to the first one. The script
        // was used up by the second request, so this one is answered from the demo data.
        block->btnRefresh()->click();
        QVERIFY(Settle([&] { return Settled(block) && Server().Requests("GET", "/machineload").size() == 3; }));
        QCOMPARE(Server().Requests("GET", "/machineload").last().RawQuery, QByteArray("period=NinetyDays"));
    }

    // What the chart and the figures show for a reply.
    void machineLoadChart_data()
    {
        QTest::addColumn<QJsonArray>("items");
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<QList<double>>("available");
        QTest::addColumn<QList<double>>("occupied");
        // The figures stand in the order available, occupied, remaining and occupancy rate, as
        // machineLoadChart() collects them.
        QTest::addColumn<QStringList>("figures");

        // 36000 - 9000 = 27000 seconds remain, which is 07:30:00, and 9000 / 36000 is 25 %.
        QTest::newRow("one job type") << QJsonArray{LoadItem(1, "Usinagem", 36000, 9000)} << QStringList{"Usinagem"}
                                      << QList<double>{10.0} << QList<double>{2.5}
                                      << QStringList{"10:00:00", "02:30:00", "07:30:00", "25,00 %"};
        // With no available time there is nothing to divide by, and the rate must come out as 0,00
        // %.
        QTest::newRow("no items") << QJsonArray{} << QStringList{} << QList<double>{} << QList<double>{}
                                  << QStringList{"00:00:00", "00:00:00", "00:00:00", "0,00 %"};
        // Hours are cut to two decimals, not rounded: 5999 / 3600 = 1.666 gives 1.66. The figures
        // come from the seconds: 5999 + 7200 = 13199 is 03:39:59, and 9000 / 13199 = 68.187 % is
        // cut to 68,18. Montagem has more occupied than available time, and its bar is not capped.
        QTest::newRow("sorted by name, hours cut")
            << QJsonArray{LoadItem(1, "Usinagem", 5999, 0), LoadItem(3, "Montagem", 7200, 9000)}
            << QStringList{"Montagem", "Usinagem"} << QList<double>{2.0, 1.66} << QList<double>{2.5, 0.0}
            << QStringList{"03:39:59", "02:30:00", "01:09:59", "68,18 %"};
        // The second item of a name gets its JobTypeId in brackets to keep its own category. The
        // rate is cut here as well: 1800 / 10800 = 16.666 % shows as 16,66.
        QTest::newRow("same name twice keeps two bars")
            << QJsonArray{LoadItem(2, "Solda", 3600, 1800), LoadItem(5, "Solda", 7200, 0)}
            << QStringList{"Solda", "Solda (5)"} << QList<double>{1.0, 2.0} << QList<double>{0.5, 0.0}
            << QStringList{"03:00:00", "00:30:00", "02:30:00", "16,66 %"};
    }

    void machineLoadChart()
    {
        QFETCH(QJsonArray, items);
        QFETCH(QStringList, categories);
        QFETCH(QList<double>, available);
        QFETCH(QList<double>, occupied);
        QFETCH(QStringList, figures);
        // The script has to be in place first, since Block() starts the load and returns only
        // after it has ended.
        Server().ScriptNext("GET", "/machineload", Reply(Load("ThirtyDays", items)));
        auto* block = Block<TDashboardMachineLoadBlock>();
        QCOMPARE(block->Categories(), categories);
        QCOMPARE(block->AvailableHours(), available);
        QCOMPARE(block->OccupiedHours(), occupied);
        const QStringList shown{block->AvailableTimeInfo()->TimeValue(), block->OccupiedTimeInfo()->TimeValue(),
                                block->RemainingTimeInfo()->TimeValue(), block->OccupancyRateInfo()->TimeValue()};
        QCOMPARE(shown, figures);
        QCOMPARE(block->AvailableTimeInfo()->TimeTitle(), QString::fromUtf8("Horas disponíveis"));
    }

    // The hint of a bar: four lines joined by CR LF; two items of one name keep the first one's hint.
    void machineLoadHints()
    {
        Server().ScriptNext(
            "GET", "/machineload",
            Reply(Load("ThirtyDays", {LoadItem(2, "Solda", 36000, 9000), LoadItem(5, "Solda", 10, 0)})));
        auto* block = Block<TDashboardMachineLoadBlock>();
        const QString first = QString::fromUtf8("Horas disponíveis: 10:00:00\r\nHoras ocupadas: 02:30:00\r\n"
                                                "Horas restantes: 07:30:00\r\nTaxa de ocupação: 25,00 %");
        QCOMPARE(block->HintOf(0), first);
        // The second item has 10 seconds available, so a hint of its own would begin with
        // 00:00:10.
        QCOMPARE(block->HintOf(1), first);
        // There are two bars, so index 2 is past the end, and the answer is an empty text.
        QCOMPARE(block->HintOf(2), QString());
    }

    // The mouse resting on a bar shows its hint, and the hint stays when the view's tool-tip event comes.
    void machineLoadHintOnHover()
    {
        Server().ScriptNext("GET", "/machineload", Reply(Load("ThirtyDays", {LoadItem(2, "Solda", 36000, 9000)})));
        auto* block = Block<TDashboardMachineLoadBlock>();
        QChartView* view = block->grdData();
        // Gives the layout time to run, because the mapping below turns chart values into pixels
        // with the plot area of that moment. The value 5.0 is half the height of the 10-hour bar,
        // so the point lies well inside it.
        QTest::qWait(20);
        // The middle of the first set's bar (two sets share the category: the first one's half is on the left).
        const QPointF bar = view->chart()->mapToPosition(QPointF(-0.125, 5.0));
        // The hint on the chart has plain LF between its lines, where HintOf gives CR LF.
        const QString hint = QString::fromUtf8("Horas disponíveis: 10:00:00\nHoras ocupadas: 02:30:00\n"
                                               "Horas restantes: 07:30:00\nTaxa de ocupação: 25,00 %");
        // The mapped position is in the coordinates of the scene, while the mouse events need
        // those of the view.
        HoverAndAskForTheTip(view, view->mapFromScene(bar));
        QCOMPARE(block->ChartHint(), hint);
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), hint);
        const QString unreadable = UnreadableHint();
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable));
    }

    // A failed load leaves the chart empty and keeps the figures and the sub-title.
    void machineLoadFailure()
    {
        // The first load brings the demo data, so there are categories and figures that the
        // failing refresh can either clear or keep.
        auto* block = Block<TDashboardMachineLoadBlock>();
        const QString subTitle = block->lbSubTitle()->text();
        const QString rate = block->OccupancyRateInfo()->TimeValue();
        QVERIFY(!block->Categories().isEmpty());
        Server().ScriptNext("GET", "/machineload", TScriptedAnswer::Error(500));
        block->btnRefresh()->click();
        // The handled exception shows that the failure has reached the block; being unlocked could
        // also be the state from before the refresh.
        QVERIFY(Settle([&] { return Settled(block) && !TUiTestEnvironment::HandledExceptions().isEmpty(); }));
        QCOMPARE(block->Categories(), QStringList());
        QCOMPARE(block->AvailableHours(), QList<double>());
        // The records behind the chart have to be gone too, not just the bars.
        QCOMPARE(block->cdsData()->RecordCount(), 0);
        QCOMPARE(block->lbSubTitle()->text(), subTitle);
        QCOMPARE(block->OccupancyRateInfo()->TimeValue(), rate);
    }

    // ---- order counts

    void orderCountTiles_data()
    {
        QTest::addColumn<int>("draft");
        QTest::addColumn<int>("approved");
        QTest::addColumn<int>("canceled");
        QTest::addColumn<int>("completed");
        QTest::addColumn<int>("delayed");
        QTest::addColumn<QString>("total");
        // The total counts every order once, in its status: the delayed orders are approved ones.
        QTest::newRow("small counts") << 2 << 3 << 4 << 5 << 1 << "14";
        // 372 + 786 + 431 + 416 = 2005. Adding the 291 delayed orders as well would count them
        // twice and give 2296.
        QTest::newRow("a plant's counts, with delayed orders") << 372 << 786 << 431 << 416 << 291 << "2005";
        // Each count fits 32 bits; their sum does not.
        QTest::newRow("counts at the 32-bit limit")
            << 2147483647 << 2147483647 << 2147483647 << 2147483647 << 2147483647 << "8589934588";
    }

    void orderCountTiles()
    {
        QFETCH(int, draft);
        QFETCH(int, approved);
        QFETCH(int, canceled);
        QFETCH(int, completed);
        QFETCH(int, delayed);
        QFETCH(QString, total);
        Server().ScriptNext("GET", "/productionorders/quantifiers",
                            Reply(QJsonObject{{"DraftCount", draft},
                                              {"ApprovedCount", approved},
                                              {"CanceledCount", canceled},
                                              {"CompletedCount", completed},
                                              {"DelayedCount", delayed}}));
        auto* block = Block<TDashboardProdOrdQuantifierBlock>();
        const QList<TReceivedRequest> requests = Server().Requests("GET", "/productionorders/quantifiers");
        // One load sends one request, and that request carries neither a body nor a query.
        QCOMPARE(requests.size(), 1);
        QVERIFY(requests.first().Body.isEmpty());
        QVERIFY(requests.first().RawQuery.isEmpty());
        // Canceled and completed orders have no tile of their own and show up in the total alone.
        // The order of the tiles is part of what is checked.
        QCOMPARE(TileTexts(block), (QStringList{"Total de OP's=" + total, "OP's aprovadas=" + QString::number(approved),
                                                "OP's em cadastro=" + QString::number(draft),
                                                "OP's atrasadas=" + QString::number(delayed)}));
        // Ties the picture to the position of a tile: tile i has to carry the resource that
        // ImageResourceName gives for i.
        const QList<TDashboardProdOrdQuantifierInfoBlock*> tiles = block->Tiles();
        for (int i = 0; i < tiles.size(); ++i)
            QCOMPARE(tiles[i]->Picture()->property("resourceName").toString(),
                     TDashboardProdOrdQuantifierInfoBlock::ImageResourceName(i));
    }

    void orderCountFailureLeavesNoTiles()
    {
        Server().ScriptNext("GET", "/productionorders/quantifiers", TScriptedAnswer::Error(503));
        auto* block = Block<TDashboardProdOrdQuantifierBlock>();
        // Block() waits for the lock alone, so the handled exception gets its own wait before the
        // tiles are counted.
        QVERIFY(Settle([] { return !TUiTestEnvironment::HandledExceptions().isEmpty(); }));
        QCOMPARE(block->Tiles().size(), 0);
    }

    // ---- operations in progress

    void registeredTimeColour_data()
    {
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("registered");
        QTest::addColumn<QColor>("colour");
        // The ratio is registered to expected time: 950 of 1000 is still green, 960 and exactly
        // 1000 are yellow, and 1010 is red.
        QTest::newRow("96 %") << 1000 << 960 << TSkinMaterialColors::Yellow800();
        QTest::newRow("100 %") << 1000 << 1000 << TSkinMaterialColors::Yellow800();
        QTest::newRow("101 %") << 1000 << 1010 << TSkinMaterialColors::Red800();
        QTest::newRow("95 %") << 1000 << 950 << TSkinMaterialColors::Green800();
        // An expected time of 0 gives no ratio to judge, so the colour is green however much time
        // is registered.
        QTest::newRow("no expected time") << 0 << 500 << TSkinMaterialColors::Green800();
    }

    void registeredTimeColour()
    {
        QFETCH(int, expected);
        QFETCH(int, registered);
        QFETCH(QColor, colour);
        QCOMPARE(TDashboardTimesheetOpenedProductiveInfoBlock::RegisteredTimeColor(expected, registered), colour);
    }

    // The cards of running operations, one per record in list order, with and without the employee's
    // picture; the block asks "/timesheets/openeds/productives" and paints the cards it shows.
    void operationCards()
    {
        // A picture from the program's resources serves as a valid avatar, next to a record
        // without one and a record whose bytes cannot be decoded.
        const QByteArray avatar = TResourceUtils::ReadResource(QStringLiteral("IM_EMPTY_USER_88"));
        // The three records take one colour each: 1010 of 1010 is 100 % and yellow, 1020 of 1000
        // is 102 % and red, 20 of 100 is 20 % and green.
        Server().ScriptNext(
            "GET", "/timesheets/openeds/productives",
            Reply(QJsonArray{Opened("Carlos", "Carlão", 1010, 1010), Opened("Juliana", "", 1000, 1020, avatar),
                             Opened("Pedro", "", 100, 20, "not a picture")}));
        auto* block = OperationsBlock(QString::fromUtf8("Operações em andamento"));
        QCOMPARE(Server().Requests("GET", "/timesheets/openeds/productives").size(), 1);
        QCOMPARE(block->Title(), QString::fromUtf8("Operações em andamento"));
        const TDashboardTimesheetOpenedModel* cards = block->Cards();
        QCOMPARE(cards->rowCount(), 3);
        QCOMPARE(block->EmptyDataLabel(), nullptr);
        // "12/001" is the order's id and the item's code filled up to three digits, and the
        // nickname follows the first name in brackets. 1010 seconds are 16 minutes and 50 seconds.
        QCOMPARE(Texts(block, 0), (QStringList{QString::fromUtf8("12/001 - Eixos de transmissão"),
                                               QString::fromUtf8("Eixo, Operação: 10"),
                                               QString::fromUtf8("Torno CNC 01, Carlos (Carlão)"),
                                               "Previsto:", "00:16:50", "Realizado:", "00:16:50"}));
        QCOMPARE(RegisteredPiece(block, 0).Color, TSkinMaterialColors::Yellow800());
        QCOMPARE(RegisteredPiece(block, 1).Color, TSkinMaterialColors::Red800());
        QCOMPARE(RegisteredPiece(block, 2).Color, TSkinMaterialColors::Green800());
        QVERIFY(RegisteredPiece(block, 0).Font.bold());
        QCOMPARE(block->View()->visualRect(cards->index(0)).height(), 81);
        // Each card shows its registered time in its colour (once the view has laid its cards out).
        QVERIFY(Settle([&] {
            // Picture and pieces are taken anew on each pass, because before the layout the
            // rectangles do not yet match what is painted. A colour that is missing returns false
            // and so leads to another try.
            const QImage shot = block->View()->viewport()->grab().toImage();
            for (int row = 0; row < 3; ++row) {
                const TDashboardTimesheetOpenedCardDelegate::TPiece piece = RegisteredPiece(block, row);
                if (!HasColour(shot, piece.Rect, piece.Color))
                    return false;
            }
            return true;
        }));
        // No picture, or bytes that are no picture: the empty-employee picture, without the round mask.
        const TDashboardTimesheetOpenedCardDelegate* delegate = block->CardDelegate();
        // A null result means that the delegate has no picture of the employee to draw.
        // Undecodable bytes must end the same way as no bytes.
        QVERIFY(delegate->Avatar(cards->Card(0).Avatar).isNull());
        QVERIFY(!delegate->Avatar(cards->Card(1).Avatar).isNull());
        QVERIFY(delegate->Avatar(cards->Card(2).Avatar).isNull());
        QCOMPARE(TDashboardTimesheetOpenedCardDelegate::EmptyAvatarResourceName(),
                 QStringLiteral("IM_EMPTY_EMPLOYEE_88"));
        QCOMPARE(TDashboardTimesheetOpenedCardDelegate::AvatarMaskResourceName(),
                 QStringLiteral("IM_CIRCLE_MASK_WHITE_50"));
    }

    // An order whose expected time passes what 32 bits hold: its card says so, and the other cards show.
    void aCardWhoseExpectedTimeCannotBeComputed()
    {
        QJsonObject large = Opened("Juliana", "", 100, 20);
        // 100 seconds x 60000 x 1000 = 6000000000, well past the 2147483647 that a signed 32-bit
        // number holds.
        large["ProdOrdQuantity"] = 60000;
        large["ProdOrdItemQuantity"] = 1000;
        Server().ScriptNext("GET", "/timesheets/openeds/productives",
                            Reply(QJsonArray{Opened("Carlos", "", 1010, 1010), large}));
        auto* block = OperationsBlock(QStringLiteral("Operações"));
        QCOMPARE(block->Cards()->rowCount(), 2);
        // The overflow of one record must stay on its card; an exception here would mean that it
        // had broken the load of the list.
        QCOMPARE(TUiTestEnvironment::HandledExceptions(), QStringList());
        // mid(3) skips the three description lines and leaves the two captions with their times.
        QCOMPARE(Texts(block, 0).mid(3), (QStringList{"Previsto:", "00:16:50", "Realizado:", "00:16:50"}));
        QCOMPARE(Texts(block, 1).mid(3), (QStringList{"Previsto:", "Excede o limite", "Realizado:", "00:00:20"}));
        // Without an expected time to compare with, the card keeps the green of an operation that
        // is not late.
        QCOMPARE(RegisteredPiece(block, 1).Color, TSkinMaterialColors::Green800());
    }

    // Thousands of running operations: every one is a card, the first ones are painted at once, and the
    // list scrolls to its last card.
    void aLongListOfOperations()
    {
        QJsonArray rows;
        // The registered times run from 0 to 1099 seconds against 1000 expected, so the long list
        // holds cards in all three colours.
        for (int i = 0; i < 5000; ++i)
            rows.append(Opened("Carlos", "", 1000, i % 1100));
        Server().ScriptNext("GET", "/timesheets/openeds/productives", Reply(rows));
        auto* block = OperationsBlock(QStringLiteral("Operações"));
        QCOMPARE(block->Cards()->rowCount(), 5000);
        QListView* view = block->View();
        // The view lays its cards out once, from the event loop, and paints the first ones.
        QVERIFY(Settle([&] {
            // Asked for again on each pass, since the rectangle of the first card is known only
            // after the layout has run.
            const TDashboardTimesheetOpenedCardDelegate::TPiece first = Pieces(block, 0).front();
            return first.Text == QString::fromUtf8("12/001 - Eixos de transmissão")
                   && HasColour(view->viewport()->grab().toImage(), first.Rect, first.Color);
        }));
        // The keys take the list to its end and back.
        const QModelIndex last = block->Cards()->index(4999);
        // The click gives the view the keyboard focus and makes the first card current, so that
        // the keys below reach the list and start from its top.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->visualRect(block->Cards()->index(0)).center());
        QCOMPARE(QApplication::focusWidget(), view);
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        // The whole rectangle of the last card has to lie inside the viewport; a card that is cut
        // off at the edge does not count.
        QVERIFY(Settle([&] { return view->viewport()->rect().contains(view->visualRect(last)); }));
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        QVERIFY(Settle([&] { return view->viewport()->rect().contains(view->visualRect(block->Cards()->index(0))); }));
    }

    // An empty reply shows "<Sem dados para exibir>"; a failed load leaves the list empty (the old cards
    // were removed when it began).
    void operationCardsEmptyAndFailed()
    {
        Server().ScriptNext("GET", "/timesheets/openeds/productives", Reply(QJsonArray{}));
        auto* block = OperationsBlock(QStringLiteral("Operações"));
        // The label exists only while an empty reply is shown. EmptyDataLabel() returns null when
        // there are cards and also after a failed load, as the checks below require.
        QVERIFY(block->EmptyDataLabel());
        QCOMPARE(block->EmptyDataLabel()->text(), QStringLiteral("<Sem dados para exibir>"));
        QVERIFY(!block->EmptyDataLabel()->isEnabled());
        // The text stands in angle brackets, which a label that detects rich text could take for a
        // tag and not show.
        QCOMPARE(block->EmptyDataLabel()->textFormat(), Qt::PlainText);
        QVERIFY(block->EmptyDataLabel()->isVisible());

        QTest::mouseClick(block->btnRefresh(), Qt::LeftButton); // the demo's running production
        // Waiting for the row count as well keeps the check from passing on the state before the
        // click took effect.
        QVERIFY(Settle([&] { return Settled(block) && block->Cards()->rowCount() == 1; }));
        QCOMPARE(block->EmptyDataLabel(), nullptr);
        QVERIFY(block->View()->isVisible());

        Server().ScriptNext("GET", "/timesheets/openeds/productives", TScriptedAnswer::Error(500));
        QTest::mouseClick(block->btnRefresh(), Qt::LeftButton);
        QVERIFY(Settle([&] { return Settled(block) && !TUiTestEnvironment::HandledExceptions().isEmpty(); }));
        // A failure must not look like an answer without data: the list is empty, but the label
        // stays away.
        QCOMPARE(block->Cards()->rowCount(), 0);
        QCOMPARE(block->EmptyDataLabel(), nullptr);
    }

    // ---- greatest downtimes

    void downtimeBarText_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        // Below 60 seconds the text counts seconds, below 3600 minutes, and from there on hours.
        // Whole values have no decimals.
        QTest::newRow("30") << 30 << "30 segs.";
        QTest::newRow("59") << 59 << "59 segs.";
        QTest::newRow("60") << 60 << "1 mins.";
        QTest::newRow("600") << 600 << "10 mins.";
        // The single decimal is cut, not rounded: 3599 / 60 = 59.98 shows as 59,9 and not as 60.
        // In the same way 5399 / 3600 = 1.4997 shows as 1,4.
        QTest::newRow("3599") << 3599 << "59,9 mins.";
        QTest::newRow("3600") << 3600 << "1 hrs.";
        QTest::newRow("5399") << 5399 << "1,4 hrs.";
        QTest::newRow("7200") << 7200 << "2 hrs.";
        // 14400000 / 3600 = 4000. The pt-BR locale would write 4.000 with grouping, which must not
        // appear here.
        QTest::newRow("4000 hours, no grouping") << 14400000 << "4000 hrs.";
    }

    void downtimeBarText()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        TTimesheetDowntimeGreatestDto item;
        item.FElapsedTimeInSeconds = seconds;
        QCOMPARE(TDashboardGreatestDowntimeInfoBlock::ElapsedTimeText(item), text);
    }

    // Every bar is measured against the sum of the listed reasons; the period travels by name with five
    // items.
    void downtimeBars()
    {
        Server().ScriptNext(
            "GET", "/timesheets/downtimes/greatests",
            Reply(QJsonArray{Downtime("Manutenção", 7200), Downtime("Falta de material", 600), Downtime("Setup", 30)}));
        auto* block = Block<TDashboardGreatestDowntimeBlock>();
        const QList<TReceivedRequest> sent = Server().Requests("GET", "/timesheets/downtimes/greatests");
        QCOMPARE(sent.size(), 1);
        // The period is the one the block selects by itself when it is made.
        QCOMPARE(sent.first().QueryValue("period"), QByteArray("CurrentMonth"));
        QCOMPARE(sent.first().QueryValue("topitems"), QByteArray("5"));
        const QList<TDashboardGreatestDowntimeInfoBlock*> bars = block->Bars();
        QCOMPARE(bars.size(), 3);
        QStringList texts;
        for (const TDashboardGreatestDowntimeInfoBlock* bar : bars) {
            // 7200 + 600 + 30 = 7830 is the shared scale. The bars hold plain seconds, so the one
            // for 600 fills about 7.7 % of its width.
            QCOMPARE(bar->Total(), 7830);
            QCOMPARE(bar->pbElapsedTime()->maximum(), 7830);
            texts << bar->lbTitle()->text() + QLatin1Char('=') + bar->pbElapsedTime()->text();
        }
        QCOMPARE(texts, (QStringList{"Manutenção=2 hrs.", "Falta de material=10 mins.", "Setup=30 segs."}));
        QCOMPARE(bars[1]->pbElapsedTime()->value(), 600);

        // Entry 3 of the list is the period of the last ninety days. No script is left, so the
        // demo data answers.
        block->ctPeriod()->setCurrentIndex(3);
        QVERIFY(Settle(
            [&] { return Settled(block) && Server().Requests("GET", "/timesheets/downtimes/greatests").size() == 2; }));
        QCOMPARE(Server().Requests("GET", "/timesheets/downtimes/greatests").last().QueryValue("period"),
                 QByteArray("LastNinetyDays"));
        // The demo's April: the breakdown, the running wait for quality release, the missing material.
        QCOMPARE(block->Bars().size(), 3);
        QCOMPARE(block->Bars().first()->lbTitle()->text(), QString::fromUtf8("Manutenção corretiva"));
    }

    // Reasons whose time is all 0 keep a bar with a maximum of at least 1 (never a busy indicator); an
    // empty reply shows the empty label; a failure leaves the block empty.
    void downtimeEdgeReplies()
    {
        Server().ScriptNext("GET", "/timesheets/downtimes/greatests", Reply(QJsonArray{Downtime("Parada", 0)}));
        auto* block = Block<TDashboardGreatestDowntimeBlock>();
        QCOMPARE(block->Bars().size(), 1);
        QCOMPARE(block->Bars().first()->pbElapsedTime()->maximum(), 1);
        QCOMPARE(block->Bars().first()->pbElapsedTime()->text(), QStringLiteral("0 segs."));

        Server().ScriptNext("GET", "/timesheets/downtimes/greatests", Reply(QJsonArray{}));
        block->btnRefresh()->click();
        // The label is what tells the new state from the old one, since the block may still be
        // unlocked right after the click.
        QVERIFY(Settle([&] { return Settled(block) && block->EmptyDataLabel(); }));
        QCOMPARE(block->Bars().size(), 0);

        Server().ScriptNext("GET", "/timesheets/downtimes/greatests", TScriptedAnswer::Error(500));
        block->btnRefresh()->click();
        QVERIFY(Settle([&] { return Settled(block) && !TUiTestEnvironment::HandledExceptions().isEmpty(); }));
        QCOMPARE(block->Bars().size(), 0);
        // The label from the empty reply before must be gone as well, so that a failure is not
        // shown as an answer without data.
        QCOMPARE(block->EmptyDataLabel(), nullptr);
    }

    // ---- productivity

    // The slices go by status text in ascending order and take their colours by position.
    void productivityPie_data()
    {
        QTest::addColumn<QJsonArray>("records");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QList<QColor>>("fills");
        QTest::addColumn<bool>("shown");

        // The order is that of the shown texts and not that of the reply: "Produzindo" comes
        // before "Sem apontamentos".
        QTest::newRow("production and idle")
            << QJsonArray{Share("Production", 60, 3600), Share("Idle", 40, 2400)}
            << QStringList{"Produzindo", "Sem apontamentos"}
            << QList<QColor>{TSkinMaterialColors::Red600(), TSkinMaterialColors::Green600()} << true;
        // Colours belong to positions and not to statuses. "Produzindo" is red in the row above,
        // where it comes first, and green here, where "Em parada" takes the first place.
        QTest::newRow("all four") << QJsonArray{Share("Idle", 10, 1), Share("Setup", 20, 1), Share("Production", 30, 1),
                                                Share("Downtime", 40, 1)}
                                  << QStringList{"Em parada", "Produzindo", "Sem apontamentos", "Setup"}
                                  << QList<QColor>{TSkinMaterialColors::Red600(), TSkinMaterialColors::Green600(),
                                                   TSkinMaterialColors::Gray600(), TSkinMaterialColors::Yellow600()}
                                  << true;
        // Shares of 0 still make slices and legend entries, but there is nothing to draw, so the
        // chart gives way to the empty label.
        QTest::newRow("no time at all") << QJsonArray{Share("Idle", 0, 0), Share("Production", 0, 0)}
                                        << QStringList{"Produzindo", "Sem apontamentos"}
                                        << QList<QColor>{TSkinMaterialColors::Red600(), TSkinMaterialColors::Green600()}
                                        << false;
    }

    void productivityPie()
    {
        QFETCH(QJsonArray, records);
        QFETCH(QStringList, statuses);
        QFETCH(QList<QColor>, fills);
        QFETCH(bool, shown);
        auto* block = ProductivityBlock();
        // Replaces the pie of the first load. The list is a temporary that is freed at the end of
        // this statement, so the checks below read only what the block itself keeps.
        block->Fill(*ListOf<TTimesheetProductivityDto>(records));
        QStringList categories;
        QStringList legend;
        QList<QColor> colours;
        // The loop pairs markers and slices by index, which relies on the legend listing the
        // markers of the series in the order of its slices.
        const QList<QLegendMarker*> markers = block->cxGrid()->chart()->legend()->markers(block->PieSeries());
        for (int i = 0; i < block->PieSeries()->count(); ++i) {
            const QPieSlice* slice = block->PieSeries()->slices().at(i);
            categories << slice->property("category").toString();
            colours << slice->brush().color();
            legend << markers.at(i)->label();
        }
        QCOMPARE(categories, statuses);
        QCOMPARE(legend, statuses);
        QCOMPARE(colours, fills);
        QCOMPARE(block->IsChartShown(), shown);
        // The label is hidden exactly when the chart is shown. isHidden() asks for the label's own
        // state, independent of whether its parents are on screen.
        QCOMPARE(block->lbEmptyData()->isHidden(), shown);
    }

    // The hint of a slice; two records of one status keep the first one's hint; slice captions are the
    // shares of the drawn total.
    void productivityHints()
    {
        auto* block = ProductivityBlock();
        // The shares add up to 101 on purpose, to tell the percentage of the record from that of
        // the drawn total.
        block->Fill(*ListOf<TTimesheetProductivityDto>(
            {Share("Production", 33.33, 3600), Share("Setup", 66.67, 7261), Share("Setup", 1, 1)}));
        QCOMPARE(block->HintOf("Produzindo"), QStringLiteral("Produzindo\r\nPercentual: 33,33%\r\nHoras: 01:00:00"));
        // The second "Setup" record has 1 % and one second; had it replaced the first, the hint
        // would show those. 7261 seconds are 02:01:01.
        QCOMPARE(block->HintOf("Setup"), QStringLiteral("Setup\r\nPercentual: 66,67%\r\nHoras: 02:01:01"));
        // The caption is computed from the total of the slices, 33.33 / 101 = 33,00 %, while the
        // hint above keeps the 33,33 that the record carries.
        QCOMPARE(block->PieSeries()->slices().first()->label(), QStringLiteral("33,00%"));
        QCOMPARE(block->PieSeries()->slices().first()->borderColor(), TSkinMaterialColors::Red700());
    }

    // The mouse resting on a slice shows its hint, and the hint stays when the view's tool-tip event comes.
    void productivityHintOnHover()
    {
        auto* block = ProductivityBlock();
        block->Fill(*ListOf<TTimesheetProductivityDto>({Share("Production", 100.0, 3600)}));
        QChartView* view = block->cxGrid();
        // Gives the layout time to run, since the plot area read below decides where the mouse
        // goes.
        QTest::qWait(20);
        const QRectF plot = view->chart()->plotArea();
        // A quarter of the plot's smaller side above its centre. A single share of 100 % fills the
        // whole circle, so only the distance from the centre matters and not the direction.
        const QPointF inside(plot.center().x(), plot.center().y() - std::min(plot.width(), plot.height()) / 4.0);
        // A whole percentage is written without decimals, and the lines are joined by plain LF
        // here, where HintOf gives CR LF.
        const QString hint = QStringLiteral("Produzindo\nPercentual: 100%\nHoras: 01:00:00");
        HoverAndAskForTheTip(view, view->mapFromScene(inside));
        QCOMPARE(block->ChartHint(), hint);
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), hint);
        const QString unreadable = UnreadableHint();
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable));
    }

    // The job resources are listed once each; the first one's productivity over this week loads once the
    // list has arrived, with the dates at midnight as ISO text.
    void productivityFirstLoad()
    {
        auto* block = ProductivityBlock();
        const QList<TReceivedRequest> lists = Server().Requests("GET", "/dtos/tjobresourcedto");
        QCOMPARE(lists.size(), 1);
        QStringList names;
        for (int i = 0; i < block->ctJobResource()->count(); ++i)
            names << block->ctJobResource()->itemText(i);
        // Bancada de montagem 01 executes two job types and is listed once.
        QCOMPARE(names, (QStringList{"Torno CNC 01", "Centro de usinagem 02", "Solda MIG 01", "Bancada de montagem 01",
                                     "Cabine de pintura 01", QString::fromUtf8("Forno de têmpera (desativado)")}));
        // The dates come from the clock set in init(): Friday 4 April lies in the week from Monday
        // 31 March to Sunday 6 April.
        QCOMPARE(block->dtInitialDateTime()->date(), QDate(2025, 3, 31));
        QCOMPARE(block->dtFinalDateTime()->date(), QDate(2025, 4, 6));
        const QList<TReceivedRequest> sent = Server().Requests("GET", "/timesheets/jobresources/.*");
        QCOMPARE(sent.size(), 1);
        // The number in the path is the id of the job resource, here that of the first entry in
        // the list.
        QCOMPARE(sent.first().Path, QStringLiteral("/timesheets/jobresources/1/productivity"));
        QCOMPARE(sent.first().QueryValue("InitialDateTime"), QByteArray("2025-03-31T00:00:00.000Z"));
        // The final date travels as the midnight at which 6 April begins, not as the end of that
        // day.
        QCOMPARE(sent.first().QueryValue("FinalDateTime"), QByteArray("2025-04-06T00:00:00.000Z"));
        // The demo lathe worked on 2 April: setup, production and the missing material.
        QVERIFY(block->IsChartShown());
        // One slice for each status: setup, production, the downtime for the missing material, and
        // the time without any entry.
        QCOMPARE(block->PieSeries()->count(), 4);
        QVERIFY(block->HintOf("Em parada").endsWith(QStringLiteral("Horas: 00:40:00")));

        // Choosing another job resource loads it.
        block->ctJobResource()->setCurrentIndex(2);
        // The first load sent one request, so a count of 2 shows that the selection has caused its
        // own.
        QVERIFY(Settle(
            [&] { return Settled(block) && Server().Requests("GET", "/timesheets/jobresources/.*").size() == 2; }));
        QCOMPARE(Server().Requests("GET", "/timesheets/jobresources/.*").last().Path,
                 QStringLiteral("/timesheets/jobresources/3/productivity"));
    }

    // More than 90 whole days between the dates is refused before any request; a reversed period travels
    // as it is.
    void productivityPeriodRule_data()
    {
        QTest::addColumn<QDate>("initial");
        QTest::addColumn<QDate>("final");
        QTest::addColumn<bool>("sent");
        QTest::newRow("a week") << QDate(2025, 3, 31) << QDate(2025, 4, 6) << true;
        // 31 days of January, 28 of February and 31 of March make 90 days up to 1 April, the
        // longest period allowed. One day more is refused.
        QTest::newRow("90 days") << QDate(2025, 1, 1) << QDate(2025, 4, 1) << true;
        QTest::newRow("91 days") << QDate(2025, 1, 1) << QDate(2025, 4, 2) << false;
        // The length is judged without its sign, so swapping the dates does not get round the
        // rule.
        QTest::newRow("91 days backwards") << QDate(2025, 4, 2) << QDate(2025, 1, 1) << false;
        // A reversed period within 90 days is neither refused nor put in order; the dates are sent
        // just as they were given.
        QTest::newRow("ends 10 days before it starts") << QDate(2025, 4, 10) << QDate(2025, 3, 31) << true;
    }

    void productivityPeriodRule()
    {
        QFETCH(QDate, initial);
        QFETCH(QDate, final);
        QFETCH(bool, sent);
        auto* block = ProductivityBlock();
        // Drops the request of the first load, so that the counts below concern LoadData alone.
        Server().ClearRequests();
        if (!sent)
            Server().ScriptNext("GET", "/timesheets/jobresources/.*", TScriptedAnswer::Error(500)); // never used
        bool refused = false;
        // The refusal is thrown straight to the caller of LoadData, so it is caught here and does
        // not pass through the handled exceptions of the test environment.
        try {
            block->LoadData(1, initial, final);
        } catch (const EDialogException& error) {
            refused = true;
            QCOMPARE(error.Message(),
                     QString::fromUtf8("O período de busca não pode exceder 90 dias. Escolha um período menor."));
        }
        QCOMPARE(refused, !sent);
        QVERIFY(Settle([&] { return Settled(block); }));
        if (!sent) {
            // That nothing was sent can be checked only after a stray request has had time to
            // arrive.
            QTest::qWait(100);
            QCOMPARE(Server().Requests("GET", "/timesheets/.*").size(), 0);
            // The scripted error was not used and is removed, so that no later request can receive
            // it.
            Server().ClearScripts();
            return;
        }
        QVERIFY(Settle([&] { return Server().Requests("GET", "/timesheets/jobresources/.*").size() == 1; }));
        const TReceivedRequest request = Server().Requests("GET", "/timesheets/jobresources/.*").first();
        // The expected text is built from the calendar date of the row, so a shift to another day
        // on the way to the server would show.
        QCOMPARE(request.QueryValue("InitialDateTime"), initial.toString("yyyy-MM-dd").toLatin1() + "T00:00:00.000Z");
        QCOMPARE(request.QueryValue("FinalDateTime"), final.toString("yyyy-MM-dd").toLatin1() + "T00:00:00.000Z");
    }

    // Without any job resource the block asks nothing and shows the empty label.
    void productivityWithoutJobResources()
    {
        Server().ScriptNext("GET", "/dtos/tjobresourcedto", Reply(QJsonArray{}));
        auto* block = Block<TDashboardProductivityBlock>();
        QVERIFY(Settle([&] { return Settled(block) && !Server().Requests("GET", "/dtos/tjobresourcedto").isEmpty(); }));
        // Leaves time for a productivity request that should not come; counting at once could miss
        // it.
        QTest::qWait(100);
        QCOMPARE(block->ctJobResource()->count(), 0);
        QCOMPARE(Server().Requests("GET", "/timesheets/.*").size(), 0);
        QVERIFY(!block->IsChartShown());
        QVERIFY(!block->lbEmptyData()->isHidden());
        // Having no job resource is a normal state and must not raise an error.
        QVERIFY(TUiTestEnvironment::HandledExceptions().isEmpty());
    }

    // A failed load keeps the pie that was shown.
    void productivityFailureKeepsThePie()
    {
        auto* block = ProductivityBlock();
        QVERIFY(block->IsChartShown());
        // The count of the demo pie is kept for comparison, because the failed refresh must leave
        // the slices alone, unlike the machine-load chart, which is emptied.
        const int slices = block->PieSeries()->count();
        Server().ScriptNext("GET", "/timesheets/jobresources/.*", TScriptedAnswer::Error(500));
        block->Refresh();
        // The handled exception proves that the failing answer has arrived before the pie is
        // compared.
        QVERIFY(Settle([&] { return Settled(block) && !TUiTestEnvironment::HandledExceptions().isEmpty(); }));
        QCOMPARE(block->PieSeries()->count(), slices);
        QVERIFY(block->IsChartShown());
    }

    // ---- the window

    // Large figures at the window's initial size, in both skins: every figure and time is read back whole
    // from what its label shows (a right-aligned figure that does not fit loses its leading digits).
    void figuresAreShownWhole_data()
    {
        QTest::addColumn<int>("available");
        QTest::addColumn<int>("occupied");
        QTest::addColumn<QStringList>("figures");
        // 5342400 / 3600 = 1484 hours and 1800000 / 3600 = 500, which leaves 984. The rate is 500
        // / 1484 = 33,69 %.
        QTest::newRow("four-digit hours")
            << 5342400 << 1800000 << QStringList{"1484:00:00", "500:00:00", "984:00:00", "33,69 %"};
        // 53498400 seconds are 14860 hours and 40 minutes. These are the widest figures in all
        // three time labels except the remaining one.
        QTest::newRow("five-digit hours")
            << 53498400 << 36000000 << QStringList{"14860:40:00", "10000:00:00", "4860:40:00", "67,29 %"};
        QTest::newRow("five-digit hours, all remaining")
            << 99999000 << 0 << QStringList{"27777:30:00", "00:00:00", "27777:30:00", "0,00 %"};
    }
    void figuresAreShownWhole()
    {
        QFETCH(int, available);
        QFETCH(int, occupied);
        QFETCH(QStringList, figures);
        // Both skins are tried, since a skin may change fonts and margins and with them the room a
        // figure has.
        for (const TSkinNameEnum skin : {TSkinNameEnum::White, TSkinNameEnum::Dark}) {
            TSkin::SetCurrentSkin(skin);
            // The available time is split over two job types, so the figures are sums. Taking the
            // second part as the rest keeps the total exact for odd numbers as well. Both answers
            // are scripted before the window opens, because its blocks load as soon as they are
            // made.
            Server().ScriptNext("GET", "/machineload",
                                Reply(Load("NinetyDays", {LoadItem(1, "Usinagem", available / 2, occupied),
                                                          LoadItem(2, "Montagem", available - available / 2, 0)})));
            // In the first row this is 53424 seconds expected (14:50:24) and 106848 registered
            // (29:40:48), so the card has long times to paint too.
            Server().ScriptNext("GET", "/timesheets/openeds/productives",
                                Reply(QJsonArray{Opened("Carlos", "", available / 100, available / 50)}));
            auto* form = OpenWindow<TDashboardMainForm>();
            QVERIFY(Settle([&] {
                // The pointers are tested first because the window makes its blocks on show, so
                // they may still be null on an early pass.
                return form->MachineLoadBlock() && Settled(form->MachineLoadBlock()) && form->TimesheetOpenedBlock()
                       && Settled(form->TimesheetOpenedBlock());
            }));
            TDashboardMachineLoadBlock* block = form->MachineLoadBlock();
            // Reads the figures from the labels as they appear on screen and not from the block's
            // values, which would be whole even where a label cuts them.
            const auto shownFigures = [&] {
                QStringList shown;
                for (const TDashboardMachineLoadInfoBlock* info :
                     {block->AvailableTimeInfo(), block->OccupiedTimeInfo(), block->RemainingTimeInfo(),
                      block->OccupancyRateInfo()})
                    shown << ShownText(info->ctTimeValue());
                return shown;
            };
            // The layouts settle through the event loop after the figures were set.
            (void)Settle([&] { return shownFigures() == figures; });
            // The result of the wait is dropped so that a figure that never fits is reported here
            // with both lists, not as a bare timeout.
            QCOMPARE(shownFigures(), figures);
            QCOMPARE(ShownText(block->AvailableTimeInfo()->ctTimeTitle()), QString::fromUtf8("Horas disponíveis"));
            // The card's times are painted whole.
            const std::vector<TDashboardTimesheetOpenedCardDelegate::TPiece> pieces =
                Pieces(form->TimesheetOpenedBlock(), 0);
            // Checked before the pieces are taken by index: 4 is the expected time and 6 the
            // registered one.
            QCOMPARE(pieces.size(), std::size_t(7));
            QCOMPARE(pieces[4].Text, SecondsToTimeText(available / 100));
            QCOMPARE(pieces[6].Text, SecondsToTimeText(available / 50));
            form->close();
        }
    }

    // The window makes its five blocks on show; each loads the demo tenant's figures.
    void dashboardWindow()
    {
        QDir().mkpath(VW_SCREENSHOT_DIR);
        for (const auto& [skin, suffix] : {std::pair{TSkinNameEnum::White, "white"}, {TSkinNameEnum::Dark, "dark"}}) {
            TSkin::SetCurrentSkin(skin);
            // The window is opened once per skin, and the requests of the first pass would spoil
            // the counts of the second.
            Server().ClearRequests();
            auto* form = OpenWindow<TDashboardMainForm>();
            form->resize(1400, 860);
            QCOMPARE(form->windowTitle(), QStringLiteral("Dashboard"));
            QVERIFY(form->MachineLoadBlock() && form->ProdOrdQuantifierBlock() && form->TimesheetOpenedBlock()
                    && form->ProductivityBlock() && form->GreatestDowntimeBlock());
            QVERIFY(Settle([&] {
                // The request for the productivity is part of the condition because that block
                // loads twice, first its job resources and then the figures of the first one.
                return Settled(form->MachineLoadBlock()) && Settled(form->ProdOrdQuantifierBlock())
                       && Settled(form->TimesheetOpenedBlock()) && Settled(form->ProductivityBlock())
                       && Settled(form->GreatestDowntimeBlock())
                       && !Server().Requests("GET", "/timesheets/jobresources/.*").isEmpty();
            }));
            // The request may have been seen while its answer was still on the way, so the block
            // is waited for once more.
            QVERIFY(Settle([&] { return Settled(form->ProductivityBlock()); }));
            // Opening the window must ask for the data of each block once; a second request would
            // mean that something loads twice.
            for (const char* path : {"/machineload", "/productionorders/quantifiers", "/timesheets/openeds/productives",
                                     "/timesheets/downtimes/greatests", "/dtos/tjobresourcedto"})
                QCOMPARE(Server().Requests("GET", QLatin1String(path)).size(), 1);
            QCOMPARE(form->ProdOrdQuantifierBlock()->Tiles().size(), 4);
            QCOMPARE(form->TimesheetOpenedBlock()->Cards()->rowCount(), 1);
            QCOMPARE(form->GreatestDowntimeBlock()->Bars().size(), 3);
            QVERIFY(TUiTestEnvironment::HandledExceptions().isEmpty());
            // Gives the charts and layouts time to finish painting before the picture is taken.
            QTest::qWait(100);
            // The files are dashboard_white.png and dashboard_dark.png. A picture that cannot be
            // saved fails the test, which is why the directory is created at the start.
            QVERIFY(form->grab().save(
                QDir(VW_SCREENSHOT_DIR).filePath(QStringLiteral("dashboard_%1.png").arg(QLatin1String(suffix)))));
            form->close();
        }
    }
};

VW_UI_TEST_MAIN(TestDashboard)
#include "tst_dashboard.moc"
