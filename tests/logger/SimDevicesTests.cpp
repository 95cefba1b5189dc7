// The simulated devices that the protocol and end-to-end tests run against: each one
// through the in-process serial lines on the virtual clock, as the program reaches it.
// The frames are checked here against their layouts with sums and offsets of our own, so
// that a device that answers wrongly cannot hide behind the builders it shares.
#include "logger/PacketTestHelpers.h"
#include "sim/Pty.h"
#include "sim/PtyDeviceRunner.h"
#include "sim/SimCradle.h"
#include "sim/SimLogger.h"
#include "sim/SimSerial.h"
#include "sim/SimSmallLogger.h"
#include "sim/SimWirelessUnit.h"

#include "platform/SerialDevice.h"
#include "platform/VirtualClock.h"

#include <chrono>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<BYTE>;
// The tests on simulated lines all use this one port number, which is why a test that needs a
// second device has to detach the first before opening again.
constexpr int Com = 4;

// The last byte is the low byte of the sum of those before it: EB + 92 + F0 = 26D, so 6D. The
// wake-up below ends in D3 the same way, from 1D3. The cradle request and the two-byte probe carry
// no checksum.
const Bytes GetStatus {0xEB, 0x92, 0xF0, 0x6D};
const Bytes LookForCradle {0xBE, 0x29, 0xF0};
const Bytes Probe {0xEB, 0x01};
const Bytes SmallWakeUp {0xEB, 0x92, 0x56, 0xD3};

// Sums the half-open range from..to and keeps the low byte. A start other than 0 brings in bytes
// that the checksum counts but that lie outside the range, such as a packet header that is not
// repeated in the frame.
BYTE LowSum(const Bytes& bytes, std::size_t from, std::size_t to, unsigned start = 0)
{
    return static_cast<BYTE>(std::accumulate(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                             bytes.begin() + static_cast<std::ptrdiff_t>(to), start) & 0xFF);
}

// The packet is taken by value, so the caller's bytes stay as they were. The sum covers the packet
// from its first byte: EB 92 35 81 FE adds up to 331, so 31 is appended.
Bytes WithChecksum(Bytes packet)
{
    packet.push_back(LowSum(packet, 0, packet.size()));
    return packet;
}

// Reads four bytes, high byte first: 00 20 0C 79 gives 2100345. The use of at() makes a frame that
// is too short throw instead of reading past its end.
DWORD Dword(const Bytes& bytes, std::size_t at)
{
    return (DWORD {bytes.at(at)} << 24) | (DWORD {bytes.at(at + 1)} << 16) | (DWORD {bytes.at(at + 2)} << 8)
           | bytes.at(at + 3);
}

// Each test gets its own virtual clock and serial factory, installed before its body runs, so no
// port, device or time carries over from one test to the next. Nothing happens later in a test
// unless it advances the clock.
class SimDevices : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock.Install();
        Sim.Install();
    }

    // Opens the port, with the device attached, at the speed given.
    std::unique_ptr<ISerialDevice> Open(std::shared_ptr<ISimDevice> device, DWORD baud)
    {
        // The device goes on the port before the port is opened. The test usually keeps its own
        // shared pointer, through which it inspects the device while the line talks to it.
        Sim.Attach(Com, std::move(device));
        std::string error;
        auto line = SerialDevices().Open(Com, baud, &error);
        // A failed open is recorded as a non-fatal failure, because a fatal gtest assertion can
        // only stand in a function that returns void. The factory's error text is printed with it.
        EXPECT_TRUE(line) << error;
        return line;
    }

    // Writes the bytes and returns what the line holds after ms.
    Bytes Exchange(ISerialDevice& line, const Bytes& request, std::uint64_t ms = 0)
    {
        EXPECT_EQ(line.Write(request.data(), request.size()), static_cast<int>(request.size()));
        // Time moves only after the write, so a request is stamped with the time before the
        // advance, and whatever falls due within ms is in the result. With ms at 0 only an
        // immediate reply is seen.
        Clock.Advance(ms);
        return ReadAll(line);
    }

    // Takes what is waiting at this moment and does not wait for more. A negative count from
    // BytesWaiting becomes 0, and a failed or empty read gives an empty vector, so callers can
    // test the result with empty().
    static Bytes ReadAll(ISerialDevice& line)
    {
        Bytes result(static_cast<std::size_t>(std::max(line.BytesWaiting(), 0)));
        const int got = line.Read(result.data(), result.size());
        result.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        return result;
    }

    // Declared before the factory, so it is destroyed after it: members go in reverse order of
    // declaration.
    CVirtualClock Clock;
    CSimSerialFactory Sim;
};

// ---------------------------------------------------------------- status frames

// What a status answer must look like: its header, total length, where the checksum sits
// (with the sum's start and the range it covers) and where the device's serial number is.
struct StatusCase {
    const char* Name;
    // Builds a fresh device for each run of the case, so that its request log starts empty.
    std::function<std::shared_ptr<CSimDeviceBase>()> Make;
    DWORD Baud;
    // A speed at which the device must neither answer nor record the request.
    DWORD WrongBaud;
    Bytes Request;
    // The leading bytes to compare. It may be longer than the frame's real header, as for the
    // receiver, where the first four body bytes are pinned as well.
    Bytes Header;
    std::size_t Length;
    // When false, the last byte is ordinary content and is not compared with a sum.
    bool Checksummed;
    std::size_t SerialAt;   // 0: the frame carries no serial number
    DWORD Serial;
};

std::vector<StatusCase> StatusCases()
{
    // The outer lambda takes the firmware and returns the maker that the table stores. The maker
    // captures the number by copy because it runs long after the outer call has returned. The
    // serial number has four different bytes, so a wrong byte order or offset shows up.
    auto logger = [](double firmware) {
        return [firmware] {
            auto device = std::make_shared<CSimLogger>(firmware);
            device->State().SerialNumber = 0x01020304;
            return device;
        };
    };
    // The same two-step maker for cradles. The serial number is set for model 0 too, although the
    // frame expected from it is not checked for one.
    auto cradle = [](BYTE model) {
        return [model] {
            auto device = std::make_shared<CSimCradle>(model);
            device->State().SerialNumber = 0x0A0B0C0D;
            return device;
        };
    };
    // Lengths and offsets are written as header plus body, so 3 + 58 is byte 58 of the body behind
    // a three-byte header. The small logger's header has four bytes, hence its 4 + 49. Keep this
    // form when adding a row, as it can be compared directly with a body layout.
    return {
        // The short form carries no serial number.
        {"LoggerBelow6", logger(5.0), 19200, 9600, GetStatus, {0xEB, 0x90, 0x02}, 3 + 49, false, 0, 0},
        {"LoggerFrom6", logger(7.2), 19200, 9600, GetStatus, {0xEB, 0x90, 0x12}, 3 + 61, false, 3 + 23, 0x01020304},
        {"LoggerFrom10", logger(10.0), 19200, 38400, GetStatus, {0xEB, 0x90, 0x22}, 3 + 138, false, 3 + 58, 0x01020304},
        {"LoggerProbe", logger(10.0), 19200, 9600, Probe, {0xEB, 0x90, 0x22}, 3 + 138, false, 3 + 58, 0x01020304},
        {"SmallLogger",
         [] {
             auto device = std::make_shared<CSimSmallLogger>();
             device->State().SerialNumber = 0x00112233;
             return device;
         },
         38400, 19200, GetStatus, {0xE5, 0xA5, 0x5A, 60}, 4 + 59, true, 4 + 49, 0x00112233},
        {"WirelessUnit", [] { return std::make_shared<CSimWirelessUnit>(); }, 19200, 9600, GetStatus,
         {0xEB, 0x80, 0x02}, 3 + 11, true, 0, 0},
        {"Receiver", [] { return std::make_shared<CSimCradle>(1, true); }, 19200, 9600, Probe,
         {0xEB, 0x90, 0x02, 0x01, 0x01, 0x01, 0x00}, 3 + 49, false, 0, 0},
        {"CradleModel0", cradle(0), 19200, 9600, LookForCradle, {0xBE, 0x09, 0x02}, 3 + 45, false, 0, 0},
        {"CradleModel1", cradle(1), 19200, 9600, LookForCradle, {0xBE, 0x09, 0x12}, 3 + 61, true, 3 + 53, 0x0A0B0C0D},
        {"CradleModel2", cradle(2), 19200, 9600, LookForCradle, {0xBE, 0x09, 0x22}, 3 + 64, true, 3 + 53, 0x0A0B0C0D},
        {"CradleModel3", cradle(3), 19200, 9600, LookForCradle, {0xBE, 0x09, 0x32}, 3 + 64, true, 3 + 53, 0x0A0B0C0D},
        {"CradleModel4", cradle(4), 19200, 9600, LookForCradle, {0xBE, 0x09, 0x42}, 3 + 131, true, 3 + 22, 0x0A0B0C0D},
        {"ReceiverStatus", [] { return std::make_shared<CSimCradle>(2, true); }, 19200, 9600, LookForCradle,
         {0xBE, 0x09, 0x25}, 3 + 64, true, 3 + 53, 2100345},
    };
}

