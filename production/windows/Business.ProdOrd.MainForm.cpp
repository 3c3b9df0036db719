#include "Business.ProdOrd.MainForm.h"

#include "Base.DataSetGrid.h"
#include "Base.FormVocabulary.h"
#include "Business.GlobalData.h"
#include "Business.JobResource.Utils.h"
#include "Business.JobType.Utils.h"
#include "Business.OperationMask.Dto.h"
#include "Business.Partner.Utils.h"
#include "Business.ProdOrd.AdditionalCostsFrame.h"
#include "Business.ProdOrd.CostAndPrice.Expected.Frame.h"
#include "Business.ProdOrd.CostAndPrice.Functions.h"
#include "Business.ProdOrd.CostAndPrice.Observer.h"
#include "Business.ProdOrd.CostAndPrice.Realized.Frame.h"
#include "Business.ProdOrd.Dto.h"
#include "Business.ProdOrd.ExportOperationMask.DialogForm.h"
#include "Business.ProdOrd.ImportOperationMask.DialogForm.h"
#include "Business.ProdOrd.ItemsFrame.h"
#include "Business.ProdOrd.OperationsFrame.h"
#include "Business.ProdOrd.ReportModule.h"
#include "Business.ProdOrd.SearchForm.h"
#include "Business.ProdOrdItem.Functions.h"
#include "Business.ProdOrdItemOperation.Functions.h"
#include "Business.Report.Dialog.h"
#include "Controller.MainDto.h"
#include "Controller.OperationMask.h"
#include "Controller.ProdOrd.h"
#include "Controller.ProdOrdItemOperationFinished.h"
#include "Zo.Async.h"
#include "Zo.Components.Lookup.Controller.h"
#include "Zo.Components.PickList.h"
#include "Zo.DataSet.Format.h"
#include "Zo.DataSet.Links.h"
#include "Zo.DataSet.Utils.h"
#include "Zo.Dialogs.Exceptions.h"
#include "Zo.Dialogs.h"
#include "Zo.Functions.h"
#include "Zo.Querying.Impl.h"
#include "Zo.RestClient.Exceptions.h"
#include "Zo.Editors.DateTime.h"
#include "Zo.Editors.Number.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QBoxLayout>
#include <QEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString LookupChooser = QStringLiteral("TBaseLookupGridSearchForm");

// A white check on a green disc: the order's completion, as vivid as the other status actions.
QIcon CompletedOrderIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x1e, 0x7d, 0x32), 1.5));
    painter.setBrush(QColor(0x2e, 0xa0, 0x43));
    painter.drawEllipse(QRectF(2, 2, 28, 28));
    painter.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF({QPointF(9, 16.5), QPointF(14, 21.5), QPointF(23, 11)}));
    return QIcon(pixmap);
}

QString Str(const char* AText) { return QString::fromUtf8(AText); }

void SetKeyOrNull(TField& AField, int AValue)
{
    if (AValue == 0)
        AField.Clear();
    else
        AField.SetAsInteger(AValue);
}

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

// A page that keeps its panels side by side while it is wide enough for all of them at their least width,
// else puts them one above the other, so that no panel is squeezed below what its captions need. It asks
// for the width of the panels one above the other only: side by side they would widen its window beyond a
// narrow main window (also while the page is a tab not shown, whose size is not kept up to date).
class TSideBySidePage : public QWidget
{
public:
    explicit TSideBySidePage(QWidget* AParent) : QWidget(AParent)
    {
        auto* rows = new QVBoxLayout(this);
        FBox = new QBoxLayout(QBoxLayout::LeftToRight);
        FBox->setObjectName(QStringLiteral("LayoutCostAndPrice"));
        rows->addLayout(FBox);
        rows->addStretch();
    }

    QBoxLayout* Box() const { return FBox; }

    QSize minimumSizeHint() const override
    {
        const QSize least = QWidget::minimumSizeHint();
        const QMargins margins = layout()->contentsMargins();
        return QSize(std::min(least.width(), Widest() + margins.left() + margins.right()), least.height());
    }

protected:
    bool event(QEvent* AEvent) override
    {
        const bool result = QWidget::event(AEvent);
        if (AEvent->type() == QEvent::Resize || AEvent->type() == QEvent::Show
            || AEvent->type() == QEvent::LayoutRequest)
            Arrange();
        return result;
    }

private:
    QList<QWidget*> Panels() const
    {
        QList<QWidget*> panels;
        for (int i = 0; i < FBox->count(); ++i)
            if (QWidget* panel = FBox->itemAt(i)->widget(); panel && !panel->isHidden())
                panels.append(panel);
        return panels;
    }

    int Widest() const
    {
        int widest = 0;
        for (const QWidget* panel : Panels())
            widest = std::max(widest, panel->minimumSizeHint().width());
        return widest;
    }

    void Arrange()
    {
        const QList<QWidget*> panels = Panels();
        const QMargins margins = layout()->contentsMargins();
        int needed = std::max<int>(0, panels.size() - 1) * FBox->spacing() + margins.left() + margins.right();
        for (const QWidget* panel : panels)
            needed += panel->minimumSizeHint().width();
        const auto direction = width() >= needed ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (FBox->direction() != direction)
            FBox->setDirection(direction);
    }

    QBoxLayout* FBox;
};

} // namespace

TProdOrdMainForm::TProdOrdMainForm(QWidget* AOwner) : TMainDtoMultiRecordBaseForm(AOwner)
{
    setObjectName(QStringLiteral("ProdOrdMainForm"));
    setWindowTitle(CaptionFor(0));
    DeclareDataSets();
    BuildLayout();
    resize(1180, 720);
}

TProdOrdMainForm::~TProdOrdMainForm()
{
    // The panels below feed the datasets as they go: the datasets let go of this window first.
    ReleaseDataSets();
    // The panels leave the hub before it goes.
    delete FExpectedFrame;
    delete FRealizedFrame;
    FExpectedFrame = nullptr;
    FRealizedFrame = nullptr;
    FObserver.reset();
}

