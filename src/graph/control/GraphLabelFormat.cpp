/*
 * Turns a label format string into a CGraphLabelFormat, and numbers or times into label text.
 * Parse cuts off the transform after the last unquoted star, then reads the rest in one of two
 * ways: a single bare date or time letter makes it a list of Pieces, otherwise it becomes Prefix,
 * decimal limits and Suffix. Format applies the transform and calls FormatDisplay, which uses
 * DaysToTicks and FormatTicks for times and FormatNumber for numbers. A value that cannot be shown
 * gives an empty string, without the literal text.
 */
#include "graph/control/GraphLabelFormat.h"

#include "core/PreciseTime.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

const char* const MonthAbbreviations[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const MonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                    "July",    "August",   "September", "October", "November", "December"};

// Ticks of 1899-12-30 00:00, the day count origin of the time form.
std::int64_t DayOriginTicks()
{
    static const std::int64_t origin = [] {
        PreciseTimeFields fields;
        fields.Year = 1899;
        fields.Month = 12;
        fields.Day = 30;
        std::int64_t ticks = 0;
        CPreciseTime::FieldsToTicks(fields, ticks);
        return ticks;
    }();
    return origin;
}

bool ReadNumber(std::string_view& text, double& value)
{
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars ignores the locale and takes a leading minus but no plus, which is why Parse
    // strips the plus of an offset itself. It also accepts "inf" and "nan", hence the finite
    // check. On failure text is left as it was.
    auto result = std::from_chars(first, last, value);
    if (result.ec != std::errc() || !std::isfinite(value))
        return false;
    text.remove_prefix(static_cast<std::size_t>(result.ptr - first));
    return true;
}

// The position of the last "*" outside double quotes, or npos.
std::size_t TransformStart(std::string_view text)
{
    // Quotes and backslashes follow the same rules as in Parse, and the two must agree on what is
    // literal. In 0\*0 no star is found; in 0*2*3 the pattern is 0*2 and the factor 3.
    bool quoted = false;
    std::size_t found = std::string_view::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == '\\')
            ++i;
        else if (!quoted && c == '*')
            found = i;
    }
    return found;
}

// Each letter here needs a case in the token switch of Parse; without one its run would become an
// empty literal and vanish from the label.
bool IsTimeLetter(char c)
{
    switch (c) {
    case 'd': case 'D': case 'm': case 'M': case 'y': case 'Y':
    case 'h': case 'H': case 'n': case 'N': case 's': case 'S':
        return true;
    default:
        return false;
    }
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string TwoDigits(int value)
{
    char buffer[16];
    int v = value < 0 ? -value : value;
    buffer[0] = static_cast<char>('0' + (v / 10) % 10);
    buffer[1] = static_cast<char>('0' + v % 10);
    buffer[2] = 0;
    return std::string(value < 0 ? "-" : "") + buffer;
}

}  // namespace

