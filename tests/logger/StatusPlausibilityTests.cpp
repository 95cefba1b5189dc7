// A logger status is checked against the ranges its own fields give before any of it is
// taken: every status a real logger sends passes (the simulated devices of every profile
// and the examples of the status forms), and line noise that merely starts like a status
// reaches neither the calibration store nor the document.
#include "logger/EngineFixture.h"
#include "logger/LoggerStatus.h"
#include "sim/SimCradle.h"
#include "sim/SimLogger.h"
#include "sim/SimSmallLogger.h"
#include "sim/SimWirelessUnit.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>

namespace {

// One parameter of the suite below. Name becomes the last part of the test's name, so it has to be
// unique in the list and hold only letters, digits and underscores. Frame is sent as it stands,
// and Entry is the table entry whose counters must show that it arrived.
struct StatusCase {
    std::string Name;
    Bytes Frame;
    FrameEntry Entry;
};

// GoogleTest finds this overload by argument type and prints the name on a failure; without it the
// report would be a dump of the raw object.
void PrintTo(const StatusCase& c, std::ostream* os)
{
    *os << c.Name;
}

// The status of a simulated logger of that firmware after set-up.
SimLoggerState LoggerState(double firmware, BYTE sensors, std::size_t samples, BYTE flags = SIM_FLAG_STOPPED)
{
    // The state is copied out of a temporary logger, so fields not set here keep that firmware's
    // defaults and callers can change the result freely.
    CSimLogger logger(firmware);
    SimLoggerState s = logger.State();
    s.SensorByte = sensors;
    s.StatusFlags = flags;
    // All three channels get the same number of samples, whichever of them the sensor byte turns
    // on.
    s.Samples.External.assign(samples, 300);
    s.Samples.Temperature.assign(samples, 500);
    s.Samples.Humidity.assign(samples, 600);
    return s;
}

Bytes LoggerFrame(const SimLoggerState& s, BYTE kind = 2)
{
    return SimLoggerStatusFrame(SimLoggerStatusType(s, kind), SimLoggerStatusBody(s));
}

// Firmware 10.0 and up is expected at the long entry; 7.6, for example, still goes to the ordinary
// one.
FrameEntry LoggerEntry(const SimLoggerState& s)
{
    return s.FirmwareVersion >= 10.0 ? FrameEntry::LoggerStatusLong : FrameEntry::LoggerStatus;
}

std::vector<StatusCase> RealStatuses()
{
    std::vector<StatusCase> cases;
    // The frame is built at once, so a caller may change its state afterwards and add it again, as
    // the middle firmware cases do.
    auto logger = [&](const std::string& name, const SimLoggerState& s, BYTE kind = 2) {
        cases.push_back({name, LoggerFrame(s, kind), LoggerEntry(s)});
    };

    // Every firmware profile, stopped and logging, with each channel set and a full memory.
    struct Profile {
        double Firmware;
        BYTE OneChannel, TwoChannels, ThreeChannels;   // sensor bytes
        // Indexed by channel count minus one. The figures are listed because the three-channel one
        // is not simply a third: 52000 / 3 would give 17333, but the limit is 16000.
        std::size_t Full[3];                           // memory of 1, 2, 3 channels
    };
    const Profile profiles[] = {
        {5.0, 0x02, 0x06, 0x07, {16000, 8000, 5312}},
        {6.0, 0x02, 0x06, 0x47, {16000, 8000, 5312}},
        {7.2, 0x02, 0x06, 0xC7, {15872, 7936, 5290}},
        {7.6, 0x01, 0x03, 0xE7, {15872, 7936, 5290}},
        {10.0, 0x02, 0x06, 0x0F, {52000, 26000, 16000}},
        {12.0, 0x09, 0x0B, 0x17, {52000, 26000, 16000}},
        {13.0, 0x04, 0x06, 0x07, {52000, 26000, 16000}},
    };
    for (const Profile& p : profiles) {
        // The factor of ten keeps 7.2 and 7.6 apart as Firmware72 and Firmware76. A plain cast
        // would name both Firmware7, and GoogleTest refuses duplicate names; a decimal point is
        // not allowed either.
        const std::string f = "Firmware" + std::to_string(static_cast<int>(p.Firmware * 10));
        const BYTE masks[3] = {p.OneChannel, p.TwoChannels, p.ThreeChannels};
        for (int c = 0; c < 3; ++c) {
            const std::string n = f + "_" + std::to_string(c + 1) + "Channels";
            // Exactly at the memory limit, which must still pass; the refusal test below takes one
            // sample more.
            logger(n + "_FullStopped", LoggerState(p.Firmware, masks[c], p.Full[c]));
            logger(n + "_Logging", LoggerState(p.Firmware, masks[c], 100, SIM_FLAG_CYCLIC));
        }
        logger(f + "_DownloadFollows", LoggerState(p.Firmware, p.OneChannel, 10), 1);
        logger(f + "_AcknowledgementFollows", LoggerState(p.Firmware, p.OneChannel, 0), 4);
    }

    // Fresh from the factory: no serial number, no comment, nothing logged.
    for (double firmware : {5.0, 7.0, 10.0}) {
        SimLoggerState s = LoggerState(firmware, 0x02, 0);
        s.SerialNumber = 0;
        s.Comment.clear();
        logger("Fresh" + std::to_string(static_cast<int>(firmware)), s);
    }
    // Firmware 2.0 pads its comment with zero bytes.
    {
        SimLoggerState s = LoggerState(5.0, 0x02, 40);
        s.Comment = "Cold room";
        Bytes body = SimLoggerStatusBody(s);
        // The comment field covers bytes 17 to 48 and "Cold room" fills the first nine, so bytes
        // 26 to 48 are cleared. The 9 must follow the text if that changes.
        std::fill(body.begin() + 17 + 9, body.begin() + 49, BYTE {0x00});
        // Framed directly, because LoggerFrame would build a new body from the state and lose the
        // zero bytes.
        cases.push_back({"Firmware20ZeroPadded", SimLoggerStatusFrame(0x02, body), FrameEntry::LoggerStatus});
    }

    // The examples of the status forms.
    {
        SimLoggerState s = LoggerState(6.0, 0x06, 10);
        logger("MiddleFirmwareCode0", s);
        s.FirmwareVersion = 7.2;
        logger("MiddleFirmwareCode3", s);
        SimLoggerState dry = LoggerState(10.0, 0x02, 10);
        dry.HumidityAvailable = false;
        logger("LongWithoutHumiditySensor", dry);
        logger("LongTimerRun", LoggerState(10.0, 0x02, 0, SIM_FLAG_TIMER));
        // 0x1B is 3 shifted left by three, plus 0x03: the external kind sits above the low three
        // bits here, whereas the older firmware below has it in the top three.
        logger("LongExternalKind3AddsNoChannel", LoggerState(10.0, 0x1B, 10));
        SimExternalSensor ph;
        ph.Name = "pH";
        ph.OpenText = "open";
        SimLoggerState matched = LoggerState(10.0, 0x03, 10);
        matched.ExternalSensorBlock = ph.Block();
        logger("LongExternalDefinitionWithOpenText", matched);
        logger("Firmware10OneChannelTenSamples", LoggerState(10.0, 0x02, 10));
        logger("Firmware10TwoChannelsThreeSamples", LoggerState(10.0, 0x06, 3));
        logger("OlderTwoChannels300Samples", LoggerState(5.0, 0x06, 300));
    }
    // Runs from 0x03 to 0xE3, so each value of the top three bits is tried while the low bits stay
    // the same.
    for (BYTE external = 0; external < 8; ++external)
        logger("OlderExternalType" + std::to_string(external),
               LoggerState(7.0, static_cast<BYTE>(0x03 | (external << 5)), 50));

    // The small logger: both memory sizes, full, both record forms, stopped and logging.
    struct Small {
        const char* Name;
        BYTE Firmware;
        BYTE Memory;
        std::size_t Samples;
        BYTE Flags;
    };
    const Small smalls[] = {
        {"Small201Full16000", 0x21, 16, 16000, SIM_FLAG_STOPPED},
        {"Small200Full8000", 0x20, 8, 8000, SIM_FLAG_STOPPED},
        {"Small109Logging", 0x19, 16, 400, 0},
        {"SmallFreshNoSamples", 0x21, 8, 0, SIM_FLAG_STOPPED},
    };
    for (const Small& m : smalls) {
        // A new device each round, so nothing carries over from the previous row. State() is held
        // by reference here, and the changes must be made before StatusFrame reads them.
        CSimSmallLogger device;
        SimBrisolaneState& s = device.State();
        s.FirmwareCode = m.Firmware;
        s.MemoryCode = m.Memory;
        s.StatusFlags = m.Flags;
        s.Samples.assign(m.Samples, 1000);
        cases.push_back({m.Name, device.StatusFrame(2).Bytes, FrameEntry::BrisolaneStatus});
    }

    // The receiver's fixed answer to a logger's status request, every cradle model and the
    // receiver's own status, and a wireless unit: they pass through untouched.
    cases.push_back({"ReceiverFixedReply", SimLoggerStatusFrame(0x02, SimReceiverFixedReply()), FrameEntry::LoggerStatus});
    // Models 0 to 3 are expected at the ordinary cradle entry and model 4 at the long one.
    for (BYTE model = 0; model <= 4; ++model) {
        CSimCradle cradle(model);
        cases.push_back({"CradleModel" + std::to_string(model), cradle.StatusFrame(2).Bytes,
                         model < 4 ? FrameEntry::CradleStatus : FrameEntry::CradleStatusLong});
    }
    CSimCradle receiver(4, true);
    cases.push_back({"ReceiverStatus", receiver.StatusFrame(7).Bytes, FrameEntry::CradleStatusLong});
    CSimWirelessUnit unit;
    cases.push_back({"WirelessUnit", unit.StatusFrame().Bytes, FrameEntry::WirelessStatus});
    return cases;
}

class RealStatusesPass : public EngineTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(RealStatusesPass, EveryStatusALoggerSendsIsTaken)
{
    const StatusCase& c = GetParam();
    OpenAndPoll();
    Receive(c.Frame);
    // Exactly one call: a frame that was lost, taken twice or sent to another entry fails here.
    EXPECT_EQ(Entry(c.Entry).Calls, 1u);
    EXPECT_EQ(Entry(c.Entry).Dropped, 0u);
    // The counters above cover only the expected entry; the traces also show a drop reported for a
    // different one.
    for (const std::string& trace : Traces)
        EXPECT_EQ(trace.find("status dropped"), std::string::npos) << trace;
}

// The list is built while tests are being registered, before a fixture exists, so RealStatuses can
// use only the simulators.
INSTANTIATE_TEST_SUITE_P(Statuses, RealStatusesPass, ::testing::ValuesIn(RealStatuses()),
                         [](const ::testing::TestParamInfo<StatusCase>& info) { return info.param.Name; });

// ---------------------------------------------------------------- what is refused

struct FaultCase {
    const char* Name;
    std::function<void(Bytes& body)> Change;   // on a long status body unless Form says
    BYTE Type;
    const char* Reason;                        // part of the trace
};

// A plausible body with one channel and 100 samples, from which each fault case departs by its own
// change.
Bytes LongBody()
{
    return SimLongStatusBody(LoggerState(10.0, 0x02, 100));
}

TEST(StatusFault, EachRangeRefusesWhatNoLoggerSends)
{
    // Byte 0 is the firmware, 1 and 2 the sample count, 4 the month, 5 the day, 7 the minute and
    // 10 the sensor byte. The counts 52001 and 16001 are one above the limits for one and three
    // channels. February 30 has a valid month and a day that other months allow, so the two must
    // be checked together.
    const FaultCase cases[] = {
        {"LongFirmware9", [](Bytes& p) { p[0] = 9; }, 0x22, "firmware 9"},
        {"LongFirmware100", [](Bytes& p) { p[0] = 100; }, 0x22, "firmware 100"},
        {"OneChannel65535Samples", [](Bytes& p) { p[1] = p[2] = 0xFF; }, 0x22, "65535 samples"},
        {"OneChannelOneMoreThanMemory", [](Bytes& p) { SimPutWord(p, 1, 52001); }, 0x22, "52001 samples"},
        {"ThreeChannelsOneMore", [](Bytes& p) { p[10] = 0x0F; SimPutWord(p, 1, 16001); }, 0x22, "16001 samples"},
        {"NoChannelButSamples", [](Bytes& p) { p[10] = 0x00; }, 0x22, "100 samples"},
        {"MonthThirteen", [](Bytes& p) { p[4] = 13; }, 0x22, "is no time"},
        {"February30", [](Bytes& p) { p[4] = 2; p[5] = 30; }, 0x22, "is no time"},
        {"Minute60", [](Bytes& p) { p[7] = 60; }, 0x22, "is no time"},
        {"CommentDelete", [](Bytes& p) { p[30] = 0x7F; }, 0x22, "comment byte 127"},
        {"CommentControl", [](Bytes& p) { p[40] = 0x13; }, 0x22, "comment byte 19"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Bytes body = LongBody();
        // The untouched body must pass first, or the refusal below would not prove that the change
        // caused it.
        ASSERT_FALSE(LoggerStatusFault(c.Type, body));
        c.Change(body);
        const std::optional<std::string> fault = LoggerStatusFault(c.Type, body);
        // Stops the whole test, not just this case, because the next line dereferences the result.
        ASSERT_TRUE(fault);
        EXPECT_NE(fault->find(c.Reason), std::string::npos) << *fault;
    }
    // Without samples the time of the newest one is not looked at.
    Bytes empty = SimLongStatusBody(LoggerState(10.0, 0x02, 0));
    empty[4] = 0;
    EXPECT_FALSE(LoggerStatusFault(0x22, empty));

    // The older forms: their samples, time and comment; the small logger's firmware and memory.
    Bytes older = SimShortStatusBody(LoggerState(5.0, 0x07, 5312));
    EXPECT_FALSE(LoggerStatusFault(0x02, older));
    SimPutWord(older, 10, 5313);
    EXPECT_TRUE(LoggerStatusFault(0x02, older));
    Bytes middle = SimMiddleStatusBody(LoggerState(7.0, 0x02, 20));
    middle[60] = 0x01;
    EXPECT_TRUE(LoggerStatusFault(0x12, middle));

    CSimSmallLogger small;
    // Memory code 8 goes with 8000 samples, so 8001 is the first count refused.
    small.State().MemoryCode = 8;
    small.State().Samples.assign(8000, 1000);
    Bytes body = SimBrisolaneStatusBody(small.State(), 2);
    EXPECT_FALSE(BrisolaneStatusFault(body));
    SimPutWord(body, 2, 8001);
    EXPECT_TRUE(BrisolaneStatusFault(body));
    // Rebuilt to bring the count back to 8000, leaving the firmware byte as the only fault. 0xA1
    // has a high half above 9 and 0x2A a low half above 9, while the codes that pass, such as 0x19
    // and 0x21, have decimal digits in both.
    body = SimBrisolaneStatusBody(small.State(), 2);
    body[1] = 0xA1;
    EXPECT_TRUE(BrisolaneStatusFault(body));
    body[1] = 0x2A;
    EXPECT_TRUE(BrisolaneStatusFault(body));
}

// ---------------------------------------------------------------- line noise

class StatusNoise : public EngineTest {
protected:
    std::size_t CalibrationRecords() const { return Engine->SensorCalibration().Loggers.size(); }
    // A missing file counts as 0 bytes instead of throwing, so a file first created with content
    // during the test shows up as growth.
    std::uintmax_t CalibrationFileBytes() const
    {
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(Home / CSensorCalibration::FILE_NAME, ec);
        return ec ? 0 : size;
    }
};

// As measured on a pseudo-terminal: five seconds of EB 90 22 and 138 random bytes gave up
// to 436 frames; here 500, then six seconds' worth of plain random bytes. A connected
// logger: the ring reads resynchronise on headers as they do in use.
TEST_F(StatusNoise, RandomFramesThatStartLikeAStatusAddNoCalibrationRecord)
{
    OpenAndPoll();
    CEngineInternals::Records(*Engine).Found().Tarsenix = 1;
    CEngineInternals::Records(*Engine).Found().Connected = 1;
    const std::size_t recordsBefore = CalibrationRecords();
    const std::uintmax_t fileBefore = CalibrationFileBytes();

    // The fixed seed repeats the same bytes on each run with one standard library; the
    // distribution's mapping may differ in another.
    std::mt19937 rng(20260105);
    std::uniform_int_distribution<int> byte(0, 255);
    constexpr int Frames = 500;
    for (int i = 0; i < Frames; ++i) {
        Bytes frame = {0xEB, 0x90, 0x22};
        for (int k = 0; k < 138; ++k)
            frame.push_back(static_cast<BYTE>(byte(rng)));
        Receive(frame);
    }
    // Read before the plain noise starts, so these two figures describe the prefixed frames alone.
    const DWORD framesDropped = Entry(FrameEntry::LoggerStatusLong).Dropped;
    const DWORD framesTaken = Entry(FrameEntry::LoggerStatusLong).Calls + Entry(FrameEntry::LoggerStatus).Calls;
    for (int i = 0; i < 300; ++i) {
        Bytes noise(400);
        for (BYTE& b : noise)
            b = static_cast<BYTE>(byte(rng));
        Receive(noise);
    }
    Clock.Advance(200);

    // The counters run on from the first part, so this total covers both kinds of noise. The small
    // logger's entry is added because plain noise is not tied to one status type.
    const DWORD taken = Entry(FrameEntry::LoggerStatusLong).Calls + Entry(FrameEntry::LoggerStatus).Calls +
                        Entry(FrameEntry::BrisolaneStatus).Calls;
    // If records were lost, the unsigned difference would wrap to a huge number and fail the check
    // as well.
    const std::size_t added = CalibrationRecords() - recordsBefore;
    EXPECT_EQ(framesTaken, 0u);
    EXPECT_EQ(taken, 0u);
    EXPECT_EQ(added, 0u);
    EXPECT_EQ(CalibrationFileBytes(), fileBefore);
    // Only a logger status is ruled out; calls for other kinds of device are not judged here.
    for (const CRecordingDocument::Call& call : Document.Named("OnDeviceStatus"))
        EXPECT_NE(call.A, static_cast<int>(DEVICE_STATUS_LOGGER));

    // The number of dropped frames is reported but not asserted.
    RecordProperty("NoiseFrames", Frames);
    RecordProperty("NoiseFramesDropped", static_cast<int>(framesDropped));
    RecordProperty("CalibrationRecordsAdded", static_cast<int>(added));
    std::printf("%d noise frames: %lu dropped, %lu taken; calibration records added: %zu\n", Frames,
                static_cast<unsigned long>(framesDropped), static_cast<unsigned long>(framesTaken), added);
}

}  // namespace
