/*
 * Runs the production order editor: it lays out the header fields and tabs, and leaves the order's
 * datasets and rules to TProdOrdData. The constructor makes that object and the layout, Initialize
 * puts the frames into their hosts, and FormCreate adds the actions, which rely on the frames
 * being there. From then on UpdateActionsState derives buttons, titles and read-only editors from
 * the order's status and the dataset state. Status changes, mask import and export, and reopening
 * an operation read their input on the UI thread, call a controller on a worker, and come back to
 * unlock or reload the window.
 */
#include "Business.ProdOrd.MainForm.h"

#include "Base.DataSetGrid.h"
#include "Base.FormVocabulary.h"
#include "Business.GlobalData.h"
#include "Business.OperationMask.Dto.h"
#include "Business.ProdOrd.AdditionalCostsFrame.h"
#include "Business.ProdOrd.CostAndPrice.Expected.Frame.h"
#include "Business.ProdOrd.CostAndPrice.Observer.h"
#include "Business.ProdOrd.CostAndPrice.Page.h"
#include "Business.ProdOrd.CostAndPrice.Realized.Frame.h"
#include "Business.ProdOrd.Data.h"
#include "Business.ProdOrd.Dto.h"
#include "Business.ProdOrd.ExportOperationMask.DialogForm.h"
#include "Business.ProdOrd.ImportOperationMask.DialogForm.h"
#include "Business.ProdOrd.ItemsFrame.h"
#include "Business.ProdOrd.OperationsFrame.h"
#include "Business.ProdOrd.ReportModule.h"
#include "Business.ProdOrd.SearchForm.h"
#include "Business.Report.Dialog.h"
#include "Controller.MainDto.h"
#include "Controller.OperationMask.h"
#include "Controller.ProdOrd.h"
#include "Controller.ProdOrdItemOperationFinished.h"
#include "Zo.Async.h"
#include "Zo.Components.PickList.h"
#include "Zo.DataSet.Links.h"
#include "Zo.Dialogs.Exceptions.h"
#include "Zo.Dialogs.h"
#include "Zo.Querying.Impl.h"
#include "Zo.RestClient.Exceptions.h"
#include "Zo.Editors.DateTime.h"
#include "Zo.Editors.Number.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>

namespace {

// A white check on a green disc: the order's completion, as vivid as the other status actions.
QIcon CompletedOrderIcon()
{
    QPixmap pixmap(32, 32);
    // A new QPixmap has undefined content, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x1e, 0x7d, 0x32), 1.5));
    painter.setBrush(QColor(0x2e, 0xa0, 0x43));
    // The disc spans 2 to 30 of the 32 pixels; the 1.5 wide outline reaches 0.75 beyond it and
    // still fits without being cut.
    painter.drawEllipse(QRectF(2, 2, 28, 28));
    painter.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF({QPointF(9, 16.5), QPointF(14, 21.5), QPointF(23, 11)}));
    return QIcon(pixmap);
}

QString Str(const char* AText) { return QString::fromUtf8(AText); }

// Makes an editor that only displays: the dataField property carries the name of its dataset
// field, and it is both read-only and disabled so that it takes neither typing nor focus.
QDateTimeEdit* NewDateTimeEdit(QWidget* AParent, const char* AName, const char* AField)
{
    auto* edit = new QDateTimeEdit(AParent);
    edit->setObjectName(QLatin1String(AName));
    edit->setProperty("dataField", QLatin1String(AField));
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    edit->setReadOnly(true);
    edit->setEnabled(false);
    edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return edit;
}

// Returns the framed group and hands its inner, margin-free host back through AHost. The host is
// named after the group plus "Host": "LayoutGroupCosts" gives "LayoutGroupCostsHost", the name
// BuildFrames searches for.
QGroupBox* NewHostGroup(const QString& ATitle, const char* AName, QWidget* AParent, QWidget*& AHost)
{
    auto* group = new QGroupBox(ATitle, AParent);
    group->setObjectName(QLatin1String(AName));
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(4, 4, 4, 4);
    AHost = new QWidget(group);
    AHost->setObjectName(QLatin1String(AName) + QStringLiteral("Host"));
    auto* hostLayout = new QVBoxLayout(AHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(AHost, 1);
    return group;
}

} // namespace

TProdOrdMainForm::TProdOrdMainForm(QWidget* AOwner) : TMainDtoMultiRecordBaseForm(AOwner)
{
    setObjectName(QStringLiteral("ProdOrdMainForm"));
    setWindowTitle(CaptionFor(0));
    // The data object makes its nested datasets through this callback, so they come from the
    // form's own NewNestedDataSet and not from a second mechanism.
    FData = new TProdOrdData(
        odsMaster(),
        [this](TObjectDataSet* AParent, const QString& AListField, const QString& AName, const QString& AObjectClass,
               const QString& AMasterField) {
            return NewNestedDataSet(AParent, AListField, AName, AObjectClass, AMasterField);
        },
        this);
    // The drop-down follows the list and keeps the name it shows.
    connect(FData, &TProdOrdData::CustomersChanged, this, &TProdOrdMainForm::FillCustomerNames);
    BuildLayout();
    resize(1180, 720);
}

