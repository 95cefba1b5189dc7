#pragma once
// The logger protocol engine: one object, owned by the document, with no thread of its own.
// Everything runs when one of its operations is called or when one of its timers, armed on
// the hidden communication view, ticks (the view routes the engine's timer ids to OnTimer).
// It reports back by sending the program's own messages synchronously to that view.
//
// CTarsenix is the façade over its parts, each a class that owns its state:
//   CSerialPort          the one serial line (SerialPort.h)
//   CEngineWindow        the view of every timer and notification, the timer flags
//   CStatusLine          the status line, the status bar's line, the reply line
//   CStatusRecords       the status records, the calibration in use, the found flags
//   CFrameParser         the receive ring and the reply framing (its handlers are here)
//   CCommandDispatcher   the command queue and its dispatcher
//   CDeviceDetection     the port search and the probe sequence
//   CModemLink           the modem search, dial and hang-up
//   CSampleMemory, CDailyDownloadCollector, CCradleLogs   the downloads and the cradle logs
//   CSensorCalibration, CSensorsDefinition               the two stores it loads
// Other layers use the operations below and read through the const accessors, which are
// named after the members they read.
#include "logger/CommandDispatcher.h"
#include "logger/CommandParameters.h"
#include "logger/CradleLogs.h"
#include "logger/DailyDownload.h"
#include "logger/DeviceDetection.h"
#include "logger/DownloadComplete.h"
#include "logger/EngineMessages.h"
#include "logger/EngineWindow.h"
#include "logger/FrameParser.h"
#include "logger/ModemLink.h"
#include "logger/SampleConversion.h"
#include "logger/SampleMemory.h"
#include "logger/SerialPort.h"
#include "logger/StatusLine.h"
#include "logger/StatusRecords.h"
#include "logger/TarsenixStatus.h"
#include "core/PreciseTime.h"
#include "platform/Types.h"
#include "storage/SensorCalibration.h"
#include "storage/SensorsDefinition.h"
#include "storage/TarsenixSensorsCalibrationInfo.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

class CCommView;
class CSettings;

class CTarsenix : public IStatusDecodeHost {
public:
    CTarsenix();
    virtual ~CTarsenix();
    CTarsenix(const CTarsenix&) = delete;
    CTarsenix& operator=(const CTarsenix&) = delete;

    // ---- the settings, the stores, the line

    // The document's settings; stored (for the engine and its port) before the first search.
    void SetSettings(CSettings* settings);
    CSettings* Settings() const { return EngineSettings; }
    // The calibration store ("Calibration.inf") and the user-defined sensors ("Defined
    // Sensors.ds"), both loaded when the engine is built.
    const CSensorCalibration& SensorCalibration() const { return CalibrationStore; }
    const CSensorsDefinition& SensorsDefinition() const { return SensorStore; }
    // Start-up: the user sensors' scale and raw limits from their stored gain and offset.
    void RecomputeUserSensors() { SensorStore.RecomputeAll(); }
    // The calibration store's operations (SensorCalibration.h), for the calibration dialog:
    // a logger's record (an unknown logger's default record is added and saved), a record
    // stored (the caller saves a record it overwrote), a sensor type's row or its defaults.
    CTarsenixSensorsCalibrationInfo LoggerCalibration(int loggerId) { return CalibrationStore.GetLoggerCalibration(loggerId); }
    void SetLoggerCalibration(int loggerId, const CTarsenixSensorsCalibrationInfo& record)
    {
        CalibrationStore.SetLoggerCalibration(loggerId, record);
    }
    void SetSensorTypeCalibration(BYTE type, const SensorTypeCalibrationStruct& row);
    void SetSensorTypeDefaults(BYTE type) { CalibrationStore.SetSensorTypeDefaults(type); }
    void SaveSensorCalibration() { CalibrationStore.Save(); }
    // The user-sensor store's operations (SensorsDefinition.h), for the user-defined sensor
    // dialog; the sensor types the set-up offers are rebuilt by the caller.
    BYTE AddUserSensor(const std::string& name) { return SensorStore.AddSensor(name); }
    void SetUserSensor(WORD slot, const std::string& name, const std::string& unit, BYTE baseType, double baseValue1,
                       double baseValue2, double value1, double value2, const std::string& openText,
                       const std::string& closeText, BYTE iconIndex)
    {
        SensorStore.SetSensor(slot, name, unit, baseType, baseValue1, baseValue2, value1, value2, openText, closeText,
                              iconIndex);
    }
    void RemoveUserSensor(BYTE slot) { SensorStore.RemoveSensor(slot); }
    void SaveUserSensors() { SensorStore.Save(); }
    void ReloadUserSensors() { SensorStore.Load(); }
    const CSerialPort& SerialPort() const { return Port; }
    // Closes the port when it is open (the end of the program).
    void ClosePort();
    // The speed of the open line (and of the next open).
    void SetBaudRate(DWORD baud) { Port.SetBaudRate(baud); }

