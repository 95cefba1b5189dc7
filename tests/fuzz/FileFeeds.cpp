/*
 * Turns raw fuzz bytes into a data file or a daily merge, runs the program's file code on it and
 * checks what must hold afterwards. FeedDataFile loads, saves, loads and saves again, and compares
 * the two saved files. DailyMergeSucceeds decodes a DailyMergeInput, builds the download in a data
 * tree, merges it into a day's file and compares file and tree with what they held before. Encode
 * and Decode share one field order, so seeds written by the one are read back by the other.
 * Folder, clock and prompts are set up before any file code runs.
 */
#include "fuzz/FileFeeds.h"

#include "fuzz/FuzzInput.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/Prompts.h"
#include "platform/TextCodec.h"
#include "platform/VirtualClock.h"
#include "sim/FeedEngine.h"
#include "storage/CorvantaFile.h"
#include "storage/DataSetSink.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// Decode takes the sample count modulo this plus one: 2000 stays 2000, 2001 becomes 0.
constexpr std::size_t MAX_MERGE_SAMPLES = 2000;
constexpr std::size_t MAX_MERGE_PLOTS = 4;
// Counted in code page 1252 bytes, not in UTF-8 bytes; it has to fit the single length byte that
// Encode writes.
constexpr std::size_t MAX_COMMENT = 40;

