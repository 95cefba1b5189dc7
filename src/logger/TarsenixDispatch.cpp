// The command queue and its dispatcher, the download watchdog, the start of the daily-
// download poll, and the command operations that fill the queue.
//
// The dispatcher sends the head of the queue once per tick of TIMER_COMMAND_DISPATCH (the
// first tick runs at once when a list starts): up to nine tries 400 ms apart, until the
// reply handling sets CommandReceived for it; on the tenth tick it gives the command up.
#include "logger/Tarsenix.h"

#include "core/CommonHelpers.h"
#include "logger/CommView.h"
#include "logger/LoggerPackets.h"
#include "logger/LoggerStatus.h"
#include "logger/SampleConversion.h"
#include "logger/SetupPackets.h"
#include "logger/StatusContext.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "storage/Settings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr BYTE MAX_TRIES = 10;                 // tries 1-9 send, the tenth gives up
constexpr UINT STOP_SETTLE_MS = 1000;          // the logger's pause after it stopped

constexpr const char* TEXT_READY = "Ready";
constexpr const char* TEXT_COMPLETED = "Completed...";
constexpr const char* TEXT_NOT_COMPLETED = "Not completed...";
constexpr const char* TEXT_STOPPED = "Logger was stopped successfully.";
constexpr const char* TEXT_RESTORE_REFUSED =
    "Acknowledgment of default humidity calibration values was not accepted.\nTry to send again.";

// Built anew for each packet, so a firmware version learned from a status reply early in a list
// already shapes the packets after it.
PacketContext MakePacketContext(const CTarsenix& engine)
{
    PacketContext context;
    context.FirmwareVersion = engine.LoggerStatus.FirmwareVersion;
    context.Connected = engine.Connected != 0;
    context.BrisolaneFound = engine.BrisolaneFound != 0;
    context.CradleModel = engine.CradleStatus.CradleModel;
    return context;
}

// A status context over the engine's records, for the conversions and the alarm-level
// bookkeeping of a sent command. The small-logger fields they do not read are local.
struct EngineStatusScope {
    BYTE NoDailyData = 0;
    BrisolaneBreakpointTable Table;
    WORD MemorySize = 0;
    std::string SerialText;
    IStatusDecodeHost Host;
    // Ctx is initialised from the members above it. Members are initialised in the order of their
    // declaration, so it must stay last.
    StatusContext Ctx;

    explicit EngineStatusScope(CTarsenix& engine)
        : Table(BrisolaneFirstTable()),
          Ctx{engine.LoggerStatus, engine.CradleStatus, engine.WirelessStatus, engine.ReceiverFound,
              engine.BrisolaneFound, NoDailyData, engine.CalibrationInfo, Table, MemorySize, SerialText,
              engine.Settings, &engine.SensorsDefinition, Host}
    {
    }
};

CommandParametersStruct MakeCommand(BYTE code)
{
    CommandParametersStruct record;
    record.CommandCode = code;
    return record;
}

// The integer part of value when it lies in [0, limit]; nothing otherwise (NaN included).
std::optional<DWORD> CheckedTruncate(double value, double limit)
{
    // The test is written as a negated range because every comparison with NaN is false. The limit
    // is applied before truncation: 65535.0 passes a limit of 0xFFFF, while 65535.7 is refused.
    if (!(value >= 0.0 && value <= limit))
        return std::nullopt;
    return static_cast<DWORD>(std::trunc(value));
}

} // namespace

// ---------------------------------------------------------------- status bar

void CTarsenix::ShowStatusBar(const std::string& text)
{
    // The counter goes up on every call, even when the text is the same as before.
    StatusBarText = text;
    ++StatusBarChanges;
}

// ---------------------------------------------------------------- starting a list