TProdOrdMainForm::~TProdOrdMainForm()
{
    // The panels below feed the datasets as they go: the datasets and their data let go of this window first.
    disconnect(FData, nullptr, this, nullptr);
    ReleaseDataSets();
    // The panels leave the hub before it goes.
    delete FExpectedFrame;
    delete FRealizedFrame;
    // SetInitialCostValues tests both pointers, so a late call during the rest of the teardown
    // returns at once instead of using a deleted frame.
    FExpectedFrame = nullptr;
    FRealizedFrame = nullptr;
}

void TProdOrdMainForm::FillCustomerNames()
{
    // The signal is connected before BuildLayout creates the drop-down, so a change of the
    // customers may arrive while there is nothing to fill.
    if (!FPartnerName)
        return;
    QStringList names;
    const TDataSet* customers = FData->Customers();
    for (int i = 0; i < customers->RecordCount(); ++i)
        names.append(customers->RowAt(i).AsString(QStringLiteral("Name")));
    TPickListFunctions::FillCombo(FPartnerName, names);
}

// ---- layout

void TProdOrdMainForm::BuildLayout()
{
    // The builders append to this one layout, so the order of the calls is the order of the rows
    // from top to bottom. The content widget must already have a vertical layout here, because the
    // builders use it without making one.
    auto* root = qobject_cast<QVBoxLayout*>(LayoutGroupContent()->layout());
    BuildNumberTitleAndStatus(root);
    BuildCustomerAndQuantity(root);
    BuildDates(root);
    BuildTabs(root);
    // The base's identification row gives way to "Nº da OP"; an order is never made inactive here.
    if (QWidget* idRow = ctId()->parentWidget())
        idRow->hide();
    // Hiding the parent row takes everything in it out of view, not just the check box.
    if (QWidget* inactiveRow = ctInactive()->parentWidget())
        inactiveRow->hide();
}

void TProdOrdMainForm::BuildNumberTitleAndStatus(QVBoxLayout* ARoot)
{
    QWidget* content = LayoutGroupContent();
    auto* line = new QGridLayout();
    auto* number = new QLineEdit(content);
    number->setObjectName(QStringLiteral("edtId"));
    number->setProperty("dataField", QStringLiteral("Id"));
    number->setProperty("emptyUntilStored", true);
    number->setReadOnly(true);
    number->setFixedWidth(90);
    AddCaptionedEditor(line, 0, Str("Nº da OP"), number);
    FTitle = new QLineEdit(content);
    FTitle->setObjectName(QStringLiteral("edtTitle"));
    FTitle->setProperty("dataField", QStringLiteral("Title"));
    FTitle->setMaxLength(100);
    AddCaptionedEditor(line, 1, Str("Título"), FTitle, 1);
    // The status as a picture and its text, read-only.
    auto* status = new QFrame(content);
    status->setObjectName(QStringLiteral("pnlStatus"));
    status->setFrameShape(QFrame::StyledPanel);
    status->setMinimumWidth(190);
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(4, 2, 4, 2);
    FStatusPicture = new QLabel(status);
    FStatusPicture->setObjectName(QStringLiteral("lblStatusPicture"));
    // The same 16 by 16 size that RefreshStatusPicture asks of the icon, so the picture is shown
    // unscaled.
    FStatusPicture->setFixedSize(16, 16);
    FStatus = new QLabel(status);
    FStatus->setObjectName(QStringLiteral("lblStatus"));
    FStatus->setTextFormat(Qt::PlainText);
    statusLayout->addWidget(FStatusPicture);
    statusLayout->addWidget(FStatus, 1);
    AddCaptionedEditor(line, 2, QStringLiteral("Status"), status);
    ARoot->addLayout(line);
}

void TProdOrdMainForm::BuildCustomerAndQuantity(QVBoxLayout* ARoot)
{
    QWidget* content = LayoutGroupContent();
    auto* line = new QGridLayout();
    FPartnerName = new QComboBox(content);
    FPartnerName->setObjectName(QStringLiteral("cbxPartnerName"));
    TPickListFunctions::PrepareCombo(FPartnerName);
    FPartnerName->setProperty("dataField", QStringLiteral("PartnerName"));
    AddCaptionedEditor(line, 0, Str("Parceiro de negócio"), FPartnerName, 1);
    FDeliveryDate = new TDateEdit(content);
    FDeliveryDate->setObjectName(QStringLiteral("edtDeliveryDate"));
    FDeliveryDate->setProperty("dataField", QStringLiteral("DeliveryDate"));
    FDeliveryDate->CalendarWidget()->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    AddCaptionedEditor(line, 1, QStringLiteral("Data prevista de entrega"), FDeliveryDate);
    auto* quantity = new TNumberEdit(content);
    quantity->SetMinimumShownEmpty(false);
    quantity->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    FQuantity = quantity;
    FQuantity->setObjectName(QStringLiteral("edtQuantity"));
    FQuantity->setProperty("dataField", QStringLiteral("Quantity"));
    // The lower limit of 1 rules out an order for nothing; SetInitialCostValues falls back on the
    // same 1 when there is no order.
    FQuantity->setRange(1, 999999);
    FQuantity->setMinimumWidth(90);
    AddCaptionedEditor(line, 2, QStringLiteral("Quantidade"), FQuantity);
    FCompletion = new QProgressBar(content);
    FCompletion->setObjectName(QStringLiteral("pbCompletionPercent"));
    FCompletion->setProperty("dataField", QStringLiteral("CompletionPercent"));
    // The bar's range equals the percent scale, so the field's value needs no conversion.
    FCompletion->setRange(0, 100);
    FCompletion->setMinimumWidth(180);
    AddCaptionedEditor(line, 3, Str("Percentual de conclusão"), FCompletion);
    ARoot->addLayout(line);
}

