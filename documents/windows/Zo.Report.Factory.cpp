/*
 * Creates report services through TReport, whose header is needed only here.
 */
#include "Zo.Report.Factory.h"

#include "Zo.Report.Impl.h"

std::shared_ptr<IReport> TReportFactory::New() { return TReport::New(); }
