/*
 * Computes a sale price from the cost and the percentages, and each share back from the price.
 * Most results pass through two local helpers: one rejects a number that is not finite, the other
 * also cuts it to the fixed count of decimals. Sums and differences are only tested for being
 * finite. The functions hold no state, so the caller decides the order; with cost 500, fixed 10,
 * variable 15 and profit 25 percent, the cost share is 50 and the price 1000.
 */
#include "Business.ProdOrd.CostAndPrice.Functions.h"

#include "Business.Calculation.Exceptions.h"
#include "Zo.Functions.h"

#include <cmath>

namespace {

// Passes the value through unchanged or raises EInvalidOp, with AWhat as the start of the message.
double Finite(double AValue, const char* AWhat)
{
    if (!std::isfinite(AValue))
        throw EInvalidOp(QStringLiteral("%1 is not a finite number").arg(QLatin1String(AWhat)));
    return AValue;
}

// The finite test comes first, so that a NaN or an infinity raises here and never reaches the
// truncation.
double Cut(double AValue, const char* AWhat)
{
    return TruncDecimals(Finite(AValue, AWhat), TCostAndPriceFunctions::Decimals);
}

} // namespace

double TCostAndPriceFunctions::TruncValue(double AValue) { return Cut(AValue, "The value"); }

// Zero, negative and NaN divisors all fail the test below and give 0; only an infinite or NaN
// quotient raises.
double TCostAndPriceFunctions::DivideOrZero(double AValue, double ADivisor)
{
    if (ADivisor > 0.0)
        return Cut(AValue / ADivisor, "The quotient");
    return 0.0;
}

double TCostAndPriceFunctions::PercentOf(double AValue, double ADivisor)
{
    // Tested before dividing, so that 0 / 0 is reported as EZeroDivide and not as a number that is
    // not finite. A negative divisor is divided as usual.
    if (ADivisor == 0.0)
        throw EZeroDivide(QStringLiteral("Division by zero"));
    return Cut(AValue / ADivisor * 100.0, "The percentage");
}

// The inverse of PercentOf, apart from the decimals cut off: 15 percent of 1000 gives 150, and 150
// of 1000 gives 15.
double TCostAndPriceFunctions::PartOf(double ATotal, double APercent)
{
    return Cut(ATotal * APercent / 100.0, "The part");
}

// The reserved minimum keeps the cost share from falling to 0, where no price could be derived.
// With 10 and 15 percent taken, the third may reach 100 - (10 + 15 + 1) = 74.
double TCostAndPriceFunctions::MaximumAllowedPercent(double APercent1, double APercent2)
{
    return static_cast<double>(PricePercent) - (APercent1 + APercent2 + static_cast<double>(MinimumCostPercent));
}

bool TCostAndPriceFunctions::ProfitMarginPercentExceedsMaximumAllowedValue(double AProfitMarginPercent,
                                                                           double AFixedExpensePercent,
                                                                           double AVariableExpensePercent)
{
    // The limit itself is allowed: with fixed 10 and variable 15, a margin of 74 passes and 74.5
    // exceeds. The two tests that follow apply the same rule to the other percentages.
    return AProfitMarginPercent > MaximumAllowedPercent(AFixedExpensePercent, AVariableExpensePercent);
}

bool TCostAndPriceFunctions::FixedExpensePercentExceedsMaximumAllowedValue(double AFixedExpensePercent,
                                                                           double AProfitMarginPercent,
                                                                           double AVariableExpensePercent)
{
    return AFixedExpensePercent > MaximumAllowedPercent(AProfitMarginPercent, AVariableExpensePercent);
}

bool TCostAndPriceFunctions::VariableExpensePercentExceedsMaximumAllowedValue(double AVariableExpensePercent,
                                                                              double AProfitMarginPercent,
                                                                              double AFixedExpensePercent)
{
    return AVariableExpensePercent > MaximumAllowedPercent(AProfitMarginPercent, AFixedExpensePercent);
}

double TCostAndPriceFunctions::CalculatePriceTotalValue(double ACostTotalValue, double ACostPercent)
{
    // No price comes out of a cost share of nothing (percents loaded from an order are not tested).
    if (ACostPercent <= 0.0)
        return 0.0;
    // The cost is a known share of the price, so dividing by that share gives the whole: 500 at 50
    // percent gives 500 / 50 x 100 = 1000.
    return PercentOf(ACostTotalValue, ACostPercent);
}