void TProdOrdMainForm::BuildDates(QVBoxLayout* ARoot)
{
    // The four dates, read-only.
    auto* line = new QGridLayout();
    const struct
    {
        const char* Caption;
        const char* Name;
        const char* Field;
    } dates[] = {
        {"Data de abertura", "edtDraftDate", "DraftDate"},
        {"Data de aprovação", "edtApprovalDate", "ApprovalDate"},
        {"Data de conclusão", "edtCompletionDate", "CompletionDate"},
        {"Data de cancelamento", "edtCancelDate", "CancelDate"},
    };
    int column = 0;
    // The position in the table gives the grid column: the opening date lands in column 0 and the
    // cancelling date in column 3. Another date needs only another entry.
    for (const auto& date : dates) {
        QDateTimeEdit* edit = NewDateTimeEdit(LayoutGroupContent(), date.Name, date.Field);
        FDates.append(edit);
        AddCaptionedEditor(line, column++, Str(date.Caption), edit, 1);
    }
    ARoot->addLayout(line);
}

void TProdOrdMainForm::BuildTabs(QVBoxLayout* ARoot)
{
    FTabs = new QTabWidget(LayoutGroupContent());
    FTabs->setObjectName(QStringLiteral("LayoutGroupTabs"));
    FTabs->addTab(NewStructurePage(), Str("Estrutura para fabricação"));
    FTabs->addTab(NewCostAndPricePage(), Str("Análise de custo e preço"));
    ARoot->addWidget(FTabs, 1);
    // Connected after both pages are added, because adding the first page already changes the
    // current index and would call the handler on a half-built window. The handler runs inside
    // Protect since posting rows can fail and an exception must not travel out through Qt's signal
    // code.
    connect(FTabs, &QTabWidget::currentChanged, this,
            [this] { TDialogs::Protect([this] { LayoutGroupContentTabChanged(); }); });
}

QWidget* TProdOrdMainForm::NewStructurePage()
{
    FStructureTab = new QWidget(FTabs);
    FStructureTab->setObjectName(QStringLiteral("tabStructure"));
    auto* structureLayout = new QVBoxLayout(FStructureTab);
    structureLayout->setContentsMargins(4, 4, 4, 4);
    FSplitter = new QSplitter(Qt::Horizontal, FStructureTab);
    FSplitter->setObjectName(QStringLiteral("splStructure"));
    structureLayout->addWidget(FSplitter);
    // A widget created with a splitter as its parent is inserted by the splitter itself, so the
    // order of creation decides the sides: the items become index 0 and the details index 1, which
    // the stretch factors below rely on.
    auto* itemsHost = new QWidget(FSplitter);
    itemsHost->setObjectName(QStringLiteral("LayoutGroupItems"));
    new QVBoxLayout(itemsHost);
    itemsHost->layout()->setContentsMargins(0, 0, 0, 0);
    auto* right = new QSplitter(Qt::Vertical, FSplitter);
    right->setObjectName(QStringLiteral("splDetails"));
    // These two only receive the hosts that NewHostGroup hands back; BuildFrames later finds the
    // same widgets by object name.
    QWidget* operationsHost = nullptr;
    QWidget* costsHost = nullptr;
    right->addWidget(NewHostGroup(Str("Operações"), "LayoutGroupOperations", right, operationsHost));
    FCostsGroup = NewHostGroup(QStringLiteral("Custos adicionais"), "LayoutGroupCosts", right, costsHost);
    right->addWidget(FCostsGroup);
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 1);
    FSplitter->setStretchFactor(0, 2);
    FSplitter->setStretchFactor(1, 3);
    // The sizes act as proportions that the splitter fits to the real width: 480 to 720 is 2 to 3,
    // so the items start with two fifths of it.
    FSplitter->setSizes({480, 720});
    right->setSizes({420, 180});
    return FStructureTab;
}

// Prepares the two groups side by side and keeps their hosts in FExpectedPanel and FRealizedPanel;
// the panels stay empty until BuildFrames fills them.
QWidget* TProdOrdMainForm::NewCostAndPricePage()
{
    auto* costPage = new TSideBySidePage(FTabs);
    FCostTab = costPage;
    FCostTab->setObjectName(QStringLiteral("tabCostAndPrice"));
    costPage->Box()->addWidget(
        NewHostGroup(QStringLiteral("Projetado"), "LayoutGroupExpected", FCostTab, FExpectedPanel));
    costPage->Box()->addWidget(
        NewHostGroup(QStringLiteral("Realizado"), "LayoutGroupRealized", FCostTab, FRealizedPanel));
    return FCostTab;
}

