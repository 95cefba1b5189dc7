/*
 * Fixes how a version number is parsed from header text by atof's rules, and how a UTF-8 header is
 * turned into single-byte characters.
 */
#include "storage/HeaderVersion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

TEST(HeaderVersionTest, NumbersAreReadAsAtofReadsThem)
{
    // Parsing stops at the first character that no longer fits, so "1e" gives 1 and "0x" gives 0.
    // Text without a leading number gives no value, where atof itself would return 0.
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* Text;
        std::optional<double> Value;
    } cases[] = {
        {"2.0", 2.0},         {" \t+3.1 beta", 3.1}, {"-.5", -0.5},     {"1e1", 10.0},   {"31e-1", 3.1},
        {"2.x", 2.0},         {"1e", 1.0},           {"0x1p3", 8.0},    {"0x", 0.0},     {"0x.8", 0.5},   {"INF", inf},
        {"-infinity", -inf},  {"1e999", inf},        {"1e-999", 0.0},   {"4e-320", 4e-320}, {"x.y", std::nullopt},
        {"--1", std::nullopt}, {"+-1", std::nullopt}, {"", std::nullopt}, {".", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const std::optional<double> value = ParseVersionNumber(c.Text);
        ASSERT_EQ(value.has_value(), c.Value.has_value());
        if (value) {
            EXPECT_DOUBLE_EQ(*value, *c.Value);
        }
    }
    // NaN is unequal even to itself, so it cannot go through the table's comparison.
    const std::optional<double> nan = ParseVersionNumber("nan");
    ASSERT_TRUE(nan.has_value());
    EXPECT_TRUE(std::isnan(*nan));
}

TEST(HeaderVersionTest, HeadersAreCountedInTheirEightBitCharacters)
{
    // The two UTF-8 bytes C3 BF become the single byte FF.
    EXPECT_EQ(HeaderCharacters("Settings\xC3\xBFv.3.1"), "Settings\xFFv.3.1");
    EXPECT_EQ(HeaderCharacters("Corvanta 2.0"), "Corvanta 2.0");
}

}  // namespace
