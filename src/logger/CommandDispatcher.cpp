/*
 * Works through a queue of logger commands, one at a time, from a timer. SendCommandList clears
 * the try state and RunDispatcher runs the first tick. A tick then either sends the head again or,
 * once the reply handling has set Received or the tries are used up, reports the outcome and
 * removes the head. Removing one command and sending the next take separate ticks. When the queue
 * runs out, EndCommandList decides whether a pause comes first, and FinishCommandList reports the
 * result and stops the timer.
 */
#include "logger/CommandDispatcher.h"

#include "core/CommonHelpers.h"
#include "logger/EngineMessages.h"
#include "logger/SampleMemory.h"
#include "logger/SerialPort.h"
#include "logger/SetupPackets.h"
#include "platform/Prompts.h"

using namespace command_codes;

namespace {

constexpr BYTE MAX_TRIES = 10;                 // tries 1-9 send, the tenth gives up
constexpr UINT STOP_SETTLE_MS = 1000;          // the logger's pause after it stopped

constexpr const char* TEXT_READY = "Ready";
constexpr const char* TEXT_COMPLETED = "Completed...";
constexpr const char* TEXT_NOT_COMPLETED = "Not completed...";
constexpr const char* TEXT_STOPPED = "Logger was stopped successfully.";
constexpr const char* TEXT_RESTORE_REFUSED =
    "Acknowledgment of default humidity calibration values was not accepted.\nTry to send again.";

} // namespace

CCommandDispatcher::CCommandDispatcher(IDispatchHost& host, CStatusLine& lines) : Host(host), Lines(lines)
{
    Current.Time = CPreciseTime(2002, 6, 17, 16, 58, 0);
}

// ---------------------------------------------------------------- the queue

void CCommandDispatcher::Enqueue(const CommandParametersStruct& record, BOOL start)
{
    Queue.push_back(record);
    if (start)
        SendCommandList(FALSE);
}

void CCommandDispatcher::RemoveQueuedDownload()
{
    if (!Queue.empty() && Queue.front().CommandCode == CMD_DOWNLOAD)
        Queue.erase(Queue.begin());
}

// ---------------------------------------------------------------- starting a list

BOOL CCommandDispatcher::SendCommandList(BOOL bKeepCopy)
{
    // Checked before anything is reset, so a vanished port leaves the queue, the kept list and the
    // try state untouched.
    if (!Host.EnsurePortOpen())
        return FALSE;
    Received = 0;
    TryCount = 0;
    Lines.Clear();
    if (bKeepCopy) {
        // Copied before the first tick, because the dispatcher erases records as it goes and
        // Resend needs the whole list.
        LastList = Queue;
        Host.Notify(WM_COMMAND_PROGRESS, STATUS_DLG_OPEN);
        if (Queue.size() > 4) {
            const WPARAM mode =
                Queue[4].CommandCode == CMD_SET_TABLE_STRING ? STATUS_DLG_MESSAGE_ONLY : STATUS_DLG_SETUP_STEPS;
            Host.Notify(WM_COMMAND_PROGRESS, mode);
        }
    }
    ListFailedFlag = 0;
    StepFailedFlag = false;
    LastStepFailedFlag = false;
    return RunDispatcher();
}

BOOL CCommandDispatcher::ResendLastCommandList()
{
    Queue = LastList;
    return SendCommandList(TRUE);
}

BOOL CCommandDispatcher::RunDispatcher()
{
    if (Host.DispatchTimerRunning())
        return TRUE;   // the running timer takes the new records
    OnCommandTimer();
    return Host.ArmDispatchTimer();
}

void CCommandDispatcher::OnLineFree()
{
    WaitingForLine = false;
    // The next try comes a full period after the packet has left.
    if (!StopWaiting)
        Host.RestartDispatchTimer();
}

// ---------------------------------------------------------------- the dispatcher tick