void TProdOrdMainForm::Initialize()
{
    TMainDtoMultiRecordBaseForm::Initialize();
    BuildFrames();
    // Each of these lambdas turns the controller's result into a unique pointer to TJsonObject,
    // the type the base form's record functions return, and ownership passes to the caller.
    FSelectBySlugFunc = [](const QString& ASlug) -> std::unique_ptr<TJsonObject> {
        return TProdOrdController::SelectBySlug(ASlug);
    };
    FSelectPriorBySlugFunc = [](const QString& ASlug) -> std::unique_ptr<TJsonObject> {
        return TProdOrdController::SelectPriorBySlug(ASlug);
    };
    FSelectNextBySlugFunc = [](const QString& ASlug) -> std::unique_ptr<TJsonObject> {
        return TProdOrdController::SelectNextBySlug(ASlug);
    };
    FSelectFirstFunc = []() -> std::unique_ptr<TJsonObject> { return TProdOrdController::SelectFirst(); };
    FSelectLastFunc = []() -> std::unique_ptr<TJsonObject> { return TProdOrdController::SelectLast(); };
}

void TProdOrdMainForm::BuildFrames()
{
    // The hosts are found by the object names given in NewStructurePage and NewHostGroup. A name
    // changed on one side only makes findChild return null, and the layout calls below would then
    // dereference it.
    QWidget* itemsHost = findChild<QWidget*>(QStringLiteral("LayoutGroupItems"));
    QWidget* operationsHost = findChild<QWidget*>(QStringLiteral("LayoutGroupOperationsHost"));
    QWidget* costsHost = findChild<QWidget*>(QStringLiteral("LayoutGroupCostsHost"));
    FItemsFrame = TBaseFrame::Create<TProdOrdItemsFrame>(itemsHost, odsMaster(), FData->Items());
    itemsHost->layout()->addWidget(FItemsFrame);
    // The frame receives its menu commands as callbacks because they need what only the window
    // has: its locking, its reload and the whole order.
    FOperationsFrame = TBaseFrame::Create<TProdOrdOperationsFrame>(
        operationsHost, odsMaster(), FData->Items(), FData->OperationRows(), [this] { ImportProductionMask(); },
        [this] { ExportProductionMask(); }, [this] { ReopenOperation(); });
    operationsHost->layout()->addWidget(FOperationsFrame);
    FCostsFrame =
        TBaseFrame::Create<TProdOrdAdditionalCostsFrame>(costsHost, odsMaster(), FData->Items(), FData->Costs());
    costsHost->layout()->addWidget(FCostsFrame);
    FExpectedFrame =
        TBaseFrame::Create<TProdOrdCostAndPriceExpectedFrame>(FExpectedPanel, odsMaster(), FData->Observer());
    FExpectedPanel->layout()->addWidget(FExpectedFrame);
    FRealizedFrame =
        TBaseFrame::Create<TProdOrdCostAndPriceRealizedFrame>(FRealizedPanel, odsMaster(), FData->Observer());
    FRealizedPanel->layout()->addWidget(FRealizedFrame);
    // Set once, here: UpdateActionsState switches the read-only state of the expected panel alone,
    // so the realized figures stay closed to editing in a draft too.
    FRealizedFrame->SetReadOnly(true);
}

void TProdOrdMainForm::FormCreate()
{
    TMainDtoMultiRecordBaseForm::FormCreate();
    FCanDoPrint = true;
    FCanDoImport = true;
    // The actions come after Initialize has built the frames. UpdateActionsState takes the
    // presence of FApprove as the sign that it may use the frames as well, so this order must be
    // kept.
    BuildActions();
    FData->InstallRules();
    connect(FData, &TProdOrdData::OrderLoaded, this, &TProdOrdMainForm::OrderLoaded);
    CommitQuantityAsTyped();
}

void TProdOrdMainForm::BuildActions()
{
    // Each new action belongs to the form and goes straight to the toolbar, so the buttons stand
    // in the order of the calls below.
    const auto newAction = [this](const QString& AText, const char* AName, const QIcon& AIcon) {
        auto* action = new QAction(AIcon, AText, this);
        action->setObjectName(QLatin1String(AName));
        AddToolbarAction(action);
        return action;
    };
    FApprove =
        newAction(QStringLiteral("Aprovar"), "acApproveOrder", style()->standardIcon(QStyle::SP_DialogApplyButton));
    FComplete = newAction(QStringLiteral("Concluir"), "acCompleteOrder", CompletedOrderIcon());
    FCancelOrder =
        newAction(QStringLiteral("Cancelar"), "acCancelOrder", style()->standardIcon(QStyle::SP_DialogCancelButton));
    FRevoke = newAction(QStringLiteral("Estornar"), "acRevokeOrder", style()->standardIcon(QStyle::SP_BrowserReload));
    // The four status actions differ only in question, success text and controller routine;
    // ExecuteStatusChange holds the shared sequence, and the routine passed here runs on its
    // worker thread.
    ActionList()->Connect(FApprove, [this] {
        ExecuteStatusChange(QStringLiteral("Deseja realmente aprovar a ordem de produção?"),
                            Str("Ordem de produção aprovada com sucesso!"), &TProdOrdController::Approve);
    });
    ActionList()->Connect(FComplete, [this] {
        ExecuteStatusChange(Str("Deseja realmente concluir a ordem de produção?"),
                            Str("Ordem de produção concluída com sucesso!"), &TProdOrdController::Complete);
    });
    ActionList()->Connect(FCancelOrder, [this] {
        ExecuteStatusChange(Str("Deseja realmente cancelar a ordem de produção?"),
                            Str("Ordem de produção cancelada com sucesso!"), &TProdOrdController::Cancel);
    });
    ActionList()->Connect(FRevoke, [this] {
        ExecuteStatusChange(Str("Deseja realmente estornar a ordem de produção?"),
                            Str("Ordem de produção estornada com sucesso!"), &TProdOrdController::Revoke);
    });

    FPrintAll = popPrint()->addAction(QStringLiteral("Imprimir todos os itens..."));
    FPrintAll->setObjectName(QStringLiteral("acPrintAllItems"));
    FPrintSelected = popPrint()->addAction(QStringLiteral("Imprimir item selecionado..."));
    FPrintSelected->setObjectName(QStringLiteral("acPrintSelectedItem"));
    ActionList()->Connect(FPrintAll, [this] { PrintOrder(false); });
    ActionList()->Connect(FPrintSelected, [this] { PrintOrder(true); });
}

