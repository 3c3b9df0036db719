// The tabbed windows of the menu on a laptop's screen (1024x768, the navigation bar open), each opened as a
// user opens it (an entry's own window, or the first record of an entry's search window, in edit where it
// offers Editar): every control is reached by Tab and shows whole when it has the focus, and every sum under
// a grid keeps its text's height.
#include "Base.MdiChildForm.h"
#include "Business.System.MainMenu.Entries.h"
#include "TestSupport.UiTestMain.h"
#include "Zo.Widgets.GridFooter.h"
#include "main_window_fixture.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>

namespace {

// A control that Tab stops at: shown, enabled, taking Tab itself (not through another control), and not a
// cell editor of a grid.
bool IsTabStop(QWidget* AWidget)
{
    if (!AWidget->isVisible() || !AWidget->isEnabled() || (AWidget->focusPolicy() & Qt::TabFocus) != Qt::TabFocus
        || AWidget->focusProxy())
        return false;
    for (QWidget* parent = AWidget->parentWidget(); parent; parent = parent->parentWidget())
        if (qobject_cast<QAbstractItemView*>(parent))
            return false;
    return true;
}

QString Describe(const QWidget* AWidget)
{
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(AWidget->metaObject()->className()), AWidget->objectName());
}

// The grid view a focused widget stands in (itself or one of its cell editors), else null.
QAbstractItemView* GridOf(QWidget* AWidget)
{
    for (QWidget* widget = AWidget; widget; widget = widget->parentWidget())
        if (auto* view = qobject_cast<QAbstractItemView*>(widget))
            return view;
    return nullptr;
}

QRect InWindow(const QWidget* AWidget) { return {AWidget->mapTo(AWidget->window(), QPoint(0, 0)), AWidget->size()}; }

// The height of the control that its parents up to ARoot leave to be seen (whether it lies to the side of
// them, as a column's sum scrolled out of its grid does, aside).
int ShownHeight(const QWidget* AWidget, const QWidget* ARoot)
{
    const QRect control = InWindow(AWidget);
    int top = control.top();
    int bottom = control.bottom();
    for (const QWidget* parent = AWidget->parentWidget(); parent && parent != ARoot; parent = parent->parentWidget()) {
        top = std::max(top, InWindow(parent).top());
        bottom = std::min(bottom, InWindow(parent).bottom());
    }
    return std::max(0, bottom - top + 1);
}

// What of the control its tab does not show, when the tab does not show it whole: empty when it does (a
// control larger than the tab fills it in that direction).
QString HiddenPart(const QWidget* AWidget, const QWidget* ATab)
{
    const QWidget* window = AWidget->window();
    const QRect shown = InWindow(AWidget);
    QRect visible = shown;
    for (const QWidget* parent = AWidget->parentWidget(); parent != window; parent = parent->parentWidget())
        visible &= InWindow(parent);
    QRect room = InWindow(ATab);
    for (const QWidget* parent = ATab->parentWidget(); parent != window; parent = parent->parentWidget())
        room &= InWindow(parent);
    if (visible.width() >= std::min(shown.width(), room.width())
        && visible.height() >= std::min(shown.height(), room.height()))
        return {};
    return QStringLiteral("%1 at %2,%3 %4x%5 shows %6x%7 in its tab at %8,%9 %10x%11")
        .arg(Describe(AWidget))
        .arg(shown.x())
        .arg(shown.y())
        .arg(shown.width())
        .arg(shown.height())
        .arg(visible.width())
        .arg(visible.height())
        .arg(room.x())
        .arg(room.y())
        .arg(room.width())
        .arg(room.height());
}

} // namespace

class TSmallScreenTest : public TMainWindowTestBase
{
    Q_OBJECT

    // The main window at a laptop's size, its navigation bar open and done opening.
    bool LaptopScreen()
    {
        Main()->resize(1024, 768);
        return Settle([&] {
            const QWidget* area = Main()->MdiArea();
            return Main()->width() == 1024 && area->width() == 1024 - TSystemMainMenu::NavBarExpandedWidth;
        });
    }

    // Opens the entry as a user does: a search window's first record (in edit, where the window offers it),
    // else the entry's own window; the tabbed window once it has loaded, else null.
    TBaseMdiChildForm* OpenEntry(const TSystemMainMenuEntry& AEntry)
    {
        if (AEntry.Kind == TMainMenuOpenKind::Search) {
            TBaseDataForm* form = OpenRecord(AEntry.Group, AEntry.Caption);
            if (form && OffersTool(form, QStringLiteral("btEdit")) && !ClickTool(form, QStringLiteral("btEdit")))
                return nullptr;
            return form;
        }
        if (!TUiDriver::OpenFromMenu(Main(), AEntry.Group, AEntry.Caption))
            return nullptr;
        TBaseMdiChildForm* form = nullptr;
        (void)Settle([&] {
            form = ActiveWindow<TBaseMdiChildForm>();
            return form && !form->IsLocked() && TAsyncThread::RunningCount() == 0;
        });
        return form;
    }

    // A click on the control, as a user gives it the focus (a list that the click drops down is closed again
    // by Esc).
    static bool ClickToFocus(QWidget* AControl)
    {
        if (!TUiDriver::Click(AControl))
            return false;
        return !QApplication::activePopupWidget() || TUiDriver::Escape();
    }

    // The control that has the focus in the window's content once it opened; when the window put it
    // nowhere there, its first control, clicked.
    static QWidget* FocusContent(TBaseMdiChildForm* AForm)
    {
        QWidget* content = AForm->MainLayoutControl();
        if (TUiDriver::Focused() && content->isAncestorOf(TUiDriver::Focused()))
            return TUiDriver::Focused();
        for (QWidget* widget = content->nextInFocusChain(); widget != content; widget = widget->nextInFocusChain())
            if (content->isAncestorOf(widget) && IsTabStop(widget))
                return ClickToFocus(widget) ? widget : nullptr;
        return nullptr;
    }

