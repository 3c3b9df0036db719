/*
 * Fills two registries at start-up: the JSON serialiser's enum parsers and TModel's DTO classes.
 * The parsers turn status names in replies into enum values, and the class registrations make the
 * production types known to TModel. Both are reached through static calls, so the function returns
 * nothing and its effect outlasts it. It has to run before the first reply is parsed, because one
 * read earlier would not go through these parsers.
 */
#include "Production.Model.Registration.h"

#include "Business.MachineLoad.Dto.h"
#include "Business.MachineLoad.Item.Dto.h"
#include "Business.OperationMask.Dto.h"
#include "Business.OperationMaskItem.Dto.h"
#include "Business.ProdOrd.Dto.h"
#include "Business.ProdOrd.Quantifier.Dto.h"
#include "Business.ProdOrd.Search.Dto.h"
#include "Business.ProdOrdItem.Dto.h"
#include "Business.ProdOrdItem.Management.Dto.h"
#include "Business.ProdOrdItemCost.Dto.h"
#include "Business.ProdOrdItemOperation.Dto.h"
#include "Business.ProductionManagement.Dto.h"
#include "Business.Timesheet.Employee.Dto.h"
#include "Business.Timesheet.JobResource.Dto.h"
#include "Business.Timesheet.Opened.Dto.h"
#include "Business.Timesheet.OpenedDowntime.Dto.h"
#include "Business.Timesheet.OpenedProductive.Dto.h"
#include "Business.Timesheet.ProdOrdItemOperation.Dto.h"
#include "Business.Timesheet.Productivity.Dto.h"
#include "Business.TimesheetDowntime.Greatest.Dto.h"
#include "Business.TimesheetManagement.Dto.h"
#include "Business.TimesheetManagement.Edit.Dto.h"
#include "Business.TimesheetDowntime.Start.Dto.h"
#include "Business.TimesheetProduction.Start.Dto.h"
#include "Business.TimesheetSetup.Start.Dto.h"
#include "Business.TimesheetTerminal.Dto.h"
#include "Business.ProdOrd.Enums.h"
#include "Business.Timesheet.Enums.h"
#include "Zo.JSon.Serializers.h"
#include "Zo.Model.Classes.h"

void RegisterProductionModelClasses()
{
    // The statuses with a parse rule read by it: an odd name in one row does not fail a whole list.
    TJsonSerializer::RegisterEnumParser(QMetaEnum::fromType<TProdOrdStatusEnum>(), [](const QString& AName) {
        // The parser hands back an int, so the enum value is cast; Parse decides what an unknown
        // name becomes.
        return static_cast<int>(TProdOrdStatusEnumHelper::Parse(AName));
    });
    // The same rule for timesheet statuses. The origin enum of the start bodies gets no parser in
    // this function.
    TJsonSerializer::RegisterEnumParser(QMetaEnum::fromType<TTimesheetStatusEnum>(), [](const QString& AName) {
        return static_cast<int>(TTimesheetStatusEnumHelper::Parse(AName));
    });
    // RegisterDto takes no arguments, so the class alone supplies what is registered. Rename a
    // class with care, since its name is what it is registered under.
    TModel::RegisterDto<TProdOrdDto>();
    TModel::RegisterDto<TProdOrdItemDto>();
    TModel::RegisterDto<TProdOrdItemOperationDto>();
    TModel::RegisterDto<TProdOrdItemCostDto>();
    TModel::RegisterDto<TProdOrdSearchDto>();
    TModel::RegisterDto<TProdOrdQuantifierDto>();
    TModel::RegisterDto<TProdOrdItemManagementDto>();
    TModel::RegisterDto<TTimesheetOpenedDto>();
    TModel::RegisterDto<TTimesheetOpenedProductiveDto>();
    TModel::RegisterDto<TTimesheetOpenedDowntimeDto>();
    TModel::RegisterDto<TTimesheetEmployeeDto>();
    TModel::RegisterDto<TTimesheetJobResourceDto>();
    TModel::RegisterDto<TTimesheetProductivityDto>();
    TModel::RegisterDto<TTimesheetProdOrdItemOperationDto>();
    TModel::RegisterDto<TTimesheetTerminalDto>();
    TModel::RegisterDto<TTimesheetDowntimeGreatestDto>();
    // The start bodies are requests rather than replies, and are registered in the same way.
    TModel::RegisterDto<TDowntimeStartDto>();
    TModel::RegisterDto<TProductionStartDto>();
    TModel::RegisterDto<TSetupStartDto>();
    TModel::RegisterDto<TMachineLoadItemDto>();
    TModel::RegisterDto<TMachineLoadDto>();
    TModel::RegisterDto<TOperationMaskDto>();
    TModel::RegisterDto<TOperationMaskItemDto>();
    // The row class and the edit class are separate types, so registering one does not cover the
    // other.
    TModel::RegisterDto<TTimesheetManagementDto>();
    TModel::RegisterDto<TTimesheetManagementEditDto>();
    TModel::RegisterDto<TProductionManagementDto>();
}
