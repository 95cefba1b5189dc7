#pragma once
// Fixture of the status decoders and the sample conversions: the engine's records and
// flags as plain members, the settings and the user-sensor store in a fresh program
// folder, and a host that records what the decoders set off. Bodies are built field by
// field into vectors of exactly the frame's size, so that a read past the end shows up
// under the address sanitizer.
#include "logger/CradleStatus.h"
#include "logger/LoggerStatus.h"
#include "logger/SampleConversion.h"
#include "logger/StatusContext.h"
#include "sim/SimFrames.h"
#include "storage/SensorsDefinition.h"
#include "storage/Settings.h"
#include "storage/StoreTestFolder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

class RecordingStatusHost : public IStatusDecodeHost {
public:
    void OnLoggerStatusDecoded() override { ++SerialChanges; }
    void OnRealTimeReading() override { ++RealTimeReadings; }
    CTarsenixSensorsCalibrationInfo GetLoggerCalibration(DWORD serialNumber) override
    {
        CalibrationRequests.push_back(serialNumber);
        auto found = Calibrations.find(serialNumber);
        if (found != Calibrations.end())
            return found->second;
        return CTarsenixSensorsCalibrationInfo(static_cast<int>(serialNumber));
    }
    void WriteCradleLog(short cradleId, const std::string& text) override { CradleLogLines.emplace_back(cradleId, text); }
    void StopCradleLogging() override { ++CradleLogStops; }
    void StartDailyDownloadPoll() override { ++DailyPolls; }

    int SerialChanges = 0;
    int RealTimeReadings = 0;
    int CradleLogStops = 0;
    int DailyPolls = 0;
    std::vector<DWORD> CalibrationRequests;
    std::vector<std::pair<short, std::string>> CradleLogLines;
    std::map<DWORD, CTarsenixSensorsCalibrationInfo> Calibrations;
};

class StatusFixture : public CStoreFolderTest {
protected:
    void SetUp() override
    {
        CStoreFolderTest::SetUp();
        Settings = std::make_unique<CSettings>();
        Sensors = std::make_unique<CSensorsDefinition>();
    }

    StatusContext Ctx()
    {
        return StatusContext{Logger,     Cradle,     Wireless,       ReceiverFound,   BrisolaneFound,
                             NoDailyData, Calibration, BrisolaneTable, BrisolaneMemory, BrisolaneSerial,
                             Settings.get(), Sensors.get(), Host};
    }

    // A user-defined sensor in slot with that gain and offset (and the logger's scale).
    void AddUserSensor(int slot, const std::string& name, double gain, double offset, double scale = 0.0)
    {
        Sensors->Used[slot] = 1;
        DefinedSensorStruct& s = Sensors->Sensors[slot];
        s.Name = name;
        s.Gain = gain;
        s.Offset = offset;
        s.OffsetCopy = offset;
        s.Scale = scale;
    }

    LoggerStatusInfo Logger;
    CradleStatusInfo Cradle;
    WirelessUnitStatusInfo Wireless;
    BYTE ReceiverFound = 0;
    BYTE BrisolaneFound = 0;
    BYTE NoDailyData = 0;
    CTarsenixSensorsCalibrationInfo Calibration;
    BrisolaneBreakpointTable BrisolaneTable = BrisolaneFirstTable();
    WORD BrisolaneMemory = 0;
    std::string BrisolaneSerial;
    std::unique_ptr<CSettings> Settings;
    std::unique_ptr<CSensorsDefinition> Sensors;
    RecordingStatusHost Host;
};

// Body builder: a frame of a fixed size, filled field by field (big-endian numbers).
class Body {
public:
    explicit Body(std::size_t size, BYTE fill = 0) : Bytes(size, fill) {}
    Body& Set(std::size_t at, BYTE v)
    {
        Bytes.at(at) = v;
        return *this;
    }
    Body& Word(std::size_t at, unsigned v)
    {
        SimPutWord(Bytes, at, static_cast<WORD>(v));
        return *this;
    }
    Body& Triple(std::size_t at, unsigned long v)
    {
        SimPut24(Bytes, at, static_cast<DWORD>(v));
        return *this;
    }
    Body& Dword(std::size_t at, unsigned long v)
    {
        SimPutDword(Bytes, at, static_cast<DWORD>(v));
        return *this;
    }
    // Text cut or padded with blanks to width.
    Body& Text(std::size_t at, const std::string& text, std::size_t width)
    {
        SimPutText(Bytes, at, text, width);
        return *this;
    }
    Body& Put(std::size_t at, std::initializer_list<BYTE> bytes)
    {
        for (BYTE b : bytes)
            Set(at++, b);
        return *this;
    }
    std::vector<BYTE> Cut(std::size_t size) const { return std::vector<BYTE>(Bytes.begin(), Bytes.begin() + size); }
    std::span<const BYTE> Span() const { return Bytes; }

    std::vector<BYTE> Bytes;
};

// A 58-byte external-sensor definition block (icon, base type and raw range left 0).
inline Body DefinitionBlock(const std::string& name, const std::string& unit, BYTE flags, unsigned long offsetMagnitude,
                            unsigned scaleMagnitude, const std::string& openText = "", const std::string& closeText = "")
{
    SimExternalSensor sensor;
    sensor.Name = name;
    sensor.Unit = unit;
    sensor.Flags = flags;
    sensor.OffsetDigits = static_cast<DWORD>(offsetMagnitude);
    sensor.ScaleDigits = static_cast<WORD>(scaleMagnitude);
    sensor.OpenText = openText;
    sensor.CloseText = closeText;
    Body b(EXTERNAL_SENSOR_BLOCK_SIZE);
    b.Bytes = sensor.Block();
    return b;
}
