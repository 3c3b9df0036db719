#pragma once

#include "Zo.Report.Consts.h"

#include <QString>

namespace Business {

// The texts of the report windows, beside the report service's own constants (which it inherits: the
// template extension and the file dialogs' filter).
class TReportConsts : public ::TReportConsts
{
public:
    static QString DefaultTitle();                                 // "Novo Modelo"
    static QString DefaultCopyTitle(const QString& ABaseTitle);    // "Cópia de "<title>""
    static QString DesignerCaption(const QString& ATemplateTitle); // "Editor de relatórios - <title>"
};

} // namespace Business
