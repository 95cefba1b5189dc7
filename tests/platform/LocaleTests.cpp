/*
 * These tests check which decimal symbol and list separator are reported, first from an explicit
 * override and then from the locale environment variables. The fixture unsets those variables
 * before each test and restores them afterwards, so the user's own settings neither affect the
 * results nor get lost. Lookups must also leave the process locale unchanged, which the tests
 * check by comparing it before and after.
 */
#include "platform/Locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

class LocaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
            const char* value = std::getenv(name);
            // The optional keeps an unset variable apart from one set to an empty text, so
            // TearDown can restore either state.
            Saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
    }
    void TearDown() override
    {
        SetLocaleOverride("");
        for (const auto& [name, value] : Saved) {
            if (value)
                ::setenv(name, value->c_str(), 1);
            else
                ::unsetenv(name);
        }
    }
    std::vector<std::pair<const char*, std::optional<std::string>>> Saved;
};

}  // namespace

TEST_F(LocaleTest, OverrideDecidesBothSeparators)
{
    SetLocaleOverride(",");
    EXPECT_EQ(GetDecimalSymbol(), ",");
    // With a comma as decimal symbol the list separator must differ, or "1,5" could be one number
    // or two.
    EXPECT_EQ(GetListSeparator(), ";");
    SetLocaleOverride(".");
    EXPECT_EQ(GetDecimalSymbol(), ".");
    EXPECT_EQ(GetListSeparator(), ",");
}

TEST_F(LocaleTest, ReadsTheEnvironmentWithoutChangingTheProcessLocale)
{
    // A null locale argument only queries. The result is copied because a later setlocale call may
    // overwrite the returned text.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    ::setenv("LC_ALL", "C", 1);
    EXPECT_EQ(GetDecimalSymbol(), ".");
    EXPECT_EQ(GetListSeparator(), ",");

    // A locale that is not installed falls back to the C symbols.
    ::setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
    EXPECT_EQ(GetDecimalSymbol(), ".");
    EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), before);
}

TEST_F(LocaleTest, CommaLocaleWhenInstalled)
{
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
        ::setenv("LC_NUMERIC", name, 1);
        // A locale that is not installed gives "." and the loop tries the next name; the first one
        // with a comma is enough for the test.
        if (GetDecimalSymbol() == ",") {
            EXPECT_EQ(GetListSeparator(), ";");
            // LC_ALL outranks LC_NUMERIC.
            ::setenv("LC_ALL", "C", 1);
            EXPECT_EQ(GetDecimalSymbol(), ".");
            EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), before);
            return;
        }
    }
    GTEST_SKIP() << "no locale with a decimal comma is installed";
}
