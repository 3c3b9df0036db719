#include "Base.DataModule.h"
#include "Base.DataSetGrid.h"
#include "Base.DialogForm.h"
#include "Base.FormRegistry.h"
#include "Base.GridDelegates.h"
#include "Base.Frame.h"
#include "Base.LayoutFrame.h"
#include "Base.LoadImageFrame.h"
#include "Zo.DataSet.Links.h"
#include "Zo.DataSet.Model.h"
#include "Zo.DataSet.h"
#include "Zo.DataSet.Utils.h"
#include "Base.ToolbarMdiChildForm.h"
#include "Zo.Dialogs.Wait.Impl.h"
#include "TestSupport.UiTestMain.h"
#include "TestSupport.WindowTest.h"
#include "Zo.Components.Functions.h"
#include "Zo.Dialogs.Exceptions.h"
#include "Zo.Skin.h"
#include "Zo.Widgets.GridFooter.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Records the construction sequence and sets a flag in each step, as a descendant window would.
class TProbeForm : public TBaseToolbarMdiChildForm
{
public:
    VW_CLASS_NAME("TProbeForm")

    explicit TProbeForm(QStringList& ALog) : FLog(ALog)
    {
        FLog.append(QStringLiteral("constructor"));
        // The descendant's own widgets exist before Initialize.
        FTabs = new QTabWidget(MainLayoutControl());
        for (int i = 0; i < 3; ++i)
            FTabs->addTab(new QWidget(FTabs), QStringLiteral("Aba %1").arg(i));
        FTabs->setCurrentIndex(2);
        MainLayoutControlGroupRoot()->addWidget(FTabs);
        FGrid = new QTableView(MainLayoutControl());
        MainLayoutControlGroupRoot()->addWidget(FGrid);
    }

    QString FFlag;
    int FSkinCalls = 0;
    QTabWidget* FTabs = nullptr;
    QTableView* FGrid = nullptr;

    void SkinChanged(TSkinNameEnum ASkin) override
    {
        TBaseToolbarMdiChildForm::SkinChanged(ASkin);
        ++FSkinCalls;
    }

protected:
    void Initialize() override
    {
        FLog.append(QStringLiteral("Initialize:tabs=%1").arg(FTabs ? FTabs->currentIndex() : -1));
        FFlag = QStringLiteral("Initialize");
    }
    void ConstructSteps() override
    {
        TBaseToolbarMdiChildForm::ConstructSteps();
        // The bases' steps ran: the first tab is selected, Exit is last.
        FLog.append(QStringLiteral("ConstructSteps:tabs=%1").arg(FTabs->currentIndex()));
        FFlag = QStringLiteral("ConstructSteps");
    }
    void FormCreate() override
    {
        FLog.append(QStringLiteral("FormCreate"));
        FFlag = QStringLiteral("FormCreate");
        // Switched off in the create event, on again by the grid defaults that follow.
        FGrid->setTabKeyNavigation(false);
    }
    void AfterConstruction() override
    {
        TBaseToolbarMdiChildForm::AfterConstruction();
        FLog.append(QStringLiteral("AfterConstruction:tabkeys=%1").arg(FGrid->tabKeyNavigation()));
    }

private:
    QStringList& FLog;
};

class TPlainForm : public TBaseLayoutForm
{
public:
    VW_CLASS_NAME("TPlainForm")
    explicit TPlainForm(QWidget* AOwner = nullptr) : TBaseLayoutForm(AOwner) {}
    int FSkinCalls = 0;
    QStringList FVetoed;
    QString FVetoName;
    void SkinChanged(TSkinNameEnum ASkin) override
    {
        TBaseLayoutForm::SkinChanged(ASkin);
        ++FSkinCalls;
    }

protected:
    void CanValidateEdit(QWidget* AEdit, bool& AValidate) override
    {
        if (!FVetoName.isEmpty() && AEdit->objectName() == FVetoName) {
            AValidate = false;
            FVetoed.append(AEdit->objectName());
        }
    }
};

class TProbeDialog : public TBaseDialogForm
{
public:
    VW_CLASS_NAME("TProbeDialog")
    TProbeDialog()
    {
        auto* layout = new QVBoxLayout(LayoutGroupContent());
        FEdit = new QLineEdit(LayoutGroupContent());
        FOther = new QPushButton(QStringLiteral("Outro"), LayoutGroupContent());
        layout->addWidget(FEdit);
        layout->addWidget(FOther);
        ActionList()->Connect(acOk(), [this] {
            ++FOkCount;
            SetModalResult(mrOk);
        });
        connect(FOther, &QPushButton::clicked, this, [this] { ++FOtherCount; });
    }
    QLineEdit* FEdit = nullptr;
    QPushButton* FOther = nullptr;
    int FOkCount = 0;
    int FOtherCount = 0;
};

class TProbeFrame : public TBaseLayoutFrame
{
public:
    VW_CLASS_NAME("TProbeFrame")
    TProbeFrame(QWidget* AOwner, QStringList& ALog, const QString& AName)
        : TBaseLayoutFrame(AOwner), FLog(ALog), FName(AName)
    {}
    void SkinChanged(TSkinNameEnum) override { FLog.append(FName + QStringLiteral(":skin")); }

protected:
    void DoLoadLookupRecords() override
    {
        FLog.append(FName + QStringLiteral(":lookups"));
        TBaseLayoutFrame::DoLoadLookupRecords();
    }
    void DoBeforeShowFrame() override { FLog.append(QStringLiteral("beforeShow:%1").arg(isVisible())); }
    void DoShowFrame() override { FLog.append(QStringLiteral("show:%1").arg(isVisible())); }
    void DoAfterShowFrame() override { FLog.append(QStringLiteral("afterShow:%1").arg(isVisible())); }
    void DoBeforeHideFrame() override { FLog.append(QStringLiteral("beforeHide:%1").arg(isVisible())); }
    void DoHideFrame() override { FLog.append(QStringLiteral("hide:%1").arg(isVisible())); }
    void DoAfterHideFrame() override { FLog.append(QStringLiteral("afterHide:%1").arg(isVisible())); }

private:
    QStringList& FLog;
    QString FName;
};

} // namespace

