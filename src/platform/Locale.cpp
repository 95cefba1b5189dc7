/*
 * Answers from the override when one is set, else from a locale object built anew on each call.
 * The list separator is derived from that answer, so an override changes both.
 */
#include "platform/Locale.h"

#include <clocale>
#include <mutex>

#include <locale.h>

namespace {

std::mutex g_mutex;
std::string g_override;

std::string ReadDecimalSymbol()
{
    // A locale object of our own, applied to this thread only while localeconv is read.
    locale_t numeric = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (numeric == static_cast<locale_t>(nullptr))
        return ".";
    // The symbol is copied out while the object is in use, and the thread's previous locale
    // returns before the object is freed.
    const locale_t previous = ::uselocale(numeric);
    std::string decimal;
    if (const lconv* conv = std::localeconv(); conv && conv->decimal_point)
        decimal = conv->decimal_point;
    ::uselocale(previous);
    ::freelocale(numeric);
    return decimal.empty() ? std::string(".") : decimal;
}

}  // namespace

std::string GetDecimalSymbol()
{
    {
        std::lock_guard lock(g_mutex);
        if (!g_override.empty())
            return g_override;
    }
    return ReadDecimalSymbol();
}

std::string GetListSeparator()
{
    return GetDecimalSymbol() == "," ? ";" : ",";
}

void SetLocaleOverride(const std::string& decimal)
{
    std::lock_guard lock(g_mutex);
    g_override = decimal;
}
