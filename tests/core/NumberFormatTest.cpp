/*
 * Runs tables of values through the number formatting functions and compares the exact text they
 * return for floats, grouped integers and level labels.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "core/NumberFormat.h"

namespace {

struct FloatCase {
    float value;
    const char* text;
};

TEST(NumberFormat, GeneralFloatText) {
    // The text is the shortest that names the stored float, not the literal: 123456789.0f is held
    // as 123456792 and prints as 123456790. Exponents start below 0.0001 and above 100000000.
    const FloatCase cases[] = {
        {0.0f, "0"},           {-0.0f, "-0"},          {1.0f, "1"},
        {4.0f, "4"},           {1.5f, "1.5"},          {9.5f, "9.5"},
        {10.0f, "10"},         {3.5f, "3.5"},          {-2.5f, "-2.5"},
        {0.1f, "0.1"},         {0.035f, "0.035"},      {1.1f, "1.1"},
        {0.0001f, "0.0001"},   {0.00001f, "1E-05"},    {100000000.0f, "100000000"},
        {1e9f, "1E+09"},       {123456789.0f, "123456790"}, {1234.5678f, "1234.5677"},
        {3.4028235e38f, "3.4028235E+38"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
        {std::nanf(""), "NaN"},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberFormat::general(c.value), c.text) << c.text;
}

TEST(NumberFormat, GroupedThousands) {
    const struct {
        long long value;
        const char* text;
    } cases[] = {
        {0, "0"},           {7, "7"},         {999, "999"},        {1000, "1,000"},
        {1234567, "1,234,567"}, {-1234, "-1,234"}, {-100, "-100"},
        {LLONG_MIN, "-9,223,372,036,854,775,808"},
    };
    // LLONG_MIN has no positive counterpart, so flipping its sign would overflow. In -100 the
    // minus must not count as a digit, or a comma would follow it.
    for (const auto& c : cases) EXPECT_EQ(NumberFormat::grouped(c.value), c.text) << c.text;
}

TEST(NumberFormat, LevelLabel) {
    EXPECT_EQ(NumberFormat::level(1), "Level 1");
    EXPECT_EQ(NumberFormat::level(16), "Level 16");
}

}  // namespace
