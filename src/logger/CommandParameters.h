#pragma once
// One queued logger command: the code the dispatcher sends and every parameter any of the
// packet builders may read. The record is a plain value, copied into the queue, into the
// command being tried and into the copy kept for "Resend".
#include "core/PreciseTime.h"
#include "platform/Types.h"

#include <string>

// ---------------------------------------------------------------- command codes

// The code of a queued command (CommandParametersStruct::CommandCode).
namespace command_codes {

constexpr BYTE CMD_GET_STATUS = 0x00;
constexpr BYTE CMD_RUN = 0x01;
constexpr BYTE CMD_SET_SENSORS_AND_INTERVAL = 0x02;
constexpr BYTE CMD_STOP = 0x03;
constexpr BYTE CMD_DOWNLOAD = 0x04;
constexpr BYTE CMD_SET_CELSIUS = 0x05;
constexpr BYTE CMD_SET_FAHRENHEIT = 0x06;
constexpr BYTE CMD_SET_COMMENT = 0x07;
constexpr BYTE CMD_TIMER_RUN = 0x08;
constexpr BYTE CMD_CYCLIC_RUN = 0x09;
constexpr BYTE CMD_RESTORE_DEFAULT_RH_CALIBRATION = 0x0A;
constexpr BYTE CMD_SET_RH_CALIBRATION = 0x0B;
constexpr BYTE CMD_SET_ALARM_LEVELS = 0x0C;
constexpr BYTE CMD_SET_SERIAL_NUMBER = 0x0D;
constexpr BYTE CMD_SET_TABLE_STRING = 0x0E;
constexpr BYTE CMD_CANCEL_DOWNLOAD = 0x0F;
constexpr BYTE CMD_TIMER_CYCLIC_RUN = 0x10;
constexpr BYTE CMD_SET_RH_CALIBRATION_LEGACY = 0x11;
constexpr BYTE CMD_WAKE_UP = 0x12;
constexpr BYTE CMD_LOOK_FOR_CRADLE = 0x13;
constexpr BYTE CMD_SET_CRADLE_ALARM_LEVELS = 0x14;
constexpr BYTE CMD_SET_DAILY_DOWNLOAD_TIME = 0x15;
constexpr BYTE CMD_SET_CRADLE_SENSORS_AND_INTERVAL = 0x16;
constexpr BYTE CMD_SETUP_CRADLE = 0x17;
constexpr BYTE CMD_RESET_DAILY_DOWNLOAD = 0x18;
constexpr BYTE CMD_SET_CRADLE_ID = 0x19;
constexpr BYTE CMD_SET_CRADLE_COMMENT = 0x1A;
// 0x1B is not used: the dispatcher sends nothing for it.
constexpr BYTE CMD_CRADLE_WAKE_UP = 0x1C;
constexpr BYTE CMD_EXTERNAL_SENSOR_SETUP = 0x1D;
constexpr BYTE CMD_CRADLE_EXTERNAL_SENSOR_SETUP = 0x1E;
constexpr BYTE CMD_REPEATER_RECEIVER_SETUP = 0x1F;
constexpr BYTE CMD_IR_PRINT_SETUP = 0x20;
constexpr BYTE CMD_CALIBRATE_INTERNAL_TEMPERATURE = 0x21;
constexpr BYTE CMD_CALIBRATE_EXTERNAL_TEMPERATURE = 0x22;
constexpr BYTE CMD_SET_RH_CALIBRATION_LOW = 0x23;
constexpr BYTE CMD_SET_RH_CALIBRATION_HIGH = 0x24;
constexpr BYTE CMD_SETUP_BRISOLANE = 0x25;
constexpr BYTE CMD_SET_SERIAL_NUMBER_EX = 0x26;
constexpr BYTE CMD_SET_TEMPERATURE_OFFSET = 0x27;
constexpr BYTE CMD_SET_TEST_MODE = 0x28;

} // namespace command_codes

// Bits of CommandParametersStruct::SetupFlags.
constexpr BYTE SETUP_FLAG_FAHRENHEIT = 0x02;
constexpr BYTE SETUP_FLAG_TIMER_RUN = 0x14;   // bits 2 and 4 together
constexpr BYTE SETUP_FLAG_TIMER_START = 0x10; // the bit that makes the long set-up carry Time
constexpr BYTE SETUP_FLAG_CYCLIC = 0x08;
constexpr BYTE SETUP_FLAG_PUSH_TO_RUN = 0x20;

// Bits of CommandParametersStruct::UnitFlags.
constexpr BYTE UNIT_FLAG_FAHRENHEIT = 0x01;
constexpr BYTE UNIT_FLAG_BEEPER_OFF = 0x02;
constexpr BYTE UNIT_FLAG_TRANSMISSIONS_OFF = 0x04;