TEST_F(SimDevices, EachDeviceAnswersItsStatusRequestOnlyAtItsOwnSpeed)
{
    for (const StatusCase& c : StatusCases()) {
        SCOPED_TRACE(c.Name);
        const auto device = c.Make();
        auto line = Open(device, c.WrongBaud);
        // The line starts at the wrong speed, so silence here cannot be the result of an earlier
        // exchange.
        EXPECT_TRUE(Exchange(*line, c.Request).empty());
        EXPECT_EQ(device->CountHandled(c.Request), 0u);

        ASSERT_TRUE(line->SetBaudRate(c.Baud));
        const Bytes reply = Exchange(*line, c.Request);
        ASSERT_EQ(reply.size(), c.Length);
        EXPECT_TRUE(std::equal(c.Header.begin(), c.Header.end(), reply.begin()));
        if (c.Checksummed) {
            // The checksum is the frame's last byte and covers everything before it, the header
            // included.
            EXPECT_EQ(reply.back(), LowSum(reply, 0, reply.size() - 1));
        }
        if (c.SerialAt) {
            EXPECT_EQ(Dword(reply, c.SerialAt), c.Serial);
        }

        // Just one request is on record, which shows that the one sent at the wrong speed was not
        // logged at all, not merely left unanswered.
        ASSERT_EQ(device->Requests().size(), 1u);
        // The request must be recorded whole. For the loggers below firmware 10 this means that
        // the status request is taken together with its checksum byte, whereas their Stop is three
        // bytes long.
        EXPECT_EQ(device->Requests()[0].Bytes, c.Request);
        EXPECT_EQ(device->Requests()[0].Baud, c.Baud);
        EXPECT_TRUE(device->Requests()[0].Answered);
        // The next case attaches another device to the same port.
        Sim.Detach(Com);
    }
}

TEST_F(SimDevices, RequestsAreRecordedWithTheirSpeedAndTimeOnTheGivenClock)
{
    auto logger = std::make_shared<CSimLogger>();
    // The logger stamps its requests from the clock it is given here, so the times below can be
    // worked out exactly.
    logger->SetClock(&Clock);
    auto line = Open(logger, 19200);
    Clock.Advance(1000);
    Exchange(*line, GetStatus, 400);
    Exchange(*line, {0xEB, 0x92, 0x44, 0xC1});
    ASSERT_EQ(logger->Requests().size(), 2u);
    // The first request goes out after the 1000 ms advance. The exchange then adds its own 400 ms
    // after writing, which puts the second one at 1400.
    EXPECT_EQ(logger->Requests()[0].TimeMs, 1000u);
    EXPECT_EQ(logger->Requests()[1].TimeMs, 1400u);
    EXPECT_EQ(logger->Requests()[1].Bytes, (Bytes {0xEB, 0x92, 0x44, 0xC1}));
    EXPECT_EQ(logger->Received().size(), 2u);
}

