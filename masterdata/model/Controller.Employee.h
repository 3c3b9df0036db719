#pragma once

#include "Business.Employee.Dto.h"

#include <QString>

#include <memory>

// The employee calls. Each is one request through the REST client, run on the caller's (worker) thread;
// failures pass to the caller.
class TEmployeeController
{
public:
    // PUT "/employees/password" with the employee's id and the new password as Base64 text; the reply is
    // not read.
    static void UpdateEmployeePassword(int AEmployeeId, const QString& ARawNewPassword);
    // GET "/employees/me": the employee record of the logged-in user (null for an empty reply).
    static std::unique_ptr<TEmployeeDto> GetUserEmployee();
};
