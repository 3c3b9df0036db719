/*
 * Lists the stored templates of one report module in a modal window and shows, designs or deletes
 * them. Opening the window loads the list in the background into a dataset, whose current record
 * is what the actions work on; the model presents that dataset as rows and the delegate paints
 * them and turns clicks into callbacks. Selecting a row therefore has to come before an action.
 * Showing and designing first need the report module, built once from the data function and then
 * reused. A stored design or a deletion loads the list again.
 */
#include "Business.Report.Dialog.h"

#include "Business.Report.Consts.h"
#include "Business.Report.Designer.Dialog.h"
#include "Controller.Report.h"
#include "Zo.Async.h"
#include "Zo.Components.Functions.h"
#include "Zo.DataSet.h"
#include "Zo.DataSet.Utils.h"
#include "Zo.Dialogs.h"
#include "Zo.Helpers.h"
#include "Zo.Report.Engine.h"
#include "Zo.Report.Impl.h"
#include "Zo.Skin.Colors.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using Business::DescriptionField;
using Business::TemplateFileField;
using Business::TitleField;

namespace {
// Serves as index field, as role source in the model and as the key that finds the current
// template again after a reload.
const QString IdField = QStringLiteral("Id");
const QString StandardField = QStringLiteral("Standard");

// The pictures of a row, drawn (no image files): a report sheet and the standard marker (a star).
QPixmap TemplatePixmap()
{
    // Built on the first call, not at program start, because a QPixmap needs the running
    // application object; later paints reuse it.
    static QPixmap pixmap = [] {
        QPixmap result(48, 48);
        result.fill(Qt::transparent);
        QPainter painter(&result);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(70, 110, 170), 2));
        painter.setBrush(QColor(235, 242, 252));
        // The sheet is a rectangle whose top right corner is cut from (30,4) to (40,14); the two
        // lines after the polygon draw the folded flap there.
        const QPolygonF sheet({QPointF(10, 4), QPointF(30, 4), QPointF(40, 14), QPointF(40, 44), QPointF(10, 44)});
        painter.drawPolygon(sheet);
        painter.drawLine(QPointF(30, 4), QPointF(30, 14));
        painter.drawLine(QPointF(30, 14), QPointF(40, 14));
        painter.setPen(QPen(QColor(120, 140, 170), 2));
        // Gives four text lines, at y = 20, 26, 32 and 38, below the fold and above the bottom
        // edge at 44.
        for (int y = 20; y <= 38; y += 6)
            painter.drawLine(QPointF(15, y), QPointF(35, y));
        return result;
    }();
    return pixmap;
}

QPixmap StandardPixmap()
{
    static QPixmap pixmap = [] {
        QPixmap result(20, 20);
        result.fill(Qt::transparent);
        QPainter painter(&result);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(190, 140, 0), 1));
        painter.setBrush(QColor(250, 200, 40));
        QPolygonF star;
        // Ten corners alternate between radius 9 (tips) and 4 (notches), 36 degrees apart. The
        // start at -90 degrees puts the first tip on top, as y grows downwards: i = 0 gives
        // (10,1), i = 5 gives the bottom notch (10,14).
        for (int i = 0; i < 10; ++i) {
            const double radius = (i % 2 == 0) ? 9.0 : 4.0;
            const double angle = -M_PI / 2 + i * M_PI / 5;
            star << QPointF(10 + radius * std::cos(angle), 10 + radius * std::sin(angle));
        }
        painter.drawPolygon(star);
        return result;
    }();
    return pixmap;
}
} // namespace

// ---- list model

TReportListModel::TReportListModel(TDataSet* ADataSet, QObject* AParent)
    : QAbstractListModel(AParent), FDataSet(ADataSet)
{}

// To be called after the dataset's records change. The row count is a copy taken here, so the view
// sees a stable number of rows while the dataset is emptied and refilled.
void TReportListModel::Reset()
{
    // A model reset drops the view's current index without a currentChanged signal, so the caller
    // has to set the current row again.
    beginResetModel();
    FCount = FDataSet->Active() ? FDataSet->RecordCount() : 0;
    endResetModel();
}

// A flat list: a valid parent is itself a row and has no children.
int TReportListModel::rowCount(const QModelIndex& AParent) const { return AParent.isValid() ? 0 : FCount; }