BOOL CTarsenix::SendCommandList(BOOL bKeepCopy)
{
    // Without a port nothing is started and the queue is left as it is.
    if (!EnsurePortOpen())
        return FALSE;
    // These resets also happen when a list is already running: its head then counts as a first try
    // again, with all that SendHeadTry does on a first try.
    CommandReceived = 0;
    Tries = 0;
    StatusText.clear();
    if (bKeepCopy) {
        // The copy is taken before the dispatcher begins to remove records, because
        // ResendLastCommandList needs the whole list.
        LastCommandList = CommandQueue;
        Notify(WM_COMMAND_PROGRESS, STATUS_DLG_OPEN);
        // The fifth record decides the look of the status window: a table string there means the
        // list from SetTables, anything else a set-up. Lists of up to four records send neither
        // mode.
        if (CommandQueue.size() > 4) {
            const WPARAM mode =
                CommandQueue[4].CommandCode == CMD_SET_TABLE_STRING ? STATUS_DLG_MESSAGE_ONLY : STATUS_DLG_SETUP_STEPS;
            Notify(WM_COMMAND_PROGRESS, mode);
        }
    }
    // ListFailed decides the final text. StepFailed leaves out failures of Get Status, so
    // ListFailed can be set back to it once the logger answers. LastStepFailed tells about the
    // latest step alone.
    ListFailed = 0;
    StepFailed = 0;
    LastStepFailed = 0;
    return RunDispatcher();
}

BOOL CTarsenix::ResendLastCommandList()
{
    // The copy replaces whatever is still queued. Passing TRUE stores it again, so a list can be
    // sent again more than once.
    CommandQueue = LastCommandList;
    return SendCommandList(TRUE);
}

BOOL CTarsenix::RunDispatcher()
{
    if (DispatcherRunning)
        return TRUE;   // the running timer takes the new records
    // This first tick runs before the timer is armed. A list that ends within it therefore meets
    // DispatcherRunning still 0 in EndCommandList and FinishCommandList.
    OnCommandTimer();
    return ArmTimer(TIMER_COMMAND_DISPATCH);
}

void CTarsenix::ResumeDispatcher()
{
    DispatchWaitingForLine = 0;
    // The next try comes a full period after the packet has left.
    if (!StopWaitPending)
        RestartTimer(TIMER_COMMAND_DISPATCH);
}

// With start FALSE the record is just appended, so that several commands can be gathered and
// started together. A dispatcher that is already running takes it in its turn.
void CTarsenix::Enqueue(const CommandParametersStruct& record, BOOL start)
{
    CommandQueue.push_back(record);
    if (start)
        SendCommandList(FALSE);
}

// ---------------------------------------------------------------- the dispatcher tick

