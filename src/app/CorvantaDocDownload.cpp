// The document's side of a finished download: the engine's channels become one new data
// set with a plot per channel, shown in the data map, the graph and the table. An ordinary
// download is left unsaved; a daily download from a cradle is split at midnight into the
// day's project files, appended to the data set of the same logger when one is in the
// tree, and saved into the current day's file. Also the download progress window.
#include "app/CorvantaDoc.h"

#include "app/DataTreeView.h"
#include "app/MainFrame.h"
#include "core/CommonHelpers.h"
#include "core/DownloadSplit.h"
#include "graph/GraphView.h"
#include "logger/dialogs/FetchProgressDialog.h"
#include "platform/Prompts.h"
#include "storage/CorvantaFile.h"
#include "storage/DailyMerge.h"
#include "table/TableView.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <system_error>

namespace {

constexpr int MAX_NEW_PLOTS = 100;

// After the number of samples of the packets that failed their checksum.
constexpr const char* GAP_SAMPLES_TEXT = " samples could not be read (checksum errors) and are shown as gaps.";

// "Comment: Freezer    S/N: 1234", or "S/N: N/A" without a serial number. The logger pads
// its comment with blanks to 32 characters; the padding is not shown.
std::string DownloadCaption(std::string comment, DWORD serialNumber)
{
    const std::string serial = serialNumber == 0 ? std::string("N/A") : std::to_string(serialNumber);
    while (!comment.empty() && comment.back() == ' ')
        comment.pop_back();
    return std::string("Comment:") + " " + comment + "    " + "S/N:" + " " + serial;
}

// The plots of a data set of the tree, in order.
std::vector<CDataTreeBranch*> PlotsOf(const CDataTreeList& tree, DWORD dataSetId)
{
    std::vector<CDataTreeBranch*> plots;
    for (CDataTreeBranch* plot = tree.GetNextPlot(dataSetId); plot; plot = tree.GetNextPlot(plot->Id))
        plots.push_back(plot);
    return plots;
}

}  // namespace

void CCorvantaDoc::FetchProgressDeleter::operator()(CFetchProgressDialog* dialog) const
{
    delete dialog;
}

// ---------------------------------------------------------------------------- completion

void CCorvantaDoc::OnDownloadComplete(DownloadCompleteInfo& download)
{
    const bool daily = download.Kind == DOWNLOAD_KIND_DAILY;
    const DWORD gapSamples = download.GapSamples;
    BuildDownloadedDataSets(download);
    AwaitingFirstSamples = 1;
    if (MainFrame)
        MainFrame->EnableDataCommands(TRUE);
    if (GraphView)
        GraphView->StopRefreshTimer();
    if (TableView)
        TableView->StopRefreshTimer();
    if (gapSamples > 0) {
        // The graph draws a straight line over them: the user must know they are not readings.
        const std::string text = std::to_string(gapSamples) + GAP_SAMPLES_TEXT;
        if (daily) {
            // A daily download runs unattended: nobody is there to close a message box.
            SetStatusText(text);
            TraceLog(text);
        } else {
            ShowMessage(text, MSG_TYPE_OK);
        }
    }
}

