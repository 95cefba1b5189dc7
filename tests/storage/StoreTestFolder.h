/*
 * Runs each test against a folder of its own and puts the process back as it was afterwards. SetUp
 * redirects the environment and the trace sink; TearDown undoes both before it deletes the folder.
 * The file helpers take names relative to Home. The free readers build numbers from single bytes,
 * so an offset needs no alignment.
 */
#pragma once
// Test fixture of the stores that live in the program folder: CORVANTA_HOME points at a
// fresh temporary folder for each test, and the trace texts are collected.
#include "core/CommonHelpers.h"
#include "platform/Files.h"
#include "platform/Types.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

class CStoreFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X in place, so the name must end with them and live in a
        // writable string.
        std::string tmpl = (std::filesystem::temp_directory_path() / "corvanta-stores-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        Home = tmpl;
        // Copied before setenv, which may invalidate the pointer that getenv returned.
        if (const char* old = std::getenv("CORVANTA_HOME"))
            OldHome = old;
        ::setenv("CORVANTA_HOME", Home.c_str(), 1);
        SetTraceSink([this](const std::string& text) { Traces.push_back(text); });
    }
    void TearDown() override
    {
        // The sink captured this, so it has to go before the fixture does.
        SetTraceSink({});
        InjectReplaceFailures(0);
        if (OldHome)
            ::setenv("CORVANTA_HOME", OldHome->c_str(), 1);
        else
            ::unsetenv("CORVANTA_HOME");
        std::error_code ec;
        std::filesystem::remove_all(Home, ec);
    }

    std::vector<BYTE> FileBytes(const std::string& name) const
    {
        auto bytes = ReadWholeFile(Home / name);
        // A file that cannot be read looks the same as an empty one.
        return bytes ? *bytes : std::vector<BYTE>();
    }
    void WriteFile(const std::string& name, const std::vector<BYTE>& bytes) const
    {
        ASSERT_TRUE(ReplaceFileAtomically(Home / name, bytes));
    }

    std::filesystem::path Home;
    std::optional<std::string> OldHome;
    std::vector<std::string> Traces;
};

// Little-endian reads of a file's bytes at an offset, for checks against the layout.
inline std::uint32_t DwordAt(const std::vector<BYTE>& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b.at(at)) | (static_cast<std::uint32_t>(b.at(at + 1)) << 8) |
           (static_cast<std::uint32_t>(b.at(at + 2)) << 16) | (static_cast<std::uint32_t>(b.at(at + 3)) << 24);
}
inline WORD WordAt(const std::vector<BYTE>& b, std::size_t at)
{
    return static_cast<WORD>(b.at(at) | (b.at(at + 1) << 8));
}
inline float FloatAt(const std::vector<BYTE>& b, std::size_t at)
{
    const std::uint32_t u = DwordAt(b, at);
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}
inline double DoubleAt(const std::vector<BYTE>& b, std::size_t at)
{
    // The upper half is widened first: shifting a 32-bit value by 32 is undefined.
    const std::uint64_t u = DwordAt(b, at) | (static_cast<std::uint64_t>(DwordAt(b, at + 4)) << 32);
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}
inline std::string TextAt(const std::vector<BYTE>& b, std::size_t at, std::size_t length)
{
    // Past the end this gives an empty text, whereas the number readers throw from at().
    if (at + length > b.size())
        return {};
    return std::string(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + length));
}