BOOL CGraphLabelFormat::Parse(std::string_view text, CGraphLabelFormat& out)
{
    // Built in a local object and moved to out only at the end, so a refused text leaves out
    // untouched.
    CGraphLabelFormat format;
    std::string_view pattern = text;
    std::size_t star = TransformStart(text);
    if (star != std::string_view::npos) {
        pattern = text.substr(0, star);
        std::string_view rest = text.substr(star + 1);
        double factor = 0.0;
        // A factor of 0 is refused because FromDisplay divides by it.
        if (!ReadNumber(rest, factor) || factor == 0.0)
            return FALSE;
        double shift = 0.0;
        if (!rest.empty()) {
            // In *1.8+32 the plus is dropped before 32 is read; in *1.8-5 the minus stays and is
            // read as part of the number. Anything left after the offset, even a space, makes the
            // text invalid.
            if (rest.front() == '+')
                rest.remove_prefix(1);
            else if (rest.front() != '-')
                return FALSE;
            if (!ReadNumber(rest, shift) || !rest.empty())
                return FALSE;
        }
        format.Transform = true;
        format.Factor = factor;
        format.Shift = shift;
    }

    // Split the pattern into literal text and tokens.
    bool time = false;
    // This first pass only decides between time and number. One bare letter is enough: 0.0 mm is
    // read as a time, while 0.0" mm" is a number with the suffix " mm".
    bool quoted = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && c == '\\') {
            ++i;
            continue;
        }
        if (!quoted && IsTimeLetter(c))
            time = true;
    }

    if (time) {
        format.FormatKind = Kind::Time;
        quoted = false;
        auto addLiteral = [&format](std::string_view s) {
            if (!format.Pieces.empty() && format.Pieces.back().Type == Token::Literal)
                format.Pieces.back().Text.append(s);
            else
                format.Pieces.push_back({Token::Literal, std::string(s)});
        };
        for (std::size_t i = 0; i < pattern.size();) {
            char c = pattern[i];
            if (c == '"') {
                std::size_t end = pattern.find('"', i + 1);
                // An unclosed quote runs to the end of the pattern; i then passes the size and the
                // loop stops.
                if (end == std::string_view::npos)
                    end = pattern.size();
                addLiteral(pattern.substr(i + 1, end - i - 1));
                i = end + 1;
                continue;
            }
            if (c == '\\') {
                if (i + 1 < pattern.size())
                    addLiteral(pattern.substr(i + 1, 1));
                i += 2;
                continue;
            }
            if (!IsTimeLetter(c)) {
                addLiteral(pattern.substr(i, 1));
                ++i;
                continue;
            }
            // A run of one letter, in either case, is one token, and a run longer than the longest
            // form still gives that form: hhhh is a single Hour2. Minutes are n, since m is the
            // month.
            char letter = Lower(c);
            std::size_t run = 1;
            while (i + run < pattern.size() && Lower(pattern[i + run]) == letter)
                ++run;
            Token token = Token::Literal;
            switch (letter) {
            case 'y': token = run >= 3 ? Token::Year4 : Token::Year2; break;
            case 'm': token = run >= 4 ? Token::MonthFull : run == 3 ? Token::MonthName
                                       : run == 2 ? Token::Month2 : Token::Month1; break;
            case 'd': token = run >= 2 ? Token::Day2 : Token::Day1; break;
            case 'h': token = run >= 2 ? Token::Hour2 : Token::Hour1; break;
            case 'n': token = run >= 2 ? Token::Minute2 : Token::Minute1; break;
            case 's': token = run >= 2 ? Token::Second2 : Token::Second1; break;
            default: break;
            }
            format.Pieces.push_back({token, {}});
            i += run;
        }
    } else {
        // A number: literal text, then the digit pattern ("0", "#", ",", "."), then literal text.
        std::string digits;
        bool inDigits = false;
        bool digitsDone = false;
        quoted = false;
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            char c = pattern[i];
            if (c == '"') {
                quoted = !quoted;
                continue;
            }
            bool literal = quoted;
            if (!quoted && c == '\\') {
                if (i + 1 >= pattern.size())
                    break;
                c = pattern[++i];
                literal = true;
            }
            // Only the first unbroken run of digit characters is the digit pattern; quoted or
            // escaped ones are literal. In 0.0 x0 the run ends at the space, so the suffix is "
            // x0".
            bool digit = !literal && !digitsDone && (c == '0' || c == '#' || c == '.' || c == ',');
            if (digit) {
                inDigits = true;
                digits.push_back(c);
                continue;
            }
            if (inDigits)
                digitsDone = true;
            (digitsDone ? format.Suffix : format.Prefix).push_back(c);
        }
        // After the point each 0 is a fixed decimal and each # an optional one: 0.0## gives a
        // minimum of 1 and a maximum of 3. Both are capped at 15, the limit of FixedText. Digits
        // without a point mean whole numbers; with no digit characters the format stays automatic
        // and its literal text is in Prefix.
        std::size_t point = digits.find('.');
        if (point != std::string::npos) {
            int fixed = 0;
            int optional = 0;
            for (std::size_t i = point + 1; i < digits.size(); ++i) {
                if (digits[i] == '0')
                    ++fixed;
                else if (digits[i] == '#')
                    ++optional;
            }
            format.FormatKind = Kind::Decimals;
            format.MinimumDecimals = fixed > 15 ? 15 : fixed;
            format.MaximumDecimals = fixed + optional > 15 ? 15 : fixed + optional;
        } else if (!digits.empty()) {
            format.FormatKind = Kind::Decimals;
            format.MinimumDecimals = 0;
            format.MaximumDecimals = 0;
        }
    }
    out = std::move(format);
    return TRUE;
}

