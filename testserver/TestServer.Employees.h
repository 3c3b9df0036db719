#pragma once

#include "TestServer.Routes.h"

// The job resources of an employee:
// - GET /employees/jobresources/<employee slug>: every job resource of the tenant in Id order as
//   {Id, Name, Inactive, Picture, MainJobTypeId, MainJobTypeName, Selected}, Selected telling whether the
//   employee is linked to it (a link record of the class "temployeejobresourcedto");
// - PUT /employees/jobresources/<employee slug> {"JobResourceIds": [...]}: the links of the employee become
//   exactly those resources (400 for an id that is no job resource or a body without the list); 204.
// A missing employee answers 404.
class TTestServerEmployees
{
public:
    // A route module (TestServer.Routes.h).
    static bool Route(const TTestRouteRequest& ARequest, TTestRouteAnswer& AAnswer);
};