void TProdOrdMainForm::DeclareDataSets()
{
    TObjectDataSet* master = odsMaster();
    master->SetObjectClass(QStringLiteral("TProdOrdDto"));
    master->AddFieldDef(LabelledFieldDef("Title", ftString, 100, Str("Título")));
    master->AddFieldDef(LabelledFieldDef("PartnerId", ftInteger, 0, QStringLiteral("Id do parceiro")));
    master->AddFieldDef(LabelledFieldDef("PartnerName", ftString, 60, Str("Parceiro de negócio")));
    master->AddFieldDef(LabelledFieldDef("Quantity", ftInteger, 0, QStringLiteral("Quantidade")));
    master->AddFieldDef(LabelledFieldDef("DeliveryDate", ftDateTime, 0, QStringLiteral("Data prevista de entrega")));
    master->AddFieldDef(LabelledFieldDef("DraftDate", ftDateTime, 0, QStringLiteral("Data de abertura")));
    master->AddFieldDef(LabelledFieldDef("ApprovalDate", ftDateTime, 0, Str("Data de aprovação")));
    master->AddFieldDef(LabelledFieldDef("ApprovalCost", ftFloat, 0, Str("Custo de aprovação")));
    master->AddFieldDef(LabelledFieldDef("CompletionDate", ftDateTime, 0, Str("Data de conclusão")));
    master->AddFieldDef(LabelledFieldDef("CancelDate", ftDateTime, 0, QStringLiteral("Data de cancelamento")));
    master->AddFieldDef(LabelledFieldDef("Status", ftString, 25, QStringLiteral("Status")));
    master->AddFieldDef(LabelledFieldDef("CompletionPercent", ftFloat, 0, Str("Percentual de conclusão")));
    master->AddFieldDef(
        LabelledFieldDef("HourCostTableId", ftInteger, 0, QStringLiteral("Id da tabela de custo de horas")));
    master->AddFieldDef(LabelledFieldDef("ProfitMarginPercent", ftFloat, 0, QStringLiteral("Margem de lucro (%)")));
    master->AddFieldDef(LabelledFieldDef("FixedExpensePercent", ftFloat, 0, QStringLiteral("Despesa fixa (%)")));
    master->AddFieldDef(
        LabelledFieldDef("RegisteredHourCost", ftFloat, 0, QStringLiteral("Custo de horas registradas")));
    master->AddFieldDef(LabelledFieldDef("VariableExpensePercent", ftFloat, 0, Str("Despesa variável (%)")));
    master->AddFieldDef(LabelledFieldDef("Items", ftDataSet));
    master->AddFieldDef(LabelledFieldDef("ApprovalPrice", ftFloat, 0, Str("Preço de aprovação"), fkCalculated));
    master->SetNonClonableFields({QStringLiteral("DraftDate"), QStringLiteral("ApprovalDate"),
                                  QStringLiteral("CompletionDate"), QStringLiteral("CancelDate"),
                                  QStringLiteral("Status"), QStringLiteral("CompletionPercent"),
                                  QStringLiteral("ApprovalCost"), QStringLiteral("HourCostTableId")});
    // The field is a customer: the lookup asks for customers only.
    TLookupInfoItem& partner = TLookupController::Install(*master)
                                   .Add(QStringLiteral("TPartnerDto"), LookupChooser)
                                   .AddKey(QStringLiteral("PartnerId"), QStringLiteral("Id"))
                                   .AddResult(QStringLiteral("PartnerName"), QStringLiteral("Name"));
    partner.OnBuildRequestParams = [](const std::shared_ptr<IQuerying>& AQuerying) {
        AQuerying->GetCondition()->AddEqualCriteria(QStringLiteral("PartnerType"), QStringLiteral("Customer"));
    };

    FItems = NewNestedDataSet(master, QStringLiteral("Items"), QStringLiteral("odsProdOrdItem"),
                              QStringLiteral("TProdOrdItemDto"), QStringLiteral("ProdOrdId"));
    FItems->AddFieldDef(HiddenFieldDef(LabelledFieldDef("ProdOrdId", ftInteger)));
    FItems->AddFieldDef(LabelledFieldDef("Code", ftInteger, 0, Str("Código")));
    FItems->AddFieldDef(LabelledFieldDef("Title", ftString, 100, Str("Título")));
    FItems->AddFieldDef(LabelledFieldDef("Quantity", ftInteger, 0, QStringLiteral("Qtd. unit.")));
    FItems->AddFieldDef(LabelledFieldDef("CurrentStep", ftString, 100, Str("Situação atual")));
    FItems->AddFieldDef(LabelledFieldDef("FinishedDateTime", ftDateTime, 0, Str("Dt. finalização")));
    FItems->AddFieldDef(LabelledFieldDef("TotalQuantity", ftInteger, 0, QStringLiteral("Qtd. total"), fkCalculated));
    FItems->AddFieldDef(LabelledFieldDef("DrawingNumber", ftString, 100, Str("Nº do desenho")));
    FItems->AddFieldDef(LabelledFieldDef("QualifiedCode", ftString, 20, Str("Nº do item"), fkCalculated));
    FItems->AddFieldDef(LabelledFieldDef("CompletionPercent", ftFloat, 0, Str("Percentual de conclusão")));
    FItems->AddFieldDef(
        LabelledFieldDef("HasCosts", ftBoolean, 0, QStringLiteral("Possui custos adicionais"), fkCalculated));
    FItems->AddFieldDef(LabelledFieldDef("HasOperations", ftBoolean, 0, Str("Possui operações"), fkCalculated));
    FItems->AddFieldDef(LabelledFieldDef("Costs", ftDataSet));
    FItems->AddFieldDef(LabelledFieldDef("Operations", ftDataSet));
    FItems->SetNonClonableFields(
        {QStringLiteral("CurrentStep"), QStringLiteral("FinishedDateTime"), QStringLiteral("CompletionPercent")});

    FOperations = NewNestedDataSet(FItems, QStringLiteral("Operations"), QStringLiteral("odsProdOrdItemOperation"),
                                   QStringLiteral("TProdOrdItemOperationDto"), QStringLiteral("ProdOrdItemId"));
    FOperations->AddFieldDef(HiddenFieldDef(LabelledFieldDef("ProdOrdItemId", ftInteger)));
    FOperations->AddFieldDef(LabelledFieldDef("Sequence", ftInteger, 0, QStringLiteral("Seq.")));
    FOperations->AddFieldDef(LabelledFieldDef("JobTypeId", ftInteger, 0, Str("Id do tipo de serviço")));
    FOperations->AddFieldDef(LabelledFieldDef("JobTypeName", ftString, 50, Str("Tipo de serviço")));
    FOperations->AddFieldDef(
        HiddenFieldDef(LabelledFieldDef("JobTypeInactive", ftBoolean, 0, Str("Tipo de serviço inativo"))));
    FOperations->AddFieldDef(LabelledFieldDef("JobResourceId", ftInteger, 0, Str("Id do recurso específico")));
    FOperations->AddFieldDef(LabelledFieldDef("JobResourceName", ftString, 50, Str("Recurso específico")));
    FOperations->AddFieldDef(
        HiddenFieldDef(LabelledFieldDef("JobResourceInactive", ftBoolean, 0, Str("Recurso específico inativo"))));
    FOperations->AddFieldDef(
        LabelledFieldDef("SetupTimeInSeconds", ftInteger, 0, QStringLiteral("Tempo de setup (secs.)")));
    FOperations->AddFieldDef(LabelledFieldDef("SetupTimeFormatted", ftString, 20, QStringLiteral("Tempo de setup")));
    FOperations->AddFieldDef(LabelledFieldDef("UnitaryTimeInSeconds", ftInteger, 0, Str("Tempo unitário (secs.)")));
    FOperations->AddFieldDef(LabelledFieldDef("UnitaryTimeFormatted", ftString, 20, Str("Tempo unitário")));
    FOperations->AddFieldDef(
        LabelledFieldDef("TotalTimeInSeconds", ftInteger, 0, QStringLiteral("Tempo total (secs.)"), fkCalculated));
    FOperations->AddFieldDef(
        LabelledFieldDef("TotalTimeFormatted", ftString, 20, QStringLiteral("Tempo total"), fkCalculated));
    FOperations->AddFieldDef(LabelledFieldDef("TotalTimeWithSetupInSeconds", ftInteger, 0,
                                              QStringLiteral("Tempo total com setup (secs.)"), fkCalculated));
    FOperations->AddFieldDef(LabelledFieldDef("TotalTimeWithSetupFormatted", ftString, 20,
                                              QStringLiteral("Tempo total com setup"), fkCalculated));
    FOperations->AddFieldDef(LabelledFieldDef("Commentary", ftString, 500, Str("Observações")));
    FOperations->AddFieldDef(LabelledFieldDef("BatchTransfer", ftBoolean, 0, Str("Transferência de lote")));
    FOperations->AddFieldDef(LabelledFieldDef("Finished", ftBoolean, 0, QStringLiteral("Finalizado")));
    FOperations->AddFieldDef(
        LabelledFieldDef("CostPerHour", ftCurrency, 0, QStringLiteral("Custo/hora"), fkCalculated));
    FOperations->AddFieldDef(LabelledFieldDef("UnitaryCost", ftCurrency, 0, Str("Custo unitário"), fkCalculated));
    FOperations->AddFieldDef(LabelledFieldDef("TotalCost", ftCurrency, 0, QStringLiteral("Custo total"), fkCalculated));
    FOperations->SetNonClonableFields({QStringLiteral("Finished")});
    TLookupInfoCollection& lookups = TLookupController::Install(*FOperations);
    lookups.Add(QStringLiteral("TJobTypeDto"), LookupChooser)
        .AddKey(QStringLiteral("JobTypeId"), QStringLiteral("Id"))
        .AddResult(QStringLiteral("JobTypeName"), QStringLiteral("Name"));
    lookups.Add(QStringLiteral("TJobResourceDto"), LookupChooser)
        .AddKey(QStringLiteral("JobResourceId"), QStringLiteral("Id"))
        .AddResult(QStringLiteral("JobResourceName"), QStringLiteral("Name"));

    FCosts = NewNestedDataSet(FItems, QStringLiteral("Costs"), QStringLiteral("odsProdOrdItemCost"),
                              QStringLiteral("TProdOrdItemCostDto"), QStringLiteral("ProdOrdItemId"));
    FCosts->AddFieldDef(HiddenFieldDef(LabelledFieldDef("ProdOrdItemId", ftInteger)));
    FCosts->AddFieldDef(LabelledFieldDef("Description", ftString, 250, Str("Descrição do custo adicional")));
    FCosts->AddFieldDef(LabelledFieldDef("TotalCost", ftFloat, 0, QStringLiteral("Valor total")));

    FJobTypes = new TDataSet(this);
    FJobTypes->setObjectName(QStringLiteral("cdsJobTypes"));
    FJobTypes->AddFieldDef(QStringLiteral("Id"), ftInteger);
    FJobTypes->AddFieldDef(QStringLiteral("Name"), ftString, 100);
    FJobTypes->AddFieldDef(QStringLiteral("Inactive"), ftBoolean);
    FJobTypes->AddFieldDef(QStringLiteral("UsesBatchTransfer"), ftBoolean);
    FJobTypes->CreateDataSet();
    FJobTypes->SetLogChanges(false);
    FJobTypes->SetFilter(TDataSet::ActiveRowsFilter());
    FJobResources = new TDataSet(this);
    FJobResources->setObjectName(QStringLiteral("cdsJobResources"));
    FJobResources->AddFieldDef(QStringLiteral("Id"), ftInteger);
    FJobResources->AddFieldDef(QStringLiteral("Inactive"), ftBoolean);
    FJobResources->AddFieldDef(QStringLiteral("JobTypeId"), ftInteger);
    FJobResources->AddFieldDef(QStringLiteral("Name"), ftString, 100);
    FJobResources->CreateDataSet();
    FJobResources->SetLogChanges(false);
    FJobResources->SetFilter(TDataSet::ActiveRowsFilter());
    FCustomers = new TDataSet(this);
    FCustomers->setObjectName(QStringLiteral("cdsCustomers"));
    FCustomers->AddFieldDef(QStringLiteral("Id"), ftInteger);
    FCustomers->AddFieldDef(QStringLiteral("Name"), ftString, 100);
    FCustomers->AddFieldDef(QStringLiteral("Inactive"), ftBoolean);
    FCustomers->CreateDataSet();
    FCustomers->SetLogChanges(false);
    // The drop-down follows the list and keeps the name it shows.
    connect(FCustomers, &TDataSet::DataSetChanged, this, &TProdOrdMainForm::FillCustomerNames);
    connect(FCustomers, &TDataSet::RowChanged, this, &TProdOrdMainForm::FillCustomerNames);
    connect(FCustomers, &TDataSet::RowRemoved, this, &TProdOrdMainForm::FillCustomerNames);
}

