/*
 * Checks the byte packets built for loggers and cradles, the status given when no packet can be
 * built, and the fixed tables and texts that go with them. Most tests fill a
 * CommandParametersStruct, pair it with a device context from the test helpers and hand both to
 * BuildCommandPacket, then compare the status and the bytes with hand-written hex. The encoding
 * tests call the append, checksum and hundredths functions directly, and the table tests join the
 * table entries into one block to check offsets that cross entry borders. The tests share no
 * state, so they can run in any order.
 */
#include "logger/LoggerPackets.h"

#include "logger/PacketTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace command_codes;

namespace {

// Padding as it appears in a packet. The count covers only the blanks, so a three-letter comment
// in a 32-byte field needs Blanks(29).
std::vector<BYTE> Blanks(std::size_t n)
{
    return std::vector<BYTE>(n, 0x20);
}

// Copies the bytes unchanged, with no code page conversion, so it suits only characters that are a
// single byte in both UTF-8 and Windows-1252.
std::vector<BYTE> Ascii(const std::string& text)
{
    return std::vector<BYTE>(text.begin(), text.end());
}

struct PacketCase {
    // Becomes the suffix of the generated test name. googletest accepts only letters, digits and
    // underscores there, and each name must be unique within the suite.
    const char* Name;
    BYTE Code;
    PacketContext Context;
    std::function<void(CommandParametersStruct&)> Fill;   // may be empty
    std::vector<BYTE> Expected;
};

} // namespace

// googletest finds PrintTo by argument-dependent lookup, which ignores using-directives. That is
// why this overload stands outside the unnamed namespace, while the one for PacketCase sits inside
// it beside its type.
void PrintTo(PacketStatus status, std::ostream* os)
{
    // The numeric value of the status is the index, so the names must match the enumerators of
    // PacketStatus in both order and number. Adding or moving a status means changing this list
    // too.
    static const char* const names[] = {"Ready", "NotConnected", "NotForDevice", "SetupPacket", "Refused"};
    *os << names[static_cast<int>(status)];
}