void WriteBytes(const fs::path& path, const std::vector<BYTE>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be read gives the same empty result as an empty file, so a caller that must
// tell them apart has to check for the file itself.
std::vector<BYTE> BytesOf(const fs::path& path)
{
    auto bytes = ReadWholeFile(path);
    return bytes ? std::move(*bytes) : std::vector<BYTE>();
}

// Every data set of the tree saved to the path; the bytes of the file.
std::vector<BYTE> SaveAll(CDataTreeSink& sink, const CSettings& settings, DWORD dailyFlag, const fs::path& path)
{
    CCorvantaFile file(sink, settings);
    FuzzCheck(file.Save(path.string(), sink.Tree.GetAt(0), TRUE, dailyFlag, "", FILE_KIND_DATA) != FALSE,
              "a file that loaded cannot be saved");
    return BytesOf(path);
}

// Compares the bits, not the numbers: a NaN equals itself, while 0.0 and -0.0 differ. The test for
// a count of zero keeps memcmp away from the data pointers of empty arrays, which may be null.
bool SameFloats(const FloatArray& a, const FloatArray& b, std::size_t count)
{
    return a.size() >= count && b.size() >= count &&
           (count == 0 || std::memcmp(a.data(), b.data(), count * sizeof(float)) == 0);
}

bool SameFloat(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Both ends belong to the gap: with a gap of 10 to 14, positions 10 and 14 are inside and 15 is
// not.
bool InGap(const std::vector<PlotGapStruct>& gaps, std::size_t position)
{
    const auto p = static_cast<std::int64_t>(position);
    return std::any_of(gaps.begin(), gaps.end(), [p](const PlotGapStruct& g) { return p >= g.Start && p <= g.End; });
}

// A stored plot after the merge: its samples are all there; a present one keeps its value.
void CheckKeptSamples(const CDataTreeBranch& was, const CDataTreeBranch& is)
{
    // Stands in for an array the branch does not have. It is static so that the references below
    // are bound to an object that stays, not to a temporary.
    static const FloatArray none;
    const FloatArray& wasTimes = was.Times ? *was.Times : none;
    const FloatArray& wasValues = was.Values ? *was.Values : none;
    const FloatArray& isTimes = is.Times ? *is.Times : none;
    const FloatArray& isValues = is.Values ? *is.Values : none;
    FuzzCheck(SameFloats(wasTimes, isTimes, wasTimes.size()), "the merge changed the times of a stored plot");
    // Has to come before the loop, which indexes isValues up to the old length; FuzzCheck does not
    // return when it fails.
    FuzzCheck(isValues.size() >= wasValues.size(), "the merge lost samples of a stored plot");
    for (std::size_t i = 0; i < wasValues.size(); ++i) {
        // A sample inside a gap of the stored plot may be filled by the merge, so its value is
        // free to change. The gaps taken are those from before the merge.
        if (!InGap(was.Gaps, i))
            FuzzCheck(SameFloat(wasValues[i], isValues[i]), "the merge changed a stored sample");
    }
}

struct TreeSnapshot {
    int Count = 0;
    std::vector<std::pair<FloatArray, FloatArray>> Arrays;
};

// Copies the arrays instead of keeping pointers to them, so that a later change in the tree shows
// up as a difference. A branch without an array is recorded like one with an empty array.
TreeSnapshot Snapshot(const CDataTreeList& tree)
{
    TreeSnapshot s;
    s.Count = tree.GetCount();
    for (int k = 0; k < s.Count; ++k) {
        const CDataTreeBranch* r = tree.GetAt(k);
        s.Arrays.emplace_back(r->Times ? *r->Times : FloatArray(), r->Values ? *r->Values : FloatArray());
    }
    return s;
}

bool SameSnapshot(const TreeSnapshot& a, const TreeSnapshot& b)
{
    // Snapshot makes one entry for each record, so equal counts also keep b.Arrays[k] in range in
    // the loop.
    if (a.Count != b.Count)
        return false;
    for (std::size_t k = 0; k < a.Arrays.size(); ++k) {
        const auto& [t1, v1] = a.Arrays[k];
        const auto& [t2, v2] = b.Arrays[k];
        if (t1.size() != t2.size() || v1.size() != v2.size() || !SameFloats(t1, t2, t1.size()) ||
            !SameFloats(v1, v2, v1.size()))
            return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------- data files

std::vector<BYTE> DataFileInput(BYTE options, BYTE zones, const std::vector<BYTE>& file)
{
    std::vector<BYTE> input{options, zones};
    input.insert(input.end(), file.begin(), file.end());
    return input;
}

void FeedDataFile(const BYTE* data, std::size_t size)
{
    CFuzzInput input(data, size);
    const BYTE options = input.Byte();
    const BYTE zones = input.Byte();
    const std::vector<BYTE> bytes = input.Rest();

    CFeedFolderScope folder;
    CVirtualClock clock;
    clock.Install();
    // Declared before the scope that holds its address, so it is destroyed after that scope.
    CScriptedPrompts prompts;
    CPromptsScope promptsScope(&prompts);
    // Every box shown gets the answer: the leap-day question is the only one that asks.
    prompts.MessageAnswers.assign(4, (options & 2) ? IDYES : IDNO);
    CSettings settings = FeedSettings();
    settings.AutomaticTimeZone = options & 1;
    // Gives -12 to 13; a zones byte of 12 means 0.
    settings.TimeZone = static_cast<short>(zones % 26 - 12);

    const fs::path in = FeedFolder() / "feed.cvd";
    WriteBytes(in, bytes);
    CDataTreeList tree;
    CDataTreeSink sink(tree);
    // The quotient of a byte by 26 is 0 to 9, so the answer runs from -5 to 4. A zones byte of 194
    // gives time zone 0 (194 % 26 = 12) and the answer 2 (194 / 26 = 7).
    sink.FileTimeZone = static_cast<short>((zones / 26) % 10 - 5);
    CCorvantaFile file(sink, settings);
    if (!file.Load(in.string(), 0)) {
        FuzzCheck(tree.GetCount() == 0, "a load that failed left records in the data tree");
        return;
    }
    // SaveAll hands the tree's first record to the writer, so a tree without records cannot go on.
    if (tree.GetCount() == 0)
        return;

    // The input itself is not compared with the saved bytes, because it may have an older layout.
    // The first save brings it to the present layout, and from there on the bytes have to stay the
    // same.
    const std::vector<BYTE> first = SaveAll(sink, settings, file.DailyFlag, FeedFolder() / "feed-1.cvd");
    // A tree and sink of its own, so that the second save can draw only on what the saved file
    // brought back.
    CDataTreeList again;
    CDataTreeSink againSink(again);
    CCorvantaFile reread(againSink, settings);
    FuzzCheck(reread.Load((FeedFolder() / "feed-1.cvd").string(), 0) != FALSE, "a saved file does not load");
    const std::vector<BYTE> second = SaveAll(againSink, settings, reread.DailyFlag, FeedFolder() / "feed-2.cvd");
    FuzzCheck(first == second, "saving a saved file gives other bytes");
}

// ---------------------------------------------------------------------------- daily merge

std::vector<BYTE> DailyMergeInput::Encode() const
{
    // The order and widths here must match Decode field for field; a field added on one side alone
    // shifts the meaning of everything behind it.
    CArchiveWriter ar;
    ar.WriteByte(Options);
    ar.WriteDword(static_cast<DWORD>(DayFile.size()));
    ar.WriteBytes(DayFile.data(), DayFile.size());
    ar.WriteDword(SerialNumber);
    ar.WriteByte(CradleId);
    ar.WriteWord(Interval);
    ar.WriteShort(TimeZone);
    ar.WriteByte(static_cast<BYTE>(StartStatus));
    ar.WriteInt64(StartTicks);
    // Converted before it is cut, so the cut cannot fall inside a UTF-8 sequence: 45 accented
    // letters are 90 bytes in UTF-8, 45 here, and 40 of them are kept.
    const std::string comment = Utf8ToCp1252(Comment).substr(0, MAX_COMMENT);
    ar.WriteByte(static_cast<BYTE>(comment.size()));
    ar.WriteBytes(comment.data(), comment.size());
    // The same bound as in the loop below, so the count written is the number of plots that
    // follow.
    ar.WriteByte(static_cast<BYTE>(std::min(Plots.size(), MAX_MERGE_PLOTS)));
    for (std::size_t k = 0; k < Plots.size() && k < MAX_MERGE_PLOTS; ++k) {
        const DailyMergePlot& p = Plots[k];
        ar.WriteWord(p.SensorType);
        ar.WriteByte(p.SensorIndex);
        ar.WriteWord(p.Samples);
        ar.WriteFloat(p.First);
        ar.WriteFloat(p.Step);
        ar.WriteWord(p.GapStart);
        ar.WriteByte(p.GapLength);
    }
    ar.WriteShort(First);
    ar.WriteShort(Last);
    return ar.Bytes();
}

DailyMergeInput DailyMergeInput::Decode(const BYTE* data, std::size_t size)
{
    CFuzzInput input(data, size);
    DailyMergeInput m;
    m.Options = input.Byte();
    // Bytes stops at the end of the input. A length larger than what is left makes the day's file
    // swallow the rest, and the fields after it then read as zeros.
    m.DayFile = input.Bytes(input.Dword());
    m.SerialNumber = input.Dword();
    m.CradleId = input.Byte();
    m.Interval = input.Word();
    m.TimeZone = static_cast<short>(input.Word());
    m.StartStatus = input.Byte() % 3;
    m.StartTicks = static_cast<std::int64_t>(input.Qword());
    // A length byte above 40 counts as 40; the bytes beyond are not skipped but read as the fields
    // that follow.
    const std::vector<BYTE> comment = input.Bytes(std::min<std::size_t>(input.Byte(), MAX_COMMENT));
    m.Comment = Cp1252ToUtf8(std::string(comment.begin(), comment.end()));
    const std::size_t plots = input.Byte() % (MAX_MERGE_PLOTS + 1);
    for (std::size_t k = 0; k < plots; ++k) {
        DailyMergePlot p;
        p.SensorType = input.Word();
        p.SensorIndex = input.Byte();
        p.Samples = static_cast<WORD>(input.Word() % (MAX_MERGE_SAMPLES + 1));
        p.First = input.Float();
        p.Step = input.Float();
        p.GapStart = input.Word();
        p.GapLength = input.Byte();
        m.Plots.push_back(p);
    }
    m.First = static_cast<short>(input.Word());
    m.Last = static_cast<short>(input.Word());
    return m;
}

// The returned data set lives in the sink's tree, so it can be used only as long as that tree
// exists. The time of a sample is its index, not seconds.
CDataTreeBranch* AddDailyDownload(CDataTreeSink& sink, const DailyMergeInput& in)
{
    CDataTreeBranch* dataSet = sink.AddNewDataSet("Daily download");
    dataSet->SerialNumber = in.SerialNumber;
    dataSet->CradleId = in.CradleId;
    dataSet->IntervalSeconds = static_cast<short>(in.Interval);
    dataSet->Comment = in.Comment;
    dataSet->TimeZone = in.TimeZone;
    dataSet->StartTime.Status = in.StartStatus;
    dataSet->StartTime.Ticks = in.StartTicks;
    for (std::size_t k = 0; k < in.Plots.size(); ++k) {
        const DailyMergePlot& p = in.Plots[k];
        FloatArray times(p.Samples);
        FloatArray values(p.Samples);
        for (std::size_t i = 0; i < times.size(); ++i) {
            times[i] = static_cast<float>(i);
            values[i] = p.First + p.Step * static_cast<float>(i);
        }
        CDataTreeBranch* plot = sink.AddDataSetToTree(dataSet->Id, std::move(times), std::move(values),
                                                      "Plot " + std::to_string(k), in.Interval, "U",
                                                      dataSet->StartTime, 0xFFFF, p.SensorIndex, p.SensorType);
        FuzzCheck(plot != nullptr, "the download's plot could not be added");
        // A gap that starts behind the last sample is dropped, and one that runs past it is cut.
        // With 48 samples, start 10 and length 5 give 10 to 14, while start 46 and length 5 give
        // 46 to 47.
        if (p.GapLength > 0 && p.GapStart < p.Samples) {
            const int end = std::min<int>(p.GapStart + p.GapLength - 1, p.Samples - 1);
            plot->Gaps.push_back(PlotGapStruct{p.GapStart, end});
        }
    }
    return dataSet;
}

void FeedDailyMerge(const BYTE* data, std::size_t size)
{
    DailyMergeSucceeds(data, size);
}

bool DailyMergeSucceeds(const BYTE* data, std::size_t size)
{
    const DailyMergeInput in = DailyMergeInput::Decode(data, size);

    CFeedFolderScope folder;
    CVirtualClock clock;
    clock.Install();
    CScriptedPrompts prompts;
    CPromptsScope promptsScope(&prompts);
    CSettings settings = FeedSettings();
    const fs::path dailyFolder = FeedFolder() / "Daily";
    std::error_code ec;
    // Removes what an earlier input left, so that an input without a day's file really starts
    // without one. The error code form is used because a folder that cannot be removed must not
    // throw here.
    fs::remove_all(dailyFolder, ec);
    fs::create_directories(dailyFolder, ec);
    settings.DailyDownloadFolder = dailyFolder.string() + "/";
    settings.TextFilesFolder = settings.DailyDownloadFolder;
    settings.SaveTextFiles = in.Options & 1;

    const fs::path dayFile = dailyFolder / "Daily Download feed.cvj";
    std::optional<BranchList> stored;
    if (!in.DayFile.empty()) {
        WriteBytes(dayFile, in.DayFile);
        // What the day's file holds, read as the merge reads it.
        CDataTreeList scratch;
        CDataTreeSink scratchSink(scratch);
        CCorvantaFile reader(scratchSink, settings);
        // The branches are moved out because the reader and its scratch tree end with this block.
        // If the load fails, stored stays without a value, which the checks below take as an
        // unreadable day's file.
        if (reader.Load(dayFile.string(), 1))
            stored = std::move(reader.LoadedBranches);
    }

    CDataTreeList tree;
    CDataTreeSink sink(tree);
    CDataTreeBranch* dataSet = AddDailyDownload(sink, in);

    const TreeSnapshot before = Snapshot(tree);
    CCorvantaFile merger(sink, settings);
    const BOOL merged = merger.MergeDailyDownload(dayFile.string(), dataSet, in.First, in.Last);
    // Checked before the result is looked at, so it holds for a merge that fails as well as for
    // one that succeeds.
    FuzzCheck(SameSnapshot(before, Snapshot(tree)), "the merge changed the data tree");

    if (!in.DayFile.empty() && !stored)
        FuzzCheck(!merged, "a merge into a day's file that cannot be read reported success");
    if (!merged) {
        // Compares all bytes, so even a rewrite with equal contents but another layout counts as a
        // change.
        if (!in.DayFile.empty())
            FuzzCheck(BytesOf(dayFile) == in.DayFile, "a merge that failed changed the day's file");
        return false;
    }

    CDataTreeList scratch;
    CDataTreeSink scratchSink(scratch);
    CCorvantaFile check(scratchSink, settings);
    FuzzCheck(check.Load(dayFile.string(), 1) != FALSE, "the merged day's file does not load");
    // Without a day's file there are no earlier records to compare; that the new file loads is
    // enough.
    if (!stored)
        return true;
    const BranchList& now = check.LoadedBranches;
    // Keeps now[k] in range below. Stored records are compared by position, so the merge has to
    // keep their order and put new records behind them.
    FuzzCheck(now.size() >= stored->size(), "the merge lost records of the day's file");
    for (std::size_t k = 0; k < stored->size(); ++k) {
        const CDataTreeBranch& was = *(*stored)[k];
        const CDataTreeBranch& is = *now[k];
        FuzzCheck(was.IsDataSet() == is.IsDataSet() && was.Name == is.Name, "the merge changed a stored record");
        if (was.IsPlot())
            CheckKeptSamples(was, is);
    }
    return true;
}
