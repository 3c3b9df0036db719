/*
 * Hands the master-data record classes to TModel in one function, with one RegisterDto call for
 * each type. The windows name such classes by text, as in SetObjectClass("TEmployeeDto"), so the
 * registration has to come before they are used. The function keeps no state of its own.
 */
#include "MasterData.Model.Registration.h"

#include "Business.Address.Dto.h"
#include "Business.City.Dto.h"
#include "Business.Country.Dto.h"
#include "Business.Email.Dto.h"
#include "Business.Employee.Dto.h"
#include "Business.Employee.Password.Dto.h"
#include "Business.EmployeeJobResource.Dto.h"
#include "Business.EmployeeJobResource.Select.Dto.h"
#include "Business.EmployeeJobResource.Update.Dto.h"
#include "Business.Enterprise.Dto.h"
#include "Business.HourCostTable.Dto.h"
#include "Business.HourCostTableItem.Dto.h"
#include "Business.JobDowntime.Dto.h"
#include "Business.JobResource.Dto.h"
#include "Business.JobResource.Summary.Dto.h"
#include "Business.JobResourceShift.Dto.h"
#include "Business.JobResourceType.Dto.h"
#include "Business.JobType.Dto.h"
#include "Business.Partner.Dto.h"
#include "Business.PartnerAddress.Dto.h"
#include "Business.PartnerEmail.Dto.h"
#include "Business.PartnerPhone.Dto.h"
#include "Business.Person.Dto.h"
#include "Business.Phone.Dto.h"
#include "Business.Shift.Dto.h"
#include "Business.ShiftSchedule.Dto.h"
#include "Business.ShiftScheduleFri.Dto.h"
#include "Business.ShiftScheduleMon.Dto.h"
#include "Business.ShiftScheduleSat.Dto.h"
#include "Business.ShiftScheduleSun.Dto.h"
#include "Business.ShiftScheduleThu.Dto.h"
#include "Business.ShiftScheduleTue.Dto.h"
#include "Business.ShiftScheduleWed.Dto.h"
#include "Business.State.Dto.h"
#include "Zo.Model.Classes.h"

// A new record class needs its include above and its own line here. The compiler does not notice a
// forgotten line, since nothing else in this function refers to the class.
void RegisterMasterDataModelClasses()
{
    TModel::RegisterDto<TPersonDto>();
    TModel::RegisterDto<TEmployeeDto>();
    // This record serves as the body of the password request, which the employee controller fills
    // in code.
    TModel::RegisterDto<TEmployeePasswordDto>();
    TModel::RegisterDto<TEmployeeJobResourceDto>();
    TModel::RegisterDto<TEmployeeJobResourceSelectDto>();
    TModel::RegisterDto<TEmployeeJobResourceUpdateDto>();
    TModel::RegisterDto<TPartnerDto>();
    // The plain address, e-mail and phone records and their partner counterparts are distinct
    // types, so each has its own line.
    TModel::RegisterDto<TAddressDto>();
    TModel::RegisterDto<TPartnerAddressDto>();
    TModel::RegisterDto<TEmailDto>();
    TModel::RegisterDto<TPartnerEmailDto>();
    TModel::RegisterDto<TPhoneDto>();
    TModel::RegisterDto<TPartnerPhoneDto>();
    TModel::RegisterDto<TCountryDto>();
    // A state holds a list of TCityDto; the class of the items is registered as well as the class
    // that holds them.
    TModel::RegisterDto<TStateDto>();
    TModel::RegisterDto<TCityDto>();
    TModel::RegisterDto<TJobResourceDto>();
    TModel::RegisterDto<TJobResourceTypeDto>();
    TModel::RegisterDto<TJobResourceShiftDto>();
    TModel::RegisterDto<TJobResourceSummaryDto>();
    TModel::RegisterDto<TJobTypeDto>();
    TModel::RegisterDto<TJobDowntimeDto>();
    TModel::RegisterDto<TShiftDto>();
    // The weekday classes are registered one by one, Monday to Sunday, since each is a type of its
    // own that answers DayOfTheWeek() differently. Their common base, TShiftScheduleDto, has no
    // line here.
    TModel::RegisterDto<TShiftScheduleMonDto>();
    TModel::RegisterDto<TShiftScheduleTueDto>();
    TModel::RegisterDto<TShiftScheduleWedDto>();
    TModel::RegisterDto<TShiftScheduleThuDto>();
    TModel::RegisterDto<TShiftScheduleFriDto>();
    TModel::RegisterDto<TShiftScheduleSatDto>();
    TModel::RegisterDto<TShiftScheduleSunDto>();
    TModel::RegisterDto<THourCostTableDto>();
    TModel::RegisterDto<THourCostTableItemDto>();
    TModel::RegisterDto<TEnterpriseDto>();
}
