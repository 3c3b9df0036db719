// The windows of the navigation bar as they open in the main window on a 1920 x 1080 screen (1152 x 864,
// the bar collapsed), in both skins: every caption, group title, button text and tab text shows whole.
// What a control shows is measured against the part of it that its window shows (a parent cuts it).
#include "Base.BandedHeader.h"
#include "TestSupport.UiTestMain.h"
#include "Zo.Skin.h"
#include "main_window_fixture.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>

namespace {

// The rectangle of AControl, in its own coordinates, that is left after every parent cut it (up to its
// window: a tab of the main window is cut by the tabbed area).
QRect ShownPart(const QWidget* AControl)
{
    // Each parent's rectangle is moved into the control's coordinates and intersected with what is
    // left. A control 100 px wide at x = 60 in a parent 120 px wide sees that parent from -60 to
    // 59, so 60 px of it remain. The window itself still cuts before the loop ends.
    QRect shown = AControl->rect();
    for (const QWidget* parent = AControl->parentWidget(); parent; parent = parent->parentWidget()) {
        shown &= QRect(AControl->mapFrom(parent, QPoint(0, 0)), parent->size());
        if (parent->isWindow())
            break;
    }
    return shown;
}

// Whether the control lies inside a scrolled area (its text is reached by scrolling, not cut).
bool InScrolledArea(const QWidget* AControl, const QWidget* ARoot)
{
    // The walk must stop at ARoot. QMdiArea is itself a QAbstractScrollArea, so going further up
    // would count every control of a tab as scrolled, and nothing in it would be measured.
    for (const QWidget* parent = AControl->parentWidget(); parent && parent != ARoot; parent = parent->parentWidget())
        if (qobject_cast<const QScrollArea*>(parent) || qobject_cast<const QAbstractScrollArea*>(parent))
            return true;
    return false;
}

// Whether the control lies on a strip that follows a grid's horizontal scroll (its bands, its footer): such
// a strip shows the part of it that the grid is scrolled to, so only the control's own width can cut it.
bool FollowsAScroll(const QWidget* AControl, const QWidget* ARoot)
{
    // The classes are matched by their meta-object names, so a strip is recognised without its
    // type being known here.
    for (const QWidget* parent = AControl->parentWidget(); parent && parent != ARoot; parent = parent->parentWidget())
        if (parent->inherits("TBandedHeader") || parent->inherits("TGridFooter"))
            return true;
    return false;
}

int TextWidth(const QFontMetrics& AMetrics, const QString& AText)
{
    // A text with line breaks needs only the room of its widest line; an empty text gives 0.
    int width = 0;
    for (const QString& line : AText.split(QLatin1Char('\n')))
        width = std::max(width, AMetrics.horizontalAdvance(line));
    return width;
}

// Drops the mnemonic mark, which is not drawn as a character: "&Sim" is measured as "Sim".
QString Plain(QString AText) { return AText.remove(QLatin1Char('&')); }

// The horizontal span that a text of AWidth takes inside ARoom under AAlignment.
std::pair<int, int> Span(const QRect& ARoom, int AWidth, Qt::Alignment AAlignment)
{
    // The result is half open, while QRect::right() is the last pixel inside, hence the + 1. In a
    // room of 0 to 99 a text of 40 px takes 0 to 40 on the left, 60 to 100 on the right and 30 to
    // 70 in the centre. A centred text of 120 px gives -10 to 110, so an overhang shows on both
    // sides.
    int left = ARoom.left();
    if (AAlignment & Qt::AlignRight)
        left = ARoom.right() + 1 - AWidth;
    else if (AAlignment & Qt::AlignHCenter)
        left = ARoom.left() + (ARoom.width() - AWidth) / 2;
    return {left, left + AWidth};
}

// Builds one line of the failure message, such as: QLabel lbName "Status": 30 of 42 px shown. The
// class and the object name lead to the control.
QString Describe(const QWidget* AControl, const QString& AText, int AShown, int ANeeds)
{
    return QStringLiteral("%1 %2 \"%3\": %4 of %5 px shown")
        .arg(QString::fromLatin1(AControl->metaObject()->className()), AControl->objectName(), AText)
        .arg(AShown)
        .arg(ANeeds);
}

// Every caption under ARoot that its window cuts: labels, buttons, check boxes, group titles, tabs.
// Controls under AExcept are left out.
QStringList CutCaptions(QWidget* ARoot, const QWidget* AExcept = nullptr)
{
    QStringList cut;
    QList<QWidget*> controls = ARoot->findChildren<QWidget*>();
    // findChildren leaves out the widget it is called on, but ARoot may carry captions of its own.
    controls.prepend(ARoot);
    for (QWidget* control : controls) {
        if (AExcept && (control == AExcept || AExcept->isAncestorOf(control)))
            continue;
        // Headers are handled before the general checks, because a header lies inside its table,
        // which is a scroll area, and would be passed over below. Its captions belong to the model
        // and not to widgets, so each is compared with the width of its section, whatever part of
        // the grid is scrolled into view.
        if (auto* header = qobject_cast<QHeaderView*>(control);
            header && header->isVisibleTo(ARoot) && header->orientation() == Qt::Horizontal && header->model())
        {
            const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            // A header that highlights the sections of a selected row draws their captions bold.
            QFont font = header->font();
            font.setBold(font.bold() || header->highlightSections());
            const QFontMetrics metrics(font);
            for (int i = 0; i < header->count(); ++i) {
                // i is the logical index in all of these calls, so columns that were moved are
                // still matched with their own captions.
                const QString text = header->model()->headerData(i, Qt::Horizontal).toString();
                if (header->isSectionHidden(i) || text.trimmed().isEmpty())
                    continue;
                // The margin stands on both sides of the text: 60 px of text with a margin of 4
                // need 68, and a section of 66 is reported.
                const int width = TextWidth(metrics, text) + 2 * margin;
                if (header->sectionSize(i) < width)
                    cut << Describe(header, text, header->sectionSize(i), width);
            }
            // Bands are captions that span several columns. They are measured with the same font
            // and margin, but against the width of the band's rectangle.
            if (auto* banded = qobject_cast<TBandedHeader*>(header))
                for (int band = 0; band < banded->BandCount(); ++band) {
                    const QString text = banded->BandCaption(band);
                    const int width = TextWidth(metrics, text) + 2 * margin;
                    if (banded->IsBandVisible(band) && banded->BandRect(band).width() < width)
                        cut << Describe(header, text, banded->BandRect(band).width(), width);
                }
            continue;
        }
        // isVisibleTo asks whether the control would show if ARoot did, so the pages of tabs that
        // are not current drop out here; CutCaptionsOfEveryTab brings them up one by one. Controls
        // in a window of their own are not cut by this one.
        if (!control->isVisibleTo(ARoot) || control->window() != ARoot->window() || InScrolledArea(control, ARoot))
            continue;
        // Polishing applies the style and its font. Without it the metrics read below could belong
        // to a font that the control is not drawn with.
        control->ensurePolished();
        const QRect shown = FollowsAScroll(control, ARoot) ? control->rect() : ShownPart(control);
        if (shown.isEmpty())
            continue;
        const QFontMetrics metrics = control->fontMetrics();
        // Whether the span [ALeft, ARight) of the control's own coordinates shows whole, on a line of text
        // in the middle of the control.
        const int lineTop = (control->height() - metrics.height()) / 2;
        // With a control 20 px high and a font 16 px high the line takes the rows 2 to 17. If a
        // parent leaves only 15 rows, shown.bottom() + 1 is 15, less than the needed 18, and the
        // line counts as cut.
        const bool lineShown = shown.top() <= lineTop && shown.bottom() + 1 >= lineTop + metrics.height();
        // Height is judged first, as a line cut in height is not readable at any width. Otherwise
        // the span is compared with the visible part: a span of 10 to 90 with 0 to 69 visible is
        // reported as 60 of 80 px.
        const auto check = [&](const QString& AText, int ALeft, int ARight) {
            if (!lineShown)
                cut << Describe(control, AText, shown.height(), metrics.height()) + QStringLiteral(" (high)");
            else if (ALeft < shown.left() || ARight > shown.right() + 1)
                cut << Describe(control, AText, std::min(ARight, shown.right() + 1) - std::max(ALeft, shown.left()),
                                ARight - ALeft);
        };
        if (auto* label = qobject_cast<QLabel*>(control)) {
            const QString text = label->text();
            // A wrapping label fits its lines to its width and a picture has no text to measure,
            // so the width of a single line would say nothing about either.
            if (text.trimmed().isEmpty() || label->wordWrap() || !label->pixmap().isNull())
                continue;
            int width = 0;
            // QLabel decides in the same way whether an AutoText is rich. Measured as plain text,
            // the tags would count as part of the caption.
            if (label->textFormat() == Qt::RichText
                || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
                QTextDocument document;
                document.setDefaultFont(label->font());
                // A text document has a margin by default, which would be added to the measured
                // width.
                document.setDocumentMargin(0);
                document.setHtml(text);
                // Rounded up, so that a part of a pixel still claims a whole one: 50.2 becomes 51.
                width = static_cast<int>(std::ceil(document.idealWidth()));
            } else {
                width = TextWidth(metrics, text);
            }
            // contentsRect leaves out the frame but not QLabel's own margin, which has to be taken
            // off on both sides.
            const QRect room = label->contentsRect().adjusted(label->margin(), 0, -label->margin(), 0);
            const auto [left, right] = Span(room, width, label->alignment());
            check(text, left, right);
            // A footer's total stands under its column, as wide as it.
            if (QWidget* footer = label->parentWidget(); footer && footer->inherits("TGridFooter")) {
                // The cell's object name ends with its column number: GridFooterCell3 stands under
                // column 3.
                const int column = label->objectName().mid(QStringLiteral("GridFooterCell").size()).toInt();
                // findChildren also returns tables nested deeper. Only the one that shares the
                // footer's parent is the grid the totals belong to.
                for (auto* view : footer->parentWidget()->findChildren<QTableView*>())
                    if (view->parentWidget() == footer->parentWidget()) {
                        QWidget* common = footer->parentWidget();
                        // Both positions are taken to the common parent, since the cell and the
                        // column otherwise count from different origins. columnViewportPosition
                        // includes the scroll offset, so the comparison also holds for a scrolled
                        // grid.
                        const int under =
                            view->viewport()->mapTo(common, QPoint(view->columnViewportPosition(column), 0)).x();
                        const int at = label->mapTo(common, QPoint(0, 0)).x();
                        // Position and width must match to the pixel. The tooltip, where there is
                        // one, is preferred for naming the total in the message.
                        if (at != under || label->width() != view->columnWidth(column))
                            cut << Describe(label, label->toolTip().isEmpty() ? text : label->toolTip(), label->width(),
                                            view->columnWidth(column))
                                       + QStringLiteral(" (at %1, its column at %2)").arg(at).arg(under);
                    }
            }
        } else if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control)) {
            // This branch must stand before the one for buttons in general, because check boxes
            // and radio buttons are QAbstractButtons too but draw their text after an indicator
            // and not centred.
            auto* button = static_cast<QAbstractButton*>(control);
            if (button->text().isEmpty())
                continue;
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const QStyle::SubElement contents =
                qobject_cast<QCheckBox*>(control) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
            // The style knows where the text starts after the indicator. Only that left edge is
            // taken; the right one comes from the text, as the rectangle's own width need not
            // match it.
            const int left = button->style()->subElementRect(contents, &option, button).left();
            check(Plain(button->text()), left, left + TextWidth(metrics, Plain(button->text())));
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            const QString text = Plain(button->text());
            auto* tool = qobject_cast<QToolButton*>(control);
            // A tool button that shows only its icon may still hold a text, which is not drawn and
            // so cannot be cut.
            if (text.isEmpty() || (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly))
                continue;
            int width = TextWidth(metrics, text);
            // The icon adds to the width only when it stands beside the text; above the text it
            // takes height instead. The 4 px are the gap between the two.
            if (!button->icon().isNull() && (!tool || tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon))
                width += button->iconSize().width() + 4;
            // Icon and text are taken as one centred block: 50 px of text with a 16 px icon need
            // 70, which in a button of 100 px run from 15 to 85. A block wider than the button
            // starts below 0 and is reported.
            check(text, (button->width() - width) / 2, (button->width() - width) / 2 + width);
        } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
            if (group->title().isEmpty())
                continue;
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = group->title();
            option.subControls = QStyle::SC_GroupBoxLabel;
            const QRect title =
                group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
            const int width = TextWidth(group->fontMetrics(), Plain(group->title()));
            // The end that lies further right counts: that of the measured text or that of the
            // title rectangle given by the style.
            check(Plain(group->title()), title.left(), std::max(title.left() + width, title.right() + 1));
        } else if (auto* tabs = qobject_cast<QTabBar*>(control)) {
            for (int i = 0; i < tabs->count(); ++i) {
                const QString text = Plain(tabs->tabText(i));
                const QRect tab = tabs->tabRect(i);
                // A tab bar that elides shortens its texts by its own setting, so a width check
                // does not apply to it.
                if (text.isEmpty() || !tabs->isTabVisible(i) || tabs->elideMode() != Qt::ElideNone)
                    continue;
                int width = TextWidth(metrics, text);
                if (!tabs->tabIcon(i).isNull())
                    width += tabs->iconSize().width() + 4;
                // A tab can be cut in two ways: it is narrower than its text and icon, or it is
                // wide enough but lies partly outside the visible bar. The second is checked with
                // the whole tab as the span.
                if (tab.width() < width)
                    cut << Describe(control, text, tab.width(), width);
                else if (!shown.contains(tab))
                    check(text, tab.left(), tab.right() + 1);
            }
        }
    }
    return cut;
}

} // namespace

