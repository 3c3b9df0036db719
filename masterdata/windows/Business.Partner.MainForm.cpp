/*
 * Builds the window for one partner over a master dataset and three nested datasets. The
 * constructor declares the fields and lays out the editors; FormCreate then lets the base do its
 * part and adds what works on that ground: the radio link, the required-text checks, the grids and
 * the address lookups. Master and lists are tied by field name, so a name used in a grid, a lookup
 * or a "dataField" property has to match a field declared in the constructor.
 */
#include "Business.Partner.MainForm.h"

#include "Base.DataSetGrid.h"
#include "Base.FormVocabulary.h"
#include "Base.GridDelegates.h"
#include "MasterData.Editors.h"
#include "Zo.Components.Lookup.Controller.h"
#include "Zo.DataSet.Utils.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Makes a grid with a column for each field name given, in the order given, so a field left out of
// the list stays in the dataset without being seen.
TDataSetGrid* NewListGrid(TDataSet* ADataSet, const QStringList& AFieldNames, QWidget* AParent)
{
    TDataSetGridOptions options;
    options.ViewObjectName = QStringLiteral("grdView");
    return new TDataSetGrid(ADataSet, TDataSetGrid::FieldColumns(AFieldNames), options, AParent);
}
} // namespace

// Datasets come first and widgets second. The grids wait for FormCreate, but the tab control that
// will hold them is made here.
TPartnerMainForm::TPartnerMainForm(QWidget* AOwner) : TMainDtoMultiRecordBaseForm(AOwner)
{
    setWindowTitle(QString::fromUtf8("Parceiros de negócio"));
    resize(900, 560);

    odsMaster()->SetObjectClass(QStringLiteral("TPartnerDto"));
    AddLabelledField(odsMaster(), QStringLiteral("Name"), ftString, 60);
    AddLabelledField(odsMaster(), QStringLiteral("PartnerType"), ftString, 15);
    AddLabelledField(odsMaster(), QStringLiteral("Document"), ftString, 20);
    // The three ftDataSet fields hold the nested lists. Their names are repeated in the
    // NewNestedDataSet calls below, and the two spellings have to agree.
    AddLabelledField(odsMaster(), QStringLiteral("Addresses"), ftDataSet);
    AddLabelledField(odsMaster(), QStringLiteral("Emails"), ftDataSet);
    AddLabelledField(odsMaster(), QStringLiteral("Phones"), ftDataSet);

    // "PartnerId" is named as the field that ties a row to its partner, and each nested dataset
    // declares that field itself. It is in none of the grids.
    FAddresses = NewNestedDataSet(odsMaster(), QStringLiteral("Addresses"), QStringLiteral("odsAddress"),
                                  QStringLiteral("TPartnerAddressDto"), QStringLiteral("PartnerId"));
    AddLabelledField(FAddresses, QStringLiteral("PartnerId"), ftInteger);
    // Nine characters is exactly what the mask stores: five digits, the hyphen and three digits,
    // as in "12345-678". A shorter field would not hold a full code.
    AddLabelledField(FAddresses, QStringLiteral("ZipCode"), ftString, 9, QStringLiteral("CEP"));
    AddLabelledField(FAddresses, QStringLiteral("Street"), ftString, 100, QStringLiteral("Rua"));
    AddLabelledField(FAddresses, QStringLiteral("Number"), ftString, 20, QString::fromUtf8("Número"));
    AddLabelledField(FAddresses, QStringLiteral("District"), ftString, 50, QStringLiteral("Bairro"));
    AddLabelledField(FAddresses, QStringLiteral("Complement"), ftString, 50, QStringLiteral("Complemento"));
    // The city, state and country each have an id and a name. The id is the key of the lookup set
    // up in FormCreate, and the name is the result shown in the grid.
    AddLabelledField(FAddresses, QStringLiteral("CityId"), ftInteger, 0, QStringLiteral("Id da cidade"));
    AddLabelledField(FAddresses, QStringLiteral("CityName"), ftString, 50, QStringLiteral("Cidade"));
    AddLabelledField(FAddresses, QStringLiteral("StateId"), ftInteger, 0, QStringLiteral("Id do estado"));
    AddLabelledField(FAddresses, QStringLiteral("StateName"), ftString, 50, QStringLiteral("Estado"));
    AddLabelledField(FAddresses, QStringLiteral("CountryId"), ftInteger, 0, QString::fromUtf8("Id do país"));
    AddLabelledField(FAddresses, QStringLiteral("CountryName"), ftString, 50, QString::fromUtf8("País"));

    FEmails = NewNestedDataSet(odsMaster(), QStringLiteral("Emails"), QStringLiteral("odsEmail"),
                               QStringLiteral("TPartnerEmailDto"), QStringLiteral("PartnerId"));
    AddLabelledField(FEmails, QStringLiteral("PartnerId"), ftInteger);
    AddLabelledField(FEmails, QStringLiteral("Email"), ftString, 100, QStringLiteral("E-mail"));

    FPhones = NewNestedDataSet(odsMaster(), QStringLiteral("Phones"), QStringLiteral("odsPhone"),
                               QStringLiteral("TPartnerPhoneDto"), QStringLiteral("PartnerId"));
    AddLabelledField(FPhones, QStringLiteral("PartnerId"), ftInteger);
    AddLabelledField(FPhones, QStringLiteral("AreaCode"), ftInteger, 0, QString::fromUtf8("Código da área (DDD)"));
    AddLabelledField(FPhones, QStringLiteral("Number"), ftString, 10, QString::fromUtf8("Número"));

    QWidget* content = LayoutGroupContent();
    auto* header = new QHBoxLayout();
    FName = new QLineEdit(content);
    FName->setObjectName(QStringLiteral("ctName"));
    // The property names the master field this editor stands for. It is set here so that it is
    // already in place when FormCreate runs.
    FName->setProperty("dataField", QStringLiteral("Name"));
    FName->setMinimumWidth(320);
    FDocument = new QLineEdit(content);
    FDocument->setObjectName(QStringLiteral("ctDocument"));
    FDocument->setProperty("dataField", QStringLiteral("Document"));
    FDocument->setMinimumWidth(180);
    // Spare width is shared three to one between name and document; the type group below is added
    // without a stretch factor.
    header->addWidget(NewCaptionedEditor(QStringLiteral("Nome do parceiro"), FName, content), 3);
    header->addWidget(NewCaptionedEditor(QStringLiteral("Documento (CPF/CNPJ)"), FDocument, content), 1);

    auto* typeGroup = new QGroupBox(QStringLiteral("Tipo do parceiro"), content);
    typeGroup->setObjectName(QStringLiteral("ctPartnerType"));
    // Kept in a member because the radio link is made later, in FormCreate, and needs the group as
    // well as its two buttons.
    FTypeGroup = typeGroup;
    auto* typeLayout = new QHBoxLayout(typeGroup);
    FCustomer = new QRadioButton(QStringLiteral("Cliente"), typeGroup);
    FCustomer->setObjectName(QStringLiteral("ctPartnerTypeCustomer"));
    FSupplier = new QRadioButton(QStringLiteral("Fornecedor"), typeGroup);
    FSupplier->setObjectName(QStringLiteral("ctPartnerTypeSupplier"));
    typeLayout->addWidget(FCustomer);
    typeLayout->addWidget(FSupplier);
    header->addWidget(typeGroup);

    FTabs = new QTabWidget(content);
    FTabs->setObjectName(QStringLiteral("tabLists"));

    // The cast is unchecked: it relies on the base giving the content area a vertical box layout.
    auto* layout = static_cast<QVBoxLayout*>(content->layout());
    layout->addLayout(header);
    layout->addWidget(FTabs, 1);
}