class TWindowsTest : public TWindowTestBase
{
    Q_OBJECT

private slots:
    void constructionOrder();
    void showCallsSkinChangedEachTime();
    void ownedFormIsAWindowOfItsOwn();
    void lockTable_data();
    void lockTable();
    void destroyWhileOverlayShown();
    void lockedWindowRefusesToClose();
    void validateEdits_data();
    void validateEdits();
    void validationErrorsAreIdempotent();
    void toolbarExitStaysLast();
    void lockedToolbarIgnoresActions();
    void lockedWindowIgnoresItsGridsNavigators();
    void newItemRowShowsNoAmount();
    void reloadedGridMeasuresItsFittedColumnsOnce();
    void gridTabAndEnterSkipCellsThatCannotChange_data();
    void gridTabAndEnterSkipCellsThatCannotChange();
    void gridEditorOutlivesItsCommit();
    void dialogFormKeysAndButtons();
    void dialogFormEnterPressesTheFocusedButton_data();
    void dialogFormEnterPressesTheFocusedButton();
    void mdiChildInArea();
    void frames();
    void actionExceptionsReachTheHandler();
    void commitOfFocusedEditorLetsErrorsThrough();
    void registryCreatesByName();
    void imageFrame();
    void footerTextsNeverRunTogether_data();
    void footerTextsNeverRunTogether();
    void footerTotalAsWideAsItsCellsShowsWhole();
    void footerFollowsItsColumnsAsRowsArrive();
    void percentBarTextReadsOnItsBar_data();
    void percentBarTextReadsOnItsBar();
};

void TWindowsTest::constructionOrder()
{
    QStringList log;
    auto* form = OpenWindow<TProbeForm>(log);
    QCOMPARE(log, (QStringList{"constructor", "Initialize:tabs=2", "ConstructSteps:tabs=0", "FormCreate",
                               "AfterConstruction:tabkeys=1"}));
    // What the create event set survives the grid defaults, which run before the additions of the bases.
    QCOMPARE(form->FFlag, QStringLiteral("FormCreate"));
    QCOMPARE(form->ClassName(), QStringLiteral("TProbeForm"));
    QCOMPARE(form->FTabs->currentIndex(), 0);
    form->Construct();
    QCOMPARE(log.size(), 5);
}

void TWindowsTest::showCallsSkinChangedEachTime()
{
    auto* form = OpenWindow<TPlainForm>();
    QCOMPARE(form->FSkinCalls, 1);
    form->hide();
    form->show();
    QCOMPARE(form->FSkinCalls, 2);
    TSkin::SetCurrentSkin(TSkinNameEnum::Dark);
    QCOMPARE(form->FSkinCalls, 3);
    TSkin::SetCurrentSkin(TSkinNameEnum::White);
}

void TWindowsTest::ownedFormIsAWindowOfItsOwn()
{
    auto* owner = OpenWindow<TPlainForm>();
    // Inside the screen, as every window opens (a window is kept there).
    owner->setGeometry(owner->screen()->availableGeometry().adjusted(40, 30, -40, -30));
    QPointer<TPlainForm> form = TBaseForm::Create<TPlainForm>(owner);
    QVERIFY(form->isWindow());
    QCOMPARE(form->parentWidget(), owner);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    // Not painted inside the owner: a top-level window of its own, centred over the owner.
    QCOMPARE(form->window(), form.data());
    QVERIFY(form->windowHandle());
    // Centred to within the window frame's border (unknown before the first show).
    QVERIFY((form->frameGeometry().center() - owner->frameGeometry().center()).manhattanLength() <= 8);
    delete owner; // the owner frees it
    QVERIFY(!form);
}

void TWindowsTest::lockTable_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("overlay");
    QTest::addColumn<QString>("title");
    QTest::newRow("wait twice keeps the first")
        << QStringList{"wait:Primeiro", "wait:Segundo"} << true << true << "Primeiro";
    QTest::newRow("wait with empty title") << QStringList{"wait:"} << true << true << "Por favor aguarde";
    QTest::newRow("one unlock ends wait") << QStringList{"wait:A", "wait:B", "unlockwait"} << false << false << "";
    QTest::newRow("locks are not counted") << QStringList{"lock", "lock", "unlock"} << false << false << "";
    QTest::newRow("unlock ends a wait lock") << QStringList{"wait:A", "unlock"} << false << true << "A";
    QTest::newRow("unlockwait ends a plain lock") << QStringList{"lock", "lock", "unlockwait"} << false << false << "";
}

void TWindowsTest::lockTable()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, locked);
    QFETCH(bool, overlay);
    QFETCH(QString, title);
    auto* form = OpenWindow<TPlainForm>();
    int runs = 0;
    QAction* action = form->ActionList()->AddAction(QStringLiteral("Ação"), [&runs] { ++runs; });
    for (const QString& step : steps) {
        if (step.startsWith(QLatin1String("wait:")))
            form->LockWaitForm(step.mid(5), QString());
        else if (step == QLatin1String("lock"))
            form->LockForm();
        else if (step == QLatin1String("unlock"))
            form->UnlockForm();
        else if (step == QLatin1String("unlockwait"))
            form->UnlockWaitForm();
    }
    QCOMPARE(form->IsLocked(), locked);
    QCOMPARE(form->MainLayoutControl()->isEnabled(), !locked);
    const QList<TDialogsWaitFrame*> panels = form->findChildren<TDialogsWaitFrame*>();
    QCOMPARE(panels.size(), overlay ? 1 : 0);
    QCOMPARE(form->findChildren<TDialogsWaitVeil*>().size(), overlay ? 1 : 0);
    if (overlay)
        QCOMPARE(panels.first()->Title(), title);
    action->trigger();
    QCOMPARE(runs, locked ? 0 : 1);
    // The action's enabled state is its owner's: locking never touches it.
    QVERIFY(action->isEnabled());
}

void TWindowsTest::destroyWhileOverlayShown()
{
    auto* form = TBaseForm::Create<TPlainForm>();
    form->resize(400, 300);
    form->show();
    form->LockWaitForm(QStringLiteral("T"), QStringLiteral("C"));
    QPointer<TDialogsWaitFrame> panel = form->findChild<TDialogsWaitFrame*>();
    QVERIFY(panel);
    // The panel is centred in the window, and stays so as the window is laid out again.
    QCOMPARE(panel->x(), 400 / 2 - 300 / 2);
    QCOMPARE(panel->y(), 300 / 2 - 86 / 2);
    auto* veil = form->findChild<TDialogsWaitVeil*>();
    QCOMPARE(veil->geometry(), form->rect().adjusted(-5, -5, 5, 5));
    form->resize(500, 350);
    QCOMPARE(veil->geometry(), form->rect().adjusted(-5, -5, 5, 5));
    QCOMPARE(panel->pos(), QPoint(500 / 2 - 300 / 2, 350 / 2 - 86 / 2));
    delete form;
    QVERIFY(!panel);
}