void TProdOrdMainForm::FillCustomerNames()
{
    if (!FPartnerName)
        return;
    QStringList names;
    for (int i = 0; i < FCustomers->RecordCount(); ++i)
        names.append(FCustomers->RowAt(i).AsString(QStringLiteral("Name")));
    TPickListFunctions::FillCombo(FPartnerName, names);
}

void TProdOrdMainForm::BuildLayout()
{
    QWidget* content = LayoutGroupContent();
    auto* root = qobject_cast<QVBoxLayout*>(content->layout());

    // Line A: number, title, status.
    auto* lineA = new QGridLayout();
    auto* number = new QLineEdit(content);
    number->setObjectName(QStringLiteral("edtId"));
    number->setProperty("dataField", QStringLiteral("Id"));
    number->setProperty("emptyUntilStored", true);
    number->setReadOnly(true);
    number->setFixedWidth(90);
    AddCaptionedEditor(lineA, 0, Str("Nº da OP"), number);
    FTitle = new QLineEdit(content);
    FTitle->setObjectName(QStringLiteral("edtTitle"));
    FTitle->setProperty("dataField", QStringLiteral("Title"));
    FTitle->setMaxLength(100);
    AddCaptionedEditor(lineA, 1, Str("Título"), FTitle, 1);
    // The status as a picture and its text, read-only.
    auto* status = new QFrame(content);
    status->setObjectName(QStringLiteral("pnlStatus"));
    status->setFrameShape(QFrame::StyledPanel);
    status->setMinimumWidth(190);
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(4, 2, 4, 2);
    FStatusPicture = new QLabel(status);
    FStatusPicture->setObjectName(QStringLiteral("lblStatusPicture"));
    FStatusPicture->setFixedSize(16, 16);
    FStatus = new QLabel(status);
    FStatus->setObjectName(QStringLiteral("lblStatus"));
    FStatus->setTextFormat(Qt::PlainText);
    statusLayout->addWidget(FStatusPicture);
    statusLayout->addWidget(FStatus, 1);
    AddCaptionedEditor(lineA, 2, QStringLiteral("Status"), status);
    root->addLayout(lineA);

    // Line B: customer, delivery date, quantity, completion.
    auto* lineB = new QGridLayout();
    FPartnerName = new QComboBox(content);
    FPartnerName->setObjectName(QStringLiteral("cbxPartnerName"));
    TPickListFunctions::PrepareCombo(FPartnerName);
    FPartnerName->setProperty("dataField", QStringLiteral("PartnerName"));
    AddCaptionedEditor(lineB, 0, Str("Parceiro de negócio"), FPartnerName, 1);
    FDeliveryDate = new TDateEdit(content);
    FDeliveryDate->setObjectName(QStringLiteral("edtDeliveryDate"));
    FDeliveryDate->setProperty("dataField", QStringLiteral("DeliveryDate"));
    FDeliveryDate->CalendarWidget()->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    AddCaptionedEditor(lineB, 1, QStringLiteral("Data prevista de entrega"), FDeliveryDate);
    auto* quantity = new TNumberEdit(content);
    quantity->SetMinimumShownEmpty(false);
    quantity->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    FQuantity = quantity;
    FQuantity->setObjectName(QStringLiteral("edtQuantity"));
    FQuantity->setProperty("dataField", QStringLiteral("Quantity"));
    FQuantity->setRange(1, 999999);
    FQuantity->setMinimumWidth(90);
    AddCaptionedEditor(lineB, 2, QStringLiteral("Quantidade"), FQuantity);
    FCompletion = new QProgressBar(content);
    FCompletion->setObjectName(QStringLiteral("pbCompletionPercent"));
    FCompletion->setProperty("dataField", QStringLiteral("CompletionPercent"));
    FCompletion->setRange(0, 100);
    FCompletion->setMinimumWidth(180);
    AddCaptionedEditor(lineB, 3, Str("Percentual de conclusão"), FCompletion);
    root->addLayout(lineB);

    // Line C: the four dates, read-only.
    auto* lineC = new QGridLayout();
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
    for (const auto& date : dates) {
        QDateTimeEdit* edit = NewDateTimeEdit(content, date.Name, date.Field);
        FDates.append(edit);
        AddCaptionedEditor(lineC, column++, Str(date.Caption), edit, 1);
    }
    root->addLayout(lineC);

    // The two tabs.
    FTabs = new QTabWidget(content);
    FTabs->setObjectName(QStringLiteral("LayoutGroupTabs"));
    FStructureTab = new QWidget(FTabs);
    FStructureTab->setObjectName(QStringLiteral("tabStructure"));
    auto* structureLayout = new QVBoxLayout(FStructureTab);
    structureLayout->setContentsMargins(4, 4, 4, 4);
    FSplitter = new QSplitter(Qt::Horizontal, FStructureTab);
    FSplitter->setObjectName(QStringLiteral("splStructure"));
    structureLayout->addWidget(FSplitter);
    auto* itemsHost = new QWidget(FSplitter);
    itemsHost->setObjectName(QStringLiteral("LayoutGroupItems"));
    new QVBoxLayout(itemsHost);
    itemsHost->layout()->setContentsMargins(0, 0, 0, 0);
    auto* right = new QSplitter(Qt::Vertical, FSplitter);
    right->setObjectName(QStringLiteral("splDetails"));
    QWidget* operationsHost = nullptr;
    QWidget* costsHost = nullptr;
    right->addWidget(NewHostGroup(Str("Operações"), "LayoutGroupOperations", right, operationsHost));
    auto* costsGroup = NewHostGroup(QStringLiteral("Custos adicionais"), "LayoutGroupCosts", right, costsHost);
    right->addWidget(costsGroup);
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 1);
    FCostsGroup = costsGroup;
    FSplitter->setStretchFactor(0, 2);
    FSplitter->setStretchFactor(1, 3);
    FSplitter->setSizes({480, 720});
    right->setSizes({420, 180});
    FTabs->addTab(FStructureTab, Str("Estrutura para fabricação"));

    auto* costPage = new TSideBySidePage(FTabs);
    FCostTab = costPage;
    FCostTab->setObjectName(QStringLiteral("tabCostAndPrice"));
    costPage->Box()->addWidget(
        NewHostGroup(QStringLiteral("Projetado"), "LayoutGroupExpected", FCostTab, FExpectedPanel));
    costPage->Box()->addWidget(
        NewHostGroup(QStringLiteral("Realizado"), "LayoutGroupRealized", FCostTab, FRealizedPanel));
    FTabs->addTab(FCostTab, Str("Análise de custo e preço"));
    root->addWidget(FTabs, 1);
    connect(FTabs, &QTabWidget::currentChanged, this,
            [this] { TDialogs::Protect([this] { LayoutGroupContentTabChanged(); }); });

    // The base's identification row gives way to "Nº da OP"; an order is never made inactive here.
    if (QWidget* idRow = ctId()->parentWidget())
        idRow->hide();
    if (QWidget* inactiveRow = ctInactive()->parentWidget())
        inactiveRow->hide();
}

