#pragma once
// The version numbers in the headers of the program's own files (data and project files,
// the settings, the calibration store). A header is 8-bit text in the file; the archive
// hands it over as UTF-8, so the characters are counted and cut in their 8-bit form, and
// the number is read as the C library's atof reads it, whatever the program's locale.
#include <optional>
#include <string>
#include <string_view>

// The header's 8-bit characters, one byte each (the archive gives them as UTF-8).
std::string HeaderCharacters(const std::string& utf8);

// The number at the start of text as atof reads it in the "C" locale: leading white
// space and a sign, then the longest decimal number (with an exponent), hexadecimal number
// ("0x1p3"), "inf", "infinity" or "nan". A number beyond the range of a double is
// infinite (or 0 when it is too small). nullopt when no number starts there (where atof
// gives 0).
std::optional<double> ParseVersionNumber(std::string_view text);
