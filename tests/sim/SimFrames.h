#pragma once
// What the simulated devices put on the line, laid out byte by byte from the fields of a
// device state: the status frames of the logger (three forms), the small logger, the
// cradle (models 0 to 4 and the receiver's form) and the wireless unit, the download and
// daily-download packets, and the sample memory images they carry.
//
// The devices answer with these, and decoder and parser tests build their own frames with
// the same functions: fill a state, take its body, wrap it in its frame. A test then says
// which field it means instead of which offset. Numbers go high byte first; texts are the
// wire bytes (Windows-1252), cut or blank-padded to their width.
#include "platform/Clock.h"
#include "platform/Types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------- shared pieces

// Low byte of the sum of the bytes (the checksum of every packet and frame that has one).
BYTE SimChecksum(const BYTE* data, std::size_t size, unsigned start = 0);
BYTE SimChecksum(const std::vector<BYTE>& bytes, unsigned start = 0);
// Sum of all bytes (not truncated).
unsigned SimSum(const std::vector<BYTE>& bytes);

void SimPutWord(std::vector<BYTE>& out, std::size_t at, WORD value);
void SimPutDword(std::vector<BYTE>& out, std::size_t at, DWORD value);
void SimPut24(std::vector<BYTE>& out, std::size_t at, DWORD value);
WORD SimWordAt(const std::vector<BYTE>& bytes, std::size_t at);
DWORD SimDwordAt(const std::vector<BYTE>& bytes, std::size_t at);
// The text cut or padded with blanks to width bytes, written at the offset.
void SimPutText(std::vector<BYTE>& out, std::size_t at, const std::string& text, std::size_t width);
std::string SimTextAt(const std::vector<BYTE>& bytes, std::size_t at, std::size_t width);

// A value as an integer byte and a hundredths byte (bit 7 of the second: negative).
std::array<BYTE, 2> SimHundredths(double value);

// A local date and time as the devices keep it (whole seconds).
struct SimDateTime {
    int Year = 2026;
    int Month = 1;
    int Day = 5;
    int Hour = 12;
    int Minute = 0;
    int Second = 0;

    bool operator==(const SimDateTime&) const = default;
};
SimDateTime SimFromLocal(const LocalDateTime& local);
SimDateTime SimAddSeconds(const SimDateTime& time, std::int64_t seconds);
// Time fields of the requests: form A (6 bytes: year mod 100, month, day, hour, minute,
// second) and form B (7 bytes: hour, minute, second, century, year mod 100, month, day).
SimDateTime SimReadTimeA(const std::vector<BYTE>& bytes, std::size_t at);
SimDateTime SimReadTimeB(const std::vector<BYTE>& bytes, std::size_t at);
// The small logger's packed 32-bit record stamp.
DWORD SimBrisolaneStamp(const SimDateTime& time);

// ---------------------------------------------------------------- sample memory

// Raw samples of the three inputs; an empty input is not logged. All logged inputs hold
// the same number of samples. Contact holds the cradle-contact state of each sample (0/1);
// missing entries count as 0.
struct SimSamples {
    std::vector<WORD> External;
    std::vector<WORD> Temperature;
    std::vector<WORD> Humidity;
    std::vector<BYTE> Contact;

    std::size_t Count() const;      // samples per logged input
    std::size_t Channels() const;   // logged inputs, 0 to 3
};

// One byte (the low byte) per value, per sample in the order external, temperature,
// humidity; with contact, a contact byte after every 8th sample and after the last one
// (bit k: the k-th of those samples).
std::vector<BYTE> SimPack8Bit(const SimSamples& samples, bool withContact);
// Packed 10-bit values: three inputs 4 bytes per sample (contact in bit 6 of byte 0), two
// inputs 5 bytes per 2 samples, one input 5 bytes per 4 samples; with contact (one and two
// inputs), a contact byte after every 8 samples and after the last.
std::vector<BYTE> SimPack10Bit(const SimSamples& samples, bool withContact);
// Small-logger memory: records of a time stamp and four samples (16-bit from firmware 2.0,
// 12 bytes; 10-bit below, 9 bytes); the stamps follow each other by 4 intervals from first.
// A last record holds the 1 to 3 samples left.
std::vector<BYTE> SimPackBrisolaneMemory(const std::vector<WORD>& samples, const SimDateTime& first,
                                         WORD interval, bool firmware2OrLater);