void TProdOrdMainForm::Initialize()
{
    TMainDtoMultiRecordBaseForm::Initialize();
    FObserver = std::make_unique<TCostAndPriceObserver>();
    QWidget* itemsHost = findChild<QWidget*>(QStringLiteral("LayoutGroupItems"));
    QWidget* operationsHost = findChild<QWidget*>(QStringLiteral("LayoutGroupOperationsHost"));
    QWidget* costsHost = findChild<QWidget*>(QStringLiteral("LayoutGroupCostsHost"));
    FItemsFrame = TBaseFrame::Create<TProdOrdItemsFrame>(itemsHost, odsMaster(), FItems);
    itemsHost->layout()->addWidget(FItemsFrame);
    FOperationsFrame = TBaseFrame::Create<TProdOrdOperationsFrame>(
        operationsHost, odsMaster(), FItems, FOperations, FJobTypes, FJobResources, [this] { ImportProductionMask(); },
        [this] { ExportProductionMask(); }, [this] { ReopenOperation(); });
    operationsHost->layout()->addWidget(FOperationsFrame);
    FCostsFrame = TBaseFrame::Create<TProdOrdAdditionalCostsFrame>(costsHost, odsMaster(), FItems, FCosts);
    costsHost->layout()->addWidget(FCostsFrame);
    FExpectedFrame =
        TBaseFrame::Create<TProdOrdCostAndPriceExpectedFrame>(FExpectedPanel, odsMaster(), FObserver.get());
    FExpectedPanel->layout()->addWidget(FExpectedFrame);
    FRealizedFrame =
        TBaseFrame::Create<TProdOrdCostAndPriceRealizedFrame>(FRealizedPanel, odsMaster(), FObserver.get());
    FRealizedPanel->layout()->addWidget(FRealizedFrame);
    FRealizedFrame->SetReadOnly(true);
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

void TProdOrdMainForm::FormCreate()
{
    TMainDtoMultiRecordBaseForm::FormCreate();
    FCanDoPrint = true;
    FCanDoImport = true;
    BuildActions();
    InstallHandlers();
}

void TProdOrdMainForm::BuildActions()
{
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

void TProdOrdMainForm::InstallHandlers()
{
    TObjectDataSet* master = odsMaster();
    FItems->SetIndexFieldNames(QStringLiteral("Code"));
    FOperations->SetIndexFieldNames(QStringLiteral("Sequence"));
    FCosts->SetIndexFieldNames(QStringLiteral("Id"));

    for (const char* field : {"CostPerHour", "UnitaryCost", "TotalCost"})
        FOperations->FieldByName(QLatin1String(field)).SetDisplayFormat(ZoFormat::MoneyFormat());
    for (const char* field :
         {"SetupTimeFormatted", "UnitaryTimeFormatted", "TotalTimeFormatted", "TotalTimeWithSetupFormatted"})
        FOperations->FieldByName(QLatin1String(field)).SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (const char* field : {"JobTypeId", "JobResourceId"})
        FOperations->FieldByName(QLatin1String(field)).SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FItems->FieldByName(QStringLiteral("QualifiedCode")).SetAlignment(Qt::AlignCenter);
    FItems->FieldByName(QStringLiteral("CurrentStep")).SetAlignment(Qt::AlignCenter);
    FItems->FieldByName(QStringLiteral("TotalQuantity")).SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FItems->FieldByName(QStringLiteral("FinishedDateTime")).SetDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
    FCosts->FieldByName(QStringLiteral("TotalCost")).SetDisplayFormat(ZoFormat::MoneyFormat());

    // New rows.
    master->OnDefineNewValues = [this](TObjectDataSet& ADataSet) {
        if (!ADataSet.IsSettingObject())
            DefineNewOrderValues();
    };
    FItems->OnDefineNewValues = [this](TObjectDataSet& ADataSet) {
        if (odsMaster()->IsSettingObject() || ADataSet.IsSettingObject())
            return;
        // The largest code is counted again only when the rows changed otherwise than by the last new item.
        const int rows = ADataSet.RecordCount();
        if (rows != FItemCodeRows)
            FLargestItemCode = TProdOrdItemFunctions::GenerateCode(ADataSet) - 1;
        const int code = TProdOrdItemFunctions::GenerateCode(QList<int>{FLargestItemCode});
        FLargestItemCode = code;
        FItemCodeRows = rows + 1;
        ADataSet.FieldByName(QStringLiteral("Code")).SetAsInteger(code);
        ADataSet.FieldByName(QStringLiteral("Quantity")).SetAsInteger(1);
    };
    FOperations->OnDefineNewValues = [this](TObjectDataSet& ADataSet) {
        if (odsMaster()->IsSettingObject() || ADataSet.IsSettingObject())
            return;
        ADataSet.FieldByName(QStringLiteral("BatchTransfer")).SetAsBoolean(false);
        ADataSet.FieldByName(QStringLiteral("Sequence"))
            .SetAsInteger(TProdOrdItemOperationFunctions::GenerateSequence(ADataSet));
    };

    // Calculated fields.
    master->OnCalcFields = [](TDataSet& ADataSet) {
        ADataSet.FieldByName(QStringLiteral("ApprovalPrice"))
            .SetAsFloat(TCostAndPriceFunctions::CalculatePriceTotalValue(
                ADataSet.FieldByName(QStringLiteral("ApprovalCost")).AsFloat(), TCostAndPriceFunctions::PricePercent,
                ADataSet.FieldByName(QStringLiteral("FixedExpensePercent")).AsFloat(),
                ADataSet.FieldByName(QStringLiteral("VariableExpensePercent")).AsFloat(),
                ADataSet.FieldByName(QStringLiteral("ProfitMarginPercent")).AsFloat()));
    };
    FItems->OnCalcFields = [this](TDataSet& ADataSet) {
        const int code = ADataSet.FieldByName(QStringLiteral("Code")).AsInteger();
        // A new order has no number yet: its items' codes show the item's part only ("/001").
        const QString qualified =
            TProdOrdItemFunctions::GetQualifiedCode(odsMaster()->FieldByName(QStringLiteral("Id")).AsInteger(),
                                                    ADataSet.FieldByName(QStringLiteral("Code")).AsInteger());
        ADataSet.FieldByName(QStringLiteral("QualifiedCode"))
            .SetAsString(odsMaster()->UpdateStatus() == usInserted ? qualified.mid(qualified.indexOf(QLatin1Char('/')))
                                                                   : qualified);
        const int orderQuantity = odsMaster()->FieldByName(QStringLiteral("Quantity")).AsInteger();
        const int itemQuantity = ADataSet.FieldByName(QStringLiteral("Quantity")).AsInteger();
        TField& totalQuantity = ADataSet.FieldByName(QStringLiteral("TotalQuantity"));
        if (TProdOrdItemOperationFunctions::TotalsFit(orderQuantity, itemQuantity, 0, 0))
            totalQuantity.SetAsInteger(
                TProdOrdItemOperationFunctions::CalculateTotalQuantity(orderQuantity, itemQuantity));
        else
            totalQuantity.Clear(); // shown as OutOfRangeText()
        ADataSet.FieldByName(QStringLiteral("HasOperations")).SetAsBoolean(FItemsWithOperations.contains(code));
        ADataSet.FieldByName(QStringLiteral("HasCosts")).SetAsBoolean(FItemsWithCosts.contains(code));
    };
    FOperations->OnCalcFields = [this](TDataSet& ADataSet) { CalcOperationFields(ADataSet); };
    FItems->FieldByName(QStringLiteral("TotalQuantity")).OnGetText = [](const TField& AField, bool) {
        return AField.IsNull() ? OutOfRangeText() : QString::number(AField.AsInteger());
    };
    InstallTotalsValidation();

    // Time texts.
    const auto timeText = [](const char* ASecondsField) {
        const QString seconds = QLatin1String(ASecondsField);
        return [seconds](const TField& AField, bool) {
            return SecondsToTimeText(AField.DataSet()->FieldByName(seconds).AsInteger());
        };
    };
    const auto timeSeconds = [](const char* ASecondsField) {
        const QString seconds = QLatin1String(ASecondsField);
        return [seconds](TField& AField, const QString& AText) {
            AField.DataSet()->FieldByName(seconds).SetAsInteger(TimeTextToSeconds(AText));
        };
    };
    TField& setup = FOperations->FieldByName(QStringLiteral("SetupTimeFormatted"));
    setup.OnGetText = timeText("SetupTimeInSeconds");
    setup.OnSetText = timeSeconds("SetupTimeInSeconds");
    TField& unitary = FOperations->FieldByName(QStringLiteral("UnitaryTimeFormatted"));
    unitary.OnGetText = timeText("UnitaryTimeInSeconds");
    unitary.OnSetText = timeSeconds("UnitaryTimeInSeconds");
    FOperations->FieldByName(QStringLiteral("JobTypeId")).OnChange = [this](TField& AField) {
        OperationJobTypeChanged(AField);
    };

    // What the panels are told.
    master->OnFieldValueChange = [this](TField& AField) {
        if (!FObserver)
            return;
        const QString& name = AField.FieldName();
        if (name == QLatin1String("Quantity")) {
            FItems->RefreshCalcFields();
            FOperations->RefreshCalcFields();
            FObserver->NotifyQuantityListeners(AField.AsInteger(), GetProdOrdExpectedCostValue());
        } else if (name == QLatin1String("ProfitMarginPercent")) {
            FObserver->NotifyProfitMarginPercentListeners(AField.AsFloat());
        } else if (name == QLatin1String("FixedExpensePercent")) {
            FObserver->NotifyFixedExpensePercentListeners(AField.AsFloat());
        } else if (name == QLatin1String("VariableExpensePercent")) {
            FObserver->NotifyVariableExpensePercentListeners(AField.AsFloat());
        } else if (name == QLatin1String("HourCostTableId")) {
            FOperations->RefreshCalcFields();
        }
    };
    master->OnAfterSetObject = [this](TObjectDataSet&) {
        FItemCodeRows = -1;
        RefreshItemFlags();
        SetInitialCostValues();
        RefreshStatusPicture();
        setWindowTitle(
            CaptionFor(odsMaster()->IsEmpty() ? 0 : odsMaster()->FieldByName(QStringLiteral("Id")).AsInteger()));
        CheckLoadedTotals();
    };
    // A cancelled new order shows the previous one again.
    master->AfterCancel = [this](TDataSet&) {
        FItemCodeRows = -1;
        RefreshItemFlags();
    };
    FItems->OnModifyRecord = [this](TObjectDataSet& AItems) {
        if (AItems.IsEmpty()) {
            FItemCodeRows = -1;
            NotifyCostValues();
            return;
        }
        // Another row than the last new item, or that item with another code: the largest code is counted
        // again at the next new item.
        if (AItems.FieldByName(QStringLiteral("Code")).AsInteger() != FLargestItemCode)
            FItemCodeRows = -1;
        // An item without operations or costs adds nothing to the costs, and while other items remain the
        // order keeps having items: the costs stay as they were (an import of many items stays linear).
        if (AItems.RecordCount() > 1) {
            bool details = false;
            const TRowView item = AItems.RowAt(AItems.RecNo() - 1);
            FOperations->ForEachDetailRow(item, [&](const TRowView&) { details = true; });
            FCosts->ForEachDetailRow(item, [&](const TRowView&) { details = true; });
            if (!details)
                return;
        }
        NotifyCostValues();
    };
    FOperations->OnModifyRecord = [this](TObjectDataSet&) {
        RefreshItemFlags();
        NotifyCostValues();
    };
    FCosts->OnModifyRecord = [this](TObjectDataSet&) {
        RefreshItemFlags();
        NotifyCostValues();
    };

    // The quantity reaches the order as it is typed.
    // A refused quantity puts the editor back to the order's.
    if (auto* link = FQuantity->findChild<TFieldLink*>())
        connect(FQuantity, &QSpinBox::valueChanged, link, [link] {
            TDialogs::Protect([link] {
                try {
                    link->Commit();
                } catch (...) {
                    link->Refresh();
                    throw;
                }
            });
        });
}

// ---- rules

TProdOrdMainForm::TStatusActionsState TProdOrdMainForm::StatusActionsFor(TProdOrdStatusEnum AStatus,
                                                                         TDataSetState AState, int ARecordCount)
{
    TStatusActionsState state;
    const bool idle = AState == dsBrowse && ARecordCount > 0;
    if (!idle)
        return state;
    state.Approve = AStatus == TProdOrdStatusEnum::Draft;
    state.Complete = AStatus == TProdOrdStatusEnum::Approved;
    state.Cancel = AStatus == TProdOrdStatusEnum::Approved;
    state.Revoke = AStatus == TProdOrdStatusEnum::Completed || AStatus == TProdOrdStatusEnum::Canceled;
    return state;
}

QString TProdOrdMainForm::OutOfRangeText() { return Str("Excede o limite"); }

QString TProdOrdMainForm::CaptionFor(int AProdOrdId)
{
    QString caption = Str("Ordens de produção");
    if (AProdOrdId != 0)
        caption += QStringLiteral(" (OP: %1)").arg(AProdOrdId);
    return caption;
}

TProdOrdStatusEnum TProdOrdMainForm::GetStatus() const
{
    if (!odsMaster()->Active() || (odsMaster()->IsEmpty() && !odsMaster()->IsEditing()))
        return TProdOrdStatusEnum::Draft;
    return TProdOrdStatusEnumHelper::Parse(odsMaster()->FieldByName(QStringLiteral("Status")).AsString());
}

double TProdOrdMainForm::GetProdOrdExpectedCostValue() const
{
    if (!odsMaster()->Active() || (odsMaster()->IsEmpty() && !odsMaster()->IsEditing()))
        return 0.0;
    if (FItems->IsEmpty())
        return 0.0;
    if (GetStatus() != TProdOrdStatusEnum::Draft)
        return odsMaster()->FieldByName(QStringLiteral("ApprovalCost")).AsFloat();
    const int quantity = odsMaster()->FieldByName(QStringLiteral("Quantity")).AsInteger();
    const int table = odsMaster()->FieldByName(QStringLiteral("HourCostTableId")).AsInteger();
    const THourCostTableGlobalDataObserver& hourCosts = HourCostTableGlobalData();
    double total = 0.0;
    // Every item with its own operations and costs, read from the rows (no cursor moves).
    ForEachOrderItem([&](const TRowView& AItem) {
        const int itemQuantity = AItem.AsInteger(QStringLiteral("Quantity"));
        FOperations->ForEachDetailRow(AItem, [&](const TRowView& AOperation) {
            const double rate = hourCosts.GetCostPerHour(table, AOperation.AsInteger(QStringLiteral("JobTypeId")));
            total +=
                TruncDecimals(TProdOrdItemOperationFunctions::CalculateTotalHourCost(
                                  quantity, itemQuantity, AOperation.AsInteger(QStringLiteral("UnitaryTimeInSeconds")),
                                  AOperation.AsInteger(QStringLiteral("SetupTimeInSeconds")), rate),
                              2);
        });
        FCosts->ForEachDetailRow(AItem,
                                 [&](const TRowView& ACost) { total += ACost.AsFloat(QStringLiteral("TotalCost")); });
    });
    return total;
}

double TProdOrdMainForm::GetProdOrdRealizedCostValue() const
{
    if (!odsMaster()->Active() || (odsMaster()->IsEmpty() && !odsMaster()->IsEditing()))
        return 0.0;
    if (FItems->IsEmpty())
        return 0.0;
    double costs = 0.0;
    ForEachOrderItem([&](const TRowView& AItem) {
        FCosts->ForEachDetailRow(AItem,
                                 [&](const TRowView& ACost) { costs += ACost.AsFloat(QStringLiteral("TotalCost")); });
    });
    return odsMaster()->FieldByName(QStringLiteral("RegisteredHourCost")).AsFloat() + costs;
}

QString TProdOrdMainForm::GetItemDescription() const
{
    if (!FItems->Active() || FItems->IsEmpty())
        return QString();
    return QStringLiteral("%1 - %2").arg(FItems->FieldByName(QStringLiteral("QualifiedCode")).AsString(),
                                         FItems->FieldByName(QStringLiteral("Title")).AsString());
}

void TProdOrdMainForm::CalcOperationFields(TDataSet& ADataSet)
{
    const int orderQuantity = odsMaster()->FieldByName(QStringLiteral("Quantity")).AsInteger();
    const int itemQuantity =
        FItems->IsEmpty() && !FItems->IsEditing() ? 0 : FItems->FieldByName(QStringLiteral("Quantity")).AsInteger();
    const int setup = ADataSet.FieldByName(QStringLiteral("SetupTimeInSeconds")).AsInteger();
    const int unitary = ADataSet.FieldByName(QStringLiteral("UnitaryTimeInSeconds")).AsInteger();
    if (TProdOrdItemOperationFunctions::TotalsFit(orderQuantity, itemQuantity, unitary, setup)) {
        const int total =
            TProdOrdItemOperationFunctions::CalculateTotalTimeInSecs(orderQuantity, itemQuantity, unitary);
        const int withSetup = TProdOrdItemOperationFunctions::CalculateTotalTimeWithSetupInSecs(total, setup);
        ADataSet.FieldByName(QStringLiteral("TotalTimeInSeconds")).SetAsInteger(total);
        ADataSet.FieldByName(QStringLiteral("TotalTimeFormatted")).SetAsString(SecondsToTimeText(total));
        ADataSet.FieldByName(QStringLiteral("TotalTimeWithSetupInSeconds")).SetAsInteger(withSetup);
        ADataSet.FieldByName(QStringLiteral("TotalTimeWithSetupFormatted")).SetAsString(SecondsToTimeText(withSetup));
    } else {
        ADataSet.FieldByName(QStringLiteral("TotalTimeInSeconds")).Clear();
        ADataSet.FieldByName(QStringLiteral("TotalTimeFormatted")).SetAsString(OutOfRangeText());
        ADataSet.FieldByName(QStringLiteral("TotalTimeWithSetupInSeconds")).Clear();
        ADataSet.FieldByName(QStringLiteral("TotalTimeWithSetupFormatted")).SetAsString(OutOfRangeText());
    }
    const double rate = HourCostTableGlobalData().GetCostPerHour(
        odsMaster()->FieldByName(QStringLiteral("HourCostTableId")).AsInteger(),
        ADataSet.FieldByName(QStringLiteral("JobTypeId")).AsInteger());
    ADataSet.FieldByName(QStringLiteral("CostPerHour")).SetAsFloat(rate);
    // The setup is part of the unitary cost.
    ADataSet.FieldByName(QStringLiteral("UnitaryCost"))
        .SetAsFloat(TProdOrdItemOperationFunctions::CalculateHourCost(setup, unitary, rate));
    // The money is had even when the time is not.
    ADataSet.FieldByName(QStringLiteral("TotalCost"))
        .SetAsFloat(
            TProdOrdItemOperationFunctions::CalculateTotalHourCost(orderQuantity, itemQuantity, unitary, setup, rate));
}

void TProdOrdMainForm::InstallTotalsValidation()
{
    using TOF = TProdOrdItemOperationFunctions;
    const auto refuse = [](const QString& AValue) {
        throw EDialogException(Str("O valor %1 não é aceito: com ele, a quantidade total ou o tempo total de uma "
                                   "operação passaria do maior valor que pode ser calculado.")
                                   .arg(AValue));
    };
    const auto loading = [this] {
        return odsMaster()->IsSettingObject() || FItems->IsSettingObject() || FOperations->IsSettingObject();
    };
    odsMaster()->FieldByName(QStringLiteral("Quantity")).OnValidate = [this, refuse, loading](const TField&,
                                                                                              const QVariant& AValue) {
        if (loading() || !AValue.isValid())
            return;
        const int quantity = AValue.toInt();
        bool fits = true;
        // The order on screen only: the rows of orders the window showed before are not this quantity's.
        ForEachOrderItem([&](const TRowView& AItem) {
            const int itemQuantity = AItem.AsInteger(QStringLiteral("Quantity"));
            fits = fits && TOF::TotalsFit(quantity, itemQuantity, 0, 0);
            FOperations->ForEachDetailRow(AItem, [&](const TRowView& AOperation) {
                fits = fits
                       && TOF::TotalsFit(quantity, itemQuantity,
                                         AOperation.AsInteger(QStringLiteral("UnitaryTimeInSeconds")),
                                         AOperation.AsInteger(QStringLiteral("SetupTimeInSeconds")));
            });
        });
        if (!fits)
            refuse(QString::number(quantity));
    };
    FItems->FieldByName(QStringLiteral("Quantity")).OnValidate = [this, refuse, loading](const TField&,
                                                                                         const QVariant& AValue) {
        if (loading() || !AValue.isValid())
            return;
        const int orderQuantity = odsMaster()->FieldByName(QStringLiteral("Quantity")).AsInteger();
        const int itemQuantity = AValue.toInt();
        bool fits = TOF::TotalsFit(orderQuantity, itemQuantity, 0, 0);
        // The operations shown are the current item's.
        TDataSetCursor cursor(*FOperations);
        for (cursor.First(); fits && !cursor.Eof(); cursor.Next())
            fits = TOF::TotalsFit(orderQuantity, itemQuantity,
                                  cursor.Row().AsInteger(QStringLiteral("UnitaryTimeInSeconds")),
                                  cursor.Row().AsInteger(QStringLiteral("SetupTimeInSeconds")));
        if (!fits)
            refuse(QString::number(itemQuantity));
    };
    for (const bool unitary : {true, false}) {
        const QString other = unitary ? QStringLiteral("SetupTimeInSeconds") : QStringLiteral("UnitaryTimeInSeconds");
        FOperations
            ->FieldByName(unitary ? QStringLiteral("UnitaryTimeInSeconds") : QStringLiteral("SetupTimeInSeconds"))
            .OnValidate = [this, refuse, loading, unitary, other](const TField&, const QVariant& AValue) {
            if (loading() || !AValue.isValid())
                return;
            const int orderQuantity = odsMaster()->FieldByName(QStringLiteral("Quantity")).AsInteger();
            const int itemQuantity = FItems->IsEmpty() && !FItems->IsEditing()
                                         ? 0
                                         : FItems->FieldByName(QStringLiteral("Quantity")).AsInteger();
            const int time = AValue.toInt();
            const int otherTime = FOperations->FieldByName(other).AsInteger();
            if (!TOF::TotalsFit(orderQuantity, itemQuantity, unitary ? time : otherTime, unitary ? otherTime : time))
                refuse(SecondsToTimeText(time));
        };
    }
}

void TProdOrdMainForm::CheckLoadedTotals() const
{
    if (!odsMaster()->Active() || odsMaster()->IsEmpty())
        return;
    const int quantity = odsMaster()->FieldByName(QStringLiteral("Quantity")).AsInteger();
    const int id = odsMaster()->FieldByName(QStringLiteral("Id")).AsInteger();
    QStringList where;
    ForEachOrderItem([&](const TRowView& AItem) {
        const int itemQuantity = AItem.AsInteger(QStringLiteral("Quantity"));
        const QString item = TProdOrdItemFunctions::GetQualifiedCode(id, AItem.AsInteger(QStringLiteral("Code")));
        if (!TProdOrdItemOperationFunctions::TotalsFit(quantity, itemQuantity, 0, 0))
            where.append(Str("item %1").arg(item));
        FOperations->ForEachDetailRow(AItem, [&](const TRowView& AOperation) {
            if (!TProdOrdItemOperationFunctions::TotalsFit(quantity, itemQuantity,
                                                           AOperation.AsInteger(QStringLiteral("UnitaryTimeInSeconds")),
                                                           AOperation.AsInteger(QStringLiteral("SetupTimeInSeconds"))))
                where.append(Str("operação %1")
                                 .arg(TProdOrdItemOperationFunctions::GetQualifiedCode(
                                     id, AItem.AsInteger(QStringLiteral("Code")),
                                     AOperation.AsInteger(QStringLiteral("Sequence")))));
        });
    });
    if (where.isEmpty())
        return;
    constexpr int Named = 5;
    QString list = QStringList(where.mid(0, Named)).join(QStringLiteral(", "));
    if (where.size() > Named)
        list += Str(" e mais %1").arg(where.size() - Named);
    throw EDialogException(Str("A quantidade da ordem, a dos itens e os tempos das operações dão totais maiores do que "
                               "o maior valor que pode ser calculado (%1). Esses totais aparecem como \"%2\"; "
                               "corrija as quantidades ou os tempos antes de salvar.")
                               .arg(list, OutOfRangeText()));
}

void TProdOrdMainForm::OperationJobTypeChanged(TField& AField)
{
    if (odsMaster()->IsSettingObject() || FOperations->IsSettingObject() || !FOperations->IsEditing())
        return;
    bool batchTransfer = false;
    auto cursor = FJobTypes->CreateCursor();
    if (!AField.IsNull() && cursor->Locate(QStringLiteral("Id"), AField.AsInteger()))
        batchTransfer = cursor->Row().AsBoolean(QStringLiteral("UsesBatchTransfer"));
    FOperations->FieldByName(QStringLiteral("BatchTransfer")).SetAsBoolean(batchTransfer);
}

void TProdOrdMainForm::RefreshItemFlags()
{
    FItemsWithOperations.clear();
    FItemsWithCosts.clear();
    // By item code: unique within the order, and set on rows that have no Id yet (a clone's).
    ForEachOrderItem([&](const TRowView& AItem) {
        const int code = AItem.AsInteger(QStringLiteral("Code"));
        FOperations->ForEachDetailRow(AItem, [&](const TRowView&) { FItemsWithOperations.insert(code); });
        FCosts->ForEachDetailRow(AItem, [&](const TRowView&) { FItemsWithCosts.insert(code); });
    });
    FItems->RefreshCalcFields();
}

void TProdOrdMainForm::ForEachOrderItem(const std::function<void(const TRowView&)>& AProc) const
{
    // The items of the order shown (its row may be a new one): the nested rows of other orders stay out.
    if (!FItems->Active())
        return;
    for (auto cursor = FItems->CreateCursor(); !cursor->Eof(); cursor->Next())
        AProc(cursor->Row());
}

// ---- new orders

void TProdOrdMainForm::DefineNewOrderValues()
{
    TObjectDataSet* master = odsMaster();
    master->FieldByName(QStringLiteral("Quantity")).SetAsInteger(1);
    master->FieldByName(QStringLiteral("DraftDate")).SetAsDateTime(TDateTime::Now());
    master->FieldByName(QStringLiteral("Status")).SetAsString(QStringLiteral("Draft"));
    if (const TEnterpriseDto* company = EnterpriseGlobalData().Data()) {
        master->FieldByName(QStringLiteral("HourCostTableId")).SetAsInteger(company->FDefHourCostTableId);
        master->FieldByName(QStringLiteral("ProfitMarginPercent")).SetAsFloat(company->FDefProfitMarginPercent);
        master->FieldByName(QStringLiteral("FixedExpensePercent")).SetAsFloat(company->FDefFixedExpensePercent);
        master->FieldByName(QStringLiteral("VariableExpensePercent")).SetAsFloat(company->FDefVariableExpensePercent);
    }
}

void TProdOrdMainForm::DoAfterNew()
{
    TMainDtoMultiRecordBaseForm::DoAfterNew();
    RefreshItemFlags();
    TObjectDataSet* master = odsMaster();
    // A clone: what it did not copy comes from the new-order values (its quantity and percents are its own).
    if (master->State() != dsInsert || !master->FieldByName(QStringLiteral("Status")).IsNull())
        return;
    master->FieldByName(QStringLiteral("DraftDate")).SetAsDateTime(TDateTime::Now());
    master->FieldByName(QStringLiteral("Status")).SetAsString(QStringLiteral("Draft"));
    if (const TEnterpriseDto* company = EnterpriseGlobalData().Data())
        master->FieldByName(QStringLiteral("HourCostTableId")).SetAsInteger(company->FDefHourCostTableId);
    SetInitialCostValues();
    UpdateActionsState(master->State());
}

// ---- state

void TProdOrdMainForm::UpdateActionsState(TDataSetState AState)
{
    TMainDtoMultiRecordBaseForm::UpdateActionsState(AState);
    if (!FApprove)
        return;
    const int id = odsMaster()->Active() && !odsMaster()->IsEmpty()
                       ? odsMaster()->FieldByName(QStringLiteral("Id")).AsInteger()
                       : 0;
    setWindowTitle(CaptionFor(AState == dsInsert ? 0 : id));
    const TProdOrdStatusEnum status = GetStatus();
    const TStatusActionsState actions =
        StatusActionsFor(status, AState, odsMaster()->Active() ? odsMaster()->RecordCount() : 0);
    const auto apply = [](QAction* AAction, bool AOn) {
        AAction->setEnabled(AOn);
        AAction->setVisible(AOn);
    };
    apply(FApprove, actions.Approve);
    apply(FComplete, actions.Complete);
    apply(FCancelOrder, actions.Cancel);
    apply(FRevoke, actions.Revoke);
    const bool readOnly = status != TProdOrdStatusEnum::Draft;
    FExpectedFrame->SetReadOnly(readOnly);
    FQuantity->setReadOnly(readOnly);
    SetInitialCostValues();
    RefreshStatusPicture();
    FOperationsFrame->UpdateMenuState();
    const bool hasOrder = odsMaster()->Active() && !odsMaster()->IsEmpty();
    FPrintAll->setEnabled(hasOrder && AState == dsBrowse);
    FPrintSelected->setEnabled(hasOrder && AState == dsBrowse && FItems->Active() && !FItems->IsEmpty());
}

void TProdOrdMainForm::RefreshStatusPicture()
{
    if (!FStatus)
        return;
    const bool hasOrder = odsMaster()->Active() && (!odsMaster()->IsEmpty() || odsMaster()->IsEditing());
    if (!hasOrder) {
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
    if (!FExpectedFrame || !FRealizedFrame || !odsMaster()->Active())
        return;
    const TObjectDataSet* master = odsMaster();
    const bool hasOrder = !master->IsEmpty() || master->IsEditing();
    const int quantity = hasOrder ? master->FieldByName(QStringLiteral("Quantity")).AsInteger() : 1;
    const double profit = hasOrder ? master->FieldByName(QStringLiteral("ProfitMarginPercent")).AsFloat() : 0.0;
    const double fixed = hasOrder ? master->FieldByName(QStringLiteral("FixedExpensePercent")).AsFloat() : 0.0;
    const double variable = hasOrder ? master->FieldByName(QStringLiteral("VariableExpensePercent")).AsFloat() : 0.0;
    FExpectedFrame->SetInitialValues(quantity, GetProdOrdExpectedCostValue(), profit, fixed, variable);
    FRealizedFrame->SetInitialValues(quantity, GetProdOrdRealizedCostValue(), fixed, variable);
}

void TProdOrdMainForm::NotifyCostValues()
{
    if (!FObserver || odsMaster()->IsSettingObject())
        return;
    FObserver->NotifyExpectedCostValueListeners(GetProdOrdExpectedCostValue());
    FObserver->NotifyRealizedCostValueListeners(GetProdOrdRealizedCostValue());
}

void TProdOrdMainForm::UpdateCostVisibility()
{
    const bool costs = EmployeeManagesCosts();
    const int index = FTabs->indexOf(FCostTab);
    FTabs->setTabEnabled(index, costs);
    FTabs->setTabVisible(index, costs);
    FCostTab->setEnabled(costs);
    FCostsGroup->setVisible(costs);
    FCostsGroup->setEnabled(costs);
}

void TProdOrdMainForm::showEvent(QShowEvent* AEvent)
{
    TMainDtoMultiRecordBaseForm::showEvent(AEvent);
    UpdateCostVisibility();
}

void TProdOrdMainForm::LoadLookupRecords()
{
    TMainDtoMultiRecordBaseForm::LoadLookupRecords();
    TJobTypeUtils::DrawJobTypeList(FJobTypes);
    TJobResourceUtils::DrawJobResourceList(FJobResources);
    TPartnerUtils::DrawPartnerCustomerList(FCustomers);
}

void TProdOrdMainForm::LayoutGroupContentTabChanged()
{
    if (!IsEditing())
        return;
    if (FOperations->IsEditing())
        FOperations->Post();
    if (FItems->IsEditing())
        FItems->Post();
}

// ---- opening and locating

void TProdOrdMainForm::OpenForFindBySlugAndLocateItem(const QString& ASlug, int AItemId, TProc AOnAfterLocate)
{
    OpenForFindBySlug(ASlug, [this, AItemId, AOnAfterLocate] {
        LocateItem(AItemId);
        if (AOnAfterLocate)
            AOnAfterLocate();
    });
}

bool TProdOrdMainForm::LocateItem(int AItemId)
{
    return FItems->Active() && AItemId != 0 && FItems->Locate(QStringLiteral("Id"), AItemId);
}

bool TProdOrdMainForm::LocateOperation(int AOperationId)
{
    return FOperations->Active() && AOperationId != 0 && FOperations->Locate(QStringLiteral("Id"), AOperationId);
}

// ---- status changes

void TProdOrdMainForm::ExecuteStatusChange(const QString& AQuestion, const QString& ASuccess,
                                           void (*ARoutine)(const QString&))
{
    if (!IsBrowsing() || odsMaster()->IsEmpty())
        return;
    if (!TDialogs::NewQuestion()->SetContent(AQuestion).ShowModal().IsPositiveResult())
        return;
    // What the worker sends is read here, on the UI thread.
    const QString slug = odsMaster()->FieldByName(QStringLiteral("Slug")).AsString();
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
            if (ASucceeded)
                ShowSnackbar(this, TDialogsKindEnum::Success, ASuccess);
        })
        ->Execute();
}

// ---- printing

TReportDataFunc TProdOrdMainForm::NewPrintDataFunc(const QString& ASlug, int AItemId, bool ASelectedItemOnly)
{
    return [ASlug, AItemId, ASelectedItemOnly] {
        TReportData data;
        std::unique_ptr<TProdOrdDto> order = TProdOrdController::SelectBySlug(ASlug);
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
    const int itemId = FItems->IsEmpty() ? 0 : FItems->FieldByName(QStringLiteral("Id")).AsInteger();
    TReportDialog::Show<TProdOrdReportModule>(NewPrintDataFunc(slug, itemId, ASelectedItemOnly));
}

// ---- the operations menu

bool TProdOrdMainForm::ItemHasFinishedOperation() const
{
    for (int i = 0; i < FOperations->RecordCount(); ++i)
        if (FOperations->RowAt(i).AsBoolean(QStringLiteral("Finished")))
            return true;
    return false;
}

void TProdOrdMainForm::ImportProductionMask()
{
    if (!IsEditing() || FItems->IsEmpty())
        return;
    if (FOperations->IsEditing())
        FOperations->Post();
    // Replacing the operations would delete the time recorded against a finished one.
    if (ItemHasFinishedOperation())
        throw EDialogException(Str("Não é possível importar uma máscara para este item: ele possui operações "
                                   "finalizadas, e substituí-las apagaria o histórico registrado."));
    QString slug;
    if (!TProdOrdImportOperationMaskDialogForm::GetOperationMaskSlug(GetItemDescription(), slug))
        return;
    const int itemId = FItems->FieldByName(QStringLiteral("Id")).AsInteger();
    auto mask = std::make_shared<std::unique_ptr<TOperationMaskDto>>();
    std::shared_ptr<IQuerying> query = TQuerying::New();
    query->GetCondition()->AddEqualCriteria(QStringLiteral("Slug"), slug);
    query->GetOptions()->SetLoadDetails(true);
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this](bool&) { BeginOperation(); })
        ->SetOnExecute([mask, query] {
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
            if (FItems->FieldByName(QStringLiteral("Id")).AsInteger() != itemId && !LocateItem(itemId))
                return;
            InsertOperationsFromMask(**mask);
        })
        ->SetOnTerminate([this, mask](bool ASucceeded) {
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
    const int itemId = FItems->FieldByName(QStringLiteral("Id")).AsInteger();
    const TDataSetControlsOff controlsOff(FOperations);
    FOperations->SetLookupEnabled(false);
    struct TFinally
    {
        TObjectDataSet* D;
        ~TFinally()
        {
            try {
                if (D->State() == dsInsert)
                    D->Cancel();
                D->First();
            } catch (...) {
                // The import's own error is the one that travels.
            }
            D->SetLookupEnabled(true);
        }
    } finally{FOperations};
    FOperations->First();
    while (!FOperations->IsEmpty())
        FOperations->Delete();
    const TObjectList<TOperationMaskItemDto>& items = *AMask.Items();
    for (qsizetype i = 0; i < items.Count(); ++i) {
        const TOperationMaskItemDto& item = *items.Items(i);
        FOperations->Append();
        FOperations->FieldByName(QStringLiteral("ProdOrdItemId")).SetAsInteger(itemId);
        FOperations->FieldByName(QStringLiteral("Sequence")).SetAsInteger(item.FSequence);
        // An empty key (0) is stored as null, as a loaded record stores it.
        SetKeyOrNull(FOperations->FieldByName(QStringLiteral("JobTypeId")), item.FJobTypeId);
        FOperations->FieldByName(QStringLiteral("JobTypeName")).SetAsString(item.FJobTypeName);
        SetKeyOrNull(FOperations->FieldByName(QStringLiteral("JobResourceId")), item.FJobResourceId);
        FOperations->FieldByName(QStringLiteral("JobResourceName")).SetAsString(item.FJobResourceName);
        FOperations->FieldByName(QStringLiteral("SetupTimeInSeconds")).SetAsInteger(item.FSetupTimeInSeconds);
        FOperations->FieldByName(QStringLiteral("UnitaryTimeInSeconds")).SetAsInteger(item.FUnitaryTimeInSeconds);
        FOperations->FieldByName(QStringLiteral("Commentary")).SetAsString(item.FCommentary);
        FOperations->Post();
    }
}

void TProdOrdMainForm::ExportProductionMask()
{
    if (!IsBrowsing() || FItems->IsEmpty() || FOperations->IsEmpty())
        return;
    QString title;
    if (!TProdOrdExportOperationMaskDialogForm::GetOperationMaskTitle(GetItemDescription(), title))
        return;
    const int itemId = FItems->FieldByName(QStringLiteral("Id")).AsInteger();
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this](bool&) { BeginOperation(); })
        ->SetOnExecute([itemId, title] { TOperationMaskController::InsertFromProdOrdItem(itemId, title); })
        ->SetOnTerminate([this, title](bool ASucceeded) {
            EndOperation();
            if (ASucceeded)
                ShowSnackbar(this, TDialogsKindEnum::Success,
                             Str("Máscara de operações \"%1\" cadastrada com sucesso!").arg(title));
        })
        ->Execute();
}

