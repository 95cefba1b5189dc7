#include "logger/Tarsenix.h"

#include "core/CommonHelpers.h"
#include "logger/CommView.h"
#include "logger/LoggerPackets.h"
#include "platform/Prompts.h"
#include "platform/SerialDevice.h"

#include <algorithm>

namespace {

constexpr UINT SERIAL_POLL_MS = 20;
constexpr UINT DETECTION_MS = 250;
constexpr UINT COMMAND_DISPATCH_MS = 400;
constexpr UINT DOWNLOAD_WATCHDOG_MS = 300;
constexpr UINT DAILY_DOWNLOAD_POLL_MS = 4000;
constexpr UINT MODEM_MS = 250;

constexpr int HIGHEST_PORT = 254;

} // namespace

// ---------------------------------------------------------------- construction

CTarsenix::CTarsenix()
{
    EnumerateSerialPorts(ExcludedPorts, ListedPorts);
    ResetLoggerStatus();
    ResetCradleStatus();
    LoadSensorCalibration();
    SerialPort.LineReset = [this] { ResetReceiveSide(); };
}

CTarsenix::~CTarsenix()
{
    // The port outlives the rest of the engine; its last close must not reach the ring.
    SerialPort.LineReset = nullptr;
    // The timers live on the view; they must not tick into an engine that is gone.
    if (NotifyWnd) {
        for (const TimerEntry& timer : EngineTimers())
            StopTimer(timer.Id);
        if (NotifyWnd->Logger == this)
            NotifyWnd->Logger = nullptr;
        NotifyWnd = nullptr;
    }
}

// ---------------------------------------------------------------- timers and notifications

const std::array<CTarsenix::TimerEntry, 7>& CTarsenix::EngineTimers()
{
    static const std::array<TimerEntry, 7> table = {{
        {TIMER_SERIAL_POLL, SERIAL_POLL_MS, &CTarsenix::SerialPollRunning, &CTarsenix::OnSerialPollTimer},
        {TIMER_DETECTION, DETECTION_MS, &CTarsenix::DetectionTimerRunning, &CTarsenix::OnDetectionTimer},
        {TIMER_COMMAND_DISPATCH, COMMAND_DISPATCH_MS, &CTarsenix::DispatcherRunning, &CTarsenix::OnCommandTimer},
        {TIMER_DOWNLOAD_WATCHDOG, DOWNLOAD_WATCHDOG_MS, &CTarsenix::WatchdogRunning,
         &CTarsenix::OnDownloadWatchdogTimer},
        {TIMER_DAILY_DOWNLOAD_POLL, DAILY_DOWNLOAD_POLL_MS, &CTarsenix::DailyPollRunning,
         &CTarsenix::OnDailyDownloadTimer},
        {TIMER_MODEM_DIAL, MODEM_MS, &CTarsenix::ModemTimerRunning, &CTarsenix::OnModemTimer},
        {TIMER_MODEM_HANGUP, MODEM_MS, &CTarsenix::HangUpTimerRunning, &CTarsenix::OnModemHangUpTimer},
    }};
    return table;
}

namespace {

const CTarsenix::TimerEntry* FindTimer(UINT id)
{
    for (const CTarsenix::TimerEntry& timer : CTarsenix::EngineTimers()) {
        if (timer.Id == id)
            return &timer;
    }
    return nullptr;
}

} // namespace

BOOL CTarsenix::IsEngineTimer(UINT id)
{
    return FindTimer(id) ? TRUE : FALSE;
}

void CTarsenix::SetNotifyWnd(CCommView* view)
{
    if (view == NotifyWnd) {
        if (view)
            view->Logger = this;
        return;
    }
    if (NotifyWnd) {
        for (const TimerEntry& timer : EngineTimers())
            StopTimer(timer.Id);
        if (NotifyWnd->Logger == this)
            NotifyWnd->Logger = nullptr;
    }
    NotifyWnd = view;
    if (view)
        view->Logger = this;
}

void CTarsenix::OnNotifyWndDestroyed(CCommView* view)
{
    if (!view || view != NotifyWnd)
        return;
    NotifyWnd = nullptr;
    for (const TimerEntry& timer : EngineTimers())
        this->*(timer.Running) = 0;
}

BOOL CTarsenix::ArmTimer(UINT id)
{
    const TimerEntry* timer = FindTimer(id);
    if (!timer)
        return FALSE;
    if (this->*(timer->Running))
        return TRUE;
    if (!NotifyWnd || !NotifyWnd->SetTimer(id, timer->PeriodMs)) {
        ShowMessage(SET_TIMER_FAILED_MESSAGE);
        return FALSE;
    }
    this->*(timer->Running) = 1;
    return TRUE;
}