void CTarsenix::OnCommandTimer()
{
    if (StopWaitPending) {
        // The second after an acknowledged Stop is over: the list ends now.
        StopWaitPending = 0;
        // This has to come first: it stops the timer. With the dispatcher still marked as running,
        // RunDispatcher would return without starting the new list.
        FinishCommandList();
        if (!CommandQueue.empty())
            SendCommandList(FALSE);   // commands queued during the wait
        return;
    }

    // A tick that comes here is not counted as a try.
    if (SerialPort.OutputWaiting()) {
        // The last packet has not left yet: a try counts from the moment it has.
        DispatchWaitingForLine = 1;
        return;
    }
    DispatchWaitingForLine = 0;

    // The counter stops at 255, since a wrap to 0 would turn a later try into a first one.
    if (Tries < 0xFF)
        ++Tries;
    // A confirmation that belongs to another command than the head must not complete the head
    // unsent. If the head is Run and a late reply to Stop sets the flag, it is dropped here. Two
    // commands with the same code in a row cannot be told apart by this test.
    if (CommandReceived && !CommandQueue.empty() && LastSentCommandCode != CommandQueue.front().CommandCode) {
        CommandReceived = 0;
        TraceLog("CommandReceived = false !!!!!!!!");
    }

    if (Tries < MAX_TRIES && !CommandReceived) {
        // After a wake-up as the last command the queue is empty and Tries is 0. Nine ticks then
        // return here and the tenth ends the list.
        if (CommandQueue.empty())
            return;
        // SendHeadTry works on this copy because some commands remove themselves from the queue
        // while they are being sent.
        CurrentCommand = CommandQueue.front();
        LastSentCommandCode = CurrentCommand.CommandCode;
        TraceLog("CommandCode = " + std::to_string(LastSentCommandCode));
        SendHeadTry();
        StatusText += ".";
        ShowStatusBar(StatusText);
        Notify(WM_COMMAND_PROGRESS, STATUS_DLG_SHOW_STATUS);
        return;
    }

    if (CommandQueue.empty()) {
        EndCommandList(FALSE);
        return;
    }

    const BYTE head = CommandQueue.front().CommandCode;
    const bool acknowledged = CommandReceived != 0;
    // Firmware 2.0 gets no failure for an unconfirmed comment: it is still sent on all nine tries,
    // and the tenth tick counts it as done.
    const bool done = acknowledged || (LastSentCommandCode == CMD_SET_COMMENT && LoggerStatus.FirmwareVersion == 2.0);
    if (done) {
        if (LoggerStatus.FirmwareVersion >= 10.0 && head == CMD_SET_SENSORS_AND_INTERVAL) {
            // The combined set-up of that firmware covers these steps of the status window.
            for (BYTE step : {CMD_SET_SENSORS_AND_INTERVAL, CMD_SET_ALARM_LEVELS, CMD_SET_COMMENT, CMD_SET_CELSIUS,
                              CMD_RUN})
                Notify(WM_COMMAND_PROGRESS, STATUS_DLG_STEP_DONE, step);
        } else {
            Notify(WM_COMMAND_PROGRESS, STATUS_DLG_STEP_DONE, head);
        }
        LastStepFailed = 0;
    } else {
        Notify(WM_COMMAND_PROGRESS, STATUS_DLG_STEP_FAILED, head);
        LastStepFailed = 1;
        // Two silent commands are not failures: a search for a cradle that gets no answer, and a
        // Get Status with a wake-up right behind it, where the wake-up is the next remedy.
        const bool wakeUpFollows = CommandQueue.size() > 1 && CommandQueue[1].CommandCode == CMD_WAKE_UP;
        if (LastSentCommandCode != CMD_LOOK_FOR_CRADLE && !(LastSentCommandCode == CMD_GET_STATUS && wakeUpFollows))
            MarkStepFailed(LastSentCommandCode);
    }

    TraceLog("LastSentCommandCode = " + std::to_string(LastSentCommandCode));
    TraceLog("     -     CommandCode = " + std::to_string(head));
    // From here on the front of the queue is the next command; the code of the finished one is in
    // head and LastSentCommandCode.
    CommandQueue.erase(CommandQueue.begin());

    if (acknowledged && !CommandQueue.empty() && LastSentCommandCode == CMD_GET_STATUS) {
        // The logger answered: a failure of the wake-up preamble no longer counts (a real
        // failure earlier in the list still does), and it is awake.
        ListFailed = StepFailed;
        CurrentCommand = CommandQueue.front();
        if (CommandQueue.front().CommandCode == CMD_WAKE_UP)
            CommandQueue.erase(CommandQueue.begin());
    }

    if (!CommandQueue.empty()) {
        // The next command is not sent in this tick. It gets its first try on the following one,
        // with the counter going from 0 to 1.
        Tries = 0;
        CommandReceived = 0;
        TraceLog("CommandReceived = false");
        return;
    }
    // Only a Stop that was confirmed leads to the settling pause; one given up after its tries
    // ends the list directly.
    EndCommandList(acknowledged && LastSentCommandCode == CMD_STOP ? TRUE : FALSE);
}

// A failed Get Status marks the list but not the step, so a later answer to Get Status can take
// the mark back. Any other failed command stays recorded until the next list starts.
void CTarsenix::MarkStepFailed(BYTE code)
{
    ListFailed = 1;
    if (code != CMD_GET_STATUS)
        StepFailed = 1;
}

