#pragma once

// The report service: TReport::New() (or TReportFactory::New()) gives a new service as IReport.
#include "Zo.Report.Consts.h"
#include "Zo.Report.Engine.h"
#include "Zo.Report.Factory.h"
#include "Zo.Report.Impl.h"
#include "Zo.Report.Intf.h"
