/*
 * Holds the tree of data sets and plots as one flat ordered list: a data set is followed directly
 * by its plots, and the run ends at the first record that is not a plot. Membership is thus a
 * matter of position, so lookups turn an id into an index and walk forwards or backwards from
 * there, and insertions and removals must keep each run together. The list owns its records, and
 * the pointers it hands out are borrowed. Statistics of a single record are passed on to
 * GetRangeStatistics.
 */
#include "core/DataTree.h"

#include "core/CommonHelpers.h"
#include "core/RangeStatistics.h"

#include <algorithm>

// Palette index of the next plot AddPlot makes. It is shared by all lists and is not reset when a
// list is emptied, so colours carry on from where they were.
int NextPlotColor = 0;

// ---------------------------------------------------------------- CDataTreeBranch

CDataTreeBranch::CDataTreeBranch()
    : StartTime(2002, 6, 17, 17, 46, 0, 0, 0, 0),
      UnalignedStartTime(2002, 6, 17, 17, 46, 0, 0, 0, 0),
      DailyDownloadTime(2000, 1, 1, 0, 0, 0, 0, 0, 0)
{
}

void CDataTreeBranch::SetAlarmLimits(float low, float high)
{
    LowAlarm = low;
    HighAlarm = high;
}

// Both limits are inclusive. A record with no values, or an empty array, counts as within limits.
BOOL CDataTreeBranch::AllSamplesWithinLimits() const
{
    if (!Values)
        return TRUE;
    for (float v : *Values) {
        // Written as a negated range test so that a NaN sample, for which both comparisons are
        // false, counts as outside.
        if (!(LowAlarm <= v && v <= HighAlarm))
            return FALSE;
    }
    return TRUE;
}

// Each output pointer may be null when the caller does not need that figure. Without values the
// outputs receive the defaults of a fresh RangeStatisticsStruct.
void CDataTreeBranch::GetMinMaxAverage(int first, int last, double* min, double* max, double* average) const
{
    RangeStatisticsStruct r;
    if (Values)
        r = GetRangeStatistics(*Values, first, last, nullptr);
    if (min)
        *min = r.Minimum;
    if (max)
        *max = r.Maximum;
    if (average)
        *average = r.Average;
}

// params holds the activation energy, the low limit and the high limit, in that order.
double CDataTreeBranch::GetMKT(int first, int last, const double params[3]) const
{
    if (!params)
        return SAMPLE_NOT_AVAILABLE;
    return GetMKT(first, last, params[0], params[1], params[2]);
}

double CDataTreeBranch::GetMKT(int first, int last, double activationEnergy, double lowLimit,
                               double highLimit) const
{
    if (!Values)
        return SAMPLE_NOT_AVAILABLE;
    const MKTParametersStruct parameters{activationEnergy, lowLimit, highLimit};
    return GetRangeStatistics(*Values, first, last, &parameters).MKT;
}

// ---------------------------------------------------------------- CDataTreeList

CDataTreeBranch* CDataTreeList::GetAt(int position) const
{
    if (position < 0 || position >= GetCount())
        return nullptr;
    return Records[static_cast<std::size_t>(position)].get();
}

// An unknown id gives index -1, which GetAt turns into a null pointer.
CDataTreeBranch* CDataTreeList::FindBranch(DWORD id) const
{
    return GetAt(FindIndex(id));
}

int CDataTreeList::FindIndex(DWORD id) const
{
    for (std::size_t i = 0; i < Records.size(); ++i) {
        if (Records[i]->Id == id)
            return static_cast<int>(i);
    }
    return -1;
}

CDataTreeBranch* CDataTreeList::FindByName(const std::string& name) const
{
    for (const auto& record : Records) {
        if (record->Name == name)
            return record.get();
    }
    return nullptr;
}

CDataTreeBranch* CDataTreeList::FindDataSetByKey(const std::string& key) const
{
    for (const auto& record : Records) {
        if (record->IsDataSet() && record->SourceKey == key)
            return record.get();
    }
    return nullptr;
}

CDataTreeBranch* CDataTreeList::GetNextDataSet(DWORD id) const
{
    const int position = FindIndex(id);
    if (position < 0)
        return nullptr;
    for (int i = position + 1; i < GetCount(); ++i) {
        if (Records[static_cast<std::size_t>(i)]->IsDataSet())
            return Records[static_cast<std::size_t>(i)].get();
    }
    return nullptr;
}

// Looks only at the record directly behind id, which may be a data set or a plot, so a walk over
// plots stops at the end of the run.
CDataTreeBranch* CDataTreeList::GetNextPlot(DWORD id) const
{
    const int position = FindIndex(id);
    if (position < 0)
        return nullptr;
    CDataTreeBranch* next = GetAt(position + 1);
    return next && next->IsPlot() ? next : nullptr;
}

BYTE CDataTreeList::GetPlotCount(DWORD dataSetId) const
{
    const int position = FindIndex(dataSetId);
    if (position < 0)
        return 0;
    // Capped before the cast: 300 plots give 255, where a bare cast to BYTE would wrap to 44.
    return static_cast<BYTE>(std::min(GetLastPlotIndex(dataSetId) - position, 255));
}

// A data set at index 4 with plots at 5, 6 and 7 gives 7. Without plots the result is the data
// set's own index, which makes GetPlotCount come to 0; -1 means the id is unknown.
int CDataTreeList::GetLastPlotIndex(DWORD dataSetId) const
{
    int position = FindIndex(dataSetId);
    if (position < 0)
        return -1;
    while (position + 1 < GetCount() && Records[static_cast<std::size_t>(position + 1)]->IsPlot())
        ++position;
    return position;
}

