/*
 * Puts data sets and plots into a bare data tree and numbers both from the one counter NextId, so
 * their ids come from a single sequence.
 */
#include "storage/DataSetSink.h"

#include <utility>

CDataTreeBranch* CDataTreeSink::AddNewDataSet(const std::string& name)
{
    return Tree.AddDataSet(NextId++, name);
}

CDataTreeBranch* CDataTreeSink::AddDataSetToTree(DWORD dataSetId, FloatArray times, FloatArray values,
                                                 const std::string& name, WORD interval, const std::string& unit,
                                                 const CPreciseTime& start, WORD channelWord, BYTE sensorIndex,
                                                 WORD sensorType)
{
    const CDataTreeBranch* dataSet = Tree.FindBranch(dataSetId);
    // An unknown id or the id of a plot is refused before NextId moves on, so the failed call uses
    // up no id.
    if (!dataSet || !dataSet->IsDataSet())
        return nullptr;
    return Tree.AddPlot(dataSetId, NextId++, std::move(times), std::move(values), name, interval, unit, start,
                        channelWord, sensorIndex, -9999999.0f, 9999999.0f, sensorType);
}

void CDataTreeSink::RemoveDataSet(DWORD dataSetId)
{
    Tree.RemoveDataSet(dataSetId);
}

short CDataTreeSink::AskFileTimeZone()
{
    ++TimeZoneQuestions;
    return FileTimeZone;
}
