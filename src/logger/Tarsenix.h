#pragma once
// The logger protocol engine: one object, owned by the document, that owns the serial
// port, the receive ring and its frame parser, the command queue, the decoded status
// records, the downloaded channels, the calibration and user-sensor stores and the cradle
// log files. It has no thread of its own: everything runs when one of its operations is
// called or when one of its timers, armed on the hidden communication view, ticks (the view
// routes the engine's timer ids to OnTimer). It reports back by sending the program's own
// messages synchronously to that view.
//
// This file holds the object, its transport (port probe, packet writes, checksum, the
// receive ring and its readers), the timer and notification tables, and the receive side
// (serial poll and frame parser, TarsenixReceive.cpp). The work that runs on the frames
// the parser delivers (status decoding, downloads, echo checks, modem replies, cradle logs)
// and the other tick handlers are reached through the entry points declared below.
#include "logger/CommandParameters.h"
#include "logger/CradleLogs.h"
#include "logger/DailyDownload.h"
#include "logger/SampleMemory.h"
#include "logger/SampleConversion.h"
#include "logger/SerialPort.h"
#include "logger/TarsenixStatus.h"
#include "core/PreciseTime.h"
#include "platform/Types.h"
#include "storage/RotatingLog.h"
#include "storage/SensorCalibration.h"
#include "storage/SensorsDefinition.h"
#include "storage/TarsenixSensorsCalibrationInfo.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class CCommView;
class CSettings;

// ---------------------------------------------------------------- messages

// The program's messages, sent by the protocol engine to the communication view.
constexpr UINT WM_COMMAND_PROGRESS = 0x67;
constexpr UINT WM_DETECTION_PROGRESS = 0x68;
constexpr UINT WM_LOGGER_STATUS_DECODED = 0x69;
constexpr UINT WM_DEVICE_STATUS = 0x99;
constexpr UINT WM_REALTIME_READING = 0xA3;
constexpr UINT WM_CHANNELS_ALLOCATED = 0xA5;
constexpr UINT WM_DOWNLOAD_COMPLETE = 0xA6;
constexpr UINT WM_DETECTION_FINISHED = 0x4F7;
constexpr UINT WM_FETCH_PROGRESS = 0x131B;

// wParam of WM_COMMAND_PROGRESS: what the setup status window does.
constexpr WPARAM STATUS_DLG_DESTROY = 0;
constexpr WPARAM STATUS_DLG_OPEN = 1;
constexpr WPARAM STATUS_DLG_SHOW_STATUS = 2;
constexpr WPARAM STATUS_DLG_ENABLE_CLOSE = 3;
constexpr WPARAM STATUS_DLG_STEP_DONE = 4;       // lParam: the command code
constexpr WPARAM STATUS_DLG_ENABLE_RESEND = 5;
constexpr WPARAM STATUS_DLG_SETUP_STEPS = 6;
constexpr WPARAM STATUS_DLG_MESSAGE_ONLY = 7;
constexpr WPARAM STATUS_DLG_NEW_LINE = 8;
constexpr WPARAM STATUS_DLG_APPEND_REPLY = 9;
constexpr WPARAM STATUS_DLG_STEP_FAILED = 10;    // lParam: the command code

// wParam of WM_DETECTION_PROGRESS.
constexpr WPARAM DETECT_DLG_CLOSE = 0;
constexpr WPARAM DETECT_DLG_OPEN = 1;
constexpr WPARAM DETECT_DLG_UPDATE = 2;
constexpr WPARAM DETECT_DLG_DETECTED = 3;

// lParam of WM_DEVICE_STATUS: whose status arrived.
constexpr LPARAM DEVICE_STATUS_LOGGER = 0;       // a logger or the small logger
constexpr LPARAM DEVICE_STATUS_CRADLE = 1;
constexpr LPARAM DEVICE_STATUS_WIRELESS = 2;