    // ---- the notification window and the timers (EngineWindow.h)

    CCommView* NotifyWnd() const { return Window.Window(); }
    // Makes view the window of every timer and notification. The engine's timers armed on
    // an earlier window are killed first.
    void SetNotifyWnd(CCommView* view);
    // The view is going away: its timers go with it.
    void OnNotifyWndDestroyed(CCommView* view);
    // The engine's timers: id and period.
    using TimerEntry = EngineTimerEntry;
    static const std::array<TimerEntry, CEngineWindow::TIMER_COUNT>& EngineTimers() { return CEngineWindow::Timers(); }
    static BOOL IsEngineTimer(UINT id) { return CEngineWindow::IsEngineTimer(id) ? TRUE : FALSE; }
    // Arms one of the engine's timers at its period unless its flag says it runs. When the
    // window refuses (or there is none) shows "SetTimer failed", leaves the flag cleared and
    // returns FALSE.
    BOOL ArmTimer(UINT id) { return Window.Arm(id); }
    // Kills it when its flag says it runs.
    void StopTimer(UINT id) { Window.Stop(id); }
    // A running timer starts its period again from now (nothing when it does not run).
    void RestartTimer(UINT id) { Window.Restart(id); }
    // One tick of an engine timer, routed here by the communication view.
    void OnTimer(UINT id);
    // SendMessage to the notification window; nothing while there is none.
    LRESULT Notify(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) { return Window.Notify(msg, wParam, lParam); }
    // The timer flags: set while the timer is armed, so that none is armed twice.
    BYTE SerialPollRunning() const { return Window.Running(TIMER_SERIAL_POLL) ? 1 : 0; }
    BYTE DetectionTimerRunning() const { return Window.Running(TIMER_DETECTION) ? 1 : 0; }
    BYTE DispatcherRunning() const { return Window.Running(TIMER_COMMAND_DISPATCH) ? 1 : 0; }
    BYTE WatchdogRunning() const { return Window.Running(TIMER_DOWNLOAD_WATCHDOG) ? 1 : 0; }
    // A daily download is being collected.
    BYTE DailyPollRunning() const { return Window.Running(TIMER_DAILY_DOWNLOAD_POLL) ? 1 : 0; }
    BYTE ModemTimerRunning() const { return Window.Running(TIMER_MODEM_DIAL) ? 1 : 0; }
    BYTE HangUpTimerRunning() const { return Window.Running(TIMER_MODEM_HANGUP) ? 1 : 0; }
    // Ticks handled, per timer id.
    DWORD TimerTicks(UINT id) const { return Window.Ticks(id); }

    // ---- transport

    // FALSE above 254 and for a port the port list excludes without listing it (neither
    // touches the system); FALSE for a port the port table does not show present; else
    // TRUE when the port can be opened (it is closed again at once).
    // present: the ports with a device behind them, when the caller has asked already.
    BOOL IsPortAvailable(WORD nPort, const std::vector<int>* present = nullptr)
    {
        return Detection.IsPortAvailable(nPort, present);
    }
    // Writes the bytes when the port is open; nothing otherwise.
    void WriteString(const std::string& packet);
    void WriteBytes(const std::vector<BYTE>& packet) { Port.WriteAll(packet); }
    // The sum of every byte, prefix included (callers append its low byte).
    static int Checksum(const std::vector<BYTE>& packet);
    // Two upper-case hexadecimal digits and a blank per byte.
    static void HexDump(std::string& out, const BYTE* bytes, int count);

    // ---- the receive side (FrameParser.h): the ring, the parser's state, its tallies

    const CReceiveRing& ReceiveRing() const { return Parser.Ring(); }
    ReceiveStep ReceiveState() const { return Parser.ReceiveState(); }
    WORD BytesNeeded() const { return Parser.BytesNeeded(); }
    bool Parsing() const { return Parser.Parsing(); }
    const CPreciseTime& LastReceiveTime() const { return Parser.LastReceiveTime(); }
    // Times the port was opened or closed: each drops the unread bytes and puts the parser
    // back to the hunt for a header (ResetReceiveSide).
    DWORD ReceiveResets() const { return Parser.ReceiveResets(); }
    void ResetReceiveSide() { Parser.ResetReceiveSide(); }
    // Frames delivered and dropped, per entry point.
    const FrameEntryTallies& FrameEntries() const { return Parser.FrameEntries(); }

