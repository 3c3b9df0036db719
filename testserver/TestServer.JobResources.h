#pragma once

#include "TestServer.Routes.h"

// The job-resource routes of the server beside /dtos/:
// - GET /jobresources/summary?Inactive=True|False: every stored job resource (inactive ones only with
//   "True") as {Id, Slug, Version, Inactive, Name, Picture, MainJobTypeId, MainJobTypeName}, in Id order;
//   the main job type is the resource's link marked MainType (none: 0 and ""). Any other value of
//   "Inactive", or none, answers 400.
class TTestServerJobResources
{
public:
    // A route module (TestServer.Routes.h).
    static bool Route(const TTestRouteRequest& ARequest, TTestRouteAnswer& AAnswer);
};