// ---------------------------------------------------------------- timers

// Timers on the communication view: the protocol engine's ...
constexpr UINT TIMER_MODEM_DIAL = 50;
constexpr UINT TIMER_MODEM_HANGUP = 51;
constexpr UINT TIMER_DAILY_DOWNLOAD_POLL = 2001;
constexpr UINT TIMER_DOWNLOAD_WATCHDOG = 2002;
constexpr UINT TIMER_DETECTION = 2003;
constexpr UINT TIMER_COMMAND_DISPATCH = 4907;
constexpr UINT TIMER_SERIAL_POLL = 4974;
// ... the document's ...
constexpr UINT TIMER_LOGGER_COMMAND = 4857;
constexpr UINT TIMER_DAILY_FILE_ROLLOVER = 4858;
// ... and the view's own.
constexpr UINT TIMER_CALIBRATION_WATCHDOG = 4891;
constexpr UINT TIMER_INACTIVITY = 4960;

// ---------------------------------------------------------------- receive side

constexpr int RECEIVE_RING_SIZE = 20000;
// A ring of that size tells at most this many unread bytes apart from an empty one.
constexpr int RECEIVE_RING_CAPACITY = RECEIVE_RING_SIZE - 1;

// States of the frame parser (CTarsenix::ReceiveState).
constexpr WORD RECEIVE_HUNT = 1;                  // waiting for a frame header
constexpr WORD RECEIVE_AFTER_EB = 2;
constexpr WORD RECEIVE_AFTER_FF = 3;
constexpr WORD RECEIVE_TYPE_BYTE = 4;
constexpr WORD RECEIVE_LOGGER_STATUS = 5;
constexpr WORD RECEIVE_DOWNLOAD_PACKET = 6;
constexpr WORD RECEIVE_REALTIME_READING = 7;
constexpr WORD RECEIVE_ACKNOWLEDGEMENT = 8;
constexpr WORD RECEIVE_AFTER_BE = 9;
constexpr WORD RECEIVE_CRADLE_TYPE = 10;
constexpr WORD RECEIVE_CRADLE_STATUS = 11;
constexpr WORD RECEIVE_DAILY_PACKET = 12;
constexpr WORD RECEIVE_WIRELESS_STATUS = 13;
constexpr WORD RECEIVE_BRISOLANE_STATUS = 14;
constexpr WORD RECEIVE_BRISOLANE_PACKET = 15;
constexpr WORD RECEIVE_AFTER_E5 = 16;
constexpr WORD RECEIVE_AFTER_E5_A5 = 17;
constexpr WORD RECEIVE_BRISOLANE_LENGTH = 18;

// Detection states the parser sets (the detection state machine owns their meaning).
constexpr WORD DETECTION_SEARCH_OVER = 0;
constexpr WORD DETECTION_TARSENIX_FOUND = 1;
constexpr WORD DETECTION_CRADLE_FOUND = 5;
constexpr WORD DETECTION_RECEIVER_FOUND = 6;
constexpr WORD DETECTION_WIRELESS_FOUND = 7;
constexpr WORD DETECTION_SMALL_LOGGER_PROBE = 8;
constexpr WORD DETECTION_BRISOLANE_FOUND = 10;
constexpr WORD DETECTION_IDLE = 13;

// Lengths of the reply frames after their headers (the status bodies: LoggerStatus.h and
// CradleStatus.h).
constexpr int REALTIME_SHORT_LENGTH = 10;         // after FF 55 AA; reading at byte 7
constexpr int REALTIME_LONG_LENGTH = 22;          // after FF 55 BB; reading at byte 13
constexpr int DAILY_PACKET_LENGTH = 76;           // after BE A5
constexpr int ACKNOWLEDGEMENT_WAIT = 2;           // bytes awaited after a status of kind 4

