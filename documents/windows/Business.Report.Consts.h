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

// The fields of the template records that the report dialog and the designer share.
inline const QString TitleField = QStringLiteral("Title");
inline const QString DescriptionField = QStringLiteral("Description");
inline const QString TemplateFileField = QStringLiteral("TemplateFile");

} // namespace Business