// Sends one try of CurrentCommand. Most commands stay at the head and wait for their reply; the
// two wake-ups expect none and are removed as soon as they are sent.
void CTarsenix::SendHeadTry()
{
    const CommandParametersStruct& record = CurrentCommand;
    const BYTE code = record.CommandCode;
    const bool firstTry = Tries == 1;

    if (firstTry) {
        // The text may be null for a code, and StatusText then keeps what it had. Later tries do
        // not set it again, so the dots added by OnCommandTimer build up behind it.
        const char* text = GetCommandStatusText(code, LoggerStatus.BrisolaneMode != 0);
        if (code == CMD_SET_TABLE_STRING)
            StatusText = FormatTableStringStatus(record.AckIndex);
        else if (code == CMD_CANCEL_DOWNLOAD)
            StatusText = LoggerStatus.FirmwareVersion < 6.0 ? text : StatusText;
        else if (text)
            StatusText = text;
    }

    switch (code) {
    case CMD_GET_STATUS:
        // A small logger that stays silent for two tries gets a wake-up at the stop rate on the
        // third. The fourth restores the normal rate before asking again, and tries 5 to 9 keep
        // it.
        if (BrisolaneFound && Tries == 3) {
            SerialPort.SetBaudRate(BAUD_SMALL_LOGGER_STOP);
            WriteBytes(BuildWakeUpCommandPacket());
            return;
        }
        if (BrisolaneFound && Tries == 4)
            SerialPort.SetBaudRate(BAUD_SMALL_LOGGER);
        WriteCommandPacket(record);
        return;
    case CMD_STOP:
        // The first try just shows the text. The packet goes out from the second try on, so at
        // most eight times.
        if (!firstTry)
            WriteCommandPacket(record);
        return;
    case CMD_DOWNLOAD:
        // The preparation is done once; repeated tries send the packet alone.
        if (firstTry)
            BeginDownload();
        WriteCommandPacket(record);
        return;
    case CMD_RESTORE_DEFAULT_RH_CALIBRATION:
        if (firstTry)
            ListFailed = StepFailed;   // only this step's outcome may add to the list's
        WriteCommandPacket(record);
        return;
    case CMD_SET_TABLE_STRING:
        WriteCommandPacket(record);
        // The reply window is appended to, so it gets the full text once and then a single dot for
        // each further try.
        ReplyText = firstTry ? StatusText : std::string(".");
        Notify(WM_COMMAND_PROGRESS, STATUS_DLG_APPEND_REPLY);
        return;
    case CMD_WAKE_UP:
        StatusText = GetCommandStatusText(CMD_WAKE_UP);
        ShowStatusBar(StatusText);
        Notify(WM_COMMAND_PROGRESS, STATUS_DLG_SHOW_STATUS);
        WriteBytes(LoggerWakeUpBytes);
        // OnCommandTimer has counted this send as a try; going back to 0 lets the next command
        // begin with its first.
        Tries = 0;
        CommandQueue.erase(CommandQueue.begin());
        return;
    case CMD_CRADLE_WAKE_UP:
        WriteBytes(CradleWakeUpBytes);
        Tries = 0;
        CommandQueue.erase(CommandQueue.begin());
        return;
    case CMD_LOOK_FOR_CRADLE:
        // With the search for receivers and cradles turned off, the command is dropped unsent and
        // does not count as failed. Without a settings object it is sent.
        if (Settings && Settings->SearchReceiverAndCradle == 0) {
            Tries = 0;
            CommandQueue.erase(CommandQueue.begin());
            return;
        }
        WriteCommandPacket(record);
        return;
    default:
        WriteCommandPacket(record);
        return;
    }
}

void CTarsenix::WriteCommandPacket(const CommandParametersStruct& record)
{
    const PacketContext context = MakePacketContext(*this);
    CommandPacket packet = BuildCommandPacket(record, context);
    // Set-up commands need the current logger status for their packet, so the first builder passes
    // them on to the second one.
    if (packet.Status == PacketStatus::SetupPacket)
        packet = BuildSetupCommandPacket(record, context, LoggerStatus);
    if (packet.Status != PacketStatus::Ready)
        return;   // nothing written: the command stays unconfirmed and is tried again

    const BYTE code = record.CommandCode;
    if (code == CMD_STOP) {
        // A download in progress ends here; the parser waits for a header again.
        EnterHunt();
        SampleMemory.DownloadDone = 1;
    }
    if (OpensCalibrationProgress(code))
        Notify(WM_FETCH_PROGRESS, FETCH_PROGRESS_OPEN | FETCH_PROGRESS_CALIBRATION, 100);
    if (code == CMD_SET_ALARM_LEVELS) {
        // The levels are recorded just before the packet is written, so the record is in place
        // when the reply comes. This runs again on each repeated try.
        EngineStatusScope scope(*this);
        RecordSentAlarmLevels(scope.Ctx, record, context);
    }
    WriteBytes(packet.Bytes);
}

// ---------------------------------------------------------------- end of a list

void CTarsenix::EndCommandList(BOOL acknowledgedStop)
{
    // The pause needs the running dispatcher timer and a window to own it. Without them, or if the
    // timer cannot be set, the list ends at once.
    if (acknowledgedStop && DispatcherRunning && NotifyWnd) {
        // The logger needs a second after it stopped; the dispatcher waits for it on its
        // own timer and ends the list on the next tick.
        ShowStatusBar(TEXT_STOPPED);
        if (NotifyWnd->SetTimer(TIMER_COMMAND_DISPATCH, STOP_SETTLE_MS)) {
            StopWaitPending = 1;
            return;
        }
    }
    FinishCommandList();
}

