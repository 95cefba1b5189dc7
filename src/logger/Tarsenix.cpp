#include "logger/Tarsenix.h"

#include "core/CommonHelpers.h"
#include "logger/CommView.h"
#include "storage/Settings.h"

// ---------------------------------------------------------------- construction

CTarsenix::CTarsenix()
{
    LoadSensorCalibration();
    Port.LineReset = [this] { ResetReceiveSide(); };
}

CTarsenix::~CTarsenix()
{
    // The port outlives the rest of the engine; its last close must not reach the ring.
    Port.LineReset = nullptr;
    // The timers live on the view; they must not tick into an engine that is gone.
    if (CCommView* view = Window.Window()) {
        Window.StopAll();
        if (view->Logger == this)
            view->Logger = nullptr;
        Window.SetWindow(nullptr);
    }
}

void CTarsenix::SetSettings(CSettings* settings)
{
    EngineSettings = settings;
    Port.Settings = settings;
}

void CTarsenix::ClosePort()
{
    if (Port.IsOpen())
        Port.SetOpen(FALSE);
}

// ---------------------------------------------------------------- timers and notifications

void CTarsenix::SetNotifyWnd(CCommView* view)
{
    CCommView* const old = Window.Window();
    if (view == old) {
        if (view)
            view->Logger = this;
        return;
    }
    Window.SetWindow(view);
    if (old && old->Logger == this)
        old->Logger = nullptr;
    if (view)
        view->Logger = this;
}

void CTarsenix::OnNotifyWndDestroyed(CCommView* view)
{
    if (!view || view != Window.Window())
        return;
    Window.WindowGone();
}

void CTarsenix::OnTimer(UINT id)
{
    if (!CEngineWindow::IsEngineTimer(id))
        return;
    Window.CountTick(id);
    switch (id) {
    case TIMER_SERIAL_POLL: OnSerialPollTimer(); break;
    case TIMER_DETECTION: Detection.OnDetectionTimer(); break;
    case TIMER_COMMAND_DISPATCH: Dispatcher.OnCommandTimer(); break;
    case TIMER_DOWNLOAD_WATCHDOG: OnDownloadWatchdogTimer(); break;
    case TIMER_DAILY_DOWNLOAD_POLL: OnDailyDownloadTimer(); break;
    case TIMER_MODEM_DIAL: Modem.OnModemTimer(); break;
    case TIMER_MODEM_HANGUP: Modem.OnModemHangUpTimer(); break;
    default: break;
    }
}

// ---------------------------------------------------------------- transport

void CTarsenix::WriteString(const std::string& packet)
{
    WriteBytes(std::vector<BYTE>(packet.begin(), packet.end()));
}

int CTarsenix::Checksum(const std::vector<BYTE>& packet)
{
    return ::Checksum(std::span<const BYTE>(packet.data(), packet.size()));
}

void CTarsenix::HexDump(std::string& out, const BYTE* bytes, int count)
{
    out = (bytes && count > 0) ? ::HexDump(std::span<const BYTE>(bytes, static_cast<std::size_t>(count))) : std::string();
}

void CTarsenix::PortRemoved()
{
    Port.Close();
    Records.Found().Connected = 0;
}

// ---------------------------------------------------------------- what cuts a ring read

bool CTarsenix::MainDeviceFound() const
{
    const FoundDevices& found = Records.Found();
    return found.Tarsenix || found.Cradle || found.Receiver || found.WirelessUnit;
}

bool CTarsenix::SmallLoggerHeaderCounts() const
{
    return Records.Found().Brisolane || Detection.DetectionState() == DetectionStep::SmallLoggerProbe;
}

// ---------------------------------------------------------------- packet lengths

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
