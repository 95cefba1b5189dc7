/*
 * Turns a command record and a snapshot of the device's state into the bytes to send, or into a
 * status that says why there are none. BuildCommandPacket leads: it applies the connection gate,
 * hands set-up codes back, then picks one builder by command code. The builders start from a
 * logger or cradle prefix, append their fields and, where the form has one, finish with a
 * checksum, which must come last because it sums what the packet already holds. The table strings
 * and their expected answers are compile-time constants, chosen by firmware version. Only the two
 * wake-up bursts are built at run time and kept between calls.
 */
#include "logger/LoggerPackets.h"

#include "core/CommonHelpers.h"
#include "platform/TextCodec.h"

#include <array>
#include <utility>
#include <cmath>

using namespace command_codes;

namespace {

// The twelve 32-byte blocks the logger keeps for its printouts. Entries 0-5 and the first
// 18 bytes of entry 6 are a lookup table of three rising runs (0B ... F1 FF, 0C ... C6 FF FF,
// BC ... E3); the rest of entry 6 up to entry 10 are the print labels with E0 separators;
// the end of entry 10 and the start of entry 11 the header line; then the fixed tail with
// the four factory humidity bytes and FF.
// Firmware 6.0 and later.
using TableStringRow = std::array<BYTE, TABLE_STRING_LENGTH>;
using TableStrings = std::array<TableStringRow, TABLE_STRING_COUNT>;

// Each row needs its full 32 values: a shorter list still compiles and is filled up with zeros,
// which would change the packet sent and, unless the dropped bytes were zeros, the answer expected
// for it.
constexpr TableStrings kTableStrings6 = {{
    {0x0B, 0x0C, 0x0E, 0x0F, 0x10, 0x12, 0x14, 0x16, 0x18, 0x1A, 0x1C, 0x1E, 0x20, 0x23, 0x25, 0x27,
     0x29, 0x2B, 0x2D, 0x2F, 0x31, 0x33, 0x34, 0x36, 0x38, 0x3A, 0x3C, 0x3E, 0x40, 0x43, 0x45, 0x47},   // 0
    {0x4A, 0x4C, 0x4E, 0x50, 0x52, 0x54, 0x56, 0x58, 0x5A, 0x5C, 0x5E, 0x5F, 0x62, 0x64, 0x66, 0x68,
     0x6A, 0x6C, 0x6E, 0x70, 0x72, 0x74, 0x76, 0x78, 0x7A, 0x7C, 0x7E, 0x81, 0x83, 0x85, 0x87, 0x89},   // 1
    {0x8C, 0x8E, 0x90, 0x92, 0x94, 0x96, 0x98, 0x9A, 0x9C, 0x9E, 0xA0, 0xA3, 0xA5, 0xA7, 0xA9, 0xAB,
     0xAD, 0xAF, 0xB1, 0xB3, 0xB5, 0xB7, 0xB9, 0xBB, 0xBD, 0xBF, 0xC2, 0xC4, 0xC6, 0xC8, 0xCA, 0xCC},   // 2
    {0xCE, 0xD0, 0xD2, 0xD4, 0xD6, 0xD8, 0xDA, 0xDC, 0xDE, 0xE0, 0xE3, 0xE5, 0xE7, 0xE9, 0xEB, 0xED,
     0xEF, 0xF1, 0xFF, 0x0C, 0x0D, 0x0E, 0x11, 0x14, 0x17, 0x1A, 0x1D, 0x20, 0x22, 0x25, 0x28, 0x2B},   // 3
    {0x2E, 0x31, 0x34, 0x37, 0x3A, 0x3D, 0x40, 0x43, 0x45, 0x48, 0x4B, 0x4E, 0x51, 0x54, 0x57, 0x5A,
     0x5D, 0x60, 0x63, 0x66, 0x69, 0x6B, 0x6E, 0x71, 0x74, 0x77, 0x7A, 0x7D, 0x80, 0x83, 0x86, 0x89},   // 4
    {0x8C, 0x8F, 0x91, 0x94, 0x97, 0x9A, 0x9D, 0xA0, 0xA3, 0xA6, 0xA9, 0xAC, 0xAF, 0xB2, 0xB4, 0xB7,
     0xBA, 0xBD, 0xC0, 0xC3, 0xC6, 0xFF, 0xFF, 0xBC, 0xBD, 0xBF, 0xC0, 0xC2, 0xC3, 0xC5, 0xC6, 0xC8},   // 5
    {0xC9, 0xCB, 0xCC, 0xCE, 0xCF, 0xD1, 0xD2, 0xD4, 0xD5, 0xD7, 0xD8, 0xDA, 0xDB, 0xDD, 0xDE, 0xE0,
     0xE1, 0xE3, 0x44, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x20, 0x54, 0x69, 0x6D, 0x65, 0x20, 0xE0, 0x45},   // 6
    {0x58, 0x54, 0x52, 0x45, 0x4D, 0x45, 0x20, 0x56, 0x41, 0x4C, 0x2E, 0x20, 0x6F, 0x66, 0x20, 0xE0,
     0x20, 0x68, 0x6F, 0x75, 0x72, 0x73, 0xE0, 0x20, 0x64, 0x61, 0x79, 0x73, 0x20, 0xE0, 0xE0, 0xE0},   // 7
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0xB3, 0xE0, 0x20, 0x20, 0x20, 0x25,
     0x52, 0x48, 0x20, 0x20, 0x20, 0xB3, 0xE0, 0x8D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D},   // 8
    {0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D,
     0x2D, 0x6D, 0x69, 0x6E, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0xE0, 0x6D, 0x61, 0x78, 0x20, 0x20},   // 9
    {0x20, 0x20, 0x20, 0x20, 0xE0, 0x44, 0x55, 0x52, 0x28, 0x68, 0x72, 0x73, 0x29, 0x20, 0xE0, 0x54,
     0x61, 0x72, 0x73, 0x65, 0x6E, 0x69, 0x78, 0x20, 0x4C, 0x6F, 0x67, 0x67, 0x65, 0x72, 0x20, 0x62},   // 10
    {0x79, 0x20, 0x57, 0x65, 0x6E, 0x64, 0x6D, 0x61, 0x72, 0x6B, 0x20, 0x4C, 0x74, 0x64, 0x03, 0x01,
     0x68, 0x00, 0x00, 0x02, 0x80, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0xF9, 0x07, 0x94, 0x0A, 0xFF},   // 11
}};