void TProdOrdMainForm::CommitQuantityAsTyped()
{
    // The link is looked up as a child of the editor, so it has to be attached before this method
    // runs; without one there is nothing to commit and the editor is left alone.
    auto* link = FQuantity->findChild<TFieldLink*>();
    if (!link)
        return;
    // The link is also the context object of the connection, so Qt drops the connection when the
    // link is destroyed and the captured pointer is not used after that.
    connect(FQuantity, &QSpinBox::valueChanged, link, [link] {
        TDialogs::Protect([link] {
            try {
                link->Commit();
            } catch (...) {
                // A refused value is replaced in the editor by the one the dataset holds, then the
                // error goes on to Protect. Without the refresh the editor would keep showing a
                // quantity the order does not have.
                link->Refresh();
                throw;
            }
        });
    });
}

// ---- what the window follows

void TProdOrdMainForm::OrderLoaded()
{
    SetInitialCostValues();
    RefreshStatusPicture();
    setWindowTitle(CaptionFor(odsMaster()->IsEmpty() ? 0 : odsMaster()->FieldByName(QStringLiteral("Id")).AsInteger()));
}

// ---- rules

TProdOrdMainForm::TStatusActionsState TProdOrdMainForm::StatusActionsFor(TProdOrdStatusEnum AStatus,
                                                                         TDataSetState AState, int ARecordCount)
{
    TStatusActionsState state;
    // Status changes act on the stored order, so they are offered only while a record is being
    // browsed; in edit or insert, or with no record, the default state is returned.
    const bool idle = AState == dsBrowse && ARecordCount > 0;
    if (!idle)
        return state;
    // A draft can only be approved, an approved order completed or cancelled, and a completed or
    // cancelled one revoked. For example, an approved order in dsBrowse gets Complete and Cancel,
    // and the same order in dsEdit gets neither.
    state.Approve = AStatus == TProdOrdStatusEnum::Draft;
    state.Complete = AStatus == TProdOrdStatusEnum::Approved;
    state.Cancel = AStatus == TProdOrdStatusEnum::Approved;
    state.Revoke = AStatus == TProdOrdStatusEnum::Completed || AStatus == TProdOrdStatusEnum::Canceled;
    return state;
}

QString TProdOrdMainForm::OutOfRangeText() { return TProdOrdData::OutOfRangeText(); }

QString TProdOrdMainForm::CaptionFor(int AProdOrdId)
{
    QString caption = Str("Ordens de produção");
    // Zero means that there is no number to show: 0 gives "Ordens de produção" and 15 gives
    // "Ordens de produção (OP: 15)".
    if (AProdOrdId != 0)
        caption += QStringLiteral(" (OP: %1)").arg(AProdOrdId);
    return caption;
}

TProdOrdStatusEnum TProdOrdMainForm::GetStatus() const { return FData->Status(); }

double TProdOrdMainForm::GetProdOrdExpectedCostValue() const { return FData->ExpectedCost(); }

double TProdOrdMainForm::GetProdOrdRealizedCostValue() const { return FData->RealizedCost(); }

QString TProdOrdMainForm::GetItemDescription() const { return FData->ItemDescription(); }

TObjectDataSet* TProdOrdMainForm::odsProdOrdItem() const { return FData->Items(); }

TObjectDataSet* TProdOrdMainForm::odsProdOrdItemOperation() const { return FData->Operations(); }

TObjectDataSet* TProdOrdMainForm::odsProdOrdItemCost() const { return FData->Costs(); }

QStringList TProdOrdMainForm::StoredListValuesOutOfRange() const { return FData->StoredValuesOutOfRange(); }

void TProdOrdMainForm::acSaveExecute()
{
    // The check comes before the base class saves, so an exception from it stops the save before
    // it begins.
    if (IsEditing())
        FData->RefuseStoredValuesOutOfRange();
    TMainDtoMultiRecordBaseForm::acSaveExecute();
}

TDataSet* TProdOrdMainForm::cdsJobTypes() const { return FData->JobTypes(); }

TDataSet* TProdOrdMainForm::cdsJobResources() const { return FData->JobResources(); }

TDataSet* TProdOrdMainForm::cdsCustomers() const { return FData->Customers(); }

TCostAndPriceObserver* TProdOrdMainForm::Observer() const { return FData->Observer(); }

void TProdOrdMainForm::DoAfterNew()
{
    TMainDtoMultiRecordBaseForm::DoAfterNew();
    FData->RefreshItemFlags();
    // When CompleteClone reports that it did something, the order has changed since the base call,
    // so costs and actions are worked out again; otherwise what the base call left is kept.
    if (!FData->CompleteClone())
        return;
    SetInitialCostValues();
    UpdateActionsState(odsMaster()->State());
}

