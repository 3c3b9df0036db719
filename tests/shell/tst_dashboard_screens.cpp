// The dashboard opened from the navigation bar on laptop screens and in a narrow main window, in both skins:
// every block's controls, counts, legends and axes lie where the user sees them or can scroll to them, and
// each value-axis label of the machine-load chart stands at the gridline of its value, apart from the others
// and from the axis titles.
#include "Business.Dashboard.MachineLoad.Block.h"
#include "Business.Dashboard.MainForm.h"
#include "Business.Dashboard.ProdOrdQuantifier.Block.h"
#include "Business.Dashboard.ProdOrdQuantifierInfo.Block.h"
#include "Business.Dashboard.Productivity.Block.h"
#include "TestSupport.UiTestMain.h"
#include "Zo.Skin.Colors.h"
#include "Zo.Skin.h"
#include "Zo.Widgets.NavBar.h"
#include "main_window_fixture.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLegend>
#include <QPieSeries>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QValueAxis>

#include <cmath>

namespace {

TScriptedAnswer Reply(const QJsonObject& AObject)
{
    return {.Status = 200, .Body = QJsonDocument(AObject).toJson(QJsonDocument::Compact)};
}

TScriptedAnswer Reply(const QJsonArray& AArray)
{
    return {.Status = 200, .Body = QJsonDocument(AArray).toJson(QJsonDocument::Compact)};
}

QJsonObject MachineLoad(const QJsonArray& AItems)
{
    return {{"Period", "ThirtyDays"}, {"InitialDate", "2025-05-01"}, {"FinalDate", "2025-05-30"}, {"Items", AItems}};
}

QJsonObject LoadItem(int AId, const char* AName, int AAvailable, int AOccupied)
{
    return {{"JobTypeId", AId},
            {"JobTypeName", AName},
            {"AvailableTimeInSeconds", AAvailable},
            {"OccupiedTimeInSeconds", AOccupied}};
}

QJsonObject Share(const char* AStatus, double APercent, int ASeconds)
{
    return {{"TimesheetStatus", AStatus}, {"Percent", APercent}, {"ElapsedTimeInSeconds", ASeconds}};
}

// The part of AControl, in its own coordinates, that its parents up to AUpTo leave (AUpTo's own size
// included); up to its window when AUpTo is null.
QRect ShownPart(const QWidget* AControl, const QWidget* AUpTo = nullptr)
{
    QRect shown = AControl->rect();
    for (const QWidget* parent = AControl->parentWidget(); parent; parent = parent->parentWidget()) {
        shown &= QRect(AControl->mapFrom(parent, QPoint(0, 0)), parent->size());
        if (parent == AUpTo || parent->isWindow())
            break;
    }
    return shown;
}

struct TSceneText
{
    QString Text;
    QRectF Rect;
};

// The texts a chart draws (axis labels and titles, legend entries, slice captions), where it draws them.
QList<TSceneText> SceneTexts(const QChartView* AView)
{
    QList<TSceneText> texts;
    for (const QGraphicsItem* item : AView->scene()->items())
        if (const auto* text = dynamic_cast<const QGraphicsTextItem*>(item); text && text->isVisible())
            if (const QString plain = text->toPlainText(); !plain.isEmpty())
                texts.append({plain, text->sceneBoundingRect()});
    return texts;
}

} // namespace

class TDashboardScreensTest : public TMainWindowTestBase
{
    Q_OBJECT

    // The dashboard opened from the bar of a main window of that size, once its blocks have loaded; AScript
    // sets the server's replies once the dashboard that opens with the main window has come and gone.
    TDashboardMainForm* OpenDashboard(const QSize& AWindow, const std::function<void()>& AScript = {})
    {
        TSystemMainMenu* main = Main();
        if (AScript)
            AScript();
        main->resize(AWindow);
        // The bar opens (or closes) in an animation: the dashboard is looked at once it has its width.
        const TNavBar* bar = main->findChild<TNavBar*>();
        if (!bar || !Settle([bar] {
                return bar->width() == (bar->IsExpanded() ? bar->ExpandedWidth() : bar->CollapsedWidth());
            }))
            return nullptr;
        if (!TUiDriver::OpenFromMenu(main, QStringLiteral("Dashboard")))
            return nullptr;
        TDashboardMainForm* form = nullptr;
        if (!Settle([&] {
                form = ActiveWindow<TDashboardMainForm>();
                return form && form->ProductivityBlock() && TAsyncThread::RunningCount() == 0
                       && !form->ProdOrdQuantifierBlock()->Tiles().isEmpty();
            }))
            return nullptr;
        LaidOut();
        return form;
    }