    // The ring reads (ReceiveRing.h has their rules); a read that stops at a header sends
    // the parser back to the hunt.
    int RingBytesAvailable() const { return Parser.Ring().BytesAvailable(); }
    DWORD SkipRingBytes(int count) { return Parser.SkipRingBytes(count); }
    std::optional<std::vector<BYTE>> ReadRingBytes(int count, DWORD* sum) { return Parser.ReadRingBytes(count, sum); }
    BOOL ReadRingBytesInto(int count, std::span<BYTE> buffer, int* index, DWORD* sum)
    {
        return Parser.ReadRingBytesInto(count, buffer, index, sum);
    }
    BOOL MatchRingText(const std::string& text) { return Parser.MatchRingText(text); }

    // One tick of TIMER_SERIAL_POLL (TarsenixReceive.cpp): moves what the port holds (as
    // much as the ring has room for) into the ring, then parses.
    void OnSerialPollTimer();
    // Runs the parser (the modem reply parser in modem mode) when enough bytes wait and no
    // parse runs.
    void ParseAvailable() { Parser.ParseAvailable(); }
    // The frame parser: drains every complete frame in the ring.
    void ParseReceived() { Parser.ParseReceived(); }

    // ---- the records (StatusRecords.h)

    const LoggerStatusInfo& LoggerStatus() const { return Records.Logger(); }
    const CradleStatusInfo& CradleStatus() const { return Records.Cradle(); }
    const WirelessUnitStatusInfo& WirelessStatus() const { return Records.Wireless(); }
    // The calibration record of the connected logger.
    const CTarsenixSensorsCalibrationInfo& CalibrationInfo() const { return Records.Calibration(); }
    // The sensor types the set-up offers, ids and names side by side.
    BYTE SensorTypeCount() const { return Records.SensorTypes().SensorTypeCount; }
    const std::vector<BYTE>& SensorTypeIds() const { return Records.SensorTypes().SensorTypeIds; }
    const std::vector<std::string>& SensorTypeNames() const { return Records.SensorTypes().SensorTypeNames; }
    // The receiver holds no samples for a daily download.
    BYTE NoDailyData() const { return Records.NoDailyData(); }
    // What the small logger's status set: its table, the samples its memory holds, its
    // serial number as text.
    BrisolaneBreakpointTable BrisolaneTable() const { return Records.BrisolaneTable(); }
    WORD BrisolaneMemorySize() const { return Records.BrisolaneMemorySize(); }
    const std::string& BrisolaneSerialText() const { return Records.BrisolaneSerialText(); }

    // Which devices answered on the open port.
    BYTE TarsenixFound() const { return Records.Found().Tarsenix; }
    BYTE BrisolaneFound() const { return Records.Found().Brisolane; }
    BYTE CradleFound() const { return Records.Found().Cradle; }
    BYTE WirelessUnitFound() const { return Records.Found().WirelessUnit; }
    BYTE ReceiverFound() const { return Records.Found().Receiver; }
    BYTE Connected() const { return Records.Found().Connected; }
    // A logger operation starts: no device counts as found until it answers again.
    void ClearFoundDevices();
    // The logger is asked again (the receiver or cradle path gave way to the direct one).
    void ClearLoggerFound();
    // The logger answered the operation that asked for it.
    void MarkTarsenixFound() { Records.Found().Tarsenix = 1; }

    void ResetLoggerStatus() { Records.ResetLogger(); }
    void ResetCradleStatus() { Records.ResetCradle(); }
    // The sensor types the set-up offers, rebuilt for the connected logger (the free
    // BuildSensorTypeList of SampleConversion.h over the engine's records).
    void RebuildSensorTypeList();
    // The calibration record of the logger the status names, from the calibration store.
    void LoadSensorCalibration();

    // Sample conversion both ways with the connected logger's records (SampleConversion.h),
    // and the read-only context they use.
    ConversionContext Conversion() const;
    float ConvertRawToValue(BYTE sensorType, short raw, int flag) const;
    WORD ConvertValueToRaw(BYTE sensorType, double value) const;

    // ---- the status line, the status bar and the reply line (StatusLine.h)