// ---------------------------------------------------------------- logger status

// Order of the six alarm words in the logger's and the cradle's status and set-up.
enum ESimAlarm : std::size_t {
    SIM_EXTERNAL_HIGH = 0,
    SIM_TEMPERATURE_HIGH,
    SIM_HUMIDITY_HIGH,
    SIM_EXTERNAL_LOW,
    SIM_TEMPERATURE_LOW,
    SIM_HUMIDITY_LOW,
};

// Flag bits of the long status and the small logger's status.
constexpr BYTE SIM_FLAG_HUMIDITY = 0x01;
constexpr BYTE SIM_FLAG_FAHRENHEIT = 0x02;
constexpr BYTE SIM_FLAG_STOPPED = 0x04;
constexpr BYTE SIM_FLAG_CYCLIC = 0x08;
constexpr BYTE SIM_FLAG_TIMER = 0x10;
constexpr BYTE SIM_FLAG_PUSH_TO_RUN = 0x20;
constexpr BYTE SIM_FLAG_ACKNOWLEDGE = 0x40;

constexpr std::size_t SIM_EXTERNAL_BLOCK_LENGTH = 58;
// The 58-byte external-sensor definition (set-up packet and status carry the same form).
struct SimExternalSensor {
    std::string Name;        // 21
    std::string Unit;        // 5
    BYTE Flags = 0;
    DWORD OffsetDigits = 0;  // 24 bits
    WORD ScaleDigits = 0;
    BYTE IconMask = 0;
    BYTE BaseType = 0;
    WORD RawLow = 0;
    WORD RawHigh = 0;
    std::string OpenText;    // 10
    std::string CloseText;   // 10

    std::vector<BYTE> Block() const;
};

struct SimLoggerState {
    double FirmwareVersion = 10.0;   // below 6: short status, below 10: middle, else long
    DWORD SerialNumber = 2100345;
    BYTE SensorByte = 0x06;          // bit 0 external, bit 1 temperature, bit 2 humidity
    WORD Interval = 60;
    std::string Comment = "Simulated Tarsenix";
    bool HumidityAvailable = true;
    // Long-form flag bits (SIM_FLAG_...); bit 0 always follows HumidityAvailable.
    BYTE StatusFlags = SIM_FLAG_STOPPED;
    bool RFirmware = false;          // middle form: bit 4 of the flags byte
    std::array<WORD, 6> AlarmWords {};   // ESimAlarm order; older forms send the low bytes
    SimDateTime LastSampleTime;
    BYTE BatteryByte = 100;
    WORD HumidityFactorA = 204;      // factory humidity values, 16 and 24 bits
    DWORD HumidityFactorB = 390225;
    BYTE HumidityGain = 0;           // firmware 13 and later
    BYTE HumidityOffset = 0;
    std::array<BYTE, 4> CalibrationBytes {128, 0, 128, 0};
    BYTE IRPrintByte = 0x80;         // bit 7 printing off, bits 0-6 the setting
    std::vector<BYTE> ExternalSensorBlock = SimExternalSensor {}.Block();
    SimSamples Samples;

    // 0 stopped, 1 logging, 2 cyclic, 3 timer, as the flags byte tells it.
    BYTE LoggingState() const;
    bool Celsius() const { return (StatusFlags & SIM_FLAG_FAHRENHEIT) == 0; }
    // Sets the run bits of the flags for the state (the other bits stay).
    void SetLoggingState(BYTE state);
    void SetCelsius(bool celsius);
    // The samples of the inputs the sensor byte logs, all of one length.
    SimSamples LoggedSamples() const;
};

constexpr std::size_t SIM_SHORT_STATUS_LENGTH = 49;
constexpr std::size_t SIM_MIDDLE_STATUS_LENGTH = 61;
constexpr std::size_t SIM_LONG_STATUS_LENGTH = 138;