// The base's FormCreate runs first; the link, validators, grids and lookups are then added to the
// datasets and editors made by the constructor.
void TPartnerMainForm::FormCreate()
{
    TMainDtoMultiRecordBaseForm::FormCreate();
    // Each button is paired with the text kept in PartnerType. These are the stored names, not the
    // captions: "Cliente" stands for "Customer". The search window compares with the same two
    // names, so a change here has to be made there too.
    new TRadioGroupLink(FTypeGroup, {{FCustomer, QStringLiteral("Customer")}, {FSupplier, QStringLiteral("Supplier")}},
                        odsMaster(), QStringLiteral("PartnerType"));
    SetRequiredTextValidator(FName, QString::fromUtf8("Necessário informar o nome do parceiro."));
    SetRequiredTextValidator(FDocument, QString::fromUtf8("Necessário informar o documento do parceiro."));

    // The columns follow their own order, with the complement before the district, and leave out
    // the three ids, which the lookups work with.
    FAddressGrid = NewListGrid(FAddresses,
                               {QStringLiteral("ZipCode"), QStringLiteral("Street"), QStringLiteral("Number"),
                                QStringLiteral("Complement"), QStringLiteral("District"), QStringLiteral("CityName"),
                                QStringLiteral("StateName"), QStringLiteral("CountryName")},
                               FTabs);
    FAddressGrid->setObjectName(QStringLiteral("grdAddress"));
    // The grid is the delegate's parent, so the delegate is tied to the grid's lifetime.
    FAddressGrid->SetColumnDelegate(QStringLiteral("ZipCode"), new TMaskEditDelegate(ZipCodeInputMask(), FAddressGrid));
    FAddressGrid->SetColumnWidth(QStringLiteral("ZipCode"), 80);
    FAddressGrid->SetColumnWidth(QStringLiteral("Street"), 200);
    FEmailGrid = NewListGrid(FEmails, {QStringLiteral("Email")}, FTabs);
    FEmailGrid->setObjectName(QStringLiteral("grdEmail"));
    FPhoneGrid = NewListGrid(FPhones, {QStringLiteral("AreaCode"), QStringLiteral("Number")}, FTabs);
    FPhoneGrid->setObjectName(QStringLiteral("grdPhone"));
    // The order of these three calls fixes the tab indexes: 0 addresses, 1 e-mails, 2 phones. The
    // calls that hide tabs go by index, so a tab inserted before them would shift what gets
    // hidden.
    FTabs->addTab(FAddressGrid, QString::fromUtf8("Endereços"));
    FTabs->addTab(FEmailGrid, QStringLiteral("E-mails"));
    FTabs->addTab(FPhoneGrid, QStringLiteral("Telefones"));
    // The e-mail and phone lists travel with the record, but only the addresses are shown and edited.
    FTabs->setTabVisible(1, false);
    FTabs->setTabVisible(2, false);

    // The lookups belong to the address dataset, not to the grid, and are keyed by its field
    // names.
    TLookupInfoCollection& lookups = TLookupController::Install(*FAddresses);
    const QString chooser = QStringLiteral("TBaseLookupGridSearchForm");
    // In each lookup the first name is the address field and the second the field of the looked-up
    // object: CityId pairs with the city's Id, CityName with its Name. The relationship pairs the
    // address's StateId with the city's own StateId, which links this lookup to the next one.
    lookups.Add(QStringLiteral("TCityDto"), chooser)
        .AddKey(QStringLiteral("CityId"), QStringLiteral("Id"))
        .AddResult(QStringLiteral("CityName"), QStringLiteral("Name"))
        .AddRelationship(QStringLiteral("StateId"), QStringLiteral("StateId"));
    // The same pattern one level up: the state is keyed by StateId and related to the country
    // through CountryId.
    lookups.Add(QStringLiteral("TStateDto"), chooser)
        .AddKey(QStringLiteral("StateId"), QStringLiteral("Id"))
        .AddResult(QStringLiteral("StateName"), QStringLiteral("Name"))
        .AddRelationship(QStringLiteral("CountryId"), QStringLiteral("CountryId"));
    // The country ends the chain, so it has a key and a result but no relationship.
    lookups.Add(QStringLiteral("TCountryDto"), chooser)
        .AddKey(QStringLiteral("CountryId"), QStringLiteral("Id"))
        .AddResult(QStringLiteral("CountryName"), QStringLiteral("Name"));
}