// ---- state

void TProdOrdMainForm::UpdateActionsState(TDataSetState AState)
{
    TMainDtoMultiRecordBaseForm::UpdateActionsState(AState);
    // The base class may report a state before FormCreate has made the actions; nothing below, the
    // frames included, is touched until then.
    if (!FApprove)
        return;
    // The field is read only when the dataset is open and has a row; in the other cases 0 stands
    // for no order.
    const int id = odsMaster()->Active() && !odsMaster()->IsEmpty()
                       ? odsMaster()->FieldByName(QStringLiteral("Id")).AsInteger()
                       : 0;
    // An order being inserted has no number of its own yet, so the title goes without one.
    setWindowTitle(CaptionFor(AState == dsInsert ? 0 : id));
    const TProdOrdStatusEnum status = GetStatus();
    const TStatusActionsState actions =
        StatusActionsFor(status, AState, odsMaster()->Active() ? odsMaster()->RecordCount() : 0);
    // An action that does not apply is hidden as well as disabled, so the toolbar shows only the
    // steps open to the current status.
    const auto apply = [](QAction* AAction, bool AOn) {
        AAction->setEnabled(AOn);
        AAction->setVisible(AOn);
    };
    apply(FApprove, actions.Approve);
    apply(FComplete, actions.Complete);
    apply(FCancelOrder, actions.Cancel);
    apply(FRevoke, actions.Revoke);
    // Quantity and expected prices can be changed only in a draft; from approval on they are
    // locked, and an order that returns to draft opens them again.
    const bool readOnly = status != TProdOrdStatusEnum::Draft;
    FExpectedFrame->SetReadOnly(readOnly);
    FQuantity->setReadOnly(readOnly);
    SetInitialCostValues();
    RefreshStatusPicture();
    FOperationsFrame->UpdateMenuState();
    const bool hasOrder = odsMaster()->Active() && !odsMaster()->IsEmpty();
    // Printing waits for browse state because the report loads the order again by its slug:
    // changes not yet saved would be missing from the page.
    FPrintAll->setEnabled(hasOrder && AState == dsBrowse);
    FPrintSelected->setEnabled(hasOrder && AState == dsBrowse && FData->Items()->Active()
                               && !FData->Items()->IsEmpty());
}

void TProdOrdMainForm::RefreshStatusPicture()
{
    if (!FStatus)
        return;
    // Without an order both labels are emptied, so the status of the order shown before does not
    // linger.
    if (!FData->HasOrder()) {
        FStatus->clear();
        FStatusPicture->clear();
        return;
    }
    const TProdOrdStatusEnum status = GetStatus();
    FStatus->setText(TProdOrdStatusEnumHelper::GetDescription(status));
    FStatusPicture->setPixmap(TProdOrdSearchForm::StatusPicture(status).pixmap(16, 16));
}

void TProdOrdMainForm::SetInitialCostValues()
{
    // The callers include state changes that can come before the frames exist or while the dataset
    // is closed; the values are simply set again by a later call.
    if (!FExpectedFrame || !FRealizedFrame || !odsMaster()->Active())
        return;
    const TObjectDataSet* master = odsMaster();
    const bool hasOrder = FData->HasOrder();
    // With no order the panels get neutral figures: quantity 1 and zero for every percentage.
    const int quantity = hasOrder ? master->FieldByName(QStringLiteral("Quantity")).AsInteger() : 1;
    const double profit = hasOrder ? master->FieldByName(QStringLiteral("ProfitMarginPercent")).AsFloat() : 0.0;
    const double fixed = hasOrder ? master->FieldByName(QStringLiteral("FixedExpensePercent")).AsFloat() : 0.0;
    const double variable = hasOrder ? master->FieldByName(QStringLiteral("VariableExpensePercent")).AsFloat() : 0.0;
    FExpectedFrame->SetInitialValues(quantity, FData->ExpectedCost(), profit, fixed, variable);
    // The realized panel receives no profit margin; that percentage goes to the expected panel
    // alone.
    FRealizedFrame->SetInitialValues(quantity, FData->RealizedCost(), fixed, variable);
}

void TProdOrdMainForm::UpdateCostVisibility()
{
    const bool costs = EmployeeManagesCosts();
    // The page is looked up by its widget, so its tab may change position without affecting this
    // method.
    const int index = FTabs->indexOf(FCostTab);
    FTabs->setTabEnabled(index, costs);
    FTabs->setTabVisible(index, costs);
    FCostTab->setEnabled(costs);
    // The additional costs sit on the structure tab, which stays open to everyone, so their group
    // has to be hidden separately from the cost tab.
    FCostsGroup->setVisible(costs);
    FCostsGroup->setEnabled(costs);
}

void TProdOrdMainForm::showEvent(QShowEvent* AEvent)
{
    TMainDtoMultiRecordBaseForm::showEvent(AEvent);
    // The right to manage costs is read again at each show, so a window that was hidden and
    // reopened follows the answer given at that moment.
    UpdateCostVisibility();
}

void TProdOrdMainForm::LoadLookupRecords()
{
    TMainDtoMultiRecordBaseForm::LoadLookupRecords();
    FData->LoadPickLists();
}

void TProdOrdMainForm::LayoutGroupContentTabChanged()
{
    // A grid row still being typed is not yet part of its dataset; posting it on a tab change lets
    // the page that opens work with the finished row. Outside editing there is nothing to post.
    if (IsEditing())
        FData->PostPendingRows();
}

