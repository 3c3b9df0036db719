/*
 * Builds the Portuguese texts of the report windows; the two that take a title insert it at the %1
 * mark.
 */
#include "Business.Report.Consts.h"

namespace Business {

QString TReportConsts::DefaultTitle() { return QStringLiteral("Novo Modelo"); }

QString TReportConsts::DefaultCopyTitle(const QString& ABaseTitle)
{
    return QString::fromUtf8("Cópia de \"%1\"").arg(ABaseTitle);
}

QString TReportConsts::DesignerCaption(const QString& ATemplateTitle)
{
    return QString::fromUtf8("Editor de relatórios - %1").arg(ATemplateTitle);
}

} // namespace Business
