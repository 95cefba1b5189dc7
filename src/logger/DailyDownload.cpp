/*
 * Collects the numbered packets of one download into a single byte image and hands it to the
 * sample memory for decoding. Start clears the previous run; the first valid packet then sizes the
 * image from the cradle status, and each later one is copied to the place its number gives. Finish
 * is reached from two sides: from OnPacket when the last packet is intact, or from OnPollTick when
 * packets stop coming or the collection has ended. Whether the image exists is the state they
 * share: without one, Finish decodes and reports nothing.
 */
#include "logger/DailyDownload.h"

#include "core/CommonHelpers.h"
#include "logger/LoggerStatus.h"

#include <algorithm>
#include <string>

namespace {

void TraceError(const std::string& what) { TraceLog("ErrorsInDailyDownload: " + what); }

}  // namespace

// Example for model 3, 8-bit, two channels, 100 samples: 2 x 100 = 200 bytes, and 213 with the
// contact on. Up to model 2 the contact bytes are always counted and both flags are ignored.
std::optional<DWORD> DailyDownloadTotalBytes(BYTE cradleModel, BOOL tenBitSamples, BOOL contactOn, BYTE channels,
                                             DWORD samples)
{
    if (channels < 1 || channels > 3)
        return std::nullopt;
    const DWORD n = samples;
    // Adding 7 rounds up to whole bytes: 100 samples need 13, not 12.
    const DWORD contactBytes = (n + 7) / 8;
    if (cradleModel <= 2)
        return channels * n + contactBytes;
    if (!tenBitSamples)
        return channels * n + (contactOn ? contactBytes : 0);
    return static_cast<DWORD>(CSampleMemory::TenBitImageBytes(channels, n, contactOn));
}

CDailyDownloadCollector::CDailyDownloadCollector(CSampleMemory& memory, IDownloadHost& host) : Memory(memory), Host(host)
{
}

// Packet numbers start at 0. An image of 213 bytes is 2 full packets and 65 bytes more, so the
// last number is 2; 148 bytes fill exactly 2 packets and the last number is 1.
DWORD CDailyDownloadCollector::LastExpectedPacket() const
{
    if (DailyLastPacketBytes != 0)
        return DailyPacketCount;
    return DailyPacketCount > 0 ? DailyPacketCount - 1u : 0u;
}

void CDailyDownloadCollector::Start(const StatusContext& ctx)
{
    ctx.LoggerStatus.SerialNumber = ctx.CradleStatus.SerialNumber;
    // This is the time of the offer, near the last sample; Finish moves it back to the first one.
    Memory.DownloadStartTime = ctx.CradleStatus.CradleModel > 1 ? ctx.CradleStatus.CradleClock : CPreciseTime::GetCurrentTime();
    Started = 1;
    DailyDone = 0;
    DailyEnded = 0;
    DailyDownloadDataArray.reset();
    DailyPacketOk.clear();
    LastPacketNumber = 0xFF;
    AnyIntact = false;
    PacketsSeen = 0;
    // With no earlier count to compare, the first poll tick cannot take the collection for silent.
    PacketsSeenAtLastTick.reset();
}

// With the image gone and DailyEnded set, later packets are skipped and the next tick stops the
// poll without a completion report.
void CDailyDownloadCollector::Fail()
{
    DailyDownloadDataArray.reset();
    DailyEnded = 1;
    Host.ShowDownloadMessage(DOWNLOAD_TEXT_FAILED);
}

