#pragma once
// The bytes the program sends to loggers, cradles and wireless receivers: the encodings all
// packets share, one builder per packet form, the fixed packets and wake-up bursts, and the
// table strings with their acknowledgement bytes.
//
// Everything here is plain code over explicit inputs. The protocol engine fills a
// PacketContext from its state, asks for the packet of the command being tried and writes
// the bytes (or nothing) to the port. Side effects that go with a command (the receive
// state reset and DownloadDone before a Stop, the download watchdog of the first Download
// try, the small logger's baud change on the third Get status try) stay with the engine.
#include "logger/CommandParameters.h"
#include "platform/Types.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// ---------------------------------------------------------------- what the builders read

// The part of the engine's state that selects packet forms and gates.
struct PacketContext {
    double FirmwareVersion = 0.0;   // the logger status's FirmwareVersion
    bool Connected = false;         // a device answered on the open port
    bool BrisolaneFound = false;    // the small logger is present
    BYTE CradleModel = 0;           // the last cradle status's CradleModel (0-4)
};

// Firmware bands as the packet forms use them.
bool IsFirmware6OrLater(const PacketContext& context);    // FirmwareVersion >= 6.0
bool IsFirmware10OrLater(const PacketContext& context);   // FirmwareVersion >= 10.0
// Run, Stop and Download carry a checksum from firmware 10.0, and always to the small logger.
bool UsesChecksummedRunForm(const PacketContext& context);

// ---------------------------------------------------------------- sizes and prefixes

constexpr BYTE LOGGER_PREFIX_0 = 0xEB;
constexpr BYTE LOGGER_PREFIX_1 = 0x92;
constexpr BYTE CRADLE_PREFIX_0 = 0xBE;
constexpr BYTE CRADLE_PREFIX_1 = 0x29;

constexpr std::size_t LOGGER_WAKE_UP_LENGTH = 4000;
constexpr std::size_t CRADLE_WAKE_UP_LENGTH = 100;

constexpr std::size_t PACKET_COMMENT_WIDTH = 32;
constexpr std::size_t EXTERNAL_NAME_WIDTH = 21;
constexpr std::size_t EXTERNAL_UNIT_WIDTH = 5;
constexpr std::size_t STATE_TEXT_WIDTH = 10;

constexpr std::size_t TABLE_STRING_COUNT = 12;
constexpr std::size_t TABLE_STRING_LENGTH = 32;

// ---------------------------------------------------------------- shared encoders

// A packet of EB 92 or BE 29 and the command byte.
std::vector<BYTE> StartLoggerPacket(BYTE command);
std::vector<BYTE> StartCradlePacket(BYTE command);

// The low byteCount bytes (1-4) of value, most significant first.
void AppendBigEndian(std::vector<BYTE>& packet, DWORD value, int byteCount);
void AppendWord(std::vector<BYTE>& packet, WORD value);
void AppendDword(std::vector<BYTE>& packet, DWORD value);

// The sum of every byte (prefix included); its low byte is the packet checksum.
int Checksum(std::span<const BYTE> packet);
// Appends the low byte of Checksum(packet).
void AppendChecksum(std::vector<BYTE>& packet);

// Text converted to Windows-1252 (characters it cannot hold become '?'), cut to width
// bytes and padded with blanks: always exactly width bytes.
void AppendFixedText(std::vector<BYTE>& packet, std::string_view utf8, std::size_t width);
// A comment made 32 characters by ValidateLoggerName, then sent as 32 bytes.
void AppendComment(std::vector<BYTE>& packet, const std::string& utf8);

// The hundredths pair of value: integer = whole part of |value|, hundredths = its
// hundredths rounded (it can reach 100), bit 7 set for a negative value. FALSE, and both
// bytes left alone, when the value is not a number or |value| is 256 or more.
BOOL EncodeHundredths(float value, BYTE& integer, BYTE& hundredths);

// ---------------------------------------------------------------- fixed packets and bursts

std::vector<BYTE> BuildGetStatusPacket();       // EB 92 F0 6D
std::vector<BYTE> BuildProbePacket();           // EB 01
std::vector<BYTE> BuildLookForCradlePacket();   // BE 29 F0
std::vector<BYTE> BuildWakeUpCommandPacket();   // EB 92 56 D3
std::vector<BYTE> BuildCelsiusPacket();         // EB 92 72 EF
std::vector<BYTE> BuildFahrenheitPacket();      // EB 92 73 F0
std::vector<BYTE> BuildCancelDownloadPacket();  // EB 92 69
std::vector<BYTE> BuildTimerCyclicRunPacket();  // EB 92 38
std::vector<BYTE> BuildResetDailyDownloadPacket(); // BE 29 44
std::vector<BYTE> BuildTestModePacket();        // EB 92 70 ED
std::vector<BYTE> BuildLoggerWakeUpBytes();     // 4000 zero bytes
std::vector<BYTE> BuildCradleWakeUpBytes();     // 100 zero bytes
// The same two bursts, built once.
const std::vector<BYTE>& LoggerWakeUpBurst();
const std::vector<BYTE>& CradleWakeUpBurst();

