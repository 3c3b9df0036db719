#pragma once

#include "Business.MainDto.MultiRecord.BaseForm.h"

class QLineEdit;
class QRadioButton;
class QTabWidget;
class TDataSetGrid;

// The business partner window ("Parceiros de negócio"): name, document number and type of one partner,
// and its addresses (a grid with the ZIP-code mask and the city, state and country lookups). The e-mail
// and phone lists travel with the record but their tabs stay hidden. The document number is required but
// stored as typed, without a check of its digits. The record-window behaviour is the base's.
class TPartnerMainForm : public TMainDtoMultiRecordBaseForm
{
    Q_OBJECT

public:
    explicit TPartnerMainForm(QWidget* AOwner = nullptr);
    VW_CLASS_NAME("TPartnerMainForm")

    // The ZIP-code mask of the address grid: five digits, a hyphen and three digits; the hyphen is stored.
    static QString ZipCodeInputMask() { return QStringLiteral("99999-000;_"); }

    QLineEdit* ctName() const { return FName; }
    QLineEdit* ctDocument() const { return FDocument; }
    QRadioButton* ctCustomer() const { return FCustomer; }
    QRadioButton* ctSupplier() const { return FSupplier; }
    QTabWidget* tabLists() const { return FTabs; }
    TObjectDataSet* odsAddress() const { return FAddresses; }
    TObjectDataSet* odsEmail() const { return FEmails; }
    TObjectDataSet* odsPhone() const { return FPhones; }
    TDataSetGrid* grdAddress() const { return FAddressGrid; }

protected:
    void FormCreate() override;

private:
    QLineEdit* FName = nullptr;
    QLineEdit* FDocument = nullptr;
    QWidget* FTypeGroup = nullptr;
    QRadioButton* FCustomer = nullptr;
    QRadioButton* FSupplier = nullptr;
    QTabWidget* FTabs = nullptr;
    TObjectDataSet* FAddresses = nullptr;
    TObjectDataSet* FEmails = nullptr;
    TObjectDataSet* FPhones = nullptr;
    TDataSetGrid* FAddressGrid = nullptr;
    TDataSetGrid* FEmailGrid = nullptr;
    TDataSetGrid* FPhoneGrid = nullptr;
};
