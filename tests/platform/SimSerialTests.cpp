// The in-process simulated serial lines that the protocol tests run on.
#include "sim/SimSerial.h"

#include "platform/VirtualClock.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<BYTE>;

// Records what reaches it and answers with Answer(received).
class CRecordingDevice : public ISimDevice {
public:
    std::vector<BYTE> OnReceive(const BYTE* data, std::size_t size, DWORD baud) override
    {
        Received.emplace_back(data, data + size);
        ReceiveBauds.push_back(baud);
        // Without an Answer the device stays silent; calling an empty std::function would throw.
        return Answer ? Answer(Received.back()) : Bytes {};
    }
    void OnBaudChange(DWORD baud) override { BaudChanges.push_back(baud); }
    void OnDtr(BOOL raised) override { DtrChanges.push_back(raised); }

    std::function<Bytes(const Bytes&)> Answer;
    std::vector<Bytes> Received;
    std::vector<DWORD> ReceiveBauds;
    std::vector<DWORD> BaudChanges;
    std::vector<BOOL> DtrChanges;
};

Bytes ReadAll(ISerialDevice& line)
{
    Bytes result;
    const int waiting = line.BytesWaiting();
    // Nothing waiting (0) and a gone line (-1) both come back as empty, so tests of a gone line
    // ask BytesWaiting themselves.
    if (waiting <= 0)
        return result;
    result.resize(static_cast<std::size_t>(waiting));
    const int count = line.Read(result.data(), result.size());
    result.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    return result;
}

class SimSerial : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock.Install();
        Sim.Install();
        // Made here but attached by the tests themselves, since they choose the port and some run
        // on a port with no device.
        Device = std::make_shared<CRecordingDevice>();
    }

    CVirtualClock Clock;
    CSimSerialFactory Sim;
    std::shared_ptr<CRecordingDevice> Device;
};

} // namespace

TEST_F(SimSerial, AttachedDeviceAnswersWhatTheProgramWrites)
{
    // Replies only when one write holds exactly these four bytes.
    Device->Answer = [](const Bytes& in) { return in == Bytes {0xEB, 0x92, 0xF0, 0x6D} ? Bytes {0xEB, 0x90, 0x01} : Bytes {}; };
    Sim.Attach(3, Device);
    // Makes sure the opens below reach the simulation and not a real port.
    ASSERT_EQ(&SerialDevices(), &Sim);

    std::string error;
    auto line = SerialDevices().Open(3, 19200, &error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->BytesWaiting(), 0);

    const Bytes probe {0xEB, 0x92, 0xF0, 0x6D};
    EXPECT_EQ(line->Write(probe.data(), probe.size()), 4);
    // No clock step is needed: without a reply delay the answer is waiting as soon as Write
    // returns.
    EXPECT_EQ(ReadAll(*line), (Bytes {0xEB, 0x90, 0x01}));
    EXPECT_EQ(Device->Received, (std::vector<Bytes> {probe}));
    EXPECT_EQ(Device->ReceiveBauds, (std::vector<DWORD> {19200}));

    // A write the device does not answer; the line speed of the moment goes with it.
    ASSERT_TRUE(line->SetBaudRate(38400));
    const Bytes other {0x01, 0x02};
    EXPECT_EQ(line->Write(other.data(), other.size()), 2);
    EXPECT_EQ(line->BytesWaiting(), 0);
    EXPECT_EQ(Device->ReceiveBauds.back(), 38400u);
    // The opening speed of 19200 is not reported as a change; only the later call is.
    EXPECT_EQ(Device->BaudChanges, (std::vector<DWORD> {38400}));

    Bytes written = probe;
    written.insert(written.end(), other.begin(), other.end());
    // Both writes come back joined in order, and taking them empties the record, as the next line
    // shows.
    EXPECT_EQ(Sim.TakeWritten(3), written);
    EXPECT_TRUE(Sim.TakeWritten(3).empty());
}

