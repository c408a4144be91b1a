// Checks web/compat against what the standard asks, at build time (run in node): the
// floating-point from_chars and to_chars the game's numbers and options go through, and
// bit_cast. Prints each case that differs and fails.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

namespace {

// Runs a table of strings through from_chars as float and as double, then some single values
// through to_chars and bit_cast. Each result ends in expect, which counts mismatches here instead
// of stopping, so one run reports them all and main turns the count into the exit status.
int failures = 0;

void expect(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "compat check: %s\n", what.c_str());
    ++failures;
}

struct Read {
    const char* text;
    int used;         // characters read
    std::errc error;  // as from_chars reports it
    double value;     // when read
};

template <class T>
void checkRead(const Read& r) {
    // No row expects -7, so a read that reports success without storing anything still shows up as
    // a mismatch.
    T value = T(-7);
    const auto [ptr, ec] = std::from_chars(r.text, r.text + std::strlen(r.text), value);
    // The value counts only after a successful read, and NaN needs isnan because it never equals
    // itself.
    const bool sameValue = ec != std::errc() || (std::isnan(r.value) ? std::isnan(value) : value == T(r.value));
    expect(ptr - r.text == r.used && ec == r.error && sameValue,
           std::string("from_chars(\"") + r.text + "\") read " + std::to_string(ptr - r.text) + " characters, " +
               std::to_string(value));
}

template <class T>
void checkWrite(T value, const char* want) {
    char buffer[64];
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    // to_chars writes no terminating zero, so the length comes from ptr; a failed call gives an
    // empty string, which matches no expected text.
    const std::string got(buffer, ec == std::errc() ? static_cast<std::size_t>(ptr - buffer) : 0);
    expect(got == want, "to_chars gave " + got + ", not " + want);
}

}  // namespace

int main() {
    // Reading stops where the number ends: "1e+" uses 1 character because an exponent without
    // digits is left unread, while "1e400" uses all 5 although the value overflows.
    const Read reads[] = {
        {"1.5", 3, std::errc(), 1.5},
        {" 1", 0, std::errc::invalid_argument, 0},
        {"+1", 0, std::errc::invalid_argument, 0},
        {"0x10", 1, std::errc(), 0},
        {"1e400", 5, std::errc::result_out_of_range, 0},
        {"-", 0, std::errc::invalid_argument, 0},
        {".5", 2, std::errc(), 0.5},
        {"5.", 2, std::errc(), 5},
        {"1e+", 1, std::errc(), 1},
        {"-0", 2, std::errc(), -0.0},
        {"inf", 3, std::errc(), INFINITY},
        {"nan", 3, std::errc(), NAN},
        {"abc", 0, std::errc::invalid_argument, 0},
        {"", 0, std::errc::invalid_argument, 0},
    };
    for (const Read& r : reads) {
        checkRead<float>(r);
        checkRead<double>(r);
    }
    // The f suffix picks the float overload, whose shortest round-trip digits differ from those of
    // double.
    checkWrite(0.1f, "1e-01");
    checkWrite(1e-45f, "1e-45");
    checkWrite(3.4028235e38f, "3.4028235e+38");
    checkWrite(1.0f / 3, "3.3333334e-01");
    checkWrite(123456.7f, "1.234567e+05");
    checkWrite(0.1 + 0.2, "3.0000000000000004e-01");
    checkWrite(5e-324, "5e-324");
    checkWrite(1.7976931348623157e308, "1.7976931348623157e+308");
    expect(std::bit_cast<std::uint32_t>(1.0f) == 0x3f800000u, "bit_cast of 1.0f");
    expect(std::bit_cast<double>(std::uint64_t{0x4000000000000000}) == 2.0, "bit_cast to 2.0");
    return failures == 0 ? 0 : 1;
}