    // Each level of nested layouts (and each chart) answers a change in an event of its own.
    static void LaidOut()
    {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

    // What of AControl the user cannot see: cut inside the dashboard's content, or outside what the window
    // shows where no scrolling reaches it (with AInView, outside what it shows without scrolling).
    static QString Hidden(const QWidget* AControl, const TDashboardMainForm* AForm, bool AInView)
    {
        const QString name =
            QStringLiteral("%1 %2").arg(QLatin1String(AControl->metaObject()->className()), AControl->objectName());
        const auto* content = AForm->findChild<QWidget*>(QStringLiteral("pnContent"));
        if (!AControl->isVisibleTo(AForm))
            return name + QStringLiteral(" not shown");
        if (ShownPart(AControl, content) != AControl->rect())
            return name + QStringLiteral(" cut in the content");
        const QWidget* viewport = content->parentWidget();
        const bool scrolled = viewport && qobject_cast<const QScrollArea*>(viewport->parentWidget());
        if ((AInView || !scrolled) && ShownPart(AControl) != AControl->rect())
            return name + QStringLiteral(" outside the window");
        return {};
    }

    // A chart's legend has the room it asks for, and its whole is inside the view.
    static QString LegendCut(const QChartView* AView)
    {
        const QLegend* legend = AView->chart()->legend();
        const QRectF shown = legend->sceneBoundingRect();
        // (The mapped rectangle takes a pixel more on each side.)
        if (!QRectF(AView->rect()).adjusted(-1, -1, 1, 1).contains(AView->mapFromScene(shown).boundingRect()))
            return AView->objectName()
                   + QStringLiteral(": the legend lies outside the view (%1,%2 %3x%4 in %5x%6)")
                         .arg(shown.x())
                         .arg(shown.y())
                         .arg(shown.width())
                         .arg(shown.height())
                         .arg(AView->width())
                         .arg(AView->height());
        if (shown.height() + 0.5 < legend->effectiveSizeHint(Qt::PreferredSize).height())
            return AView->objectName()
                   + QStringLiteral(": the legend has %1 of the %2 px it needs")
                         .arg(shown.height())
                         .arg(legend->effectiveSizeHint(Qt::PreferredSize).height());
        return {};
    }

    // Where the value axis draws the gridline of AValue.
    static double GridlineAt(const QChart* AChart, double AValue)
    {
        const auto* axis = qobject_cast<const QValueAxis*>(AChart->axes(Qt::Vertical).first());
        const QRectF plot = AChart->plotArea();
        return plot.bottom() - (AValue - axis->min()) / (axis->max() - axis->min()) * plot.height();
    }

    // What is wrong with the value axis as drawn: a label that is not its gridline's value, two of one
    // text, labels over each other or under a title.
    static QStringList AxisFaults(const QChartView* AView)
    {
        QChart* chart = AView->chart();
        const QRectF plot = chart->plotArea();
        QList<TSceneText> labels;
        QList<TSceneText> titles;
        for (const TSceneText& text : SceneTexts(AView)) {
            if (text.Text == QString::fromUtf8("Tipo de serviço") || text.Text == QStringLiteral("Tempo em horas"))
                titles << text;
            else if (text.Rect.right() <= plot.left() + 1 && text.Rect.bottom() > plot.top() - 20
                     && text.Rect.top() < plot.bottom() + 20)
                labels << text;
        }
        QStringList faults;
        if (labels.size() < 2)
            faults << QStringLiteral("%1 value labels").arg(labels.size());
        const QLocale locale;
        QSet<QString> seen;
        for (const TSceneText& label : labels) {
            bool number = false;
            const double value = locale.toDouble(label.Text, &number);
            const double at = GridlineAt(chart, value);
            if (!number || std::abs(label.Rect.center().y() - at) > 3.0)
                faults << QStringLiteral("label \"%1\" at y %2, its value's gridline at %3")
                              .arg(label.Text)
                              .arg(label.Rect.center().y())
                              .arg(number ? at : -1.0);
            if (seen.contains(label.Text))
                faults << QStringLiteral("label \"%1\" twice").arg(label.Text);
            seen.insert(label.Text);
            for (const TSceneText& other : labels)
                if (&other != &label && other.Rect.intersects(label.Rect) && label.Rect.top() < other.Rect.top())
                    faults << QStringLiteral("labels \"%1\" and \"%2\" overlap").arg(label.Text, other.Text);
            for (const TSceneText& title : titles)
                if (title.Rect.intersects(label.Rect))
                    faults << QStringLiteral("title \"%1\" over label \"%2\"").arg(title.Text, label.Text);
        }
        return faults;
    }

    // The productivity pie brought forward by a click on its tab, where it shares its area in tabs.
    static bool ShowProductivity(TDashboardMainForm* AForm)
    {
        auto* tabs = AForm->findChild<QTabWidget*>(QStringLiteral("tbTimesheetOpenedProductive"));
        if (!tabs)
            return true;
        QTabBar* bar = tabs->tabBar();
        if (!TUiDriver::IsUsable(bar))
            return false;
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(1).center());
        LaidOut();
        return tabs->currentIndex() == 1;
    }

private slots:
    void initTestCase() { InitCase(); }
    void init() { InitTest(); }
    void cleanup()
    {
        CleanupTest();
        TSkin::SetCurrentSkin(TSkinNameEnum::White);
    }

