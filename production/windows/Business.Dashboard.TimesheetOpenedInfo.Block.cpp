/*
 * Turns a running timesheet's record into the texts and picture bytes of its card.
 */
#include "Business.Dashboard.TimesheetOpenedInfo.Block.h"

#include "Business.ProdOrdItem.Functions.h"
#include "Business.Timesheet.Opened.Dto.h"

void TDashboardTimesheetOpenedInfoBlock::Fill(TDashboardTimesheetOpenedCard& ACard, const TTimesheetOpenedDto& AInfo)
{
    ACard.ProdOrd =
        TProdOrdItemFunctions::GetQualifiedTitle(AInfo.FProdOrdId, AInfo.FProdOrdItemCode, AInfo.FProdOrdTitle);
    ACard.ProdOrdItemOperation =
        QString::fromUtf8("%1, Operação: %2").arg(AInfo.FProdOrdItemTitle).arg(AInfo.FProdOrdItemOperationSequence);
    // Both values go in with one arg() call, so a "%2" inside the job resource's name stays as
    // typed.
    ACard.JobResource = QStringLiteral("%1, %2").arg(AInfo.FJobResourceName, AInfo.EmployeeShortenedName());
    ACard.Avatar = AInfo.FEmployeeAvatar;
}