// ---------------------------------------------------------------- packets by form

std::vector<BYTE> BuildRunPacket(const PacketContext& context);        // EB 92 AA [27]
std::vector<BYTE> BuildStopPacket(const PacketContext& context);       // EB 92 44 [C1]
std::vector<BYTE> BuildDownloadPacket(const PacketContext& context);   // EB 92 55 [D2]
// EB 92 AF below firmware 10, the checksummed Run from 10.
std::vector<BYTE> BuildCyclicRunPacket(const PacketContext& context);
std::vector<BYTE> BuildCommentPacket(const std::string& comment);      // EB 92 AB + 32
// EB 92 37 and the serial, checksummed from firmware 10.
std::vector<BYTE> BuildSerialNumberPacket(DWORD serial, const PacketContext& context);
// EB 92 37, the serial, the memory code, checksum.
std::vector<BYTE> BuildSerialNumberExPacket(DWORD serial, BYTE memoryCode);
// EB 92 07, the index and the entry of the firmware's table; nothing for an index over 11.
std::optional<std::vector<BYTE>> BuildTableStringPacket(BYTE index, const PacketContext& context);
std::vector<BYTE> BuildCradleIdPacket(BYTE id);                        // BE 29 33, id
std::vector<BYTE> BuildCradleCommentPacket(const std::string& comment); // BE 29 AB + 32
// EB 92 76, the setting, checksum; bit 7 of the setting means printing off. Nothing for an
// interval that does not fit its 7 bits.
std::optional<std::vector<BYTE>> BuildIRPrintSetupPacket(BYTE enabled, BYTE interval);
// EB 92, the command byte (35, 36, 33 or 41), gain, offset, checksum.
std::vector<BYTE> BuildCalibrationPacket(BYTE commandByte, BYTE gain, BYTE offset);
// EB 92 39, the hundredths pair of the offset, checksum; nothing when it cannot be encoded.
std::optional<std::vector<BYTE>> BuildTemperatureOffsetPacket(double offset);

// ---------------------------------------------------------------- the command table

enum class PacketStatus : BYTE {
    Ready,          // Bytes is the packet to write
    NotConnected,   // the command is sent only while a device is connected
    NotForDevice,   // nothing for this code on this firmware or cradle model, or unused code
    SetupPacket,    // a set-up packet with a time field or side effects, built by the
                    // set-up builders from the same record and context
    Refused,        // the record holds a value its packet cannot carry
};

struct CommandPacket {
    PacketStatus Status = PacketStatus::NotForDevice;
    std::vector<BYTE> Bytes;   // empty unless Status is Ready

    static CommandPacket Ready(std::vector<BYTE> bytes) { return CommandPacket{PacketStatus::Ready, std::move(bytes)}; }
    // Ready with the bytes, Refused when the builder could not make them.
    static CommandPacket ReadyOrRefused(std::optional<std::vector<BYTE>> bytes)
    {
        return bytes ? Ready(std::move(*bytes)) : CommandPacket{PacketStatus::Refused, {}};
    }
};

// TRUE for the codes sent only while Connected.
BOOL CommandRequiresConnection(BYTE code);
// TRUE for the codes whose packet the set-up builders make.
BOOL IsSetupPacketCommand(BYTE code);

// The packet of record.CommandCode for the device in context. The Connected gate comes
// first, for set-up commands too. Anything but Ready means nothing is written and the
// command stays unconfirmed.
CommandPacket BuildCommandPacket(const CommandParametersStruct& record, const PacketContext& context);

// ---------------------------------------------------------------- table strings

// Entry index (0-11) of the table for this firmware (6.0 and later, or below 6.0); empty
// for an index out of range.
std::span<const BYTE> GetTableString(double firmwareVersion, BYTE index);
// The byte the logger answers after loading that entry: the low byte of index + the sum of
// the entry's bytes. Nothing for an index out of range.
std::optional<BYTE> GetTableStringAck(double firmwareVersion, BYTE index);