// Body length of an EB 90 frame by its type byte: 49, 61 or 138.
std::size_t SimLoggerStatusLength(BYTE type);
// Firmware below 6.0, 6.0 to below 10.0, 10.0 and later.
std::vector<BYTE> SimShortStatusBody(const SimLoggerState& state);
std::vector<BYTE> SimMiddleStatusBody(const SimLoggerState& state);
std::vector<BYTE> SimLongStatusBody(const SimLoggerState& state);
// The body of the state's own form; the type byte of that form with the given low nibble
// (2 a status, 1 download packets follow, 4 an acknowledgement byte follows).
std::vector<BYTE> SimLoggerStatusBody(const SimLoggerState& state);
BYTE SimLoggerStatusType(const SimLoggerState& state, BYTE kind);
// EB 90, the type byte and the body (no checksum).
std::vector<BYTE> SimLoggerStatusFrame(BYTE type, const std::vector<BYTE>& body);
// The 49 bytes a receiver answers with in place of a logger status.
std::vector<BYTE> SimReceiverFixedReply();

// Real-time reading: FF 55 AA and 10 bytes with the external, temperature and humidity
// bytes at 7, 8 and 9 (8-bit), or FF 55 BB and 22 bytes with the three words at 13 to 18.
std::vector<BYTE> SimRealTimeFrame(bool eightBit, WORD external, WORD temperature, WORD humidity);

// Download packets. Firmware 10.0 and later: [EB 93] number (2 bytes), 256 data bytes
// (dataLength: 75 when relayed by a receiver), checksum over EB 93, the number and the
// data (the first packet goes without the header).
std::vector<BYTE> SimDownloadPacket(WORD number, const std::vector<BYTE>& data, bool withHeader,
                                    std::size_t dataLength = 256);
// Older firmware: number (1 byte), 256 data bytes, checksum continuing the sum of the
// status frame that goes before the packet (startSum).
std::vector<BYTE> SimLegacyDownloadPacket(BYTE number, const std::vector<BYTE>& data, unsigned startSum);

// ---------------------------------------------------------------- small logger

struct SimBrisolaneState {
    BYTE TypeHigh = 0x00;            // high nibble of the status type byte
    BYTE FirmwareCode = 0x21;        // high nibble + low nibble / 100: 2.01
    DWORD SerialNumber = 500123;
    BYTE StatusFlags = SIM_FLAG_STOPPED;
    WORD Interval = 60;
    std::array<BYTE, 2> HighAlarm = SimHundredths(30.0);   // whole, hundredths
    std::array<BYTE, 2> LowAlarm = SimHundredths(-5.0);
    std::string Comment = "Simulated Brisolane";
    std::array<BYTE, 2> TemperatureOffset = SimHundredths(0.0);
    BYTE BatteryByte = 90;
    BYTE MemoryCode = 16;
    BYTE SetupEchoNibble = 0;
    bool SetupEchoFlag = false;
    SimDateTime LastSampleTime;
    SimDateTime FirstSampleTime;     // stamp of the first memory record
    std::vector<WORD> Samples;       // raw temperatures

    bool Firmware2OrLater() const { return (FirmwareCode >> 4) >= 2; }
    BYTE LoggingState() const;
    void SetLoggingState(BYTE state);
    bool Celsius() const { return (StatusFlags & SIM_FLAG_FAHRENHEIT) == 0; }
};

constexpr std::size_t SIM_BRISOLANE_STATUS_LENGTH = 58;   // type byte and fields, no checksum
// Type byte first, then the fields.
std::vector<BYTE> SimBrisolaneStatusBody(const SimBrisolaneState& state, BYTE kind);
// E5 A5 5A, the length byte (body + checksum + 1), the body and the checksum.
std::vector<BYTE> SimBrisolaneStatusFrame(const std::vector<BYTE>& body);
// E5 A5 6B, number, data (240 bytes from firmware 2.0, 225 below), checksum (the sum
// starts at 0x154 with the number byte and the data).
std::vector<BYTE> SimBrisolanePacket(BYTE number, const std::vector<BYTE>& data);
inline std::vector<BYTE> SimBrisolaneBaudSwitch() { return {0xE5, 0xA5, 0x7C}; }

// ---------------------------------------------------------------- cradle and receiver

