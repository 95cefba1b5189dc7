#pragma once
// Data files (".cvd") and project files (".cvj"): one versioned binary format. The writer
// always writes "Corvanta 2.0"; the reader takes every version back to 1.0, each field only
// from the version that introduced it:
//
//   tag (string) | kind (BYTE, from 1.3) | daily flag (DWORD) | record count (WORD) | records
//
// A data-set record (type 1) is followed by the channel records (type 0) of its plots. A
// data set's start time is stored in the data set's own time zone and shown in the zone of
// the settings. Older layouts (version 1.0, the time-zone and leap-day questions) are in
// OlderDataFiles.cpp, the daily merge in DailyMerge.cpp.
//
// A file is outside input: every length and count is checked against the bytes left, and a
// load that fails part way takes back every data set it added, so nothing half-read stays.
// Every write replaces the file atomically: a failed save leaves the old file whole.
#include "core/DataTree.h"
#include "core/PreciseTime.h"
#include "platform/Types.h"
#include "storage/DataSetSink.h"
#include "storage/Settings.h"

#include <memory>
#include <string>
#include <vector>

class CArchiveReader;
class CArchiveWriter;

// File kinds.
constexpr BYTE FILE_KIND_DATA = 0;
constexpr BYTE FILE_KIND_DATA_REPORT = 1;
constexpr BYTE FILE_KIND_LOGGER_REPORT = 2;

// Record types.
constexpr BYTE FILE_RECORD_CHANNEL = 0;
constexpr BYTE FILE_RECORD_SESSION = 1;

// The tag every file is written with.
constexpr const char* CORVANTA_FILE_TAG = "Corvanta 2.0";

// Texts of the reader.
constexpr const char* PART11_FILE_MESSAGE =
    "This file can only be opened by the Part 11 compliant Corvanta version.";
constexpr const char* REPORT_FILE_MESSAGE = "This version of Corvanta does not support opening of Report files.";
constexpr const char* TIME_ZONE_QUESTION =
    "This file was saved in a previous version of the software, which did not include the Time Zone "
    "feature.\nPlease set the file's time zone now after clicking OK.\n(If you want the time zone to be set "
    "automatically, open Time Zone Settings on the File menu).";
constexpr const char* LEAP_DAY_QUESTION =
    "The data appears to have been logged across February the 29th 2008. \nIt is recommended you convert "
    "the data to ensure correct readings. \nConvert data now?";

using BranchList = std::vector<std::unique_ptr<CDataTreeBranch>>;

class CCorvantaFile {
public:
    // One object per save, load or merge. The settings give the current time zone, the
    // automatic-time-zone flag, the daily-download and text-file folders and the text log's
    // unit and date format.
    CCorvantaFile(IDataSetSink& sink, const CSettings& settings);
    ~CCorvantaFile();
    CCorvantaFile(const CCorvantaFile&) = delete;
    CCorvantaFile& operator=(const CCorvantaFile&) = delete;

    IDataSetSink& Sink;
    const CSettings& Settings;

    CPreciseTimeSpan TimeZoneShift;             // added to a start time on writing / after reading
    std::vector<const CDataTreeBranch*> Branches;  // records collected for writing
    BranchList NewBranches;                     // a daily download's data set and its plots
    BranchList LoadedBranches;                  // records read in merge mode
    double Version = 2.0;                       // version of the file being read or written
    BYTE MergeMode = 0;                         // read into LoadedBranches, not the data tree
    std::string FileName;
    BYTE SaveAllDataSets = 0;
    BYTE LoadFailed = 0;                        // the last read stopped at the tag or the kind
    CDataTreeBranch* CurrentDataSet = nullptr;  // data set the following channel records belong to
    DWORD DailyFlag = 0;
    BYTE Kind = FILE_KIND_DATA;
    BYTE LeapDayConverted = 0;                  // the leap-day question was answered Yes for this file