namespace {

void PrintTo(const PacketCase& c, std::ostream* os)
{
    *os << c.Name;
}

class CommandPacketTable : public ::testing::TestWithParam<PacketCase> {};

// Runs once for each row of the table below. The status is asserted first, so a refused packet is
// reported by its status and not as a confusing difference in bytes.
TEST_P(CommandPacketTable, BuildsExactBytes)
{
    const PacketCase& c = GetParam();
    CommandParametersStruct record;
    record.CommandCode = c.Code;
    // Calling an empty std::function throws, so rows for commands without parameters, which pass
    // {} here, must skip the call.
    if (c.Fill)
        c.Fill(record);
    const CommandPacket packet = BuildCommandPacket(record, c.Context);
    ASSERT_EQ(packet.Status, PacketStatus::Ready);
    EXPECT_EQ(packet.Bytes, c.Expected);
}

// 2100345 is 0x00200C79, which goes out high byte first as 00 20 0C 79. It has a different value
// in each byte, so a wrong byte order would show.
const auto kSerial = [](CommandParametersStruct& r) { r.SerialNumber = 2100345; };

// Where a row ends in a checksum, it is the low byte of the sum of all bytes before it, header
// included: EB + 92 + F0 = 0x26D, so GetStatus ends in 6D. The pairs at 9.99 and 10.0 pin the
// firmware from which run, stop, download and serial number gain that byte. Small loggers get it
// even at firmware 1.0. The rows starting with BE 29 carry no checksum.
INSTANTIATE_TEST_SUITE_P(
    LoggerPackets, CommandPacketTable,
    ::testing::Values(
        PacketCase{"GetStatus", CMD_GET_STATUS, Logger(5.0), {}, Hex("EB 92 F0 6D")},
        PacketCase{"GetStatusNotConnected", CMD_GET_STATUS, Disconnected(Logger(5.0)), {}, Hex("EB 92 F0 6D")},
        PacketCase{"RunBelow10", CMD_RUN, Logger(9.99), {}, Hex("EB 92 AA")},
        PacketCase{"RunFrom10", CMD_RUN, Logger(10.0), {}, Hex("EB 92 AA 27")},
        PacketCase{"RunSmallLogger", CMD_RUN, SmallLogger(1.0), {}, Hex("EB 92 AA 27")},
        PacketCase{"StopBelow10", CMD_STOP, Logger(9.99), {}, Hex("EB 92 44")},
        PacketCase{"StopFrom10", CMD_STOP, Logger(10.0), {}, Hex("EB 92 44 C1")},
        PacketCase{"StopSmallLogger", CMD_STOP, SmallLogger(2.0), {}, Hex("EB 92 44 C1")},
        PacketCase{"DownloadBelow10", CMD_DOWNLOAD, Logger(6.0), {}, Hex("EB 92 55")},
        PacketCase{"DownloadFrom10", CMD_DOWNLOAD, Logger(10.0), {}, Hex("EB 92 55 D2")},
        PacketCase{"DownloadSmallLogger", CMD_DOWNLOAD, SmallLogger(1.0), {}, Hex("EB 92 55 D2")},
        PacketCase{"Celsius", CMD_SET_CELSIUS, Disconnected(Logger(10.0)), {}, Hex("EB 92 72 EF")},
        PacketCase{"Fahrenheit", CMD_SET_FAHRENHEIT, Disconnected(Logger(5.0)), {}, Hex("EB 92 73 F0")},
        PacketCase{"ShortComment", CMD_SET_COMMENT, Disconnected(Logger(5.0)),
                   [](CommandParametersStruct& r) { r.Text = "Box"; },
                   Concat({Hex("EB 92 AB 42 6F 78"), Blanks(29)})},
        PacketCase{"CyclicRunBelow10", CMD_CYCLIC_RUN, Logger(9.99), {}, Hex("EB 92 AF")},
        PacketCase{"CyclicRunFrom10IsRun", CMD_CYCLIC_RUN, Logger(10.0), {}, Hex("EB 92 AA 27")},
        PacketCase{"SerialBelow10", CMD_SET_SERIAL_NUMBER, Logger(9.99), kSerial, Hex("EB 92 37 00 20 0C 79")},
        PacketCase{"SerialFrom10", CMD_SET_SERIAL_NUMBER, Logger(10.0), kSerial, Hex("EB 92 37 00 20 0C 79 59")},
        PacketCase{"CancelDownloadBelow6", CMD_CANCEL_DOWNLOAD, Logger(5.99), {}, Hex("EB 92 69")},
        PacketCase{"TimerCyclicRun", CMD_TIMER_CYCLIC_RUN, Logger(10.0), {}, Hex("EB 92 38")},
        PacketCase{"LookForCradle", CMD_LOOK_FOR_CRADLE, Logger(5.0), {}, Hex("BE 29 F0")},
        PacketCase{"ResetDailyDownload", CMD_RESET_DAILY_DOWNLOAD, Disconnected(Logger(5.0)), {}, Hex("BE 29 44")},
        PacketCase{"CradleIdModel0", CMD_SET_CRADLE_ID, Cradle(0),
                   [](CommandParametersStruct& r) { r.CradleId = 200; }, Hex("BE 29 33 C8")},
        PacketCase{"CradleCommentModel0", CMD_SET_CRADLE_COMMENT, Cradle(0),
                   [](CommandParametersStruct& r) { r.Text = "Cold room 2"; },
                   Concat({Hex("BE 29 AB"), PaddedText("Cold room 2", 32)})},
        PacketCase{"IRPrintOff", CMD_IR_PRINT_SETUP, Disconnected(Logger(5.0)),
                   [](CommandParametersStruct& r) { r.IRPrintEnabled = 0; r.IRPrintInterval = 5; },
                   Hex("EB 92 76 85 78")},
        PacketCase{"IRPrintOn", CMD_IR_PRINT_SETUP, Logger(10.0),
                   [](CommandParametersStruct& r) { r.IRPrintEnabled = 1; r.IRPrintInterval = 5; },
                   Hex("EB 92 76 05 F8")},
        PacketCase{"CalibrateInternal", CMD_CALIBRATE_INTERNAL_TEMPERATURE, Disconnected(Logger(10.0)),
                   [](CommandParametersStruct& r) { r.InternalGain = 0x80; r.InternalOffset = 0xFE; },
                   Hex("EB 92 35 80 FE 30")},
        PacketCase{"CalibrateExternal", CMD_CALIBRATE_EXTERNAL_TEMPERATURE, Logger(10.0),
                   [](CommandParametersStruct& r) { r.ExternalGain = 0x81; r.ExternalOffset = 0x02; },
                   Hex("EB 92 36 81 02 36")},
        PacketCase{"HumidityLow", CMD_SET_RH_CALIBRATION_LOW, Logger(10.0),
                   [](CommandParametersStruct& r) { r.HumidityGain = 0x7F; r.HumidityOffset = 0x05; },
                   Hex("EB 92 33 7F 05 34")},
        PacketCase{"HumidityHigh", CMD_SET_RH_CALIBRATION_HIGH, Logger(10.0),
                   [](CommandParametersStruct& r) {
                       r.HumidityGain = 0x10;
                       r.HumidityOffset = 0xF0;
                       // The checksum shows this too: EB + 92 + 41 + 10 + F0 = 0x2BE gives BE,
                       // with no trace of the 0x55.
                       r.InternalGain = 0x55;   // other pairs are not read
                   },
                   Hex("EB 92 41 10 F0 BE")},
        PacketCase{"SerialEx", CMD_SET_SERIAL_NUMBER_EX, SmallLogger(1.0),
                   [](CommandParametersStruct& r) { r.SerialNumber = 2100345; r.MemoryCode = 8; },
                   Hex("EB 92 37 00 20 0C 79 08 61")},
        PacketCase{"TemperatureOffsetNegative", CMD_SET_TEMPERATURE_OFFSET, SmallLogger(1.0),
                   [](CommandParametersStruct& r) { r.TemperatureOffset = -2.35; },
                   Hex("EB 92 39 02 A3 5B")},
        PacketCase{"TemperatureOffsetHundredthsReach100", CMD_SET_TEMPERATURE_OFFSET, SmallLogger(1.0),
                   [](CommandParametersStruct& r) { r.TemperatureOffset = 2.999; },
                   Hex("EB 92 39 02 64 1C")},
        PacketCase{"TestMode", CMD_SET_TEST_MODE, SmallLogger(1.0), {}, Hex("EB 92 70 ED")}),
    [](const ::testing::TestParamInfo<PacketCase>& info) { return std::string(info.param.Name); });

// Covers the builders that need no record. The same look-for-cradle and status bytes are expected
// from BuildCommandPacket in the table above, so both routes must stay in step.
TEST(LoggerPackets, FixedPacketsAndBursts)
{
    EXPECT_EQ(BuildProbePacket(), Hex("EB 01"));
    EXPECT_EQ(BuildLookForCradlePacket(), Hex("BE 29 F0"));
    EXPECT_EQ(BuildWakeUpCommandPacket(), Hex("EB 92 56 D3"));
    EXPECT_EQ(BuildGetStatusPacket(), Hex("EB 92 F0 6D"));

    const std::vector<BYTE> logger = BuildLoggerWakeUpBytes();
    const std::vector<BYTE> cradle = BuildCradleWakeUpBytes();
    // A wake-up burst is nothing but zero bytes, with no header, code or checksum. The lengths,
    // 4000 for a logger and 100 for a cradle, are therefore all there is to check.
    EXPECT_EQ(logger, std::vector<BYTE>(4000, 0));
    EXPECT_EQ(cradle, std::vector<BYTE>(100, 0));

    // The bursts go out through the queue whatever the connection state.
    CommandParametersStruct record;
    record.CommandCode = CMD_WAKE_UP;
    EXPECT_EQ(BuildCommandPacket(record, Disconnected(Logger(5.0))).Bytes, logger);
    record.CommandCode = CMD_CRADLE_WAKE_UP;
    EXPECT_EQ(BuildCommandPacket(record, Disconnected(Logger(5.0))).Bytes, cradle);
}

// Every code of the table with no device connected: which codes still go out, which wait
// for the connection, which are left to the set-up builders, and which send nothing at all.
TEST(LoggerPackets, GatesWithoutConnection)
{
    // Membership here means Ready even when disconnected, and with only the command code set in
    // the record, so the default parameter values must also be ones the builder accepts.
    const std::vector<BYTE> alwaysSent = {CMD_GET_STATUS, CMD_RUN, CMD_SET_CELSIUS, CMD_SET_FAHRENHEIT,
        CMD_SET_COMMENT, CMD_WAKE_UP, CMD_RESET_DAILY_DOWNLOAD, CMD_SET_CRADLE_ID,
        CMD_SET_CRADLE_COMMENT, CMD_CRADLE_WAKE_UP, CMD_IR_PRINT_SETUP,
        CMD_CALIBRATE_INTERNAL_TEMPERATURE, CMD_CALIBRATE_EXTERNAL_TEMPERATURE,
        CMD_SET_RH_CALIBRATION_LOW, CMD_SET_RH_CALIBRATION_HIGH};
    // These set-up codes answer SetupPacket without a connection. The other nine set-up codes,
    // listed in the next test, fall through to NotConnected here and reach SetupPacket only with a
    // connected device.
    const std::vector<BYTE> setupUngated = {CMD_SET_ALARM_LEVELS, CMD_SET_CRADLE_ALARM_LEVELS,
        CMD_SET_DAILY_DOWNLOAD_TIME, CMD_SET_CRADLE_SENSORS_AND_INTERVAL, CMD_SETUP_CRADLE};
    const auto contains = [](const std::vector<BYTE>& list, BYTE code) {
        return std::find(list.begin(), list.end(), code) != list.end();
    };

    // The loop goes on to 0x2A so that codes above CMD_SET_TEST_MODE are tried as well. The
    // counter is an int because it is printed in hex on failure, where a BYTE would come out as a
    // character.
    for (int code = 0; code <= 0x2A; ++code) {
        CommandParametersStruct record;
        record.CommandCode = static_cast<BYTE>(code);
        const CommandPacket packet = BuildCommandPacket(record, Disconnected(Logger(10.0)));
        // NotConnected is the default, so a code that is in neither list is expected to wait for
        // the connection. Unknown codes are sorted out first, since they must answer NotForDevice
        // whatever the connection. CMD_CANCEL_DOWNLOAD shows the order of the gates: firmware 10.0
        // gives NotConnected here, but NotForDevice once connected.
        PacketStatus expected = PacketStatus::NotConnected;
        if (code == 0x1B || code > CMD_SET_TEST_MODE)
            expected = PacketStatus::NotForDevice;
        else if (contains(alwaysSent, static_cast<BYTE>(code)))
            expected = PacketStatus::Ready;
        else if (contains(setupUngated, static_cast<BYTE>(code)))
            expected = PacketStatus::SetupPacket;
        EXPECT_EQ(packet.Status, expected) << "code 0x" << std::hex << code;
        // Ties the two fields of the packet together in both directions: Ready always comes with
        // bytes, and every other status with none.
        EXPECT_EQ(packet.Status == PacketStatus::Ready, !packet.Bytes.empty()) << "code 0x" << std::hex << code;
    }
}

// Each set-up code is tried against every context, so SetupPacket must win over any check of
// firmware or device type. A cradle command sent to a logger still answers SetupPacket, not
// NotForDevice.
TEST(LoggerPackets, SetupCommandsAreLeftToTheSetupBuilders)
{
    const BYTE setupCodes[] = {CMD_SET_SENSORS_AND_INTERVAL, CMD_TIMER_RUN,
        CMD_RESTORE_DEFAULT_RH_CALIBRATION, CMD_SET_RH_CALIBRATION, CMD_SET_ALARM_LEVELS,
        CMD_SET_RH_CALIBRATION_LEGACY, CMD_SET_CRADLE_ALARM_LEVELS, CMD_SET_DAILY_DOWNLOAD_TIME,
        CMD_SET_CRADLE_SENSORS_AND_INTERVAL, CMD_SETUP_CRADLE, CMD_EXTERNAL_SENSOR_SETUP,
        CMD_CRADLE_EXTERNAL_SENSOR_SETUP, CMD_REPEATER_RECEIVER_SETUP, CMD_SETUP_BRISOLANE};
    for (const PacketContext& context : {Logger(5.0), Logger(10.0), SmallLogger(1.0), Cradle(4)}) {
        for (BYTE code : setupCodes) {
            CommandParametersStruct record;
            record.CommandCode = code;
            const CommandPacket packet = BuildCommandPacket(record, context);
            EXPECT_EQ(packet.Status, PacketStatus::SetupPacket) << "code 0x" << std::hex << int(code);
            EXPECT_TRUE(packet.Bytes.empty());
        }
    }
}

// Holds the other side of limits that the packet table tests. Cancel download is built at firmware
// 5.99 and no longer at 6.0, and the cradle id and comment are built for cradle model 0 but not
// for the higher models listed here.
TEST(LoggerPackets, NothingForTheWrongDeviceOrAnUnusedCode)
{
    struct Case {
        BYTE Code;
        PacketContext Context;
    };
    const Case cases[] = {
        {CMD_CANCEL_DOWNLOAD, Logger(6.0)},
        {CMD_CANCEL_DOWNLOAD, Logger(10.0)},
        {CMD_SET_CRADLE_ID, Cradle(1)},
        {CMD_SET_CRADLE_ID, Cradle(4)},
        {CMD_SET_CRADLE_COMMENT, Cradle(1)},
        {CMD_SET_CRADLE_COMMENT, Cradle(3)},
        {0x1B, Logger(10.0)},
        {0x29, Logger(10.0)},
        {0xFF, Logger(10.0)},
    };
    for (const Case& c : cases) {
        CommandParametersStruct record;
        record.CommandCode = c.Code;
        // The parameters are filled with usable values so that the device or the code is the only
        // possible reason for sending nothing.
        record.Text = "comment";
        record.CradleId = 5;
        const CommandPacket packet = BuildCommandPacket(record, c.Context);
        EXPECT_EQ(packet.Status, PacketStatus::NotForDevice) << "code 0x" << std::hex << int(c.Code);
        EXPECT_TRUE(packet.Bytes.empty());
    }
}

// Refused differs from NotForDevice: the device would take the command, but a value does not fit
// its field. Table entries run from 0 to 11, so 12 is the first bad index. An interval of 0x85
// would produce the same byte as a disabled printer with interval 5. The whole part of an offset
// has one byte, so 256.0 is the first value too large for it.
TEST(LoggerPackets, RefusesValuesItsPacketCannotCarry)
{
    const std::function<void(CommandParametersStruct&)> fills[] = {
        [](CommandParametersStruct& r) { r.CommandCode = CMD_SET_TABLE_STRING; r.AckIndex = 12; },
        [](CommandParametersStruct& r) { r.CommandCode = CMD_SET_TABLE_STRING; r.AckIndex = 0xFF; },
        // An interval using bit 7 would reach the logger as "printing off".
        [](CommandParametersStruct& r) { r.CommandCode = CMD_IR_PRINT_SETUP; r.IRPrintEnabled = 1; r.IRPrintInterval = 0x85; },
        [](CommandParametersStruct& r) { r.CommandCode = CMD_SET_TEMPERATURE_OFFSET; r.TemperatureOffset = 256.0; },
        [](CommandParametersStruct& r) { r.CommandCode = CMD_SET_TEMPERATURE_OFFSET; r.TemperatureOffset = -300.5; },
        [](CommandParametersStruct& r) { r.CommandCode = CMD_SET_TEMPERATURE_OFFSET; r.TemperatureOffset = 1e300; },
        [](CommandParametersStruct& r) {
            r.CommandCode = CMD_SET_TEMPERATURE_OFFSET;
            // Every ordered comparison with NaN is false, so a range check written only as "too
            // large or too small" would let it through. It needs this case of its own.
            r.TemperatureOffset = std::numeric_limits<double>::quiet_NaN();
        },
    };
    for (const auto& fill : fills) {
        CommandParametersStruct record;
        fill(record);
        const CommandPacket packet = BuildCommandPacket(record, Logger(10.0));
        EXPECT_EQ(packet.Status, PacketStatus::Refused) << "code 0x" << std::hex << int(record.CommandCode);
        EXPECT_TRUE(packet.Bytes.empty());
    }
}

// The appends go one after another into the same vector, so a wrong width in any of them shifts
// everything behind it and shows up in the single comparison.
TEST(LoggerPacketsEncoding, BigEndianNumbersAndChecksum)
{
    std::vector<BYTE> packet = StartCradlePacket(0x0F);
    AppendWord(packet, 0x1234);
    AppendBigEndian(packet, 0xAB123456, 3);   // the low three bytes
    AppendDword(packet, 0x01020304);
    EXPECT_EQ(packet, Hex("BE 29 0F 12 34 12 34 56 01 02 03 04"));

    // The sum is returned whole; only its low byte goes into a packet.
    const std::vector<BYTE> download = Hex("EB 92 55");
    // EB + 92 + 55 is 235 + 146 + 85 = 466, or 0x1D2. The return type must therefore be wider than
    // a byte, and AppendChecksum keeps only D2.
    EXPECT_EQ(Checksum(download), 0x1D2);
    std::vector<BYTE> withSum = download;
    // The sum covers what the vector holds at the moment of the call, so the checksum has to be
    // appended after all other bytes.
    AppendChecksum(withSum);
    EXPECT_EQ(withSum, Hex("EB 92 55 D2"));
    EXPECT_EQ(Checksum(std::vector<BYTE>{}), 0);
}

// The input is UTF-8, and the conversion to Windows-1252 has to come before the cut and the
// padding. In the case with two degree signs, 31 letters plus one converted sign fill the field
// exactly; cutting the UTF-8 at 32 bytes would leave half a character. A character without a
// Windows-1252 byte becomes 3F, a question mark.
TEST(LoggerPacketsEncoding, CommentsAreExactly32Windows1252Bytes)
{
    struct Case {
        const char* Name;
        std::string Text;
        std::vector<BYTE> Expected;   // the 32 comment bytes
    };
    const std::string forty = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcd";
    const Case cases[] = {
        {"empty", "", Blanks(32)},
        {"three", "abc", PaddedText("abc", 32)},
        {"forty cut", forty, PaddedText(forty, 32)},
        // Degree sign and euro have their Windows-1252 bytes; Greek omega has none.
        {"outside 1252", "\xC2\xB0" "C \xCE\xA9 \xE2\x82\xAC", Concat({Hex("B0 43 20 3F 20 80"), Blanks(26)})},
        // 31 letters and two degree signs: the cut falls between characters, never inside one.
        {"cut after multibyte", std::string(31, 'x') + "\xC2\xB0\xC2\xB0",
         Concat({std::vector<BYTE>(31, 'x'), Hex("B0")})},
        // Stray continuation bytes still make one byte each on the wire, and the field stays 32.
        {"malformed utf8", std::string(30, 'y') + "\x80\x80\x80",
         Concat({std::vector<BYTE>(30, 'y'), Hex("3F 3F")})},
    };
    for (const Case& c : cases) {
        const std::vector<BYTE> logger = BuildCommentPacket(c.Text);
        // Three bytes of header and code plus 32 of text, with no checksum behind them. This is an
        // ASSERT because the next line skips three bytes and needs them to exist.
        ASSERT_EQ(logger.size(), 35u) << c.Name;
        EXPECT_EQ(std::vector<BYTE>(logger.begin() + 3, logger.end()), c.Expected) << c.Name;
        const std::vector<BYTE> cradle = BuildCradleCommentPacket(c.Text);
        EXPECT_EQ(cradle, Concat({Hex("BE 29 AB"), c.Expected})) << c.Name;
    }
}

// The fields have no separators, so their widths alone tell where each starts: 21 for the name, 5
// for the unit and 10 for each state text. Long text is cut and short text is padded with blanks.
TEST(LoggerPacketsEncoding, FixedWidthTextFields)
{
    std::vector<BYTE> packet;
    AppendFixedText(packet, "Pressure sensor of the second line", EXTERNAL_NAME_WIDTH);
    AppendFixedText(packet, "bar", EXTERNAL_UNIT_WIDTH);
    // The literal is split because a hex escape takes every hex digit that follows, and the next
    // letter, f, is one. After conversion the word has eight bytes, so two blanks fill the field.
    AppendFixedText(packet, "Ge\xC3\xB6" "ffnet", STATE_TEXT_WIDTH);   // "Geöffnet"
    AppendFixedText(packet, "\xE2\x9C\x93", STATE_TEXT_WIDTH);          // a check mark
    const std::vector<BYTE> expected = Concat({PaddedText("Pressure sensor of th", 21), PaddedText("bar", 5),
                                               Hex("47 65 F6 66 66 6E 65 74"), Blanks(2), Hex("3F"), Blanks(9)});
    EXPECT_EQ(packet, expected);
}

// The first byte is the whole part without its sign, and the second holds the hundredths with bit
// 7 set for negative values: -2.35 gives 02 and 0x23 + 0x80 = A3. The sign lives only there, which
// is what keeps -0.5 apart from 0.5 when the whole part is 0. Hundredths are rounded: 12.07f lies
// slightly below 12.07, and truncating would give 06. Rounding never carries into the whole part,
// so 2.999 stays 02 with 64.
TEST(LoggerPacketsEncoding, HundredthsPair)
{
    struct Case {
        float Value;
        BYTE Integer;
        BYTE Hundredths;
    };
    const Case cases[] = {
        {-2.35f, 0x02, 0xA3},
        {2.999f, 0x02, 0x64},   // rounds up to a hundredths byte of 100
        {0.0f, 0x00, 0x00},
        {1.5f, 0x01, 0x32},
        {-0.5f, 0x00, 0xB2},
        {12.07f, 0x0C, 0x07},
        {255.99f, 0xFF, 0x63},
        {-255.99f, 0xFF, 0xE3},
    };
    for (const Case& c : cases) {
        // Both outputs start from a value that no case expects, so an output left unwritten cannot
        // pass by accident.
        BYTE integer = 0xAA;
        BYTE hundredths = 0xAA;
        ASSERT_TRUE(EncodeHundredths(c.Value, integer, hundredths)) << c.Value;
        EXPECT_EQ(integer, c.Integer) << c.Value;
        EXPECT_EQ(hundredths, c.Hundredths) << c.Value;
    }

    // Only values whose whole part is above 255 in size, or that are not finite, are refused.
    // 255.99 still passes in both signs above.
    const float refused[] = {256.0f, -256.0f, 1e30f, std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN()};
    for (float value : refused) {
        // Two different markers show that a refusal leaves both outputs untouched, so a caller
        // keeps its earlier values.
        BYTE integer = 0xAA;
        BYTE hundredths = 0xBB;
        EXPECT_FALSE(EncodeHundredths(value, integer, hundredths)) << value;
        EXPECT_EQ(integer, 0xAA);
        EXPECT_EQ(hundredths, 0xBB);
    }
}

// ---------------------------------------------------------------- table strings

std::vector<BYTE> WholeTable(double firmware)
{
    std::vector<BYTE> all;
    for (BYTE i = 0; i < TABLE_STRING_COUNT; ++i) {
        const std::span<const BYTE> entry = GetTableString(firmware, i);
        all.insert(all.end(), entry.begin(), entry.end());
    }
    return all;
}

// Checks the half-open range from..to. Equal neighbours fail, and a range of one byte or none
// passes. The caller must keep the end within the vector.
bool StrictlyRising(const std::vector<BYTE>& bytes, std::size_t from, std::size_t to)
{
    for (std::size_t i = from + 1; i < to; ++i) {
        if (bytes[i] <= bytes[i - 1])
            return false;
    }
    return true;
}

// The acknowledgement is the entry's index plus the sum of its 32 bytes, cut to the low byte.
// Including the index gives two entries with equal content different answers.
TEST(LoggerPacketsTables, AcknowledgementBytesFollowTheRule)
{
    for (double firmware : {5.99, 6.0, 10.0}) {
        for (BYTE i = 0; i < TABLE_STRING_COUNT; ++i) {
            const std::span<const BYTE> entry = GetTableString(firmware, i);
            ASSERT_EQ(entry.size(), TABLE_STRING_LENGTH);
            unsigned sum = i;
            for (BYTE b : entry)
                sum += b;
            EXPECT_EQ(GetTableStringAck(firmware, i), static_cast<BYTE>(sum & 0xFF))
                << "firmware " << firmware << " entry " << int(i);
        }
        // The loop above takes its sum from the same table it checks, so it would also pass if
        // table and acknowledgement changed together. These fixed values pin the content of the
        // first two entries.
        EXPECT_EQ(GetTableStringAck(firmware, 0), 0xF4);
        EXPECT_EQ(GetTableStringAck(firmware, 1), 0x25);
        EXPECT_TRUE(GetTableString(firmware, 12).empty());
        EXPECT_FALSE(GetTableStringAck(firmware, 12).has_value());
    }
}

// The two tables share their layout, so one loop checks both, and the differences are listed after
// it. Offsets count from the start of the joined table: 210 is byte 18 of entry 6, and 366 is byte
// 14 of entry 11.
TEST(LoggerPacketsTables, LayoutOfBothTables)
{
    const std::vector<BYTE> below6 = WholeTable(5.99);
    const std::vector<BYTE> from6 = WholeTable(6.0);
    ASSERT_EQ(below6.size(), 384u);
    ASSERT_EQ(from6.size(), 384u);

    for (const std::vector<BYTE>* table : {&below6, &from6}) {
        const std::vector<BYTE>& t = *table;
        // Lookup table: three rising runs in the first 210 bytes.
        const auto firstFF = std::find(t.begin(), t.end(), 0xFF) - t.begin();
        // The positions below are derived from this one, so a missing end marker has to stop the
        // test here.
        ASSERT_LT(firstFF, 210);
        EXPECT_EQ(t[0], 0x0B);
        EXPECT_EQ(Hex("0B 0C 0E 0F 10 12"), std::vector<BYTE>(t.begin(), t.begin() + 6));
        EXPECT_EQ(t[firstFF - 1], 0xF1);
        EXPECT_TRUE(StrictlyRising(t, 0, firstFF));
        const std::size_t run2 = firstFF + 1;
        EXPECT_EQ(Hex("0C 0D 0E"), std::vector<BYTE>(t.begin() + run2, t.begin() + run2 + 3));
        const auto secondFF = std::find(t.begin() + run2, t.end(), 0xFF) - t.begin();
        EXPECT_EQ(t[secondFF - 1], 0xC6);
        EXPECT_EQ(t[secondFF + 1], 0xFF);
        EXPECT_TRUE(StrictlyRising(t, run2, secondFF));
        // One FF ends the first run but two follow the second, hence the step of 2 here against 1
        // for run2. The third run has no marker and ends at byte 210.
        const std::size_t run3 = secondFF + 2;
        EXPECT_EQ(Hex("BC BD BF"), std::vector<BYTE>(t.begin() + run3, t.begin() + run3 + 3));
        EXPECT_EQ(Hex("E1 E3"), std::vector<BYTE>(t.begin() + 208, t.begin() + 210));
        EXPECT_TRUE(StrictlyRising(t, run3, 210));

        // Labels from byte 18 of entry 6, in order.
        const std::vector<BYTE> labels
            = Concat({Hex("E0"), Ascii(" Time "), Hex("E0"), Ascii("EXTREME VAL. of "), Hex("E0"), Ascii(" hours")});
        EXPECT_EQ(std::vector<BYTE>(t.begin() + 215, t.begin() + 215 + labels.size()), labels);
        // Built from iterators, so zero bytes in the table stay in the string and a position found
        // in it is also an offset into the table.
        const std::string text(t.begin(), t.end());
        const std::size_t rule = text.find(std::string(25, '-'));
        ASSERT_NE(rule, std::string::npos);
        EXPECT_EQ(text.substr(rule - 3, 3), "\xB3\xE0\x8D");
        EXPECT_NE(text.find("   %RH   "), std::string::npos);
        EXPECT_EQ(text.substr(rule + 25, 30), "min      \xE0max      \xE0" "DUR(hrs) \xE0");
        // 25 dashes and three labels of ten bytes each make 55. The header line runs from here up
        // to byte 366 and so crosses from entry 10 into entry 11.
        const std::size_t header = rule + 55;
        EXPECT_EQ(header / 32, 10u) << "the header line starts in entry 10";
        const std::string headerLine = text.substr(header, 366 - header);
        EXPECT_NE(headerLine.find("Tarsenix"), std::string::npos);
        EXPECT_NE(headerLine.find("Wendmark"), std::string::npos);
        for (char ch : headerLine)
            EXPECT_TRUE(ch >= 0x20 && ch < 0x7F);
        EXPECT_EQ(std::vector<BYTE>(t.begin() + 366, t.begin() + 379), Hex("03 01 68 00 00 02 80 00 00 00 01 01 00"));
        EXPECT_EQ(t[383], 0xFF);
    }

    EXPECT_EQ(std::vector<BYTE>(below6.begin() + 210, below6.begin() + 215), Ascii("Date "));
    EXPECT_EQ(std::vector<BYTE>(from6.begin() + 210, from6.begin() + 215), Hex("44 00 00 00 00"));
    EXPECT_EQ(std::vector<BYTE>(below6.begin() + 379, below6.begin() + 383), Hex("CC 05 F4 51"));
    EXPECT_EQ(std::vector<BYTE>(from6.begin() + 379, from6.begin() + 383), Hex("F9 07 94 0A"));
    // Entries 6 and 11 hold the ranges compared just above, 210 to 214 and 379 to 382. All other
    // entries must be the same in both tables, so an edit to one of them has to be made in both.
    for (std::size_t i = 0; i < 384; ++i) {
        const std::size_t entry = i / 32;
        if (entry != 6 && entry != 11) {
            EXPECT_EQ(below6[i], from6[i]) << "byte " << i;
        }
    }
}

// Entry 11 is used because it differs between the tables, so a packet built from the wrong one
// fails. The two firmware values sit on either side of the change at 6.0.
TEST(LoggerPacketsTables, PacketUsesTheTableOfTheFirmware)
{
    for (double firmware : {5.99, 6.0}) {
        CommandParametersStruct record;
        record.CommandCode = CMD_SET_TABLE_STRING;
        record.AckIndex = 11;
        const CommandPacket packet = BuildCommandPacket(record, Logger(firmware));
        ASSERT_EQ(packet.Status, PacketStatus::Ready);
        const std::span<const BYTE> entry = GetTableString(firmware, 11);
        EXPECT_EQ(packet.Bytes, Concat({Hex("EB 92 07 0B"), std::vector<BYTE>(entry.begin(), entry.end())}));
    }
    // The index byte may be zero: the packet is built as bytes, not cut at it.
    EXPECT_EQ(BuildTableStringPacket(0, Logger(10.0))->size(), 36u);
}

// A code without a text gives a null pointer, not an empty string, so callers must test for it
// before printing. CMD_CRADLE_WAKE_UP is such a code although it does send a packet. The optional
// flag chooses which device name the text carries.
TEST(LoggerPacketsTexts, StatusTexts)
{
    EXPECT_STREQ(GetCommandStatusText(CMD_GET_STATUS), "Get status");
    EXPECT_STREQ(GetCommandStatusText(CMD_STOP, false), "Stopping Tarsenix");
    EXPECT_STREQ(GetCommandStatusText(CMD_STOP, true), "Stopping Brisolane");
    EXPECT_STREQ(GetCommandStatusText(CMD_REPEATER_RECEIVER_SETUP), "Repeater\\Receiver Setup");
    EXPECT_STREQ(GetCommandStatusText(CMD_SET_CRADLE_SENSORS_AND_INTERVAL), "Setting Cradle's Sensors & Interval");
    EXPECT_STREQ(GetCommandStatusText(CMD_SET_TEST_MODE), "Set Test Mode");
    EXPECT_EQ(GetCommandStatusText(0x1B), nullptr);
    EXPECT_EQ(GetCommandStatusText(CMD_CRADLE_WAKE_UP), nullptr);
    EXPECT_EQ(GetCommandStatusText(0x29), nullptr);
    EXPECT_EQ(FormatTableStringStatus(3), "Set Table String # 3");
    EXPECT_EQ(FormatTableStringStatus(11), "Set Table String # 11");
}

} // namespace
