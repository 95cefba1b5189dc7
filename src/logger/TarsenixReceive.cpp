// The receive side of the protocol engine: the 20 ms serial poll that moves what the port
// holds into the receive ring, and what each frame the parser (FrameParser.h) hands over
// does to the engine: its records, the found flags, detection, the dispatcher's
// acknowledgement and the notifications.
#include "logger/Tarsenix.h"

#include "logger/LoggerPackets.h"
#include "logger/LoggerStatus.h"
#include "platform/Clock.h"
#include "storage/Settings.h"

#include <algorithm>
#include <exception>
#include <optional>

using namespace command_codes;

namespace {

// Device types are compared by their low four bits, so 0x15 and 0x25 both count as type 5.
BYTE LowNibble(BYTE b) { return static_cast<BYTE>(b & 0x0F); }

} // namespace

// ---------------------------------------------------------------- poll

void CTarsenix::OnSerialPollTimer()
{
    // Frame handling runs inside this try as well, through ParseAvailable below, so a
    // std::exception thrown while a frame is decoded ends this tick with a report and does not
    // leave the timer handler.
    try {
        if (!Port.IsOpen())
            return;
        // Output is pumped before the waiting-for-line test below, so output that empties on this
        // tick can release the dispatcher on the same tick.
        Port.PumpOutput();
        if (Port.IsGone()) {
            PortRemoved();
            return;
        }
        if (Dispatcher.DispatchWaitingForLine() && !Port.OutputWaiting())
            Dispatcher.OnLineFree();
        const int waiting = Port.BytesWaiting();
        // A negative count is treated as a removed port, the same as IsGone.
        if (waiting < 0) {
            PortRemoved();
            return;
        }
        if (waiting > 0) {
            Parser.MarkReceived(CPreciseTime::GetCurrentTime());
            // Take only what the ring has room for; the rest waits in the driver, so unread
            // bytes are never overwritten.
            CReceiveRing& ring = Parser.Ring();
            int wanted = std::min(waiting, RECEIVE_RING_CAPACITY - ring.BytesAvailable());
            // A second round is needed when FreeSpace returns less than was asked for. With 100
            // bytes wanted and a first span of 30, the loop reads 30, then asks for the other 70.
            while (wanted > 0) {
                const std::span<BYTE> room = ring.FreeSpace(wanted);
                const int contiguous = static_cast<int>(room.size());
                // Without this exit a full ring would loop for ever: a read of 0 bytes leaves
                // wanted unchanged and also passes the short-read test below.
                if (contiguous == 0)
                    break;
                const WORD got = Port.Read(room.data(), static_cast<WORD>(contiguous));
                // Tested before Commit, so nothing from a read that lost the port enters the ring.
                if (Port.IsGone()) {
                    PortRemoved();
                    return;
                }
                ring.Commit(got);
                wanted -= got;
                // A short read means the driver has no more to give for now; the next tick takes
                // what comes later.
                if (got < contiguous)
                    break;
            }
        }
        // Also when nothing new came: a ring that filled while a parse was held off must
        // not stall.
        Parser.ParseAvailable();
    } catch (const std::exception& e) {
        ReportReceiveException(e.what());
    }
}

// ---------------------------------------------------------------- what the framing reads

RingHeaders CTarsenix::FrameHostAdapter::HeadersThatCut() const
{
    return RingHeaders{Engine.MainDeviceFound(), Engine.SmallLoggerHeaderCounts()};
}

bool CTarsenix::FrameHostAdapter::CurrentDownloadForm() const
{
    // Firmware 10.0 itself already uses the current form; 9.9 still uses the legacy one.
    return Engine.Records.Logger().FirmwareVersion >= 10.0;
}

bool CTarsenix::FrameHostAdapter::DailyDownloadRunning() const
{
    return Engine.Window.Running(TIMER_DAILY_DOWNLOAD_POLL) != 0;
}

bool CTarsenix::FrameHostAdapter::ReceiverAnswered() const
{
    return Engine.Records.Found().Receiver != 0;
}

bool CTarsenix::FrameHostAdapter::ModemReplies() const
{
    return Engine.Modem.ModemMode() != 0;
}

BYTE CTarsenix::FrameHostAdapter::WirelessUnitFlag() const
{
    return Engine.Records.Found().WirelessUnit;
}

void CTarsenix::FrameHostAdapter::SetWirelessUnitFlag(BYTE flag)
{
    Engine.Records.Found().WirelessUnit = flag;
}

void CTarsenix::FrameHostAdapter::SetShortFormat(BYTE shortFormat)
{
    Engine.Records.Logger().ShortFormat = shortFormat;
}

// ---------------------------------------------------------------- logger frames

