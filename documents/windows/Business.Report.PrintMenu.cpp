/*
 * Adds the list printing action to a record window's print menu and marks the window as able to
 * print.
 */
#include "Business.Report.PrintMenu.h"

#include "Base.DataForm.h"
#include "Business.Report.Dialog.h"

#include <QAction>
#include <QMenu>

QAction* AddPrintListAction(TBaseDataForm& AForm, const TBaseReportModuleClass& AReportModuleClass,
                            TReportDataFunc ADataFunc)
{
    // The action runs long after this call returns, so the lambda keeps copies of both arguments.
    QAction* action = AForm.ActionList()->AddAction(
        QStringLiteral("Imprimir listagem"),
        [AReportModuleClass, ADataFunc] { TReportDialog::Show(AReportModuleClass, ADataFunc); },
        QStringLiteral("acPrintList"));
    AForm.popPrint()->addAction(action);
    AForm.FCanDoPrint = true;
    return action;
}
