#pragma once
// The status records a decoder reads, standing alone, for the benchmarks that convert and
// decode samples without an engine.
#include "logger/SampleConversion.h"
#include "logger/StatusContext.h"

#include <string>

struct BenchStatusRecords {
    LoggerStatusInfo Logger;
    CradleStatusInfo Cradle;
    WirelessUnitStatusInfo Wireless;
    BYTE ReceiverFound = 0;
    BYTE BrisolaneFound = 0;
    BYTE NoDailyData = 0;
    CTarsenixSensorsCalibrationInfo Calibration;
    BrisolaneBreakpointTable Table = BrisolaneSecondTable();
    WORD MemorySize = 16000;
    std::string SerialText;
    IStatusDecodeHost Host;

    StatusContext Ctx()
    {
        return StatusContext{Logger,     Cradle, Wireless,   ReceiverFound, BrisolaneFound, NoDailyData, Calibration,
                             Table,      MemorySize, SerialText, nullptr, nullptr, Host};
    }
};
