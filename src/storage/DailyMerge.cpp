// The daily merge: a daily download's samples go into the day's project file on disk,
// appended to the stored data set of the same logger or added as a new data set, and the
// download text log of what was stored.
#include "storage/DailyMerge.h"

#include "core/CommonHelpers.h"
#include "storage/CorvantaFile.h"
#include "storage/DownloadTextLog.h"
#include "storage/OwnTimes.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

namespace {

constexpr const char* CANNOT_SAVE_FILE = "Cannot save file";

// Joins each unbroken run of set flags into one range with both ends included, so the ranges come
// out ascending and never touch. Flags 0,1,1,0,1 give {1,2} and {4,4}; no flags give no ranges.
std::vector<PlotGapStruct> GapsFromMissingFlags(const std::vector<BYTE>& missing)
{
    std::vector<PlotGapStruct> gaps;
    const auto count = static_cast<std::int32_t>(missing.size());
    for (std::int32_t i = 0; i < count;) {
        if (!missing[static_cast<std::size_t>(i)]) {
            ++i;
            continue;
        }
        std::int32_t end = i;
        while (end + 1 < count && missing[static_cast<std::size_t>(end + 1)])
            ++end;
        gaps.push_back(PlotGapStruct{i, end});
        i = end + 1;
    }
    return gaps;
}

// A stored plot a download can be merged into: a plot with one value per time.
bool IsMergeablePlot(const CDataTreeBranch* plot)
{
    if (!plot || !plot->IsPlot())
        return false;
    // A plot with no value array counts as having zero values, so a stored plot that is still
    // empty passes as long as it has no own times either.
    const std::size_t values = plot->Values ? plot->Values->size() : 0;
    return OwnTimes(*plot).size() == values;
}

}  // namespace