void CCommandDispatcher::OnCommandTimer()
{
    if (StopWaiting) {
        // The second after an acknowledged Stop is over: the list ends now.
        StopWaiting = false;
        // This stops the timer, so SendCommandList below finds none running, sends the first
        // waiting command at once and arms the timer again.
        FinishCommandList();
        if (!Queue.empty())
            SendCommandList(FALSE);   // commands queued during the wait
        return;
    }

    if (Host.OutputWaiting()) {
        // The last packet has not left yet: a try counts from the moment it has.
        WaitingForLine = true;
        return;
    }
    WaitingForLine = false;

    if (TryCount < 0xFF)
        ++TryCount;
    // A confirmation seen before the new head was sent belongs to an earlier command. Without this
    // test, a late reply to Stop would remove a following Run that was never written.
    if (Received && !Queue.empty() && LastSentCode != Queue.front().CommandCode) {
        Received = 0;
        TraceLog("CommandReceived = false !!!!!!!!");
    }

    if (TryCount < MAX_TRIES && !Received) {
        // With an empty queue the ticks count on without sending. After a burst as the last
        // record, TryCount goes from 1 to 9 here and the tenth tick ends the list.
        if (Queue.empty())
            return;
        // SendHeadTry works on this copy, since it may erase the head, which would invalidate a
        // reference into the queue.
        Current = Queue.front();
        LastSentCode = Current.CommandCode;
        TraceLog("CommandCode = " + std::to_string(LastSentCode));
        SendHeadTry();
        Lines.Append(".");
        Lines.ShowBar(Lines.Text());
        Host.Notify(WM_COMMAND_PROGRESS, STATUS_DLG_SHOW_STATUS);
        return;
    }

    if (Queue.empty()) {
        EndCommandList(FALSE);
        return;
    }

    const BYTE head = Queue.front().CommandCode;
    const bool acknowledged = Received != 0;
    const double firmware = Host.LoggerStatus().FirmwareVersion;
    // Set comment on firmware 2.0 counts as done even when its tries run out without an answer.
    const bool done = acknowledged || (LastSentCode == CMD_SET_COMMENT && firmware == 2.0);
    if (done) {
        if (firmware >= 10.0 && head == CMD_SET_SENSORS_AND_INTERVAL) {
            // The combined set-up of that firmware covers these steps of the status window.
            for (BYTE step : {CMD_SET_SENSORS_AND_INTERVAL, CMD_SET_ALARM_LEVELS, CMD_SET_COMMENT, CMD_SET_CELSIUS,
                              CMD_RUN})
                Host.Notify(WM_COMMAND_PROGRESS, STATUS_DLG_STEP_DONE, step);
        } else {
            Host.Notify(WM_COMMAND_PROGRESS, STATUS_DLG_STEP_DONE, head);
        }
        LastStepFailedFlag = false;
    } else {
        Host.Notify(WM_COMMAND_PROGRESS, STATUS_DLG_STEP_FAILED, head);
        LastStepFailedFlag = true;
        // Looked up before the head is erased below. A Get status with a wake-up behind it is only
        // a probe: if it goes unanswered, the burst follows and the list is not marked as failed.
        const bool wakeUpFollows = Queue.size() > 1 && Queue[1].CommandCode == CMD_WAKE_UP;
        if (LastSentCode != CMD_LOOK_FOR_CRADLE && !(LastSentCode == CMD_GET_STATUS && wakeUpFollows))
            MarkStepFailed(LastSentCode);
    }

    TraceLog("LastSentCommandCode = " + std::to_string(LastSentCode));
    TraceLog("     -     CommandCode = " + std::to_string(head));
    Queue.erase(Queue.begin());

    if (acknowledged && !Queue.empty() && LastSentCode == CMD_GET_STATUS) {
        // The logger answered: a failure of the wake-up preamble no longer counts (a real
        // failure earlier in the list still does), and it is awake.
        ListFailedFlag = StepFailedFlag ? 1 : 0;
        Current = Queue.front();
        if (Queue.front().CommandCode == CMD_WAKE_UP)
            Queue.erase(Queue.begin());
    }

    if (!Queue.empty()) {
        TryCount = 0;
        Received = 0;
        TraceLog("CommandReceived = false");
        return;
    }
    // Only a Stop that ends the list gets the settling pause.
    EndCommandList(acknowledged && LastSentCode == CMD_STOP ? TRUE : FALSE);
}

// An unanswered Get status sets the list flag alone, so a later one can clear it. Given up, it
// leaves ListFailedFlag 1 and StepFailedFlag false; the next answered Get status with records
// behind it sets ListFailedFlag to 0. After a failed Run it would stay 1.
void CCommandDispatcher::MarkStepFailed(BYTE code)
{
    ListFailedFlag = 1;
    if (code != CMD_GET_STATUS)
        StepFailedFlag = true;
}

