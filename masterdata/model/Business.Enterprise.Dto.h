/*
 * Holds the company record: its name, CNPJ and logo, with the default hour-cost table and the
 * default percentages for margin and expenses.
 */
#pragma once

#include "Zo.Model.Main.Dto.h"

class TEnterpriseDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TEnterpriseDto)
    Q_PROPERTY(QString Name MEMBER FName)
    Q_PROPERTY(QString CNPJ MEMBER FCNPJ)
    Q_PROPERTY(int DefHourCostTableId MEMBER FDefHourCostTableId)
    Q_PROPERTY(QString DefHourCostTableName MEMBER FDefHourCostTableName)
    Q_PROPERTY(bool DefHourCostTableInactive MEMBER FDefHourCostTableInactive)
    Q_PROPERTY(double DefProfitMarginPercent MEMBER FDefProfitMarginPercent)
    Q_PROPERTY(double DefFixedExpensePercent MEMBER FDefFixedExpensePercent)
    Q_PROPERTY(double DefVariableExpensePercent MEMBER FDefVariableExpensePercent)
    Q_PROPERTY(QByteArray Logo MEMBER FLogo)

public:
    QString FName;
    /* Text, so leading zeros survive; TPartnerFunctions::IsValidCNPJ takes the bare fourteen
       digits without punctuation. */
    QString FCNPJ;
    int FDefHourCostTableId = 0;
    QString FDefHourCostTableName;
    /* The state of the referenced table, not of the enterprise itself. */
    bool FDefHourCostTableInactive = false;
    double FDefProfitMarginPercent = 0.0;
    double FDefFixedExpensePercent = 0.0;
    double FDefVariableExpensePercent = 0.0;
    QByteArray FLogo;
};