void CTarsenix::FinishCommandList()
{
    StatusText = TEXT_READY;
    ShowStatusBar(StatusText);
    // On the very first tick of a list the timer is not armed yet. The status bar is set, but the
    // results for the status window and the stopping of the timer are skipped.
    if (!DispatcherRunning)
        return;
    StatusText = ListFailed ? TEXT_NOT_COMPLETED : TEXT_COMPLETED;
    Notify(WM_COMMAND_PROGRESS, STATUS_DLG_SHOW_STATUS);
    Notify(WM_COMMAND_PROGRESS, STATUS_DLG_ENABLE_RESEND);
    Notify(WM_COMMAND_PROGRESS, STATUS_DLG_ENABLE_CLOSE);
    StopTimer(TIMER_COMMAND_DISPATCH);
    // The message appears when the restore itself was the last step and failed. It comes after the
    // timer has been stopped, so no dispatcher tick runs while it is open.
    if (ListFailed && LastStepFailed && LastSentCommandCode == CMD_RESTORE_DEFAULT_RH_CALIBRATION)
        ShowMessage(TEXT_RESTORE_REFUSED, MSG_TYPE_OK);
}

// ---------------------------------------------------------------- command operations

void CTarsenix::Download()
{
    CommandParametersStruct record = MakeCommand(CMD_DOWNLOAD);
    record.Time = CPreciseTime(2002, 6, 17, 16, 58, 0);
    record.Text.clear();
    Enqueue(record, TRUE);
}

void CTarsenix::Stop(BOOL bStart)
{
    Enqueue(MakeCommand(CMD_STOP), bStart);
}

void CTarsenix::WakeUp(BOOL bStart)
{
    Enqueue(MakeCommand(CMD_WAKE_UP), bStart);
}

void CTarsenix::Run(BOOL bStart)
{
    // The choice is made when the command is queued. A status reply that arrives later in the same
    // list does not change it.
    const bool cyclic = LoggerStatus.FirmwareVersion >= 10.0 && LoggerStatus.CyclicMode;
    Enqueue(MakeCommand(cyclic ? CMD_CYCLIC_RUN : CMD_RUN), bStart);
}

void CTarsenix::SetSerialNumber(DWORD serial)
{
    CommandParametersStruct record = MakeCommand(CMD_SET_SERIAL_NUMBER);
    record.SerialNumber = serial;
    Enqueue(record, TRUE);
}

void CTarsenix::SetFahrenheit()
{
    Enqueue(MakeCommand(CMD_SET_FAHRENHEIT), TRUE);
}

void CTarsenix::SetCelsius()
{
    Enqueue(MakeCommand(CMD_SET_CELSIUS), TRUE);
}

void CTarsenix::ResetDailyDownload()
{
    Enqueue(MakeCommand(CMD_RESET_DAILY_DOWNLOAD), TRUE);
}

void CTarsenix::RestoreDefaultRHCalibration(BOOL bStart)
{
    Enqueue(MakeCommand(CMD_RESTORE_DEFAULT_RH_CALIBRATION), bStart);
}

void CTarsenix::CancelDownload()
{
    // From firmware 6.0 on nothing is queued and the sample memory is left alone here.
    if (LoggerStatus.FirmwareVersion >= 6.0)
        return;
    SampleMemory.CancelDownload();
    // The download is over: a Download still being tried goes, or the start below would
    // make its next try a first one again and begin a new download.
    if (!CommandQueue.empty() && CommandQueue.front().CommandCode == CMD_DOWNLOAD)
        CommandQueue.erase(CommandQueue.begin());
    Enqueue(MakeCommand(CMD_CANCEL_DOWNLOAD), TRUE);
}

void CTarsenix::CancelDownloadByUser()
{
    CancelDownload();
    // This runs for every firmware, including those for which CancelDownload returned without
    // doing anything.
    SampleMemory.CancelByUser();
}

