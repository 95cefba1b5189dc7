#pragma once
// A started program with helpers to put data sets into the document the way downloads and
// files do (AddNewDataSet / AddDataSetToTree), and to read back what a file holds.
#include "AppFixture.h"

#include "core/DataTree.h"
#include "core/PreciseTime.h"
#include "storage/CorvantaFile.h"
#include "storage/DataSetSink.h"

#include <filesystem>
#include <string>
#include <vector>

// A wall-clock time for the virtual clock.
inline LocalDateTime At(int year, int month, int day, int hour, int minute, int second = 0)
{
    LocalDateTime t;
    t.Year = year;
    t.Month = month;
    t.Day = day;
    t.Hour = hour;
    t.Minute = minute;
    t.Second = second;
    return t;
}

// The day files of 5 and 6 March 2008.
inline constexpr const char* File05 = "Daily Download 05-Mar-08.cvj";
inline constexpr const char* File06 = "Daily Download 06-Mar-08.cvj";

// The first daily save of a day: the file it names and the day boundary it keeps.
struct DayBoundaryCase {
    LocalDateTime Now;
    const char* FileName;
    CPreciseTime Boundary;
};

inline const std::vector<DayBoundaryCase>& DayBoundaryCases()
{
    static const std::vector<DayBoundaryCase> cases = {
        {At(2008, 3, 5, 10, 0), File05, CPreciseTime(2008, 3, 5, 23, 50, 0)},
        {At(2008, 3, 5, 23, 55), File06, CPreciseTime(2008, 3, 6, 23, 50, 0)},
        {At(2008, 3, 5, 23, 50, 0), File05, CPreciseTime(2008, 3, 5, 23, 50, 0)},  // equal: kept
        {At(2008, 12, 31, 23, 59), "Daily Download 01-Jan-09.cvj", CPreciseTime(2009, 1, 1, 23, 50, 0)},
    };
    return cases;
}

// The data sets of the tree, in tree order.
inline std::vector<CDataTreeBranch*> DataSetsOf(const CDataTreeList& tree)
{
    std::vector<CDataTreeBranch*> sets;
    for (int i = 0; i < tree.GetCount(); ++i)
        if (tree.GetAt(i)->IsDataSet())
            sets.push_back(tree.GetAt(i));
    return sets;
}

// The plots of that data set, in tree order.
inline std::vector<CDataTreeBranch*> PlotsOf(const CDataTreeList& tree, const CDataTreeBranch* dataSet)
{
    std::vector<CDataTreeBranch*> plots;
    for (CDataTreeBranch* plot = tree.GetNextPlot(dataSet->Id); plot; plot = tree.GetNextPlot(plot->Id))
        plots.push_back(plot);
    return plots;
}

struct PlotSpec {
    std::string Name = "Temperature";
    WORD SensorType = 1;
    std::vector<float> Values = {4.0f, 4.5f, 5.0f, 5.5f};
    BYTE AnalysisKind = ANALYSIS_LOGGED;
};

// A channel of that name and sensor type with these values.
inline PlotSpec Channel(const std::string& name, WORD type, std::vector<float> values)
{
    PlotSpec channel;
    channel.Name = name;
    channel.SensorType = type;
    channel.Values = std::move(values);
    return channel;
}

// What a file holds, read into a tree of its own.
struct FileContents {
    bool Loaded = false;
    DWORD DailyFlag = 0;
    std::vector<std::string> DataSetNames;
    std::vector<std::vector<float>> PlotValues;
    std::vector<std::vector<PlotGapStruct>> PlotGaps;
};

inline FileContents ReadFileContents(const std::string& path)
{
    FileContents contents;
    CDataTreeList tree;
    CDataTreeSink sink(tree);
    CSettings settings;
    CCorvantaFile file(sink, settings);
    contents.Loaded = file.Load(path, FALSE);
    contents.DailyFlag = file.DailyFlag;
    for (int i = 0; i < tree.GetCount(); ++i) {
        const CDataTreeBranch* record = tree.GetAt(i);
        if (record->IsDataSet()) {
            contents.DataSetNames.push_back(record->Name);
        } else {
            contents.PlotValues.push_back(record->Values ? *record->Values : std::vector<float>());
            contents.PlotGaps.push_back(record->Gaps);
        }
    }
    return contents;
}

