/*
 * Edits the company's single record. The constructor defines the master dataset's fields, installs
 * the lookup for the default hour-cost table and builds the editors, each naming its field so that
 * it can be linked to the dataset. FormCreate then adds the logo frame and the validators, and
 * LoadLookupRecords fills the table combo. After a save, DoAfterSave has the cached company and
 * the cached tables fetched again, one after the other.
 */
#include "Business.Enterprise.MainForm.h"

#include "Base.FormVocabulary.h"
#include "Base.LoadImageFrame.h"
#include "Business.Enterprise.Utils.h"
#include "Business.HourCostTable.Utils.h"
#include "Business.Partner.Functions.h"
#include "MasterData.Windows.Helpers.h"
#include "Zo.Components.Lookup.Controller.h"
#include "Zo.Components.PickList.h"
#include "Zo.DataSet.Utils.h"
#include "Zo.Editors.Number.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TEnterpriseMainForm::TEnterpriseMainForm(QWidget* AOwner) : TMainDtoSingleRecordBaseForm(AOwner)
{
    setWindowTitle(QString::fromUtf8("Informações da empresa"));
    resize(720, 460);
    odsMaster()->SetObjectClass(QStringLiteral("TEnterpriseDto"));
    odsMaster()->AddFieldDef(QStringLiteral("Name"), ftString, 100);
    odsMaster()->AddFieldDef(QStringLiteral("CNPJ"), ftString, 18);
    AddLabelledField(odsMaster(), QStringLiteral("DefHourCostTableId"), ftInteger, 0,
                     QStringLiteral("Id da tabela de custo de horas"));
    AddLabelledField(odsMaster(), QStringLiteral("DefHourCostTableName"), ftString, 50,
                     QStringLiteral("Tabela de custo de horas"));
    odsMaster()->AddFieldDef(QStringLiteral("DefHourCostTableInactive"), ftBoolean);
    odsMaster()->AddFieldDef(QStringLiteral("DefProfitMarginPercent"), ftFloat);
    odsMaster()->AddFieldDef(QStringLiteral("DefFixedExpensePercent"), ftFloat);
    odsMaster()->AddFieldDef(QStringLiteral("DefVariableExpensePercent"), ftFloat);
    odsMaster()->AddFieldDef(QStringLiteral("Logo"), ftBlob);

    // Ties three fields of the master to one hour-cost table: the id is the key, and the name and
    // the inactive flag are results taken from the table found. The first name in each pair is the
    // master's field, the second the table's.
    TLookupController::Install(*odsMaster())
        .Add(QStringLiteral("THourCostTableDto"), QStringLiteral("TBaseLookupGridSearchForm"))
        .AddKey(QStringLiteral("DefHourCostTableId"), QStringLiteral("Id"))
        .AddResult(QStringLiteral("DefHourCostTableName"), QStringLiteral("Name"))
        .AddResult(QStringLiteral("DefHourCostTableInactive"), QStringLiteral("Inactive"));

    auto* columns = new QHBoxLayout();
    auto* left = new QVBoxLayout();
    FName = TMasterDataWindows::AddLineEdit(LayoutGroupContent(), left, QStringLiteral("Nome"), QStringLiteral("Name"),
                                            QStringLiteral("ctName"));
    FCNPJ = TMasterDataWindows::AddLineEdit(LayoutGroupContent(), left, QStringLiteral("CNPJ"), QStringLiteral("CNPJ"),
                                            QStringLiteral("ctCNPJ"));
    FDefHourCostTable = new QComboBox(LayoutGroupContent());
    FDefHourCostTable->setObjectName(QStringLiteral("ctDefHourCostTable"));
    FDefHourCostTable->setProperty("dataField", QStringLiteral("DefHourCostTableName"));
    // Editable before it is bound: the link then writes the chosen or typed name.
    TPickListFunctions::PrepareCombo(FDefHourCostTable);
    auto* tableLabel = new QLabel(QStringLiteral("Tabela de custo de horas vigente"), LayoutGroupContent());
    tableLabel->setBuddy(FDefHourCostTable);
    left->addWidget(tableLabel);
    left->addWidget(FDefHourCostTable);
    FProfitMargin = AddPercent(LayoutGroupContent(), left, QStringLiteral("Percentual padrão de margem de lucro"),
                               QStringLiteral("DefProfitMarginPercent"));
    FFixedExpense = AddPercent(LayoutGroupContent(), left, QStringLiteral("Percentual padrão de despesas fixas"),
                               QStringLiteral("DefFixedExpensePercent"));
    FVariableExpense = AddPercent(LayoutGroupContent(), left, QStringLiteral("Percentual padrão de despesas variáveis"),
                                  QStringLiteral("DefVariableExpensePercent"));
    left->addStretch();
    columns->addLayout(left, 1);
    FLogoGroup = new QGroupBox(QStringLiteral("Logo"), LayoutGroupContent());
    FLogoGroup->setObjectName(QStringLiteral("LayoutGroupLogo"));
    FLogoGroup->setFixedWidth(240);
    // A layout created with a widget as parent installs itself on it, so no pointer is kept. The
    // group stays empty until FormCreate makes the logo frame.
    new QVBoxLayout(FLogoGroup);
    columns->addWidget(FLogoGroup);
    // The cast is not checked at run time: the content group must have a QVBoxLayout. The stretch
    // of 1 gives the columns the spare height.
    static_cast<QVBoxLayout*>(LayoutGroupContent()->layout())->addLayout(columns, 1);

    // One record only: the inactive box is neither shown nor laid out.
    if (QWidget* inactiveRow = ctInactive()->parentWidget())
        inactiveRow->hide();
}