    // Tab (or Shift+Tab) from the focused control until the focus leaves the window's content or comes
    // round again: the controls it landed on (a grid once, however many of its cells Tab went through),
    // in AReached; those not shown whole when they took the focus, in AHidden.
    static void Walk(TBaseMdiChildForm* AForm, bool AForwards, QList<QWidget*>& AReached, QStringList& AHidden)
    {
        QWidget* content = AForm->MainLayoutControl();
        QList<QWidget*> walked;
        // Bounded for a grid whose cells Tab would go round for ever.
        for (int key = 0; key < 2000; ++key) {
            QWidget* focused = TUiDriver::Focused();
            if (!focused || !content->isAncestorOf(focused))
                return;
            QWidget* grid = GridOf(focused);
            QWidget* stop = grid ? grid : focused;
            if (!walked.contains(stop)) {
                walked.append(stop);
                QCoreApplication::processEvents();
                if (const QString part = HiddenPart(stop, AForm); !part.isEmpty())
                    AHidden << part;
                if (!AReached.contains(stop))
                    AReached.append(stop);
            } else if (!grid || walked.last() != grid) {
                return;
            }
            if (!(AForwards ? TUiDriver::Tab() : TUiDriver::BackTab()))
                return;
        }
        AHidden << QStringLiteral("Tab does not leave %1").arg(Describe(TUiDriver::Focused()));
    }

    // One row for each entry of the menu.
    static void MenuEntries()
    {
        QTest::addColumn<int>("entry");
        const QList<TSystemMainMenuEntry>& entries = TSystemMainMenuEntries::Entries();
        for (int i = 0; i < entries.size(); ++i)
            QTest::addRow("%s",
                          qPrintable(entries.at(i).Caption.isEmpty() ? entries.at(i).Group : entries.at(i).Caption))
                << i;
    }

private slots:
    void initTestCase() { InitCase(); }
    void init() { InitTest(); }
    void cleanup() { CleanupTest(); }

    // Tab from the window's first control on: each control the focus lands on shows whole in the window, and
    // every control of the content is landed on before the focus leaves the window.
    void everyControlIsReachedAndShownWhole_data() { MenuEntries(); }
    void everyControlIsReachedAndShownWhole()
    {
        QFETCH(int, entry);
        const TSystemMainMenuEntry& menuEntry = TSystemMainMenuEntries::Entries().at(entry);
        QVERIFY(LaptopScreen());
        TBaseMdiChildForm* form = OpenEntry(menuEntry);
        QVERIFY(form);
        QWidget* content = form->MainLayoutControl();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Forwards from where the window puts the focus, then back from there (a control before it).
        QWidget* first = FocusContent(form);
        QVERIFY(first);
        QList<QWidget*> reached;
        QStringList hidden;
        Walk(form, true, reached, hidden);
        QVERIFY(ClickToFocus(first));
        Walk(form, false, reached, hidden);
        QStringList missed;
        for (QWidget* widget : content->findChildren<QWidget*>())
            if (IsTabStop(widget) && !reached.contains(widget))
                missed << Describe(widget);
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QLatin1Char('\n'))));
        QVERIFY2(missed.isEmpty(), qPrintable(missed.join(QLatin1Char('\n'))));
    }

    // Each day of a shift shows its intervals' start and finish side by side, without scrolling the day.
    void aShiftsDaysShowTheirTimesWhole()
    {
        QVERIFY(LaptopScreen());
        TBaseDataForm* form = OpenRecord(QStringLiteral("Cadastros"), QStringLiteral("Turnos de produção"));
        QVERIFY(form);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QList<QTableView*> days = form->findChildren<QTableView*>(QStringLiteral("grdView"));
        QCOMPARE(days.size(), 7);
        for (const QTableView* day : days)
            QVERIFY2(day->horizontalHeader()->length() <= day->viewport()->width(),
                     qPrintable(QStringLiteral("%1 px of columns in %2 px")
                                    .arg(day->horizontalHeader()->length())
                                    .arg(day->viewport()->width())));
    }

    // Each sum under a grid of the window shows its text's whole height (within the window's content, which
    // scrolls): the rows above it give way first.
    void everyFooterKeepsItsTextsHeight_data() { MenuEntries(); }
    void everyFooterKeepsItsTextsHeight()
    {
        QFETCH(int, entry);
        QVERIFY(LaptopScreen());
        TBaseMdiChildForm* form = OpenEntry(TSystemMainMenuEntries::Entries().at(entry));
        QVERIFY(form);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QStringList sums;
        QStringList cut;
        for (const TGridFooter* footer : form->findChildren<TGridFooter*>())
            for (const QLabel* cell : footer->findChildren<QLabel*>()) {
                if (!cell->isVisible() || cell->text().isEmpty())
                    continue;
                sums << cell->text();
                if (const int shown = ShownHeight(cell, form->MainLayoutControl());
                    shown < cell->fontMetrics().height())
                    cut << QStringLiteral("%1 \"%2\": %3 of %4 px high shown")
                               .arg(footer->parentWidget()->objectName(), cell->text())
                               .arg(shown)
                               .arg(cell->fontMetrics().height());
            }
        if (sums.isEmpty())
            QSKIP("the window shows no sum under a grid");
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }
};

VW_UI_TEST_MAIN(TSmallScreenTest)
#include "tst_small_screen.moc"