void TWindowsTest::lockedWindowRefusesToClose()
{
    auto* form = OpenWindow<TPlainForm>();
    form->LockWaitForm();
    QVERIFY(!form->close());
    QVERIFY(form->isVisible());
    form->UnlockWaitForm();
    QVERIFY(form->close());
}

void TWindowsTest::validateEdits_data()
{
    QTest::addColumn<QStringList>("edits"); // name:valid|invalid[:readonly]
    QTest::addColumn<QString>("veto");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("errors");
    QTest::newRow("no editors") << QStringList{} << "" << true << QStringList{};
    QTest::newRow("invalid but read-only") << QStringList{"a:invalid:readonly"} << "" << true << QStringList{};
    QTest::newRow("two invalid, both shown")
        << QStringList{"a:invalid", "b:valid", "c:invalid"} << "" << false << QStringList{"a", "c"};
    QTest::newRow("veto skips") << QStringList{"a:invalid", "b:valid"} << "a" << true << QStringList{};
    QTest::newRow("raising validator counts as invalid") << QStringList{"a:raise"} << "" << false << QStringList{"a"};
}

void TWindowsTest::validateEdits()
{
    QFETCH(QStringList, edits);
    QFETCH(QString, veto);
    QFETCH(bool, result);
    QFETCH(QStringList, errors);
    auto* form = OpenWindow<TPlainForm>();
    form->FVetoName = veto;
    QStringList visited;
    QList<QLineEdit*> lines;
    for (const QString& edit : edits) {
        const QStringList parts = edit.split(QLatin1Char(':'));
        auto* line = new QLineEdit(form->MainLayoutControl());
        line->setObjectName(parts[0]);
        line->setReadOnly(parts.size() > 2);
        lines.append(line);
        const QString kind = parts[1];
        form->RegisterEdit(line, [&visited, name = parts[0], kind]() -> QString {
            visited.append(name);
            if (kind == QLatin1String("raise"))
                throw Exception(QStringLiteral("Valor inválido para %1").arg(name));
            return kind == QLatin1String("invalid") ? QStringLiteral("Campo obrigatório") : QString();
        });
    }
    form->ShowValidationErrors();
    QCOMPARE(form->ValidateEdits(), result);
    QStringList withErrors;
    for (QLineEdit* line : lines) {
        if (!form->EditError(line).isEmpty()) {
            withErrors.append(line->objectName());
            QVERIFY(line->property("validationError").toBool());
            QCOMPARE(line->findChildren<QAction*>(QStringLiteral("ValidationErrorAction")).size(), 1);
            QCOMPARE(line->toolTip(), form->EditError(line));
        }
    }
    QCOMPARE(withErrors, errors);
    for (const QString& name : visited)
        QVERIFY(name != veto);
    if (!veto.isEmpty())
        QCOMPARE(form->FVetoed, QStringList{veto});
}

void TWindowsTest::validationErrorsAreIdempotent()
{
    auto* form = OpenWindow<TPlainForm>();
    auto* line = new QLineEdit(form->MainLayoutControl());
    line->setToolTip(QStringLiteral("Dica"));
    bool valid = false;
    form->RegisterEdit(line, [&valid] { return valid ? QString() : QStringLiteral("Erro"); });
    form->ValidateEdits();
    form->ShowValidationErrors();
    form->ShowValidationErrors();
    form->ValidateEdits();
    QCOMPARE(line->findChildren<QAction*>(QStringLiteral("ValidationErrorAction")).size(), 1);
    QCOMPARE(line->actions().size(), 1);
    valid = true;
    form->ValidateEdits();
    QCOMPARE(line->actions().size(), 0);
    QCOMPARE(line->toolTip(), QStringLiteral("Dica"));
    valid = false;
    form->ValidateEdits();
    form->HideValidationErrors();
    QCOMPARE(line->actions().size(), 0);
    QVERIFY(!line->property("validationError").toBool());
    QCOMPARE(line->toolTip(), QStringLiteral("Dica"));
}

void TWindowsTest::toolbarExitStaysLast()
{
    QStringList log;
    auto* form = OpenWindow<TProbeForm>(log);
    QToolBar* toolbar = form->ToolbarPanel();
    QCOMPARE(toolbar->actions().last(), form->acExit());
    QCOMPARE(form->acExit()->text(), QStringLiteral("Fechar"));
    auto* a = new QAction(QStringLiteral("Novo"), form);
    auto* b = new QAction(QStringLiteral("Salvar"), form);
    form->AddToolbarAction(a);
    form->AddToolbarAction(b);
    QCOMPARE(toolbar->actions(), (QList<QAction*>{a, b, form->acExit()}));
    QCOMPARE(toolbar->height(), 54);
    QCOMPARE(form->Divider()->height(), 1);
    QCOMPARE(a->shortcutContext(), Qt::WidgetWithChildrenShortcut);
}

void TWindowsTest::lockedToolbarIgnoresActions()
{
    QStringList log;
    auto* form = OpenWindow<TProbeForm>(log);
    int runs = 0;
    QAction* enabled = form->ActionList()->AddAction(QStringLiteral("Novo"), [&runs] { ++runs; });
    enabled->setShortcut(QKeySequence(Qt::Key_F2));
    QAction* disabled = form->ActionList()->AddAction(QStringLiteral("Excluir"), [&runs] { ++runs; });
    disabled->setEnabled(false);
    form->AddToolbarAction(enabled);
    form->AddToolbarAction(disabled);
    auto* enabledButton = qobject_cast<QToolButton*>(form->ToolbarPanel()->widgetForAction(enabled));
    auto* disabledButton = qobject_cast<QToolButton*>(form->ToolbarPanel()->widgetForAction(disabled));

    form->LockForm();
    QVERIFY(!form->ToolbarPanel()->isEnabled());
    QTest::mouseClick(enabledButton, Qt::LeftButton);
    enabled->trigger();
    QCOMPARE(runs, 0);

    form->UnlockForm();
    QCOMPARE(enabledButton->isEnabled(), enabled->isEnabled());
    QCOMPARE(disabledButton->isEnabled(), disabled->isEnabled());
    QTest::mouseClick(enabledButton, Qt::LeftButton);
    QCOMPARE(runs, 1);
    QTest::mouseClick(disabledButton, Qt::LeftButton);
    QCOMPARE(runs, 1);
}