// The fields the decoders read, laid where the status layouts put them.
TEST_F(SimDevices, LoggerStatusFormsCarryTheStateAtTheirOffsets)
{
    // One state is fed to all three body builders, and only the firmware version changes in
    // between. The alarm words all differ, so two swapped fields cannot pass unnoticed.
    SimLoggerState state;
    state.SensorByte = 0x07;
    state.Interval = 0x0102;
    state.Comment = "Fridge 3";
    state.AlarmWords = {0x111, 0x122, 0x133, 0x144, 0x155, 0x166};
    state.StatusFlags = SIM_FLAG_FAHRENHEIT | SIM_FLAG_CYCLIC;   // logging, cyclic
    state.LastSampleTime = {2025, 7, 14, 9, 30, 15};
    state.Samples.Temperature.assign(300, 1);
    state.Samples.Humidity.assign(300, 2);

    state.FirmwareVersion = 10.0;
    // The builders return the body without the three-byte header, so index 9 here is the byte that
    // other tests read as reply[3 + 9].
    const Bytes lng = SimLongStatusBody(state);
    EXPECT_EQ(lng[0], 10);
    EXPECT_EQ((lng[1] << 8) | lng[2], 300);   // external not in the memory: temperature and humidity
    // The long form sends the year as one byte counted from 2000, followed by month, day, hour,
    // minute and second.
    EXPECT_EQ(Bytes(lng.begin() + 3, lng.begin() + 9), (Bytes {25, 7, 14, 9, 30, 15}));
    EXPECT_EQ(lng[9], 0x0B);                  // humidity, Fahrenheit, cyclic
    EXPECT_EQ(lng[10], 0x07);
    EXPECT_EQ((lng[11] << 8) | lng[12], 0x0102);
    // The six alarm words take two bytes each, high byte first, from offset 13. The last one
    // therefore starts at 13 + 5 * 2 = 23.
    EXPECT_EQ((lng[13] << 8) | lng[14], 0x111);   // external high
    EXPECT_EQ((lng[23] << 8) | lng[24], 0x166);   // humidity low
    EXPECT_EQ(Bytes(lng.begin() + 25, lng.begin() + 57), PaddedText("Fridge 3", 32));

    state.FirmwareVersion = 7.2;
    const Bytes mid = SimMiddleStatusBody(state);
    EXPECT_EQ((mid[10] << 8) | mid[11], 300);
    // This form has one byte for each alarm, so only the low byte of the 10-bit word is left:
    // 0x111 becomes 0x11.
    EXPECT_EQ(Bytes(mid.begin() + 12, mid.begin() + 18), (Bytes {0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
    // The parts add up to 0x6B. The logging state sits in bits 2 and 3, and is 2 because the state
    // is cyclic and not stopped.
    EXPECT_EQ(mid[28], 0x01 | 0x02 | (2 << 2) | (3 << 5));   // humidity, Fahrenheit, state 2, firmware 7.2
    // Here the time comes before the date, and the year is split into century and remainder: 20,
    // 25 for 2025.
    EXPECT_EQ(Bytes(mid.begin() + 3, mid.begin() + 10), (Bytes {9, 30, 15, 20, 25, 7, 14}));
    EXPECT_EQ(Bytes(mid.begin() + 29, mid.end()), PaddedText("Fridge 3", 32));

    state.FirmwareVersion = 5.0;
    const Bytes shrt = SimShortStatusBody(state);
    // The short form has room for three alarms and takes the first three of the six words, again
    // by their low bytes.
    EXPECT_EQ(Bytes(shrt.begin() + 12, shrt.begin() + 15), (Bytes {0x11, 0x22, 0x33}));
    EXPECT_EQ(shrt[16], 0x01);
    EXPECT_EQ(Bytes(shrt.begin() + 17, shrt.end()), PaddedText("Fridge 3", 32));
}

// ---------------------------------------------------------------- requests by firmware

TEST_F(SimDevices, LoggerAppliesCommandsAndEchoesThemInItsStatus)
{
    // One request against one firmware. Flags sets the state the logger starts from, and Check
    // looks at the logger, at its reply or at both.
    struct Step {
        const char* Name;
        double Firmware;
        BYTE Flags;   // before the request
        Bytes Request;
        std::function<void(const CSimLogger&, const Bytes& reply)> Check;
    };
    const std::vector<Step> steps {
        {"Stop10", 10.0, 0, {0xEB, 0x92, 0x44, 0xC1}, [](const CSimLogger& l, const Bytes& r) {
             // Byte 9 of the long body holds the flags: 0x02 is Fahrenheit, 0x04 stopped and 0x08
             // cyclic. The masks in the firmware 10 rows pick out these bits.
             EXPECT_EQ(l.State().LoggingState(), 0);
             EXPECT_TRUE(r[3 + 9] & 0x04);
         }},
        // From 10 Run keeps the cyclic mode: the logger runs cyclic (state 2).
        {"Run10", 10.0, SIM_FLAG_STOPPED | SIM_FLAG_CYCLIC, {0xEB, 0x92, 0xAA, 0x27}, [](const CSimLogger& l, const Bytes& r) {
             // The mask covers stopped and cyclic together: 0x08 means that stopped was cleared
             // while cyclic stayed set.
             EXPECT_EQ(r[3 + 9] & 0x0C, 0x08);
             EXPECT_EQ(l.State().LoggingState(), 2);
         }},
        {"Fahrenheit10", 10.0, 0, {0xEB, 0x92, 0x73, 0xF0}, [](const CSimLogger&, const Bytes& r) {
             EXPECT_TRUE(r[3 + 9] & 0x02);
         }},
        {"Serial10", 10.0, 0, {0xEB, 0x92, 0x37, 0x00, 0x20, 0x0C, 0x79, 0x59}, [](const CSimLogger&, const Bytes& r) {
             EXPECT_EQ(Dword(r, 3 + 58), 2100345u);
         }},
        {"Comment", 10.0, 0, Concat({{0xEB, 0x92, 0xAB}, PaddedText("Vaccines", 32)}), [](const CSimLogger&, const Bytes& r) {
             // The comment request has no checksum byte even at firmware 10, unlike the other
             // firmware 10 rows, so it must not go through WithChecksum.
             EXPECT_EQ(Bytes(r.begin() + 3 + 25, r.begin() + 3 + 57), PaddedText("Vaccines", 32));
         }},
        {"Calibration10", 10.0, 0, WithChecksum({0xEB, 0x92, 0x35, 0x81, 0xFE}), [](const CSimLogger&, const Bytes& r) {
             // Command byte 0x35 depends on the firmware. At 10 it carries two calibration bytes
             // and a checksum; at 7, further down, it carries six alarm bytes and no checksum.
             EXPECT_EQ(r[3 + 67], 0x81);
             EXPECT_EQ(r[3 + 68], 0xFE);
         }},
        {"Serial7", 7.0, 0, {0xEB, 0x92, 0x37, 0x00, 0x20, 0x0C, 0x79}, [](const CSimLogger&, const Bytes& r) {
             EXPECT_EQ(Dword(r, 3 + 23), 2100345u);
         }},
        {"Run7", 7.0, SIM_FLAG_STOPPED | SIM_FLAG_CYCLIC, {0xEB, 0x92, 0xAA}, [](const CSimLogger&, const Bytes& r) {
             // Bits 2 and 3 of body byte 28 hold the state. The logger starts out stopped and
             // cyclic, yet Run leaves it in state 1, where firmware 10 ends in state 2.
             EXPECT_EQ((r[3 + 28] >> 2) & 3, 1);
         }},
        {"Alarms7", 7.0, 0, {0xEB, 0x92, 0x35, 1, 2, 3, 4, 5, 6}, [](const CSimLogger&, const Bytes& r) {
             EXPECT_EQ(Bytes(r.begin() + 3 + 12, r.begin() + 3 + 18), (Bytes {1, 2, 3, 4, 5, 6}));
         }},
        {"Alarms5", 5.0, 0, {0xEB, 0x92, 0x0A, 7, 8, 9}, [](const CSimLogger&, const Bytes& r) {
             EXPECT_EQ(Bytes(r.begin() + 3 + 12, r.begin() + 3 + 15), (Bytes {7, 8, 9}));
         }},
        {"Setup7", 7.0, 0, {0xEB, 0x92, 0x0F, 0x06, 0x00, 0x3C, 12, 0, 0, 20, 25, 3, 9}, [](const CSimLogger& l, const Bytes& r) {
             // The set-up gives the sensor byte, then the interval high byte first: 00 3C is 60.
             // The clock follows as hour, minute, second, century, year, month and day, so 12, 0,
             // 0, 20, 25, 3, 9 is noon on 9 March 2025.
             EXPECT_EQ(r[3 + 0], 0x06);
             EXPECT_EQ((r[3 + 1] << 8) | r[3 + 2], 60);
             EXPECT_EQ(*l.ClockSetTo(), (SimDateTime {2025, 3, 9, 12, 0, 0}));
         }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Name);
        // Every step gets a new logger, so the order of the rows does not matter and no setting
        // leaks into the next one.
        auto logger = std::make_shared<CSimLogger>(s.Firmware);
        logger->State().StatusFlags = s.Flags;
        auto line = Open(logger, 19200);
        const Bytes reply = Exchange(*line, s.Request);
        ASSERT_EQ(reply.size(), 3 + SimLoggerStatusLength(SimLoggerStatusType(logger->State(), 2)));
        // The low half of the type byte is 2 in a plain status answer. Downloads and table strings
        // are answered with other values there, while the high half follows the firmware.
        EXPECT_EQ(reply[2] & 0x0F, 2);
        s.Check(*logger, reply);
        Sim.Detach(Com);
    }
}

TEST_F(SimDevices, LoggerSetUpFromFirmware10TakesTheWholePacket)
{
    auto logger = std::make_shared<CSimLogger>(10.0);
    auto line = Open(logger, 19200);
    // Command, clock from the year down to the second, flags 0x0A for Fahrenheit and cyclic,
    // sensors 0x07, then the interval 00 78, which is 120.
    Bytes setup {0xEB, 0x92, 0x0F, 25, 3, 9, 12, 0, 0, 0x0A, 0x07, 0x00, 0x78};
    // The alarm words go in the order in which the status returns them, external high first and
    // temperature high second, each with its high byte first.
    for (WORD word : {0x100, 0x0C8, 0x190, 0x010, 0x020, 0x030}) {
        setup.push_back(static_cast<BYTE>(word >> 8));
        setup.push_back(static_cast<BYTE>(word & 0xFF));
    }
    setup = WithChecksum(Concat({setup, PaddedText("Lab freezer", 32), {25, 3, 9, 12, 0, 0}}));
    // 13 bytes of head, 12 of alarms, 32 of comment, 6 of date and time and 1 checksum. A field of
    // the wrong size is caught here, before the logger gets a packet it would cut differently.
    ASSERT_EQ(setup.size(), 64u);

    const Bytes reply = Exchange(*line, setup);
    ASSERT_EQ(reply.size(), 3 + 138u);
    EXPECT_EQ(reply[3 + 10], 0x07);
    EXPECT_EQ((reply[3 + 11] << 8) | reply[3 + 12], 120);
    EXPECT_EQ((reply[3 + 15] << 8) | reply[3 + 16], 0x0C8);   // temperature high
    // The mask leaves out bit 0, which reports humidity and is not part of what was set up.
    EXPECT_EQ(reply[3 + 9] & 0x0E, 0x0A);                     // Fahrenheit, cyclic, running
    EXPECT_EQ(logger->State().LoggingState(), 2);
    // The comment is kept padded to its full 32 characters: 11 of text and 21 spaces.
    EXPECT_EQ(logger->State().Comment, std::string("Lab freezer").append(21, ' '));
}

TEST_F(SimDevices, LoggerCutsRequestsByItsOwnFirmwaresLengths)
{
    // Firmware 5 reads EB 92 44 as the whole Stop; the checksum of the newer form is a
    // stray byte it skips.
    {
        auto logger = std::make_shared<CSimLogger>(5.0);
        logger->State().StatusFlags = 0;
        auto line = Open(logger, 19200);
        const Bytes reply = Exchange(*line, {0xEB, 0x92, 0x44, 0xC1});
        // One status and no more: the stray C1 must not bring a second answer.
        EXPECT_EQ(reply.size(), 3 + 49u);
        EXPECT_EQ(logger->State().LoggingState(), 0);
        EXPECT_EQ(logger->CountHandled({0xEB, 0x92, 0x44}), 1u);
        Sim.Detach(Com);
    }
    // Firmware 10 waits for the checksum byte of a short Stop and gives the half packet up
    // once it is stale; a wrong checksum is not acted on.
    {
        auto logger = std::make_shared<CSimLogger>(10.0);
        // The logger needs the clock here to tell how old the half packet is. Without the 400 ms
        // that follow, the next byte to arrive could still be taken as the missing checksum.
        logger->SetClock(&Clock);
        logger->State().StatusFlags = 0;
        auto line = Open(logger, 19200);
        EXPECT_TRUE(Exchange(*line, {0xEB, 0x92, 0x44}, 400).empty());
        EXPECT_EQ(Exchange(*line, GetStatus).size(), 3 + 138u);
        // Still running: the abandoned Stop was not carried out when the later request came in.
        EXPECT_EQ(logger->State().LoggingState(), 1);
        // The right checksum is 6D, so 6E is off by one. The request is recorded as BadChecksum
        // below, and no answer is sent.
        EXPECT_TRUE(Exchange(*line, {0xEB, 0x92, 0xF0, 0x6E}).empty());

        const auto& requests = logger->Requests();
        ASSERT_EQ(requests.size(), 3u);
        EXPECT_EQ(requests[0].Outcome, ESimOutcome::Incomplete);
        EXPECT_EQ(requests[1].Outcome, ESimOutcome::Handled);
        EXPECT_EQ(requests[2].Outcome, ESimOutcome::BadChecksum);
        Sim.Detach(Com);
    }
    // Requests that arrive in pieces, or two in one write, are cut the same way.
    {
        auto logger = std::make_shared<CSimLogger>(10.0);
        // A junk byte and a lone EB stand before the first real request, so the logger has to
        // start again at the second EB instead of giving up on the pair EB EB.
        Bytes twice = Concat({{0x12, 0xEB}, GetStatus, GetStatus});
        // The first piece ends in the middle of a request, after 12 EB EB 92. Nothing can be
        // answered yet, but the bytes have to be kept for the next call, which completes two
        // requests at once.
        EXPECT_TRUE(logger->OnReceive(twice.data(), 4, 19200).empty());
        const Bytes rest = logger->OnReceive(twice.data() + 4, twice.size() - 4, 19200);
        EXPECT_EQ(rest.size(), 2 * (3 + 138u));
        EXPECT_EQ(logger->CountHandled(GetStatus), 2u);
    }
}

TEST_F(SimDevices, LoggerAnswersATableStringWithItsAcknowledgementByte)
{
    auto logger = std::make_shared<CSimLogger>(7.0);
    auto line = Open(logger, 19200);
    Bytes entry(32);
    // Fills the entry with 0x40 to 0x5F, so a lost or shifted byte would change it.
    std::iota(entry.begin(), entry.end(), BYTE {0x40});
    const Bytes reply = Exchange(*line, Concat({{0xEB, 0x92, 0x07, 0x03}, entry}));
    ASSERT_EQ(reply.size(), 3 + 61 + 1u);
    EXPECT_EQ(reply[2], 0x14);
    // The acknowledgement is the low byte of the entry's sum with the table index 3 added. For
    // these bytes that is 2544 + 3 = 2547, or 0x9F3, so F3 comes back.
    EXPECT_EQ(reply.back(), LowSum(entry, 0, entry.size(), 3));
    EXPECT_EQ(logger->TableStrings()[3], entry);
}

// ---------------------------------------------------------------- downloads

TEST_F(SimDevices, Firmware10DownloadSendsTheStatusThenNumberedPackets)
{
    auto logger = std::make_shared<CSimLogger>(10.0);
    logger->State().SensorByte = 0x06;   // temperature and humidity: 5 bytes per 2 samples
    logger->State().Samples.Temperature.assign(600, 0x2AB);
    logger->State().Samples.Humidity.assign(600, 0x155);
    auto line = Open(logger, 19200);
    const Bytes reply = Exchange(*line, {0xEB, 0x92, 0x55, 0xD2});

    // 1500 bytes of memory: six packets; the first follows the status without a header.
    ASSERT_EQ(reply.size(), 3 + 138 + 259 + 5 * (2 + 259u));
    EXPECT_EQ(reply[2], 0x21);
    // The count in the status is per channel, 600, and not the 1200 values that two channels hold.
    EXPECT_EQ((reply[3 + 1] << 8) | reply[3 + 2], 600);
    std::size_t at = 3 + 138;
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        if (k > 0) {
            EXPECT_EQ(reply[at], 0xEB);
            EXPECT_EQ(reply[at + 1], 0x93);
            // From the second packet on, EB 93 comes first. After this step the offsets are the
            // same for all packets: two bytes of number, 256 of data and the checksum at 258.
            at += 2;
        }
        EXPECT_EQ((reply[at] << 8) | reply[at + 1], k);
        // The header bytes EB and 93 count towards the sum even in packet 0, where they are not
        // sent, so they are passed as the start value.
        EXPECT_EQ(reply[at + 258], LowSum(reply, at, at + 258, 0xEB + 0x93));
        // The high bits 2, 1, 2, 1 go into byte 0 from the lowest pair upwards, which makes 0x66.
        // The low bytes follow in the same order.
        if (k == 0) {
            // A1 B1 A2 B2: temperature then humidity, high parts in byte 0.
            EXPECT_EQ(Bytes(reply.begin() + static_cast<std::ptrdiff_t>(at + 2), reply.begin() + static_cast<std::ptrdiff_t>(at + 7)),
                      (Bytes {0x02 | (0x01 << 2) | (0x02 << 4) | (0x01 << 6), 0xAB, 0x55, 0xAB, 0x55}));
        }
        at += 259;
    }
    EXPECT_EQ(logger->Downloads(), 1);
}

TEST_F(SimDevices, OlderDownloadPutsAStatusBeforeEveryPacketAndContinuesItsSum)
{
    auto logger = std::make_shared<CSimLogger>(7.0);
    logger->State().SensorByte = 0x06;
    logger->State().Samples.Temperature.assign(300, 0x11);
    logger->State().Samples.Humidity.assign(300, 0x22);
    auto line = Open(logger, 19200);
    const Bytes reply = Exchange(*line, {0xEB, 0x92, 0x55});

    // 600 bytes: two full packets and a last one of 88 bytes, padded to 256.
    const std::size_t frame = 3 + 61 + 258;
    // Each frame is 3 + 61 of status, one byte of packet number, 256 of data and one checksum. The
    // last is as long as the others because its data is padded.
    ASSERT_EQ(reply.size(), 3 * frame);
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const std::size_t status = k * frame;
        EXPECT_EQ(Bytes(reply.begin() + static_cast<std::ptrdiff_t>(status), reply.begin() + static_cast<std::ptrdiff_t>(status + 3)),
                  (Bytes {0xEB, 0x90, 0x11}));
        const std::size_t packet = status + 3 + 61;
        EXPECT_EQ(reply[packet], k);
        // The sum starts at the first byte of the status and runs on through the packet, so a
        // damaged status also spoils the packet's checksum.
        EXPECT_EQ(reply[packet + 257], LowSum(reply, status, packet + 257));
    }
    const std::size_t last = 2 * frame + 3 + 61 + 1;
    // Two channels of one byte each put sample 300 at bytes 598 and 599 of the memory. Less the
    // 512 bytes already sent, that is 86 and 87.
    EXPECT_EQ(reply[last + 86], 0x11);   // the 300th sample
    EXPECT_EQ(reply[last + 87], 0x22);
    EXPECT_EQ(reply[last + 88], 0x00);   // filler
}

TEST_F(SimDevices, DownloadOfAnEmptyMemoryIsAPlainStatus)
{
    auto logger = std::make_shared<CSimLogger>(10.0);
    auto line = Open(logger, 19200);
    const Bytes reply = Exchange(*line, {0xEB, 0x92, 0x55, 0xD2});
    ASSERT_EQ(reply.size(), 3 + 138u);
    // The type byte is 0x22 and not the 0x21 of a download, so the receiving side can tell that no
    // packets will follow.
    EXPECT_EQ(reply[2], 0x22);
}

// The memory layouts checked on small cases worked by hand.
TEST_F(SimDevices, MemoryImagesFollowTheirLayouts)
{
    SimSamples one;
    one.Temperature = {0x3FF, 0x000, 0x155, 0x2AA, 0x101, 0x102, 0x203, 0x004, 0x305, 0x306};
    const Bytes tenOne = SimPack10Bit(one, false);
    // Four 10-bit values fill five bytes, so ten values take three groups and the last group is
    // half empty.
    ASSERT_EQ(tenOne.size(), 15u);
    EXPECT_EQ(Bytes(tenOne.begin(), tenOne.begin() + 5), (Bytes {0x03 | (0x01 << 4) | (0x02 << 6), 0xFF, 0x00, 0x55, 0xAA}));
    // The last two values, 0x305 and 0x306, put their high bits into the two lowest pairs, giving
    // 0x0F. The places of the missing two are filled with zeros.
    EXPECT_EQ(Bytes(tenOne.begin() + 10, tenOne.end()), (Bytes {0x03 | (0x03 << 2), 0x05, 0x06, 0x00, 0x00}));

    SimSamples two;
    two.Temperature = {1, 2, 3};
    two.External = {0x301, 0x302, 0x303};   // with the external input, A is external
    const Bytes tenTwo = SimPack10Bit(two, false);
    ASSERT_EQ(tenTwo.size(), 10u);
    // The third sample pairs external 0x303 with temperature 3. Only the external value has high
    // bits, so the group starts with 03, followed by the two low bytes 03 and 03.
    EXPECT_EQ(Bytes(tenTwo.begin() + 5, tenTwo.begin() + 8), (Bytes {0x03, 0x03, 0x03}));

    SimSamples three;
    three.External = {0x3FF};
    three.Temperature = {0x3FF};
    three.Humidity = {0x3FF};
    three.Contact = {1};
    // With three channels each sample has four bytes of its own. Three pairs of high bits make
    // 0x3F and the contact adds bit 6, hence 0x7F.
    EXPECT_EQ(SimPack10Bit(three, false), (Bytes {0x7F, 0xFF, 0xFF, 0xFF}));

    // 8-bit with a contact byte after every 8th sample and after the last one.
    SimSamples contact;
    contact.Temperature.assign(10, 0x20);
    contact.Contact = {1, 0, 0, 0, 0, 0, 0, 1, 0, 1};
    const Bytes eight = SimPack8Bit(contact, true);
    ASSERT_EQ(eight.size(), 10 + 2u);
    EXPECT_EQ(eight[8], 0x81);
    // The first sample of a group takes the lowest bit. In the last group of two only the second
    // contact is set, which gives 0x02.
    EXPECT_EQ(eight[11], 0x02);

    // Small logger: 10 samples are two full records and one of two samples.
    const SimDateTime first {2024, 5, 6, 7, 8, 9};
    const Bytes records = SimPackBrisolaneMemory({1, 2, 3, 4, 5, 6, 7, 8, 0x109, 0x10A}, first, 60, true);
    // A record is a four-byte time stamp and up to four samples of two bytes each: 12 bytes when
    // full, 8 for the last one.
    ASSERT_EQ(records.size(), 12 + 12 + 4 + 4u);
    // The second record starts four samples after the first, and 4 * 60 s is 240 s.
    EXPECT_EQ(Dword(records, 12), SimBrisolaneStamp(SimAddSeconds(first, 240)));
    // The stamp packs the year from 2000, month, day, hour, minute and second into 32 bits, with
    // the year on top.
    EXPECT_EQ(Dword(records, 0), (24u << 26) | (5u << 22) | (6u << 17) | (7u << 12) | (8u << 6) | 9u);
    EXPECT_EQ(Bytes(records.begin() + 28, records.end()), (Bytes {0x01, 0x09, 0x01, 0x0A}));
    const Bytes older = SimPackBrisolaneMemory({0x310, 0x220, 0x130, 0x040}, first, 60, false);
    // In this form four samples share one byte for their high bits, the first sample in the top
    // pair: 3, 2, 1, 0 gives 0xE4. This is the reverse of the order in SimPack10Bit.
    EXPECT_EQ(Bytes(older.begin() + 4, older.end()), (Bytes {0xE4, 0x10, 0x20, 0x30, 0x40}));
}

// ---------------------------------------------------------------- sleeping and waking

TEST_F(SimDevices, SleepingLoggerWakesOnlyOnAWholeWakeUpBurst)
{
    auto logger = std::make_shared<CSimLogger>(10.0);
    logger->SetAsleep(true);
    auto line = Open(logger, 19200);
    EXPECT_TRUE(Exchange(*line, GetStatus).empty());
    EXPECT_TRUE(Exchange(*line, Bytes(100, 0)).empty());   // a cradle's burst is too short
    EXPECT_TRUE(Exchange(*line, GetStatus).empty());
    EXPECT_TRUE(logger->IsAsleep());

    // The burst may reach the device in pieces.
    Exchange(*line, Bytes(2500, 0));
    // Neither piece is tested on its own; together they make 4000 zero bytes, and the logger must
    // add them up across the two writes.
    Exchange(*line, Bytes(1500, 0));
    EXPECT_FALSE(logger->IsAsleep());
    EXPECT_EQ(Exchange(*line, GetStatus).size(), 3 + 138u);
    EXPECT_EQ(logger->WakeUps(), 1);
    // A request that reaches a sleeping logger is still recorded, with its own outcome, so a test
    // can see that it was sent.
    EXPECT_EQ(logger->Requests()[0].Outcome, ESimOutcome::Asleep);

    // Idle for longer than its sleep time, it falls asleep again.
    logger->SetClock(&Clock);
    logger->SetSleepAfterIdle(5000);
    // This request is still answered, and the 6000 ms pass after it. That is longer than the 5000
    // ms allowed, so the next request finds the logger asleep.
    Exchange(*line, GetStatus, 6000);
    EXPECT_TRUE(Exchange(*line, GetStatus).empty());
    EXPECT_TRUE(logger->IsAsleep());
}

TEST_F(SimDevices, SmallLoggerWakesAt600BaudAndAnswersAtItsCommandSpeed)
{
    auto small = std::make_shared<CSimSmallLogger>();
    small->SetAsleep(true);
    auto line = Open(small, 38400);
    EXPECT_TRUE(Exchange(*line, GetStatus).empty());

    ASSERT_TRUE(line->SetBaudRate(600));
    EXPECT_TRUE(Exchange(*line, GetStatus).empty());                 // only the wake-up means anything here
    // The right last byte is D3.
    EXPECT_TRUE(Exchange(*line, {0xEB, 0x92, 0x56, 0xD4}).empty());  // a damaged wake-up does not wake it
    EXPECT_TRUE(small->IsAsleep());
    EXPECT_EQ(Exchange(*line, SmallWakeUp), (Bytes {0xE5, 0xA5, 0x7C}));
    EXPECT_FALSE(small->IsAsleep());
    EXPECT_EQ(Exchange(*line, SmallWakeUp), (Bytes {0xE5, 0xA5, 0x7C}));   // awake, it asks again

    ASSERT_TRUE(line->SetBaudRate(38400));
    const Bytes reply = Exchange(*line, GetStatus);
    ASSERT_EQ(reply.size(), 63u);
    EXPECT_EQ(reply[4] & 0x0F, 2);
    // Once the speed is back at 38400 the wake-up means nothing, just as the status request means
    // nothing at 600.
    EXPECT_TRUE(Exchange(*line, SmallWakeUp).empty());
    ASSERT_TRUE(line->SetBaudRate(19200));
    EXPECT_TRUE(Exchange(*line, GetStatus).empty());
}

TEST_F(SimDevices, SmallLoggerAppliesItsSetUpAndDownloadsItsRecords)
{
    auto small = std::make_shared<CSimSmallLogger>();
    auto line = Open(small, 38400);

    Bytes setup = Concat({{0xEB, 0x92, 0x0F, 25, 3, 9, 12, 0, 0, 0x28, 0x01, 0x2C, 0x08, 0x32, 0x82, 0x19},
                          PaddedText("Cold room", 32),
                          {25, 3, 10, 6, 0, 0, 0x13, 0, 0, 0, 0}});
    setup = WithChecksum(setup);
    // 16 bytes of head, 32 of comment, 11 of timer start and settings, and the checksum.
    ASSERT_EQ(setup.size(), 60u);
    const Bytes status = Exchange(*line, setup);
    ASSERT_EQ(status.size(), 63u);
    // Drops the four header bytes and the checksum, which leaves 58 bytes. Index 57 below is
    // therefore the last byte of the body.
    const Bytes body(status.begin() + 4, status.end() - 1);   // type byte first
    EXPECT_EQ(body[10], 0x28);
    EXPECT_EQ((body[11] << 8) | body[12], 300);
    EXPECT_EQ(Bytes(body.begin() + 13, body.begin() + 17), (Bytes {0x08, 0x32, 0x82, 0x19}));
    EXPECT_EQ(Bytes(body.begin() + 17, body.begin() + 49), PaddedText("Cold room", 32));
    EXPECT_EQ(body[57], 0x13);
    EXPECT_EQ(*small->TimerStart(), (SimDateTime {2025, 3, 10, 6, 0, 0}));

    small->State().Samples.assign(100, 0x0456);
    const Bytes reply = Exchange(*line, {0xEB, 0x92, 0x55, 0xD2});
    // The status, then two packets of 240 bytes (80 samples each).
    ASSERT_EQ(reply.size(), 63 + 2 * (4 + 240 + 1u));
    EXPECT_EQ(reply[4] & 0x0F, 1);
    for (std::size_t k = 0; k < 2; ++k) {
        const std::size_t at = 63 + k * 245;
        EXPECT_EQ(Bytes(reply.begin() + static_cast<std::ptrdiff_t>(at), reply.begin() + static_cast<std::ptrdiff_t>(at + 4)),
                  (Bytes {0xE5, 0xA5, 0x6B, static_cast<BYTE>(k)}));
        // The sum begins at the packet number, after the three header bytes, and starts from the
        // fixed value 0x154.
        EXPECT_EQ(reply[at + 244], LowSum(reply, at + 3, at + 244, 0x154));
    }
}

// ---------------------------------------------------------------- cradle, receiver, wireless unit

TEST_F(SimDevices, CradleSetUpsOfEachModelShowInItsStatus)
{
    {
        auto cradle = std::make_shared<CSimCradle>(4);
        auto line = Open(cradle, 19200);
        Bytes setup {0xBE, 0x29, 0x0F, 17, 0x26, 0x06, 0x00, 0x3C,
                     0xC0 | 0x10, 0xA5, 0x22, 0x33, 0x00, 0x01, 0x02, 0x03,
                     0x42, 5, 8, 30, 17, 45, 2, 15,
                     0x00, 0x20, 0x0C, 0x79};
        // Model 4 takes a checksummed packet: 28 bytes of settings, 32 of comment, 12 more and the
        // sum make 73.
        setup = WithChecksum(Concat({setup, PaddedText("Pharmacy", 32), {26, 1, 5, 12, 0, 0}, Bytes(6, 0)}));
        ASSERT_EQ(setup.size(), 73u);
        const Bytes reply = Exchange(*line, setup);
        ASSERT_EQ(reply.size(), 3 + 131u);
        const Bytes p(reply.begin() + 3, reply.end());
        EXPECT_EQ(p[0], 17);
        EXPECT_EQ(p[2], 0x01 | 0x02 | 0x04 | 0x20);   // daily download, time known, contact, 10-bit
        EXPECT_EQ(p[3], 0x06);
        EXPECT_EQ(p[6], 0xC0 | 0x10);                 // external high 0x3A5, temperature high 0x122
        EXPECT_EQ(Bytes(p.begin() + 7, p.begin() + 10), (Bytes {0xA5, 0x22, 0x33}));
        EXPECT_EQ(Bytes(p.begin() + 14, p.begin() + 22), (Bytes {0x42, 5, 8, 30, 17, 45, 2, 15}));
        EXPECT_EQ(Dword(p, 22), 2100345u);
        EXPECT_EQ(Bytes(p.begin() + 26, p.begin() + 58), PaddedText("Pharmacy", 32));
        // The alarm is stored as a whole 10-bit word. The top pair of 0xC0 | 0x10 is 3 and the low
        // byte is A5, which gives 0x3A5.
        EXPECT_EQ(cradle->State().AlarmWords[SIM_EXTERNAL_HIGH], 0x3A5);
        EXPECT_EQ(p.back(), LowSum(reply, 0, reply.size() - 1));
        Sim.Detach(Com);
    }
    {
        auto cradle = std::make_shared<CSimCradle>(3);
        auto line = Open(cradle, 19200);
        // Model 3 takes its set-up without a checksum, and in another order: the serial number 00
        // 00 13 88, which is 5000, and the id 9 come before the clock.
        const Bytes setup = Concat({{0xBE, 0x29, 0x0F, 0x02, 0x01, 0x2C, 0x00, 0x00, 0x13, 0x88, 9},
                                    {12, 0, 0, 20, 25, 3, 9},
                                    {1, 2, 3, 4, 5, 6, 0xC3, 7, 0x88, 30, 18, 0},
                                    PaddedText("Ward B", 32)});
        ASSERT_EQ(setup.size(), 62u);
        const Bytes reply = Exchange(*line, setup);
        ASSERT_EQ(reply.size(), 3 + 64u);
        const Bytes p(reply.begin() + 3, reply.end());
        EXPECT_EQ(p[0], 9);
        EXPECT_EQ(Bytes(p.begin() + 4, p.begin() + 10), (Bytes {1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(p[45], 0xC3);
        EXPECT_EQ(p[47], 0x88);   // hour 8 and the contact bit of model 3
        EXPECT_EQ(Dword(p, 53), 5000u);
        EXPECT_EQ(Bytes(p.begin() + 13, p.begin() + 45), PaddedText("Ward B", 32));
        Sim.Detach(Com);
    }
    {
        // Model 0 takes the id and the comment on their own; model 1 knows neither.
        auto cradle = std::make_shared<CSimCradle>(0);
        auto line = Open(cradle, 19200);
        // The id comes back as the first body byte, right after the three header bytes.
        EXPECT_EQ(Exchange(*line, {0xBE, 0x29, 0x33, 42})[3], 42);
        const Bytes reply = Exchange(*line, Concat({{0xBE, 0x29, 0xAB}, PaddedText("Old one", 32)}));
        EXPECT_EQ(Bytes(reply.begin() + 3 + 13, reply.end()), PaddedText("Old one", 32));
        // The old line is closed before its port is given to the next cradle.
        line.reset();
        Sim.Detach(Com);
        auto newer = std::make_shared<CSimCradle>(1);
        auto other = Open(newer, 19200);
        EXPECT_TRUE(Exchange(*other, {0xBE, 0x29, 0x33, 42}).empty());
    }
}

TEST_F(SimDevices, CradlePassesLoggerRequestsToTheLoggerItHolds)
{
    auto cradle = std::make_shared<CSimCradle>(2);
    auto logger = std::make_shared<CSimLogger>(10.0);
    cradle->HoldLogger(logger);
    cradle->SetAsleep(true);
    auto line = Open(cradle, 19200);

    // The cradle is asleep, yet a request for the logger gets through to it and is answered.
    EXPECT_EQ(Exchange(*line, GetStatus).size(), 3 + 138u);
    EXPECT_TRUE(Exchange(*line, LookForCradle).empty());
    // A hundred zero bytes are enough to wake the cradle, though too few for a sleeping logger.
    Exchange(*line, Bytes(100, 0));
    // Both requests go out in one write, so the cradle has to cut the stream and pass on only the
    // second part. Its own answer of 67 bytes comes first and the logger's 141 follow.
    const Bytes reply = Exchange(*line, Concat({LookForCradle, GetStatus}));
    ASSERT_EQ(reply.size(), 3 + 64 + 3 + 138u);
    EXPECT_EQ(reply[2], 0x22);
    EXPECT_EQ(reply[3 + 64 + 2], 0x22);
    EXPECT_EQ(cradle->CountHandled(GetStatus), 0u);
    EXPECT_EQ(logger->CountHandled(GetStatus), 2u);
}

TEST_F(SimDevices, DailyDownloadIsAnOfferAndNumberedPackets)
{
    // 1000 one-channel 8-bit samples on a model 1: 1125 bytes, 15 packets of 74 and a 16th
    // of 15 bytes.
    auto cradle = std::make_shared<CSimCradle>(1, true);
    cradle->State().SensorByte = 0x02;
    cradle->State().DailySamples.Temperature.assign(1000, 0x40);
    auto line = Open(cradle, 19200);
    const Bytes day = cradle->DailyDownloadTransmission();
    // A packet is BE A5, its number, 74 bytes of data and a checksum, 78 in all. The 1000 samples
    // gain one contact byte for every 8, making 1125 bytes; 15 packets take 1110 and 15 bytes are
    // left.
    ASSERT_EQ(day.size(), 3 + 61 + 16 * 78u);
    EXPECT_EQ(day[2], 0x17);
    EXPECT_EQ((day[3 + 57] << 8) | day[3 + 58], 1000);
    EXPECT_EQ(day[3 + 60], LowSum(day, 0, 3 + 60));
    for (std::size_t k = 0; k < 16; ++k) {
        SCOPED_TRACE(k);
        const std::size_t at = 3 + 61 + k * 78;
        EXPECT_EQ(day[at], 0xBE);
        EXPECT_EQ(day[at + 1], 0xA5);
        EXPECT_EQ(day[at + 2], k);
        EXPECT_EQ(day[at + 77], LowSum(day, at, at + 77));
    }
    // Skips the 15 packets before it and the three header bytes. The data left over ends at index
    // 14, with the contact byte after the last sample.
    const std::size_t last = 3 + 61 + 15 * 78 + 3;
    EXPECT_EQ(day[last + 14], 0x00);   // the contact byte of the last 8 samples
    EXPECT_EQ(day[last + 13], 0x40);

    // On demand it follows the next reply.
    cradle->QueueDailyDownload();
    // The reply is the ordinary model 1 status of 3 + 61 bytes, with the whole transmission
    // directly behind it.
    EXPECT_EQ(Exchange(*line, LookForCradle).size(), 3 + 61 + day.size());
}

TEST_F(SimDevices, WirelessUnitTakesItsSetUpAndShowsTheClock)
{
    auto unit = std::make_shared<CSimWirelessUnit>();
    unit->SetClock(&Clock);
    // The virtual clock is set to the same moment that the set-up packet carries, so the date and
    // time in the reply are fixed values.
    Clock.SetNow(LocalDateTime {2026, 2, 3, 4, 5, 6, 0, 2});
    auto line = Open(unit, 19200);
    const Bytes reply = Exchange(*line, WithChecksum({0xEB, 0x92, 0x79, 7, 0x83, 26, 2, 3, 4, 5, 6}));
    ASSERT_EQ(reply.size(), 14u);
    EXPECT_EQ(Bytes(reply.begin() + 3, reply.end() - 1), (Bytes {23, 0, 7, 0x83, 26, 2, 3, 4, 5, 6}));
    EXPECT_EQ(reply.back(), LowSum(reply, 0, 13));
}

// ---------------------------------------------------------------- fault injection

TEST_F(SimDevices, JunkSilenceAndAnswerLimitsDoWhatTheySay)
{
    auto logger = std::make_shared<CSimLogger>(10.0);
    auto line = Open(logger, 19200);
    // The undisturbed reply serves as the reference for the ones that follow.
    const Bytes clean = Exchange(*line, GetStatus);

    logger->AddJunkBeforeNextReply({0x00, 0x12, 0x34});
    EXPECT_EQ(Exchange(*line, GetStatus), Concat({{0x00, 0x12, 0x34}, clean}));
    // Junk added for the next reply is used once. The setting for every reply, below, stays until
    // it is replaced with an empty list.
    EXPECT_EQ(Exchange(*line, GetStatus), clean);
    logger->SetJunkBeforeEveryReply({0xFF});
    EXPECT_EQ(Exchange(*line, GetStatus).front(), 0xFF);
    EXPECT_EQ(Exchange(*line, GetStatus).front(), 0xFF);
    logger->SetJunkBeforeEveryReply({});

    logger->SetSilent(true);
    EXPECT_TRUE(Exchange(*line, {0xEB, 0x92, 0x73, 0xF0}).empty());
    EXPECT_FALSE(logger->State().Celsius());   // silent, it still hears and applies
    logger->SetSilent(false);
    // The count starts with this call: two more replies get out, and the third is held back.
    logger->StopAnsweringAfter(2);
    EXPECT_FALSE(Exchange(*line, GetStatus).empty());
    EXPECT_FALSE(Exchange(*line, GetStatus).empty());
    EXPECT_TRUE(Exchange(*line, GetStatus).empty());
    // One reply was withheld by the silence and one by the limit.
    EXPECT_EQ(logger->RepliesWithheld(), 2);
}

TEST_F(SimDevices, FrameFaultsHitTheFrameTheyName)
{
    auto logger = std::make_shared<CSimLogger>(10.0);
    logger->State().SensorByte = 0x02;
    logger->State().Samples.Temperature.assign(1000, 7);   // 1250 bytes: five packets
    // Packets are named by the number they carry, counted from 0, and each fault is set for one
    // use. CutFrame takes its arguments the other way round: first the bytes to keep, then the
    // kind of frame.
    logger->CorruptChecksum(ESimFrame::DownloadPacket, 1);
    logger->DropFrame(ESimFrame::DownloadPacket, 3);
    logger->DuplicateFrame(ESimFrame::DownloadPacket, 2);
    logger->CutFrame(20, ESimFrame::LoggerStatus);
    auto line = Open(logger, 19200);
    const Bytes reply = Exchange(*line, {0xEB, 0x92, 0x55, 0xD2});

    // Cut status, packets 0, 1 (bad), 2, 2, 4.
    ASSERT_EQ(reply.size(), 20 + 259 + 4 * 261u);
    std::vector<std::pair<int, bool>> seen;   // number, checksum good
    for (std::size_t at = 20; at < reply.size();) {
        // Only the packet directly behind the status, here cut to 20 bytes, has no header.
        const bool header = at > 20;
        const std::size_t start = at + (header ? 2 : 0);
        const int number = (reply[start] << 8) | reply[start + 1];
        seen.emplace_back(number, reply[start + 258] == LowSum(reply, start, start + 258, 0xEB + 0x93));
        at = start + 259;
    }
    EXPECT_EQ(seen, (std::vector<std::pair<int, bool>> {{0, true}, {1, false}, {2, true}, {2, true}, {4, true}}));

    // The faults were used up: the next download is whole.
    EXPECT_EQ(Exchange(*line, {0xEB, 0x92, 0x55, 0xD2}).size(), 3 + 138 + 259 + 4 * 261u);
}

TEST_F(SimDevices, ChecksumFaultWaitsForAFrameThatHasOne)
{
    auto cradle = std::make_shared<CSimCradle>(0);
    auto line = Open(cradle, 19200);
    cradle->CorruptChecksum();
    const Bytes model0 = Exchange(*line, LookForCradle);   // model 0, type 02: no checksum
    // The frame has no checksum to spoil, and its last bytes are the end of the comment. Changing
    // the last byte regardless would damage the text.
    EXPECT_EQ(Bytes(model0.begin() + 3 + 13, model0.end()), PaddedText("Simulated cradle", 32));
    line.reset();
    Sim.Detach(Com);

    auto unit = std::make_shared<CSimWirelessUnit>();
    unit->CorruptChecksum();
    auto other = Open(unit, 19200);
    const Bytes bad = Exchange(*other, GetStatus);
    EXPECT_NE(bad.back(), LowSum(bad, 0, 13));
    // The error was used up on the reply before, so this one adds up.
    const Bytes good = Exchange(*other, GetStatus);
    EXPECT_EQ(good.back(), LowSum(good, 0, 13));
}

TEST_F(SimDevices, RepliesSplitAcrossPollsArriveInOrderOnTheClock)
{
    auto logger = std::make_shared<CSimLogger>(10.0);
    auto line = Open(logger, 19200);
    const Bytes whole = Exchange(*line, GetStatus);
    Sim.SetReplyDelay(Com, 10);
    // Set only after the reference reply was read, which therefore came in one piece and at once.
    // From here on a reply starts after 10 ms and continues in pieces of up to 50 bytes, 20 ms
    // apart.
    Sim.SetReplyChunking(Com, 50, 20);

    EXPECT_TRUE(Exchange(*line, GetStatus).empty());
    Bytes got;
    std::vector<std::size_t> pieces;
    for (int poll = 0; poll < 5; ++poll) {
        // The first step matches the reply delay and the later ones the gap between pieces, so
        // each poll finds one piece.
        Clock.Advance(poll == 0 ? 10 : 20);
        const Bytes piece = ReadAll(*line);
        pieces.push_back(piece.size());
        got.insert(got.end(), piece.begin(), piece.end());
    }
    // The 141 bytes arrive as 50, 50 and 41. The two further polls show that nothing comes after
    // them.
    EXPECT_EQ(pieces, (std::vector<std::size_t> {50, 50, 41, 0, 0}));
    EXPECT_EQ(got, whole);
}

// ---------------------------------------------------------------- on a pseudo-terminal

// Real time: the logger plays on the master side; the program's side opens the slave with
// the termios device. Every wait is short and bounded.
TEST(SimDevicesPtySlow, LoggerAnswersOnTheSlaveSideAtTheSpeedSetThere)
{
    CPtyPair pty;
    auto logger = std::make_shared<CSimLogger>(10.0);
    logger->State().SerialNumber = 2100345;
    // Declared after the terminal pair it is built on, so it is destroyed first.
    CPtyDeviceRunner runner(pty, logger);

    std::string error;
    auto line = OpenSerialPath(pty.SlavePath(), 9600, &error);
    ASSERT_TRUE(line) << error;
    // An expected size of 0 means that silence is expected: the loop then listens for the full 200
    // ms. Otherwise it stops as soon as enough bytes are in, or after 2 s.
    auto exchange = [&](const Bytes& request, std::size_t expected) {
        EXPECT_EQ(line->Write(request.data(), request.size()), static_cast<int>(request.size()));
        Bytes got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(expected ? 2000 : 200);
        while (std::chrono::steady_clock::now() < deadline && (expected == 0 || got.size() < expected)) {
            BYTE buffer[512];
            const int n = line->Read(buffer, sizeof buffer);
            if (n > 0)
                got.insert(got.end(), buffer, buffer + n);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return got;
    };

    // The line was opened at 9600, while the logger listens at 19200.
    EXPECT_TRUE(exchange(GetStatus, 0).empty());
    ASSERT_TRUE(line->SetBaudRate(19200));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));   // the runner notices the speed
    const Bytes reply = exchange(GetStatus, 3 + 138);
    ASSERT_EQ(reply.size(), 3 + 138u);
    EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 3), (Bytes {0xEB, 0x90, 0x22}));
    EXPECT_EQ(Dword(reply, 3 + 58), 2100345u);
    // The logger is shared with the runner, so it is looked at inside this call. A fatal assertion
    // in here leaves only the lambda and not the test.
    runner.WithDevice([&](ISimDevice&) {
        // One, not two: the request sent at 9600 was not handled.
        EXPECT_EQ(logger->CountHandled(GetStatus), 1u);
        ASSERT_FALSE(logger->Requests().empty());
        EXPECT_EQ(logger->Requests().back().Baud, 19200u);
    });
}

} // namespace
