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

TEST_F(SerialPort, WithoutSettingsNoPortOpens)
{
    CSerialPort bare;
    EXPECT_EQ(bare.Baud, 19200u);
    EXPECT_FALSE(bare.SetOpen(TRUE));
    EXPECT_FALSE(bare.IsOpen());
}

} // namespace
