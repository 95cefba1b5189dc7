#pragma once
// The C library's numeric locale set to one whose decimal symbol is a comma, as Qt sets it
// from the user's locale, for as long as the object lives; Active() is false when no such
// locale is installed (the test then skips).
#include <clocale>
#include <string>

class CommaNumericLocale {
public:
    CommaNumericLocale()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"})
            if (std::setlocale(LC_NUMERIC, name) && std::localeconv()->decimal_point[0] == ',') {
                Comma = true;
                return;
            }
        std::setlocale(LC_NUMERIC, Before.c_str());
    }
    ~CommaNumericLocale() { std::setlocale(LC_NUMERIC, Before.c_str()); }
    CommaNumericLocale(const CommaNumericLocale&) = delete;
    CommaNumericLocale& operator=(const CommaNumericLocale&) = delete;

    bool Active() const { return Comma; }

private:
    std::string Before = std::setlocale(LC_NUMERIC, nullptr);
    bool Comma = false;
};
