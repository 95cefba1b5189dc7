// The downloads of the protocol engine: the parser's packet entry points handed to the
// sample memory, the daily-download collector and the cradle logs, the download life cycle
// the dispatcher and the timers drive, and the host side those components report through.
#include "logger/Tarsenix.h"

#include "platform/Prompts.h"
#include "storage/Settings.h"

#include <algorithm>

namespace {

// Entries of the summary log while no settings are known (the settings' own default).
constexpr UINT SUMMARY_LOG_ENTRIES_WITHOUT_SETTINGS = 16000;

} // namespace

// ---------------------------------------------------------------- the downloads' host

void CTarsenix::DownloadHostAdapter::FetchProgress(WPARAM action, LPARAM value)
{
    Engine.Window.Notify(WM_FETCH_PROGRESS, action, value);
}

void CTarsenix::DownloadHostAdapter::ChannelsAllocated() { Engine.Window.Notify(WM_CHANNELS_ALLOCATED); }

void CTarsenix::DownloadHostAdapter::DownloadComplete(WPARAM kind, DWORD gapSamples)
{
    // The event hands the channels over: the document takes their arrays.
    DownloadCompleteInfo download = Engine.MakeDownloadComplete(kind, gapSamples);
    Engine.Window.Notify(WM_DOWNLOAD_COMPLETE, kind, reinterpret_cast<LPARAM>(&download));
}

void CTarsenix::DownloadHostAdapter::ShowDownloadMessage(const std::string& text) { ShowMessage(text, MSG_TYPE_OK); }

void CTarsenix::DownloadHostAdapter::CancelInLogger() { Engine.CancelDownload(); }

void CTarsenix::DownloadHostAdapter::StopWatchdog() { Engine.Window.Stop(TIMER_DOWNLOAD_WATCHDOG); }

void CTarsenix::DownloadHostAdapter::ResetReceiver()
{
    Engine.Parser.EnterHunt();
}

void CTarsenix::DownloadHostAdapter::StopDailyPoll() { Engine.Window.Stop(TIMER_DAILY_DOWNLOAD_POLL); }

// ---------------------------------------------------------------- what the document reads

BOOL CTarsenix::GetChannelInfo(short channel, ChannelInfo& out, BOOL daily)
{
    return Memory.GetChannelInfo(MakeStatusContext(), channel, out, daily);
}

DownloadCompleteInfo CTarsenix::MakeDownloadComplete(WPARAM kind, DWORD gapSamples)
{
    DownloadCompleteInfo download;
    download.Kind = kind;
    download.GapSamples = gapSamples;
    download.StartTime = GetStartTime();
    download.Interval = GetInterval();
    const BOOL daily = kind == DOWNLOAD_KIND_DAILY ? TRUE : FALSE;
    const int count = std::min<int>(GetChannelCount(), SAMPLE_MEMORY_CHANNELS);
    for (int i = 0; i < count; ++i) {
        ChannelInfo channel;
        if (GetChannelInfo(static_cast<short>(i), channel, daily))
            download.Channels.emplace_back(std::move(channel));
        else
            download.Channels.emplace_back(std::nullopt);
    }
    download.Logger = Records.Logger();
    download.Cradle = Records.Cradle();
    return download;
}

CPreciseTime CTarsenix::GetStartTime() const { return Memory.GetStartTime(); }

BYTE CTarsenix::GetChannelCount() const { return Memory.GetChannelCount(); }

WORD CTarsenix::GetInterval() const { return CSampleMemory::GetInterval(Records.Logger()); }

void CTarsenix::ClearChannels()
{
    Memory.ClearChannels();
}

// ---------------------------------------------------------------- cradle logs

void CTarsenix::StopCradleLogging() { Logs.StopLogging(); }

void CTarsenix::WriteCradleLog(short cradleId, const std::string& text)
{
    Parser.Deliver(FrameEntry::CradleLog, reinterpret_cast<const BYTE*>(text.data()), text.size());
    const UINT maxEntries = EngineSettings ? static_cast<UINT>(EngineSettings->SummaryLogMaxEntries) : SUMMARY_LOG_ENTRIES_WITHOUT_SETTINGS;
    Logs.WriteCradleLog(cradleId, text, maxEntries);
}

// ---------------------------------------------------------------- the download life cycle

void CTarsenix::BeginDownload()
{
    Memory.BeginDownload();
    Window.Arm(TIMER_DOWNLOAD_WATCHDOG);
}

void CTarsenix::OnDownloadWatchdogTimer()
{
    // Ends a silent download: the memory kills the timer, closes the progress window and
    // puts the parser back to its hunt through the host.
    Memory.OnWatchdogTick();
}

void CTarsenix::StartDailyDownloadPoll()
{
    Daily.Start(MakeStatusContext());
    Window.Arm(TIMER_DAILY_DOWNLOAD_POLL);
}

void CTarsenix::OnDailyDownloadTimer()
{
    Daily.OnPollTick(MakeStatusContext());
}

// ---------------------------------------------------------------- packets from the parser

void CTarsenix::OnDownloadPacket(const BYTE* packet, std::size_t size)
{
    Memory.OnDownloadPacket(MakeStatusContext(), std::span<const BYTE>(packet, size));
}

void CTarsenix::OnDownloadPacketLegacy(int startSum, const BYTE* packet, std::size_t size)
{
    Memory.OnDownloadPacketLegacy(MakeStatusContext(), static_cast<DWORD>(startSum),
                                        std::span<const BYTE>(packet, size), Records.Found().WirelessUnit);
}

void CTarsenix::OnBrisolaneDownloadPacket(const BYTE* packet, std::size_t size)
{
    Memory.OnBrisolaneDownloadPacket(MakeStatusContext(), std::span<const BYTE>(packet, size));
}

void CTarsenix::OnDailyDownloadPacket(int preset, const BYTE* packet, std::size_t size, BOOL flush)
{
    const StatusContext ctx = MakeStatusContext();
    if (flush) {
        Daily.Finish(ctx);
        return;
    }
    Daily.OnPacket(ctx, static_cast<DWORD>(preset), std::span<const BYTE>(packet, size));
}
