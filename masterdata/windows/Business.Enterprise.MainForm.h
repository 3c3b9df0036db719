#pragma once

#include "Business.MainDto.SingleRecord.BaseForm.h"

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class TBaseLoadImageFrame;

// The company record ("Informações da empresa"), the tenant's single record, created when it does not
// exist yet: name and CNPJ (both required; the CNPJ must be a valid number as typed, without
// punctuation), the default hour-cost table (a combo of the active tables; choosing a name looks the
// table up by name), the three default percentages of new production orders, and the logo. After a save
// the cached company and then the cached hour-cost tables are fetched again.
class TEnterpriseMainForm : public TMainDtoSingleRecordBaseForm
{
    Q_OBJECT

public:
    explicit TEnterpriseMainForm(QWidget* AOwner = nullptr);
    VW_CLASS_NAME("TEnterpriseMainForm")

    QLineEdit* ctName() const { return FName; }
    QLineEdit* ctCNPJ() const { return FCNPJ; }
    QComboBox* ctDefHourCostTable() const { return FDefHourCostTable; }
    QDoubleSpinBox* ctDefProfitMarginPercent() const { return FProfitMargin; }
    QDoubleSpinBox* ctDefFixedExpensePercent() const { return FFixedExpense; }
    QDoubleSpinBox* ctDefVariableExpensePercent() const { return FVariableExpense; }
    TBaseLoadImageFrame* LogoFrame() const { return FLogoFrame; }

    // The error of a CNPJ as typed: the message when it is blank or not a valid number, else empty.
    static QString CNPJError(const QString& ACNPJ);

protected:
    void FormCreate() override;
    void LoadLookupRecords() override;
    void DoAfterSave() override;

private:
    QDoubleSpinBox* AddPercent(QWidget* AParent, class QBoxLayout* ALayout, const QString& ACaption,
                               const QString& AFieldName);

    QLineEdit* FName = nullptr;
    QLineEdit* FCNPJ = nullptr;
    QComboBox* FDefHourCostTable = nullptr;
    QDoubleSpinBox* FProfitMargin = nullptr;
    QDoubleSpinBox* FFixedExpense = nullptr;
    QDoubleSpinBox* FVariableExpense = nullptr;
    QGroupBox* FLogoGroup = nullptr;
    TBaseLoadImageFrame* FLogoFrame = nullptr;
};