    // The protocol's current status line: the detection and status windows show it, the
    // status bar takes it at every command try.
    const std::string& StatusText() const { return Lines.Text(); }
    void GetStatusText(std::string& out) const { out = Lines.Text(); }
    void SetStatusText(const std::string& text) { Lines.SetText(text); }
    void AppendStatusText(const std::string& text) { Lines.Append(text); }
    // The reply line the status window appends.
    const std::string& ReplyText() const { return Lines.Reply(); }
    // The main frame's status bar shows this line; the window layer reads it after each
    // WM_COMMAND_PROGRESS and at the end of a list ("Ready"). The count goes up with every
    // ShowStatusBar, so that the window layer sees a text shown again.
    const std::string& StatusBarText() const { return Lines.BarText(); }
    DWORD StatusBarChanges() const { return Lines.BarChanges(); }
    void ShowStatusBar(const std::string& text) { Lines.ShowBar(text); }

    // ---- the command queue and its dispatcher (CommandDispatcher.h), the command API
    // (TarsenixCommands.cpp)

    const std::vector<CommandParametersStruct>& CommandQueue() const { return Dispatcher.CommandQueue(); }
    const std::vector<CommandParametersStruct>& LastCommandList() const { return Dispatcher.LastCommandList(); }
    const CommandParametersStruct& CurrentCommand() const { return Dispatcher.CurrentCommand(); }
    BYTE CommandReceived() const { return Dispatcher.CommandReceived(); }
    BYTE LastSentCommandCode() const { return Dispatcher.LastSentCommandCode(); }
    BYTE Tries() const { return Dispatcher.Tries(); }
    BYTE ListFailed() const { return Dispatcher.ListFailed(); }
    bool StepFailed() const { return Dispatcher.StepFailed(); }
    bool LastStepFailed() const { return Dispatcher.LastStepFailed(); }
    bool StopWaitPending() const { return Dispatcher.StopWaitPending(); }
    bool DispatchWaitingForLine() const { return Dispatcher.DispatchWaitingForLine(); }

    // Starts the queue: the port made ready (FALSE, queue kept, when it vanished), the try
    // state cleared and, with bKeepCopy, the list kept for "Resend" and the status window
    // opened; then one tick at once and TIMER_COMMAND_DISPATCH armed, unless it runs.
    // FALSE also when the timer cannot be armed.
    BOOL SendCommandList(BOOL bKeepCopy) { return Dispatcher.SendCommandList(bKeepCopy); }
    // The status window's "Resend": the kept list is queued again and started.
    BOOL ResendLastCommandList() { return Dispatcher.ResendLastCommandList(); }
    // One tick of TIMER_COMMAND_DISPATCH.
    void OnCommandTimer() { Dispatcher.OnCommandTimer(); }

    // First try of Download: packets are accepted again and the watchdog runs.
    void BeginDownload();
    // A cradle offers a daily download: the logger's serial number and the start time are
    // taken, the collection starts over and TIMER_DAILY_DOWNLOAD_POLL runs.
    void StartDailyDownloadPoll() override;

    // Command operations: each appends its record(s); "start" ones then start the queue as
    // SendCommandList (FALSE) does, without the status window.
    void Download();
    void Stop(BOOL bStart);
    void WakeUp(BOOL bStart);
    void Run(BOOL bStart);                   // cyclic run from firmware 10 in cyclic mode
    void SetSerialNumber(DWORD serial);
    void SetFahrenheit();
    void SetCelsius();
    void ResetDailyDownload();
    void RestoreDefaultRHCalibration(BOOL bStart);
    // Below firmware 6.0: queues the cancel and marks the download aborted; later: nothing.
    void CancelDownload();
    // The user cancelled from the progress window: the cancel above, and the download is
    // done, so that the watchdog shows no "Download failed".
    void CancelDownloadByUser();
    // Two-point humidity calibration from four raw humidity words (the logger's two
    // readings, then the two reference values). FALSE, nothing queued, for equal readings,
    // a zero current factor, factors the packet cannot carry, or (below 6.0) a word that
    // is not a byte.
    BOOL SetRHCalibration(WORD a1, WORD a2, WORD a3, WORD a4, BOOL bStart);
    // TRUE when SetRHCalibration would queue its command for these words (nothing queued).
    BOOL CheckRHCalibration(WORD a1, WORD a2, WORD a3, WORD a4) const;
    void SetRHCalibrationLegacy(DWORD a, DWORD b, BOOL bStart);
    // The twelve table strings, started with the status window.
    void SetTables();
    void RepeaterReceiverSetup(BYTE unit, BOOL celsius, BOOL beeperOn, BOOL transmissionsOn);
    // FALSE, nothing queued, for an offset or scale that does not fit its field (or is not
    // a number).
    BOOL ExternalSensorSetup(const std::string& name, const std::string& unit, double offset, double scale,
                             BYTE iconMask, BYTE baseType, WORD rawLow, WORD rawHigh, const std::string& openText,
                             const std::string& closeText, BOOL flag5, BOOL flag6, BOOL bStart);
    void IRPrintSetup(BYTE enabled, BYTE interval);
    void CalibrateInternalTemperature(BYTE gain, BYTE offset);
    void CalibrateExternalTemperature(BYTE gain, BYTE offset);
    void SetRHCalibrationLow(BYTE gain, BYTE offset);
    void SetRHCalibrationHigh(BYTE gain, BYTE offset);
    void SetSerialNumberEx(DWORD serial, BYTE memoryCode);
    void SetTestMode();

