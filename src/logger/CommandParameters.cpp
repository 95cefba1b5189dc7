#include "logger/CommandParameters.h"

using namespace command_codes;

namespace {

// Indexed by command code; nullptr where a command shows no text of its own.
constexpr const char* kStatusTexts[CMD_SET_TEST_MODE + 1] = {
    "Get status",                                    // 0x00
    "Run",                                           // 0x01
    "Setting Sensors & Interval",                    // 0x02
    "Stopping Tarsenix",                             // 0x03
    "Download",                                      // 0x04
    "Setting Celsius",                               // 0x05
    "Setting Fahrenheit",                            // 0x06
    "Setting Comment",                               // 0x07
    "Timer Run",                                     // 0x08
    "Cyclic Run",                                    // 0x09
    "Restores default RH calibration values",        // 0x0A
    "Set RH calibration values",                     // 0x0B
    "Setting Alarm Levels",                          // 0x0C
    "Set Serial Number",                             // 0x0D
    "Set Table String #",                            // 0x0E
    "Cancel Download",                               // 0x0F
    "Timer Cyclic Run",                              // 0x10
    "Set RH calibration values",                     // 0x11
    "Waking up Tarsenix",                            // 0x12
    "Looking for a Cradle",                          // 0x13
    "Setting Cradle Alarm Levels",                   // 0x14
    "Setting Daily Download start time",             // 0x15
    "Setting Cradle's Sensors & Interval",           // 0x16
    "Setting Cradle",                                // 0x17
    "Reset Daily Download",                          // 0x18
    "Set Cradle ID",                                 // 0x19
    "Set Cradle comment",                            // 0x1A
    nullptr,                                         // 0x1B, unused
    nullptr,                                         // 0x1C, cradle wake-up
    "External Sensor Setup",                         // 0x1D
    "Cradle External Sensor Setup",                  // 0x1E
    "Repeater\\Receiver Setup",                      // 0x1F
    "IR print Setup",                                // 0x20
    "Calibrates the internal temperature sensor",    // 0x21
    "Calibrates the external temperature sensor",    // 0x22
    "Set RH calibration values",                     // 0x23
    "Set RH calibration values",                     // 0x24
    "Brisolane Setup",                               // 0x25
    "Set Serial Number",                             // 0x26
    "Set Temperature Offset",                        // 0x27
    "Set Test Mode",                                 // 0x28
};

} // namespace

const char* GetCommandStatusText(BYTE code, bool smallLoggerMode)
{
    if (code > CMD_SET_TEST_MODE)
        return nullptr;
    if (code == CMD_STOP && smallLoggerMode)
        return "Stopping Brisolane";
    return kStatusTexts[code];
}

std::string FormatTableStringStatus(BYTE index)
{
    return std::string(kStatusTexts[CMD_SET_TABLE_STRING]) + " " + std::to_string(index);
}