// ---- opening and locating

void TProdOrdMainForm::OpenForFindBySlugAndLocateItem(const QString& ASlug, int AItemId, TProc AOnAfterLocate)
{
    // The item is located only once the order has been opened, since its rows do not exist before.
    // The caller's routine runs after that even when the item was not found, because the result of
    // LocateItem is not passed on.
    OpenForFindBySlug(ASlug, [this, AItemId, AOnAfterLocate] {
        LocateItem(AItemId);
        if (AOnAfterLocate)
            AOnAfterLocate();
    });
}

bool TProdOrdMainForm::LocateItem(int AItemId) { return FData->LocateItem(AItemId); }

bool TProdOrdMainForm::LocateOperation(int AOperationId) { return FData->LocateOperation(AOperationId); }

// ---- status changes

void TProdOrdMainForm::ExecuteStatusChange(const QString& AQuestion, const QString& ASuccess,
                                           void (*ARoutine)(const QString&))
{
    // Checked here as well as through the action's state, because the slug read below needs a
    // current record with no edit in progress.
    if (!IsBrowsing() || odsMaster()->IsEmpty())
        return;
    if (!TDialogs::NewQuestion()->SetContent(AQuestion).ShowModal().IsPositiveResult())
        return;
    // What the worker sends is read here, on the UI thread.
    const QString slug = odsMaster()->FieldByName(QStringLiteral("Slug")).AsString();
    // Tells the final step who unlocks the window. When the routine fails the flag stays false and
    // the final step ends the operation; once ExecuteRefresh has started, the flag is true and the
    // reload ends it. Ending it in both places would unlock the window during the reload. The flag
    // is shared because two callbacks use it.
    auto reloadStarted = std::make_shared<bool>(false);
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this](bool&) { BeginOperation(); })
        ->SetOnExecute([slug, ARoutine] { ARoutine(slug); })
        ->SetOnSuccess([this, slug, reloadStarted] {
            // The reload keeps the window locked and ends the operation when it ends.
            ExecuteRefresh(slug);
            *reloadStarted = true;
        })
        ->SetOnTerminate([this, ASuccess, reloadStarted](bool ASucceeded) {
            if (!*reloadStarted)
                EndOperation();
            // This reports the status change itself; the reload that follows it may still be
            // running when the message appears.
            if (ASucceeded)
                ShowSnackbar(this, TDialogsKindEnum::Success, ASuccess);
        })
        ->Execute();
}

// ---- printing

TReportDataFunc TProdOrdMainForm::NewPrintDataFunc(const QString& ASlug, int AItemId, bool ASelectedItemOnly)
{
    // Everything is captured by value and the form is not captured at all, so the function can run
    // on a worker thread without touching a widget or a dataset.
    return [ASlug, AItemId, ASelectedItemOnly] {
        TReportData data;
        std::unique_ptr<TProdOrdDto> order = TProdOrdController::SelectBySlug(ASlug);
        // The order is loaded whole and then cut down to the chosen item. An order that was not
        // found skips this and leaves the report's record null.
        if (order && ASelectedItemOnly)
            TProdOrdReportModule::KeepOnlyItem(*order, AItemId);
        data.Record = std::move(order);
        return data;
    };
}

void TProdOrdMainForm::PrintOrder(bool ASelectedItemOnly)
{
    if (!odsMaster()->Active() || odsMaster()->IsEmpty())
        return;
    // The order and the selected item are read here; the data function runs on a worker.
    const QString slug = odsMaster()->FieldByName(QStringLiteral("Slug")).AsString();
    const TObjectDataSet* items = FData->Items();
    // With no items the id is 0; it is used only when a single item is printed, and that action is
    // disabled while the list is empty.
    const int itemId = items->IsEmpty() ? 0 : items->FieldByName(QStringLiteral("Id")).AsInteger();
    TReportDialog::Show<TProdOrdReportModule>(NewPrintDataFunc(slug, itemId, ASelectedItemOnly));
}

// ---- the operations menu