void CCorvantaDoc::BuildDownloadedDataSets(DownloadCompleteInfo& download)
{
    if (!AwaitingFirstSamples)
        return;
    const BOOL daily = download.Kind == DOWNLOAD_KIND_DAILY ? TRUE : FALSE;
    const int count = std::min<int>(static_cast<int>(download.Channels.size()), SAMPLE_MEMORY_CHANNELS);
    const WORD interval = download.Interval;
    if (count < 1)
        return;
    AwaitingFirstSamples = 0;
    if (GraphView)
        GraphView->SetProgressiveDisplay(FALSE);

    const LoggerStatusInfo& status = download.Logger;
    const CradleStatusInfo& cradle = download.Cradle;

    const std::string name = MakeUniqueDataSetName(status.Comment);
    if (DataTreeView)
        DataTreeView->CollapseAll();
    CDataTreeBranch* dataSet = AddNewDataSet(name);
    if (DataTreeView)
        DataTreeView->Expand(DataTreeView->RootItem);
    if (!dataSet)
        return;  // no data map: nothing can be added
    const DWORD dataSetId = dataSet->Id;

    CPreciseTime start = download.StartTime;

    // The views start from an empty graph and table.
    if (TableView) {
        TableView->SetDecimals(interval);
        TableView->ResetTable(TRUE);
    }
    if (GraphView) {
        GraphView->ClearGraph(TRUE);
        if (GraphView->BarGraphMode)
            GraphView->LoadGraphTemplate(FALSE);
    }
    if (MainFrame) {
        MainFrame->DewPointInternalChecked = 0;
        MainFrame->DewPointExternalChecked = 0;
    }
    std::fill(std::begin(NewPlots), std::end(NewPlots), nullptr);
    NewPlotCount = 0;

    // What the data set takes from the logger's and the cradle's status.
    dataSet->Comment = status.Comment;
    dataSet->SerialNumber = status.SerialNumber;
    dataSet->CradleSupplyVoltage = cradle.SupplyVoltage;
    dataSet->CradleId = cradle.CradleId;
    dataSet->CradleTimes[0] = cradle.WorkdayFromHour;
    dataSet->CradleTimes[1] = cradle.WorkdayFromMinute;
    dataSet->CradleTimes[2] = cradle.WorkdayToHour;
    dataSet->CradleTimes[3] = cradle.WorkdayToMinute;
    dataSet->StatusFlag = status.RFirmware;
    if (daily) {
        dataSet->VersionByte = 0;
        dataSet->BatteryLevel = -1.0f;
        dataSet->DailyDownloadTime =
            CPreciseTime(2000, 1, 2, cradle.DailyDownloadHour, cradle.DailyDownloadMinute, 0);
        ProjectDataLoaded = 1;
    } else {
        dataSet->VersionByte = status.FirmwareCode;
        dataSet->BatteryLevel = status.BatteryLevel;
        if (status.BrisolaneMode)
            dataSet->BrisolaneSession = 1;
    }

    // A graph slot for each channel; the graph has eight, and a channel without one is
    // still kept in the tree and the table.
    if (GraphView)
        for (int i = 0; i < count; ++i)
            GraphView->CreateGraph(nullptr, static_cast<short>(i));

    // The channels the engine handed over (their arrays pass to the plots).
    std::vector<ChannelInfo> channels(static_cast<std::size_t>(count));
    std::vector<bool> present(static_cast<std::size_t>(count), false);
    for (std::size_t i = 0; i < channels.size(); ++i) {
        if (download.Channels[i]) {
            channels[i] = std::move(*download.Channels[i]);
            present[i] = true;
        }
    }

    // A recording that reaches 1 March 2008 may have to start a day earlier.
    start = LeapDayCorrectedStart(start, interval, channels[0].Times ? channels[0].Times->size() : 0);

    const BYTE firmwareWhole = status.FirmwareVersion > 0.0 && status.FirmwareVersion < 256.0
                                   ? static_cast<BYTE>(std::trunc(status.FirmwareVersion))
                                   : 0;
    for (int i = 0; i < count && i < MAX_NEW_PLOTS; ++i) {
        if (!present[static_cast<std::size_t>(i)])
            continue;
        ChannelInfo& channel = channels[static_cast<std::size_t>(i)];
        FloatArray times = channel.Times ? std::move(*channel.Times) : FloatArray();
        FloatArray values = channel.Values ? std::move(*channel.Values) : FloatArray();
        CDataTreeBranch* plot = AddDataSetToTree(dataSetId, std::move(times), std::move(values), channel.Name,
                                                 interval, channel.Unit, start, 0xFFFF, channel.UserSensorSlot,
                                                 channel.SensorType);
        if (!plot)
            continue;
        NewPlots[i] = plot;
        plot->Gaps = channel.Gaps;
        plot->Comment = dataSet->Comment;
        plot->SerialNumber = dataSet->SerialNumber;
        plot->CradleSupplyVoltage = dataSet->CradleSupplyVoltage;
        plot->CradleId = dataSet->CradleId;
        std::copy(std::begin(dataSet->CradleTimes), std::end(dataSet->CradleTimes), std::begin(plot->CradleTimes));
        plot->StatusFlag = dataSet->StatusFlag;
        plot->VersionByte = firmwareWhole;
        if (status.FirmwareVersion >= 10.0 && status.ExternalSensor.Flags == 0xCD) {
            plot->LoggerSensorName = status.ExternalSensor.Name;
            plot->LoggerSensorUnit = status.ExternalSensor.Unit;
        }
        plot->SetAlarmLimits(channel.LowAlarm, channel.HighAlarm);
        if (TableView)
            TableView->AddDataSet(plot, Settings.Celsius ? TRUE : FALSE);
        ++NewPlotCount;
    }

    if (GraphView)
        GraphView->SetGraphCaption(DownloadCaption(status.Comment, status.SerialNumber));
    dataSet->StartTime = start;
    dataSet->IntervalSeconds = interval;
    if (DataTreeView)
        DataTreeView->Expand(dataSetId);
    if (GraphView)
        GraphView->EnableGraphCommands(TRUE);

    // Nothing is saved yet. A daily download is saved below; until that succeeds the data
    // count as unsaved, so that a failed save is offered again at exit.
    DataChanged = 1;

    CDataTreeBranch* merged = nullptr;
    bool folderFailed = false;
    if (daily && Settings.AdvancedFileManagement) {
        MakeFolders(Settings.DataFolder);
        if (!MakeFolders(Settings.DailyDownloadFolder)) {
            // No file is touched; the data set stays in the tree, unsaved, and is shown.
            ShowMessage(DATA_FOLDER_MESSAGE);
            folderFailed = true;
        }
    }
    if (daily && !folderFailed) {
        // The first day file the download could not be added to; from that day on every
        // sample stays in the data set.
        std::string failedDayFile;
        if (Settings.AdvancedFileManagement) {
            std::vector<CDataTreeBranch*> plots = PlotsOf(DataTree, dataSetId);
            const int n = plots.empty() ? 0 : plots.front()->ValueCount();
            const MidnightSplit split = SplitAtMidnights(start, interval, n);
            if (split.Split) {
                // The samples up to and including each midnight go into the file of the day
                // that ends there.
                std::int64_t first = 0;
                for (const DaySamples& day : split.Days) {
                    const std::string fileName = MakeDailyFileName(SampleTimeAt(start, interval, day.First));
                    CCorvantaFile file(DataSink, Settings);
                    if (!file.MergeDailyDownload(JoinFolder(Settings.DailyDownloadFolder, fileName), dataSet,
                                                 static_cast<int>(day.First), static_cast<int>(day.Last))) {
                        failedDayFile = fileName;
                        break;
                    }
                    first = day.Last + 1;
                }
                // The rest stays in the data set, which now starts with its first sample.
                const CPreciseTime newStart = SampleTimeAt(start, interval, first);
                if (first > 0) {
                    dataSet->StartTime = newStart;
                    for (CDataTreeBranch* plot : plots)
                        KeepSamplesFrom(*plot, first, n - 1, newStart);
                }
                const int remaining = plots.front()->ValueCount();
                if (remaining > 0 && failedDayFile.empty()) {
                    const std::string fileName = MakeDailyFileName(newStart);
                    CCorvantaFile file(DataSink, Settings);
                    if (!file.MergeDailyDownload(JoinFolder(Settings.DailyDownloadFolder, fileName), dataSet, 0,
                                                 remaining - 1))
                        failedDayFile = fileName;
                }
                // The graph and the table show the shortened plots from their new start.
                if (TableView) {
                    TableView->ResetTable(TRUE);
                    for (int i = 0; i < count; ++i)
                        if (NewPlots[i])
                            TableView->AddDataSet(NewPlots[i], Settings.Celsius ? TRUE : FALSE);
                }
            }
        }

        merged = MergeIntoExistingDataSet(dataSet);
        if (merged) {
            // The new data set and its plots are gone; the merged data set is shown instead.
            dataSet = nullptr;
            std::fill(std::begin(NewPlots), std::end(NewPlots), nullptr);
            NewPlotCount = 0;
        }
        if (Settings.SaveTextFiles)
            WriteDataSetTextLog(DataSink, Settings, merged ? merged : dataSet);
        SaveDailyFile();
        if (!failedDayFile.empty()) {
            // Whatever the save of the tree did, these samples are in no day file of theirs.
            DataChanged = 1;
            ShowMessage("The daily download could not be added to " + failedDayFile +
                        ". Its samples are kept in the program: save them before you close it.");
        }
    }

    if (!merged && GraphView && NewPlotCount > 0) {
        GraphView->AddPlotFromDocument(NewPlots, static_cast<short>(std::min<int>(count, MAX_NEW_PLOTS)));
        GraphView->ShownSessionItem = dataSetId;
    }
    if (GraphView)
        GraphView->StartRefreshTimer();
    if (TableView) {
        TableView->FillVisibleRows(-1);
        TableView->StartRefreshTimer();
    }
}