// Firmware below 6.0: the same strings but for entries 6 and 11 (the date label and the
// humidity bytes).
constexpr TableStrings MakeTableStringsBelow6()
{
    // Starting from a copy means that an edit to any row but 6 and 11 reaches both firmware
    // tables, while an edit to those two has to be made in both places.
    TableStrings table = kTableStrings6;
    table[6] = TableStringRow{{
        0xC9, 0xCB, 0xCC, 0xCE, 0xCF, 0xD1, 0xD2, 0xD4, 0xD5, 0xD7, 0xD8, 0xDA, 0xDB, 0xDD, 0xDE, 0xE0,
        0xE1, 0xE3, 0x44, 0x61, 0x74, 0x65, 0x20, 0xE0, 0x20, 0x54, 0x69, 0x6D, 0x65, 0x20, 0xE0, 0x45}};
    table[11] = TableStringRow{{
        0x79, 0x20, 0x57, 0x65, 0x6E, 0x64, 0x6D, 0x61, 0x72, 0x6B, 0x20, 0x4C, 0x74, 0x64, 0x03, 0x01,
        0x68, 0x00, 0x00, 0x02, 0x80, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0xCC, 0x05, 0xF4, 0x51, 0xFF}};
    return table;
}
constexpr TableStrings kTableStringsBelow6 = MakeTableStringsBelow6();

using AckTable = std::array<BYTE, TABLE_STRING_COUNT>;

// Runs at compile time on the same tables that are sent, so the expected answers follow an edit of
// a row by themselves.
constexpr AckTable ComputeAcks(const TableStrings& table)
{
    AckTable acks{};
    for (std::size_t i = 0; i < TABLE_STRING_COUNT; ++i) {
        // The sum starts at the index, so equal rows at different positions still give different
        // answers. Row 11 of kTableStrings6 adds up to 2211; with the index that is 2222, or
        // 0x8AE, so the answer is 0xAE.
        unsigned sum = static_cast<unsigned>(i);
        for (BYTE b : table[i])
            sum += b;
        acks[i] = static_cast<BYTE>(sum & 0xFF);
    }
    return acks;
}