    // The main window maximized on a laptop's screen (less a taskbar and the window's title), the bar
    // collapsed as at login or open: the header rows with their fields and buttons, the counts, the chart
    // with its axis and legend, the pie with its percentages and legend. At 1366 x 768 with the bar
    // collapsed all of it shows; with less room, the rest is reached by scrolling.
    void dashboardOnALaptopScreen_data()
    {
        QTest::addColumn<int>("skin");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("barOpen");
        QTest::addColumn<bool>("inView");
        for (const auto& [skin, name] : {std::pair{TSkinNameEnum::White, "white"}, {TSkinNameEnum::Dark, "dark"}}) {
            QTest::addRow("1366x768 %s", name) << int(skin) << QSize(1366, 698) << false << true;
            QTest::addRow("1366x768 %s, bar open", name) << int(skin) << QSize(1366, 698) << true << false;
            QTest::addRow("1024x768 %s", name) << int(skin) << QSize(1024, 698) << false << false;
            QTest::addRow("1024x768 %s, bar open", name) << int(skin) << QSize(1024, 698) << true << false;
        }
    }
    void dashboardOnALaptopScreen()
    {
        QFETCH(int, skin);
        QFETCH(QSize, window);
        QFETCH(bool, barOpen);
        QFETCH(bool, inView);
        TSkin::SetCurrentSkin(static_cast<TSkinNameEnum>(skin));
        FBarExpanded = barOpen;
        TDashboardMainForm* form = OpenDashboard(window, [this] {
            FServer->ScriptNext("GET", "/timesheets/jobresources/.*/productivity",
                                Reply(QJsonArray{Share("Production", 55.0, 5500), Share("Setup", 25.0, 2500),
                                                 Share("Downtime", 20.0, 2000)}));
        });
        QVERIFY(form);
        QStringList hidden;
        const auto check = [&](const QWidget* AControl) {
            if (const QString fault = Hidden(AControl, form, inView); !fault.isEmpty())
                hidden << fault;
        };
        for (const char* name : {"btnRefresh", "ctPeriod", "ctJobResource", "dtInitialDateTime", "dtFinalDateTime",
                                 "lbQuantity", "lbSubTitle", "lbTitle"})
            for (const QWidget* control : form->findChildren<QWidget*>(QLatin1String(name)))
                if (control->isVisibleTo(form))
                    check(control);
        QChartView* bars = form->MachineLoadBlock()->grdData();
        check(bars);
        hidden << LegendCut(bars) << AxisFaults(bars);
        QVERIFY(ShowProductivity(form));
        QChartView* pie = form->ProductivityBlock()->cxGrid();
        QVERIFY(pie && form->ProductivityBlock()->IsChartShown());
        for (const char* name : {"ctJobResource", "dtInitialDateTime", "dtFinalDateTime", "btnRefresh"})
            check(form->ProductivityBlock()->findChild<QWidget*>(QLatin1String(name)));
        check(pie);
        hidden << LegendCut(pie);
        // Each slice's caption (its share) inside the pie.
        const QRectF plot = pie->chart()->plotArea();
        int captions = 0;
        for (const TSceneText& text : SceneTexts(pie))
            if (text.Text.endsWith(QLatin1Char('%')) && ++captions && !plot.contains(text.Rect))
                hidden << QStringLiteral("the caption %1 outside the pie").arg(text.Text);
        QCOMPARE(captions, 3);
        hidden.removeAll(QString());
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QLatin1Char('\n'))));
    }

    // The main window as narrow as it may be: every count keeps its whole text (reached by scrolling).
    void orderCountsStayWholeInANarrowWindow()
    {
        FBarExpanded = false;
        TDashboardMainForm* form = OpenDashboard(QSize(620, 663), [this] {
            FServer->ScriptNext("GET", "/productionorders/quantifiers",
                                Reply(QJsonObject{{"DraftCount", 130},
                                                  {"ApprovedCount", 215},
                                                  {"CanceledCount", 0},
                                                  {"CompletedCount", 1234222},
                                                  {"DelayedCount", 130}}));
        });
        QVERIFY(form);
        QStringList shown;
        QStringList hidden;
        for (const TDashboardProdOrdQuantifierInfoBlock* tile : form->ProdOrdQuantifierBlock()->Tiles()) {
            const auto* count = tile->findChild<QLabel*>(QStringLiteral("lbQuantity"));
            shown << ShownText(count);
            if (const QString fault = Hidden(count, form, false); !fault.isEmpty())
                hidden << fault;
        }
        QCOMPARE(shown, (QStringList{"1234567", "215", "130", "130"}));
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QLatin1Char('\n'))));
    }

    // On the smaller laptop screen, Tab from the first control of the dashboard through its controls: each
    // one scrolls into view as it takes the focus.
    void tabBringsEachControlIntoView()
    {
        FBarExpanded = false;
        TDashboardMainForm* form = OpenDashboard(QSize(1024, 698));
        QVERIFY(form);
        auto* content = form->findChild<QWidget*>(QStringLiteral("pnContent"));
        QVERIFY(TUiDriver::Click(form->MachineLoadBlock()->ctPeriod()));
        QVERIFY(TUiDriver::Escape()); // the list the click opened
        QStringList reached;
        QStringList hidden;
        for (int tabs = 0; tabs < 40 && content->isAncestorOf(TUiDriver::Focused()); ++tabs) {
            QWidget* focused = TUiDriver::Focused();
            reached << focused->objectName();
            if (ShownPart(focused) != focused->rect())
                hidden << QStringLiteral("%1 %2").arg(QLatin1String(focused->metaObject()->className()),
                                                      focused->objectName());
            QVERIFY(TUiDriver::Tab());
        }
        QVERIFY2(reached.contains(QStringLiteral("btnRefresh")), qPrintable(reached.join(QLatin1Char(' '))));
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QLatin1Char('\n'))));
    }

    // A pie of one status among empty ones is one whole disc: no line from its centre to its rim (the outline
    // of a slice of nothing, or of the whole disc), nothing but its grey and its white caption inside.
    void aPieOfOneStatusIsAWholeDisc()
    {
        FBarExpanded = false;
        TDashboardMainForm* form = OpenDashboard(QSize(1366, 698), [this] {
            FServer->ScriptNext("GET", "/timesheets/jobresources/.*/productivity",
                                Reply(QJsonArray{Share("Downtime", 0.0, 0), Share("Production", 0.0, 0),
                                                 Share("Idle", 100.0, 3600), Share("Setup", 0.0, 0)}));
        });
        QVERIFY(form);
        QVERIFY(ShowProductivity(form));
        QChartView* pie = form->ProductivityBlock()->cxGrid();
        QVERIFY(form->ProductivityBlock()->IsChartShown());
        const QImage picture = pie->grab().toImage();
        const QRectF plot = pie->chart()->plotArea();
        const QPointF centre = pie->mapFromScene(plot.center());
        // The disc takes 70 % of the plot's smaller side; its rim's antialiasing is left out.
        const double radius = 0.35 * std::min(plot.width(), plot.height()) - 3.0;
        const int fill = TSkinMaterialColors::Gray600().lightness();
        int strays = 0;
        const qreal ratio = picture.devicePixelRatio();
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                if (std::hypot(x / ratio - centre.x(), y / ratio - centre.y()) > radius)
                    continue;
                const QColor pixel = picture.pixelColor(x, y);
                if (pixel.hslSaturation() > 40 || pixel.lightness() < fill - 12)
                    ++strays;
            }
        QCOMPARE(strays, 0);
    }

    // The value axis over replies of every scale, on the smaller laptop screen: each label is its gridline's
    // value, the labels differ and stand apart, and the titles are clear of them.
    void machineLoadAxisReadsItsGridlines_data()
    {
        QTest::addColumn<QJsonArray>("items");
        QTest::newRow("no items") << QJsonArray{};
        QTest::newRow("half an hour") << QJsonArray{LoadItem(1, "Usinagem", 1800, 900)};
        QTest::newRow("three hours") << QJsonArray{LoadItem(1, "Usinagem", 10800, 3600),
                                                   LoadItem(2, "Pintura", 7200, 0)};
        QTest::newRow("a plant's hours") << QJsonArray{LoadItem(1, "Usinagem", 2592000, 1296000),
                                                       LoadItem(2, "Montagem", 1296000, 864000),
                                                       LoadItem(3, "Pintura", 648000, 36000)};
        QTest::newRow("five-digit hours") << QJsonArray{LoadItem(1, "Usinagem", 53498400, 36000000)};
    }
    void machineLoadAxisReadsItsGridlines()
    {
        QFETCH(QJsonArray, items);
        FBarExpanded = false;
        TDashboardMainForm* form = OpenDashboard(
            QSize(1024, 698), [&] { FServer->ScriptNext("GET", "/machineload", Reply(MachineLoad(items))); });
        QVERIFY(form);
        const QStringList faults = AxisFaults(form->MachineLoadBlock()->grdData());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

VW_UI_TEST_MAIN(TDashboardScreensTest)
#include "tst_dashboard_screens.moc"
