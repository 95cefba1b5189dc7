#include "sim/ParserFeed.h"

#include "logger/LoggerStatus.h"
#include "sim/EngineInternals.h"
#include "sim/FeedEngine.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The download, daily-download and small-logger packets.
std::vector<FeedPacketForm> PacketForms(bool relayed)
{
    return {
        {{0xEB, 0x93}, relayed ? 2u + 75u + 1u : 2u + 256u + 1u, 0xEBu + 0x93u},
        {{0xBE, 0xA5}, 1u + 74u + 1u, 0xBEu + 0xA5u},
        {{0xE5, 0xA5, 0x6B}, 1u + 240u + 1u, 0x154u},
    };
}

}  // namespace

void FeedParser(const BYTE* data, std::size_t size)
{
    if (size == 0)
        return;
    CFeedEngine feed;
    CTarsenix& engine = *feed.Engine;

    const BYTE mode = data[0];
    CStatusRecords& records = CEngineInternals::Records(engine);
    records.Found().Tarsenix = (mode & 1) ? 1 : 0;
    records.Found().WirelessUnit = (mode & 32) ? 1 : 0;
    records.Found().Cradle = (mode & 2) ? 1 : 0;
    records.Found().Brisolane = (mode & 4) ? 1 : 0;
    records.Found().Receiver = (mode & 8) ? 1 : 0;
    records.Logger().FirmwareVersion = (mode & 16) ? 10.0 : 5.0;

    if (!feed.OpenLine())
        return;

    std::size_t pos = 1;
    std::uint64_t settleMs = 100;
    if ((mode & 64) && size >= 4) {
        // Three more bytes put a download in progress: the logger's sensor byte and sample
        // count as its status would leave them, and what runs (a logger download, a daily
        // download announced by a cradle of a model and sample form, CSV logging).
        const BYTE sensors = data[1];
        const DWORD samples = 1u + data[2] * 3u;
        const BYTE what = data[3];
        pos = 4;
        DecodeSensorByte(CEngineInternals::Context(engine), sensors, FALSE);
        records.Logger().Interval = 60;
        records.Logger().NumberOfSamples = samples;
        records.Logger().ShortSampleCount = static_cast<WORD>(samples);
        if (what & 1)
            engine.BeginDownload();
        if (what & 2) {
            CradleStatusInfo& cradle = records.Cradle();
            cradle.CradleModel = static_cast<BYTE>(std::min((what >> 2) & 7, 4));
            cradle.TenBitSamples = (what & 0x20) ? 1 : 0;
            cradle.CradleContactOn = (what & 0x40) ? 1 : 0;
            cradle.SensorByte = sensors;
            cradle.Interval = 60;
            cradle.NumberOfSamples = samples;
            engine.StartDailyDownloadPoll();
        }
        feed.Settings.SummaryLogEnabled = (what & 0x80) ? 1 : 0;
        // Long enough for the download watchdog and the daily-download poll to end what
        // is left.
        if (what & 3)
            settleMs = 9000;
    }
    std::vector<BYTE> line(data + pos, data + size);
    if (mode & 128)
        SealPackets(line, PacketForms(engine.ReceiverFound() != 0));

    feed.ReceiveInPieces(line);
    feed.Clock.Advance(settleMs);
}