void CCommandDispatcher::SendHeadTry()
{
    const CommandParametersStruct& record = Current;
    const BYTE code = record.CommandCode;
    const bool firstTry = TryCount == 1;
    const LoggerStatusInfo& status = Host.LoggerStatus();

    // The text is set on the first try alone and OnCommandTimer adds a dot per try, so three tries
    // show it with three dots. From firmware 6.0 on, Cancel download leaves the earlier text in
    // place.
    if (firstTry) {
        const char* text = GetCommandStatusText(code, status.BrisolaneMode != 0);
        if (code == CMD_SET_TABLE_STRING)
            Lines.SetText(FormatTableStringStatus(record.AckIndex));
        else if (code == CMD_CANCEL_DOWNLOAD && status.FirmwareVersion < 6.0)
            Lines.SetText(text);
        else if (code != CMD_CANCEL_DOWNLOAD && text)
            Lines.SetText(text);
    }

    switch (code) {
    case CMD_GET_STATUS:
        // For a small logger, tries 1 and 2 ask for the status, the third sends a wake-up packet
        // at the stop rate instead, and the fourth goes back to BAUD_SMALL_LOGGER and asks again.
        if (Host.BrisolaneFound() && TryCount == 3) {
            Host.SetBaudRate(BAUD_SMALL_LOGGER_STOP);
            Host.WriteBytes(BuildWakeUpCommandPacket());
            return;
        }
        if (Host.BrisolaneFound() && TryCount == 4)
            Host.SetBaudRate(BAUD_SMALL_LOGGER);
        WriteCommandPacket(record);
        return;
    case CMD_STOP:
        // The first try only shows the text, so a Stop is written on tries 2 to 9, at most eight
        // times.
        if (!firstTry)
            WriteCommandPacket(record);
        return;
    case CMD_DOWNLOAD:
        if (firstTry)
            Host.BeginDownload();
        WriteCommandPacket(record);
        return;
    case CMD_RESTORE_DEFAULT_RH_CALIBRATION:
        if (firstTry)
            ListFailedFlag = StepFailedFlag ? 1 : 0;   // only this step's outcome may add to the list's
        WriteCommandPacket(record);
        return;
    case CMD_SET_TABLE_STRING:
        WriteCommandPacket(record);
        Lines.SetReply(firstTry ? Lines.Text() : std::string("."));
        Host.Notify(WM_COMMAND_PROGRESS, STATUS_DLG_APPEND_REPLY);
        return;
    case CMD_WAKE_UP:
        Lines.SetText(GetCommandStatusText(CMD_WAKE_UP));
        Lines.ShowBar(Lines.Text());
        Host.Notify(WM_COMMAND_PROGRESS, STATUS_DLG_SHOW_STATUS);
        // The record goes without waiting for a reply. TryCount must return to 0 so that the next
        // head begins at try 1; otherwise it would miss its first-try work, such as setting its
        // text.
        Host.WriteBytes(LoggerWakeUpBurst());
        TryCount = 0;
        Queue.erase(Queue.begin());
        return;
    case CMD_CRADLE_WAKE_UP:
        Host.WriteBytes(CradleWakeUpBurst());
        TryCount = 0;
        Queue.erase(Queue.begin());
        return;
    case CMD_LOOK_FOR_CRADLE:
        if (Host.CradleSearchOff()) {
            TryCount = 0;
            Queue.erase(Queue.begin());
            return;
        }
        WriteCommandPacket(record);
        return;
    default:
        WriteCommandPacket(record);
        return;
    }
}

void CCommandDispatcher::WriteCommandPacket(const CommandParametersStruct& record)
{
    const PacketContext context = Host.Packets();
    CommandPacket packet = BuildCommandPacket(record, context);
    if (packet.Status == PacketStatus::SetupPacket)
        packet = BuildSetupCommandPacket(record, context, Host.LoggerStatus());
    if (packet.Status != PacketStatus::Ready)
        return;   // nothing written: the command stays unconfirmed and is tried again

    const BYTE code = record.CommandCode;
    // These steps come after the Ready check and before the write: a Stop that could not be built
    // does not end a download, and the engine's state is in place before a reply can come.
    if (code == CMD_STOP)
        Host.OnStopSent();
    if (OpensCalibrationProgress(code))
        Host.Notify(WM_FETCH_PROGRESS, FETCH_PROGRESS_OPEN | FETCH_PROGRESS_CALIBRATION, 100);
    if (code == CMD_SET_ALARM_LEVELS)
        Host.RecordSentAlarmLevels(record, context);
    Host.WriteBytes(packet.Bytes);
}

// ---------------------------------------------------------------- end of a list

void CCommandDispatcher::EndCommandList(BOOL acknowledgedStop)
{
    if (acknowledgedStop && Host.DispatchTimerRunning()) {
        // The logger needs a second after it stopped; the dispatcher waits for it on its
        // own timer and ends the list on the next tick.
        Lines.ShowBar(TEXT_STOPPED);
        if (Host.SetDispatchPeriod(STOP_SETTLE_MS)) {
            StopWaiting = true;
            return;
        }
    }
    FinishCommandList();
}

void CCommandDispatcher::FinishCommandList()
{
    Lines.SetText(TEXT_READY);
    Lines.ShowBar(Lines.Text());
    // Without a running timer there is no list to report, so only Ready is shown.
    if (!Host.DispatchTimerRunning())
        return;
    Lines.SetText(ListFailedFlag ? TEXT_NOT_COMPLETED : TEXT_COMPLETED);
    Host.Notify(WM_COMMAND_PROGRESS, STATUS_DLG_SHOW_STATUS);
    Host.Notify(WM_COMMAND_PROGRESS, STATUS_DLG_ENABLE_RESEND);
    Host.Notify(WM_COMMAND_PROGRESS, STATUS_DLG_ENABLE_CLOSE);
    Host.StopDispatchTimer();
    // Raised after the timer has stopped. The restore command must itself be the last step and
    // have been given up; an earlier failure in the list shows only the text for a list not
    // completed.
    if (ListFailedFlag && LastStepFailedFlag && LastSentCode == CMD_RESTORE_DEFAULT_RH_CALIBRATION)
        ShowMessage(TEXT_RESTORE_REFUSED, MSG_TYPE_OK);
}
