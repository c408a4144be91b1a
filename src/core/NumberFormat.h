#pragma once
// How the game writes numbers on labels. The game uses one culture everywhere: "." as
// the decimal separator and "," as the thousands separator.
#include <string>

namespace NumberFormat {

// The general float-to-text form: the shortest digits that read back as the same float,
// a whole value without decimals (4 -> "4", 1.5 -> "1.5", 0.0001 -> "0.0001"), and
// exponent notation for very large or very small values (1E+09, 1E-05).
std::string general(float value);

// Thousands grouped, no decimals: the "#,##0" form (1234567 -> "1,234,567").
std::string grouped(long long value);

// A value truncated toward zero, in plain digits without grouping (3.9 -> "3",
// -2.5 -> "-2"); a value too large for a 64-bit integer, or not a number, in the general form.
std::string whole(float value);

// A level as the player reads it: "Level " followed by the number.
std::string level(int number);

}  // namespace NumberFormat