void TProdOrdMainForm::ImportProductionMask()
{
    TObjectDataSet* items = FData->Items();
    // The import rewrites rows of the order in memory, so it needs an order in edit or insert and
    // an item to receive the operations.
    if (!IsEditing() || items->IsEmpty())
        return;
    // An operation row still being edited is posted first, so that the check for finished
    // operations and the replacement both see it as a normal row.
    if (FData->Operations()->IsEditing())
        FData->Operations()->Post();
    // Replacing the operations would delete the time recorded against a finished one.
    if (FData->ItemHasFinishedOperation())
        throw EDialogException(Str("Não é possível importar uma máscara para este item: ele possui operações "
                                   "finalizadas, e substituí-las apagaria o histórico registrado."));
    QString slug;
    if (!TProdOrdImportOperationMaskDialogForm::GetOperationMaskSlug(GetItemDescription(), slug))
        return;
    // Kept so that the import can be tied to the item the question was about, even if another row
    // is current when the mask arrives.
    const int itemId = items->FieldByName(QStringLiteral("Id")).AsInteger();
    auto mask = std::make_shared<std::unique_ptr<TOperationMaskDto>>();
    std::shared_ptr<IQuerying> query = TQuerying::New();
    query->GetCondition()->AddEqualCriteria(QStringLiteral("Slug"), slug);
    // The operations are details of the mask and are needed here, unlike in the dialog's list,
    // which shows only titles.
    query->GetOptions()->SetLoadDetails(true);
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this](bool&) { BeginOperation(); })
        ->SetOnExecute([mask, query] {
            // A mask deleted since the dialog listed it comes back as a not-found error. That one
            // is swallowed and leaves the holder null, so the success step can raise its own clear
            // message; other request errors go on as they are.
            try {
                *mask = TMainDtoController::Select<TOperationMaskDto>(query);
            } catch (const ERestClientRequestException& AError) {
                if (!AError.IsNotFound())
                    throw;
            }
        })
        ->SetOnSuccess([this, mask, itemId] {
            // Without the mask nothing is replaced.
            if (!*mask)
                throw EDialogException(Str("Operação não realizada: máscara não encontrada."));
            // The insertion works on the current item, so the original one is made current again
            // if the selection has moved. If it can no longer be located, no operation is
            // replaced.
            if (FData->Items()->FieldByName(QStringLiteral("Id")).AsInteger() != itemId && !LocateItem(itemId))
                return;
            InsertOperationsFromMask(**mask);
        })
        ->SetOnTerminate([this, mask](bool ASucceeded) {
            // Evaluated before the reset below, since after it the holder is null whatever
            // happened.
            const bool imported = ASucceeded && *mask;
            mask->reset();
            EndOperation();
            if (imported)
                ShowSnackbar(this, TDialogsKindEnum::Success, Str("Máscara de operações importada com sucesso!"));
        })
        ->Execute();
}

void TProdOrdMainForm::InsertOperationsFromMask(const TOperationMaskDto& AMask)
{
    FData->InsertOperationsFromMask(AMask);
}

void TProdOrdMainForm::ExportProductionMask()
{
    // The controller builds the mask from the stored item by its id, so the order must be out of
    // editing and have operations to copy.
    if (!IsBrowsing() || FData->Items()->IsEmpty() || FData->Operations()->IsEmpty())
        return;
    QString title;
    if (!TProdOrdExportOperationMaskDialogForm::GetOperationMaskTitle(GetItemDescription(), title))
        return;
    // The id is read on the UI thread and captured by value; the worker does not touch the
    // dataset.
    const int itemId = FData->Items()->FieldByName(QStringLiteral("Id")).AsInteger();
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this](bool&) { BeginOperation(); })
        ->SetOnExecute([itemId, title] { TOperationMaskController::InsertFromProdOrdItem(itemId, title); })
        ->SetOnTerminate([this, title](bool ASucceeded) {
            // The export changes nothing shown in this window, so no reload follows and the
            // operation ends here on success and failure alike.
            EndOperation();
            if (ASucceeded)
                ShowSnackbar(this, TDialogsKindEnum::Success,
                             Str("Máscara de operações \"%1\" cadastrada com sucesso!").arg(title));
        })
        ->Execute();
}

void TProdOrdMainForm::ReopenOperation()
{
    // The same state that governs the menu entry is asked again, so a call from elsewhere cannot
    // reopen an operation the menu would not offer.
    if (!FOperationsFrame->CurrentMenuState().Reopen)
        return;
    const TObjectDataSet* operations = FData->Operations();
    // The number is filled in before the name, so a percent sign followed by a digit inside the
    // job type's name is not taken for a place marker.
    const QString question = Str("Deseja realmente reabrir a operação \"%1 - %2\"?")
                                 .arg(operations->FieldByName(QStringLiteral("Sequence")).AsInteger())
                                 .arg(operations->FieldByName(QStringLiteral("JobTypeName")).AsString());
    if (!TDialogs::NewQuestion()->SetContent(question).ShowModal().IsPositiveResult())
        return;
    // The ids and slugs are copied before the worker starts, because the reload replaces the rows
    // they come from and the ids are needed afterwards to find the place again.
    const int itemId = FData->Items()->FieldByName(QStringLiteral("Id")).AsInteger();
    const int operationId = operations->FieldByName(QStringLiteral("Id")).AsInteger();
    const QString operationSlug = operations->FieldByName(QStringLiteral("Slug")).AsString();
    const QString orderSlug = odsMaster()->FieldByName(QStringLiteral("Slug")).AsString();
    auto reloadStarted = std::make_shared<bool>(false);
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this](bool&) { BeginOperation(); })
        ->SetOnExecute([operationSlug] { TProdOrdItemOperationFinishedController::ReopenOperation(operationSlug); })
        ->SetOnSuccess([this, orderSlug, itemId, operationId, reloadStarted] {
            // The item comes first because the operations belong to the current item; looking for
            // the operation under another item would not find it. If the item is gone, the search
            // stops there.
            ExecuteRefresh(orderSlug, [this, itemId, operationId] {
                if (LocateItem(itemId))
                    LocateOperation(operationId);
            });
            *reloadStarted = true;
        })
        ->SetOnTerminate([this, reloadStarted](bool ASucceeded) {
            // As in ExecuteStatusChange, a reload that has started ends the operation itself, so
            // the window is unlocked here only when none was started.
            if (!*reloadStarted)
                EndOperation();
            if (ASucceeded)
                ShowSnackbar(this, TDialogsKindEnum::Success, Str("Operação reaberta com sucesso!"));
        })
        ->Execute();
}