CDataTreeBranch* CCorvantaDoc::MergeIntoExistingDataSet(CDataTreeBranch* newSet)
{
    if (!newSet || !newSet->IsDataSet())
        return nullptr;
    const std::vector<CDataTreeBranch*> newPlots = PlotsOf(DataTree, newSet->Id);
    const WORD interval = newSet->IntervalSeconds;
    if (interval == 0)
        return nullptr;

    for (int i = 0; i < DataTree.GetCount(); ++i) {
        CDataTreeBranch* existing = DataTree.GetAt(i);
        if (!existing || !existing->IsDataSet() || existing == newSet)
            continue;
        if (existing->SerialNumber != newSet->SerialNumber || existing->CradleId != newSet->CradleId ||
            existing->IntervalSeconds != newSet->IntervalSeconds)
            continue;
        const std::vector<CDataTreeBranch*> stored = PlotsOf(DataTree, existing->Id);
        if (stored.size() != newPlots.size())
            continue;
        bool sameSensors = true;
        for (std::size_t j = 0; j < stored.size() && sameSensors; ++j)
            sameSensors = stored[j]->SensorType == newPlots[j]->SensorType &&
                          stored[j]->SensorIndex == newPlots[j]->SensorIndex;
        if (!sameSensors)
            continue;

        // A download that would land before the stored start or far beyond its samples is
        // kept as a data set of its own.
        std::size_t longest = 0;
        for (const CDataTreeBranch* plot : newPlots)
            longest = std::max<std::size_t>(longest, static_cast<std::size_t>(plot->ValueCount()));
        const std::optional<int> at = MergeOffset(newSet->StartTime, existing->StartTime, interval, longest);
        if (!at)
            continue;
        const int offset = *at;

        for (std::size_t j = 0; j < stored.size(); ++j)
            MergeSamples(stored[j], newPlots[j], offset);
        const DWORD existingId = existing->Id;
        DisplayDataSet(existingId);
        RemoveDataSetFromTree(newSet->Id);
        return DataTree.FindBranch(existingId);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------- progress window

void CCorvantaDoc::ShowFetchProgress(int action, int value)
{
    const int step = action & 0x0F;
    const bool calibration = ((action >> 8) & 0x0F) == 1;
    switch (step) {
    case FETCH_PROGRESS_CLOSE:
        FetchProgress.reset();
        break;
    case FETCH_PROGRESS_OPEN:
        if (FetchProgress)
            break;
        FetchProgress.reset(new CFetchProgressDialog());
        FetchProgress->SetLogger(&Logger);
        FetchProgress->SetStatusText(Logger.LoggerStatus().Comment);
        FetchProgress->SetRange(value);
        if (calibration) {
            FetchProgress->SetCalibrationMode();
            if (CommView)
                CommView->StartCalibrationTimer();
        }
        FetchProgress->show();
        break;
    case FETCH_PROGRESS_STEP:
        if (FetchProgress)
            FetchProgress->SetProgress(value);
        if (calibration && CommView)
            CommView->StopCalibrationTimer();
        break;
    default:
        break;
    }
}
