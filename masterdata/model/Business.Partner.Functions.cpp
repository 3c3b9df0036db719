/*
 * Checks CNPJ and CPF numbers by recomputing their last two digits. Both checks refuse wrong
 * lengths, certain repeated digits and non-digits first, then take two weighted sums modulo 11,
 * the second of which includes the first check digit.
 */
#include "Business.Partner.Functions.h"

#include <array>

namespace {
// The decimal values of the text's characters; false when one is not an ASCII digit.
template <std::size_t N>
bool ToDigits(const QString& AText, std::array<int, N>& ADigits)
{
    // Reads N characters without a length check, so the callers compare the size first.
    for (std::size_t i = 0; i < N; ++i) {
        const char16_t c = AText.at(qsizetype(i)).unicode();
        if (c < u'0' || c > u'9')
            return false;
        ADigits[i] = int(c - u'0');
    }
    return true;
}

bool IsOneCharRepeated(const QString& AText)
{
    // An empty text would give true; the callers have already fixed the length.
    for (const QChar c : AText)
        if (c != AText.front())
            return false;
    return true;
}

template <std::size_t N, std::size_t W>
int WeightedSum(const std::array<int, N>& ADigits, const std::array<int, W>& AWeights)
{
    int sum = 0;
    // Runs over the weights, not the digits, so the check digits at the end stay out of the sum; W
    // must not exceed N.
    for (std::size_t i = 0; i < W; ++i)
        sum += ADigits[i] * AWeights[i];
    return sum;
}

// 11 less the remainder modulo 11; a result above 9 becomes 0.
int CheckDigit(int ASum)
{
    // Remainder 3 gives 8; remainders 0 and 1 give 11 and 10, which both become 0.
    const int digit = 11 - ASum % 11;
    return digit > 9 ? 0 : digit;
}
} // namespace

bool TPartnerFunctions::IsValidCNPJ(const QString& ACNPJ)
{
    if (ACNPJ == QLatin1String("00000000000000"))
        return true;
    if (ACNPJ.size() != 14)
        return false;
    if (IsOneCharRepeated(ACNPJ) && ACNPJ.front() >= u'1' && ACNPJ.front() <= u'9')
        return false;
    std::array<int, 14> digits{};
    if (!ToDigits(ACNPJ, digits))
        return false;
    constexpr std::array<int, 12> firstWeights{5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    constexpr std::array<int, 12> secondWeights{6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3};
    const int first = CheckDigit(WeightedSum(digits, firstWeights));
    // The first check digit joins with weight 2. For 11222333000181 the first sum is 102,
    // remainder 3, digit 8; the second is 104 + 16 = 120, remainder 10, digit 1.
    const int second = CheckDigit(WeightedSum(digits, secondWeights) + 2 * first);
    return digits[12] == first && digits[13] == second;
}

bool TPartnerFunctions::IsValidCPF(const QString& ACPF)
{
    if (ACPF.size() != 11)
        return false;
    // Needed because repeated digits can satisfy the arithmetic: eleven ones give sums of 54 and
    // 65, both with remainder 10 and check digit 1.
    if (IsOneCharRepeated(ACPF) && ACPF.front() >= u'0' && ACPF.front() <= u'9')
        return false;
    std::array<int, 11> digits{};
    if (!ToDigits(ACPF, digits))
        return false;
    constexpr std::array<int, 9> firstWeights{10, 9, 8, 7, 6, 5, 4, 3, 2};
    constexpr std::array<int, 9> secondWeights{11, 10, 9, 8, 7, 6, 5, 4, 3};
    const int first = CheckDigit(WeightedSum(digits, firstWeights));
    // For 12345678909 the sums are 210 (remainder 1, digit 0) and 255 (remainder 2, digit 9).
    const int second = CheckDigit(WeightedSum(digits, secondWeights) + 2 * first);
    return digits[9] == first && digits[10] == second;
}