std::string& CDataTreeList::GetDataSetName(std::string& out, DWORD id) const
{
    out.clear();
    if (const CDataTreeBranch* dataSet = FindBranch(GetDataSetId(id)))
        out = dataSet->Name;
    return out;
}

std::string CDataTreeList::GetDataSetName(DWORD id) const
{
    std::string name;
    GetDataSetName(name, id);
    return name;
}

// Walks back from the record itself, so a data set's id returns itself and a plot's id returns the
// nearest data set above it. The result is 0 when there is none.
DWORD CDataTreeList::GetDataSetId(DWORD id) const
{
    for (int i = FindIndex(id); i >= 0; --i) {
        if (Records[static_cast<std::size_t>(i)]->IsDataSet())
            return Records[static_cast<std::size_t>(i)]->Id;
    }
    return 0;
}

CDataTreeBranch* CDataTreeList::FindDewPointPlot(DWORD dataSetId) const
{
    const int position = FindIndex(dataSetId);
    if (position < 0)
        return nullptr;
    for (int i = position + 1; i < GetCount() && Records[static_cast<std::size_t>(i)]->IsPlot(); ++i) {
        if (Records[static_cast<std::size_t>(i)]->DewPointSource != 0)
            return Records[static_cast<std::size_t>(i)].get();
    }
    return nullptr;
}

// Returns 0 for an unknown plot, 1 when it is now hidden and 2 when it is now shown.
int CDataTreeList::SetDisplayed(DWORD plotId, BYTE shown)
{
    CDataTreeBranch* plot = FindBranch(plotId);
    if (!plot)
        return 0;
    plot->Displayed = shown;
    return shown ? 2 : 1;
}

// Keeps other records from referring to an id that is about to leave the list.
void CDataTreeList::ClearSourceReferences(DWORD plotId)
{
    for (const auto& record : Records) {
        if (record->SourcePlotId == plotId)
            record->SourcePlotId = 0;
    }
}

CDataTreeBranch* CDataTreeList::AddDataSet(DWORD id, const std::string& name)
{
    auto record = std::make_unique<CDataTreeBranch>();
    record->Name = name;
    record->Id = id;
    record->DewPointPartner = 0;
    record->StartTime = CPreciseTime(2002, 6, 17, 17, 16, 0, 0, 0, 0);
    record->SensorIndex = 0;
    Records.push_back(std::move(record));
    // The list holds owning pointers, so this address stays valid when the vector grows or shifts,
    // until the record itself is removed.
    return Records.back().get();
}

CDataTreeBranch* CDataTreeList::AddPlot(DWORD dataSetId, DWORD plotId, FloatArray times, FloatArray values,
                                        const std::string& name, WORD interval, const std::string& unit,
                                        const CPreciseTime& start, WORD channelWord, BYTE sensorIndex,
                                        float scaleMin, float scaleMax, WORD sensorType)
{
    auto record = std::make_unique<CDataTreeBranch>();
    record->Unit = unit;
    record->Name = name;
    record->Id = plotId;
    record->Times = std::move(times);
    record->Values = std::move(values);
    record->IntervalSeconds = interval;
    record->StartTime = start;
    record->ChannelWord = channelWord;
    record->SensorIndex = sensorIndex;
    record->ScaleMinimum = scaleMin;
    record->ScaleMaximum = scaleMax;
    record->SensorType = sensorType;
    record->DewPointPartner = 0;
    // Checked before use because the index is a global that other code could set outside the
    // palette.
    if (NextPlotColor < 0 || NextPlotColor >= PaletteSize)
        NextPlotColor = 0;
    record->PlotColor = PlotColors[NextPlotColor];
    NextPlotColor = NextPlotColor == PaletteSize - 1 ? 0 : NextPlotColor + 1;

    // Inserted behind the last plot to keep the run unbroken: with the data set at 2 and plots at
    // 3 and 4, the new one goes to 5. For an unknown data set it goes to the end of the list.
    const int last = GetLastPlotIndex(dataSetId);
    const auto where = last < 0 ? Records.end() : Records.begin() + (last + 1);
    return Records.insert(where, std::move(record))->get();
}

void CDataTreeList::RemoveDataSet(DWORD id)
{
    const int position = FindIndex(id);
    if (position < 0)
        return;
    ClearSourceReferences(id);
    EraseAt(position);
    // Each erase moves the following records down by one, so position stays put and names the next
    // plot. Its id must be read before the erase frees it.
    while (position < GetCount() && Records[static_cast<std::size_t>(position)]->IsPlot()) {
        ClearSourceReferences(Records[static_cast<std::size_t>(position)]->Id);
        EraseAt(position);
    }
}

// Removes one record and leaves its neighbours in place, whereas RemoveDataSet takes the plots
// along too. The record is looked up by its id, not by its address.
BOOL CDataTreeList::RemoveBranch(const CDataTreeBranch* record)
{
    if (!record)
        return FALSE;
    const DWORD id = record->Id;  // the record itself may be the one freed below
    const int position = FindIndex(id);
    if (position < 0)
        return FALSE;
    ClearSourceReferences(id);
    EraseAt(position);
    return TRUE;
}

void CDataTreeList::RemoveAll()
{
    Records.clear();
}

void CDataTreeList::EraseAt(int position)
{
    Records.erase(Records.begin() + position);
}
