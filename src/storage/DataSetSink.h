#pragma once
// What the data-file reader, the daily merge and the download text log need of the
// document: the data tree and its data map (new data sets and plots go through the same two
// calls a download uses, so each gets its data-map item), the time-zone question of older
// files, and the status bar, the busy-message window and the audit trail.
//
// The document implements it over its views; CDataTreeSink implements it over a bare data
// tree (tests, tools and benchmarks).
#include "core/DataTree.h"
#include "core/PreciseTime.h"
#include "platform/Types.h"

#include <string>
#include <vector>

// Audit-trail events of the file writers (the other codes are the communication view's).
constexpr int AUDIT_FILE_SAVED = 19;
constexpr int AUDIT_FILE_RENAMED = 24;

class IDataSetSink {
public:
    virtual ~IDataSetSink() = default;

    // The data tree the records live in.
    virtual CDataTreeList& DataTree() = 0;
    // Adds a data set (with its data-map item) and returns it; nullptr when nothing was added.
    virtual CDataTreeBranch* AddNewDataSet(const std::string& name) = 0;
    // Adds a plot to the data set dataSetId taking over the two arrays; nullptr when nothing
    // was added.
    virtual CDataTreeBranch* AddDataSetToTree(DWORD dataSetId, FloatArray times, FloatArray values,
                                              const std::string& name, WORD interval, const std::string& unit,
                                              const CPreciseTime& start, WORD channelWord, BYTE sensorIndex,
                                              WORD sensorType) = 0;
    // Takes a data set and its plots out of the tree and the data map again (a load that
    // failed half way rolls back what it added).
    virtual void RemoveDataSet(DWORD dataSetId) = 0;
    // The time zone (whole hours) of a file written before files carried one: the short
    // form of the time-zone dialog, run after the reader has shown its explanation.
    virtual short AskFileTimeZone() = 0;

    // A load of a data or project file (kind 0, not a merge) ended well: the data map
    // shows the last data set read and expands its item.
    virtual void DisplayLoadedDataSet(CDataTreeBranch* dataSet) { (void)dataSet; }
    // A load is about to add records: the report's data-set selection starts empty.
    virtual void ResetReportDataSets() {}
    // The main frame's status bar.
    virtual void SetStatusText(const std::string& text) { (void)text; }
    // The document's modeless busy-message window (errors of the text log).
    virtual void ShowBusyMessage(const std::string& text) { (void)text; }
    // The audit-trail hook (the communication view's entry with user -1, text "", -1).
    virtual void AddAuditTrailEntry(int eventCode, const std::string& fileName, const std::string& note)
    {
        (void)eventCode;
        (void)fileName;
        (void)note;
    }
};

// The sink over a bare data tree: ids are handed out in turn, plots get the widest scale
// range (a file's channel record brings its own), the time-zone answer is a member, and
// everything shown is recorded.
class CDataTreeSink : public IDataSetSink {
public:
    explicit CDataTreeSink(CDataTreeList& tree) : Tree(tree) {}

    struct AuditEntry {
        int EventCode = 0;
        std::string FileName;
        std::string Note;
    };

    CDataTreeList& Tree;
    DWORD NextId = 1;
    short FileTimeZone = 0;                  // the answer of AskFileTimeZone
    int TimeZoneQuestions = 0;
    CDataTreeBranch* DisplayedDataSet = nullptr;
    std::vector<std::string> StatusTexts;
    std::vector<std::string> BusyMessages;
    std::vector<AuditEntry> AuditEntries;

    CDataTreeList& DataTree() override { return Tree; }
    CDataTreeBranch* AddNewDataSet(const std::string& name) override;
    CDataTreeBranch* AddDataSetToTree(DWORD dataSetId, FloatArray times, FloatArray values, const std::string& name,
                                      WORD interval, const std::string& unit, const CPreciseTime& start,
                                      WORD channelWord, BYTE sensorIndex, WORD sensorType) override;
    void RemoveDataSet(DWORD dataSetId) override;
    short AskFileTimeZone() override;
    void DisplayLoadedDataSet(CDataTreeBranch* dataSet) override { DisplayedDataSet = dataSet; }
    void SetStatusText(const std::string& text) override { StatusTexts.push_back(text); }
    void ShowBusyMessage(const std::string& text) override { BusyMessages.push_back(text); }
    void AddAuditTrailEntry(int eventCode, const std::string& fileName, const std::string& note) override
    {
        AuditEntries.push_back(AuditEntry{eventCode, fileName, note});
    }
};
