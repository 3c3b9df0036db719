/*
 * Gives callers a report service without showing them its class.
 */
#pragma once

#include "Zo.Report.Intf.h"

#include <memory>

class TReportFactory
{
public:
    static std::shared_ptr<IReport> New();
};