// Bits of CommandParametersStruct::ExternalFlags.
constexpr BYTE EXTERNAL_FLAG_SHIFT_10 = 0x01;
constexpr BYTE EXTERNAL_FLAG_SHIFT_100 = 0x02;
constexpr BYTE EXTERNAL_FLAG_SHIFT_1000 = 0x04;
constexpr BYTE EXTERNAL_FLAG_OFFSET_NEGATIVE = 0x08;
constexpr BYTE EXTERNAL_FLAG_SCALE_NEGATIVE = 0x10;
constexpr BYTE EXTERNAL_FLAG_5 = 0x20;
constexpr BYTE EXTERNAL_FLAG_6 = 0x40;

// ---------------------------------------------------------------- the record

// Every field starts at zero (the strings empty, Time at status 0 and tick 0); a command
// reads only the fields of its own row. Copies share nothing.
struct CommandParametersStruct {
    BYTE CommandCode = 0;
    BYTE Sensors = 0;                 // sensor byte of a set-up
    WORD Values[7] = {};              // [0] interval in seconds; [1..6] raw alarm words:
                                      // external low, external high, humidity low,
                                      // humidity high, temperature low, temperature high
    BYTE RHCalibration[4] = {};       // the four bytes of CMD_SET_RH_CALIBRATION
    std::string Text;                 // comment of the logger or cradle (UTF-8)
    CPreciseTime Time;                // timer-run start
    DWORD SerialNumber = 0;
    BYTE AckIndex = 0;                // table-string number 0-11
    DWORD HumidityFactorA = 0;        // legacy humidity calibration, first value
    DWORD HumidityFactorB = 0;        // legacy humidity calibration, second value
    BYTE AlarmDelay = 0;              // cradle alarm delay code
    BYTE AlarmDuration = 0;           // cradle alarm duration code
    BYTE WorkdayFromHour = 0;
    BYTE WorkdayFromMinute = 0;
    BYTE WorkdayToHour = 0;
    BYTE WorkdayToMinute = 0;
    BYTE CradleId = 0;                // logger/cradle ID 1-200
    BYTE DailyDownloadHour = 0;
    BYTE DailyDownloadMinute = 0;
    BYTE CradleContactOn = 0;
    BYTE UnitId = 0;                  // receiver or repeater id
    BYTE UnitFlags = 0;               // UNIT_FLAG_*; other bits from the unit's last status
    BYTE SetupFlags = 0;              // SETUP_FLAG_*
    BYTE SetupEchoNibble = 0;         // small logger, copied from its status
    BYTE SetupEchoFlag = 0;           // small logger, copied from its status
    std::string ExternalName;
    std::string ExternalUnit;
    BYTE OffsetDigits[3] = {};        // offset magnitude, 24-bit big-endian
    BYTE ScaleDigits[2] = {};         // scale magnitude, 16-bit big-endian
    BYTE IconMask = 0;
    double Offset = 0.0;              // offset as sent (after rounding)
    double Scale = 0.0;               // scale as sent (after rounding)
    WORD RawLow = 0;
    WORD RawHigh = 0;
    std::string OpenText;
    std::string CloseText;
    BYTE BaseType = 0;
    BYTE ExternalFlags = 0;           // EXTERNAL_FLAG_*
    BYTE DailyDownloadOn = 0;
    BYTE CradleContactAlarmOn = 0;
    BYTE CradleContactAlarmState = 0;
    BYTE IRPrintEnabled = 0;
    BYTE IRPrintInterval = 0;         // 7 bits
    BYTE InternalGain = 0;            // gain x 128, signed 8-bit
    BYTE InternalOffset = 0;          // signed 8-bit
    BYTE ExternalGain = 0;
    BYTE ExternalOffset = 0;
    BYTE HumidityGain = 0;
    BYTE HumidityOffset = 0;
    BYTE MemoryCode = 0;              // small logger: 8 = 8000 samples, else 16000
    double TemperatureOffset = 0.0;   // small logger, already what the hundredths pair carries
};

// ---------------------------------------------------------------- status texts

// The text the dispatcher shows on the first try of a command, or nullptr for a code that
// has none (0x1B, CMD_CRADLE_WAKE_UP and codes above CMD_SET_TEST_MODE). Stop names the
// small logger when its status is in small-logger mode. For CMD_SET_TABLE_STRING this is
// the text before the index (see FormatTableStringStatus).
const char* GetCommandStatusText(BYTE code, bool smallLoggerMode = false);

// "Set Table String # 3" for index 3.
std::string FormatTableStringStatus(BYTE index);