// The overloads of this name differ only in the number of arguments: two, four or five doubles.
// Here all four are amounts of money, not percentages: 500 + 150 + 100 + 250 = 1000.
double TCostAndPriceFunctions::CalculatePriceTotalValue(double ACostTotalValue, double AVariableExpenseTotalValue,
                                                        double AFixedExpenseTotalValue, double AProfitMarginTotalValue)
{
    return Finite(ACostTotalValue + AVariableExpenseTotalValue + AFixedExpenseTotalValue + AProfitMarginTotalValue,
                  "The price");
}

double TCostAndPriceFunctions::CalculatePriceTotalValue(double ACostTotalValue, double APricePercent,
                                                        double AFixedExpensePercent, double AVariableExpensePercent,
                                                        double AProfitMarginPercent)
{
    // Returns before the percentages are looked at, so without a cost even percentages that are
    // not finite raise nothing.
    if (ACostTotalValue <= 0.0)
        return 0.0;
    return CalculatePriceTotalValue(
        ACostTotalValue,
        CalculateCostPercent(APricePercent, AFixedExpensePercent, AVariableExpensePercent, AProfitMarginPercent));
}

// Unlike the price functions, which answer 0 when there is nothing to divide by, this raises
// EZeroDivide on a price of 0.
double TCostAndPriceFunctions::CalculateCostPercent(double ACostTotalValue, double APriceTotalValue)
{
    return PercentOf(ACostTotalValue, APriceTotalValue);
}

// The result is 0 or negative when the shares use up the price percent: 100 - (40 + 30 + 35) = -5.
// It is returned as it is, and CalculatePriceTotalValue turns it into a price of 0.
double TCostAndPriceFunctions::CalculateCostPercent(double APricePercent, double AFixedExpensePercent,
                                                    double AVariableExpensePercent, double AProfitMarginPercent)
{
    return Finite(APricePercent - (AFixedExpensePercent + AVariableExpensePercent + AProfitMarginPercent),
                  "The cost percentage");
}

// A loss gives a negative percentage: -150 on a price of 1000 is -15. A price of 0 raises
// EZeroDivide.
double TCostAndPriceFunctions::CalculateProfitMarginPercent(double AProfitMarginTotalValue, double APriceTotalValue)
{
    return PercentOf(AProfitMarginTotalValue, APriceTotalValue);
}

double TCostAndPriceFunctions::CalculateProfitMarginTotalValue(double APriceTotalValue, double AProfitMarginPercent)
{
    return PartOf(APriceTotalValue, AProfitMarginPercent);
}

// Takes the margin as what is left of the price, so it is negative when cost and expenses exceed
// it: 1000 - (900 + 150 + 100) = -150.
double TCostAndPriceFunctions::CalculateProfitMarginTotalValue(double APriceTotalValue, double ACostTotalValue,
                                                               double AVariableExpenseTotalValue,
                                                               double AFixedExpenseTotalValue)
{
    return Finite(APriceTotalValue - (ACostTotalValue + AVariableExpenseTotalValue + AFixedExpenseTotalValue),
                  "The profit margin");
}

double TCostAndPriceFunctions::CalculateFixedExpensePercent(double AFixedExpenseTotalValue, double APriceTotalValue)
{
    return PercentOf(AFixedExpenseTotalValue, APriceTotalValue);
}

double TCostAndPriceFunctions::CalculateFixedExpenseTotalValue(double APriceTotalValue, double AFixedExpensePercent)
{
    return PartOf(APriceTotalValue, AFixedExpensePercent);
}

double TCostAndPriceFunctions::CalculateVariableExpensePercent(double AVariableExpenseTotalValue,
                                                               double APriceTotalValue)
{
    return PercentOf(AVariableExpenseTotalValue, APriceTotalValue);
}

double TCostAndPriceFunctions::CalculateVariableExpenseTotalValue(double APriceTotalValue,
                                                                  double AVariableExpensePercent)
{
    return PartOf(APriceTotalValue, AVariableExpensePercent);
}
