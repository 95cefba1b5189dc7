#pragma once
// What the logger-operation tests of both layers share: the logger they download from and
// the codes of the engine's queue.
#include "logger/Tarsenix.h"
#include "platform/VirtualClock.h"
#include "sim/SimLogger.h"

#include <memory>
#include <vector>

// A logger of that firmware with eight temperatures in memory, the last one an hour ago.
inline std::shared_ptr<CSimLogger> MakeEightTemperatureLogger(CVirtualClock& clock, double firmware)
{
    auto logger = std::make_shared<CSimLogger>(firmware);
    logger->SetClock(&clock);
    SimLoggerState& state = logger->State();
    state.SensorByte = 0x02;
    state.Samples.Temperature = {100, 110, 120, 130, 140, 150, 160, 170};
    state.Interval = 60;
    state.LastSampleTime = SimDateTime{2026, 1, 5, 11, 0, 0};
    return logger;
}

// The codes of the queued commands.
inline std::vector<BYTE> QueuedCodesOf(const CTarsenix& engine)
{
    std::vector<BYTE> codes;
    for (const CommandParametersStruct& record : engine.CommandQueue())
        codes.push_back(record.CommandCode);
    return codes;
}
