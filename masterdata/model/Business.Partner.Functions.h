#pragma once

#include <QString>

// Checks of the Brazilian document numbers: the company number (CNPJ, fourteen digits) and the personal
// number (CPF, eleven digits). Both work on the text exactly as given: nothing is trimmed and no punctuation
// is stripped, so "11.222.333/0001-81" or " 11222333000181" is refused.
class TPartnerFunctions
{
public:
    // Fourteen digits whose last two are the check digits of the first twelve. Fourteen zeros is accepted
    // as well: the company record uses it as the placeholder of a number not yet known.
    static bool IsValidCNPJ(const QString& ACNPJ);
    // Eleven digits whose last two are the check digits of the first nine; one digit repeated eleven times
    // (eleven zeros included) is refused.
    static bool IsValidCPF(const QString& ACPF);
};