// The navigator of a grid runs through the action list of the window (and of the frame) it stands in: while
// the window is busy its buttons do nothing.
void TWindowsTest::lockedWindowIgnoresItsGridsNavigators()
{
    QStringList log;
    auto* form = OpenWindow<TProbeForm>(log);
    auto* frame = new TBaseFrame(form->MainLayoutControl());
    auto* rows = new TDataSet(frame);
    rows->AddFieldDef(QStringLiteral("Name"), ftString, 20);
    rows->CreateDataSet();
    auto* grid = new TDataSetGrid(rows, TDataSetGrid::FieldColumns({QStringLiteral("Name")}), frame);

    form->LockForm();
    grid->acInsert()->trigger();
    QCOMPARE(rows->RecordCount(), 0);
    form->UnlockForm();
    grid->acInsert()->trigger();
    QCOMPARE(rows->RecordCount(), 1);
    QCOMPARE(rows->State(), dsInsert);
    grid->acCancel()->trigger();
    QCOMPARE(rows->RecordCount(), 0);
}

// Tab in a grid being edited goes to the next cell the user can change: text typed after Tab lands in the
// editable cell, not in the read-only one between them (where it would be lost).
// The new-item row of a grid with a money column reads empty (no "R$ 0,00" under the rows while browsing).
void TWindowsTest::newItemRowShowsNoAmount()
{
    QStringList log;
    auto* form = OpenWindow<TProbeForm>(log);
    auto* frame = new TBaseFrame(form->MainLayoutControl());
    auto* rows = new TDataSet(frame);
    rows->AddFieldDef(QStringLiteral("CostPerHour"), ftCurrency);
    rows->CreateDataSet();
    rows->Append();
    rows->FieldByName(QStringLiteral("CostPerHour")).SetAsFloat(80);
    rows->Post();
    auto* grid = new TDataSetGrid(rows, TDataSetGrid::FieldColumns({QStringLiteral("CostPerHour")}), frame);
    grid->SetColumnDelegate(QStringLiteral("CostPerHour"), new TCurrencyDelegate(grid));
    if (!frame->layout())
        new QVBoxLayout(frame);
    frame->layout()->addWidget(grid);
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QTableView* view = grid->View();
    QCOMPARE(view->model()->rowCount(), 2);
    QVERIFY(grid->IsNewItemRow(view->model()->index(1, 0)));
    // A row painted with text has more than one colour inside its borders.
    const QImage shown = view->viewport()->grab().toImage();
    const auto painted = [&](int ARow) {
        const QRect row(0, view->rowViewportPosition(ARow), shown.width(), view->rowHeight(ARow));
        const QImage image = shown.copy(row.adjusted(2, 2, -4, -2));
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != image.pixel(0, 0))
                    return true;
        return false;
    };
    QVERIFY(painted(0));
    QVERIFY(!painted(1));
}

// A grid whose columns fit their contents measures each row of them once when its rows are loaded again
// (the column state applied, the current row selected, the window painted), not once more at the paint.
void TWindowsTest::reloadedGridMeasuresItsFittedColumnsOnce()
{
    class TCountingDelegate : public QStyledItemDelegate
    {
    public:
        using QStyledItemDelegate::QStyledItemDelegate;
        mutable int FSizeHints = 0;
        QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override
        {
            ++FSizeHints;
            return QStyledItemDelegate::sizeHint(AOption, AIndex);
        }
    };
    constexpr int Rows = 30;
    QStringList log;
    auto* form = OpenWindow<TProbeForm>(log);
    auto* frame = new TBaseFrame(form->MainLayoutControl());
    auto* rows = new TDataSet(frame);
    rows->AddFieldDef(QStringLiteral("Code"), ftInteger);
    rows->AddFieldDef(QStringLiteral("Name"), ftString, 40);
    rows->CreateDataSet();
    const auto load = [rows] {
        const TDataSetControlsOff off(rows);
        rows->EmptyDataSet();
        for (int row = 1; row <= Rows; ++row) {
            rows->Append();
            rows->FieldByName(QStringLiteral("Code")).SetAsInteger(row);
            rows->FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Linha %1").arg(row));
            rows->Post();
        }
        rows->First();
    };
    load();
    TDataSetGridOptions options;
    options.ReadOnly = true;
    auto* grid = new TDataSetGrid(rows, TDataSetGrid::FieldColumns({QStringLiteral("Code"), QStringLiteral("Name")}),
                                  options, frame);
    grid->SetStretchField(QStringLiteral("Name"));
    auto* counting = new TCountingDelegate(grid);
    grid->SetColumnDelegate(QStringLiteral("Code"), counting);
    if (!frame->layout())
        new QVBoxLayout(frame);
    frame->layout()->addWidget(grid);
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QCoreApplication::processEvents();
    QHeaderView* header = grid->View()->horizontalHeader();
    (void)header->sectionSize(0); // a measure still pending is made now

    counting->FSizeHints = 0;
    load();
    QCoreApplication::processEvents();
    form->repaint();
    (void)header->sectionSize(0);
    QCOMPARE(counting->FSizeHints, Rows);
}

void TWindowsTest::gridTabAndEnterSkipCellsThatCannotChange_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Tab") << int(Qt::Key_Tab);
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
}