    // Writes one data set with its plots, or (bAllDataSets) every data set of the tree, to
    // fileName. With one data set, the start time written is that of the data set's first
    // plot (its own start while the table shows it aligned), which also becomes the data
    // set's. Dew-point plots are not written. FALSE when there is nothing to write or the
    // file cannot be replaced; the caller reports "Cannot save file".
    BOOL Save(const std::string& fileName, CDataTreeBranch* dataSet, BYTE bAllDataSets, DWORD dailyFlag,
              const std::string& oldFileName, BYTE kind);

    // Reads fileName into the data tree through the sink (bMerge: into LoadedBranches).
    // FALSE for a missing, empty, refused, truncated or damaged file; whatever the failed
    // load had added is taken out again. The document's unsaved-data flag is not touched.
    BOOL Load(const std::string& fileName, BYTE bMerge);

    // The writer and the reader. The reader throws CArchiveException on a damaged file.
    void Serialize(CArchiveWriter& ar);
    void Serialize(CArchiveReader& ar);
    // The whole file as the writer makes it from the records chosen (see Serialize).
    std::vector<BYTE> ToBytes();

    void WriteDataSetRecord(CArchiveWriter& ar, const CDataTreeBranch& dataSet);
    // dataSet: the data set the plot belongs to (nullptr: none written before it).
    void WriteChannelRecord(CArchiveWriter& ar, const CDataTreeBranch& plot, const CDataTreeBranch* dataSet);
    // Whole intervals from the data set's start to the plot's own start; 0 when it is not
    // later by a whole number of intervals.
    static std::int64_t PositionsAfterDataSetStart(const CDataTreeBranch& plot, const CDataTreeBranch* dataSet);
    static void WriteAnnotations(CArchiveWriter& ar, const std::vector<GraphTextAnnotation>& annotations);
    // The fields after the type byte and the name.
    void ReadDataSetRecord(CArchiveReader& ar, CDataTreeBranch& dataSet);
    // The fields after the type byte; the record becomes a plot.
    void ReadChannelRecord(CArchiveReader& ar, CDataTreeBranch& plot);
    static void ReadAnnotations(CArchiveReader& ar, std::vector<GraphTextAnnotation>& annotations);
    // An annotation of a sample the plot does not hold is dropped (and traced); the data and
    // the other annotations stay.
    static void DropAnnotationsOutsideSamples(CDataTreeBranch& plot);

    // Completes a plot made in the data tree from a channel record read.
    void CopyChannelFields(CDataTreeBranch& plot, CDataTreeBranch& read, const CDataTreeBranch& dataSet);
    static void FreeBranches(BranchList& branches);

    // ---- older files (OlderDataFiles.cpp)
    void ReadVersion1File(CArchiveReader& ar);
    void ReadVersion1Channel(CArchiveReader& ar, CDataTreeBranch& plot);
    // The file's time zone when it carries none: the question unless automatic time zones
    // are on.
    short AskFileTimeZone();
    // The leap-day question for a channel record of a file older than 2.0; moves the data
    // set's start back one day on Yes.
    void CheckLeapDay(const CDataTreeBranch& read);

    // ---- daily merge (DailyMerge.cpp)
    // Merges samples first..last of a data set just built from a daily download into the
    // day's project file. FALSE when the day's file could not be brought up to date; the
    // data tree is not touched.
    BOOL MergeDailyDownload(const std::string& fileName, CDataTreeBranch* dataSet, int first, int last);
    // Position in LoadedBranches of the stored data set of the same logger and layout as
    // the data set prepared in NewBranches; -1 when there is none.
    int FindMatchingDataSet(const CDataTreeBranch* dataSet) const;
    BOOL SaveMerged(const std::string& fileName);
    // The text log of the last two days of the data set at pos of records.
    BOOL WriteMergedTextLog(const std::vector<CDataTreeBranch*>& records, int pos);

private:
    BOOL WriteFile(const std::string& fileName);
    void ReadRecords(CArchiveReader& ar, DWORD count, short zone);
    void RollBack();
    // Data sets added to the tree by the load under way.
    std::vector<DWORD> AddedDataSets;
};

// The text log of a data set of the tree and the plots that follow it.
BOOL WriteDataSetTextLog(IDataSetSink& sink, const CSettings& settings, CDataTreeBranch* dataSet);