// Takes two humidity readings and the two values they should have, and queues the command for
// them. FALSE means that nothing was queued. Up to firmware 6.0 the bytes go out as given; later
// firmware gets the factors of a new line through the two points.
BOOL CTarsenix::SetRHCalibration(WORD a1, WORD a2, WORD a3, WORD a4, BOOL bStart)
{
    const double firmware = LoggerStatus.FirmwareVersion;
    if (firmware < 6.0) {
        // The older logger takes the four readings themselves, one byte each.
        if (a1 > 0xFF || a2 > 0xFF || a3 > 0xFF || a4 > 0xFF)
            return FALSE;
        CommandParametersStruct record = MakeCommand(CMD_SET_RH_CALIBRATION);
        record.RHCalibration[0] = static_cast<BYTE>(a1);
        record.RHCalibration[1] = static_cast<BYTE>(a2);
        record.RHCalibration[2] = static_cast<BYTE>(a3);
        record.RHCalibration[3] = static_cast<BYTE>(a4);
        Enqueue(record, bStart);
        return TRUE;
    }

    EngineStatusScope scope(*this);
    const double h1 = ::ConvertRawToValue(scope.Ctx, 2, static_cast<short>(a1), RAW_READING);
    const double h2 = ::ConvertRawToValue(scope.Ctx, 2, static_cast<short>(a2), RAW_READING);
    const double t1 = ::ConvertRawToValue(scope.Ctx, 2, static_cast<short>(a3), RAW_READING);
    const double t2 = ::ConvertRawToValue(scope.Ctx, 2, static_cast<short>(a4), RAW_READING);
    const double fa = static_cast<double>(LoggerStatus.HumidityFactoryAltA);
    const double fb = static_cast<double>(LoggerStatus.HumidityFactoryAltB);
    // Two equal readings leave the line through them undefined; a zero factor divides by 0.
    if (h1 == h2 || fa == 0.0)
        return FALSE;

    double factorA = 0.0;
    double factorB = 0.0;
    if (firmware < 10.0) {
        // The factory factors are undone to get back to the uncorrected readings. With fa = 10000
        // and fb = 50000, values of 20 and 80 give 7.5 and 15.
        const double r1 = (1250.0 * h1 + fb) / fa;
        const double r2 = (1250.0 * h2 + fb) / fa;
        if (r2 == r1)
            return FALSE;
        // The integer part of the exact quotient: a result the arithmetic leaves a hair
        // below a whole number (10249.999999 for 10250) is that whole number.
        auto wholePart = [](double v) { return std::trunc(v + std::copysign(1e-9 * std::max(1.0, std::fabs(v)), v)); };
        // A new line is laid through the two points. For readings 7.5 and 15 and wanted values 20
        // and 83, A is 1250 * 63 / 7.5 = 10500 and B is 1250 * (622.5 - 300) / 7.5 = 53750. Wanted
        // values of 20 and 80 give back the factory factors.
        factorA = wholePart(1250.0 * (t2 - t1) / (r2 - r1));
        factorB = wholePart(1250.0 * (t2 * r1 - t1 * r2) / (r2 - r1));
    } else {
        // The same calculation with A scaled by 10000 and B by 1250. With fa = 10000 and fb =
        // 5000, values of 20 and 80 become 24 and 84; if they are also the wanted values, the
        // result is 10000 and 5000 again.
        const double a = fa / 10000.0;
        const double b = fb / 1250.0;
        const double p1 = (h1 + b) / a;
        const double p2 = (h2 + b) / a;
        if (p2 == p1)
            return FALSE;
        // Adding 0.5 rounds a positive factor to the nearest whole number, where the branch above
        // keeps its whole part.
        factorA = std::trunc(10000.0 * (t2 - t1) / (p2 - p1) + 0.5);
        factorB = std::trunc(1250.0 * (p1 * t2 - p2 * t1) / (p2 - p1) + 0.5);
    }
    // The packet carries A in two bytes and B in three.
    const std::optional<DWORD> encodedA = CheckedTruncate(factorA, 0xFFFF);
    const std::optional<DWORD> encodedB = CheckedTruncate(factorB, 0xFFFFFF);
    // A factor that is negative or too wide is refused, since cutting it to the packet's bytes
    // would send a different calibration.
    if (!encodedA || !encodedB)
        return FALSE;

    CommandParametersStruct record = MakeCommand(CMD_SET_RH_CALIBRATION_LEGACY);
    record.HumidityFactorA = *encodedA;
    record.HumidityFactorB = *encodedB;
    Enqueue(record, bStart);
    return TRUE;
}

// Takes finished factors and queues them as they are. The caller has to keep A within two bytes
// and B within three.
void CTarsenix::SetRHCalibrationLegacy(DWORD a, DWORD b, BOOL bStart)
{
    CommandParametersStruct record = MakeCommand(CMD_SET_RH_CALIBRATION_LEGACY);
    record.HumidityFactorA = a;
    record.HumidityFactorB = b;
    Enqueue(record, bStart);
}

void CTarsenix::SetTables()
{
    // The records are appended first and started once. Starting each one separately would reset
    // the tries of the head every time.
    for (BYTE index = 0; index < TABLE_STRING_COUNT; ++index) {
        CommandParametersStruct record = MakeCommand(CMD_SET_TABLE_STRING);
        record.AckIndex = index;
        CommandQueue.push_back(record);
    }
    SendCommandList(TRUE);
}