void TWindowsTest::gridTabAndEnterSkipCellsThatCannotChange()
{
    QFETCH(int, key);
    const auto press = [key](QWidget* AWidget) {
        QTest::keyClick(AWidget, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    };
    QStringList log;
    auto* form = OpenWindow<TProbeForm>(log);
    auto* frame = new TBaseFrame(form->MainLayoutControl());
    auto* rows = new TDataSet(frame);
    for (const char* name : {"Unit", "Total", "Notes"})
        rows->AddFieldDef(QString::fromLatin1(name), ftString, 20);
    rows->CreateDataSet();
    rows->FieldByName(QStringLiteral("Total")).SetReadOnly(true);
    for (int row = 0; row < 2; ++row) {
        rows->Append();
        rows->Post();
    }
    auto* grid = new TDataSetGrid(
        rows, TDataSetGrid::FieldColumns({QStringLiteral("Unit"), QStringLiteral("Total"), QStringLiteral("Notes")}),
        frame);
    if (!frame->layout())
        new QVBoxLayout(frame);
    frame->layout()->addWidget(grid);
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QTableView* view = grid->View();
    view->setFocus();
    view->setCurrentIndex(view->model()->index(0, 0));
    // The first key opens the cell's editor with it.
    QTest::keyClick(view, Qt::Key_1);
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor && editor != view);
    QTest::keyClick(editor, Qt::Key_2);
    press(editor);
    QCOMPARE(view->currentIndex(), view->model()->index(0, 2));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("o"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("k"));
    press(QApplication::focusWidget());
    QCoreApplication::processEvents(); // a cell editor commits and closes from the queue
    QCOMPARE(view->currentIndex(), view->model()->index(1, 0));
    const auto cell = [view](int AColumn) { return view->model()->index(0, AColumn).data().toString(); };
    QCOMPARE(cell(0), QStringLiteral("12"));
    QCOMPARE(cell(1), QString());
    QCOMPARE(cell(2), QStringLiteral("ok"));
    // From the last row's last cell Tab and Enter go to the new-item row (its first cell), never round to
    // the first row, where what is typed next would go over that row's value.
    view->setCurrentIndex(view->model()->index(1, 2));
    press(view);
    QCOMPARE(view->currentIndex(), view->model()->index(2, 0));
    QVERIFY(grid->IsNewItemRow(view->currentIndex()));
    QCOMPARE(rows->RecordCount(), 2);
    // A grid that does not edit leaves Enter to the window (a search window opens the row).
    grid->SetReadOnly(true);
    view->setCurrentIndex(view->model()->index(0, 0));
    if (key != Qt::Key_Tab) {
        press(view);
        QCOMPARE(view->currentIndex(), view->model()->index(0, 0));
    }
}

// A value committed from a cell editor may make the model wait in an event loop of its own (a lookup by
// key waits for its reply) while the rows are reset: the editor, released meanwhile, stays until the view
// is done with it, and goes afterwards.
void TWindowsTest::gridEditorOutlivesItsCommit()
{
    QStringList log;
    auto* form = OpenWindow<TProbeForm>(log);
    auto* frame = new TBaseFrame(form->MainLayoutControl());
    auto* rows = new TDataSet(frame);
    rows->AddFieldDef(QStringLiteral("Code"), ftString, 20);
    rows->AddFieldDef(QStringLiteral("Name"), ftString, 20);
    rows->CreateDataSet();
    rows->Append();
    rows->Post();
    auto* grid =
        new TDataSetGrid(rows, TDataSetGrid::FieldColumns({QStringLiteral("Code"), QStringLiteral("Name")}), frame);
    if (!frame->layout())
        new QVBoxLayout(frame);
    frame->layout()->addWidget(grid);
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QTableView* view = grid->View();
    QPointer<QWidget> editor;
    bool aliveAfterWait = false;
    rows->FieldByName(QStringLiteral("Code")).OnChange = [&](TField&) {
        view->reset();
        QEventLoop wait;
        QTimer::singleShot(0, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        aliveAfterWait = !editor.isNull();
    };
    view->setFocus();
    view->setCurrentIndex(view->model()->index(0, 0));
    QTest::keyClick(view, Qt::Key_7);
    editor = QApplication::focusWidget();
    QVERIFY(editor && editor != view);
    QTest::keyClick(editor, Qt::Key_Tab);
    QVERIFY(aliveAfterWait);
    QCOMPARE(rows->FieldByName(QStringLiteral("Code")).AsString(), QStringLiteral("7"));
    QTRY_VERIFY_WITH_TIMEOUT(editor.isNull(), WaitDeadlineMs);
}

void TWindowsTest::dialogFormKeysAndButtons()
{
    auto* dialog = TBaseForm::Create<TProbeDialog>();
    TrackWindow(dialog);
    QCOMPARE(dialog->btOk()->text(), QStringLiteral("&Ok"));
    QCOMPARE(dialog->btCancel()->text(), QStringLiteral("&Cancelar"));
    QCOMPARE(dialog->btOk()->size(), QSize(75, 25));
    int result = mrNone;
    QTimer::singleShot(20, dialog, [dialog] { QTest::keyClick(dialog->FEdit, Qt::Key_Escape); });
    result = dialog->ShowModal();
    QCOMPARE(result, int(mrCancel));
    QTimer::singleShot(20, dialog, [dialog] {
        dialog->FEdit->setFocus();
        QTest::keyClick(dialog->FEdit, Qt::Key_Return);
    });
    result = dialog->ShowModal();
    QCOMPARE(result, int(mrOk));
    QVERIFY(!dialog->isVisible());
    // Ok stands left of Cancel.
    QVERIFY(dialog->btOk()->x() < dialog->btCancel()->x());
    // A close request ends the modal loop with Cancel.
    QTimer::singleShot(20, dialog, [dialog] { dialog->close(); });
    QCOMPARE(dialog->ShowModal(), int(mrCancel));
}

void TWindowsTest::dialogFormEnterPressesTheFocusedButton_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("okCount");
    QTest::addColumn<int>("otherCount");
    QTest::newRow("editor") << QStringLiteral("edit") << int(mrOk) << 1 << 0;
    QTest::newRow("Cancelar") << QStringLiteral("btCancel") << int(mrCancel) << 0 << 0;
    QTest::newRow("Ok") << QStringLiteral("btOk") << int(mrOk) << 1 << 0;
    QTest::newRow("another button") << QStringLiteral("other") << int(mrNone) << 0 << 1;
}