// Headers and presets of the running checksums.
constexpr int LOGGER_STATUS_PRESET = 0xEB + 0x90;
constexpr int WIRELESS_STATUS_PRESET = 0xEB + 0x80;
constexpr int CRADLE_STATUS_PRESET = 0xBE + 0x09;
constexpr int DAILY_PACKET_PRESET = 0xBE + 0xA5;
constexpr int BRISOLANE_STATUS_PRESET = 0xE5 + 0xA5 + 0x5A;

// Where the parser hands a frame, and the other entry points whose calls it counts.
enum FrameEntry : int {
    ENTRY_LOGGER_STATUS,            // DecodeLoggerStatus: EB 90, type below 0x20
    ENTRY_LOGGER_STATUS_LONG,       // DecodeLoggerStatusLong: EB 90, type 0x20 and above
    ENTRY_DOWNLOAD_PACKET,          // OnDownloadPacket: firmware 10.0 and later
    ENTRY_DOWNLOAD_PACKET_LEGACY,   // OnDownloadPacketLegacy: firmware below 10.0
    ENTRY_WIRELESS_STATUS,          // DecodeWirelessUnitStatus: EB 80
    ENTRY_REALTIME_READING,         // DecodeRealTimeReading: FF 55 AA/BB, cradle kind 5
    ENTRY_CRADLE_STATUS,            // DecodeCradleStatus: BE 09, models 0-3
    ENTRY_CRADLE_STATUS_LONG,       // DecodeCradleStatusLong: BE 09, model 4
    ENTRY_DAILY_DOWNLOAD_PACKET,    // OnDailyDownloadPacket: BE A5
    ENTRY_BRISOLANE_STATUS,         // DecodeBrisolaneStatus: E5 A5 5A
    ENTRY_BRISOLANE_DOWNLOAD_PACKET,// OnBrisolaneDownloadPacket: E5 A5 6B
    ENTRY_LOGGER_ECHO,              // CheckLoggerEcho
    ENTRY_CRADLE_ECHO,              // CheckCradleEcho
    ENTRY_MODEM_REPLIES,            // ParseModemReplies
    ENTRY_CRADLE_LOG,               // WriteCradleLog
    FRAME_ENTRY_COUNT
};

// What the parser did with each kind: frames (or calls) delivered to the entry point, the
// frames of that kind it dropped (cut by a new header, bad checksum, too short, or a
// cradle status during a daily download), and the bytes last delivered.
struct FrameEntryTally {
    DWORD Calls = 0;
    DWORD Dropped = 0;
    std::vector<BYTE> Last;
};

// ---------------------------------------------------------------- the engine

class CTarsenix : public IStatusDecodeHost {
public:
    CTarsenix();
    virtual ~CTarsenix();
    CTarsenix(const CTarsenix&) = delete;
    CTarsenix& operator=(const CTarsenix&) = delete;

    // ---- members, in the order they are built

    CSerialPort SerialPort;
    CSensorCalibration SensorCalibration;    // loads "Calibration.inf"
    CSensorsDefinition SensorsDefinition;    // loads "Defined Sensors.ds"
    std::vector<CommandParametersStruct> CommandQueue;     // head (element 0): the command being tried
    std::vector<CommandParametersStruct> LastCommandList;  // copy kept for "Resend"

    // The document's settings (stored before the first search) and the window of every
    // timer and notification (the communication view; null until detection stores it).
    CSettings* Settings = nullptr;
    CCommView* NotifyWnd = nullptr;

    std::string StatusText;                  // the current status line
    std::string ReplyText;                   // reply line for the status window
    BYTE CommandReceived = 0;                // the device acknowledged the command being tried
    BYTE LastSentCommandCode = 0;            // code of CurrentCommand
    LoggerStatusInfo LoggerStatus;
    CradleStatusInfo CradleStatus;
    WirelessUnitStatusInfo WirelessStatus;
    CTarsenixSensorsCalibrationInfo CalibrationInfo;
    BYTE SensorTypeCount = 0;
    std::vector<BYTE> SensorTypeIds;

