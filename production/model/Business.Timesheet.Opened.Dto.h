/*
 * Holds what running timesheets have in common, whatever their kind, and serves as the base of the
 * downtime and the productive rows. Names and the item's qualified code are put together from the
 * stored fields at each read, through shared helper functions, so that screens agree on their
 * form.
 */
#pragma once

#include "Business.Person.Functions.h"
#include "Business.ProdOrdItem.Functions.h"
#include "Zo.Model.Dto.h"

#include <QByteArray>

// A timesheet that is running now: who, on which order, item, job resource and operation.
class TTimesheetOpenedDto : public TDto
{
    // Derived rows repeat this macro for their own properties; the ones declared here reach them
    // through the base meta-object.
    Q_GADGET
    ZO_JSON_OBJECT(TTimesheetOpenedDto)
    Q_PROPERTY(int EmployeeId MEMBER FEmployeeId)
    Q_PROPERTY(QString EmployeeFirstName MEMBER FEmployeeFirstName)
    Q_PROPERTY(QString EmployeeLastName MEMBER FEmployeeLastName)
    Q_PROPERTY(QString EmployeeNickName MEMBER FEmployeeNickName)
    Q_PROPERTY(QString EmployeeFullName READ EmployeeFullName)
    Q_PROPERTY(QString EmployeeShortenedName READ EmployeeShortenedName)
    Q_PROPERTY(QByteArray EmployeeAvatar MEMBER FEmployeeAvatar)
    Q_PROPERTY(int ProdOrdId MEMBER FProdOrdId)
    Q_PROPERTY(QString ProdOrdTitle MEMBER FProdOrdTitle)
    Q_PROPERTY(int ProdOrdQuantity MEMBER FProdOrdQuantity)
    Q_PROPERTY(int ProdOrdItemId MEMBER FProdOrdItemId)
    Q_PROPERTY(int ProdOrdItemCode MEMBER FProdOrdItemCode)
    Q_PROPERTY(QString ProdOrdItemQualifiedCode READ ProdOrdItemQualifiedCode)
    Q_PROPERTY(QString ProdOrdItemTitle MEMBER FProdOrdItemTitle)
    Q_PROPERTY(int ProdOrdItemQuantity MEMBER FProdOrdItemQuantity)
    Q_PROPERTY(int JobResourceId MEMBER FJobResourceId)
    Q_PROPERTY(QString JobResourceName MEMBER FJobResourceName)
    Q_PROPERTY(int ProdOrdItemOperationSequence MEMBER FProdOrdItemOperationSequence)

public:
    // Passes the nickname along with both names, and in the same order as the shortened name
    // below. All three arguments are strings, so a swapped pair would still compile.
    QString EmployeeFullName() const
    {
        return TPersonFunctions::GetFullNameWithNickName(FEmployeeFirstName, FEmployeeLastName, FEmployeeNickName);
    }
    QString EmployeeShortenedName() const
    {
        return TPersonFunctions::GetShortenedName(FEmployeeFirstName, FEmployeeLastName, FEmployeeNickName);
    }
    QString ProdOrdItemQualifiedCode() const
    {
        // Built from the order's id and the item's code; the item's own id plays no part.
        return TProdOrdItemFunctions::GetQualifiedCode(FProdOrdId, FProdOrdItemCode);
    }

    int FEmployeeId = 0;
    QString FEmployeeFirstName;
    QString FEmployeeLastName;
    QString FEmployeeNickName;
    QByteArray FEmployeeAvatar;
    int FProdOrdId = 0;
    QString FProdOrdTitle;
    // The productive row combines this with the item quantity to work out its expected total, so
    // both must be filled.
    int FProdOrdQuantity = 0;
    int FProdOrdItemId = 0;
    int FProdOrdItemCode = 0;
    QString FProdOrdItemTitle;
    int FProdOrdItemQuantity = 0;
    int FJobResourceId = 0;
    QString FJobResourceName;
    int FProdOrdItemOperationSequence = 0;
};