// A day file as an earlier run of the program leaves it: one data set of one plot.
inline bool WriteDayFile(const std::string& path, const std::string& dataSetName)
{
    CDataTreeList tree;
    CDataTreeSink sink(tree);
    CSettings settings;
    tree.AddDataSet(1, dataSetName);
    tree.AddPlot(1, 2, {0, 1}, {5, 6}, "Temperature", 600, "C", CPreciseTime(2008, 3, 5, 9, 0, 0), 0xFFFF, 0xFF, -30,
                 50, 1);
    CCorvantaFile file(sink, settings);
    return file.Save(path, nullptr, TRUE, 1, "", 0) != FALSE;
}

class DataProgram : public StartedProgram {
protected:
    // A data set of one recording, as a download or a file adds it.
    CDataTreeBranch* AddRecording(const std::string& name, const CPreciseTime& start, WORD interval,
                                  const std::vector<PlotSpec>& plots = {PlotSpec()}, DWORD serial = 1234)
    {
        CDataTreeBranch* dataSet = Doc().AddNewDataSet(name);
        if (!dataSet)
            return nullptr;
        dataSet->StartTime = start;
        dataSet->IntervalSeconds = interval;
        dataSet->Comment = name;
        dataSet->SerialNumber = serial;
        const DWORD id = dataSet->Id;
        for (const PlotSpec& spec : plots) {
            FloatArray times;
            for (std::size_t i = 0; i < spec.Values.size(); ++i)
                times.push_back(static_cast<float>(i));
            CDataTreeBranch* plot =
                Doc().AddDataSetToTree(id, times, spec.Values, spec.Name, interval, "C", start,
                                       0xFFFF, 0xFF, spec.SensorType);
            if (!plot)
                return nullptr;
            plot->Comment = name;
            plot->SerialNumber = serial;
            plot->AnalysisKind = spec.AnalysisKind;
            if (spec.AnalysisKind == ANALYSIS_HISTOGRAM)
                plot->SourcePlotId = 1;
        }
        return Doc().DataTree.FindBranch(id);
    }

    // Two recordings "A" and "B" two minutes apart: B shown on the graph and in the table,
    // then A's plot added; with plot sync B's plot is the one shifted.
    struct TwoStarts {
        CDataTreeBranch* Early = nullptr;
        CDataTreeBranch* Late = nullptr;
        CDataTreeBranch* LatePlot = nullptr;
    };
    TwoStarts ShowTwoStarts()
    {
        TwoStarts made;
        made.Early = AddRecording("A", March5(), 60);
        made.Late = AddRecording("B", March5() + CPreciseTimeSpan(0, 0, 2, 0), 60);
        Map().OnDoubleClick(made.Late->Id);
        Map().OnDoubleClick(PlotsOf(made.Early)[0]->Id);
        made.LatePlot = PlotsOf(made.Late)[0];
        return made;
    }

    // A recording shown on the graph and in the table, as a double click on it in the data map does.
    CDataTreeBranch* ShowRecording(const std::string& name, const CPreciseTime& start, short interval,
                                   const std::vector<PlotSpec>& plots, DWORD serial = 1234)
    {
        CDataTreeBranch* dataSet = AddRecording(name, start, interval, plots, serial);
        if (dataSet)
            Doc().DisplayDataSet(dataSet->Id);
        return dataSet;
    }

    CDataTreeView& Map() { return *Doc().DataTreeView; }
    CGraphView& Graph() { return *Doc().GraphView; }
    CTableView& Table() { return *Doc().TableView; }

    std::vector<CDataTreeBranch*> PlotsOf(const CDataTreeBranch* dataSet) { return ::PlotsOf(Doc().DataTree, dataSet); }
    std::vector<CDataTreeBranch*> DataSets() { return DataSetsOf(Doc().DataTree); }
    int DataSetCount() { return static_cast<int>(DataSets().size()); }

    // One tick of the daily file's rollover timer.
    void Tick() { Clock.Advance(DAILY_FILE_ROLLOVER_MS); }

    std::string DataFolder() { return Doc().Settings.DataFolder; }
    std::string DailyFolder() { return Doc().Settings.DailyDownloadFolder; }
    // What the day file of that name holds.
    FileContents Daily(const char* name) { return ReadFileContents(DailyFolder() + name); }

    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    static const CPreciseTime& March5() {
        static const CPreciseTime start(2008, 3, 5, 14, 30, 0);
        return start;
    }
};