    // Which devices answered on the open port.
    BYTE TarsenixFound = 0;
    BYTE BrisolaneFound = 0;
    BYTE CradleFound = 0;
    BYTE WirelessUnitFound = 0;
    BYTE ReceiverFound = 0;
    BYTE QuietDetection = 0;
    BYTE Connected = 0;

    // Ports the port list excludes and lists (by COM number), ports to search first.
    std::array<BYTE, 256> ExcludedPorts{};
    std::array<BYTE, 256> ListedPorts{};
    std::vector<DWORD> CandidatePorts;

    WORD DetectionState = 0;
    int DetectionTicks = 0;
    BYTE DetectionActive = 0;

    // Modem link.
    BYTE ModemMode = 0;
    BYTE ModemConnected = 0;
    WORD ModemState = 0;
    WORD ModemTicks = 0;
    WORD HangUpState = 0;
    WORD HangUpTicks = 0;
    WORD HangUpRetries = 0;

    // Dispatcher.
    BYTE Tries = 0;
    BYTE ListFailed = 0;
    CommandParametersStruct CurrentCommand;  // copy of the head made at each send

    // Timer flags: set while the timer is armed, so that none is armed twice.
    BYTE SerialPollRunning = 0;
    BYTE DetectionTimerRunning = 0;
    BYTE DispatcherRunning = 0;
    BYTE WatchdogRunning = 0;
    BYTE DailyPollRunning = 0;               // a daily download is being collected
    BYTE ModemTimerRunning = 0;
    BYTE HangUpTimerRunning = 0;

    // Transport.
    std::vector<BYTE> CradleWakeUpBytes;     // 100 zero bytes
    std::vector<BYTE> LoggerWakeUpBytes;     // 4000 zero bytes
    WORD CurrentPort = 0;
    WORD ScanPort = 0;

    // Receive side: the ring (ReadIndex == WriteIndex: empty), the parser's state and the
    // bytes it waits for, the parse-running guard, and the time of the last poll that found
    // bytes waiting.
    BYTE ReceiveRing[RECEIVE_RING_SIZE] = {};
    int ReadIndex = 0;
    int WriteIndex = 0;
    WORD ReceiveState = RECEIVE_HUNT;
    WORD BytesNeeded = 1;
    BYTE Parsing = 0;
    CPreciseTime LastReceiveTime;
    // Kept by the parser from one frame to the next: the running sum of the frame being
    // parsed (a packet after a status of kind 1 continues it). The packet counters and write
    // positions belong to the sample memory and the daily-download collector.
    int RunningSum = 0;
    // Times the port was opened or closed: each drops the unread bytes and puts the parser
    // back to the hunt for a header (ResetReceiveSide).
    DWORD ReceiveResets = 0;
    void ResetReceiveSide();

    // Frames delivered and dropped, per entry point; ticks handled, per timer id.
    std::array<FrameEntryTally, FRAME_ENTRY_COUNT> FrameEntries;
    std::map<UINT, DWORD> TimerTicks;

    // ---- the notification window and the timers

    // Makes view the window of every timer and notification. The engine's timers armed on
    // an earlier window are killed first.
    void SetNotifyWnd(CCommView* view);
    // The view is going away: its timers go with it.
    void OnNotifyWndDestroyed(CCommView* view);