QVariant TReportListModel::data(const QModelIndex& AIndex, int ARole) const
{
    // Both limits matter: between emptying the dataset and the next Reset the cached count can be
    // larger than the number of records, and a repaint in that gap must get an empty value.
    if (!AIndex.isValid() || AIndex.row() >= FCount || AIndex.row() >= FDataSet->RecordCount())
        return {};
    const TRowView row = FDataSet->RowAt(AIndex.row());
    switch (ARole) {
    // The title also answers the display role, which is what Qt's own keyboard search in a list
    // view compares with.
    case Qt::DisplayRole:
    case TitleRole:
        return row.AsString(TitleField);
    case DescriptionRole:
        return row.AsString(DescriptionField);
    case StandardRole:
        return row.AsBoolean(StandardField);
    case IdRole:
        return row.AsInteger(IdField);
    default:
        return {};
    }
}

// ---- delegate

TReportItemDelegate::TReportItemDelegate(QObject* AParent) : QStyledItemDelegate(AParent) {}

// Painting and hit testing both take the rectangle from here, so the drawn button and the
// clickable area cannot drift apart. In a row 560 pixels wide starting at 0, right() is 559 and
// the button starts at x = 523.
QRect TReportItemDelegate::MoreButtonRect(const QRect& ARow)
{
    return QRect(ARow.right() - 8 - 28, ARow.top() + (ARow.height() - 28) / 2, 28, 28);
}

// The shift of 36 is the button width of 28 plus a gap of 8: with the other button at 523 this one
// starts at 487.
QRect TReportItemDelegate::ShowButtonRect(const QRect& ARow) { return MoreButtonRect(ARow).translated(-36, 0); }

// The height must stay the same for all rows, since the list is set to uniform item sizes and does
// not measure rows one by one.
QSize TReportItemDelegate::sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex&) const
{
    return QSize(AOption.rect.width(), RowHeight);
}

void TReportItemDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
                                const QModelIndex& AIndex) const
{
    APainter->save();
    const QRect row = AOption.rect;
    const bool selected = AOption.state & QStyle::State_Selected;
    if (selected)
        APainter->fillRect(row, AOption.palette.highlight());
    const QRect pictureRect(row.left() + 12, row.top() + (row.height() - 48) / 2, 48, 48);
    APainter->drawPixmap(pictureRect.topLeft(), TemplatePixmap());

    const bool standard = AIndex.data(TReportListModel::StandardRole).toBool();
    // Room for the 20 pixel star and the 8 pixels before it; without a star the text gets that
    // space.
    const int markerWidth = standard ? 28 : 0;
    // The text fills what picture, star and buttons leave. In a row 560 wide the picture ends at
    // 59 and the first button starts at 487, so the text starts at 71 and is 487 - 59 - 24 = 404
    // wide, or 376 with the star, which is then drawn at 454.
    const QRect text(pictureRect.right() + 12, row.top() + 8,
                     ShowButtonRect(row).left() - pictureRect.right() - 24 - markerWidth, row.height() - 16);
    QFont bold = AOption.font;
    bold.setBold(true);
    const QColor textColor = selected ? AOption.palette.highlightedText().color() : AOption.palette.text().color();
    // On a selected row the description takes the highlighted text colour, as a fixed grey could
    // be hard to read on the highlight.
    const QColor grey = selected ? textColor : QColor(110, 110, 110);
    const QFontMetrics boldMetrics(bold);
    const int titleHeight = boldMetrics.height() + 2;
    APainter->setFont(bold);
    APainter->setPen(textColor);
    // The title stays on one line and is shortened with an ellipsis; the description below wraps
    // and is clipped at the end of its rectangle.
    APainter->drawText(
        QRect(text.left(), text.top(), text.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
        boldMetrics.elidedText(AIndex.data(TReportListModel::TitleRole).toString(), Qt::ElideRight, text.width()));
    APainter->setFont(AOption.font);
    APainter->setPen(grey);
    APainter->drawText(QRect(text.left(), text.top() + titleHeight, text.width(), text.height() - titleHeight),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                       AIndex.data(TReportListModel::DescriptionRole).toString());
    if (standard)
        APainter->drawPixmap(text.right() + 8, row.top() + (row.height() - 20) / 2, StandardPixmap());

    // An option without a widget falls back to the application's style, so painting has a style in
    // both cases.
    QStyle* style = AOption.widget ? AOption.widget->style() : QApplication::style();
    // The buttons are painted images of push buttons, not widgets: they take no focus and get no
    // events, and their clicks are recognised in editorEvent from the same rectangles.
    const auto button = [&](const QRect& ARect, QStyle::StandardPixmap AIcon) {
        QStyleOptionButton option;
        option.rect = ARect;
        option.state = QStyle::State_Enabled | QStyle::State_Raised;
        option.icon = style->standardIcon(AIcon);
        option.iconSize = QSize(16, 16);
        style->drawControl(QStyle::CE_PushButton, &option, APainter, AOption.widget);
    };
    button(ShowButtonRect(row), QStyle::SP_FileDialogContentsView);
    button(MoreButtonRect(row), QStyle::SP_ToolBarVerticalExtensionButton);
    // Drawn last so that the separator also shows over the highlight of a selected row.
    APainter->setPen(QColor(220, 220, 220));
    APainter->drawLine(row.bottomLeft(), row.bottomRight());
    APainter->restore();
}

// Acts on the release of the left button inside one of the two painted buttons; other events keep
// the standard handling.
bool TReportItemDelegate::editorEvent(QEvent* AEvent, QAbstractItemModel* AModel, const QStyleOptionViewItem& AOption,
                                      const QModelIndex& AIndex)
{
    if (AEvent->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(AEvent);
        if (mouse->button() == Qt::LeftButton) {
            // Position and row rectangle share the viewport's coordinates; the menu needs the
            // screen position instead, hence globalPosition below.
            const QPoint position = mouse->position().toPoint();
            if (ShowButtonRect(AOption.rect).contains(position)) {
                if (OnShow)
                    OnShow(AIndex.row());
                // The click counts as handled even without a callback, so a button area does not
                // pass it on to the base class.
                return true;
            }
            if (MoreButtonRect(AOption.rect).contains(position)) {
                if (OnMore)
                    OnMore(AIndex.row(), mouse->globalPosition().toPoint());
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(AEvent, AModel, AOption, AIndex);
}

// ---- dialog

TReportDialog::TReportDialog(QWidget* AOwner, const TBaseReportModuleClass& AReportModuleClass,
                             TReportDataFunc ADataFunc)
    : TBaseLayoutForm(AOwner), FDataFunc(std::move(ADataFunc)), FReportModuleClass(AReportModuleClass)
{
    // Qt::Window keeps a form with an owner a top-level window instead of a child embedded in the
    // owner's area.
    if (AOwner)
        setWindowFlags(windowFlags() | Qt::Window | Qt::Dialog);
    setWindowTitle(QString::fromUtf8("Impressão de relatório"));
    resize(560, 460);

    // The dialog owns the dataset through the parent. Row n of the list stands for record n + 1.
    FTemplates = new TDataSet(this);
    FTemplates->setObjectName(QStringLiteral("cdsTemplate"));
    TReportDesignerDialog::CreateTemplateDataSet(*FTemplates);
    FTemplates->SetIndexFieldNames(IdField);

    FModel = new TReportListModel(FTemplates, this);
    FDelegate = new TReportItemDelegate(this);
    FList = new QListView(MainLayoutControl());
    FList->setObjectName(QStringLiteral("lbTemplates"));
    FList->setModel(FModel);
    FList->setItemDelegate(FDelegate);
    FList->setUniformItemSizes(true);
    FList->setSelectionMode(QAbstractItemView::SingleSelection);
    // List and label share one place in the layout. Both start hidden, and the end of the first
    // load decides which of them appears.
    FList->setVisible(false);
    FEmpty = new QLabel(QString::fromUtf8("Nenhum modelo encontrado para o relatório."), MainLayoutControl());
    FEmpty->setObjectName(QStringLiteral("lbEmpty"));
    FEmpty->setAlignment(Qt::AlignCenter);
    FEmpty->setVisible(false);

    TActionList* actions = ActionList();
    // The row button, double click and Enter trigger this action, while the menu holds its twin;
    // both are enabled together in UpdateMenuActions.
    FShow = actions->AddAction(
        QString::fromUtf8("Visualizar relatório"), [this] { ShowTemplate(); }, QStringLiteral("acShow"));
    FShowPopup = actions->AddAction(
        QString::fromUtf8("Visualizar relatório"), [this] { ShowTemplate(); }, QStringLiteral("acShowPopup"));
    FNew = actions->AddAction(
        QStringLiteral("Novo modelo"), [this] { NewTemplate(); }, QStringLiteral("acNew"));
    FNewFrom = actions->AddAction(
        QString::fromUtf8("Novo modelo à partir deste"), [this] { NewTemplateFrom(); }, QStringLiteral("acNewFrom"));
    FEdit = actions->AddAction(
        QString::fromUtf8("Editar modelo do relatório"), [this] { EditTemplate(); }, QStringLiteral("acEdit"));
    FDelete = actions->AddAction(
        QStringLiteral("Excluir modelo"), [this] { DeleteTemplate(); }, QStringLiteral("acDelete"));
    // An action carries no click position, so the menu opens at the mouse cursor; the row button
    // passes its own position instead.
    FMore = actions->AddAction(
        QString(), [this] { OpenMoreMenu(QCursor::pos()); }, QStringLiteral("acMore"));

    FMoreMenu = new QMenu(this);
    FMoreMenu->setObjectName(QStringLiteral("popMore"));
    FMoreMenu->addAction(FShowPopup);
    FMoreMenu->addAction(FEdit);
    FMoreMenu->addAction(FNewFrom);
    FMoreMenu->addSeparator();
    FMoreMenu->addAction(FDelete);
    // Refreshes the enabled states on opening, so they fit the record that is current at that
    // moment.
    connect(FMoreMenu, &QMenu::aboutToShow, this, [this] { UpdateMenuActions(); });

    FNewButton = new QPushButton(MainLayoutControl());
    FNewButton->setObjectName(QStringLiteral("btNew"));
    FNewButton->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    TComponentFunctions::BindButtonToAction(FNewButton, FNew);

    MainLayoutControlGroupRoot()->addWidget(FList, 1);
    MainLayoutControlGroupRoot()->addWidget(FEmpty, 1);
    auto* footer = new QHBoxLayout();
    footer->addWidget(FNewButton);
    footer->addStretch(1);
    MainLayoutControlGroupRoot()->addLayout(footer);

    // The row buttons and the double click go through the actions: nothing runs while the dialog is locked.
    FDelegate->OnShow = [this](int ARow) {
        // The row is selected first because ShowTemplate reads the dataset's current record, not a
        // row number. A disabled action ignores trigger().
        ActionList()->Run([this, ARow] {
            SelectRow(ARow);
            FShow->trigger();
        });
    };
    FDelegate->OnMore = [this](int ARow, const QPoint& APosition) {
        // The menu's actions know no row either; they work on the record selected here.
        ActionList()->Run([this, ARow, APosition] {
            SelectRow(ARow);
            OpenMoreMenu(APosition);
        });
    };
    connect(FList, &QListView::doubleClicked, this, [this](const QModelIndex& AIndex) {
        const int row = AIndex.row();
        ActionList()->Run([this, row] {
            SelectRow(row);
            FShow->trigger();
        });
    });
    // Enter on a row runs it, as a double click does.
    auto* runRow = new QAction(FList);
    // Qt has two key codes: Key_Return on the main keyboard and Key_Enter on the keypad.
    runRow->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // Limits the shortcut to the time the list itself has the focus, so Enter on the button below
    // is not taken over.
    runRow->setShortcutContext(Qt::WidgetShortcut);
    FList->addAction(runRow);
    connect(runRow, &QAction::triggered, this, [this] {
        const int row = FList->currentIndex().row();
        // An invalid current index, as in an empty list, has row -1.
        if (row < 0)
            return;
        ActionList()->Run([this, row] {
            SelectRow(row);
            FShow->trigger();
        });
    });
    // The current row of the list (mouse or keyboard) is the current template.
    connect(FList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& AIndex) { SelectRow(AIndex.row()); });

    // The three design callbacks are replaceable; their true result means a template was stored
    // and makes the caller reload the list.
    OnDesignNew = [](IReport& AReport, const QString& AIdentifier) {
        return TReportDesignerDialog::Insert(AReport, AIdentifier);
    };
    OnDesignCopy = [](IReport& AReport, TDataSet& ATemplate) {
        return TReportDesignerDialog::Insert(AReport, ATemplate);
    };
    OnDesignEdit = [](IReport& AReport, TDataSet& ATemplate) {
        return TReportDesignerDialog::Edit(AReport, ATemplate);
    };
    // The file dialogs belong to the window they are asked from: the designer's "Abrir" and "Salvar" ask
    // from the designer, which runs modally over this dialog; owned by this dialog, a file dialog had the
    // window manager raise this dialog over the designer with it.
    OnSelectOpenFile = [this] {
        return QFileDialog::getOpenFileName(FileDialogOwner(), QString(), QString(),
                                            Business::TReportConsts::QtFileFilter());
    };
    OnSelectSaveFile = [this] {
        // A dialog object instead of the static getSaveFileName, because the default suffix can be
        // set on it: a name typed without an extension gets one.
        QFileDialog dialog(FileDialogOwner(), QString(), QString(), Business::TReportConsts::QtFileFilter());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(Business::TReportConsts::TemplatesExt());
        // Cancelling gives an empty name, which DoSaveReportTemplate takes as nothing to do.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    };
    // There are no records before the first load, so this disables all actions that need a
    // template.
    UpdateMenuActions();
}

TReportDialog::~TReportDialog() = default;

void TReportDialog::Show(const TBaseReportModuleClass& AReportModuleClass, TReportDataFunc ADataFunc)
{
    std::unique_ptr<TReportDialog> dialog(
        TBaseForm::Create<TReportDialog>(nullptr, AReportModuleClass, std::move(ADataFunc)));
    dialog->ShowModal();
}

// Loading starts here and not in the constructor, once the widgets, actions and callbacks used by
// its steps exist.
void TReportDialog::AfterConstruction()
{
    TBaseLayoutForm::AfterConstruction();
    ListTemplates();
}

void TReportDialog::SkinChanged(TSkinNameEnum ASkin)
{
    TBaseLayoutForm::SkinChanged(ASkin);
    if (!FList)
        return;
    // Changes three roles in a copy of the list's palette and keeps the rest. The delegate reads
    // Text and Highlight from it, so the skin reaches the painted rows.
    QPalette palette = FList->palette();
    palette.setColor(QPalette::Base, TSkinColors::GetLayoutControlColor());
    palette.setColor(QPalette::Text, TSkinColors::GetContentTextColor());
    palette.setColor(QPalette::Highlight, TSkinColors::GetSelectionColor());
    FList->setPalette(palette);
}

// A hidden list cannot take the focus, so the answer is null while the label stands in its place.
QWidget* TReportDialog::FocusAfterUnlock() const { return FList && FList->isVisible() ? FList : nullptr; }

bool TReportDialog::HasTemplates() const { return FTemplates->Active() && !FTemplates->IsEmpty(); }

// Also false without a record, so a caller that wants an editable template has to test
// HasTemplates as well.
bool TReportDialog::IsCurrentStandard() const
{
    return HasTemplates() && FTemplates->FieldByName(StandardField).AsBoolean();
}

// Keeps list and dataset on the same template, whichever side the change came from. Row -1, sent
// when the list loses its current index, is ignored and leaves the record where it is.
void TReportDialog::SelectRow(int ARow)
{
    if (ARow < 0 || ARow >= FTemplates->RecordCount())
        return;
    FTemplates->SetRecNo(ARow + 1);
    const QModelIndex index = FModel->index(ARow);
    // Setting the index emits currentChanged, which calls this method again; the comparison ends
    // that. For row 2: record 3, index set, second call finds index 2 already current and stops.
    if (FList->currentIndex() != index)
        FList->setCurrentIndex(index);
    UpdateMenuActions();
}

void TReportDialog::UpdateMenuActions()
{
    const bool any = HasTemplates();
    // A standard template can be shown and copied but not edited or deleted. The action for a new
    // template is left out here, as it needs no record.
    const bool editable = any && !IsCurrentStandard();
    FShow->setEnabled(any);
    FShowPopup->setEnabled(any);
    FNewFrom->setEnabled(any);
    FEdit->setEnabled(editable);
    FDelete->setEnabled(editable);
}

void TReportDialog::OpenMoreMenu(const QPoint& AGlobalPosition)
{
    UpdateMenuActions();
    // popup() returns at once, so the choice comes later and applies to whatever record is current
    // then.
    FMoreMenu->popup(AGlobalPosition);
}

void TReportDialog::ListTemplates()
{
    // A shared box for the result: the background step fills it and the later steps read and empty
    // it.
    auto list = std::make_shared<std::unique_ptr<TObjectList<TReportDto>>>();
    // Read before the start and captured by value, so the background step does not touch the
    // dialog.
    const QString identifier = FReportModuleClass.ClassName();
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this](bool&) { LockWaitForm(QStringLiteral("Carregando modelos...")); })
        ->SetOnExecute([list, identifier] { *list = TReportController::GetReports(identifier); })
        ->SetOnSuccess([this, list] {
            // Remembered before the dataset is emptied, to return to the same template. With Id 7
            // current and 3, 7, 9 loaded, 7 stays current; if 7 was deleted, Locate fails and the
            // first record is taken. 0 stands for no record.
            const int currentId = HasTemplates() ? FTemplates->FieldByName(IdField).AsInteger() : 0;
            const bool any = *list && !(*list)->IsEmpty();
            // Restores the normal text, which an earlier failed load may have replaced.
            FEmpty->setText(QString::fromUtf8("Nenhum modelo encontrado para o relatório."));
            FList->setVisible(any);
            FEmpty->setVisible(!any);
            // Lives to the end of this step and so spans the emptying, the filling and the move to
            // the current record.
            const TDataSetControlsOff controlsOff(FTemplates);
            FTemplates->EmptyDataSet();
            if (*list)
                AppendFromList(*FTemplates, **list);
            if (currentId == 0 || !FTemplates->Locate(IdField, currentId))
                FTemplates->First();
        })
        ->SetOnTerminate([this, list](bool ASuccess) {
            // Runs after success and failure alike, so the fetched list is released in both cases.
            list->reset();
            if (!ASuccess) {
                // The list's place says so; the error itself was shown.
                FEmpty->setText(QString::fromUtf8("Não foi possível carregar os modelos do relatório."));
                FList->setVisible(false);
                FEmpty->setVisible(true);
            }
            // Must follow the refill and precede setCurrentIndex: with the old count, an index for
            // a newly added row would be invalid. Record 3 then becomes row 2.
            FModel->Reset();
            if (HasTemplates())
                FList->setCurrentIndex(FModel->index(FTemplates->RecNo() - 1));
            // Called directly because an empty list sets no current index and so triggers no
            // update through SelectRow.
            UpdateMenuActions();
            UnlockWaitForm();
        })
        ->Execute();
}

// Gets the module ready if needed, then hands a newly built report to AAction. The report lives
// until AAction returns, so the action must not keep the reference.
void TReportDialog::ExecReportEngine(TReportAction AAction)
{
    struct TState
    {
        TReportData Data;
        TReportEnvironment Environment;
    };
    auto state = std::make_shared<TState>();
    // A copy, so that the background step does not read a member of the dialog.
    TReportDataFunc dataFunc = FDataFunc;
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this, state](bool& AContinue) {
            LockWaitForm();
            // The module is made once per dialog: with one already there, only the termination runs.
            if (FReportModule) {
                // Skips the data function and the creation, so later actions work with the data
                // loaded for the first one.
                AContinue = false;
                return;
            }
            state->Environment = TReportEnvironment::Capture();
        })
        ->SetOnExecute([state, dataFunc] {
            // Throwing here makes a missing function a failed run like any other: no module is
            // created and the last step ends without calling AAction.
            if (!dataFunc)
                throw Exception(QStringLiteral("No function loads the data of the report"));
            state->Data = dataFunc();
        })
        ->SetOnSuccess([this, state] {
            // Built on the UI thread, which owns the module's datasets; the data goes with the state.
            FReportModule = FReportModuleClass.Create(state->Data, state->Environment);
        })
        ->SetOnTerminate([this, state, AAction](bool) {
            state->Data = {};
            // Unlocked before the action runs, since the action may open a designer and start
            // ListTemplates, which locks the form itself.
            UnlockWaitForm();
            // The module decides, not the success flag, because this step also serves the run that
            // was cut short with the module already there.
            if (!FReportModule)
                return;
            std::shared_ptr<IReport> report = TReport::New();
            report->SetThreadSafe(false)
                .SetOnLoadReportTemplate([this](TReportEngine& AReport) { return DoLoadReportTemplate(AReport); })
                .SetOnSaveReportTemplate([this](TReportEngine& AReport) { return DoSaveReportTemplate(AReport); })
                .AddDataSets(FReportModule->DataSets())
                .Build();
            if (AAction)
                AAction(*report);
        })
        ->Execute();
}