void TWindowsTest::dialogFormEnterPressesTheFocusedButton()
{
    QFETCH(QString, focus);
    QFETCH(int, result);
    QFETCH(int, okCount);
    QFETCH(int, otherCount);
    auto* dialog = OpenWindow<TProbeDialog>();
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QWidget* target = focus == u"edit"       ? static_cast<QWidget*>(dialog->FEdit)
                      : focus == u"btCancel" ? static_cast<QWidget*>(dialog->btCancel())
                      : focus == u"btOk"     ? static_cast<QWidget*>(dialog->btOk())
                                             : static_cast<QWidget*>(dialog->FOther);
    target->setFocus();
    QCOMPARE(dialog->focusWidget(), target);
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        dialog->SetModalResult(mrNone);
        QTest::keyClick(target, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(dialog->ModalResult(), result);
    }
    QCOMPARE(dialog->FOkCount, 2 * okCount);
    QCOMPARE(dialog->FOtherCount, 2 * otherCount);
}

void TWindowsTest::mdiChildInArea()
{
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    TBaseMdiChildForm::SetMdiArea(&area);
    QStringList log;
    QPointer<TProbeForm> form = TBaseForm::Create<TProbeForm>(log);
    TBaseMdiChildForm::SetMdiArea(nullptr);
    QVERIFY(form->SubWindow());
    QCOMPARE(area.subWindowList().size(), 1);
    QVERIFY(form->SubWindow()->isMaximized());
    form->LockForm();
    form->SubWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(form);
    form->UnlockForm();
    form->SubWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY_WITH_TIMEOUT(!form, WaitDeadlineMs);
    QCOMPARE(area.subWindowList().size(), 0);
}

void TWindowsTest::frames()
{
    QStringList log;
    auto* form = OpenWindow<TPlainForm>();
    auto* host = new QWidget(form->MainLayoutControl());
    form->MainLayoutControlGroupRoot()->addWidget(host);
    host->show();
    auto* outer = TBaseFrame::Create<TProbeFrame>(host, log, QStringLiteral("outer"));
    auto* inner = TBaseFrame::Create<TProbeFrame>(outer->MainLayoutControl(), log, QStringLiteral("inner"));
    // Frames paint their skin once, at creation; a frame with an owner fills it.
    QCOMPARE(log, (QStringList{"outer:skin", "inner:skin"}));
    QCOMPARE(outer->parentWidget(), host);
    QVERIFY(host->layout()->indexOf(outer) >= 0);
    QCOMPARE(outer->ClassName(), QStringLiteral("TProbeFrame"));
    log.clear();
    outer->LoadLookupRecords();
    QCOMPARE(log, (QStringList{"outer:lookups", "inner:lookups"}));

    log.clear();
    inner->Hide();
    inner->Show();
    QCOMPARE(log, (QStringList{"beforeHide:1", "hide:0", "afterHide:0", "beforeShow:0", "show:0", "afterShow:1"}));

    // The wait overlay over a frame is centred in it; a second show adds nothing; close twice is harmless.
    const QSize outerSize = outer->size();
    outer->LockWaitFrame(QString(), QStringLiteral("Carregando"));
    outer->LockWaitFrame(QStringLiteral("Outro"), QString());
    const QList<TDialogsWaitFrame*> panels = outer->findChildren<TDialogsWaitFrame*>(Qt::FindDirectChildrenOnly);
    QCOMPARE(panels.size(), 1);
    QCOMPARE(panels.first()->Title(), QStringLiteral("Por favor aguarde"));
    QCOMPARE(panels.first()->Content(), QStringLiteral("Carregando"));
    QCOMPARE(panels.first()->pos(), QPoint(outerSize.width() / 2 - 150, outerSize.height() / 2 - 43));
    QVERIFY(outer->IsLocked());
    outer->UnlockWaitFrame();
    outer->UnlockWaitFrame();
    QVERIFY(!outer->IsLocked());
    QCOMPARE(outer->findChildren<TDialogsWaitFrame*>().size(), 0);
}

void TWindowsTest::actionExceptionsReachTheHandler()
{
    auto* form = OpenWindow<TPlainForm>();
    QAction* action = form->ActionList()->AddAction(QStringLiteral("Falha"),
                                                    [] { throw EDialogException(QStringLiteral("Não foi possível")); });
    action->trigger();
    QCOMPARE(TUiTestEnvironment::HandledExceptions(),
             QStringList{QStringLiteral("EDialogException: Não foi possível")});
}

void TWindowsTest::commitOfFocusedEditorLetsErrorsThrough()
{
    auto* form = OpenWindow<TPlainForm>();
    auto* line = new QLineEdit(form->MainLayoutControl());
    form->MainLayoutControlGroupRoot()->addWidget(line);
    line->setFocus();
    QWidget* committed = nullptr;
    TComponentFunctions::SetFocusedEditorCommitter([&committed](QWidget* AEditor) {
        committed = AEditor;
        throw EDialogException(QStringLiteral("Valor inválido"));
    });
    QApplication::setActiveWindow(form);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), line, WaitDeadlineMs);
    QVERIFY_THROWS_EXCEPTION(EDialogException, TComponentFunctions::PerformCtrlLostFocus());
    QCOMPARE(committed, line);
    TComponentFunctions::SetFocusedEditorCommitter({});
    TComponentFunctions::PerformCtrlLostFocus();

    // Without a committer, the focused editor's field link writes what was typed; a failure reaches us.
    TDataSet data;
    data.AddFieldDef(QStringLiteral("Quantity"), ftInteger);
    data.CreateDataSet();
    data.Append();
    data.Post();
    TFieldLink* link = CreateFieldLink(line, &data, QStringLiteral("Quantity"));
    QVERIFY(link);
    data.Edit();
    line->clear();
    QTest::keyClicks(line, QStringLiteral("42"));
    TComponentFunctions::PerformCtrlLostFocus();
    QCOMPARE(data.FieldByName(QStringLiteral("Quantity")).Value().toInt(), 42);
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("quarenta"));
    bool raised = false;
    try {
        TComponentFunctions::PerformCtrlLostFocus();
    } catch (const std::exception&) {
        raised = true;
    }
    QVERIFY(raised);
    QCOMPARE(data.FieldByName(QStringLiteral("Quantity")).Value().toInt(), 42);

    // The link's validator is what ValidateEdits asks.
    link->SetValidator([](const TField& AField) -> std::optional<QString> {
        if (AField.Value().toInt() > 10)
            return QStringLiteral("No máximo 10");
        return std::nullopt;
    });
    form->RegisterEdit(link);
    QVERIFY(!form->ValidateEdits());
    QCOMPARE(form->EditError(line), QStringLiteral("No máximo 10"));
}