    // The engine's timer table: period and running flag of each of its ids.
    struct TimerEntry {
        UINT Id;
        UINT PeriodMs;
        BYTE CTarsenix::*Running;
        void (CTarsenix::*Tick)();
    };
    static const std::array<TimerEntry, 7>& EngineTimers();
    static BOOL IsEngineTimer(UINT id);
    // Arms one of the engine's timers at its period unless its flag says it runs. When the
    // window refuses (or there is none) shows "SetTimer failed", leaves the flag cleared and
    // returns FALSE.
    BOOL ArmTimer(UINT id);
    // Kills it when its flag says it runs.
    void StopTimer(UINT id);
    // A running timer starts its period again from now (nothing when it does not run).
    void RestartTimer(UINT id);
    // One tick of an engine timer, routed here by the communication view.
    void OnTimer(UINT id);
    // SendMessage to the notification window; nothing while there is none.
    LRESULT Notify(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

    // ---- transport

    // FALSE above 254 and for a port the port list excludes without listing it (neither
    // touches the system); FALSE for a port the port table does not show present; else
    // TRUE when the port can be opened (it is closed again at once).
    // present: the ports with a device behind them, when the caller has asked already.
    BOOL IsPortAvailable(WORD nPort, const std::vector<int>* present = nullptr);
    // Writes the bytes when the port is open; nothing otherwise.
    void WriteString(const std::string& packet);
    void WriteBytes(const std::vector<BYTE>& packet);
    // The sum of every byte, prefix included (callers append its low byte).
    static int Checksum(const std::vector<BYTE>& packet);

    // ---- the receive ring

    // Unread bytes in the ring.
    int RingBytesAvailable() const;
    // Consumes count bytes and returns their sum; 0 (nothing consumed) when fewer are
    // there. Stops, returning 0, at EB 90 with a third byte 1-4 or at FF 55 AA while more
    // than one byte is still to be consumed (the parser then waits for a header).
    DWORD SkipRingBytes(int count);
    // Takes count bytes and sets *sum to their sum (0 when nothing was read); nothing when
    // fewer are there. Stops, returning nothing, while more than 3 bytes are still to be
    // read, at EB 90 with a third byte 0x01-0x1F or at FF 55 AA once a main device is found,
    // and at E5 A5 5A once the small logger is found or detection is in state 8.
    std::optional<std::vector<BYTE>> ReadRingBytes(int count, DWORD* sum);
    // Copies count bytes to buffer[*index] on, advancing *index, *sum set to their sum;
    // TRUE when all were copied. FALSE without reading when fewer are there or the buffer
    // cannot take them. Stops (bytes copied so far stay) at EB 90, a byte below 0x0A, any
    // byte and a byte below 9 while a main device is found and count is above 4, and at
    // E5 A5 5A while the small logger is found or detection is in state 8 and count is
    // above 3; the test runs before every byte.
    BOOL ReadRingBytesInto(int count, std::span<BYTE> buffer, int* index, DWORD* sum);
    // TRUE, consuming it, when the unread bytes start with text; nothing consumed otherwise.
    BOOL MatchRingText(const std::string& text);

    // ---- receive side (TarsenixReceive.cpp)

    // One tick of TIMER_SERIAL_POLL: moves what the port holds (as much as the ring has
    // room for) into the ring, then parses.
    void OnSerialPollTimer();
    // Runs the parser (the modem reply parser in modem mode) when enough bytes wait and no
    // parse runs.
    void ParseAvailable();
    // The frame parser: drains every complete frame in the ring.
    void ParseReceived();

    // ---- records

    void ResetLoggerStatus();
    void ResetCradleStatus();
    // Drops the channels' arrays and gaps of the last download.
    void ClearChannels();
    void GetStatusText(std::string& out) const { out = StatusText; }
    // Two upper-case hexadecimal digits and a blank per byte.
    static void HexDump(std::string& out, const BYTE* bytes, int count);

    // ---- where the parser hands frames (each gets the whole checked frame, bounded)

    void DecodeLoggerStatus(const BYTE* body, std::size_t size);
    void DecodeLoggerStatusLong(const BYTE* body, std::size_t size);
    // packet: the number (2 bytes), the data and the checksum.
    void OnDownloadPacket(const BYTE* packet, std::size_t size);
    // packet: the number (1 byte), the data and the checksum; startSum: the running sum of
    // the status frame before it.
    void OnDownloadPacketLegacy(int startSum, const BYTE* packet, std::size_t size);
    void DecodeWirelessUnitStatus(const BYTE* body, std::size_t size);
    // Three raw bytes (short format) or three raw words, high byte first.
    void DecodeRealTimeReading(const BYTE* reading, std::size_t size);
    void DecodeCradleStatus(const BYTE* body, std::size_t size);
    void DecodeCradleStatusLong(const BYTE* body, std::size_t size);
    // packet: the number, 74 data bytes and the checksum; preset: the header's byte sum.
    // With flush the collection is finished with what has arrived (packet not looked at).
    void OnDailyDownloadPacket(int preset, const BYTE* packet, std::size_t size, BOOL flush);
    void DecodeBrisolaneStatus(const BYTE* body, std::size_t size);
    void OnBrisolaneDownloadPacket(const BYTE* packet, std::size_t size);
    void CheckLoggerEcho();
    void CheckCradleEcho();
    void ParseModemReplies();
    // One line for the cradle log of that id (0: a cradle status that failed its checksum).
    void WriteCradleLog(short cradleId, const std::string& text) override;

    // ---- tick operations of the engine's timers

    void OnDetectionTimer();
    void OnCommandTimer();
    void OnDownloadWatchdogTimer();
    void OnDailyDownloadTimer();
    void OnModemTimer();
    void OnModemHangUpTimer();

    // ---- command queue, dispatcher and command API (TarsenixDispatch.cpp)

    // The status bar of the main frame shows this line; the window layer reads it after
    // each WM_COMMAND_PROGRESS and at the end of a list ("Ready").
    std::string StatusBarText;
    // Counts every ShowStatusBar, so that the window layer sees a text shown again.
    DWORD StatusBarChanges = 0;
    void ShowStatusBar(const std::string& text);

    // Starts the queue: the port made ready (FALSE, queue kept, when it vanished), the try
    // state cleared and, with bKeepCopy, the list kept for "Resend" and the status window
    // opened; then one tick at once and TIMER_COMMAND_DISPATCH armed, unless it runs.
    // FALSE also when the timer cannot be armed.
    BOOL SendCommandList(BOOL bKeepCopy);
    // The status window's "Resend": the kept list is queued again and started.
    BOOL ResendLastCommandList();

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
    void AddCradleWakeUp();
    void AddLookForCradle();
    void AddGetStatus();
    void AddDailyDownloadTime(BYTE hour, BYTE minute);
    void AddSetCradleId(BYTE id);
    void AddSetCradleComment(const std::string& comment);
    // FALSE, nothing queued, for an offset the hundredths pair cannot carry.
    BOOL AddSetTemperatureOffset(double offset);
    // A copy of a record the caller filled (the set-up dialogs build theirs field by field).
    void AddCommand(const CommandParametersStruct& record);

    // ---- what the set-up dialogs need besides the queue (TarsenixSetup.cpp)
    // Raw word to value and value to raw word in the connected logger's encoding, with its
    // calibration and the sensor definitions; nothing of the engine changes.
    float ConvertRawToValue(BYTE sensorType, short raw, int flag) const;
    WORD ConvertValueToRaw(BYTE sensorType, double value) const;
    // The user-defined sensor slot of the external input (0xFF: a built-in type) becomes the
    // connected logger's: its status and its calibration record take it, and the record is
    // stored in the calibration store, which is saved.
    void SetUserSensorSlot(BYTE slot);

    // Dispatcher state beyond the try counter: a step other than the wake-up preamble (Get
    // status) was given up in this list; the step removed last was given up; the second
    // after an acknowledged Stop is running (the next tick ends the list).
    BYTE StepFailed = 0;
    BYTE LastStepFailed = 0;
    BYTE StopWaitPending = 0;
    // A tick found the port's output queue still sending: no try was counted or sent, and
    // the poll restarts the dispatch timer the moment the queue has left.
    BYTE DispatchWaitingForLine = 0;

private:
    BOOL RunDispatcher();
    // The packet the dispatcher waited for has left the port.
    void ResumeDispatcher();
    // One try of the head, by its code; bursts and a cradle search that is off remove the
    // record at once.
    void SendHeadTry();
    void WriteCommandPacket(const CommandParametersStruct& record);
    void EndCommandList(BOOL acknowledgedStop);
    void FinishCommandList();
    void MarkStepFailed(BYTE code);
    void Enqueue(const CommandParametersStruct& record, BOOL start);

public:
    // (end of command queue block)

    // ---- status decoding, acknowledgements and sensor configuration (TarsenixDecode.cpp)
    // The status decoders (LoggerStatus.h, CradleStatus.h) work on these members through a
    // StatusContext built for each call.
    BYTE NoDailyData = 0;                    // the receiver holds no samples for a daily download
    BrisolaneBreakpointTable BrisolaneTable = BrisolaneFirstTable();   // small-logger table in use
    WORD BrisolaneMemorySize = 16000;        // samples the small logger's memory holds
    std::string BrisolaneSerialText;         // the small logger's serial number as text
    std::vector<std::string> SensorTypeNames;   // beside SensorTypeIds: the names the set-up lists
    StatusContext MakeStatusContext();

    // IStatusDecodeHost. WriteCradleLog (above), StartDailyDownloadPoll (dispatcher block)
    // and StopCradleLogging (downloads block) are the engine's own operations of those names.
    void OnLoggerStatusDecoded() override;
    void OnRealTimeReading() override;
    CTarsenixSensorsCalibrationInfo GetLoggerCalibration(DWORD serialNumber) override;

    // The sensor byte of a set-up for the three channel types (0 when two external inputs
    // are chosen). With bSend, from firmware 10.0, the external-sensor definition the list
    // needs is queued as well; nothing is started (the set-up starts its whole list once).
    BYTE SetupExternalSensors(const BYTE types[3], BOOL bSend);
    // Queues the definition of a built-in external type (4, 6-14) from the sensor-type table,
    // without starting the dispatcher.
    void SetupBuiltInExternalSensor(BYTE type);

private:
    // Shared by both echo checks: the verdict and its side effects ("OK" once, the status bar).
    void FinishEcho(bool statusBar);
    void CompleteHumidityCalibration();

public:
    // (end of decoding block)

    // ---- device detection and the modem link (TarsenixDetection.cpp, TarsenixModem.cpp)

    // Stores the window of every timer and notification, then StartDetection(FALSE).
    void StartDetection(CCommView* pNotifyWnd);
    // A new search; a quiet one sends no detection notifications.
    void StartDetection(BOOL bQuiet);
    // The candidate ports alone when there are any; else the last known port, then every
    // available port from 1 up. In modem mode the modem search instead.
    BOOL StartPortSearch();
    // The next port of the search, or the end of the search ("... was not found").
    void ProbeNextPort();
    // Opens the port (not over a modem line) and starts the probe sequence on it.
    BOOL StartProbing(int nPort);
    // Work offline: the search stops and the port is closed (nothing while a modem link is used).
    void CancelDetection();
    // Before a command list: reopens the port; FALSE, and a new search, when it vanished.
    BOOL EnsurePortOpen();

    void StartModemSearch();
    void ProbeNextModemPort();
    BOOL StartModemProbe(WORD nPort);
    void StopModemDial();
    void StartModemHangUp();
    void StopModemHangUp();
    // TRUE for a phone number that may go into the dial command: one or more digits.
    static BOOL IsDialableNumber(const std::string& number);

    // The last port of the search (of the modem search) came from CandidatePorts; kept
    // from one search to the next, cleared when the candidates are used up.
    BYTE PortFromCandidates = 0;
    BYTE ModemPortFromCandidates = 0;
    // A tick of that timer is running (a notification inside it may pump further ticks).
    BYTE DetectionTickBusy = 0;
    BYTE ModemTickBusy = 0;
    BYTE HangUpTickBusy = 0;
    // Connect To Modem and Disconnect Modem of the main frame, as the modem link sets them.
    BYTE ConnectModemEnabled = 1;
    BYTE DisconnectModemEnabled = 0;

private:
    // The next available port above ScanPort, or the next candidate; FALSE: none left.
    BOOL ChooseNextPort(BYTE& fromCandidates);
    // Port opened for detection at the speed of the device kind being probed.
    void OpenDetectionPort(DWORD baud);
    void DetectionUpdate();
    void AddDetectionDot(bool skipWhenQuiet);
    void RememberPort();
    void FinishFound();
    void RunDetectionTick();
    void RunModemTick();
    void RunHangUpTick();
    void ModemDialFailed(const std::string& text);
    void ReopenModemPort();

public:
    // (end of detection block)

    // ---- downloads: sample memory, daily downloads, small-logger memory, cradle logs
    // (TarsenixDownload.cpp)

private:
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
    DownloadHostAdapter DownloadHost{*this};

public:
    CSampleMemory SampleMemory{DownloadHost};
    CDailyDownloadCollector DailyDownload{SampleMemory, DownloadHost};
    CCradleLogs CradleLogs;

    // What the document reads of the last download (the sample memory's channel records).
    BOOL GetChannelInfo(short channel, ChannelInfo& out, BOOL daily);
    CPreciseTime GetStartTime() const;
    BYTE GetChannelCount() const;
    WORD GetInterval() const;

    // CSV logging was switched off: every cradle log file is closed.
    void StopCradleLogging() override;
    // (end of downloads block)

    // Lengths of the packets that follow a status or a header, by the device's state.
    int DownloadPacketLength() const;
    int BrisolanePacketLength() const;

    // ---- what the document's logger operations send and refresh (TarsenixDocumentApi.cpp)
    // Requests written at once, outside the queue: Get status (the next status is then
    // checked as its echo), the probe and the cradle search (both only while a device is
    // connected), the two wake-up bursts and the small logger's wake-up command.
    void SendGetStatus();
    void SendProbe();
    void SendLookForCradle();
    void SendCradleWakeUp();
    void SendLoggerWakeUp();
    void SendWakeUpCommand();
    // Queues a Get status and starts the queue without the status window.
    void RequestStatus();
    // The sensor types the set-up offers, rebuilt for the connected logger (the free
    // BuildSensorTypeList of SampleConversion.h over the engine's records).
    void RebuildSensorTypeList();
    // The calibration record of the logger the status names, from the calibration store.
    void LoadSensorCalibration();
    // (end of document block)

private:
    // The port reported itself gone: closed, and nothing is connected any more.
    void OnDeviceGone();
    void ReportReceiveException(const char* what);
    // The byte `ahead` places after the read position, or -1 when it is not written yet.
    int PeekRing(int ahead) const;
    bool MainDeviceFound() const;
    bool SmallLoggerHeaderCounts() const;
    bool AtHeader(std::initializer_list<int> bytes) const;
    void EnterHunt();
    void Deliver(FrameEntry entry, const BYTE* data, std::size_t size);
    void Drop(FrameEntry entry);
    // One turn of the parser; false when the parse is to stop.
    bool RunReceiveState();
    bool ReadSmall(int count, BYTE* out);
    // A packet of length bytes (number, data, checksum) whose checksum starts at preset: whole
    // when the checksum matches, else through the resynchronising ring read. false: cut by a
    // header (the parser then hunts there).
    bool ReadPacket(int length, DWORD preset, std::vector<BYTE>& packet);

    // Frame in progress: the type byte (EB 90, BE 09) and the wireless flag held before EB 80.
    BYTE PendingType = 0;
    BYTE WirelessFoundBeforeFrame = 0;
};