QWidget* TReportDialog::FileDialogOwner()
{
    // With the designer open the active modal widget is the designer, which becomes the owner;
    // with none, a hidden one or this dialog itself, the owner is this dialog.
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != this && modal->isVisible() ? modal : this;
}

bool TReportDialog::DoLoadReportTemplate(TReportEngine& AReport)
{
    // An empty name, from a cancelled dialog or a missing callback, leaves the report as it is.
    const QString fileName = OnSelectOpenFile ? OnSelectOpenFile() : QString();
    if (!fileName.isEmpty())
        AReport.LoadFromFile(fileName);
    return false;
}

bool TReportDialog::DoSaveReportTemplate(TReportEngine& AReport)
{
    const QString fileName = OnSelectSaveFile ? OnSelectSaveFile() : QString();
    if (!fileName.isEmpty())
        AReport.SaveToFile(fileName);
    return false;
}

void TReportDialog::ShowTemplate()
{
    if (!HasTemplates())
        return;
    // The action can run after a background load, so the record is checked again there, and the
    // template is taken from the record current at that time.
    ExecReportEngine([this](IReport& AReport) {
        if (!HasTemplates())
            return;
        AReport.SetTemplateFromBlobField(&FTemplates->FieldByName(TemplateFileField)).Build().Show();
    });
}

