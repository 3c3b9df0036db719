#pragma once

#include "Base.ReportModule.h"

class QAction;
class TBaseDataForm;

// The printed list of a record window: "Imprimir listagem" (action acPrintList) in its print menu, which
// opens the report dialog of the window's report module with the function that lists what to print (the
// active records of the window's class, read on a worker). Call it from the window's FormCreate, where the
// permission flags are set: it lets the window print.
QAction* AddPrintListAction(TBaseDataForm& AForm, const TBaseReportModuleClass& AReportModuleClass,
                            TReportDataFunc ADataFunc);