    // Append only; the caller starts the list.
    void AddCommand(const CommandParametersStruct& record) { Dispatcher.Append(record); }
    void AddCradleWakeUp();
    void AddLookForCradle();
    void AddGetStatus();
    void AddDailyDownloadTime(BYTE hour, BYTE minute);
    void AddSetCradleId(BYTE id);
    void AddSetCradleComment(const std::string& comment);
    // FALSE, nothing queued, for an offset the hundredths pair cannot carry.
    BOOL AddSetTemperatureOffset(double offset);
    // The set-up dialog's choice (TarsenixSetup.cpp): the user-defined sensor slot of the
    // external input (0xFF: a built-in type) becomes the connected logger's; its status and
    // its calibration record take it, and the record is stored in the calibration store,
    // which is saved.
    void SetUserSensorSlot(BYTE slot);

    // The sensor byte of a set-up for the three channel types (0 when two external inputs
    // are chosen). With bSend, from firmware 10.0, the external-sensor definition the list
    // needs is queued as well; nothing is started (the set-up starts its whole list once).
    BYTE SetupExternalSensors(const BYTE types[3], BOOL bSend);
    // Queues the definition of a built-in external type (4, 6-14) from the sensor-type table,
    // without starting the dispatcher.
    void SetupBuiltInExternalSensor(BYTE type);

    // Requests written at once, outside the queue (TarsenixDocumentApi.cpp): Get status (the
    // next status is then checked as its echo), the probe and the cradle search (both only
    // while a device is connected), the two wake-up bursts and the small logger's wake-up
    // command.
    void SendGetStatus();
    void SendProbe();
    void SendLookForCradle();
    void SendCradleWakeUp();
    void SendLoggerWakeUp();
    void SendWakeUpCommand();
    // Queues a Get status and starts the queue without the status window.
    void RequestStatus();

    // ---- status decoding and the echo checks (TarsenixDecode.cpp)

    void DecodeLoggerStatus(const BYTE* body, std::size_t size);
    void DecodeLoggerStatusLong(const BYTE* body, std::size_t size);
    void DecodeWirelessUnitStatus(const BYTE* body, std::size_t size);
    // Three raw bytes (short format) or three raw words, high byte first.
    void DecodeRealTimeReading(const BYTE* reading, std::size_t size);
    void DecodeCradleStatus(const BYTE* body, std::size_t size);
    void DecodeCradleStatusLong(const BYTE* body, std::size_t size);
    void DecodeBrisolaneStatus(const BYTE* body, std::size_t size);
    // The status just decoded against the command being tried (CurrentCommand); sets
    // CommandReceived.
    void CheckLoggerEcho();
    void CheckCradleEcho();

    // IStatusDecodeHost. WriteCradleLog, StartDailyDownloadPoll and StopCradleLogging are
    // the engine's own operations of those names.
    void OnLoggerStatusDecoded() override;
    void OnRealTimeReading() override;
    CTarsenixSensorsCalibrationInfo GetLoggerCalibration(DWORD serialNumber) override;

    // ---- device detection (DeviceDetection.h)

    DetectionStep DetectionState() const { return Detection.DetectionState(); }
    int DetectionTicks() const { return Detection.DetectionTicks(); }
    BYTE DetectionActive() const { return Detection.DetectionActive(); }
    // The running search sends no detection notifications.
    BYTE QuietDetection() const { return Detection.QuietDetection(); }
    // Ports to search first; ports the port list excludes and lists (by COM number).
    const std::vector<DWORD>& CandidatePorts() const { return Detection.CandidatePorts(); }
    const std::array<BYTE, 256>& ExcludedPorts() const { return Detection.ExcludedPorts(); }
    const std::array<BYTE, 256>& ListedPorts() const { return Detection.ListedPorts(); }
    // The last port of the search came from the candidates (kept from one search to the
    // next, cleared when the candidates are used up).
    BYTE PortFromCandidates() const { return Detection.PortFromCandidates(); }
    // The COM port in use, and the port the search took last.
    WORD CurrentPort() const { return Detection.CurrentPort(); }
    WORD ScanPort() const { return Detection.ScanPort(); }