constexpr AckTable kTableAcks6 = ComputeAcks(kTableStrings6);
constexpr AckTable kTableAcksBelow6 = ComputeAcks(kTableStringsBelow6);

// The same limit as IsFirmware6OrLater, but on a bare version number, because the table lookups
// take no PacketContext. The two must stay in step.
bool TableOf6(double firmwareVersion)
{
    return firmwareVersion >= 6.0;
}

// Builds the commands that carry no fields: three bytes, or four with the checksum. For 0xF0 the
// sum is 235 + 146 + 240 = 621, or 0x26D, so 0x6D is appended.
std::vector<BYTE> LoggerCommand(BYTE command, bool withChecksum)
{
    std::vector<BYTE> packet = StartLoggerPacket(command);
    if (withChecksum)
        AppendChecksum(packet);
    return packet;
}

// Pairs a status other than Ready with an empty byte list, which keeps the rule CommandPacket
// states for Bytes.
CommandPacket Nothing(PacketStatus status)
{
    return CommandPacket{status, {}};
}

} // namespace

// ---------------------------------------------------------------- context

bool IsFirmware6OrLater(const PacketContext& context)
{
    return context.FirmwareVersion >= 6.0;
}

bool IsFirmware10OrLater(const PacketContext& context)
{
    return context.FirmwareVersion >= 10.0;
}

// BrisolaneFound decides on its own, whatever the firmware version says. A context left at its
// defaults has version 0.0 and no small logger, and so selects the form without checksum.
bool UsesChecksummedRunForm(const PacketContext& context)
{
    return IsFirmware10OrLater(context) || context.BrisolaneFound;
}

// ---------------------------------------------------------------- encoders

std::vector<BYTE> StartLoggerPacket(BYTE command)
{
    return {LOGGER_PREFIX_0, LOGGER_PREFIX_1, command};
}

std::vector<BYTE> StartCradlePacket(BYTE command)
{
    return {CRADLE_PREFIX_0, CRADLE_PREFIX_1, command};
}

void AppendBigEndian(std::vector<BYTE>& packet, DWORD value, int byteCount)
{
    // The value has 32 bits, and shifting it by 32 or more is undefined, so larger counts are cut
    // to 4. A count of zero or less appends nothing, as the loop does not run.
    if (byteCount > 4)
        byteCount = 4;
    // For 0x12345678 and a count of 2 the shifts are 8 and 0, which appends 56 78; the upper bytes
    // are dropped without notice.
    for (int i = byteCount - 1; i >= 0; --i)
        packet.push_back(static_cast<BYTE>((value >> (8 * i)) & 0xFF));
}

void AppendWord(std::vector<BYTE>& packet, WORD value)
{
    AppendBigEndian(packet, value, 2);
}

void AppendDword(std::vector<BYTE>& packet, DWORD value)
{
    AppendBigEndian(packet, value, 4);
}

int Checksum(std::span<const BYTE> packet)
{
    // The sum is returned whole; cutting it to one byte is left to the caller.
    int sum = 0;
    for (BYTE b : packet)
        sum += b;
    return sum;
}

void AppendChecksum(std::vector<BYTE>& packet)
{
    // The sum is taken before the byte is added, so the checksum does not count itself. Fields
    // appended after this call would not be covered, and a second call would count the first
    // checksum.
    packet.push_back(static_cast<BYTE>(Checksum(packet) & 0xFF));
}

void AppendFixedText(std::vector<BYTE>& packet, std::string_view utf8, std::size_t width)
{
    // Convert first: one Windows-1252 byte is one character, so the cut never splits one.
    std::string bytes = Utf8ToCp1252(utf8);
    // One resize does both jobs: it cuts a longer text and pads a shorter one. With width 5, "abc"
    // becomes "abc" and two blanks, and an empty text becomes five blanks.
    bytes.resize(width, ' ');
    packet.insert(packet.end(), bytes.begin(), bytes.end());
}

void AppendComment(std::vector<BYTE>& packet, const std::string& utf8)
{
    // ValidateLoggerName changes the string it is given, so it works on a copy and the caller's
    // text stays as it was.
    std::string comment = utf8;
    ValidateLoggerName(comment);   // forbidden file-name characters do not matter here
    AppendFixedText(packet, comment, PACKET_COMMENT_WIDTH);
}