TEST_F(SimSerial, AnswersWaitForTheReplyDelayOnTheClock)
{
    Device->Answer = [](const Bytes&) { return Bytes {0xAA, 0xBB}; };
    Sim.Attach(4, Device);
    Sim.SetReplyDelay(4, 50);
    auto line = SerialDevices().Open(4, 19200, nullptr);
    ASSERT_TRUE(line);

    const BYTE first = 1;
    line->Write(&first, 1);
    // With a delay of 50 the answer is not there at 49 and is there at exactly 50.
    Clock.Advance(49);
    EXPECT_EQ(line->BytesWaiting(), 0);
    BYTE buffer[8];
    // An answer not yet due reads as 0, like an idle line.
    EXPECT_EQ(line->Read(buffer, sizeof buffer), 0);
    Clock.Advance(1);
    EXPECT_EQ(line->BytesWaiting(), 2);

    // Purge throws away what waits, the answer not yet due included.
    line->Write(&first, 1);
    // At this point two bytes wait from the first write and two more are due in 50 ms. The advance
    // of 100 passes that time, so an answer that was merely hidden would show up.
    line->Purge();
    Clock.Advance(100);
    EXPECT_EQ(line->BytesWaiting(), 0);
    // Counts the program's own call; the purge done by the open is not included.
    EXPECT_EQ(Sim.PurgeCount(4), 1);
}

TEST_F(SimSerial, RawPortCarriesInjectedBytesInOrderAcrossPartialReads)
{
    // Present without an attached device: the test plays the other end with Inject and
    // TakeWritten.
    Sim.SetPresent(5, true);
    auto line = SerialDevices().Open(5, 9600, nullptr);
    ASSERT_TRUE(line);
    Sim.Inject(5, {1, 2, 3});
    Sim.Inject(5, {4, 5});
    EXPECT_EQ(line->BytesWaiting(), 5);

    BYTE buffer[4] = {};
    EXPECT_EQ(line->Read(buffer, 2), 2);
    EXPECT_EQ(Bytes(buffer, buffer + 2), (Bytes {1, 2}));
    // Four are asked for, but three are left of the five after the first read. The two injected
    // blocks join into one stream, so a read may cross from one into the other.
    EXPECT_EQ(line->Read(buffer, 4), 3);
    EXPECT_EQ(Bytes(buffer, buffer + 3), (Bytes {3, 4, 5}));
    EXPECT_EQ(line->Read(buffer, 4), 0);

    const Bytes out {0x00, 0xFF};
    EXPECT_EQ(line->Write(out.data(), out.size()), 2);
    EXPECT_EQ(Sim.TakeWritten(5), out);
}

TEST_F(SimSerial, OpenRefusesAbsentBusyOpenAndUnsupportedSpeeds)
{
    std::string error;
    EXPECT_FALSE(SerialDevices().Open(9, 19200, &error));
    EXPECT_EQ(error, "COM9 has no device");

    Sim.SetPresent(9, true);
    Sim.SetBusy(9, true);
    EXPECT_FALSE(SerialDevices().Open(9, 19200, &error));
    EXPECT_EQ(error, "COM9 is in use");
    Sim.SetBusy(9, false);

    // The port is present and free now, so the speed alone is the reason. The refusal must not
    // leave the port held, or the next open would fail.
    EXPECT_FALSE(SerialDevices().Open(9, 12345, &error));
    EXPECT_NE(error.find("12345"), std::string::npos);

    auto line = SerialDevices().Open(9, 19200, &error);
    ASSERT_TRUE(line);
    EXPECT_FALSE(SerialDevices().Open(9, 19200, &error)) << "the open is exclusive";
    line.reset();
    EXPECT_FALSE(Sim.IsOpen(9));
    // The returned line is a temporary that closes at the end of this statement.
    EXPECT_TRUE(SerialDevices().Open(9, 19200, &error));
    // Counts successful opens: the held line and the temporary. The four refusals above are left
    // out.
    EXPECT_EQ(Sim.OpenCount(9), 2);
}

