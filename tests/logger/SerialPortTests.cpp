// The serial port class on the in-process serial lines.
#include "logger/SerialPort.h"

#include "logger/EngineFixture.h"

#include <filesystem>
#include <memory>

namespace {

class SerialPort : public CStoreFolderTest {
protected:
    void SetUp() override
    {
        CStoreFolderTest::SetUp();
        Clock.Install();
        Sim.Install();
        Sim.SetPresent(12, true);
        Settings = MakeQuickSettings();
        Settings->ComPort = 12;
        Port.Settings = Settings.get();
    }
    void TearDown() override
    {
        Port.Close();
        Settings.reset();
        CStoreFolderTest::TearDown();
    }
    bool SettingsSaved() const { return std::filesystem::exists(Home / CSettings::FILE_NAME); }
    void ForgetSettingsFile() const { std::filesystem::remove(Home / CSettings::FILE_NAME); }

    CVirtualClock Clock;
    CSimSerialFactory Sim;
    std::unique_ptr<CSettings> Settings;
    CSerialPort Port;
};

TEST_F(SerialPort, SetOpenUsesTheSettingsPortWithTheDataProfile)
{
    Sim.Inject(12, {1, 2, 3});   // stale input, thrown away by the open
    ForgetSettingsFile();
    ASSERT_TRUE(Port.SetOpen(TRUE));
    EXPECT_TRUE(Port.IsOpen());
    EXPECT_EQ(Port.PortName, "COM12");
    EXPECT_TRUE(Sim.IsOpen(12));
    EXPECT_EQ(Sim.Baud(12), 19200u);
    EXPECT_TRUE(Sim.Dtr(12));
    EXPECT_FALSE(Sim.Rts(12));
    EXPECT_EQ(Port.GetBytesWaiting(), 0u);
    EXPECT_EQ(Sim.PurgeCount(12), 1);
    EXPECT_TRUE(SettingsSaved());

    // Already open: nothing is reopened and nothing saved.
    ForgetSettingsFile();
    EXPECT_TRUE(Port.SetOpen(TRUE));
    EXPECT_EQ(Sim.OpenCount(12), 1);
    EXPECT_FALSE(SettingsSaved());

    EXPECT_FALSE(Port.SetOpen(FALSE));
    EXPECT_FALSE(Port.IsOpen());
    EXPECT_FALSE(Sim.IsOpen(12));
    EXPECT_FALSE(Port.SetOpen(FALSE));   // closed already: nothing happens
}

TEST_F(SerialPort, FailedOpenStillSavesTheSettings)
{
    Sim.SetBusy(12, true);
    ForgetSettingsFile();
    EXPECT_FALSE(Port.SetOpen(TRUE));
    EXPECT_FALSE(Port.IsOpen());
    EXPECT_TRUE(SettingsSaved());

    Settings->ComPort = 13;   // no such port
    EXPECT_FALSE(Port.SetOpen(TRUE));
}

TEST_F(SerialPort, ModemProfileRaisesBothLinesAndKeepsThePortName)
{
    ASSERT_TRUE(Port.SetOpen(TRUE));
    Port.Close();
    Settings->ComPort = 3;
    Sim.SetPresent(3, true);
    ASSERT_TRUE(Port.SetOpenRaisingDtrRts(TRUE));
    EXPECT_TRUE(Sim.IsOpen(3));
    EXPECT_TRUE(Sim.Dtr(3));
    EXPECT_TRUE(Sim.Rts(3));
    EXPECT_EQ(Port.PortName, "COM12");

    EXPECT_TRUE(Port.SetDtr(FALSE));   // hang-up
    EXPECT_FALSE(Sim.Dtr(3));
}

TEST_F(SerialPort, BaudRateIsStoredWhileClosedAndAppliedWhileOpen)
{
    Port.SetBaudRate(38400);
    EXPECT_EQ(Port.Baud, 38400u);
    ASSERT_TRUE(Port.SetOpen(TRUE));
    EXPECT_EQ(Sim.Baud(12), 38400u);
    Port.SetBaudRate(600);
    EXPECT_EQ(Sim.Baud(12), 600u);
    // Open called directly uses its own argument.
    ASSERT_TRUE(Port.Open(9600, SERIAL_DATA_BITS, SERIAL_NO_PARITY, SERIAL_ONE_STOP_BIT, SERIAL_ACCESS_READ));
    EXPECT_EQ(Sim.Baud(12), 9600u);
    EXPECT_EQ(Port.Baud, 600u);
}

TEST_F(SerialPort, OnlyTheEightBitLineOpens)
{
    EXPECT_FALSE(Port.Open(19200, 7, SERIAL_NO_PARITY, SERIAL_ONE_STOP_BIT, SERIAL_ACCESS_READ));
    EXPECT_FALSE(Port.Open(19200, SERIAL_DATA_BITS, 2, SERIAL_ONE_STOP_BIT, SERIAL_ACCESS_READ));
    EXPECT_FALSE(Sim.IsOpen(12));
}

TEST_F(SerialPort, ReadWriteAndCountGoToTheLine)
{
    ASSERT_TRUE(Port.SetOpen(TRUE));
    const Bytes packet = {0xEB, 0x92, 0xF0, 0x6D};
    EXPECT_EQ(Port.Write(packet.data(), 4), 4);
    EXPECT_EQ(Sim.TakeWritten(12), packet);

    Sim.Inject(12, {9, 8, 7, 6, 5});
    EXPECT_EQ(Port.GetBytesWaiting(), 5u);
    BYTE buffer[8] = {};
    EXPECT_EQ(Port.Read(buffer, 3), 3);
    EXPECT_EQ(buffer[0], 9);
    EXPECT_EQ(buffer[2], 7);
    EXPECT_EQ(Port.GetBytesWaiting(), 2u);
}

TEST_F(SerialPort, ClosedPortTouchesNothing)
{
    BYTE buffer[4] = {};
    EXPECT_EQ(Port.Read(buffer, 4), 0);
    EXPECT_EQ(Port.Write(buffer, 4), 0);
    EXPECT_EQ(Port.GetBytesWaiting(), 0u);
    EXPECT_EQ(Port.BytesWaiting(), 0);
    EXPECT_FALSE(Port.SetDtr(TRUE));
    EXPECT_EQ(Sim.OpenCount(12), 0);
}

TEST_F(SerialPort, UnpluggedLineReportsItselfGone)
{
    ASSERT_TRUE(Port.SetOpen(TRUE));
    Sim.Unplug(12);
    EXPECT_EQ(Port.BytesWaiting(), -1);
    EXPECT_EQ(Port.GetBytesWaiting(), 0u);
    EXPECT_TRUE(Port.IsGone());
    BYTE buffer[2] = {1, 2};
    EXPECT_EQ(Port.Write(buffer, 2), 0);
    EXPECT_TRUE(Port.IsOpen());   // the owner closes it

    Sim.SetPresent(12, true);
    ASSERT_TRUE(Port.SetOpen(FALSE) == FALSE && Port.SetOpen(TRUE));
    EXPECT_FALSE(Port.IsGone());
}

// ---------------------------------------------------------------- the output queue

// Records what reaches the device, at which line speed.
class CSpeedRecorder : public ISimDevice {
public:
    std::vector<BYTE> OnReceive(const BYTE* data, std::size_t size, DWORD baud) override
    {
        Heard.push_back({Bytes(data, data + size), baud});
        return {};
    }
    std::vector<std::pair<Bytes, DWORD>> Heard;
};

TEST_F(SerialPort, WhatTheLineDoesNotTakeWaitsInOrderAndLeavesOnThePoll)
{
    ASSERT_TRUE(Port.SetOpen(TRUE));
    Sim.SetTakesBytes(12, false);
    const Bytes burst(4000, 0);
    const Bytes status = {0xEB, 0x92, 0xF0, 0x6D};
    // Both writes are accepted at once; the device was offered the first once and the
    // second not at all (it waits behind the first).
    EXPECT_EQ(Port.Write(burst.data(), 4000), 4000);
    EXPECT_EQ(Port.Write(status.data(), 4), 4);
    EXPECT_EQ(Sim.WriteCalls(12), 1);
    EXPECT_EQ(Sim.RefusedWrites(12), 1);
    EXPECT_EQ(Port.OutputQueued(), 4004u);
    EXPECT_TRUE(Port.OutputWaiting());
    Port.PumpOutput();
    EXPECT_EQ(Sim.RefusedWrites(12), 2);   // one offer per poll, never a wait
    EXPECT_TRUE(Sim.TakeWritten(12).empty());

    // The line takes 1500 bytes a write again: the queue leaves in three polls, in order.
    Sim.SetTakesBytes(12, true);
    Sim.SetBytesPerWrite(12, 1500);
    Port.PumpOutput();
    EXPECT_EQ(Port.OutputQueued(), 2504u);
    Port.PumpOutput();
    Port.PumpOutput();
    EXPECT_EQ(Port.OutputQueued(), 0u);
    EXPECT_FALSE(Port.OutputWaiting());
    EXPECT_EQ(Sim.TakeWritten(12), Concat({burst, status}));
    EXPECT_FALSE(Port.IsGone());

    // With nothing waiting a write goes straight to the line again.
    Sim.SetBytesPerWrite(12, 0);
    EXPECT_EQ(Port.Write(status.data(), 4), 4);
    EXPECT_EQ(Sim.TakeWritten(12), status);

    // Closing drops what waits; the next open starts empty.
    Sim.SetTakesBytes(12, false);
    Port.Write(status.data(), 4);
    ASSERT_EQ(Port.OutputQueued(), 4u);
    Port.SetOpen(FALSE);
    EXPECT_EQ(Port.OutputQueued(), 0u);
    ASSERT_TRUE(Port.SetOpen(TRUE));
    EXPECT_FALSE(Port.OutputWaiting());
}

TEST_F(SerialPort, ASpeedChangeWaitsForTheBytesBeforeIt)
{
    auto device = std::make_shared<CSpeedRecorder>();
    Sim.Attach(12, device);
    ASSERT_TRUE(Port.SetOpen(TRUE));
    Sim.SetTakesBytes(12, false);
    const Bytes before = {1, 2, 3};
    const Bytes after = {4, 5};
    Port.Write(before.data(), 3);
    Port.SetBaudRate(600);
    EXPECT_EQ(Port.Baud, 600u);            // the next open's speed
    EXPECT_EQ(Port.LineBaud(), 19200u);    // the line keeps its speed for the waiting bytes
    EXPECT_EQ(Sim.Baud(12), 19200u);
    Port.Write(after.data(), 2);
    Port.PumpOutput();
    EXPECT_EQ(Sim.Baud(12), 19200u);

    Sim.SetTakesBytes(12, true);
    Port.PumpOutput();
    EXPECT_EQ(device->Heard, (std::vector<std::pair<Bytes, DWORD>>{{before, 19200}, {after, 600}}));
    EXPECT_EQ(Port.LineBaud(), 600u);

    // Bytes the driver still holds keep the old speed too: the change waits for the poll
    // that finds the driver empty.
    Sim.SetDriverOutput(12, 40);
    Port.SetBaudRate(38400);
    Port.Write(before.data(), 3);
    Port.PumpOutput();
    EXPECT_EQ(Sim.Baud(12), 600u);
    EXPECT_EQ(device->Heard.size(), 2u);
    Sim.SetDriverOutput(12, 0);
    Port.PumpOutput();
    EXPECT_EQ(Sim.Baud(12), 38400u);
    EXPECT_EQ(device->Heard.back(), (std::pair<Bytes, DWORD>{before, 38400}));

    // Nothing waiting: the change is made at once, as on a line that takes every byte.
    Port.SetBaudRate(9600);
    EXPECT_EQ(Sim.Baud(12), 9600u);
}

TEST_F(SerialPort, AQueueThatDoesNotMoveForTheLineTimeAndASecondIsTheDeviceGone)
{
    ASSERT_TRUE(Port.SetOpen(TRUE));
    Sim.SetTakesBytes(12, false);
    const Bytes burst(4000, 0);
    Port.Write(burst.data(), 4000);
    // 4000 bytes at 19200 baud are 2083 ms on the line; a second more is allowed.
    Clock.Advance(3000);
    Port.PumpOutput();
    EXPECT_FALSE(Port.IsGone());

    // A queue that moves is not stuck: the wait counts from its last move.
    Sim.SetTakesBytes(12, true);
    Sim.SetBytesPerWrite(12, 1000);
    Port.PumpOutput();
    Sim.SetTakesBytes(12, false);
    Clock.Advance(2562);   // 3000 bytes: 1562 ms + 1000
    Port.PumpOutput();
    EXPECT_FALSE(Port.IsGone());
    Clock.Advance(1);
    Port.PumpOutput();
    EXPECT_TRUE(Port.IsGone());
    EXPECT_TRUE(Port.IsOpen());   // the owner closes it
    EXPECT_EQ(Port.Write(burst.data(), 4), 0);
}

TEST_F(SerialPort, WithoutSettingsNoPortOpens)
{
    CSerialPort bare;
    EXPECT_EQ(bare.Baud, 19200u);
    EXPECT_FALSE(bare.SetOpen(TRUE));
    EXPECT_FALSE(bare.IsOpen());
}

} // namespace
