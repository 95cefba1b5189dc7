#pragma once
// A started program whose protocol engine holds a finished download: the test fills the
// engine's status records and sample memory the way the packet decoders leave them, then
// lets the document take the download (OnDownloadComplete).
#include "DataFixture.h"

#include "logger/Tarsenix.h"

#include <vector>

struct ChannelSpec {
    BYTE SensorType = 1;
    std::vector<float> Values = {4.0f, 4.5f, 5.0f};
    std::vector<PlotGapStruct> Gaps;
};

struct DownloadSpec {
    std::string Comment = "Freezer";
    DWORD SerialNumber = 1234;
    CPreciseTime Start{2008, 3, 5, 10, 0, 0};
    WORD Interval = 600;
    double Firmware = 10.0;
    BYTE CradleId = 1;
    std::vector<ChannelSpec> Channels = {ChannelSpec()};
};

class DownloadProgram : public DataProgram {
protected:
    // The engine on that line, opened as detection leaves it: the search is over and the
    // settings name the port. FALSE when the line cannot be opened.
    bool OpenLine(int com)
    {
        CTarsenix& engine = Engine();
        if (engine.DetectionActive())
            engine.CancelDetection();
        Doc().Settings.ComPort = com;
        CEngineInternals::Detection(engine).SetCurrentPort(com);
        return CEngineInternals::Port(engine).SetOpen(TRUE) != FALSE;
    }

    // The engine's records after a decoded download of that recording.
    void FillDownload(const DownloadSpec& spec)
    {
        CTarsenix& engine = Engine();
        LoggerStatusInfo& status = CEngineInternals::Records(engine).Logger();
        status.Comment = spec.Comment;
        status.SerialNumber = spec.SerialNumber;
        status.Interval = spec.Interval;
        status.FirmwareVersion = spec.Firmware;
        status.ChannelCount = static_cast<BYTE>(spec.Channels.size());
        CEngineInternals::Records(engine).Cradle().CradleId = spec.CradleId;
        CSampleMemory& memory = CEngineInternals::Memory(engine);
        memory.ClearChannels();
        memory.ChannelCount = static_cast<BYTE>(spec.Channels.size());
        memory.ChannelsAllocated = spec.Channels.empty() ? 0 : 1;
        memory.DownloadStartTime = spec.Start;
        for (std::size_t i = 0; i < spec.Channels.size() && i < 4; ++i) {
            const ChannelSpec& channel = spec.Channels[i];
            status.ChannelSensorTypes[i] = channel.SensorType;
            std::vector<float> times;
            for (std::size_t k = 0; k < channel.Values.size(); ++k)
                times.push_back(static_cast<float>(k));
            memory.Channels[i].Times = times;
            memory.Channels[i].Values = channel.Values;
            memory.Channels[i].Gaps = channel.Gaps;
        }
    }

    // The engine reports the download complete (0 a logger download, 1 a daily download),
    // with the samples of damaged packets it filled in as gaps.
    void Download(const DownloadSpec& spec, int kind = 0, DWORD gapSamples = 0)
    {
        FillDownload(spec);
        DownloadCompleteInfo download =
            CEngineInternals::DownloadComplete(Engine(), static_cast<WPARAM>(kind), gapSamples);
        Doc().OnDownloadComplete(download);
    }

    static std::vector<float> ValuesOf(const CDataTreeBranch* plot)
    {
        return plot && plot->Values ? *plot->Values : std::vector<float>();
    }
    static std::vector<float> TimesOf(const CDataTreeBranch* plot)
    {
        return plot && plot->Times ? *plot->Times : std::vector<float>();
    }
};