std::string CGraphLabelFormat::FixedText(double value, int decimals)
{
    if (!std::isfinite(value))
        return {};
    if (decimals < 0)
        decimals = 0;
    if (decimals > 15)
        decimals = 15;
    // The largest double has 309 integer digits; with sign, point and 15 decimals that is 326
    // characters, so 400 suffice.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return {};
    std::string text(buffer, result.ptr);
    // A negative value that rounds to zero loses its sign: -0.001 with 2 decimals is written as
    // -0.00 and returned as 0.00.
    if (!text.empty() && text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

int CGraphLabelFormat::DecimalsForStep(double step)
{
    step = std::fabs(step);
    if (!std::isfinite(step) || step == 0.0)
        return 0;
    // The step is multiplied by 10 until it is whole within a tolerance that absorbs binary
    // rounding: 0.25 goes to 2.5 and 25, so it needs 2 decimals.
    double scaled = step;
    for (int d = 0; d <= 12; ++d) {
        if (std::fabs(scaled - std::round(scaled)) <= 1e-6 * std::fmax(1.0, scaled))
            return d;
        scaled *= 10.0;
    }
    return 12;
}

std::string CGraphLabelFormat::FormatNumber(double display, double displayStep) const
{
    std::string number;
    if (FormatKind == Kind::Decimals && MaximumDecimals >= 0) {
        number = FixedText(display, MaximumDecimals);
        if (MaximumDecimals > MinimumDecimals && number.find('.') != std::string::npos) {
            // Optional zeros are removed down to the minimum, then a bare point: with .## the text
            // 2.50 becomes 2.5, and 2.00 becomes 2.
            std::size_t keep = number.find('.') + 1 + static_cast<std::size_t>(MinimumDecimals);
            while (number.size() > keep && number.back() == '0')
                number.pop_back();
            if (number.back() == '.')
                number.pop_back();
            if (number == "-0")
                number = "0";
        }
    } else if (displayStep > 0.0 && std::isfinite(displayStep)) {
        // The decimals follow the step, not the value, so that the labels of one axis match: with
        // a step of 0.25 the value 1.5 reads 1.50.
        number = FixedText(display, DecimalsForStep(displayStep));
    } else {
        double magnitude = std::fabs(display);
        if (magnitude != 0.0 && (magnitude < 1e-4 || magnitude >= 1e12)) {
            char buffer[64];
            auto result = std::to_chars(buffer, buffer + sizeof buffer, display, std::chars_format::general, 6);
            number.assign(buffer, result.ptr);
        } else {
            // Aims at about six significant digits: 1234.5678 has 4 integer digits, so it gets 2
            // decimals and reads 1234.57. Values below 1, zero included, skip the logarithm, which
            // has no finite result at 0. Zeros are stripped only when there is a point, so 1000000
            // keeps its own.
            int integerDigits = magnitude < 1.0 ? 1 : static_cast<int>(std::floor(std::log10(magnitude))) + 1;
            number = FixedText(display, integerDigits >= 6 ? 0 : 6 - integerDigits);
            if (number.find('.') != std::string::npos) {
                while (number.back() == '0')
                    number.pop_back();
                if (number.back() == '.')
                    number.pop_back();
            }
            if (number == "-0")
                number = "0";
        }
    }
    if (number.empty())
        return {};
    return Prefix + number + Suffix;
}

BOOL CGraphLabelFormat::DaysToTicks(double days, std::int64_t& ticks)
{
    // The limit keeps the tick count inside 64 bits: 7.0e6 days are about 6.05e11 seconds or
    // 6.05e18 ticks of 100 ns, below the maximum of about 9.22e18.
    if (!std::isfinite(days) || std::fabs(days) > 7.0e6)
        return FALSE;
    // Rounding to whole seconds hides the error of shortened decimals: 0.395833 days are 34199.97
    // seconds, rounded to 34200, which is 09:30:00.
    auto seconds = static_cast<std::int64_t>(std::llround(days * 86400.0));
    ticks = DayOriginTicks() + seconds * PRECISE_TICKS_PER_SECOND;
    return TRUE;
}

double CGraphLabelFormat::TicksToDays(std::int64_t ticks)
{
    return static_cast<double>(ticks - DayOriginTicks()) / static_cast<double>(PRECISE_TICKS_PER_DAY);
}

std::string CGraphLabelFormat::FormatTicks(std::int64_t ticks) const
{
    PreciseTimeFields f;
    CPreciseTime::TicksToFields(ticks, f);
    // Checked first because the month indexes the name tables below.
    if (f.Month < 1 || f.Month > 12)
        return {};
    std::string text;
    for (const Piece& piece : Pieces) {
        switch (piece.Type) {
        case Token::Literal: text += piece.Text; break;
        case Token::Year4: text += std::to_string(f.Year); break;
        // The remainder of a negative year is negative in C++; adding 100 brings it into 0 to 99,
        // so -5 gives 95.
        case Token::Year2: text += TwoDigits(((f.Year % 100) + 100) % 100); break;
        case Token::MonthFull: text += MonthNames[f.Month - 1]; break;
        case Token::MonthName: text += MonthAbbreviations[f.Month - 1]; break;
        case Token::Month2: text += TwoDigits(f.Month); break;
        case Token::Month1: text += std::to_string(f.Month); break;
        case Token::Day2: text += TwoDigits(f.Day); break;
        case Token::Day1: text += std::to_string(f.Day); break;
        case Token::Hour2: text += TwoDigits(f.Hour); break;
        case Token::Hour1: text += std::to_string(f.Hour); break;
        case Token::Minute2: text += TwoDigits(f.Minute); break;
        case Token::Minute1: text += std::to_string(f.Minute); break;
        case Token::Second2: text += TwoDigits(f.Second); break;
        case Token::Second1: text += std::to_string(f.Second); break;
        }
    }
    // Spaces at both ends are trimmed, even those from quoted text.
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::string CGraphLabelFormat::FormatDisplay(double display, double displayStep) const
{
    if (!std::isfinite(display))
        return {};
    if (FormatKind == Kind::Time) {
        std::int64_t ticks = 0;
        if (!DaysToTicks(display, ticks))
            return {};
        return FormatTicks(ticks);
    }
    return FormatNumber(display, displayStep);
}

std::string CGraphLabelFormat::Format(double value, double displayStep) const
{
    return FormatDisplay(ToDisplay(value), displayStep);
}