// Spreads the stored gaps into one flag per sample, walks the downloaded samples, and rebuilds the
// gaps from the flags at the end. A downloaded sample fills a stored position that is missing or
// is appended past the end; a stored sample that is present is never overwritten. With 5 stored
// samples and offset 7, downloaded samples 0 and 1 land at 7 and 8, and positions 5 and 6 become a
// gap. TRUE means at least one sample was filled or appended.
BOOL MergeSamples(CDataTreeBranch* stored, const CDataTreeBranch* downloaded, int offset)
{
    if (!IsMergeablePlot(stored) || !downloaded || !downloaded->IsPlot())
        return FALSE;
    // Must come before the reference to the values is taken below; an empty plot then simply grows
    // from position 0.
    if (!stored->Values)
        stored->Values.emplace();
    FloatArray& ownTimes = stored->TimesOverride ? *stored->TimesOverride : *stored->Times;
    FloatArray& values = *stored->Values;
    // While the table aligns the plot its shown times run parallel to its own ones.
    FloatArray* alignedTimes = stored->TimesOverride ? &*stored->Times : nullptr;
    double alignShift = 0.0;
    // The shift is the distance between the two first times, and stays 0 when either array is
    // empty. If the aligned times start at 3 and the own times at 0, a sample appended at position
    // 10 is shown at 13.
    if (alignedTimes && !alignedTimes->empty() && !ownTimes.empty())
        alignShift = static_cast<double>(alignedTimes->front()) - ownTimes.front();

    // 1 where the stored plot misses its sample.
    std::vector<BYTE> missing(values.size(), 0);
    const auto storedCount = static_cast<std::int64_t>(values.size());
    for (const PlotGapStruct& gap : stored->Gaps) {
        // Clamping to the stored samples keeps every index inside the flag array; a range lying
        // wholly outside gives an empty loop.
        const std::int64_t start = std::max<std::int64_t>(gap.Start, 0);
        const std::int64_t end = std::min<std::int64_t>(gap.End, storedCount - 1);
        for (std::int64_t p = start; p <= end; ++p)
            missing[static_cast<std::size_t>(p)] = 1;
    }

    // Times, values and flags grow together here, so the number of flags is also the next free
    // position. Anything appended to only one of them would break that.
    auto append = [&](std::int64_t position, float value, BYTE isMissing) {
        ownTimes.push_back(static_cast<float>(position));
        if (alignedTimes)
            alignedTimes->push_back(static_cast<float>(static_cast<double>(position) + alignShift));
        values.push_back(value);
        missing.push_back(isMissing);
    };

    const FloatArray& sourceTimes = OwnTimes(*downloaded);
    // Stands in for absent values; it is static so that the reference bound to it below stays
    // valid. The sample count then becomes 0.
    static const FloatArray none;
    const FloatArray& sourceValues = downloaded->Values ? *downloaded->Values : none;
    const std::vector<PlotGapStruct>& sourceGaps = downloaded->Gaps;
    std::size_t gap = 0;
    BOOL changed = FALSE;

    const std::size_t count = std::min(sourceTimes.size(), sourceValues.size());
    for (std::size_t i = 0; i < count; ++i) {
        const double time = sourceTimes[i];
        // Written as a negated range test so that NaN, for which every comparison is false, is
        // skipped too before the conversion to an integer.
        if (!(time > -2147483648.0 && time < 2147483648.0))
            continue;
        const auto pos = static_cast<std::int64_t>(time);  // truncated toward zero
        // The gap cursor only moves forward, so the downloaded times and gaps have to be in
        // ascending order. It stops at the last gap, and the test below then decides whether the
        // position really lies in it.
        while (gap + 1 < sourceGaps.size() && pos > sourceGaps[gap].End)
            ++gap;
        const BYTE sourceMissing =
            (!sourceGaps.empty() && pos >= sourceGaps[gap].Start && pos <= sourceGaps[gap].End) ? 1 : 0;
        // Added in 64 bits, so a large offset plus a large position cannot overflow before the
        // limit is checked. The limit also bounds how many fillers one distant sample can cause.
        const std::int64_t target = static_cast<std::int64_t>(offset) + pos;
        if (target < 0 || target >= MERGE_POSITION_LIMIT)
            continue;
        const float value = sourceValues[i];
        // Covers positions appended earlier in this loop as well, so of two present samples for
        // one position the first stays. Merging the same samples a second time finds nothing left
        // to fill and reports no change.
        if (target < static_cast<std::int64_t>(missing.size())) {
            const auto at = static_cast<std::size_t>(target);
            if (missing[at] && !sourceMissing && at < values.size()) {
                values[at] = value;
                missing[at] = 0;
                changed = TRUE;
            }
            continue;
        }
        // Positions between the stored end and this sample become fillers of a gap.
        while (static_cast<std::int64_t>(missing.size()) < target)
            append(static_cast<std::int64_t>(missing.size()), 0.0f, 1);
        append(target, value, sourceMissing);
        changed = TRUE;
    }

    // The gaps are rebuilt before the interpolation because it works from them; fillers appended
    // with 0.0 are covered by these ranges.
    stored->Gaps = GapsFromMissingFlags(missing);
    InterpolateGaps(stored->Gaps, values);
    return changed;
}

// Gives the position in the stored data set at which the download's sample 0 belongs, rounded to
// the nearest interval for a later start. With an interval of 60, a start 150 seconds later gives
// trunc(2.5 + 0.5) = 3, and 140 seconds gives 2. No value is returned for a zero interval, a
// negative position, or a longest plot that would run past the position limit.
std::optional<int> MergeOffset(const CPreciseTime& start, const CPreciseTime& storedStart, WORD interval,
                               std::size_t longest)
{
    if (interval == 0)
        return std::nullopt;
    const double seconds = static_cast<double>((start - storedStart).GetTotalSeconds());
    const double position = std::trunc(seconds / interval + 0.5);
    // Compared as doubles, so the sum cannot overflow and the conversion to int below only sees a
    // value already in range.
    if (position < 0.0 || position + static_cast<double>(longest) > static_cast<double>(MERGE_POSITION_LIMIT))
        return std::nullopt;
    return static_cast<int>(position);
}

