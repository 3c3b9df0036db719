#pragma once

// The markup arithmetic of the sale price: the price is 100 percent, and the cost, the fixed and
// variable expenses and the profit margin are shares of it. "Cut" is a truncation toward zero to 6
// decimals, never a rounding. A division by zero raises EZeroDivide and a result that is not a finite
// number raises EInvalidOp (the cost panels rely on the failure to restore their values).
class TCostAndPriceFunctions
{
public:
    static constexpr int PricePercent = 100;
    static constexpr int MinimumCostPercent = 1;
    static constexpr int Decimals = 6;

    static double TruncValue(double AValue);
    // A / B cut when B is greater than 0, else 0.
    static double DivideOrZero(double AValue, double ADivisor);
    // A / B x 100, cut.
    static double PercentOf(double AValue, double ADivisor);
    // Total x percent / 100, cut.
    static double PartOf(double ATotal, double APercent);
    // 100 - (p + q + 1): what the third percentage may reach at most.
    static double MaximumAllowedPercent(double APercent1, double APercent2);

    static bool ProfitMarginPercentExceedsMaximumAllowedValue(double AProfitMarginPercent, double AFixedExpensePercent,
                                                              double AVariableExpensePercent);
    static bool FixedExpensePercentExceedsMaximumAllowedValue(double AFixedExpensePercent, double AProfitMarginPercent,
                                                              double AVariableExpensePercent);
    static bool VariableExpensePercentExceedsMaximumAllowedValue(double AVariableExpensePercent,
                                                                 double AProfitMarginPercent,
                                                                 double AFixedExpensePercent);

    // PercentOf(cost total, cost percent); 0 when the cost percent is 0 or less.
    static double CalculatePriceTotalValue(double ACostTotalValue, double ACostPercent);
    // The sum of the four totals, not cut.
    static double CalculatePriceTotalValue(double ACostTotalValue, double AVariableExpenseTotalValue,
                                           double AFixedExpenseTotalValue, double AProfitMarginTotalValue);
    // 0 when the cost total is 0 or less; else the first form over the cost percent of the four percents.
    static double CalculatePriceTotalValue(double ACostTotalValue, double APricePercent, double AFixedExpensePercent,
                                           double AVariableExpensePercent, double AProfitMarginPercent);

    // PercentOf(cost, price).
    static double CalculateCostPercent(double ACostTotalValue, double APriceTotalValue);
    // Price percent - (fixed + variable + profit), not cut.
    static double CalculateCostPercent(double APricePercent, double AFixedExpensePercent,
                                       double AVariableExpensePercent, double AProfitMarginPercent);

    static double CalculateProfitMarginPercent(double AProfitMarginTotalValue, double APriceTotalValue);
    static double CalculateProfitMarginTotalValue(double APriceTotalValue, double AProfitMarginPercent);
    // Price - (cost + variable + fixed), not cut.
    static double CalculateProfitMarginTotalValue(double APriceTotalValue, double ACostTotalValue,
                                                  double AVariableExpenseTotalValue, double AFixedExpenseTotalValue);
    static double CalculateFixedExpensePercent(double AFixedExpenseTotalValue, double APriceTotalValue);
    static double CalculateFixedExpenseTotalValue(double APriceTotalValue, double AFixedExpensePercent);
    static double CalculateVariableExpensePercent(double AVariableExpenseTotalValue, double APriceTotalValue);
    static double CalculateVariableExpenseTotalValue(double APriceTotalValue, double AVariableExpensePercent);
};