void TProdOrdMainForm::ReopenOperation()
{
    if (!FOperationsFrame->CurrentMenuState().Reopen)
        return;
    const QString question = Str("Deseja realmente reabrir a operação \"%1 - %2\"?")
                                 .arg(FOperations->FieldByName(QStringLiteral("Sequence")).AsInteger())
                                 .arg(FOperations->FieldByName(QStringLiteral("JobTypeName")).AsString());
    if (!TDialogs::NewQuestion()->SetContent(question).ShowModal().IsPositiveResult())
        return;
    const int itemId = FItems->FieldByName(QStringLiteral("Id")).AsInteger();
    const int operationId = FOperations->FieldByName(QStringLiteral("Id")).AsInteger();
    const QString operationSlug = FOperations->FieldByName(QStringLiteral("Slug")).AsString();
    const QString orderSlug = odsMaster()->FieldByName(QStringLiteral("Slug")).AsString();
    auto reloadStarted = std::make_shared<bool>(false);
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this](bool&) { BeginOperation(); })
        ->SetOnExecute([operationSlug] { TProdOrdItemOperationFinishedController::ReopenOperation(operationSlug); })
        ->SetOnSuccess([this, orderSlug, itemId, operationId, reloadStarted] {
            ExecuteRefresh(orderSlug, [this, itemId, operationId] {
                if (LocateItem(itemId))
                    LocateOperation(operationId);
            });
            *reloadStarted = true;
        })
        ->SetOnTerminate([this, reloadStarted](bool ASucceeded) {
            if (!*reloadStarted)
                EndOperation();
            if (ASucceeded)
                ShowSnackbar(this, TDialogsKindEnum::Success, Str("Operação reaberta com sucesso!"));
        })
        ->Execute();
}