// Sign and size are encoded apart: -12.34 gives integer 12 (0x0C) and hundredths 34 with bit 7 set
// (0xA2). The sign sits in the second byte, so it is kept for values between -1 and 0 as well.
BOOL EncodeHundredths(float value, BYTE& integer, BYTE& hundredths)
{
    // This has to come before the range check: a NaN compares false with 256 and would reach the
    // conversion to int, which is undefined for it.
    if (!std::isfinite(value))
        return FALSE;
    const double magnitude = std::fabs(static_cast<double>(value));
    if (magnitude >= 256.0)
        return FALSE;
    const int whole = static_cast<int>(magnitude);                              // 0..255
    // Rounding does not carry into the whole part: 5.996 gives 5 and 100, not 6 and 0. As 100
    // still fits in 7 bits, bit 7 stays free for the sign.
    const int cents = static_cast<int>(((magnitude - whole) + 0.005) * 100.0);  // 0..100
    // The outputs are written only from here on, after both checks, so a refused value leaves the
    // caller's bytes untouched.
    integer = static_cast<BYTE>(whole);
    hundredths = static_cast<BYTE>(cents | (value < 0 ? 0x80 : 0x00));
    return TRUE;
}

// ---------------------------------------------------------------- fixed packets

std::vector<BYTE> BuildGetStatusPacket() { return LoggerCommand(0xF0, true); }
// Written out by hand because it shares only its first byte with the logger prefix and has no
// checksum, so LoggerCommand cannot make it.
std::vector<BYTE> BuildProbePacket() { return {0xEB, 0x01}; }
std::vector<BYTE> BuildLookForCradlePacket() { return StartCradlePacket(0xF0); }
std::vector<BYTE> BuildWakeUpCommandPacket() { return LoggerCommand(0x56, true); }
std::vector<BYTE> BuildCelsiusPacket() { return LoggerCommand(0x72, true); }
std::vector<BYTE> BuildFahrenheitPacket() { return LoggerCommand(0x73, true); }
std::vector<BYTE> BuildCancelDownloadPacket() { return LoggerCommand(0x69, false); }
std::vector<BYTE> BuildTimerCyclicRunPacket() { return LoggerCommand(0x38, false); }
std::vector<BYTE> BuildResetDailyDownloadPacket() { return StartCradlePacket(0x44); }
std::vector<BYTE> BuildTestModePacket() { return LoggerCommand(0x70, true); }
std::vector<BYTE> BuildLoggerWakeUpBytes() { return std::vector<BYTE>(LOGGER_WAKE_UP_LENGTH, 0); }
// The parentheses select a count and a value. With braces this would be a list of two bytes, 100
// and 0.
std::vector<BYTE> BuildCradleWakeUpBytes() { return std::vector<BYTE>(CRADLE_WAKE_UP_LENGTH, 0); }

// The burst is built on the first call and lives until the program ends, so the reference may be
// kept, and repeated wake-ups do not allocate 4000 bytes each time.
const std::vector<BYTE>& LoggerWakeUpBurst()
{
    static const std::vector<BYTE> burst = BuildLoggerWakeUpBytes();
    return burst;
}

const std::vector<BYTE>& CradleWakeUpBurst()
{
    static const std::vector<BYTE> burst = BuildCradleWakeUpBytes();
    return burst;
}

// ---------------------------------------------------------------- packets by form

std::vector<BYTE> BuildRunPacket(const PacketContext& context)
{
    return LoggerCommand(0xAA, UsesChecksummedRunForm(context));
}

std::vector<BYTE> BuildStopPacket(const PacketContext& context)
{
    return LoggerCommand(0x44, UsesChecksummedRunForm(context));
}

std::vector<BYTE> BuildDownloadPacket(const PacketContext& context)
{
    return LoggerCommand(0x55, UsesChecksummedRunForm(context));
}

// From firmware 10.0 these are the same bytes as the plain Run, so the packet alone does not tell
// the two apart there. Only the firmware version is looked at here, not BrisolaneFound.
std::vector<BYTE> BuildCyclicRunPacket(const PacketContext& context)
{
    if (IsFirmware10OrLater(context))
        return LoggerCommand(0xAA, true);
    return LoggerCommand(0xAF, false);
}