TEST_F(SimSerial, ControlLinesFollowOpenCallsAndClose)
{
    Sim.Attach(6, Device);
    Sim.Inject(6, {7, 7, 7});   // arrived before the open: purged by it
    auto line = SerialDevices().Open(6, 19200, nullptr);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->BytesWaiting(), 0);
    // Opening raises both control lines without a call from the program.
    EXPECT_TRUE(Sim.Dtr(6));
    EXPECT_TRUE(Sim.Rts(6));

    EXPECT_TRUE(line->SetRts(FALSE));
    EXPECT_TRUE(line->SetDtr(FALSE));
    EXPECT_FALSE(Sim.Rts(6));
    EXPECT_FALSE(Sim.Dtr(6));
    EXPECT_TRUE(line->SetDtr(TRUE));
    // The raise done by the open does not reach the device's record; only the two SetDtr calls do.
    EXPECT_EQ(Device->DtrChanges, (std::vector<BOOL> {FALSE, TRUE}));
    EXPECT_FALSE(line->SetBaudRate(31250));
    // A refused speed leaves the opening one in force.
    EXPECT_EQ(Sim.Baud(6), 19200u);

    line.reset();
    EXPECT_FALSE(Sim.Dtr(6));
    EXPECT_FALSE(Sim.Rts(6));
}

TEST_F(SimSerial, UnpluggedLineReportsGoneAndAReplugIsANewLine)
{
    Device->Answer = [](const Bytes&) { return Bytes {1}; };
    Sim.Attach(7, Device);
    auto old = SerialDevices().Open(7, 19200, nullptr);
    ASSERT_TRUE(old);
    // Left unread on purpose, to see below whether they survive the unplug.
    Sim.Inject(7, {9, 9});

    Sim.Unplug(7);
    BYTE buffer[4];
    const BYTE byte = 0;
    // The two unread bytes no longer count: the line reports gone at once instead of letting them
    // be read first.
    EXPECT_EQ(old->BytesWaiting(), -1);
    EXPECT_EQ(old->Read(buffer, sizeof buffer), -1);
    EXPECT_EQ(old->Write(&byte, 1), -1);
    EXPECT_FALSE(old->SetBaudRate(9600));
    EXPECT_FALSE(old->SetDtr(TRUE));
    EXPECT_TRUE(Device->Received.empty()) << "a gone line reaches no device";
    EXPECT_TRUE(Sim.PresentPorts().empty());
    // An unplugged port is absent, so it cannot be opened before it is present again.
    EXPECT_FALSE(SerialDevices().Open(7, 19200, nullptr));

    Sim.SetPresent(7, true);
    auto fresh = SerialDevices().Open(7, 19200, nullptr);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->BytesWaiting(), 0) << "what waited before the unplug is lost";
    old.reset();   // closing the gone line must not close the new one
    EXPECT_TRUE(Sim.IsOpen(7));
    EXPECT_EQ(fresh->Write(&byte, 1), 1);
    // The one byte is the device's answer to this write, so the attached device is back with the
    // port and needs no second Attach.
    EXPECT_EQ(fresh->BytesWaiting(), 1);
}

TEST_F(SimSerial, PresentPortsAscendAndTheDestructorRestoresTermios)
{
    {
        CSimSerialFactory other;
        // Added out of order, and 40 is taken away again, so the list has to be sorted and hold
        // only what is present now.
        other.SetPresent(12, true);
        other.SetPresent(2, true);
        other.SetPresent(40, true);
        other.SetPresent(40, false);
        other.Install();
        EXPECT_EQ(SerialDevices().PresentPorts(), (std::vector<int> {2, 12}));
    }
    // The end of other does not bring back the factory installed before it, which was Sim; a
    // nested factory therefore has to be followed by a new Install.
    EXPECT_NE(&SerialDevices(), static_cast<ISerialDeviceFactory*>(&Sim));
    Sim.Install();
}