void CTarsenix::FrameHostAdapter::OnLoggerStatus(BYTE type, FrameEntry entry, std::span<const BYTE> body)
{
    // The type is stored before decoding and the notification goes out last, so whoever handles it
    // finds the type and the decoded status of the same frame.
    Engine.Records.Logger().LoggerType = type;
    if (entry == FrameEntry::LoggerStatus)
        Engine.DecodeLoggerStatus(body.data(), body.size());
    else
        Engine.DecodeLoggerStatusLong(body.data(), body.size());
    Engine.Window.Notify(WM_DEVICE_STATUS, 0, DEVICE_STATUS_LOGGER);
}

void CTarsenix::FrameHostAdapter::OnReceiverAnswer()
{
    Engine.Detection.SetDetectionState(DetectionStep::ReceiverFound);
}

void CTarsenix::FrameHostAdapter::OnDownloadAnnounced()
{
    // This status is the logger's answer to Download: without the acknowledgement the
    // dispatcher would send Download again while the memory is on its way.
    if (Engine.Dispatcher.CurrentCommand().CommandCode == CMD_DOWNLOAD) {
        // The echo check is called here directly and not through a frame of its own, so the call
        // is counted by hand to keep the parser's counters in step. OnLoggerAnswer and the cradle
        // and Brisolane answers do the same.
        Engine.Parser.CountCall(FrameEntry::LoggerEcho);
        Engine.CheckLoggerEcho();
    }
}

void CTarsenix::FrameHostAdapter::OnLoggerAnswer()
{
    Engine.Detection.SetDetectionState(DetectionStep::TarsenixFound);
    Engine.Parser.CountCall(FrameEntry::LoggerEcho);
    Engine.CheckLoggerEcho();
}

void CTarsenix::FrameHostAdapter::OnDownloadPacket(bool currentForm, int runningSum, std::span<const BYTE> packet)
{
    // The running sum matters to the legacy form alone; the current form is handed just the
    // packet.
    if (currentForm)
        Engine.OnDownloadPacket(packet.data(), packet.size());
    else
        Engine.OnDownloadPacketLegacy(runningSum, packet.data(), packet.size());
}

void CTarsenix::FrameHostAdapter::OnRealTimeReading(std::span<const BYTE> reading)
{
    Engine.DecodeRealTimeReading(reading.data(), reading.size());
}

void CTarsenix::FrameHostAdapter::OnAcknowledgement(BYTE acknowledgement)
{
    // Starts from "not received" and sets 1 on a match alone. An empty queue, a command with no
    // expected byte or a wrong sum therefore all leave the flag at 0.
    Engine.Dispatcher.SetCommandReceived(0);
    if (Engine.Dispatcher.CommandQueue().empty())
        return;
    // The logger answers a table string with the sum of what it took.
    const std::optional<BYTE> expected =
        GetTableStringAck(Engine.Records.Logger().FirmwareVersion, Engine.Dispatcher.CommandQueue().front().AckIndex);
    // The optional is tested first, so a command without an expected byte cannot be matched by an
    // acknowledgement of 0.
    if (expected && *expected == acknowledgement) {
        // The reply text is set before the two notifications, so it is in place when the dialog is
        // told to append it.
        Engine.Lines.SetReply("OK");
        Engine.Dispatcher.SetCommandReceived(1);
        Engine.Window.Notify(WM_COMMAND_PROGRESS, STATUS_DLG_APPEND_REPLY, 0);
        Engine.Window.Notify(WM_COMMAND_PROGRESS, STATUS_DLG_NEW_LINE, 0);
    }
}

// ---------------------------------------------------------------- cradle and wireless frames

void CTarsenix::FrameHostAdapter::OnCradleStatusRefused(std::span<const BYTE> body)
{
    // EngineSettings may be null. Without settings, or with the summary log off, the log text is
    // not even built.
    if (Engine.EngineSettings && Engine.EngineSettings->SummaryLogEnabled)
        Engine.WriteCradleLog(0, CCradleLogs::LogText(Clock().Now(), body));
}

