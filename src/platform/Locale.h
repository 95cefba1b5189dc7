#pragma once
// The decimal symbol and list separator of the user's locale, for the text export.
#include <string>

// The decimal symbol of the user's numeric locale (LC_ALL, LC_NUMERIC, LANG); "." when the
// locale cannot be read. The process locale is left as it was.
std::string GetDecimalSymbol();
// Linux locales have no list separator: ";" where the decimal symbol is ",", else ",".
std::string GetListSeparator();

// Test hook: both functions answer as if the locale's decimal symbol were `decimal`;
// an empty string returns to the real locale.
void SetLocaleOverride(const std::string& decimal);
