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
