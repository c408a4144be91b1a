#include "core/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace NumberFormat {

namespace {

// Below this many digits before the point a value is still written out in full.
constexpr int kPlainDigits = 9;

}  // namespace

std::string general(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return std::signbit(value) ? "-0" : "0";

    // Shortest round-trip digits, as d.ddde±xx.
    char buffer[48];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = text.find('e');
    const bool negative = text.front() == '-';
    std::string digits;
    for (char c : text.substr(0, e))
        if (c >= '0' && c <= '9') digits += c;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());

    // The decimal point sits `scale` digits after the first one (0.d1d2... x 10^scale).
    const int scale = exponent + 1;
    const int count = static_cast<int>(digits.size());
    const int maxDigits = count > kPlainDigits ? count : kPlainDigits;
    std::string out = negative ? "-" : "";
    if (scale > maxDigits || scale < -3) {
        out += digits[0];
        if (count > 1) out.append(".").append(digits, 1);
        const int shown = scale - 1;
        out += shown < 0 ? "E-" : "E+";
        const int magnitude = std::abs(shown);
        if (magnitude < 10) out += '0';
        out += std::to_string(magnitude);
    } else if (scale <= 0) {
        out.append("0.").append(static_cast<std::size_t>(-scale), '0').append(digits);
    } else if (scale >= count) {
        out += digits + std::string(static_cast<std::size_t>(scale - count), '0');
    } else {
        const auto point = static_cast<std::size_t>(scale);
        out.append(digits, 0, point).append(".").append(digits, point);
    }
    return out;
}

std::string grouped(long long value) {
    const bool negative = value < 0;
    // Work on the magnitude as unsigned so that the smallest value has one too.
    unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[static_cast<std::size_t>(i)];
    }
    return negative ? "-" + out : out;
}

std::string whole(float value) {
    // 2^63 is exactly representable; every float below it converts without overflow.
    constexpr float kLimit = 9223372036854775808.0f;
    if (!(value > -kLimit && value < kLimit)) return general(value);
    const long long truncated = static_cast<long long>(value);
    return std::to_string(truncated);
}

std::string level(int number) { return "Level " + std::to_string(number); }

}  // namespace NumberFormat
