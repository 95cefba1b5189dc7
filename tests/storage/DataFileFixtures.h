#pragma once
// Shared pieces of the data-file, daily-merge and text-log tests: a byte builder for
// hand-made file fixtures (little-endian, the archive's string and count forms written out
// by hand), and a fixture with a fresh program folder, settings, a data tree with its sink
// and scripted prompts.
#include "core/DataTree.h"
#include "core/PreciseTime.h"
#include "platform/Prompts.h"
#include "storage/DataSetSink.h"
#include "storage/Settings.h"
#include "storage/StoreTestFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

class CFixtureBytes {
public:
    CFixtureBytes& Byte(BYTE v)
    {
        Data.push_back(v);
        return *this;
    }
    CFixtureBytes& Word(WORD v) { return Byte(static_cast<BYTE>(v & 0xFF)).Byte(static_cast<BYTE>(v >> 8)); }
    CFixtureBytes& Dword(DWORD v) { return Word(static_cast<WORD>(v & 0xFFFF)).Word(static_cast<WORD>(v >> 16)); }
    CFixtureBytes& Float(float v)
    {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        return Dword(u);
    }
    CFixtureBytes& Double(double v)
    {
        std::uint64_t u;
        std::memcpy(&u, &v, 8);
        return Dword(static_cast<DWORD>(u & 0xFFFFFFFFu)).Dword(static_cast<DWORD>(u >> 32));
    }
    // A short text (below 255 bytes) as raw Windows-1252 bytes with its one-byte length.
    CFixtureBytes& Text(const std::string& raw)
    {
        Byte(static_cast<BYTE>(raw.size()));
        Data.insert(Data.end(), raw.begin(), raw.end());
        return *this;
    }
    // The 12-byte time: status, high and low 32 bits of the ticks.
    CFixtureBytes& Time(const CPreciseTime& t)
    {
        const auto u = static_cast<std::uint64_t>(t.Ticks);
        return Dword(t.Status).Dword(static_cast<DWORD>(u >> 32)).Dword(static_cast<DWORD>(u & 0xFFFFFFFFu));
    }
    CFixtureBytes& Floats(const std::vector<float>& values)
    {
        Word(static_cast<WORD>(values.size()));
        for (float v : values)
            Float(v);
        return *this;
    }
    CFixtureBytes& Gaps(const std::vector<PlotGapStruct>& gaps)
    {
        Word(static_cast<WORD>(gaps.size()));
        for (const auto& g : gaps)
            Dword(static_cast<DWORD>(g.Start)).Dword(static_cast<DWORD>(g.End));
        return *this;
    }
    std::size_t Size() const { return Data.size(); }

    std::vector<BYTE> Data;
};

// A data file of the given version (tagged "Corvanta 1.6" for 1.6) with one data set and
// one plot, every field present only from the version that introduced it.
inline std::vector<BYTE> VersionFixture(const std::string& tag, double v, const CPreciseTime& start,
                                        int samples = 4, int dataSets = 1)
{
    CFixtureBytes b;
    b.Text(tag);
    if (v >= 1.3)
        b.Byte(0);
    b.Dword(0).Word(static_cast<WORD>(2 * dataSets));
    for (int s = 0; s < dataSets; ++s) {
        b.Byte(1).Text("Set " + std::to_string(s)).Time(start).Word(60).Text("Cmt").Dword(4711).Float(11.5f);
        b.Byte(3).Byte(8).Byte(0).Byte(17).Byte(30);
        if (v > 1.3)
            b.Float(2.75f).Byte(10).Dword(0x21).Time(CPreciseTime(2000, 1, 2, 6, 15, 0));
        if (v >= 1.7)
            b.Word(static_cast<WORD>(-3));
        if (v >= 1.9)
            b.Dword(1);

        b.Byte(0).Dword(1).Word(3).Dword(5).Text("Temp " + std::to_string(s)).Text("%.1f");
        b.Float(30.0f).Dword(1).Float(-5.0f).Dword(0xFF);
        b.Dword(0xFF00).Dword(4).Dword(1).Word(2).Dword(0xF0F0).Dword(3).Dword(1);
        b.Float(50.0f).Float(-20.0f).Dword(9).Word(0xFFFF).Word(1).Byte(0xFF).Text("C").Dword(1);
        FloatArray times, values;
        for (int i = 0; i < samples; ++i) {
            times.push_back(static_cast<float>(i));
            values.push_back(20.0f + static_cast<float>(i) + 100.0f * static_cast<float>(s));
        }
        b.Floats(times).Floats(values);
        if (v >= 1.2)
            b.Gaps({{1, 2}});
        if (v >= 1.5)
            b.Text("LName").Text("LUnit");
        if (v >= 1.6)
            b.Dword(1).Double(1.5).Dword(2).Dword(1).Double(0.25).Text("Note");
        if (v >= 1.8)
            b.Byte(0);
    }
    return b.Data;
}

