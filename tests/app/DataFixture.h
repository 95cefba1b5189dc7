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

struct PlotSpec {
    std::string Name = "Temperature";
    WORD SensorType = 1;
    std::vector<float> Values = {4.0f, 4.5f, 5.0f, 5.5f};
    BYTE AnalysisKind = ANALYSIS_LOGGED;
};

// What a file holds, read into a tree of its own.
struct FileContents {
    bool Loaded = false;
    DWORD DailyFlag = 0;
    std::vector<std::string> DataSetNames;
    std::vector<std::vector<float>> PlotValues;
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
        if (record->IsDataSet())
            contents.DataSetNames.push_back(record->Name);
        else
            contents.PlotValues.push_back(record->Values ? *record->Values : std::vector<float>());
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
    CDataTreeBranch* AddRecording(const std::string& name, const CPreciseTime& start, short interval,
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
                Doc().AddDataSetToTree(id, times, spec.Values, spec.Name, static_cast<WORD>(interval), "C", start,
                                       0xFFFF, 0xFF, spec.SensorType);
            if (!plot)
                return nullptr;
            plot->Comment = name;
            plot->SerialNumber = serial;
            plot->AnalysisKind = spec.AnalysisKind;
            if (spec.AnalysisKind == ANALYSIS_HISTOGRAM)
                plot->IsHistogram() = 1;
        }
        return Doc().DataTree.FindBranch(id);
    }

    CDataTreeView& Map() { return *Doc().DataTreeView; }
    CGraphView& Graph() { return *Doc().GraphView; }
    CTableView& Table() { return *Doc().TableView; }

    std::vector<CDataTreeBranch*> PlotsOf(const CDataTreeBranch* dataSet)
    {
        std::vector<CDataTreeBranch*> plots;
        for (CDataTreeBranch* plot = Doc().DataTree.GetNextPlot(dataSet->Id); plot;
             plot = Doc().DataTree.GetNextPlot(plot->Id))
            plots.push_back(plot);
        return plots;
    }

    int DataSetCount()
    {
        int count = 0;
        for (int i = 0; i < Doc().DataTree.GetCount(); ++i)
            count += Doc().DataTree.GetAt(i)->IsDataSet() ? 1 : 0;
        return count;
    }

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