// ---------------------------------------------------------------------------- daily merge

BOOL CCorvantaFile::MergeDailyDownload(const std::string& fileName, CDataTreeBranch* dataSet, int first, int last)
{
    CreateDataDirectories(Settings.DailyDownloadFolder);
    FileName = fileName;
    DailyFlag = 1;
    SaveAllDataSets = 1;
    Kind = FILE_KIND_DATA;
    if (!dataSet || !dataSet->IsDataSet())
        return FALSE;

    // Runs on every way out from here on, including after an exception, so neither list of records
    // outlives the merge.
    struct Cleanup {
        CCorvantaFile& File;
        ~Cleanup()
        {
            FreeBranches(File.LoadedBranches);
            FreeBranches(File.NewBranches);
        }
    } cleanup{*this};

    const WORD interval = IntervalOf(*dataSet);
    if (interval == 0) {
        // Nothing could be placed: the samples stay in the data tree only.
        Sink.SetStatusText(CANNOT_SAVE_FILE);
        return FALSE;
    }

    try {
        CurrentDataSet = dataSet;
        FreeBranches(NewBranches);
        FreeBranches(LoadedBranches);
        if (first < 0)
            first = 0;

        auto newSet = std::make_unique<CDataTreeBranch>(*dataSet);
        // The copied samples are renumbered from 0, so the start has to move to the time of sample
        // first; otherwise the merge offset would be too small by first positions.
        const CPreciseTime start = first < 1 ? dataSet->StartTime : SampleTimeAt(dataSet->StartTime, interval, first);
        newSet->StartTime = start;
        NewBranches.push_back(std::move(newSet));

        // NewBranches holds the data set at index 0 and its plots from index 1 in tree order;
        // matching and merging both rely on that layout.
        const CDataTreeList& tree = Sink.DataTree();
        for (const CDataTreeBranch* p = tree.GetNextPlot(dataSet->Id); p; p = tree.GetNextPlot(p->Id)) {
            // Dew-point plots are not written to files, so taking one here would shift the later
            // plots against the stored ones they are paired with by position.
            if (p->DewPointSource != 0)
                continue;
            auto r = std::make_unique<CDataTreeBranch>(*p);
            // The copy may carry the table's alignment. Dropping the override makes the times
            // filled in below the plot's own times.
            r->TimesOverride.reset();
            r->Times.emplace();
            r->Values.emplace();
            r->StartTime = start;
            const FloatArray& own = OwnTimes(*p);
            const std::size_t valueCount = p->Values ? p->Values->size() : 0;
            // When the whole plot is taken, its own times are kept as they are. Otherwise they are
            // counted from 0: samples 100 to 102 get times 0, 1 and 2.
            if (first == 0 && last >= 0 && static_cast<std::size_t>(last) + 1 == own.size() &&
                own.size() == valueCount) {
                *r->Times = own;
                *r->Values = *p->Values;
            } else {
                // Cuts last to the plot's final value; a plot without values gives -1, and the
                // loop does not run.
                const int end = static_cast<int>(std::min<std::int64_t>(last, static_cast<std::int64_t>(valueCount) - 1));
                for (int i = first; i <= end; ++i) {
                    r->Times->push_back(static_cast<float>(i - first));
                    r->Values->push_back((*p->Values)[static_cast<std::size_t>(i)]);
                }
            }
            // The gaps of the samples taken: a range past the plot's end takes fewer.
            ClipGapRanges(r->Gaps, first, first + static_cast<int>(r->Values->size()) - 1);
            NewBranches.push_back(std::move(r));
        }

        // A day's file that is there but cannot be read is left as it is.
        std::error_code ec;
        // An empty file counts as not there and is written anew rather than refused by the reader.
        const bool exists = std::filesystem::exists(fileName, ec) && std::filesystem::file_size(fileName, ec) > 0;
        if (exists && !Load(fileName, 1)) {
            Sink.SetStatusText(CANNOT_SAVE_FILE);
            return FALSE;
        }
        // Set again after Load so that the file is written as a daily data file, whatever the read
        // left in these fields.
        DailyFlag = 1;
        Kind = FILE_KIND_DATA;

        if (!exists) {
            if (!SaveMerged(fileName)) {
                Sink.SetStatusText(CANNOT_SAVE_FILE);
                return FALSE;
            }
            // The text log's result is ignored here and below: the samples are already stored, so
            // a failed log does not turn the merge into a failure.
            if (Settings.SaveTextFiles) {
                std::vector<CDataTreeBranch*> records;
                for (const auto& record : NewBranches)
                    records.push_back(record.get());
                WriteMergedTextLog(records, 0);
            }
            return TRUE;
        }

        int pos = FindMatchingDataSet(dataSet);
        int offset = 0;
        if (pos >= 0) {
            // One offset serves all plots of the download, so the longest plot decides whether it
            // fits under the position limit.
            std::size_t longest = 0;
            for (std::size_t j = 1; j < NewBranches.size(); ++j)
                longest = std::max(longest, OwnTimes(*NewBranches[j]).size());
            const std::optional<int> at = MergeOffset(
                start, LoadedBranches[static_cast<std::size_t>(pos)]->StartTime, IntervalOf(*NewBranches.front()),
                longest);
            // A download with no place in the stored data set becomes a data set of its own.
            if (at)
                offset = *at;
            else
                pos = -1;
        }

        if (pos < 0) {
            // Taken before the records are moved, because this is the index where the new data set
            // record will land; the text log needs it.
            const int newPos = static_cast<int>(LoadedBranches.size());
            for (auto& record : NewBranches)
                LoadedBranches.push_back(std::move(record));
            NewBranches.clear();
            if (!SaveMerged(fileName)) {
                Sink.SetStatusText(CANNOT_SAVE_FILE);
                return FALSE;
            }
            if (Settings.SaveTextFiles) {
                std::vector<CDataTreeBranch*> records;
                for (const auto& record : LoadedBranches)
                    records.push_back(record.get());
                WriteMergedTextLog(records, newPos);
            }
            return TRUE;
        }

        BOOL changed = FALSE;
        for (std::size_t j = 1; j < NewBranches.size(); ++j) {
            // Pairs the plots by their distance from the data set record, which is valid because
            // FindMatchingDataSet has compared each of these pairs.
            if (MergeSamples(LoadedBranches[static_cast<std::size_t>(pos) + j].get(), NewBranches[j].get(), offset))
                changed = TRUE;
        }
        // The day's file already holds everything, so it is not rewritten, and no audit entry or
        // text log is made.
        if (!changed)
            return TRUE;
        if (!SaveMerged(fileName)) {
            Sink.SetStatusText(CANNOT_SAVE_FILE);
            return FALSE;
        }
        if (Settings.SaveTextFiles) {
            std::vector<CDataTreeBranch*> records;
            for (const auto& record : LoadedBranches)
                records.push_back(record.get());
            WriteMergedTextLog(records, pos);
        }
        return TRUE;
    } catch (const std::exception& e) {
        TraceLog(std::string("Error (Bytes2String): ") + e.what());
        Sink.SetStatusText(CANNOT_SAVE_FILE);
        return FALSE;
    }
}

