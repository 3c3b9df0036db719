#pragma once

#include "Business.Release.Dto.h"

#include <memory>

// The release notes of the program.
class TReleaseController
{
public:
    TReleaseController() = delete;

    // GET "/releases": a new list of the releases in the server's order.
    static std::unique_ptr<TReleaseList> GetReleases();
};
