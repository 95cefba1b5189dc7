#pragma once
// The tests' way into the protocol engine's parts. The program reaches the engine through
// its operations and const accessors only; a test that needs a state no device could put
// the engine in quickly (a ring that wraps at a given place, a parse held off, a found flag
// without a search) sets it here, on the part that owns it.
#include "logger/Tarsenix.h"

class CEngineInternals {
public:
    static CFrameParser& Parser(CTarsenix& engine) { return engine.Parser; }
    static CReceiveRing& Ring(CTarsenix& engine) { return engine.Parser.Ring(); }
    // Every byte the ring stores, read or not.
    static const std::array<BYTE, RECEIVE_RING_SIZE>& RingBytes(CTarsenix& engine)
    {
        return engine.Parser.Ring().Bytes;
    }
    static CStatusRecords& Records(CTarsenix& engine) { return engine.Records; }
    static CSerialPort& Port(CTarsenix& engine) { return engine.Port; }
    static CEngineWindow& Window(CTarsenix& engine) { return engine.Window; }
    static CDeviceDetection& Detection(CTarsenix& engine) { return engine.Detection; }
    static CModemLink& Modem(CTarsenix& engine) { return engine.Modem; }
    static CSampleMemory& Memory(CTarsenix& engine) { return engine.Memory; }
    static CDailyDownloadCollector& Daily(CTarsenix& engine) { return engine.Daily; }
    static CCradleLogs& Logs(CTarsenix& engine) { return engine.Logs; }
    static CSensorCalibration& CalibrationStore(CTarsenix& engine) { return engine.CalibrationStore; }
    static CSensorsDefinition& SensorStore(CTarsenix& engine) { return engine.SensorStore; }
    static void SetCandidatePorts(CTarsenix& engine, std::vector<DWORD> ports)
    {
        engine.Detection.Candidates = std::move(ports);
    }
    static std::array<BYTE, 256>& ExcludedPorts(CTarsenix& engine) { return engine.Detection.Excluded; }
    static std::array<BYTE, 256>& ListedPorts(CTarsenix& engine) { return engine.Detection.Listed; }
    static void SetModemConnected(CTarsenix& engine, BYTE connected) { engine.Modem.LineUp = connected; }
    static void SetModemState(CTarsenix& engine, ModemStep state) { engine.Modem.State = state; }
    // The timer's flag alone, as if it were armed (or not).
    static void SetTimerRunning(CTarsenix& engine, UINT id, bool running)
    {
        const int index = CEngineWindow::IndexOf(id);
        if (index >= 0)
            engine.Window.RunningFlags[static_cast<std::size_t>(index)] = running;
    }
    // The download-complete event the engine would send now, its channels taken out of the
    // sample memory.
    static DownloadCompleteInfo DownloadComplete(CTarsenix& engine, WPARAM kind, DWORD gapSamples)
    {
        return engine.MakeDownloadComplete(kind, gapSamples);
    }
    // The decoders' context over the engine's records.
    static StatusContext Context(CTarsenix& engine) { return engine.MakeStatusContext(); }
    static CCommandDispatcher& Dispatcher(CTarsenix& engine) { return engine.Dispatcher; }
    static std::vector<CommandParametersStruct>& Queue(CTarsenix& engine) { return engine.Dispatcher.Queue; }
    static CommandParametersStruct& CurrentCommand(CTarsenix& engine) { return engine.Dispatcher.Current; }
    static void SetLastSentCommandCode(CTarsenix& engine, BYTE code) { engine.Dispatcher.LastSentCode = code; }
    static CStatusLine& Lines(CTarsenix& engine) { return engine.Lines; }
    static void ClearStatusBar(CTarsenix& engine) { engine.Lines.BarLine.clear(); }
    // Holds the parse off (as a handler running inside it does) or lets it go.
    static void SetParsing(CTarsenix& engine, bool parsing) { engine.Parser.ParseRunning = parsing; }
    // The parser waits in that state for that many bytes.
    static void SetReceiveState(CTarsenix& engine, ReceiveStep state, WORD bytes)
    {
        engine.Parser.Expect(state, bytes);
    }
    // Places bytes in the ring: `stale` after the unread ones (bytes the ring held from
    // earlier, never written now), then `unread` from position `start` on.
    static void PlaceInRing(CTarsenix& engine, int start, const std::vector<BYTE>& unread,
                            const std::vector<BYTE>& stale = {})
    {
        CReceiveRing& ring = engine.Parser.Ring();
        const int end = static_cast<int>((start + unread.size()) % RECEIVE_RING_SIZE);
        ring.EmptyAt(end);
        ring.Write(stale);
        ring.EmptyAt(start);
        ring.Write(unread);
    }
};
