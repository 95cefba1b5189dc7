// The protocol engine object: construction, the port probe, packet writes, the checksum,
// and its timers on the communication view.
#include "logger/EngineFixture.h"
#include "logger/LoggerPackets.h"

namespace {

using Tarsenix = EngineTest;

TEST_F(Tarsenix, ConstructionState)
{
    EXPECT_FALSE(Engine->SerialPort().IsOpen());
    EXPECT_EQ(Engine->SerialPort().Baud, 19200u);
    // The two bursts differ only in length, and both are nothing but zero bytes. The 4000 bytes of
    // the logger's burst count again in the write test below.
    EXPECT_EQ(CradleWakeUpBurst(), Bytes(100, 0));
    EXPECT_EQ(LoggerWakeUpBurst(), Bytes(4000, 0));
    EXPECT_EQ(Engine->ReceiveRing().ReadPosition(), 0);
    EXPECT_EQ(Engine->ReceiveRing().WritePosition(), 0);
    // Equal positions only say that the ring is empty. Its storage is looked at as well, to see
    // that it starts zeroed.
    const auto& ring = CEngineInternals::RingBytes(*Engine);
    EXPECT_TRUE(std::all_of(ring.begin(), ring.end(), [](BYTE b) { return b == 0; }));
    EXPECT_EQ(Engine->SampleMemory().DownloadIdle, 1);
    EXPECT_EQ(Engine->SampleMemory().DownloadAborted, 1);
    EXPECT_EQ(Engine->Connected(), 0);
    EXPECT_EQ(Engine->ListedPorts()[Com], 1);   // the port list saw the line
    EXPECT_EQ(Engine->LoggerStatus().UserSensorSlot, 0xFF);
    // The expected time is a fixed date, so this holds whatever the test clock shows.
    EXPECT_EQ(Engine->CurrentCommand().Time, CPreciseTime(2002, 6, 17, 16, 58, 0));
    EXPECT_TRUE(Engine->CommandQueue().empty());
}

TEST_F(Tarsenix, PortProbe)
{
    Serial.SetPresent(12, true);
    Serial.SetPresent(13, true);
    // Port 13 is present but busy, so it fails for another reason than port 14, which is not there
    // at all.
    Serial.SetBusy(13, true);

    EXPECT_TRUE(Engine->IsPortAvailable(12));
    EXPECT_EQ(Serial.OpenCount(12), 1);
    EXPECT_FALSE(Serial.IsOpen(12));   // closed again at once
    EXPECT_FALSE(Engine->IsPortAvailable(13));
    EXPECT_FALSE(Engine->IsPortAvailable(14));   // not present: never opened
    EXPECT_EQ(Serial.OpenCount(14), 0);

    // Number 255 is refused even with a device present, and the open count of 0 shows that the
    // refusal comes before any attempt to open it.
    Serial.SetPresent(255, true);
    EXPECT_FALSE(Engine->IsPortAvailable(255));
    EXPECT_EQ(Serial.OpenCount(255), 0);

    // Excluded and not listed: the probe refuses without opening, so the open count stays at the 1
    // left by the first probe of port 12.
    CEngineInternals::ExcludedPorts(*Engine)[12] = 1;
    CEngineInternals::ListedPorts(*Engine)[12] = 0;
    EXPECT_FALSE(Engine->IsPortAvailable(12));
    EXPECT_EQ(Serial.OpenCount(12), 1);
    CEngineInternals::ListedPorts(*Engine)[12] = 1;   // excluded but listed: tried
    EXPECT_TRUE(Engine->IsPortAvailable(12));
}

// What is written while the port is closed is dropped, not kept for later. Had the first request
// and string been queued, the total below would be 7 bytes higher than 4007.
TEST_F(Tarsenix, WritesGoOutOnlyOnAnOpenPort)
{
    Engine->WriteBytes(BuildGetStatusPacket());
    Engine->WriteString("AT\r");
    EXPECT_TRUE(Serial.TakeWritten(Com).empty());

    ASSERT_TRUE(CEngineInternals::Port(*Engine).SetOpen(TRUE));
    Engine->WriteBytes(BuildGetStatusPacket());
    Engine->WriteString("AT\r");
    Engine->WriteBytes(LoggerWakeUpBurst());
    const Bytes written = Serial.TakeWritten(Com);
    // The status request takes four bytes and the string three. The fourth byte, 0x6D, is the low
    // byte of the sum 0xEB + 0x92 + 0xF0 = 0x26D.
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 7), (Bytes{0xEB, 0x92, 0xF0, 0x6D, 'A', 'T', '\r'}));
    EXPECT_EQ(written.size(), 7u + 4000u);
}

