/*
 * Reads a version number with std::from_chars, which ignores the locale, and supplies what atof
 * accepts beyond it: leading white space, a plus sign, the 0x prefix and a result for numbers out
 * of range. ParseVersionNumber strips the front, and OutOfRange settles only numbers that do not
 * fit a double.
 */
#include "storage/HeaderVersion.h"

#include "platform/TextCodec.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The value of a number that does not fit a double: infinite unless it is too small.
double OutOfRange(std::string_view matched, bool hex)
{
    // Where long double is wider than double, 1e400 still fits here and the cast makes it
    // infinite, while 1e-400 becomes 0.
    long double value = 0.0L;
    const auto result = std::from_chars(matched.data(), matched.data() + matched.size(), value,
                                        hex ? std::chars_format::hex : std::chars_format::general);
    if (result.ec == std::errc())
        return static_cast<double>(value);
    // Beyond even a long double: a negative exponent, or no whole part, makes it tiny.
    const std::size_t exponent = matched.find_first_of(hex ? "pP" : "eE");
    if (exponent != std::string_view::npos)
        return exponent + 1 < matched.size() && matched[exponent + 1] == '-' ? 0.0
                                                                            : std::numeric_limits<double>::infinity();
    // Without an exponent, only the first character that is not a zero matters: a point means a
    // tiny fraction, a digit a huge whole number.
    const std::size_t whole = matched.find_first_not_of('0');
    return whole == std::string_view::npos || matched[whole] == '.' ? 0.0 : std::numeric_limits<double>::infinity();
}

}  // namespace

std::string HeaderCharacters(const std::string& utf8)
{
    return Utf8ToCp1252(utf8);
}

std::optional<double> ParseVersionNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::string_view rest = text.substr(i);
    // A second sign is no number.
    if (rest.empty() || rest.front() == '+' || rest.front() == '-')
        return std::nullopt;

    double value = 0.0;
    bool hex = false;
    const char* first = rest.data();
    const char* last = rest.data() + rest.size();
    // The prefix counts only with a hex digit behind it, so "0x" or "0xg" is read as the decimal
    // number 0.
    if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X') &&
        (IsHexDigit(rest[2]) || (rest[2] == '.' && rest.size() > 3 && IsHexDigit(rest[3])))) {
        hex = true;
        first += 2;
    }
    const auto result = std::from_chars(first, last, value, hex ? std::chars_format::hex : std::chars_format::general);
    if (result.ptr == first)
        return std::nullopt;
    // On this error from_chars leaves value at 0.0 but still sets ptr behind the number, which
    // gives OutOfRange its exact text.
    if (result.ec == std::errc::result_out_of_range)
        value = OutOfRange(std::string_view(first, static_cast<std::size_t>(result.ptr - first)), hex);
    else if (result.ec != std::errc())
        return std::nullopt;
    return negative ? -value : value;
}
