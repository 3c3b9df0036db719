#pragma once

#include "Business.EmployeeJobResource.Select.Dto.h"
#include "Business.EmployeeJobResource.Update.Dto.h"
#include "Zo.ObjectList.h"

#include <QString>

#include <memory>

// The calls of an employee's job resources. Each is one request through the REST client, run on the
// caller's (worker) thread; failures pass to the caller.
class TEmployeeJobResourceController
{
public:
    TEmployeeJobResourceController() = delete;

    // GET "/employees/jobresources/<slug>": every job resource, each telling whether the employee works on
    // it (Selected).
    static std::unique_ptr<TObjectList<TEmployeeJobResourceSelectDto>>
    SelectJobResourceList(const QString& AEmployeeSlug);
    // PUT to the same route with {"JobResourceIds": [...]}: the list replaces the employee's job resources.
    static void UpdateJobResourceList(const QString& AEmployeeSlug, const TEmployeeJobResourceUpdateDto& AJobResources);
};