// The sum is not cut to one byte: 0x26D needs more than eight bits. An empty packet sums to 0.
TEST_F(Tarsenix, ChecksumIsTheSumOfEveryByte)
{
    EXPECT_EQ(CTarsenix::Checksum({0xEB, 0x92, 0xF0}), 0x26D);
    EXPECT_EQ(CTarsenix::Checksum({}), 0);
}

TEST_F(Tarsenix, HexDumpIsTwoUpperCaseDigitsAndABlankPerByte)
{
    const Bytes bytes = {0xEB, 0x90, 0x05, 0x0A};
    std::string out;
    CTarsenix::HexDump(out, bytes.data(), 4);
    EXPECT_EQ(out, "EB 90 05 0A ");
    // The second dump goes into the string that still holds the first. It ends up empty, so a dump
    // replaces the text instead of adding to it.
    CTarsenix::HexDump(out, bytes.data(), 0);
    EXPECT_EQ(out, "");
}

TEST_F(Tarsenix, TimersAreArmedOnceOnTheViewAtTheirPeriods)
{
    // The member pointer names the getter of each timer's own running flag, so that one loop can
    // check them all.
    struct Expected {
        UINT Id;
        UINT Period;
        BYTE (CTarsenix::*Flag)() const;
    };
    const Expected timers[] = {
        {TIMER_SERIAL_POLL, 20, &CTarsenix::SerialPollRunning},
        {TIMER_DETECTION, 250, &CTarsenix::DetectionTimerRunning},
        {TIMER_COMMAND_DISPATCH, 400, &CTarsenix::DispatcherRunning},
        {TIMER_DOWNLOAD_WATCHDOG, 300, &CTarsenix::WatchdogRunning},
        {TIMER_DAILY_DOWNLOAD_POLL, 4000, &CTarsenix::DailyPollRunning},
        {TIMER_MODEM_DIAL, 250, &CTarsenix::ModemTimerRunning},
        {TIMER_MODEM_HANGUP, 250, &CTarsenix::HangUpTimerRunning},
    };
    CEngineInternals::Detection(*Engine).SetDetectionState(DetectionStep::Idle);  // no search: the detection tick does nothing
    for (const Expected& t : timers) {
        SCOPED_TRACE(t.Id);
        ASSERT_TRUE(Engine->ArmTimer(t.Id));
        EXPECT_EQ(((*Engine).*(t.Flag))(), 1);
        EXPECT_TRUE(View->IsTimerArmed(t.Id));
        Clock.Advance(t.Period - 1);
        // Read one millisecond before the timer is due. A tick that came too early would already
        // be counted here, and the check after the last millisecond would then fail.
        const DWORD before = Engine->TimerTicks(t.Id);
        Clock.Advance(1);
        EXPECT_EQ(Engine->TimerTicks(t.Id), before + 1);
        // Armed again while it runs: the period is not restarted.
        Clock.Advance(t.Period - 1);
        // For the 20 ms poll, this second arming falls 19 ms into the period. The tick must still
        // come at 20 ms; a restarted period would put it off to 39 ms.
        EXPECT_TRUE(Engine->ArmTimer(t.Id));
        Clock.Advance(1);
        EXPECT_EQ(Engine->TimerTicks(t.Id), before + 2);
        Engine->StopTimer(t.Id);
        EXPECT_EQ(((*Engine).*(t.Flag))(), 0);
        EXPECT_FALSE(View->IsTimerArmed(t.Id));
    }
    EXPECT_TRUE(Document.Calls.empty());   // none of them reaches the document
    EXPECT_TRUE(Prompts.Messages().empty());
}

TEST_F(Tarsenix, RefusedTimerShowsSetTimerFailedAndStaysOff)
{
    Clock.FailSetTimer(TIMER_SERIAL_POLL);
    EXPECT_FALSE(Engine->ArmTimer(TIMER_SERIAL_POLL));
    EXPECT_EQ(Engine->SerialPollRunning(), 0);
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{"SetTimer failed"});
    // The refusal held for one call only. Arming again works without any reset, so a failed
    // attempt leaves nothing behind that blocks the next one.
    EXPECT_TRUE(Engine->ArmTimer(TIMER_SERIAL_POLL));
    EXPECT_EQ(Engine->SerialPollRunning(), 1);

    CTarsenix lone;   // no notification window yet
    EXPECT_FALSE(lone.ArmTimer(TIMER_DETECTION));
    // The count includes the message of the first refusal: an engine without a window fails with a
    // prompt too.
    EXPECT_EQ(Prompts.Messages().size(), 2u);
}