    // Stores the window of every timer and notification, then StartDetection(FALSE).
    void StartDetection(CCommView* pNotifyWnd);
    // A new search; a quiet one sends no detection notifications.
    void StartDetection(BOOL bQuiet) { Detection.StartDetection(bQuiet); }
    // The candidate ports alone when there are any; else the last known port, then every
    // available port from 1 up. In modem mode the modem search instead.
    BOOL StartPortSearch() { return Detection.StartPortSearch(); }
    // The next port of the search, or the end of the search ("... was not found").
    void ProbeNextPort() { Detection.ProbeNextPort(); }
    // Opens the port (not over a modem line) and starts the probe sequence on it.
    BOOL StartProbing(int nPort) { return Detection.StartProbing(nPort); }
    // Work offline: the search stops and the port is closed (nothing while a modem link is used).
    void CancelDetection() { Detection.CancelDetection(); }
    // Before a command list: reopens the port; FALSE, and a new search, when it vanished.
    BOOL EnsurePortOpen() { return Detection.EnsurePortOpen(); }
    // A port arrived while none is open: it is searched first, with the small-logger probe.
    void AddCandidatePort(DWORD port) { Detection.AddCandidatePort(port); }
    void ProbeSmallLoggerFirst() { Detection.SetDetectionState(DetectionStep::SmallLoggerProbe); }
    // The open port was removed, or reported itself gone: closed, and nothing is connected
    // any more.
    void PortRemoved();
    // Work offline (the communication setup): a running search stops, the port is closed
    // (not while a modem line is up), nothing is connected and the command queue is emptied.
    void WorkOffline();
    // One tick of TIMER_DETECTION.
    void OnDetectionTimer() { Detection.OnDetectionTimer(); }

    // ---- the modem link (ModemLink.h)

    BYTE ModemMode() const { return Modem.ModemMode(); }
    // Logger > Connect To Modem: the search that follows looks for a modem.
    void SetModemMode(BYTE mode) { Modem.SetModemMode(mode); }
    BYTE ModemConnected() const { return Modem.ModemConnected(); }
    ModemStep ModemState() const { return Modem.ModemState(); }
    WORD ModemTicks() const { return Modem.ModemTicks(); }
    HangUpStep HangUpState() const { return Modem.HangUpState(); }
    WORD HangUpTicks() const { return Modem.HangUpTicks(); }
    WORD HangUpRetries() const { return Modem.HangUpRetries(); }
    BYTE ModemPortFromCandidates() const { return Modem.ModemPortFromCandidates(); }
    // Connect To Modem and Disconnect Modem of the main frame, as the modem link sets them.
    BYTE ConnectModemEnabled() const { return Modem.ConnectModemEnabled(); }
    BYTE DisconnectModemEnabled() const { return Modem.DisconnectModemEnabled(); }

    void StartModemSearch() { Modem.StartModemSearch(); }
    void ProbeNextModemPort() { Modem.ProbeNextModemPort(); }
    BOOL StartModemProbe(WORD nPort) { return Modem.StartModemProbe(nPort); }
    void StopModemDial() { Modem.StopModemDial(); }
    void StartModemHangUp() { Modem.StartModemHangUp(); }
    void StopModemHangUp() { Modem.StopModemHangUp(); }
    void ParseModemReplies() { Modem.ParseModemReplies(); }
    void OnModemTimer() { Modem.OnModemTimer(); }
    void OnModemHangUpTimer() { Modem.OnModemHangUpTimer(); }
    // TRUE for a phone number that may go into the dial command: one or more digits.
    static BOOL IsDialableNumber(const std::string& number) { return CModemLink::IsDialableNumber(number); }

    // ---- downloads: sample memory, daily downloads, cradle logs (TarsenixDownload.cpp)

    const CSampleMemory& SampleMemory() const { return Memory; }
    const CDailyDownloadCollector& DailyDownload() const { return Daily; }
    const CCradleLogs& CradleLogs() const { return Logs; }

