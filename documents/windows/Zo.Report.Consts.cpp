/*
 * Builds the file patterns and dialog filters of report templates from one extension, so changing
 * TemplatesExt changes them all.
 */
#include "Zo.Report.Consts.h"

#include <QStringList>

using namespace Qt::StringLiterals;

QString TReportConsts::TemplatesExt() { return u"rep"_s; }

QString TReportConsts::DefaultExt() { return u"*.%1"_s.arg(TemplatesExt()); }

QString TReportConsts::DefaultExtFilter() { return u"Modelo de relatório (%1)|%1"_s.arg(DefaultExt()); }

QString TReportConsts::BrazilLocalization() { return u"Brazil"_s; }

QString TReportConsts::QtFileFilter()
{
    // "Text (pattern)|pattern|Text2 (pattern2)|pattern2" -> "Text (pattern);;Text2 (pattern2)"
    const QStringList parts = DefaultExtFilter().split(u'|');
    QStringList filters;
    // Texts stand at even positions and their patterns at odd ones, so a step of two keeps "Modelo
    // de relatório (*.rep)" and drops "*.rep".
    for (qsizetype i = 0; i < parts.size(); i += 2)
        filters << parts[i];
    return filters.join(u";;"_s);
}