void CDailyDownloadCollector::OnPacket(const StatusContext& ctx, DWORD headerSum, std::span<const BYTE> packet)
{
    // Counted before any check, so that even a dropped or damaged packet shows the poll that the
    // sender is still active.
    ++PacketsSeen;
    if (DailyEnded) {
        DailyDownloadDataArray.reset();
        return;
    }
    if (packet.empty()) {
        DailyDownloadDataArray.reset();
        DailyEnded = 1;
        return;
    }
    // The fixed size is what makes the reads of the number, the 74 data bytes and the checksum
    // below stay within the packet.
    if (packet.size() != DAILY_PACKET_BYTES) {
        TraceError("packet of " + std::to_string(packet.size()) + " bytes dropped");
        return;
    }
    const BYTE number = packet[0];
    CradleStatusInfo& cradle = ctx.CradleStatus;
    cradle.CurrentPacketNumber = number;

    if (!DailyDownloadDataArray) {
        // The first packet that arrives (packet 0 or a later one) sizes the download.
        DailyPacketOk.clear();
        if (cradle.NumberOfSamples == 0) {
            DailyEnded = 1;
            return;
        }
        DecodeSensorByte(ctx, cradle.SensorByte, TRUE);
        ctx.LoggerStatus.Interval = cradle.Interval;
        ctx.LoggerStatus.Comment = cradle.Comment;
        const std::optional<DWORD> total =
            DailyDownloadTotalBytes(cradle.CradleModel, cradle.TenBitSamples, cradle.CradleContactOn,
                                    ctx.LoggerStatus.ChannelCount, cradle.NumberOfSamples);
        if (!total || cradle.Interval == 0) {
            Fail();
            return;
        }
        DailyTotalBytes = *total;
        DailyPacketCount = static_cast<WORD>(DailyTotalBytes / DAILY_DATA_BYTES);
        DailyLastPacketBytes = static_cast<WORD>(DailyTotalBytes % DAILY_DATA_BYTES);
        DailyDownloadDataArray.emplace(DailyTotalBytes, BYTE{0});
        DailyPacketOk.assign(LastExpectedPacket() + 1, 0);
        LastPacketNumber = 0xFF;
        AnyIntact = false;
        Host.FetchProgress(FETCH_PROGRESS_OPEN, DailyPacketCount);
    }

    // The number indexes both the intact flags and the image, so it must be checked before either
    // is touched.
    if (number > LastExpectedPacket()) {
        TraceError("packet " + std::to_string(number) + " beyond the download dropped");
        return;
    }
    if (DailyPacketOk[number])
        return;  // a copy of a packet already taken intact

    // The partial packet still carries 74 bytes, but only its useful ones fit: in a 213-byte image
    // packet 2 fills offsets 148 to 212.
    const DWORD useful = number == DailyPacketCount ? DailyLastPacketBytes : DAILY_DATA_BYTES;
    const std::span<const BYTE> data = packet.subspan(1, DAILY_DATA_BYTES);
    // Data is stored before the checksum is known. A damaged packet keeps its flag at 0, so a
    // later copy can still overwrite it.
    std::copy(data.begin(), data.begin() + useful,
              DailyDownloadDataArray->begin() + static_cast<std::ptrdiff_t>(number) * DAILY_DATA_BYTES);
    // The sum covers the padding too, hence all 74 bytes. With header sum 0x163, number 2 and data
    // all zero it is 0x165, and the checksum byte must be 0x65.
    DWORD sum = headerSum + number;
    for (BYTE b : data)
        sum += b;
    const bool intact = static_cast<BYTE>(sum & 0xFF) == packet.back();
    if (intact) {
        DailyPacketOk[number] = 1;
        // AnyIntact is needed because the starting value 0xFF is above every real number.
        if (!AnyIntact || number > LastPacketNumber)
            LastPacketNumber = number;
        AnyIntact = true;
    } else {
        TraceError("checksum of packet " + std::to_string(number));
    }
    Host.FetchProgress(FETCH_PROGRESS_STEP, LastPacketNumber);

    // A damaged packet may carry a damaged number: only an intact last packet ends the
    // collection early; otherwise the poll does.
    if (intact && number == LastExpectedPacket())
        Finish(ctx);
}

void CDailyDownloadCollector::Finish(const StatusContext& ctx)
{
    if (!DailyDownloadDataArray)
        return;
    DailyDone = 1;
    DailyEnded = 1;
    CradleStatusInfo& cradle = ctx.CradleStatus;
    const DWORD n = cradle.NumberOfSamples;
    // The first sample lies n - 1 intervals before the last: 100 samples at an interval of 60 go
    // back 5940. The cast makes the product 64 bits wide.
    Memory.DownloadStartTime -= SecondsSpan(static_cast<std::int64_t>(ctx.LoggerStatus.Interval) * (n > 0 ? n - 1 : 0));
    Memory.AllocateChannels(ctx, TRUE);
    const PacketIntegrity integrity{DailyPacketOk, DAILY_DATA_BYTES};
    if (cradle.TenBitSamples)
        Memory.Decode10BitMemory(ctx, *DailyDownloadDataArray, TRUE, integrity);
    else
        Memory.Decode8BitMemory(ctx, *DailyDownloadDataArray, TRUE, integrity);
    cradle.NumberOfSamples = 0;
    Host.FetchProgress(FETCH_PROGRESS_CLOSE, 0);
    DailyDownloadDataArray.reset();
    Host.DownloadComplete(DOWNLOAD_KIND_DAILY, Memory.CountGapSamples());
}

void CDailyDownloadCollector::OnPollTick(const StatusContext& ctx)
{
    // Until a cradle has offered a daily download there is no collection to watch.
    if (!Started)
        return;
    if (DailyDone) {
        Host.StopDailyPoll();
        return;
    }
    // Silence means no new packet between two ticks: counts of 5 and 5 end the collection, 5 and 6
    // let it go on.
    const bool silent = PacketsSeenAtLastTick && *PacketsSeenAtLastTick == PacketsSeen;
    if (silent || DailyEnded) {
        Host.StopDailyPoll();
        Host.FetchProgress(FETCH_PROGRESS_CLOSE, 0);
        // Decodes a partly filled image; after a failure there is none and this does nothing,
        // which is why DailyEnded is set again below.
        Finish(ctx);
        Host.ResetReceiver();
        DailyDownloadDataArray.reset();
        DailyEnded = 1;
        return;
    }
    PacketsSeenAtLastTick = PacketsSeen;
}