int CCorvantaFile::FindMatchingDataSet(const CDataTreeBranch* dataSet) const
{
    if (!dataSet)
        return -1;
    int i = -1;
    for (std::size_t k = 0; k < LoadedBranches.size(); ++k) {
        const CDataTreeBranch& record = *LoadedBranches[k];
        if (record.IsDataSet() && record.SerialNumber == dataSet->SerialNumber) {
            i = static_cast<int>(k);
            break;
        }
    }
    if (i < 0)
        return -1;
    const CDataTreeBranch& stored = *LoadedBranches[static_cast<std::size_t>(i)];
    // Any difference gives -1, and the caller then stores the download as a data set of its own.
    if (stored.CradleId != dataSet->CradleId || stored.Comment != dataSet->Comment ||
        stored.IntervalSeconds != dataSet->IntervalSeconds)
        return -1;
    // The stored data set may have more plots than the new one, never fewer.
    for (std::size_t j = 1; j < NewBranches.size(); ++j) {
        // Compares the plot j places after the stored data set with new plot j. Stored plots A, B,
        // C accept a new A, B but not A, C. A stored set that is too short fails as well, since
        // the record reached is either past the end or the next data set, which is not a plot.
        const std::size_t at = static_cast<std::size_t>(i) + j;
        if (at >= LoadedBranches.size())
            return -1;
        const CDataTreeBranch* storedPlot = LoadedBranches[at].get();
        const CDataTreeBranch* newPlot = NewBranches[j].get();
        if (!IsMergeablePlot(storedPlot) || !newPlot->IsPlot() || storedPlot->SensorType != newPlot->SensorType ||
            storedPlot->SensorIndex != newPlot->SensorIndex)
            return -1;
    }
    return i;
}