// The result is 35 bytes on every firmware: three of header, 32 of text and no checksum.
std::vector<BYTE> BuildCommentPacket(const std::string& comment)
{
    std::vector<BYTE> packet = StartLoggerPacket(0xAB);
    AppendComment(packet, comment);
    return packet;
}

std::vector<BYTE> BuildSerialNumberPacket(DWORD serial, const PacketContext& context)
{
    std::vector<BYTE> packet = StartLoggerPacket(0x37);
    AppendDword(packet, serial);
    // Serial 1 gives EB 92 37 00 00 00 01, seven bytes. From firmware 10.0 the sum 437, or 0x1B5,
    // adds B5 as the eighth.
    if (IsFirmware10OrLater(context))
        AppendChecksum(packet);
    return packet;
}

// Shares command byte 0x37 with BuildSerialNumberPacket, but the memory code follows the serial
// and the checksum is there on every firmware, which makes nine bytes.
std::vector<BYTE> BuildSerialNumberExPacket(DWORD serial, BYTE memoryCode)
{
    std::vector<BYTE> packet = StartLoggerPacket(0x37);
    AppendDword(packet, serial);
    packet.push_back(memoryCode);
    AppendChecksum(packet);
    return packet;
}

std::optional<std::vector<BYTE>> BuildTableStringPacket(BYTE index, const PacketContext& context)
{
    const std::span<const BYTE> entry = GetTableString(context.FirmwareVersion, index);
    // GetTableString does the range check; an empty entry can only mean an index above 11.
    if (entry.empty())
        return std::nullopt;
    // The packet is 36 bytes without a checksum: header, index and entry. The answer to expect
    // comes from GetTableStringAck, called with the same index and firmware version.
    std::vector<BYTE> packet = StartLoggerPacket(0x07);
    packet.push_back(index);
    packet.insert(packet.end(), entry.begin(), entry.end());
    return packet;
}

std::vector<BYTE> BuildCradleIdPacket(BYTE id)
{
    std::vector<BYTE> packet = StartCradlePacket(0x33);
    packet.push_back(id);
    return packet;
}

std::vector<BYTE> BuildCradleCommentPacket(const std::string& comment)
{
    std::vector<BYTE> packet = StartCradlePacket(0xAB);
    AppendComment(packet, comment);
    return packet;
}

std::optional<std::vector<BYTE>> BuildIRPrintSetupPacket(BYTE enabled, BYTE interval)
{
    // Bit 7 is the "printing off" bit: an interval using it would switch printing off.
    if (interval > 0x7F)
        return std::nullopt;
    std::vector<BYTE> packet = StartLoggerPacket(0x76);
    // Any non-zero enabled counts as on. Interval 5 gives 0x05 when on and 0x85 when off, so the
    // interval is still sent while printing is off.
    packet.push_back(static_cast<BYTE>(interval | (enabled == 0 ? 0x80 : 0x00)));
    AppendChecksum(packet);
    return packet;
}

// The command byte alone says which calibration the gain and offset belong to. It is not checked
// here; BuildCommandPacket supplies it.
std::vector<BYTE> BuildCalibrationPacket(BYTE commandByte, BYTE gain, BYTE offset)
{
    std::vector<BYTE> packet = StartLoggerPacket(commandByte);
    packet.push_back(gain);
    packet.push_back(offset);
    AppendChecksum(packet);
    return packet;
}

std::optional<std::vector<BYTE>> BuildTemperatureOffsetPacket(double offset)
{
    // Range-check before narrowing to float: EncodeHundredths refuses the rest.
    if (!(std::fabs(offset) < 256.0))
        return std::nullopt;
    BYTE integer = 0;
    BYTE hundredths = 0;
    // A double just below 256 passes the check above but can round up when narrowed: 255.9999999
    // becomes 256.0 as a float. The result therefore has to be tested here too.
    if (!EncodeHundredths(static_cast<float>(offset), integer, hundredths))
        return std::nullopt;
    // An offset of -1.5 gives the pair 01 B2; the sum is 617, or 0x269, so the packet ends in 69.
    std::vector<BYTE> packet = StartLoggerPacket(0x39);
    packet.push_back(integer);
    packet.push_back(hundredths);
    AppendChecksum(packet);
    return packet;
}