// Builds one percent editor and adds it to the layout under its caption. The object name is
// derived from the field, so "DefProfitMarginPercent" gives "ctDefProfitMarginPercent", the same
// as the accessor in the header. The range keeps entries between 0 and 100 with two decimals, and
// the suffix is display only, not part of the value.
QDoubleSpinBox* TEnterpriseMainForm::AddPercent(QWidget* AParent, QBoxLayout* ALayout, const QString& ACaption,
                                                const QString& AFieldName)
{
    // A percent shown as "12,50%": the value is the percentage itself (never scaled by 100).
    auto* spin = new TFloatEdit(AParent);
    spin->setObjectName(QStringLiteral("ct") + AFieldName);
    spin->setProperty("dataField", AFieldName);
    spin->setSuffix(QStringLiteral("%"));
    spin->setDecimals(2);
    spin->setRange(0.0, 100.0);
    spin->setMaximumWidth(160);
    AddCaptionedEditor(ALayout, ACaption, spin, AParent);
    return spin;
}

// A blank text and an invalid number give the same message, and an empty result means the number
// is accepted. Trimming serves only the blank test: three spaces count as blank, but any other
// text reaches the validity check exactly as typed.
QString TEnterpriseMainForm::CNPJError(const QString& ACNPJ)
{
    if (ACNPJ.trimmed().isEmpty() || !TPartnerFunctions::IsValidCNPJ(ACNPJ))
        return QString::fromUtf8("Necessário informar o CNPJ da empresa.");
    return QString();
}

void TEnterpriseMainForm::FormCreate()
{
    TMainDtoSingleRecordBaseForm::FormCreate();
    // Asks the base form to create the record when the tenant has none yet.
    FAutoCreateSingleRecord = true;
    FLogoFrame = TBaseFrame::Create<TBaseLoadImageFrame>(FLogoGroup, odsMaster(), QStringLiteral("Logo"));
    FLogoFrame->setObjectName(QStringLiteral("LogoFrame"));
    SetRequiredTextValidator(FName, QString::fromUtf8("Necessário informar o nome da empresa."));
    // The link is looked up after the base FormCreate has run, and without one no validator is
    // set. CNPJError reports success as an empty string while the validator reports it as nullopt,
    // hence the conversion.
    if (TFieldLink* link = FieldLinkOf(FCNPJ))
        link->SetValidator([](const TField& AField) -> std::optional<QString> {
            const QString error = CNPJError(AField.AsString());
            return error.isEmpty() ? std::nullopt : std::optional<QString>(error);
        });
}

void TEnterpriseMainForm::LoadLookupRecords()
{
    TMainDtoSingleRecordBaseForm::LoadLookupRecords();
    // The combo is filled after the base class has loaded its own lookup records.
    THourCostTableUtils::DrawHourCostTableList(FDefHourCostTable);
}

void TEnterpriseMainForm::DoAfterSave()
{
    TMainDtoSingleRecordBaseForm::DoAfterSave();
    // The tables are fetched once the company has been, so the cache is refreshed in that order.
    TEnterpriseUtils::UpdateGlobalData([] { THourCostTableUtils::UpdateGlobalData(); });
}