TEST_F(Tarsenix, DestructionKillsTheTimersItArmed)
{
    ASSERT_TRUE(Engine->ArmTimer(TIMER_SERIAL_POLL));
    ASSERT_TRUE(Engine->ArmTimer(TIMER_COMMAND_DISPATCH));
    // This timer sits on the same view but was not armed by the engine, so the engine's
    // destruction has to leave it running.
    ASSERT_TRUE(View->SetTimer(TIMER_LOGGER_COMMAND, 100));   // the document's
    Engine.reset();
    EXPECT_FALSE(View->IsTimerArmed(TIMER_SERIAL_POLL));
    EXPECT_FALSE(View->IsTimerArmed(TIMER_COMMAND_DISPATCH));
    EXPECT_TRUE(View->IsTimerArmed(TIMER_LOGGER_COMMAND));
    EXPECT_EQ(View->Logger, nullptr);
    // 1000 ms is longer than both periods, 20 and 400 ms, so a timer left behind would come due
    // here.
    Clock.Advance(1000);   // nothing ticks into the engine that is gone
}

TEST_F(Tarsenix, ViewGoingFirstLeavesTheEngineWithoutTimers)
{
    ASSERT_TRUE(Engine->ArmTimer(TIMER_SERIAL_POLL));
    // The view is destroyed while a timer is armed. The engine must drop its pointer and clear the
    // running flag, and a later Notify has to return 0 without a window.
    View.reset();
    EXPECT_EQ(Engine->NotifyWnd(), nullptr);
    EXPECT_EQ(Engine->SerialPollRunning(), 0);
    EXPECT_EQ(Engine->Notify(WM_DEVICE_STATUS, 0, 0), 0);
    Engine.reset();   // and its destruction touches no view
}

TEST_F(Tarsenix, NewNotifyWindowTakesOverFromTheOld)
{
    ASSERT_TRUE(Engine->ArmTimer(TIMER_SERIAL_POLL));
    CRecordingDocument other;
    CCommView second(&other);
    Engine->SetNotifyWnd(&second);
    EXPECT_FALSE(View->IsTimerArmed(TIMER_SERIAL_POLL));
    EXPECT_EQ(View->Logger, nullptr);
    EXPECT_EQ(second.Logger, Engine.get());
    // The notification goes through the current view to that view's document, so only the second
    // document may record a call.
    Engine->Notify(WM_DEVICE_STATUS, 0, DEVICE_STATUS_CRADLE);
    EXPECT_TRUE(Document.Calls.empty());
    EXPECT_EQ(other.Calls, (std::vector<CRecordingDocument::Call>{{"OnDeviceStatus", 1}}));
    // The second view and its document are locals, while the engine belongs to the fixture. It is
    // destroyed here, while its window still exists.
    Engine.reset();
}

} // namespace

namespace {

TEST_F(Tarsenix, TheStoresChangeThroughTheEnginesOperations)
{
    // The calibration store: a logger's record, a stored record, a sensor type's row.
    CTarsenixSensorsCalibrationInfo record = Engine->LoggerCalibration(4711);
    // The record is a copy, so the new gain reaches the store only through SetLoggerCalibration.
    record.Gains[1] = 1.25f;
    Engine->SetLoggerCalibration(4711, record);
    Engine->SetSensorTypeCalibration(1, SensorTypeCalibrationStruct{-20.0f, 40.0f, 1.5f, 0.5f});
    Engine->SetSensorTypeCalibration(SENSOR_TYPE_ROW_COUNT, SensorTypeCalibrationStruct{});   // no such row
    Engine->SaveSensorCalibration();
    // A newly built store is read instead of the engine's own, which proves that the values were
    // saved and not just held in memory.
    CSensorCalibration reloaded;
    ASSERT_EQ(reloaded.Loggers.size(), 2u);   // the default logger's record and this one
    EXPECT_FLOAT_EQ(reloaded.GetLoggerCalibration(4711).Gains[1], 1.25f);
    EXPECT_FLOAT_EQ(reloaded.TypeCalibrations[1].Gain, 1.5f);
    Engine->SetSensorTypeDefaults(1);
    EXPECT_FLOAT_EQ(Engine->SensorCalibration().TypeCalibrations[1].Gain, 1.0f);

    // The user sensors: added, set, saved, removed.
    const BYTE slot = Engine->AddUserSensor("Door");
    ASSERT_LT(slot, DEFINED_SENSOR_SLOTS);
    Engine->SetUserSensor(slot, "Door", "", 5, 0.0, 1.0, 0.0, 1.0, "Shut", "Ajar", 1);
    Engine->SaveUserSensors();
    EXPECT_TRUE(CSensorsDefinition().SlotUsed(slot));
    // The removal is not saved. The reload therefore brings back the sensor as it was stored
    // before, with its closed text; saving after the removal would break the last check.
    Engine->RemoveUserSensor(slot);
    EXPECT_FALSE(Engine->SensorsDefinition().SlotUsed(slot));
    Engine->ReloadUserSensors();
    EXPECT_EQ(Engine->SensorsDefinition().GetSensor(slot)->CloseText, "Ajar");
}

} // namespace