void CTarsenix::RepeaterReceiverSetup(BYTE unit, BOOL celsius, BOOL beeperOn, BOOL transmissionsOn)
{
    const bool newerUnit = WirelessStatus.FirmwareVersion > 2.2;
    // The low bits are cleared and the rest is kept as the unit last reported it: three bits for
    // newer units, two for older ones. Reported flags of 0x47 become 0x40 on a newer unit.
    BYTE flags = static_cast<BYTE>(WirelessStatus.Flags & (newerUnit ? 0xF8 : 0xFC));
    if (!celsius)
        flags |= UNIT_FLAG_FAHRENHEIT;
    if (!beeperOn)
        flags |= UNIT_FLAG_BEEPER_OFF;
    // An older unit has no such setting, and the argument is ignored for it.
    if (newerUnit && !transmissionsOn)
        flags |= UNIT_FLAG_TRANSMISSIONS_OFF;
    CommandParametersStruct record = MakeCommand(CMD_REPEATER_RECEIVER_SETUP);
    record.UnitId = unit;
    record.UnitFlags = flags;
    Enqueue(record, TRUE);
}

BOOL CTarsenix::ExternalSensorSetup(const std::string& name, const std::string& unit, double offset, double scale,
                                    BYTE iconMask, BYTE baseType, WORD rawLow, WORD rawHigh,
                                    const std::string& openText, const std::string& closeText, BOOL flag5,
                                    BOOL flag6, BOOL bStart)
{
    if (!std::isfinite(offset) || !std::isfinite(scale))
        return FALSE;
    // The decimal shift that keeps the full-range value (883 counts) within the digits sent.
    const double range = std::fabs((883.0 * scale + offset) - offset);
    // A small range gets more decimals. For a scale of 0.05 the range is 44.15, so the shift is
    // 100; the scale is then sent as 5000 and an offset of -2.5 as 250000.
    double shift = 1.0;
    if (range + 0.5 < 10.0)
        shift = 1000.0;
    else if (range + 0.5 < 100.0)
        shift = 100.0;
    else if (range + 0.5 < 1000.0)
        shift = 10.0;

    const std::optional<DWORD> offsetDigits = CheckedTruncate(std::fabs(offset * 1000.0 * shift) + 0.5, 0xFFFFFF);
    const std::optional<DWORD> scaleDigits = CheckedTruncate(std::fabs(scale * 1000.0 * shift) + 0.5, 0xFFFF);
    // The limits are the three and two bytes that the packet has for the numbers. A scale of 70
    // gets no shift and would need 70000, so it is refused.
    if (!offsetDigits || !scaleDigits)
        return FALSE;

    CommandParametersStruct record = MakeCommand(CMD_EXTERNAL_SENSOR_SETUP);
    record.ExternalName = name;
    record.ExternalUnit = unit;
    record.IconMask = iconMask;
    record.BaseType = baseType;
    record.RawLow = rawLow;
    record.RawHigh = rawHigh;
    record.OpenText = openText;
    record.CloseText = closeText;
    // Highest byte first: 250000 is 0x03D090 and is stored as 03, D0, 90.
    record.OffsetDigits[0] = static_cast<BYTE>(*offsetDigits >> 16);
    record.OffsetDigits[1] = static_cast<BYTE>(*offsetDigits >> 8);
    record.OffsetDigits[2] = static_cast<BYTE>(*offsetDigits);
    record.ScaleDigits[0] = static_cast<BYTE>(*scaleDigits >> 8);
    record.ScaleDigits[1] = static_cast<BYTE>(*scaleDigits);
    // Calculated back from the digits, so the record holds the rounded amount that is sent. It has
    // no sign; that is carried by the flags below.
    record.Offset = static_cast<double>(*offsetDigits) / shift / 1000.0;
    record.Scale = static_cast<double>(*scaleDigits) / shift / 1000.0;
    BYTE flags = 0;
    // The comparisons are exact because shift holds one of four assigned constants. A shift of 1
    // sets no flag.
    if (shift == 10.0)
        flags |= EXTERNAL_FLAG_SHIFT_10;
    else if (shift == 100.0)
        flags |= EXTERNAL_FLAG_SHIFT_100;
    else if (shift == 1000.0)
        flags |= EXTERNAL_FLAG_SHIFT_1000;
    if (offset < 0.0)
        flags |= EXTERNAL_FLAG_OFFSET_NEGATIVE;
    if (scale < 0.0)
        flags |= EXTERNAL_FLAG_SCALE_NEGATIVE;
    if (flag5)
        flags |= EXTERNAL_FLAG_5;
    if (flag6)
        flags |= EXTERNAL_FLAG_6;
    record.ExternalFlags = flags;

    CommandQueue.push_back(record);
    // The cradle gets the same definition under its own command code. Both records are queued
    // before the start, so they run as one list.
    if (CradleFound) {
        CommandParametersStruct cradle = record;
        cradle.CommandCode = CMD_CRADLE_EXTERNAL_SENSOR_SETUP;
        CommandQueue.push_back(cradle);
    }
    if (bStart)
        SendCommandList(FALSE);
    return TRUE;
}

