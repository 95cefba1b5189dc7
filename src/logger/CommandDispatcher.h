#pragma once
// The command queue and its dispatcher. The dispatcher sends the head of the queue once per
// tick of TIMER_COMMAND_DISPATCH (the first tick runs at once when a list starts): up to
// nine tries 400 ms apart, until the reply handling confirms it (SetCommandReceived); on
// the tenth tick it gives the command up and goes on with the next. The end of a list is
// reported to the status window and the status bar.
//
// The dispatcher owns the queue, the copy kept for "Resend", the command being tried and
// the try state. The line, the dispatch timer, the notifications and what goes with a
// command (the download's start, the receive reset before a Stop) are the engine's,
// reached through IDispatchHost.
#include "logger/CommandParameters.h"
#include "logger/LoggerPackets.h"
#include "logger/LoggerStatus.h"
#include "logger/StatusLine.h"
#include "platform/Types.h"

#include <vector>

class IDispatchHost {
public:
    virtual ~IDispatchHost() = default;

    // ---- the line
    // Before a list: the port made ready; FALSE when it vanished (a search is started).
    virtual BOOL EnsurePortOpen() = 0;
    // The port's output queue still holds bytes (or a speed change behind them).
    virtual bool OutputWaiting() = 0;
    virtual void SetBaudRate(DWORD baud) = 0;
    virtual void WriteBytes(const std::vector<BYTE>& packet) = 0;

    // ---- the dispatch timer and the notifications
    virtual bool DispatchTimerRunning() const = 0;
    // Armed at its period unless it runs; FALSE ("SetTimer failed" shown) when refused.
    virtual BOOL ArmDispatchTimer() = 0;
    virtual void StopDispatchTimer() = 0;
    // A running timer starts its period again from now.
    virtual void RestartDispatchTimer() = 0;
    // The running timer set once to another period (the pause after a Stop); false when
    // there is no window or it refuses.
    virtual bool SetDispatchPeriod(UINT periodMs) = 0;
    virtual LRESULT Notify(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) = 0;

    // ---- what the packets read
    virtual PacketContext Packets() const = 0;
    virtual const LoggerStatusInfo& LoggerStatus() const = 0;
    virtual bool BrisolaneFound() const = 0;
    // The settings turn the search for receivers and cradles off.
    virtual bool CradleSearchOff() const = 0;

    // ---- what goes with a command
    // The first try of Download: packets are accepted again and the watchdog runs.
    virtual void BeginDownload() = 0;
    // A Stop packet is about to go: a download in progress ends, the parser hunts again.
    virtual void OnStopSent() = 0;
    // The alarm levels a set-up command carries become the logger's (until its status).
    virtual void RecordSentAlarmLevels(const CommandParametersStruct& record, const PacketContext& context) = 0;
};

class CCommandDispatcher {
public:
    CCommandDispatcher(IDispatchHost& host, CStatusLine& lines);
    CCommandDispatcher(const CCommandDispatcher&) = delete;
    CCommandDispatcher& operator=(const CCommandDispatcher&) = delete;

    // ---- the queue
    // Head (element 0): the command being tried.
    const std::vector<CommandParametersStruct>& CommandQueue() const { return Queue; }
    // The copy kept for "Resend".
    const std::vector<CommandParametersStruct>& LastCommandList() const { return LastList; }
    // The copy of the head made at each send.
    const CommandParametersStruct& CurrentCommand() const { return Current; }
    // Appends a record; the caller starts the list.
    void Append(const CommandParametersStruct& record) { Queue.push_back(record); }
    // Appends a record and, with start, starts the queue as SendCommandList (FALSE) does.
    void Enqueue(const CommandParametersStruct& record, BOOL start);
    // A Download still being tried goes (the download was cancelled).
    void RemoveQueuedDownload();

    // ---- the try state
    BYTE Tries() const { return TryCount; }
    // The device acknowledged the command being tried.
    BYTE CommandReceived() const { return Received; }
    void SetCommandReceived(BYTE received) { Received = received; }
    // Code of CurrentCommand.
    BYTE LastSentCommandCode() const { return LastSentCode; }
    BYTE ListFailed() const { return ListFailedFlag; }
    // A step other than the wake-up preamble (Get status) was given up in this list.
    bool StepFailed() const { return StepFailedFlag; }
    // The step removed last was given up.
    bool LastStepFailed() const { return LastStepFailedFlag; }
    // The second after an acknowledged Stop is running (the next tick ends the list).
    bool StopWaitPending() const { return StopWaiting; }
    // A tick found the port's output queue still sending: no try was counted or sent.
    bool DispatchWaitingForLine() const { return WaitingForLine; }
    // A Get status written outside the queue: the next status is checked as its echo.
    void ExpectStatusEcho() { Current.CommandCode = command_codes::CMD_GET_STATUS; }

    // ---- running
    // Starts the queue: the port made ready (FALSE, queue kept, when it vanished), the try
    // state cleared and, with bKeepCopy, the list kept for "Resend" and the status window
    // opened; then one tick at once and the dispatch timer armed, unless it runs. FALSE
    // also when the timer cannot be armed.
    BOOL SendCommandList(BOOL bKeepCopy);
    // The status window's "Resend": the kept list is queued again and started.
    BOOL ResendLastCommandList();
    // One tick of TIMER_COMMAND_DISPATCH.
    void OnCommandTimer();
    // The serial poll found the output queue empty while a tick waited for it.
    void OnLineFree();

private:
    friend class CEngineInternals;

    BOOL RunDispatcher();
    // One try of the head, by its code; bursts and a cradle search that is off remove the
    // record at once.
    void SendHeadTry();
    void WriteCommandPacket(const CommandParametersStruct& record);
    void EndCommandList(BOOL acknowledgedStop);
    void FinishCommandList();
    void MarkStepFailed(BYTE code);

    IDispatchHost& Host;
    CStatusLine& Lines;
    std::vector<CommandParametersStruct> Queue;
    std::vector<CommandParametersStruct> LastList;
    CommandParametersStruct Current;
    BYTE TryCount = 0;
    BYTE Received = 0;
    BYTE LastSentCode = 0;
    BYTE ListFailedFlag = 0;
    bool StepFailedFlag = false;
    bool LastStepFailedFlag = false;
    bool StopWaiting = false;
    bool WaitingForLine = false;
};