BOOL CCorvantaFile::SaveMerged(const std::string& fileName)
{
    if (!WriteFile(fileName))
        return FALSE;
    // Reached only once the file is written, so the audit trail has no entry for a failed save.
    // The entry carries the file name without its folder.
    Sink.AddAuditTrailEntry(AUDIT_FILE_SAVED, std::filesystem::path(fileName).filename().string(), "");
    return TRUE;
}

BOOL CCorvantaFile::WriteMergedTextLog(const std::vector<CDataTreeBranch*>& records, int pos)
{
    if (pos < 0 || pos >= static_cast<int>(records.size()))
        return FALSE;
    if (!CreateDataDirectories(Settings.DailyDownloadFolder))
        return FALSE;
    CDataTreeBranch* dataSet = records[static_cast<std::size_t>(pos)];
    // A data set record at the very end of the list has no plots, so there is nothing to log.
    if (!dataSet || pos + 1 >= static_cast<int>(records.size()))
        return FALSE;
    const WORD interval = IntervalOf(*dataSet);
    if (interval == 0)
        return FALSE;

    std::vector<const CDataTreeBranch*> plots;
    for (std::size_t k = static_cast<std::size_t>(pos) + 1; k < records.size(); ++k) {
        CDataTreeBranch* plot = records[k];
        // The first record that is not a plot ends this data set; what follows belongs to another
        // one.
        if (!plot || !plot->IsPlot())
            break;
        // The log writer is handed the plots without the data set record, so the interval is
        // copied onto them. This changes the caller's records, including plots of the data tree
        // when called through WriteDataSetTextLog.
        plot->IntervalSeconds = dataSet->IntervalSeconds;
        plots.push_back(plot);
    }
    if (plots.empty())
        return FALSE;
    const int window = TextLogWindow(interval);
    // The first plot's length sets the starting sample for all plots. With a window of 100, 250
    // samples start at 150, and 60 samples start at 0.
    const int samples = static_cast<int>(OwnTimes(*plots.front()).size());
    const int firstSample = std::max(0, samples - window);
    return WriteTextLogFile(plots, dataSet->Comment, dataSet->SerialNumber, firstSample, Settings, &Sink);
}

BOOL WriteDataSetTextLog(IDataSetSink& sink, const CSettings& settings, CDataTreeBranch* dataSet)
{
    if (!dataSet)
        return FALSE;
    // Builds the layout WriteMergedTextLog expects, the data set first and its plots after it.
    // Unlike the daily merge, it keeps dew-point plots.
    std::vector<CDataTreeBranch*> records{dataSet};
    const CDataTreeList& tree = sink.DataTree();
    for (CDataTreeBranch* plot = tree.GetNextPlot(dataSet->Id); plot; plot = tree.GetNextPlot(plot->Id))
        records.push_back(plot);
    // Serves only to carry the sink and the settings; no data file is read or written through it.
    CCorvantaFile file(sink, settings);
    return file.WriteMergedTextLog(records, 0);
}