// Its tests gather everything that is cut into one list and compare it with empty at the very end,
// so a failure names all the places at once and not just the first.
class TWindowCaptionsTest : public TMainWindowTestBase
{
    Q_OBJECT

    // The main window as it opens on a 1920 x 1080 screen, its bar collapsed.
    TSystemMainMenu* Opened()
    {
        // Set before Main() is asked for the window, so that the window comes up with its bar
        // collapsed.
        FBarExpanded = false;
        TSystemMainMenu* main = Main();
        // CalcWindowSize may return no size; the fallback then keeps the test at the window size
        // that its captions are meant to fit.
        main->resize(TSystemMainMenu::CalcWindowSize(QSize(1920, 1080)).value_or(QSize(1152, 864)));
        QCoreApplication::processEvents();
        return main;
    }

    // Each level of nested layouts answers a change in an event of its own.
    static void LaidOut()
    {
        // A change travels from the outer layout to the inner ones, so a single pass could leave
        // the deeper controls at their old sizes. The number of passes is fixed; it waits on no
        // condition.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

    // The order matters: data that arrives late changes texts and widths, so the background work
    // has to end before the layout passes. The result of Settle is dropped, so running out of time
    // does not fail the test at this point.
    static void Settled()
    {
        (void)Settle([] { return TAsyncThread::RunningCount() == 0; });
        LaidOut();
    }

    static QStringList Named(const QString& AWhere, const QStringList& ACut)
    {
        QStringList named;
        for (const QString& text : ACut)
            named << AWhere + QStringLiteral(": ") + text;
        return named;
    }

    // Every tab of every tab widget of the window in turn, each checked.
    static QStringList CutCaptionsOfEveryTab(QWidget* AWindow, const QString& AWhere)
    {
        // The first pass covers the window as it stands, current pages included, which is why the
        // loop below skips the current tab.
        QStringList cut = Named(AWhere, CutCaptions(AWindow));
        for (QTabWidget* tabs : AWindow->findChildren<QTabWidget*>()) {
            if (!tabs->isVisibleTo(AWindow))
                continue;
            const int current = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                if (i == current || !tabs->isTabEnabled(i) || !tabs->isTabVisible(i))
                    continue;
                tabs->setCurrentIndex(i);
                LaidOut();
                // Only the page just shown is searched, as the rest of the window was checked
                // above. The tab's text goes into the message so that the page can be found.
                cut << Named(AWhere + QStringLiteral(" / ") + tabs->tabText(i), CutCaptions(tabs->widget(i)));
            }
            // Back to the first page, so that the next tab widget is checked in the state in which
            // the window opened.
            tabs->setCurrentIndex(current);
        }
        return cut;
    }

private slots:
    void initTestCase() { InitCase(); }
    void init() { InitTest(); }
    void cleanup()
    {
        CleanupTest();
        // Qt Test calls cleanup after a failed test too, so a dark row cannot leave its skin to
        // the next one.
        TSkin::SetCurrentSkin(TSkinNameEnum::White);
    }