// ---------------------------------------------------------------- the command table

BOOL CommandRequiresConnection(BYTE code)
{
    switch (code) {
    case CMD_SET_SENSORS_AND_INTERVAL:
    case CMD_STOP:
    case CMD_DOWNLOAD:
    case CMD_TIMER_RUN:
    case CMD_CYCLIC_RUN:
    case CMD_RESTORE_DEFAULT_RH_CALIBRATION:
    case CMD_SET_RH_CALIBRATION:
    case CMD_SET_SERIAL_NUMBER:
    case CMD_SET_TABLE_STRING:
    case CMD_CANCEL_DOWNLOAD:
    case CMD_TIMER_CYCLIC_RUN:
    case CMD_SET_RH_CALIBRATION_LEGACY:
    case CMD_LOOK_FOR_CRADLE:
    case CMD_EXTERNAL_SENSOR_SETUP:
    case CMD_CRADLE_EXTERNAL_SENSOR_SETUP:
    case CMD_REPEATER_RECEIVER_SETUP:
    case CMD_SETUP_BRISOLANE:
    case CMD_SET_SERIAL_NUMBER_EX:
    case CMD_SET_TEMPERATURE_OFFSET:
    case CMD_SET_TEST_MODE:
        return TRUE;
    default:
        return FALSE;
    }
}

// A code listed here does not reach the switch in BuildCommandPacket. If one is taken off the list
// it needs a case there, or it ends as NotForDevice.
BOOL IsSetupPacketCommand(BYTE code)
{
    switch (code) {
    case CMD_SET_SENSORS_AND_INTERVAL:
    case CMD_TIMER_RUN:
    case CMD_RESTORE_DEFAULT_RH_CALIBRATION:
    case CMD_SET_RH_CALIBRATION:
    case CMD_SET_ALARM_LEVELS:
    case CMD_SET_RH_CALIBRATION_LEGACY:
    case CMD_SET_CRADLE_ALARM_LEVELS:
    case CMD_SET_DAILY_DOWNLOAD_TIME:
    case CMD_SET_CRADLE_SENSORS_AND_INTERVAL:
    case CMD_SETUP_CRADLE:
    case CMD_EXTERNAL_SENSOR_SETUP:
    case CMD_CRADLE_EXTERNAL_SENSOR_SETUP:
    case CMD_REPEATER_RECEIVER_SETUP:
    case CMD_SETUP_BRISOLANE:
        return TRUE;
    default:
        return FALSE;
    }
}