void CTarsenix::IRPrintSetup(BYTE enabled, BYTE interval)
{
    CommandParametersStruct record = MakeCommand(CMD_IR_PRINT_SETUP);
    record.IRPrintEnabled = enabled;
    record.IRPrintInterval = interval;
    Enqueue(record, TRUE);
}

void CTarsenix::CalibrateInternalTemperature(BYTE gain, BYTE offset)
{
    CommandParametersStruct record = MakeCommand(CMD_CALIBRATE_INTERNAL_TEMPERATURE);
    record.InternalGain = gain;
    record.InternalOffset = offset;
    Enqueue(record, TRUE);
}

void CTarsenix::CalibrateExternalTemperature(BYTE gain, BYTE offset)
{
    CommandParametersStruct record = MakeCommand(CMD_CALIBRATE_EXTERNAL_TEMPERATURE);
    record.ExternalGain = gain;
    record.ExternalOffset = offset;
    Enqueue(record, TRUE);
}

void CTarsenix::SetRHCalibrationLow(BYTE gain, BYTE offset)
{
    CommandParametersStruct record = MakeCommand(CMD_SET_RH_CALIBRATION_LOW);
    record.HumidityGain = gain;
    record.HumidityOffset = offset;
    Enqueue(record, TRUE);
}

// The record has the same two fields as for the low point; the command code alone tells the logger
// which point is meant.
void CTarsenix::SetRHCalibrationHigh(BYTE gain, BYTE offset)
{
    CommandParametersStruct record = MakeCommand(CMD_SET_RH_CALIBRATION_HIGH);
    record.HumidityGain = gain;
    record.HumidityOffset = offset;
    Enqueue(record, TRUE);
}

void CTarsenix::SetSerialNumberEx(DWORD serial, BYTE memoryCode)
{
    CommandParametersStruct record = MakeCommand(CMD_SET_SERIAL_NUMBER_EX);
    record.SerialNumber = serial;
    record.MemoryCode = memoryCode;
    Enqueue(record, TRUE);
}

void CTarsenix::SetTestMode()
{
    Enqueue(MakeCommand(CMD_SET_TEST_MODE), TRUE);
}

// ---------------------------------------------------------------- append only

void CTarsenix::AddCradleWakeUp()
{
    // Like the other append-only operations, this starts nothing: the caller gathers the list and
    // then calls SendCommandList.
    CommandQueue.push_back(MakeCradleWakeUpCommand());
}

void CTarsenix::AddLookForCradle()
{
    CommandQueue.push_back(MakeLookForCradleCommand());
}

void CTarsenix::AddGetStatus()
{
    CommandQueue.push_back(MakeGetStatusCommand());
}

void CTarsenix::AddDailyDownloadTime(BYTE hour, BYTE minute)
{
    CommandQueue.push_back(MakeDailyDownloadTimeCommand(hour, minute));
}

void CTarsenix::AddSetCradleId(BYTE id)
{
    CommandQueue.push_back(MakeSetCradleIdCommand(id));
}

void CTarsenix::AddSetCradleComment(const std::string& comment)
{
    CommandQueue.push_back(MakeSetCradleCommentCommand(comment));
}

BOOL CTarsenix::AddSetTemperatureOffset(double offset)
{
    std::optional<CommandParametersStruct> record = MakeSetTemperatureOffsetCommand(offset);
    // An offset that cannot be turned into a command leaves the queue unchanged, and the caller
    // learns it from FALSE.
    if (!record)
        return FALSE;
    CommandQueue.push_back(*record);
    return TRUE;
}