    void windowsShowTheirCaptionsWhole_data()
    {
        QTest::addColumn<int>("skin");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("search"); // the entry opens a search window, whose first row is then opened
        QTest::addColumn<bool>("costs");  // the employee manages costs
        // An empty Entry means that the group itself opens the window. "Ordens de produção" stands
        // twice, the second time for an employee who does not manage costs.
        const struct
        {
            const char* Group;
            const char* Entry;
            bool Search;
            bool Costs;
        } entries[] = {
            {"Produção", "Ordens de produção", true, true},
            {"Produção", "Ordens de produção", true, false},
            {"Produção", "Gerenciamento da produção", false, true},
            {"Produção", "Gerenciamento de apontamentos", false, true},
            {"Cadastros", "Parceiros de negócio", true, true},
            {"Cadastros", "Colaboradores", true, true},
            {"Cadastros", "Tipos de serviço", true, true},
            {"Cadastros", "Custo hora", true, true},
            {"Cadastros", "Turnos de produção", true, true},
            {"Cadastros", "Recursos de trabalho", true, true},
            {"Cadastros", "Motivos de parada", true, true},
            {"Cadastros", "Máscara de operações", true, true},
            {"Dashboard", "", false, true},
            {"Follow up", "", false, true},
            {"Empresa", "", false, true},
            {"Sobre", "", false, true},
        };
        // Every entry is run in both skins: 16 entries give 32 rows.
        for (const TSkinNameEnum skin : {TSkinNameEnum::White, TSkinNameEnum::Dark})
            for (const auto& entry : entries) {
                // A row is named after its entry, or after its group where the entry is empty. The
                // suffix set below keeps the two rows for the orders apart, for example "dark
                // Ordens de produção without the cost right".
                const QString name = QString::fromUtf8(entry.Entry).isEmpty() ? QString::fromUtf8(entry.Group)
                                                                              : QString::fromUtf8(entry.Entry);
                QTest::addRow("%s %s%s", skin == TSkinNameEnum::Dark ? "dark" : "white", qPrintable(name),
                              entry.Costs ? "" : " without the cost right")
                    << int(skin) << QString::fromUtf8(entry.Group) << QString::fromUtf8(entry.Entry) << entry.Search
                    << entry.Costs;
            }
    }
    void windowsShowTheirCaptionsWhole()
    {
        QFETCH(int, skin);
        QFETCH(QString, group);
        QFETCH(QString, entry);
        QFETCH(bool, search);
        QFETCH(bool, costs);
        // The skin and the employee are set before the main window is asked for, so the windows
        // opened from it meet both from the start.
        TSkin::SetCurrentSkin(static_cast<TSkinNameEnum>(skin));
        if (!costs) {
            TEmployeeDto employee;
            employee.FFirstName = QStringLiteral("Sérgio");
            employee.FManagesCosts = false;
            EmployeeGlobalData().SetData(&employee);
        }
        TSystemMainMenu* main = Opened();
        QStringList cut;
        if (search) {
            bool chosen = false;
            // The first function opens the search window and the second works in it while it is
            // modal. Both share cut and chosen with the test by reference, which holds because
            // RunModal returns before they go out of scope.
            const bool ran =
                TUiDriver::RunModal([&] { (void)TUiDriver::OpenFromMenu(main, group, entry); },
                                    [&](QWidget* ASearch) {
                                        QWidget* grid = TUiDriver::Find(ASearch, "grdRecords");
                                        // Leaving early keeps chosen false, so a grid without rows
                                        // fails at the check after RunModal.
                                        if (!Settle([&] { return TUiDriver::GridRowCount(grid) > 0; }))
                                            return;
                                        Settled();
                                        // Measured before the click, because btOk ends the search
                                        // window and opens the record.
                                        cut << Named(QStringLiteral("search window"), CutCaptions(ASearch));
                                        chosen = TUiDriver::ClickRow(grid, 0) && TUiDriver::Click(ASearch, "btOk");
                                    });
            QVERIFY(ran && chosen);
            QVERIFY(LoadedRecordWindow());
        } else {
            QVERIFY(TUiDriver::OpenFromMenu(main, group, entry));
        }
        QMdiSubWindow* sub = nullptr;
        // The condition also stores the active sub-window, which stays null until the tab has been
        // opened.
        QVERIFY(Settle([&] { return (sub = main->MdiArea()->activeSubWindow()) != nullptr; }));
        Settled();
        // The tabbed area is left out here. Its content is checked below with the opened window as
        // root, because seen from the main window it lies inside a scroll area.
        cut << Named(QStringLiteral("main window"), CutCaptions(main, main->MdiArea()));
        cut << CutCaptionsOfEveryTab(sub->widget(), QStringLiteral("window"));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("\n"))));
    }

    void dashboardShowsItsBlocksAndCardsWhole_data()
    {
        QTest::addColumn<int>("skin");
        QTest::newRow("white") << int(TSkinNameEnum::White);
        QTest::newRow("dark") << int(TSkinNameEnum::Dark);
    }
    // Its panels have fixed heights: at the window's size every block shows whole, and the list of
    // operations in progress shows its first card whole without scrolling.
    void dashboardShowsItsBlocksAndCardsWhole()
    {
        QFETCH(int, skin);
        TSkin::SetCurrentSkin(static_cast<TSkinNameEnum>(skin));
        TSystemMainMenu* main = Opened();
        QVERIFY(TUiDriver::OpenFromMenu(main, QStringLiteral("Dashboard"), QString()));
        QMdiSubWindow* sub = nullptr;
        QVERIFY(Settle([&] { return (sub = main->MdiArea()->activeSubWindow()) != nullptr; }));
        QListView* list = nullptr;
        QVERIFY(Settle([&] {
            // Block and list are looked up anew on each pass, since they may not exist yet on the
            // first ones. The wait ends once the list has a row, which the check of the first card
            // needs.
            QWidget* operations = sub->widget()->findChild<QWidget*>(QStringLiteral("DashboardTimesheetOpenedBlock"));
            list = operations ? operations->findChild<QListView*>() : nullptr;
            return list && list->model() && list->model()->rowCount() > 0;
        }));
        Settled();
        QStringList cut;
        const QList<QWidget*> blocks = sub->widget()->findChildren<QWidget*>();
        // A block shows whole when no parent takes anything from its rectangle. A cut in width is
        // caught as well, although the message gives only the heights.
        for (QWidget* block : blocks)
            if (block->inherits("TDashboardBaseBlock") && block->isVisibleTo(sub) && ShownPart(block) != block->rect())
                cut << QStringLiteral("%1: %2 of %3 px high shown")
                           .arg(block->objectName())
                           .arg(ShownPart(block).height())
                           .arg(block->height());
        // visualRect is given in the coordinates of the viewport, so the two rectangles compare
        // directly: a card 120 px high in a viewport of 100 is not contained and is reported.
        const QRect card = list->visualRect(list->model()->index(0, 0));
        if (!list->viewport()->rect().contains(card))
            cut << QStringLiteral("the first card: %1 px high in a list %2 px high")
                       .arg(card.height())
                       .arg(list->viewport()->height());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("\n"))));
    }

    // A clone of an approved order opens in a tab of its own; closed through its tab, it leaves the order it
    // came from as it was: every caption of that window still shows whole.
    void orderShowsWholeAfterItsCloneCloses_data()
    {
        QTest::addColumn<int>("skin");
        QTest::newRow("white") << int(TSkinNameEnum::White);
        QTest::newRow("dark") << int(TSkinNameEnum::Dark);
    }
    void orderShowsWholeAfterItsCloneCloses()
    {
        QFETCH(int, skin);
        TSkin::SetCurrentSkin(static_cast<TSkinNameEnum>(skin));
        TSystemMainMenu* main = Opened();
        TBaseDataForm* source = OpenRecord(QString::fromUtf8("Produção"), QString::fromUtf8("Ordens de produção"));
        QVERIFY(source);
        // Checks the premise: the test is about an approved order, and a record in another state
        // would make it pass or fail for other reasons.
        QCOMPARE(source->odsMaster()->FieldByName(QStringLiteral("Status")).AsString(), QStringLiteral("Approved"));
        Settled();
        // Remembered before cloning, since the clone is recognised as an active sub-window other
        // than this one.
        QMdiSubWindow* sourceSub = main->MdiArea()->activeSubWindow();
        QVERIFY(ClickTool(source, QStringLiteral("btClone")));
        QMdiSubWindow* cloneSub = nullptr;
        QVERIFY(Settle([&] {
            cloneSub = main->MdiArea()->activeSubWindow();
            return cloneSub && cloneSub != sourceSub && TAsyncThread::RunningCount() == 0;
        }));
        Settled();
        auto* tabs = main->MdiArea()->findChild<QTabBar*>();
        QVERIFY(tabs);
        // subWindowList gives the windows in order of creation by default, so the clone's position
        // in it serves as the index of its tab.
        const int cloneTab = static_cast<int>(main->MdiArea()->subWindowList().indexOf(cloneSub));
        QWidget* close = tabs->tabButton(cloneTab, QTabBar::RightSide);
        QVERIFY(close);
        // The answer has to wait before the click, because the question about the unsaved clone
        // would otherwise hold up the click with nobody to answer it.
        Dialogs().AnswerNext(QStringLiteral("&Sim"));
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(Settle([&] { return main->MdiArea()->subWindowList().size() == 1; }));
        // With the clone gone the order must be the active window again, as its captions are
        // measured next in the state in which the user would find it.
        QCOMPARE(main->MdiArea()->activeSubWindow(), sourceSub);
        Settled();
        const QStringList cut = CutCaptionsOfEveryTab(source, QStringLiteral("order"));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("\n"))));
    }
};

// The .moc include below is needed here as well, since the test class with Q_OBJECT is defined in
// this source file.
VW_UI_TEST_MAIN(TWindowCaptionsTest)
#include "tst_window_captions.moc"