void TWindowsTest::registryCreatesByName()
{
    TFormRegistry::Register<TPlainForm>();
    QVERIFY(TFormRegistry::IsRegistered(QStringLiteral(" tplainform ")));
    QVERIFY(TFormRegistry::ClassNames().contains(QStringLiteral("TPlainForm")));
    TBaseForm* form = TFormRegistry::Create(QStringLiteral("TPlainForm"));
    TrackWindow(form);
    QVERIFY(form->IsConstructed());
    QCOMPARE(form->ClassName(), QStringLiteral("TPlainForm"));
    QVERIFY_THROWS_EXCEPTION(Exception, TFormRegistry::Create(QStringLiteral("TMissingForm")));
}

void TWindowsTest::imageFrame()
{
    QTemporaryDir dir;
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString pngFile = dir.filePath(QStringLiteral("foto.png"));
    QVERIFY(picture.save(pngFile));
    QFile png(pngFile);
    QVERIFY(png.open(QIODevice::ReadOnly));
    const QByteArray pngBytes = png.readAll();
    const QString textFile = dir.filePath(QStringLiteral("nota.png"));
    {
        QFile text(textFile);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("isto nao e uma imagem");
    }
    const QString bigFile = dir.filePath(QStringLiteral("grande.png"));
    {
        QFile big(bigFile);
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write(pngBytes);
        big.write(QByteArray(TBaseLoadImageFrame::MaxImageBytes, '\0'));
    }

    TDataSet data;
    data.AddFieldDef(QStringLiteral("Id"), ftInteger);
    data.AddFieldDef(QStringLiteral("Picture"), ftBlob);
    data.CreateDataSet();
    data.Append();
    data.FieldByName(QStringLiteral("Id")).SetValue(1);
    data.Post();

    auto* form = OpenWindow<TPlainForm>();
    auto* host = new QWidget(form->MainLayoutControl());
    form->MainLayoutControlGroupRoot()->addWidget(host);
    host->show();
    auto* frame = TBaseFrame::Create<TBaseLoadImageFrame>(host, &data, QStringLiteral("Picture"));
    QCOMPARE(frame->btLoadImage()->text(), QStringLiteral("Carregar"));
    QCOMPARE(frame->btClearImage()->text(), QStringLiteral("Limpar"));
    QString chosen = pngFile;
    TBaseLoadImageFrame::SetFileChooser([&chosen](QWidget*, const QString&) { return chosen; });

    // Browsing: both disabled, and the buttons do nothing.
    QVERIFY(!frame->CanChangeImage());
    QVERIFY(!frame->acLoadImage()->isEnabled());
    QVERIFY(!frame->btClearImage()->isEnabled());
    QTest::mouseClick(frame->btLoadImage(), Qt::LeftButton);
    frame->acLoadImage()->trigger();
    QVERIFY(data.FieldByName(QStringLiteral("Picture")).IsNull());

    // Editing: loading stores the file's exact bytes, and the picture shows.
    data.Edit();
    QVERIFY(frame->acLoadImage()->isEnabled());
    QVERIFY(frame->btLoadImage()->isEnabled());
    QTest::mouseClick(frame->btLoadImage(), Qt::LeftButton);
    QCOMPARE(data.FieldByName(QStringLiteral("Picture")).AsBytes(), pngBytes);
    QCOMPARE(frame->ctImage()->pixmap().size(), QSize(8, 6));

    // A file that is no picture, or one too large, is refused with a clear error; the field keeps its value.
    chosen = textFile;
    frame->acLoadImage()->trigger();
    chosen = bigFile;
    frame->acLoadImage()->trigger();
    QCOMPARE(TUiTestEnvironment::HandledExceptions(),
             (QStringList{QStringLiteral("EDialogException: O arquivo selecionado não é uma imagem válida."),
                          QStringLiteral("EDialogException: A imagem selecionada excede o tamanho máximo de 5 MB.")}));
    QCOMPARE(data.FieldByName(QStringLiteral("Picture")).AsBytes(), pngBytes);

    frame->acClearImage()->trigger();
    QVERIFY(data.FieldByName(QStringLiteral("Picture")).IsNull());
    data.Post();
    QVERIFY(!frame->acClearImage()->isEnabled());
    TBaseLoadImageFrame::SetFileChooser({});
}

// Footer texts under columns narrower than they are (an empty grid's columns are as wide as their
// captions): each shows within its own column, whole or visibly elided, and keeps its whole text.
void TWindowsTest::footerTextsNeverRunTogether_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("times under short captions") << QStringList{"Setup", "Unit."} << QStringList{"00:00:00", "00:00:00"};
    QTest::newRow("sums under short captions")
        << QStringList{"Total", "Custo"} << QStringList{"R$ 227,80", "R$ 109,49"};
    QTest::newRow("texts that fit") << QStringList{"Tempo de setup", "Custo total"} << QStringList{"1:00", "R$ 1,00"};
}

void TWindowsTest::footerTextsNeverRunTogether()
{
    QFETCH(QStringList, captions);
    QFETCH(QStringList, texts);
    auto* host = new QWidget();
    TrackWindow(host);
    auto* layout = new QVBoxLayout(host);
    layout->setSpacing(0);
    auto* view = new QTableView(host);
    QStandardItemModel model(0, int(captions.size()));
    model.setHorizontalHeaderLabels(captions);
    view->setModel(&model);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* footer = new TGridFooter(view, host);
    layout->addWidget(view);
    layout->addWidget(footer);
    for (int column = 0; column < texts.size(); ++column)
        footer->SetText(column, texts.at(column));
    host->resize(400, 200);
    host->show();
    QVERIFY(QTest::qWaitForWindowExposed(host));
    QStringList cells;
    int right = -1;
    for (int column = 0; column < texts.size(); ++column) {
        const auto* cell = footer->findChild<QLabel*>(QStringLiteral("GridFooterCell%1").arg(column));
        QVERIFY(cell);
        QCOMPARE(footer->Text(column), texts.at(column));
        // What the cell shows fits inside it, after its neighbour on the left.
        QCOMPARE(ShownText(cell), cell->text());
        QVERIFY(cell->geometry().left() > right);
        right = cell->geometry().right();
        const bool whole = cell->text() == texts.at(column);
        QVERIFY2(whole || cell->text().endsWith(QChar(0x2026)), qPrintable(cell->text()));
        QCOMPARE(cell->toolTip(), whole ? QString() : texts.at(column));
        cells << cell->text();
    }
    if (captions.first() == QLatin1String("Tempo de setup"))
        QCOMPARE(cells, texts);
    view->setModel(nullptr);
}