    // What the document reads of the last download (the sample memory's channel records).
    BOOL GetChannelInfo(short channel, ChannelInfo& out, BOOL daily);
    CPreciseTime GetStartTime() const;
    BYTE GetChannelCount() const;
    WORD GetInterval() const;
    // Drops the channels' arrays and gaps of the last download.
    void ClearChannels();

    // Where the parser hands the packets (each gets the whole checked packet, bounded).
    // packet: the number (2 bytes), the data and the checksum.
    void OnDownloadPacket(const BYTE* packet, std::size_t size);
    // packet: the number (1 byte), the data and the checksum; startSum: the running sum of
    // the status frame before it.
    void OnDownloadPacketLegacy(int startSum, const BYTE* packet, std::size_t size);
    // packet: the number, 74 data bytes and the checksum; preset: the header's byte sum.
    // With flush the collection is finished with what has arrived (packet not looked at).
    void OnDailyDownloadPacket(int preset, const BYTE* packet, std::size_t size, BOOL flush);
    void OnBrisolaneDownloadPacket(const BYTE* packet, std::size_t size);
    // Lengths of the packets that follow a status or a header, by the device's state.
    int DownloadPacketLength() const;
    int BrisolanePacketLength() const;

    void OnDownloadWatchdogTimer();
    void OnDailyDownloadTimer();

    // One line for the cradle log of that id (0: a cradle status that failed its checksum).
    void WriteCradleLog(short cradleId, const std::string& text) override;
    // CSV logging was switched off: every cradle log file is closed.
    void StopCradleLogging() override;
    // The main window closes: the cradle files and, when this run made a folder, the
    // summary log.
    void CloseCradleLogs() { Logs.CloseAll(); }
    // The log-file settings changed: the summary log takes its new entry count.
    void ApplySummaryLogSettings(UINT maxEntries, const CSettings& settings);

private:
    friend class CEngineInternals;

    // The status decoders (LoggerStatus.h, CradleStatus.h) work on the records through a
    // StatusContext built for each call.
    StatusContext MakeStatusContext();
    // A finished download with its channels taken out of the sample memory.
    DownloadCompleteInfo MakeDownloadComplete(WPARAM kind, DWORD gapSamples);
    bool MainDeviceFound() const;
    bool SmallLoggerHeaderCounts() const;
    // Shared by both echo checks: the verdict and its side effects ("OK" once, the status bar).
    void FinishEcho(bool statusBar);
    void CompleteHumidityCalibration();
    // The command of SetRHCalibration; nothing when the words give no factors it can carry.
    std::optional<CommandParametersStruct> MakeRHCalibration(WORD a1, WORD a2, WORD a3, WORD a4) const;

    // The engine's side of the framing (TarsenixReceive.cpp): what each frame kind does to
    // the records, the found flags, the dispatcher and detection.
    class FrameHostAdapter final : public IFrameHost {
    public:
        explicit FrameHostAdapter(CTarsenix& engine) : Engine(engine) {}
        RingHeaders HeadersThatCut() const override;
        int DownloadPacketLength() const override { return Engine.DownloadPacketLength(); }
        int BrisolanePacketLength() const override { return Engine.BrisolanePacketLength(); }
        bool CurrentDownloadForm() const override;
        bool DailyDownloadRunning() const override;
        bool ReceiverAnswered() const override;
        bool ModemReplies() const override;
        BYTE WirelessUnitFlag() const override;
        void SetWirelessUnitFlag(BYTE flag) override;
        void SetShortFormat(BYTE shortFormat) override;
        void OnLoggerStatus(BYTE type, FrameEntry entry, std::span<const BYTE> body) override;
        void OnReceiverAnswer() override;
        void OnDownloadAnnounced() override;
        void OnLoggerAnswer() override;
        void OnDownloadPacket(bool currentForm, int runningSum, std::span<const BYTE> packet) override;
        void OnRealTimeReading(std::span<const BYTE> reading) override;
        void OnAcknowledgement(BYTE acknowledgement) override;
        void OnCradleStatusRefused(std::span<const BYTE> body) override;
        void OnCradleStatus(BYTE type, BYTE model, FrameEntry entry, std::span<const BYTE> body) override;
        void OnDailyPacket(std::span<const BYTE> packet) override;
        void OnWirelessStatus(std::span<const BYTE> body) override;
        void OnBrisolaneStatus(BYTE type, std::span<const BYTE> body) override;
        void OnBrisolaneAnswer(BYTE kind) override;
        void OnBrisolanePacket(std::span<const BYTE> packet) override;
        void OnSmallLoggerSpeedRequest() override;
        void ParseModemReplies() override { Engine.Modem.ParseModemReplies(); }

