/*
 * Sets up the partner search by naming the object class and the three grid columns in the
 * constructor, then, once the base's FormCreate has run, replaces the displayed text of the type
 * column.
 */
#include "Business.Partner.SearchForm.h"

#include "Business.Partner.Enums.h"

TPartnerSearchForm::TPartnerSearchForm(QWidget* AOwner) : TMainDtoSearchRecordBaseForm(AOwner)
{
    setWindowTitle(QString::fromUtf8("Pesquisa de parceiros de negócio"));
    odsRecords()->SetObjectClass(QStringLiteral("TPartnerDto"));
    AddGridField(QStringLiteral("Name"), ftString, 60, QStringLiteral("Nome do parceiro"));
    AddGridField(QStringLiteral("PartnerType"), ftString, 15, QStringLiteral("Tipo"));
    AddGridField(QStringLiteral("Document"), ftString, 20, QStringLiteral("Documento (CPF/CNPJ)"));
}

void TPartnerSearchForm::FormCreate()
{
    TMainDtoSearchRecordBaseForm::FormCreate();
    // The type shows its caption; a name that is neither type shows as stored.
    odsRecords()->FieldByName(QStringLiteral("PartnerType")).OnGetText = [](const TField& AField, bool) {
        // The comparison is case-sensitive and uses the stored name, so "customer" would be shown
        // unchanged. The captions come from the enum helper, which keeps them in one place.
        const QString name = AField.AsString();
        if (name == QLatin1String("Customer"))
            return TPartnerTypeEnumHelper::Caption(TPartnerTypeEnum::Customer);
        if (name == QLatin1String("Supplier"))
            return TPartnerTypeEnumHelper::Caption(TPartnerTypeEnum::Supplier);
        return name;
    };
}