struct SimCradleState {
    BYTE Model = 1;                  // 0 to 4
    BYTE CradleId = 1;
    BYTE SensorByte = 0x02;
    WORD Interval = 60;
    std::array<WORD, 6> AlarmWords {};   // ESimAlarm order
    BYTE ReferenceByte = 98;
    BYTE BatteryByte = 200;
    bool DailyDownloadTimeKnown = false;
    bool DailyDownloadFlag = false;
    std::string Comment = "Simulated cradle";
    BYTE AlarmDelay = 1;             // models 0-3: bits 0-5, from model 2 bits 6-7 the contact alarm
    BYTE AlarmDuration = 0;
    BYTE WorkdayFromHour = 8;
    BYTE WorkdayFromMinute = 0;
    BYTE WorkdayToHour = 17;
    BYTE WorkdayToMinute = 0;
    BYTE DailyDownloadHour = 0;
    BYTE DailyDownloadMinute = 0;
    DWORD SerialNumber = 2100345;    // of the logger in the cradle
    BYTE UnitId = 0;                 // wireless unit id (5 bits), models 1-3
    BYTE WirelessFirmware = 0;       // 2 bits, models 1-3
    bool CradleContactOn = false;
    bool ContactAlarmOn = false;     // model 4 flags
    bool ContactAlarmState = false;
    bool TenBitSamples = false;      // model 4
    bool LinearTemperatureScale = false;
    BYTE CradleFirmware = 10;        // model 4: firmware x 10
    std::vector<BYTE> ExternalSensorBlock = SimExternalSensor {}.Block();
    SimDateTime Clock;
    std::array<BYTE, 6> RealTimeReading {};   // the receiver's status with a reading
    SimSamples DailySamples;         // what a daily download carries

    // Inputs the sensor byte names, all of one length.
    SimSamples LoggedDailySamples() const;
    // The daily-download image of this model and sample form.
    std::vector<BYTE> DailyImage() const;
};

// Cradle status type: model in the high nibble (4 for model 4), kind in the low nibble
// (2 a status answer, 5 a receiver's status with a reading, 7 a daily-download offer).
BYTE SimCradleStatusType(BYTE model, BYTE kind);
// Body length by type byte: 45, 61, 64, 64, 131, or 75 for model 4 with kind 7.
std::size_t SimCradleStatusLength(BYTE type);
// Whether the last body byte is a checksum (every type but model 0 with a type other than 05).
bool SimCradleStatusHasChecksum(BYTE type);
// The body for the type, last byte the checksum where the type has one.
std::vector<BYTE> SimCradleStatusBody(const SimCradleState& state, BYTE type);
// BE 09, type, body.
std::vector<BYTE> SimCradleStatusFrame(BYTE type, const std::vector<BYTE>& body);

constexpr std::size_t SIM_DAILY_DATA_LENGTH = 74;
// BE A5, number, 74 data bytes (filler after a short last packet), checksum of bytes 0-76.
std::vector<BYTE> SimDailyPacket(BYTE number, const std::vector<BYTE>& data);
// The image cut into daily-download packets numbered from 0.
std::vector<std::vector<BYTE>> SimDailyPackets(const std::vector<BYTE>& image);

// ---------------------------------------------------------------- wireless unit

constexpr BYTE SIM_UNIT_RECEIVER = 0x80;      // flags bit 7
constexpr BYTE SIM_UNIT_TRANSMITTER = 0x40;   // flags bit 6; neither: a repeater

struct SimWirelessState {
    BYTE TypeByte = 0x02;
    BYTE FirmwareTimes10 = 23;
    BYTE UnitId = 1;
    BYTE Flags = SIM_UNIT_RECEIVER;   // bit 0 Fahrenheit, 1 beeper off, 2 transmissions off
    SimDateTime Clock;
};

// The 10 status bytes: firmware x 10, spare, unit id, flags, year - 2000 ... second.
std::vector<BYTE> SimWirelessStatusBody(const SimWirelessState& state);
// EB 80, type byte, the 10 bytes and the checksum over all before it.
std::vector<BYTE> SimWirelessStatusFrame(BYTE type, const std::vector<BYTE>& body);