    private:
        CTarsenix& Engine;
    };

    // The engine's side of the dispatcher (TarsenixCommands.cpp).
    class DispatchHostAdapter final : public IDispatchHost {
    public:
        explicit DispatchHostAdapter(CTarsenix& engine) : Engine(engine) {}
        BOOL EnsurePortOpen() override { return Engine.Detection.EnsurePortOpen(); }
        bool OutputWaiting() override { return Engine.Port.OutputWaiting() != FALSE; }
        void SetBaudRate(DWORD baud) override { Engine.Port.SetBaudRate(baud); }
        void WriteBytes(const std::vector<BYTE>& packet) override { Engine.Port.WriteAll(packet); }
        bool DispatchTimerRunning() const override { return Engine.Window.Running(TIMER_COMMAND_DISPATCH); }
        BOOL ArmDispatchTimer() override { return Engine.Window.Arm(TIMER_COMMAND_DISPATCH); }
        void StopDispatchTimer() override { Engine.Window.Stop(TIMER_COMMAND_DISPATCH); }
        void RestartDispatchTimer() override { Engine.Window.Restart(TIMER_COMMAND_DISPATCH); }
        bool SetDispatchPeriod(UINT periodMs) override { return Engine.Window.SetPeriod(TIMER_COMMAND_DISPATCH, periodMs); }
        LRESULT Notify(UINT msg, WPARAM wParam, LPARAM lParam) override { return Engine.Window.Notify(msg, wParam, lParam); }
        PacketContext Packets() const override;
        const LoggerStatusInfo& LoggerStatus() const override { return Engine.Records.Logger(); }
        bool BrisolaneFound() const override { return Engine.Records.Found().Brisolane != 0; }
        bool CradleSearchOff() const override;
        void BeginDownload() override { Engine.BeginDownload(); }
        void OnStopSent() override;
        void RecordSentAlarmLevels(const CommandParametersStruct& record, const PacketContext& context) override;

    private:
        CTarsenix& Engine;
    };

    // The engine's side of detection and of the modem link (TarsenixDocumentApi.cpp).
    class LinkHostAdapter final : public IDetectionHost, public IModemHost {
    public:
        explicit LinkHostAdapter(CTarsenix& engine) : Engine(engine) {}
        CSettings* Settings() const override { return Engine.EngineSettings; }
        bool ModemMode() const override { return Engine.Modem.ModemMode() != 0; }
        bool ModemConnected() const override { return Engine.Modem.ModemConnected() != 0; }
        void StartModemSearch() override { Engine.Modem.StartModemSearch(); }
        void RestartReceiveSide() override;
        void RebuildSensorTypeList() override { Engine.RebuildSensorTypeList(); }

    private:
        CTarsenix& Engine;
    };

    // What the downloads set off, turned into the engine's window messages and commands.
    class DownloadHostAdapter final : public IDownloadHost {
    public:
        explicit DownloadHostAdapter(CTarsenix& engine) : Engine(engine) {}
        void FetchProgress(WPARAM action, LPARAM value) override;
        void ChannelsAllocated() override;
        void DownloadComplete(WPARAM kind, DWORD gapSamples) override;
        void ShowDownloadMessage(const std::string& text) override;
        void CancelInLogger() override;
        void StopWatchdog() override;
        void ResetReceiver() override;
        void StopDailyPoll() override;

    private:
        CTarsenix& Engine;
    };

    // ---- the parts, in the order they are built
    CSerialPort Port;
    CSensorCalibration CalibrationStore;     // loads "Calibration.inf"
    CSensorsDefinition SensorStore;          // loads "Defined Sensors.ds"
    CSettings* EngineSettings = nullptr;
    CEngineWindow Window;
    CStatusLine Lines;
    CStatusRecords Records;
    FrameHostAdapter FrameHost{*this};
    CFrameParser Parser{FrameHost};
    DispatchHostAdapter DispatchHost{*this};
    CCommandDispatcher Dispatcher{DispatchHost, Lines};
    LinkHostAdapter LinkHost{*this};
    CDeviceDetection Detection{LinkHost, Window, Port, Records, Lines};
    CModemLink Modem{LinkHost, Window, Port, Records, Lines, Detection, Parser};
    DownloadHostAdapter DownloadHost{*this};
    CSampleMemory Memory{DownloadHost};
    CDailyDownloadCollector Daily{Memory, DownloadHost};
    CCradleLogs Logs;
};
