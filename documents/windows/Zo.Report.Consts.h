#pragma once

#include <QString>

// Constants of the report service.
class TReportConsts
{
public:
    static QString TemplatesExt();       // "rep"
    static QString DefaultExt();         // "*.rep": the pattern of template files
    static QString DefaultExtFilter();   // "Modelo de relatório (*.rep)|*.rep": the open and save dialogs' filter
    static QString BrazilLocalization(); // "Brazil"
    // DefaultExtFilter in the form Qt's file dialogs take ("Modelo de relatório (*.rep)").
    static QString QtFileFilter();
};