// A column as wide as its cells ("00:15:00"): a total of as many characters ("00:35:00") shows whole in
// the footer under it, not elided.
void TWindowsTest::footerTotalAsWideAsItsCellsShowsWhole()
{
    auto* host = new QWidget();
    TrackWindow(host);
    auto* layout = new QVBoxLayout(host);
    auto* view = new QTableView(host);
    QStandardItemModel model(2, 2);
    model.setHorizontalHeaderLabels({"Seq.", "Setup"});
    model.setItem(0, 0, new QStandardItem("10"));
    model.setItem(0, 1, new QStandardItem("00:15:00"));
    model.setItem(1, 0, new QStandardItem("20"));
    model.setItem(1, 1, new QStandardItem("00:20:00"));
    view->setModel(&model);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->horizontalHeader()->setStretchLastSection(false);
    auto* footer = new TGridFooter(view, host);
    layout->addWidget(view);
    layout->addWidget(footer);
    footer->SetText(1, "00:35:00");
    host->resize(400, 200);
    host->show();
    QVERIFY(QTest::qWaitForWindowExposed(host));
    const auto* cell = footer->findChild<QLabel*>(QStringLiteral("GridFooterCell1"));
    QVERIFY(cell);
    QTRY_COMPARE_WITH_TIMEOUT(cell->width(), view->columnWidth(1), WaitDeadlineMs);
    QCOMPARE(cell->text(), QStringLiteral("00:35:00"));
    QCOMPARE(ShownText(cell), cell->text());
    view->setModel(nullptr);
}

// The footer is laid out while its grid is still empty; the rows that arrive later widen the row numbers
// (the cells move right) and a column (it grows): each total still stands under its column, whole.
void TWindowsTest::footerFollowsItsColumnsAsRowsArrive()
{
    auto* host = new QWidget();
    TrackWindow(host);
    auto* layout = new QVBoxLayout(host);
    auto* view = new QTableView(host);
    QStandardItemModel model(0, 3);
    model.setHorizontalHeaderLabels({"Seq.", "Setup", "Total"});
    view->setModel(&model);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->horizontalHeader()->setStretchLastSection(false);
    auto* footer = new TGridFooter(view, host);
    layout->addWidget(view);
    layout->addWidget(footer);
    footer->SetText(1, "00:35:00");
    footer->SetText(2, "1050:00:00");
    host->resize(500, 300);
    host->show();
    QVERIFY(QTest::qWaitForWindowExposed(host));
    for (int row = 0; row < 120; ++row)
        model.appendRow({new QStandardItem(QString::number(10 * row)), new QStandardItem("00:15:00"),
                         new QStandardItem("1000:00:00")});
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    for (const int column : {1, 2}) {
        const auto* cell = footer->findChild<QLabel*>(QStringLiteral("GridFooterCell%1").arg(column));
        QVERIFY(cell);
        const int left = view->viewport()->mapTo(host, QPoint(view->columnViewportPosition(column), 0)).x();
        QCOMPARE(footer->mapTo(host, cell->geometry().topLeft()).x(), left);
        QCOMPARE(cell->width(), view->columnWidth(column));
        QCOMPARE(cell->text(), footer->Text(column));
    }
    view->setModel(nullptr);
}

// The text of a percent bar reads on what lies under it, in both skins and in a selected row: on a full
// bar (a percentage above 100 fills it) and on an empty one.
void TWindowsTest::percentBarTextReadsOnItsBar_data()
{
    QTest::addColumn<int>("skin");
    QTest::addColumn<double>("percent");
    QTest::addColumn<bool>("selected");
    for (const auto& [skin, name] : {std::pair{TSkinNameEnum::White, "white"}, {TSkinNameEnum::Dark, "dark"}})
        for (const bool selected : {false, true}) {
            QTest::addRow("%s, full%s", name, selected ? ", selected" : "") << int(skin) << 73280.0 << selected;
            QTest::addRow("%s, empty%s", name, selected ? ", selected" : "") << int(skin) << 0.0 << selected;
        }
}

void TWindowsTest::percentBarTextReadsOnItsBar()
{
    QFETCH(int, skin);
    QFETCH(double, percent);
    QFETCH(bool, selected);
    TSkin::SetCurrentSkin(static_cast<TSkinNameEnum>(skin));
    // The program's style sheet of the focused editors puts the style under the style-sheet style.
    const QString sheet = qApp->styleSheet();
    qApp->setStyleSheet(QStringLiteral("QLineEdit:focus { border: 2px solid #1E88E5; }"));
    auto* view = new QTableView();
    TrackWindow(view);
    QStandardItemModel model(1, 1);
    auto* item = new QStandardItem();
    item->setData(percent, TDataSetTableModel::ValueRole);
    model.setItem(0, 0, item);
    view->setModel(&model);
    view->setItemDelegateForColumn(0, TPercentBarDelegate::NewShortest(view));
    view->setColumnWidth(0, 140);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->resize(220, 90);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    if (selected)
        view->selectRow(0);
    const QRect cell = view->visualRect(model.index(0, 0)).adjusted(6, 5, -6, -5);
    const QImage image = view->viewport()->grab(cell).toImage();
    // The colour most pixels have is what the text lies on; the text is the pixels that differ most from it.
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb ground = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(ground))
            ground = it.key();
    int contrast = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            contrast = std::max(contrast, std::abs(QColor(image.pixel(x, y)).lightness() - QColor(ground).lightness()));
    TSkin::SetCurrentSkin(TSkinNameEnum::White);
    view->setModel(nullptr);
    qApp->setStyleSheet(sheet);
    QVERIFY2(contrast >= 110,
             qPrintable(QStringLiteral("text %1 lighter or darker than %2").arg(contrast).arg(QColor(ground).name())));
}

VW_UI_TEST_MAIN(TWindowsTest)
#include "tst_windows.moc"