// Stores the type and model, sets the flags that follow from the type, decodes the body and
// notifies. The low nibble then decides the rest: 2 is a cradle and also answers the pending
// command, 5 is a receiver whose status carries a reading, and 7 gets the receiver flags but no
// reading.
void CTarsenix::FrameHostAdapter::OnCradleStatus(BYTE type, BYTE model, FrameEntry entry, std::span<const BYTE> body)
{
    Engine.Records.Cradle().CradleType = type;
    Engine.Records.Cradle().CradleModel = model;
    if (LowNibble(type) == 5 || LowNibble(type) == 7) {
        Engine.Records.Found().Receiver = 1;
        Engine.Records.Logger().HumidityAvailable = 1;
    }
    if (entry == FrameEntry::CradleStatus)
        Engine.DecodeCradleStatus(body.data(), body.size());
    else
        Engine.DecodeCradleStatusLong(body.data(), body.size());
    Engine.Window.Notify(WM_DEVICE_STATUS, 0, DEVICE_STATUS_CRADLE);

    if (LowNibble(type) == 2) {
        Engine.Records.Found().Cradle = 1;
        Engine.Detection.SetDetectionState(DetectionStep::CradleFound);
        Engine.Parser.CountCall(FrameEntry::CradleEcho);
        Engine.CheckCradleEcho();
    } else if (LowNibble(type) == 5) {
        // The reading inside the status; a body too short to hold it gives none.
        const std::size_t size =
            Engine.Records.Logger().ShortFormat ? REALTIME_READING_SHORT_SIZE : REALTIME_READING_LONG_SIZE;
        // The offset is added to the size and not subtracted from body.size(), because that
        // unsigned subtraction would wrap to a huge number for a short body and let the read run
        // past its end.
        if (body.size() >= CRADLE_REALTIME_OFFSET + size) {
            // The reading did not arrive as a frame of its own, so the parser is told of it here
            // under its own entry; the else branch reports the missing one as dropped.
            Engine.Parser.Deliver(FrameEntry::RealTimeReading, body.data() + CRADLE_REALTIME_OFFSET, size);
            Engine.DecodeRealTimeReading(body.data() + CRADLE_REALTIME_OFFSET, size);
        } else {
            Engine.Parser.Drop(FrameEntry::RealTimeReading);
        }
    }
}

void CTarsenix::FrameHostAdapter::OnDailyPacket(std::span<const BYTE> packet)
{
    Engine.OnDailyDownloadPacket(DAILY_PACKET_PRESET, packet.data(), packet.size(), FALSE);
}

void CTarsenix::FrameHostAdapter::OnWirelessStatus(std::span<const BYTE> body)
{
    Engine.DecodeWirelessUnitStatus(body.data(), body.size());
    Engine.Detection.SetDetectionState(DetectionStep::WirelessFound);
    if (Engine.Dispatcher.LastSentCommandCode() == CMD_REPEATER_RECEIVER_SETUP) {
        // Status byte 2 is the unit id, byte 3 its flags.
        const CommandParametersStruct& sent = Engine.Dispatcher.CurrentCommand();
        // After a repeater or receiver set-up this status doubles as the reply. Both bytes must
        // match what was sent: the right unit id with other flags sets the flag to 0.
        Engine.Dispatcher.SetCommandReceived((body[2] == sent.UnitId && body[3] == sent.UnitFlags) ? 1 : 0);
    }
    Engine.Window.Notify(WM_DEVICE_STATUS, 0, DEVICE_STATUS_WIRELESS);
}

// ---------------------------------------------------------------- small-logger frames

void CTarsenix::FrameHostAdapter::OnBrisolaneStatus(BYTE type, std::span<const BYTE> body)
{
    Engine.Records.Logger().LoggerType = type;
    Engine.DecodeBrisolaneStatus(body.data(), body.size());
    Engine.Detection.SetDetectionState(DetectionStep::BrisolaneFound);
    Engine.Records.Found().Brisolane = 1;
    Engine.Window.Notify(WM_DEVICE_STATUS, 0, DEVICE_STATUS_LOGGER);
}

void CTarsenix::FrameHostAdapter::OnBrisolaneAnswer(BYTE kind)
{
    // Kind 2 alone moves detection. If the last command sent was Stop and the record already shows
    // the logger stopped, that settles the command and the echo check is skipped; every other case
    // goes on to the echo check.
    if (kind == 2) {
        Engine.Detection.SetDetectionState(DetectionStep::BrisolaneFound);
        if (Engine.Dispatcher.LastSentCommandCode() == CMD_STOP && Engine.Records.Logger().LoggingState == LOGGING_STOPPED) {
            Engine.Dispatcher.SetCommandReceived(1);  // the status shows the logger stopped
            return;
        }
    }
    Engine.Parser.CountCall(FrameEntry::LoggerEcho);
    Engine.CheckLoggerEcho();
}

void CTarsenix::FrameHostAdapter::OnBrisolanePacket(std::span<const BYTE> packet)
{
    Engine.OnBrisolaneDownloadPacket(packet.data(), packet.size());
}

// The port changes speed before detection moves to the probe step, so anything that step sends
// goes out at the new rate.
void CTarsenix::FrameHostAdapter::OnSmallLoggerSpeedRequest()
{
    // The small logger asks for the faster line.
    Engine.Port.SetBaudRate(BAUD_SMALL_LOGGER);
    Engine.Detection.SetDetectionState(DetectionStep::SmallLoggerProbe);
}