// The version-1.0 layout: no data-set record, a start time per channel, doubles. One
// channel of `times` positions from 23:58 on 29 February 2008 at 30 s, serial number text
// and sensor type as given, `values` values 20.25, 21.25, ...
inline std::vector<BYTE> Version1Fixture(const std::string& serialText, WORD sensorType, int times, int values,
                                         const std::string& tag = "CorvantaFile")
{
    CFixtureBytes b;
    b.Text(tag).Text("Old name").Byte(1);
    b.Dword(1).Word(2).Dword(0).Text("Channel").Time(CPreciseTime(2008, 2, 29, 23, 58, 0)).Text("fmt");
    b.Double(30.5).Dword(1).Double(-4.5).Text("Comment").Text(serialText).Dword(0x123456);
    b.Dword(0x10).Dword(1).Dword(1).Word(2).Dword(0x20).Dword(3).Dword(0);
    b.Double(60.0).Double(-40.0).Word(30).Dword(7).Word(0xFFFF).Word(sensorType).Byte(0xFF).Text("C").Dword(0);
    b.Word(static_cast<WORD>(times));
    for (int i = 0; i < times; ++i)
        b.Double(i);
    b.Word(static_cast<WORD>(values));
    for (int i = 0; i < values; ++i)
        b.Double(20.25 + i);
    return b.Data;
}

class CDataFileTest : public CStoreFolderTest {
protected:
    void SetUp() override
    {
        CStoreFolderTest::SetUp();
        Settings = std::make_unique<CSettings>();
        Sink = std::make_unique<CDataTreeSink>(Tree);
        Scope = std::make_unique<CPromptsScope>(&Answers);
    }
    void TearDown() override
    {
        Scope.reset();
        CStoreFolderTest::TearDown();
    }

    std::string PathOf(const std::string& name) const { return (Home / name).string(); }

    // The lines of a text with CR LF line ends (a last line without one is marked).
    static std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t end = text.find("\r\n", at);
            if (end == std::string::npos) {
                lines.push_back(text.substr(at) + "<no CR LF>");
                break;
            }
            lines.push_back(text.substr(at, end - at));
            at = end + 2;
        }
        return lines;
    }

    // A plot's arrays 0..n-1 with values base, base + 1, ...
    static FloatArray Positions(int n)
    {
        FloatArray t(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            t[static_cast<std::size_t>(i)] = static_cast<float>(i);
        return t;
    }
    static FloatArray Ramp(int n, float base, float step = 1.0f)
    {
        FloatArray v(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            v[static_cast<std::size_t>(i)] = base + step * static_cast<float>(i);
        return v;
    }

    // A data set with plots of n samples each (values base + 100 * plot + i).
    CDataTreeBranch* AddDataSet(const std::string& name, const CPreciseTime& start, WORD interval, int plots,
                                int n, DWORD serial = 123, const std::string& comment = "Box")
    {
        CDataTreeBranch* set = Sink->AddNewDataSet(name);
        set->StartTime = start;
        set->IntervalSeconds = interval;
        set->SerialNumber = serial;
        set->Comment = comment;
        for (int p = 0; p < plots; ++p) {
            CDataTreeBranch* plot =
                Sink->AddDataSetToTree(set->Id, Positions(n), Ramp(n, 10.0f + 100.0f * static_cast<float>(p)),
                                       "Plot " + std::to_string(p), interval, "U",
                                       start, 0xFFFF, 0xFF, static_cast<WORD>(p + 1));
            plot->SerialNumber = serial;
            plot->Comment = comment;
        }
        return set;
    }

    std::vector<CDataTreeBranch*> PlotsOf(const CDataTreeBranch* set) const
    {
        std::vector<CDataTreeBranch*> plots;
        for (CDataTreeBranch* p = Tree.GetNextPlot(set->Id); p; p = Tree.GetNextPlot(p->Id))
            plots.push_back(p);
        return plots;
    }

    std::unique_ptr<CSettings> Settings;
    CDataTreeList Tree;
    std::unique_ptr<CDataTreeSink> Sink;
    CScriptedPrompts Answers;
    std::unique_ptr<CPromptsScope> Scope;
};
