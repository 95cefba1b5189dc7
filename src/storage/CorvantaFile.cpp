/*
 * Reads and writes the data files: a version tag, a kind byte, the daily flag and a counted run of
 * records, each data set followed by its channels. Save gathers the tree's branches and streams
 * them into a replacement file; Load decodes the records into the sink's tree or, when merging,
 * into LoadedBranches, and takes back what it added if decoding throws. The order of calls in the
 * write and read methods is the file format, so both sides must change together, with new fields
 * read under a Version test. TimeZoneShift is set at each data set and moves its start between the
 * two time zones.
 */
#include "storage/CorvantaFile.h"

#include "core/CommonHelpers.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/Prompts.h"
#include "storage/HeaderVersion.h"
#include "storage/OwnTimes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

namespace {

constexpr const char* VERSION1_TAG = "CorvantaFile";
// The length of "Corvanta 2.0": eight letters, a space and three characters of version.
constexpr std::size_t TAG_MIN_LENGTH = 12;
// Bytes an annotation takes at least: two doubles, two DWORDs and an empty caption.
constexpr std::size_t ANNOTATION_MIN_BYTES = 8 + 4 + 4 + 8 + 1;

// The hours are widened first, so the product is formed in 64 bits.
CPreciseTimeSpan HoursSpan(int hours)
{
    return CPreciseTimeSpan(static_cast<std::int64_t>(hours) * PRECISE_TICKS_PER_HOUR);
}

// The version in the last three characters of a tag ("Corvanta 2.0" gives 2.0); nothing
// when they hold no number or one that is not finite.
std::optional<double> TagVersion(const std::string& tag)
{
    // The tag must have at least three characters, or the subtraction wraps; the caller has
    // checked it against TAG_MIN_LENGTH.
    const std::optional<double> version = ParseVersionNumber(std::string_view(tag).substr(tag.size() - 3));
    if (!version || !std::isfinite(*version))
        return std::nullopt;
    return version;
}

void WriteFloatArray(CArchiveWriter& ar, const FloatArray& values)
{
    if (values.size() > 0xFFFFFFFFu)
        throw CArchiveException("array too long for the archive");
    ar.WriteCount(static_cast<DWORD>(values.size()));
    // On a little-endian machine the floats already lie in memory as the file holds them, so the
    // array goes out as one block. Both branches have to give the same bytes.
    if constexpr (std::endian::native == std::endian::little) {
        ar.WriteBytes(values.data(), values.size() * sizeof(float));
    } else {
        for (float v : values)
            ar.WriteFloat(v);
    }
}

FloatArray ReadFloatArray(CArchiveReader& ar)
{
    return ar.ReadFloats(ar.ReadCount());
}

void WriteGaps(CArchiveWriter& ar, const std::vector<PlotGapStruct>& gaps)
{
    ar.WriteCount(static_cast<DWORD>(gaps.size()));
    for (const PlotGapStruct& gap : gaps) {
        ar.WriteLong(gap.Start);
        ar.WriteLong(gap.End);
    }
}

std::vector<PlotGapStruct> ReadGaps(CArchiveReader& ar)
{
    const DWORD count = ar.ReadCount();
    // A gap takes 8 bytes, so 20 remaining bytes admit a count of 2 and refuse 3. The check comes
    // before the vector is made, so a damaged count cannot ask for a huge allocation, and it
    // divides because count * 8 could overflow a DWORD.
    if (count > ar.Remaining() / 8)
        throw CArchiveException("gap array longer than the file");
    std::vector<PlotGapStruct> gaps(count);
    for (PlotGapStruct& gap : gaps) {
        gap.Start = ar.ReadLong();
        gap.End = ar.ReadLong();
    }
    return gaps;
}

// The stored fields of a data-set record (everything but the type and the name).
void CopyDataSetFields(CDataTreeBranch& to, const CDataTreeBranch& from)
{
    // AddNewDataSet has already made the branch from the name. A field added to ReadDataSetRecord
    // has to be added here too, or a normal load loses it while a merge, which moves the whole
    // record, keeps it.
    to.StartTime = from.StartTime;
    to.IntervalSeconds = from.IntervalSeconds;
    to.Comment = from.Comment;
    to.SerialNumber = from.SerialNumber;
    to.CradleSupplyVoltage = from.CradleSupplyVoltage;
    to.CradleId = from.CradleId;
    std::copy(std::begin(from.CradleTimes), std::end(from.CradleTimes), std::begin(to.CradleTimes));
    to.BatteryLevel = from.BatteryLevel;
    to.VersionByte = from.VersionByte;
    to.StatusFlag = from.StatusFlag;
    to.DailyDownloadTime = from.DailyDownloadTime;
    to.TimeZone = from.TimeZone;
    to.BrisolaneSession = from.BrisolaneSession;
}

std::string FileNameOnly(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

}  // namespace

CCorvantaFile::CCorvantaFile(IDataSetSink& sink, const CSettings& settings) : Sink(sink), Settings(settings) {}

CCorvantaFile::~CCorvantaFile()
{
    FreeBranches(NewBranches);
    FreeBranches(LoadedBranches);
}

void CCorvantaFile::FreeBranches(BranchList& branches)
{
    branches.clear();
}

// ---------------------------------------------------------------------------- saving

BOOL CCorvantaFile::Save(const std::string& fileName, CDataTreeBranch* dataSet, BYTE bAllDataSets, DWORD dailyFlag,
                         const std::string& oldFileName, BYTE kind)
{
    DailyFlag = dailyFlag;
    SaveAllDataSets = bAllDataSets;
    Kind = kind;
    FileName = fileName;
    // LoadedBranches is left alone: with a daily flag, Serialize writes the records of an earlier
    // merge load in place of the branches gathered below.
    FreeBranches(NewBranches);
    Branches.clear();

    CDataTreeList& tree = Sink.DataTree();
    CDataTreeBranch* current = bAllDataSets ? tree.GetAt(0) : dataSet;
    // A null or a branch that is no data set ends the save before any file is touched.
    if (!current || !current->IsDataSet())
        return FALSE;
    if (!bAllDataSets) {
        // The data set's own start: that of its first plot, unaligned when the table aligns
        // it, or of a plot starting earlier (its other plots were cropped); the plots that
        // start later are written from it.
        const CDataTreeBranch* firstPlot = tree.GetNextPlot(current->Id);
        if (firstPlot) {
            CPreciseTime start = OwnStartTime(*firstPlot);
            for (const CDataTreeBranch* plot = tree.GetNextPlot(firstPlot->Id); plot; plot = tree.GetNextPlot(plot->Id))
                if (plot->DewPointSource == 0 && OwnStartTime(*plot).IsValid() && OwnStartTime(*plot) < start)
                    start = OwnStartTime(*plot);
            // The start is changed in the tree itself, because WriteDataSetRecord and
            // PositionsAfterDataSetStart both take it from there. Plots starting at 10:00 and
            // 09:50 give 09:50, and the positions of the 10:00 plot are then counted from 09:50.
            current->StartTime = start;
        }
    }

    std::vector<CDataTreeBranch*> dataSets;
    while (current) {
        Branches.push_back(current);
        dataSets.push_back(current);
        // A data set goes in ahead of its plots, the order ReadRecords depends on. Plots with a
        // DewPointSource are left out of the file.
        for (CDataTreeBranch* plot = tree.GetNextPlot(current->Id); plot; plot = tree.GetNextPlot(plot->Id)) {
            if (plot->DewPointSource == 0)
                Branches.push_back(plot);
        }
        current = bAllDataSets ? tree.GetNextDataSet(current->Id) : nullptr;
    }

    if (!WriteFile(fileName))
        return FALSE;
    // Done after the write has succeeded, so a failed save leaves the data sets tied to their
    // earlier source.
    for (CDataTreeBranch* set : dataSets)
        set->SourceKey = fileName;

    if (oldFileName.empty())
        Sink.AddAuditTrailEntry(AUDIT_FILE_SAVED, FileNameOnly(fileName), "");
    else
        Sink.AddAuditTrailEntry(AUDIT_FILE_RENAMED, fileName, "Old file name: " + oldFileName);
    return TRUE;
}

BOOL CCorvantaFile::WriteFile(const std::string& fileName)
{
    // The archive goes to the file as it is made, through one small buffer; the plots'
    // arrays go to the file straight from the data tree, never copied.
    std::string error;
    auto file = CFileReplacement::Begin(fileName, &error);
    if (!file) {
        TraceLog("Error (Bytes2String): " + error);
        return FALSE;
    }
    try {
        CFileReplacementSink sink(*file);
        CArchiveWriter ar(sink);
        Serialize(ar);
        // Empties the writer's buffer while still inside the try, so that a failure of the last
        // write is caught and Commit is not reached with bytes missing.
        ar.Flush();
    } catch (const std::exception& e) {
        TraceLog(std::string("Error (Bytes2String): ") + e.what());
        return FALSE;
    }
    if (!file->Commit(&error)) {
        TraceLog("Error (Bytes2String): " + error);
        return FALSE;
    }
    return TRUE;
}

// Gives the bytes in memory from the members as they stand, so Kind, DailyFlag and the branches
// must have been set before. Exceptions from Serialize go on to the caller, unlike in WriteFile.
std::vector<BYTE> CCorvantaFile::ToBytes()
{
    CArchiveWriter ar;
    Serialize(ar);
    return ar.TakeBytes();
}

void CCorvantaFile::Serialize(CArchiveWriter& ar)
{
    ar.WriteString(CORVANTA_FILE_TAG);
    Version = 2.0;
    ar.WriteByte(Kind);
    ar.WriteDword(DailyFlag);

    std::vector<const CDataTreeBranch*> records;
    // A daily file is written from the records of a merge load if there are some, else from
    // NewBranches; with neither, or without the flag, the branches gathered by Save are used.
    if (DailyFlag != 0 && !LoadedBranches.empty()) {
        for (const auto& record : LoadedBranches)
            records.push_back(record.get());
    } else if (DailyFlag != 0 && !NewBranches.empty()) {
        for (const auto& record : NewBranches)
            records.push_back(record.get());
    } else {
        records = Branches;
    }
    // The count is stored in 16 bits: 65536 records would be written as 0 and the file would read
    // back empty.
    if (records.size() > 0xFFFF)
        throw CArchiveException("more records than a file can hold");

    ar.WriteWord(static_cast<WORD>(records.size()));
    const CDataTreeBranch* dataSet = nullptr;
    for (const CDataTreeBranch* record : records) {
        if (record->IsDataSet()) {
            // A data set in zone 2 under settings of zone 1 is written one hour later than it is
            // held. ReadRecords applies the opposite difference, so under the same settings the
            // start comes back unchanged.
            TimeZoneShift = HoursSpan(record->TimeZone - Settings.TimeZone);
            WriteDataSetRecord(ar, *record);
            dataSet = record;
        } else {
            WriteChannelRecord(ar, *record, dataSet);
        }
    }
}

// ReadRecords takes the type byte and the name, ReadDataSetRecord the rest in this same order.
void CCorvantaFile::WriteDataSetRecord(CArchiveWriter& ar, const CDataTreeBranch& dataSet)
{
    ar.WriteByte(FILE_RECORD_SESSION);
    ar.WriteString(dataSet.Name);
    ar << (dataSet.StartTime + TimeZoneShift);
    ar.WriteWord(IntervalOf(dataSet));
    ar.WriteString(dataSet.Comment);
    ar.WriteDword(dataSet.SerialNumber);
    ar.WriteFloat(dataSet.CradleSupplyVoltage);
    ar.WriteByte(dataSet.CradleId);
    for (BYTE b : dataSet.CradleTimes)
        ar.WriteByte(b);
    ar.WriteFloat(dataSet.BatteryLevel);
    ar.WriteByte(dataSet.VersionByte);
    ar.WriteDword(dataSet.StatusFlag);
    ar << dataSet.DailyDownloadTime;
    ar.WriteShort(dataSet.TimeZone);
    ar.WriteDword(dataSet.BrisolaneSession);
}

// With an interval of 60 seconds and a data set starting at 10:00:00, a plot starting at 10:05:00
// gives 5. One starting at 10:05:30 is not whole intervals away and gives 0, as does one starting
// earlier. So 0 means "write the positions as they are", not that the starts are equal.
std::int64_t CCorvantaFile::PositionsAfterDataSetStart(const CDataTreeBranch& plot, const CDataTreeBranch* dataSet)
{
    if (!dataSet || plot.IntervalSeconds == 0)
        return 0;
    const CPreciseTimeSpan after = OwnStartTime(plot) - dataSet->StartTime;
    const std::int64_t interval = static_cast<std::int64_t>(plot.IntervalSeconds) * PRECISE_TICKS_PER_SECOND;
    if (!after.IsValid() || after.Ticks <= 0 || after.Ticks % interval != 0)
        return 0;
    return after.Ticks / interval;
}

void CCorvantaFile::WriteChannelRecord(CArchiveWriter& ar, const CDataTreeBranch& plot, const CDataTreeBranch* dataSet)
{
    // Stands in for missing values: the record then holds an array of length 0, and the fields
    // after it keep their place.
    static const FloatArray none;
    ar.WriteByte(FILE_RECORD_CHANNEL);
    ar.WriteDword(plot.ChannelValue2);
    ar.WriteWord(plot.FormatWord);
    ar.WriteDword(plot.ChannelValue3);
    ar.WriteString(plot.Name);
    ar.WriteString(plot.FormatText);
    ar.WriteFloat(plot.HighAlarm);
    ar.WriteDword(plot.LineFormatSet);
    ar.WriteFloat(plot.LowAlarm);
    ar.WriteDword(plot.PlotColor);
    // The visible flag comes before the width here, unlike the format record in memory.
    ar.WriteDword(plot.LineFormat.LineColor);
    ar.WriteDword(plot.LineFormat.LineStyle);
    ar.WriteDword(static_cast<DWORD>(plot.LineFormat.LineVisible));
    ar.WriteWord(plot.LineFormat.LineWidth);
    ar.WriteDword(plot.LineFormat.MarkerColor);
    ar.WriteDword(plot.LineFormat.MarkerStyle);
    ar.WriteDword(static_cast<DWORD>(plot.LineFormat.MarkersVisible));
    ar.WriteFloat(plot.ScaleMaximum);
    ar.WriteFloat(plot.ScaleMinimum);
    ar.WriteDword(plot.ChannelValue1);
    ar.WriteWord(plot.ChannelWord);
    ar.WriteWord(plot.SensorType);
    ar.WriteByte(plot.SensorIndex);
    ar.WriteString(plot.Unit);
    ar.WriteDword(plot.FormatFlag);
    // The plot's own times: never the aligned copy the table may be showing. A file keeps
    // one start per data set: a plot that starts whole intervals later (a cropped plot)
    // has its positions counted from the data set's start, so it reads back where it was.
    const std::int64_t shift = PositionsAfterDataSetStart(plot, dataSet);
    // Without a shift the array is written straight from the plot. With one, a copy is changed, so
    // that saving does not move the samples in the tree.
    if (shift == 0) {
        WriteFloatArray(ar, OwnTimes(plot));
    } else {
        FloatArray shifted = OwnTimes(plot);
        // The sum is formed in double and rounded once, on the way back to float: position 3 with
        // a shift of 5 is stored as 8.
        for (float& position : shifted)
            position = static_cast<float>(static_cast<double>(position) + static_cast<double>(shift));
        WriteFloatArray(ar, shifted);
    }
    WriteFloatArray(ar, plot.Values ? *plot.Values : none);
    WriteGaps(ar, plot.Gaps);
    ar.WriteString(plot.LoggerSensorName);
    ar.WriteString(plot.LoggerSensorUnit);
    WriteAnnotations(ar, plot.Annotations);
    ar.WriteByte(plot.AnalysisKind);
    // These five numbers are in the file for histograms alone, so the analysis kind has to come
    // before them for the reader to know whether they follow.
    if (plot.IsHistogram()) {
        ar.WriteDouble(plot.HistogramFirstBin);
        ar.WriteDouble(plot.HistogramBinWidth);
        ar.WriteDouble(plot.HistogramLastBin);
        ar.WriteDouble(plot.HistogramFirstIndex);
        ar.WriteDouble(plot.HistogramLastIndex);
    }
}

// The count is a plain DWORD here, not the WriteCount form used for arrays and gaps, and
// ReadAnnotations has to match that.
void CCorvantaFile::WriteAnnotations(CArchiveWriter& ar, const std::vector<GraphTextAnnotation>& annotations)
{
    ar.WriteDword(static_cast<DWORD>(annotations.size()));
    for (const GraphTextAnnotation& a : annotations) {
        ar.WriteDouble(a.Distance);
        ar.WriteDword(a.PointIndex);
        ar.WriteDword(a.LeftOfPoint);
        ar.WriteDouble(a.Slope);
        ar.WriteString(a.Caption);
    }
}

// ---------------------------------------------------------------------------- loading

BOOL CCorvantaFile::Load(const std::string& fileName, BYTE bMerge)
{
    // Clears what an earlier load left in the object. AddedDataSets above all must start empty, or
    // RollBack would remove data sets that this load did not add.
    MergeMode = bMerge;
    DailyFlag = 0;
    FileName = fileName;
    LoadFailed = 0;
    LeapDayConverted = 0;
    CurrentDataSet = nullptr;
    AddedDataSets.clear();

    // Read as it is decoded: the arrays are filled from a small window onto the file, so
    // its bytes are never all held beside them.
    auto reader = CFileReader::Open(fileName);
    if (!reader || reader->Size() == 0)
        return FALSE;

    try {
        CArchiveReader ar(std::move(reader));
        Serialize(ar);
    } catch (const std::exception& e) {
        TraceLog(std::string("Error (Bytes2String): ") + e.what());
        // Data sets read before the error are already in the tree and have to come out again.
        RollBack();
        return FALSE;
    }
    // Decoding is complete and the added data sets stay, so their ids are no longer needed for
    // undoing.
    AddedDataSets.clear();
    // Serialize turned the file down without throwing. That happens before any record is read, so
    // there is nothing to roll back.
    if (LoadFailed) {
        CurrentDataSet = nullptr;
        return FALSE;
    }
    // With several data sets in the file, CurrentDataSet is the last one read. A file without any
    // has nothing to display but still counts as loaded.
    if (Kind == FILE_KIND_DATA && !MergeMode && CurrentDataSet)
        Sink.DisplayLoadedDataSet(CurrentDataSet);
    return TRUE;
}

// Works from ids, newest first. CurrentDataSet is cleared as well, since it would otherwise point
// to a branch just removed or a record about to be freed.
void CCorvantaFile::RollBack()
{
    for (auto id = AddedDataSets.rbegin(); id != AddedDataSets.rend(); ++id)
        Sink.RemoveDataSet(*id);
    AddedDataSets.clear();
    CurrentDataSet = nullptr;
    FreeBranches(LoadedBranches);
}

void CCorvantaFile::Serialize(CArchiveReader& ar)
{
    // Files below version 1.3 have no kind byte and count as data.
    Kind = FILE_KIND_DATA;
    const std::string tag = HeaderCharacters(ar.ReadString());
    std::optional<double> version;
    // Compared first, because "CorvantaFile" would also pass the length and prefix test below,
    // where its last three characters, "ile", give no version.
    if (tag == VERSION1_TAG)
        version = 1.0;
    else if (tag.size() >= TAG_MIN_LENGTH && tag.compare(0, 8, "Corvanta") == 0)
        version = TagVersion(tag);   // a tag without a version is no data file
    // A file with an unknown tag fails without a message; the one tag tested here is explained to
    // the user.
    if (!version) {
        LoadFailed = 1;
        if (tag.size() >= TAG_MIN_LENGTH && tag.compare(0, 8, "CFRCrvnt") == 0)
            ShowMessage(PART11_FILE_MESSAGE, MSG_TYPE_OK);
        return;
    }
    Version = *version;

    if (Version <= 1.0) {
        ReadVersion1File(ar);
        LoadFailed = 0;
        return;
    }
    if (Version >= 1.3) {
        Kind = ar.ReadByte();
        // Reports are refused before the sink is touched, so a load turned down here leaves the
        // tree as it was.
        if (Kind == FILE_KIND_DATA_REPORT || Kind == FILE_KIND_LOGGER_REPORT) {
            LoadFailed = 1;
            ShowMessage(REPORT_FILE_MESSAGE, MSG_TYPE_OK);
            return;
        }
    }

    DailyFlag = ar.ReadDword();
    const WORD count = ar.ReadWord();
    Sink.ResetReportDataSets();

    short zone = Settings.TimeZone;
    // Data-set records hold a time zone from version 1.7 on. For older files the user is asked,
    // unless the automatic setting is on; then the settings' own zone is taken and the shift comes
    // out as 0.
    if (Version < 1.7 && Settings.AutomaticTimeZone == 0)
        zone = AskFileTimeZone();

    // The records of an earlier merge are kept until the new file's header has been accepted.
    FreeBranches(LoadedBranches);
    ReadRecords(ar, count, zone);
    LoadFailed = 0;
}

void CCorvantaFile::ReadRecords(CArchiveReader& ar, DWORD count, short zone)
{
    for (DWORD k = 0; k < count; ++k) {
        const BYTE type = ar.ReadByte();
        if (type == FILE_RECORD_SESSION) {
            CDataTreeBranch read;
            read.Name = ar.ReadString();
            // Has to be set before the call below, which replaces it when the file holds a zone of
            // its own.
            read.TimeZone = zone;
            ReadDataSetRecord(ar, read);
            // The reverse of the shift made when saving: a file in zone 2 under settings of zone 1
            // has its start moved one hour back.
            TimeZoneShift = HoursSpan(Settings.TimeZone - read.TimeZone);
            read.StartTime += TimeZoneShift;
            if (MergeMode) {
                // When merging, the tree is left alone. Each record has its own heap object, so
                // CurrentDataSet stays good while the list grows.
                LoadedBranches.push_back(std::make_unique<CDataTreeBranch>(std::move(read)));
                CurrentDataSet = LoadedBranches.back().get();
            } else {
                CDataTreeBranch* dataSet = Sink.AddNewDataSet(read.Name);
                if (!dataSet)
                    throw CArchiveException("the data set could not be added");
                // Noted at once, before a later step can throw, so that RollBack finds this data
                // set too.
                AddedDataSets.push_back(dataSet->Id);
                CopyDataSetFields(*dataSet, read);
                dataSet->SourceKey = FileName;
                CurrentDataSet = dataSet;
            }
            // A type byte other than FILE_RECORD_SESSION is taken below as a channel.
            continue;
        }

        // A channel record belongs to the data set before it.
        if (!CurrentDataSet)
            throw CArchiveException("channel record before any data set");
        CDataTreeBranch read;
        ReadChannelRecord(ar, read);
        if (MergeMode) {
            // A channel record has no start of its own; it takes the data set's, already shifted.
            read.StartTime = CurrentDataSet->StartTime;
            LoadedBranches.push_back(std::make_unique<CDataTreeBranch>(std::move(read)));
            continue;
        }
        if (Version < 2.0 && !LeapDayConverted)
            CheckLeapDay(read);
        CDataTreeBranch& dataSet = *CurrentDataSet;
        // The sample arrays are handed over here and must not be used from read afterwards. The
        // name, unit, sensor fields and channel word also go in by this call, which is why
        // CopyChannelFields leaves them out.
        CDataTreeBranch* plot = Sink.AddDataSetToTree(dataSet.Id, std::move(*read.Times), std::move(*read.Values),
                                                      read.Name, IntervalOf(dataSet), read.Unit, dataSet.StartTime,
                                                      read.ChannelWord, read.SensorIndex, read.SensorType);
        if (!plot)
            throw CArchiveException("the plot could not be added");
        CopyChannelFields(*plot, read, dataSet);
    }
}

void CCorvantaFile::ReadDataSetRecord(CArchiveReader& ar, CDataTreeBranch& dataSet)
{
    ar >> dataSet.StartTime;
    dataSet.IntervalSeconds = ar.ReadWord();
    dataSet.Comment = ar.ReadString();
    dataSet.SerialNumber = ar.ReadDword();
    dataSet.CradleSupplyVoltage = ar.ReadFloat();
    dataSet.CradleId = ar.ReadByte();
    for (BYTE& b : dataSet.CradleTimes)
        b = ar.ReadByte();
    // Fields a version lacks keep what the branch already had. A version 1.5 file gives the
    // battery level and the three fields after it, while the time zone stays the one set by
    // ReadRecords and BrisolaneSession is not read.
    if (Version > 1.3) {
        dataSet.BatteryLevel = ar.ReadFloat();
        dataSet.VersionByte = ar.ReadByte();
        dataSet.StatusFlag = ar.ReadDword();
        ar >> dataSet.DailyDownloadTime;
    }
    if (Version >= 1.7)
        dataSet.TimeZone = ar.ReadShort();
    if (Version >= 1.9)
        dataSet.BrisolaneSession = ar.ReadDword();
}

void CCorvantaFile::ReadChannelRecord(CArchiveReader& ar, CDataTreeBranch& plot)
{
    // Nothing in the record marks where a field starts, so one read too many or too few would turn
    // all that follows into nonsense. The order is that of WriteChannelRecord.
    plot.ChannelValue2 = ar.ReadDword();
    plot.FormatWord = ar.ReadWord();
    plot.ChannelValue3 = ar.ReadDword();
    plot.Name = ar.ReadString();
    plot.FormatText = ar.ReadString();
    plot.HighAlarm = ar.ReadFloat();
    plot.LineFormatSet = ar.ReadDword();
    plot.LowAlarm = ar.ReadFloat();
    plot.PlotColor = ar.ReadDword();
    plot.LineFormat.LineColor = ar.ReadDword();
    plot.LineFormat.LineStyle = ar.ReadDword();
    plot.LineFormat.LineVisible = static_cast<BOOL>(ar.ReadDword());
    plot.LineFormat.LineWidth = ar.ReadWord();
    plot.LineFormat.MarkerColor = ar.ReadDword();
    plot.LineFormat.MarkerStyle = ar.ReadDword();
    plot.LineFormat.MarkersVisible = static_cast<BOOL>(ar.ReadDword());
    plot.ScaleMaximum = ar.ReadFloat();
    plot.ScaleMinimum = ar.ReadFloat();
    plot.ChannelValue1 = ar.ReadDword();
    plot.ChannelWord = ar.ReadWord();
    plot.SensorType = ar.ReadWord();
    plot.SensorIndex = ar.ReadByte();
    plot.Unit = ar.ReadString();
    plot.FormatFlag = ar.ReadDword();
    plot.Times = ReadFloatArray(ar);
    plot.Values = ReadFloatArray(ar);
    plot.Gaps.clear();
    if (Version >= 1.2) {
        plot.Gaps = ReadGaps(ar);
        const auto count = static_cast<std::int64_t>(plot.Values->size());
        // Both ends are sample indices and End is included: with 100 samples a gap from 98 to 99
        // passes, while one from 98 to 100 fails the whole load.
        for (const PlotGapStruct& gap : plot.Gaps) {
            if (gap.Start < 0 || gap.Start > gap.End || gap.End >= count)
                throw CArchiveException("gap outside the samples");
        }
    }
    if (Version >= 1.5) {
        plot.LoggerSensorName = ar.ReadString();
        plot.LoggerSensorUnit = ar.ReadString();
    }
    plot.Annotations.clear();
    if (Version >= 1.6 && Kind == FILE_KIND_DATA) {
        ReadAnnotations(ar, plot.Annotations);
        DropAnnotationsOutsideSamples(plot);
    }
    if (Version >= 1.8) {
        plot.AnalysisKind = ar.ReadByte();
        if (plot.IsHistogram()) {
            plot.HistogramFirstBin = ar.ReadDouble();
            plot.HistogramBinWidth = ar.ReadDouble();
            plot.HistogramLastBin = ar.ReadDouble();
            plot.HistogramFirstIndex = ar.ReadDouble();
            plot.HistogramLastIndex = ar.ReadDouble();
        }
    }
}

void CCorvantaFile::ReadAnnotations(CArchiveReader& ar, std::vector<GraphTextAnnotation>& annotations)
{
    const DWORD count = ar.ReadDword();
    // At 25 bytes each, 100 remaining bytes admit at most 4 annotations. As with the gaps, the
    // count is checked before memory is taken for it.
    if (count > ar.Remaining() / ANNOTATION_MIN_BYTES)
        throw CArchiveException("annotation list longer than the file");
    annotations.assign(count, GraphTextAnnotation{});
    for (GraphTextAnnotation& a : annotations) {
        a.Distance = ar.ReadDouble();
        a.PointIndex = ar.ReadDword();
        a.LeftOfPoint = ar.ReadDword();
        a.Slope = ar.ReadDouble();
        a.Caption = ar.ReadString();
    }
}

// An annotation beyond the samples is logged and dropped, where a gap beyond them fails the load.
// With 100 samples, index 99 stays and 100 goes. Without values the count is 0 and all are
// dropped.
void CCorvantaFile::DropAnnotationsOutsideSamples(CDataTreeBranch& plot)
{
    const std::size_t count = plot.Values ? plot.Values->size() : 0;
    std::vector<GraphTextAnnotation>& annotations = plot.Annotations;
    // Runs from the end, so that an erase does not move the entries still to be looked at.
    for (std::size_t i = annotations.size(); i-- > 0;) {
        if (annotations[i].PointIndex < count)
            continue;
        TraceLog("Annotation \"" + annotations[i].Caption + "\" of plot " + plot.Name + " at sample " +
                 std::to_string(annotations[i].PointIndex) + " lies outside its " + std::to_string(count) +
                 " samples: dropped");
        annotations.erase(annotations.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Completes the plot that AddDataSetToTree made. A field added to the channel record has to be
// copied here too, or it is lost in a normal load while a merge keeps it.
void CCorvantaFile::CopyChannelFields(CDataTreeBranch& plot, CDataTreeBranch& read, const CDataTreeBranch& dataSet)
{
    plot.ChannelValue2 = read.ChannelValue2;
    plot.FormatWord = read.FormatWord;
    plot.ChannelValue3 = read.ChannelValue3;
    plot.FormatText = read.FormatText;
    plot.HighAlarm = read.HighAlarm;
    plot.LineFormatSet = read.LineFormatSet;
    plot.LowAlarm = read.LowAlarm;
    plot.PlotColor = read.PlotColor;
    plot.LineFormat = read.LineFormat;
    plot.ScaleMaximum = read.ScaleMaximum;
    plot.ScaleMinimum = read.ScaleMinimum;
    plot.ChannelValue1 = read.ChannelValue1;
    plot.FormatFlag = read.FormatFlag;
    plot.LoggerSensorName = read.LoggerSensorName;
    plot.LoggerSensorUnit = read.LoggerSensorUnit;
    plot.AnalysisKind = read.AnalysisKind;
    plot.HistogramFirstBin = read.HistogramFirstBin;
    plot.HistogramBinWidth = read.HistogramBinWidth;
    plot.HistogramLastBin = read.HistogramLastBin;
    plot.HistogramFirstIndex = read.HistogramFirstIndex;
    plot.HistogramLastIndex = read.HistogramLastIndex;

    // These are stored once, in the data-set record, and each plot gets its own copy.
    plot.Comment = dataSet.Comment;
    plot.SerialNumber = dataSet.SerialNumber;
    plot.CradleSupplyVoltage = dataSet.CradleSupplyVoltage;
    plot.CradleId = dataSet.CradleId;
    std::copy(std::begin(dataSet.CradleTimes), std::end(dataSet.CradleTimes), std::begin(plot.CradleTimes));
    plot.StartTime = dataSet.StartTime;
    plot.TimeZone = dataSet.TimeZone;

    // Moved rather than copied, since read is thrown away after this call.
    plot.Gaps = std::move(read.Gaps);
    if (Version >= 1.6)
        plot.Annotations = std::move(read.Annotations);

    // A histogram finds the plot it was computed from by its position in the data set.
    if (plot.AnalysisKind == ANALYSIS_HISTOGRAM && plot.ChannelWord != 0) {
        const CDataTreeList& tree = Sink.DataTree();
        const CDataTreeBranch* source = tree.GetNextPlot(dataSet.Id);
        for (WORD position = 0; source && position < plot.ChannelWord; ++position)
            source = tree.GetNextPlot(source->Id);
        plot.SourcePlotId = source ? source->Id : 0;
    }
}