CommandPacket BuildCommandPacket(const CommandParametersStruct& record, const PacketContext& context)
{
    const BYTE code = record.CommandCode;
    // The order of these two checks decides the status for codes in both lists: CMD_TIMER_RUN
    // gives NotConnected without a device and SetupPacket with one. CMD_SET_ALARM_LEVELS is only
    // in the second list and gives SetupPacket either way.
    if (CommandRequiresConnection(code) && !context.Connected)
        return Nothing(PacketStatus::NotConnected);
    if (IsSetupPacketCommand(code))
        return Nothing(PacketStatus::SetupPacket);

    switch (code) {
    case CMD_GET_STATUS:
        return CommandPacket::Ready(BuildGetStatusPacket());
    case CMD_RUN:
        return CommandPacket::Ready(BuildRunPacket(context));
    case CMD_STOP:
        return CommandPacket::Ready(BuildStopPacket(context));
    case CMD_DOWNLOAD:
        return CommandPacket::Ready(BuildDownloadPacket(context));
    case CMD_SET_CELSIUS:
        return CommandPacket::Ready(BuildCelsiusPacket());
    case CMD_SET_FAHRENHEIT:
        return CommandPacket::Ready(BuildFahrenheitPacket());
    case CMD_SET_COMMENT:
        return CommandPacket::Ready(BuildCommentPacket(record.Text));
    case CMD_CYCLIC_RUN:
        return CommandPacket::Ready(BuildCyclicRunPacket(context));
    case CMD_SET_SERIAL_NUMBER:
        return CommandPacket::Ready(BuildSerialNumberPacket(record.SerialNumber, context));
    case CMD_SET_TABLE_STRING:
        // AckIndex serves as the entry number, and a value above 11 comes back as Refused.
        return CommandPacket::ReadyOrRefused(BuildTableStringPacket(record.AckIndex, context));
    case CMD_CANCEL_DOWNLOAD:
        // Only firmware below 6.0 is sent this command; from 6.0 on nothing is written and the
        // command stays unconfirmed.
        if (IsFirmware6OrLater(context))
            return Nothing(PacketStatus::NotForDevice);
        return CommandPacket::Ready(BuildCancelDownloadPacket());
    case CMD_TIMER_CYCLIC_RUN:
        return CommandPacket::Ready(BuildTimerCyclicRunPacket());
    case CMD_WAKE_UP:
        return CommandPacket::Ready(BuildLoggerWakeUpBytes());
    case CMD_LOOK_FOR_CRADLE:
        return CommandPacket::Ready(BuildLookForCradlePacket());
    case CMD_RESET_DAILY_DOWNLOAD:
        return CommandPacket::Ready(BuildResetDailyDownloadPacket());
    case CMD_SET_CRADLE_ID:
        // Model 0 is also the default in PacketContext, so a context whose model was not filled in
        // passes this check.
        if (context.CradleModel != 0)
            return Nothing(PacketStatus::NotForDevice);
        return CommandPacket::Ready(BuildCradleIdPacket(record.CradleId));
    case CMD_SET_CRADLE_COMMENT:
        if (context.CradleModel != 0)
            return Nothing(PacketStatus::NotForDevice);
        return CommandPacket::Ready(BuildCradleCommentPacket(record.Text));
    case CMD_CRADLE_WAKE_UP:
        return CommandPacket::Ready(BuildCradleWakeUpBytes());
    case CMD_IR_PRINT_SETUP:
        return CommandPacket::ReadyOrRefused(BuildIRPrintSetupPacket(record.IRPrintEnabled, record.IRPrintInterval));
    case CMD_CALIBRATE_INTERNAL_TEMPERATURE:
        return CommandPacket::Ready(BuildCalibrationPacket(0x35, record.InternalGain, record.InternalOffset));
    case CMD_CALIBRATE_EXTERNAL_TEMPERATURE:
        return CommandPacket::Ready(BuildCalibrationPacket(0x36, record.ExternalGain, record.ExternalOffset));
    // The low and high humidity commands read the same two record fields and differ only in the
    // command byte, so different values for the two need separate records.
    case CMD_SET_RH_CALIBRATION_LOW:
        return CommandPacket::Ready(BuildCalibrationPacket(0x33, record.HumidityGain, record.HumidityOffset));
    case CMD_SET_RH_CALIBRATION_HIGH:
        return CommandPacket::Ready(BuildCalibrationPacket(0x41, record.HumidityGain, record.HumidityOffset));
    case CMD_SET_SERIAL_NUMBER_EX:
        return CommandPacket::Ready(BuildSerialNumberExPacket(record.SerialNumber, record.MemoryCode));
    case CMD_SET_TEMPERATURE_OFFSET:
        return CommandPacket::ReadyOrRefused(BuildTemperatureOffsetPacket(record.TemperatureOffset));
    case CMD_SET_TEST_MODE:
        return CommandPacket::Ready(BuildTestModePacket());
    default:   // 0x1B and codes above CMD_SET_TEST_MODE
        return Nothing(PacketStatus::NotForDevice);
    }
}

// ---------------------------------------------------------------- table strings

std::span<const BYTE> GetTableString(double firmwareVersion, BYTE index)
{
    if (index >= TABLE_STRING_COUNT)
        return {};
    // The reference matters: the span returned points into the constant table and stays valid,
    // whereas a local copy would be gone on return.
    const auto& table = TableOf6(firmwareVersion) ? kTableStrings6 : kTableStringsBelow6;
    return std::span<const BYTE>(table[index].data(), TABLE_STRING_LENGTH);
}

std::optional<BYTE> GetTableStringAck(double firmwareVersion, BYTE index)
{
    // No value is returned instead of 0, because 0 is a byte the sum could give.
    if (index >= TABLE_STRING_COUNT)
        return std::nullopt;
    // The version must be the one the entry was sent for: entry 11 is answered with 0xAE from
    // firmware 6.0 and with 0x26 below it.
    return TableOf6(firmwareVersion) ? kTableAcks6[index] : kTableAcksBelow6[index];
}