void TReportDialog::NewTemplate()
{
    // The same identifier ListTemplates asks with, so a template stored under it appears in the
    // reloaded list.
    const QString identifier = FReportModuleClass.ClassName();
    ExecReportEngine([this, identifier](IReport& AReport) {
        if (OnDesignNew && OnDesignNew(AReport, identifier))
            ListTemplates();
    });
}

void TReportDialog::NewTemplateFrom()
{
    if (!HasTemplates())
        return;
    // Standard templates are allowed here, as the copy becomes a record of its own.
    ExecReportEngine([this](IReport& AReport) {
        if (HasTemplates() && OnDesignCopy && OnDesignCopy(AReport, *FTemplates))
            ListTemplates();
    });
}

void TReportDialog::EditTemplate()
{
    // A standard template is never edited, whatever enabled the action.
    if (!HasTemplates() || IsCurrentStandard())
        return;
    // Both conditions are repeated because the current record may have changed while the data was
    // loading.
    ExecReportEngine([this](IReport& AReport) {
        if (HasTemplates() && !IsCurrentStandard() && OnDesignEdit && OnDesignEdit(AReport, *FTemplates))
            ListTemplates();
    });
}

void TReportDialog::DeleteTemplate()
{
    // A standard template is never deleted, whatever enabled the action.
    if (!HasTemplates() || IsCurrentStandard())
        return;
    // Title and slug are read together before the question, so what is deleted is the template
    // named in it, even if the current record moves meanwhile.
    const QString title = FTemplates->FieldByName(TitleField).AsString();
    const QString slug = FTemplates->FieldByName(QStringLiteral("Slug")).AsString();
    const bool negative =
        TDialogs::NewQuestion()
            ->SetContent(QStringLiteral("Deseja realmente excluir o modelo \"%1\"?").arg(title))
            .AddFooterNote(TDialogsKindEnum::Warning, QString::fromUtf8("Essa operação é irreversível."))
            .ShowModal()
            .IsNegativeResult();
    if (negative)
        return;
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this](bool&) { LockWaitForm(QStringLiteral("Excluindo modelo...")); })
        ->SetOnExecute([slug] { TReportController::DeleteReport(slug); })
        ->SetOnTerminate([this](bool ASuccess) {
            // Released first because ListTemplates takes its own lock. After a failure the list
            // stays as it was.
            UnlockWaitForm();
            if (ASuccess)
                ListTemplates();
        })
        ->Execute();
}