void CTarsenix::RestartTimer(UINT id)
{
    const TimerEntry* timer = FindTimer(id);
    if (!timer || !(this->*(timer->Running)) || !NotifyWnd)
        return;
    if (!NotifyWnd->SetTimer(id, timer->PeriodMs)) {
        // The old timer is gone with the failed re-arm.
        this->*(timer->Running) = 0;
        ShowMessage(SET_TIMER_FAILED_MESSAGE);
    }
}

void CTarsenix::StopTimer(UINT id)
{
    const TimerEntry* timer = FindTimer(id);
    if (!timer || !(this->*(timer->Running)))
        return;
    if (NotifyWnd)
        NotifyWnd->KillTimer(id);
    this->*(timer->Running) = 0;
}

void CTarsenix::OnTimer(UINT id)
{
    const TimerEntry* timer = FindTimer(id);
    if (!timer)
        return;
    ++TimerTicks[id];
    (this->*(timer->Tick))();
}

LRESULT CTarsenix::Notify(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return NotifyWnd ? NotifyWnd->SendMessage(msg, wParam, lParam) : 0;
}

// ---------------------------------------------------------------- transport

BOOL CTarsenix::IsPortAvailable(WORD nPort, const std::vector<int>* present)
{
    if (nPort > HIGHEST_PORT)
        return FALSE;
    if (ExcludedPorts[nPort] && !ListedPorts[nPort])
        return FALSE;
    // Only ports with a device behind them are tried: opening a phantom node can hang.
    std::vector<int> asked;
    if (!present) {
        asked = SerialDevices().PresentPorts();
        present = &asked;
    }
    if (std::find(present->begin(), present->end(), static_cast<int>(nPort)) == present->end())
        return FALSE;
    std::string error;
    std::unique_ptr<ISerialDevice> probe = SerialDevices().Open(nPort, BAUD_DEFAULT, &error);
    return probe ? TRUE : FALSE;
}

void CTarsenix::WriteBytes(const std::vector<BYTE>& packet)
{
    if (!SerialPort.IsOpen())
        return;
    // The port takes 16-bit counts; longer packets go in pieces.
    std::size_t done = 0;
    while (done < packet.size()) {
        const WORD chunk = static_cast<WORD>(std::min<std::size_t>(packet.size() - done, 0xFFFF));
        const WORD written = SerialPort.Write(packet.data() + done, chunk);
        if (written < chunk)
            return;  // the device did not take it all within its bound
        done += written;
    }
}

void CTarsenix::WriteString(const std::string& packet)
{
    WriteBytes(std::vector<BYTE>(packet.begin(), packet.end()));
}

int CTarsenix::Checksum(const std::vector<BYTE>& packet)
{
    return ::Checksum(std::span<const BYTE>(packet.data(), packet.size()));
}

// ---------------------------------------------------------------- what cuts a ring read

bool CTarsenix::MainDeviceFound() const
{
    return Records.Found().Tarsenix || Records.Found().Cradle || Records.Found().Receiver || Records.Found().WirelessUnit;
}

bool CTarsenix::SmallLoggerHeaderCounts() const
{
    return Records.Found().Brisolane || DetectionState == DETECTION_SMALL_LOGGER_PROBE;
}

// ---------------------------------------------------------------- records

void CTarsenix::ResetLoggerStatus()
{
    Records.ResetLogger();
}

void CTarsenix::ResetCradleStatus()
{
    Records.ResetCradle();
}

void CTarsenix::ClearChannels()
{
    SampleMemory.ClearChannels();
}

void CTarsenix::HexDump(std::string& out, const BYTE* bytes, int count)
{
    out = (bytes && count > 0) ? ::HexDump(std::span<const BYTE>(bytes, static_cast<std::size_t>(count))) : std::string();
}

void CTarsenix::OnDeviceGone()
{
    SerialPort.Close();
    Records.Found().Connected = 0;
}

int CTarsenix::DownloadPacketLength() const
{
    // Packet number (two bytes from firmware 10.0, else one), the data (75 bytes when
    // relayed by the receiver, else 256) and the checksum.
    const int numberBytes = Records.Logger().FirmwareVersion >= 10.0 ? 2 : 1;
    const int dataBytes = Records.Found().Receiver ? RELAYED_DOWNLOAD_DATA_BYTES : DOWNLOAD_DATA_BYTES;
    return numberBytes + dataBytes + 1;
}

int CTarsenix::BrisolanePacketLength() const
{
    // Packet number, 240 data bytes from firmware 2.0 (else 225), checksum.
    return 1 + (Records.Logger().FirmwareVersion >= 2.0 ? BRISOLANE_DATA_BYTES : BRISOLANE_OLD_DATA_BYTES) + 1;
}
