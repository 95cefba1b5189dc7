// The downloads of the protocol engine: the parser's packet entry points handed to the
// sample memory, the daily-download collector and the cradle logs, the download life cycle
// the dispatcher and the timers drive, and the host side those components report through.
#include "logger/Tarsenix.h"

#include "platform/Prompts.h"
#include "storage/Settings.h"

namespace {

// Entries of the summary log while no settings are known (the settings' own default).
constexpr UINT SUMMARY_LOG_ENTRIES_WITHOUT_SETTINGS = 16000;

} // namespace

// ---------------------------------------------------------------- the downloads' host

void CTarsenix::DownloadHostAdapter::FetchProgress(WPARAM action, LPARAM value)
{
    Engine.Notify(WM_FETCH_PROGRESS, action, value);
}

void CTarsenix::DownloadHostAdapter::ChannelsAllocated() { Engine.Notify(WM_CHANNELS_ALLOCATED); }

void CTarsenix::DownloadHostAdapter::DownloadComplete(WPARAM kind, DWORD gapSamples)
{
    Engine.Notify(WM_DOWNLOAD_COMPLETE, kind, static_cast<LPARAM>(gapSamples));
}

void CTarsenix::DownloadHostAdapter::ShowDownloadMessage(const std::string& text) { ShowMessage(text, MSG_TYPE_OK); }

void CTarsenix::DownloadHostAdapter::CancelInLogger() { Engine.CancelDownload(); }

void CTarsenix::DownloadHostAdapter::StopWatchdog() { Engine.StopTimer(TIMER_DOWNLOAD_WATCHDOG); }

void CTarsenix::DownloadHostAdapter::ResetReceiver()
{
    Engine.Parser.EnterHunt();
}

void CTarsenix::DownloadHostAdapter::StopDailyPoll() { Engine.StopTimer(TIMER_DAILY_DOWNLOAD_POLL); }

// ---------------------------------------------------------------- what the document reads

BOOL CTarsenix::GetChannelInfo(short channel, ChannelInfo& out, BOOL daily)
{
    return SampleMemory.GetChannelInfo(MakeStatusContext(), channel, out, daily);
}

CPreciseTime CTarsenix::GetStartTime() const { return SampleMemory.GetStartTime(); }

BYTE CTarsenix::GetChannelCount() const { return SampleMemory.GetChannelCount(); }

WORD CTarsenix::GetInterval() const { return CSampleMemory::GetInterval(Records.Logger()); }

// ---------------------------------------------------------------- cradle logs

void CTarsenix::StopCradleLogging() { CradleLogs.StopLogging(); }

void CTarsenix::WriteCradleLog(short cradleId, const std::string& text)
{
    Parser.Deliver(ENTRY_CRADLE_LOG, reinterpret_cast<const BYTE*>(text.data()), text.size());
    const UINT maxEntries = Settings ? static_cast<UINT>(Settings->SummaryLogMaxEntries) : SUMMARY_LOG_ENTRIES_WITHOUT_SETTINGS;
    CradleLogs.WriteCradleLog(cradleId, text, maxEntries);
}

// ---------------------------------------------------------------- the download life cycle

void CTarsenix::BeginDownload()
{
    SampleMemory.BeginDownload();
    ArmTimer(TIMER_DOWNLOAD_WATCHDOG);
}

void CTarsenix::OnDownloadWatchdogTimer()
{
    // Ends a silent download: the memory kills the timer, closes the progress window and
    // puts the parser back to its hunt through the host.
    SampleMemory.OnWatchdogTick();
}

void CTarsenix::StartDailyDownloadPoll()
{
    DailyDownload.Start(MakeStatusContext());
    ArmTimer(TIMER_DAILY_DOWNLOAD_POLL);
}

void CTarsenix::OnDailyDownloadTimer()
{
    DailyDownload.OnPollTick(MakeStatusContext());
}

// ---------------------------------------------------------------- packets from the parser

void CTarsenix::OnDownloadPacket(const BYTE* packet, std::size_t size)
{
    SampleMemory.OnDownloadPacket(MakeStatusContext(), std::span<const BYTE>(packet, size));
}

void CTarsenix::OnDownloadPacketLegacy(int startSum, const BYTE* packet, std::size_t size)
{
    SampleMemory.OnDownloadPacketLegacy(MakeStatusContext(), static_cast<DWORD>(startSum),
                                        std::span<const BYTE>(packet, size), Records.Found().WirelessUnit);
}

void CTarsenix::OnBrisolaneDownloadPacket(const BYTE* packet, std::size_t size)
{
    SampleMemory.OnBrisolaneDownloadPacket(MakeStatusContext(), std::span<const BYTE>(packet, size));
}

void CTarsenix::OnDailyDownloadPacket(int preset, const BYTE* packet, std::size_t size, BOOL flush)
{
    const StatusContext ctx = MakeStatusContext();
    if (flush) {
        DailyDownload.Finish(ctx);
        return;
    }
    DailyDownload.OnPacket(ctx, static_cast<DWORD>(preset), std::span<const BYTE>(packet, size));
}
