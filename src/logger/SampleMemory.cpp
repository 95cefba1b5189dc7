/*
 * Collects a logger's memory from numbered download packets and decodes it into one time and value
 * series per channel. Each device family has its own packet handler, but all follow one path:
 * packet 0 sizes and allocates the buffer, later packets are checked and copied in, and the last
 * one allocates the channels, decodes and tells the host. Shared flags steer this: DownloadAborted
 * or DownloadDone makes the handlers ignore packets, and DownloadIdle stops the watchdog.
 * BeginDownload must run before the first packet, and GetChannelInfo hands the finished series out
 * once.
 */
#include "logger/SampleMemory.h"

#include "core/CommonHelpers.h"
#include "logger/BrisolaneMemory.h"
#include "logger/SampleConversion.h"
#include "logger/StatusBytes.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "storage/SensorTypes.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

// The sum is kept in 32 bits; the packet handlers compare only its low byte.
DWORD SumOf(std::span<const BYTE> bytes)
{
    DWORD sum = 0;
    for (BYTE b : bytes)
        sum += b;
    return sum;
}

// Rounds up, so a partly filled last packet or group counts: 81 by 80 is 2, and 0 stays 0.
DWORD CeilDiv(DWORD a, DWORD b) { return b == 0 ? 0 : (a + b - 1) / b; }

// A monotonic clock, so that setting the system time neither triggers nor delays the watchdog.
std::uint64_t NowMs() { return Clock().MonotonicMs(); }

// A time cut to its whole second.
CPreciseTime WholeSecond(const CPreciseTime& t)
{
    // The remainder of a negative number is negative in C++, so this step alone moves towards
    // zero. The correction below turns it into a floor: -1.5 s first becomes -1 s and then -2 s.
    std::int64_t ticks = t.Ticks - t.Ticks % PRECISE_TICKS_PER_SECOND;
    if (t.Ticks < 0 && t.Ticks % PRECISE_TICKS_PER_SECOND != 0)
        ticks -= PRECISE_TICKS_PER_SECOND;
    return CPreciseTime::FromTicks(ticks, t.Status);
}

void TraceArraySize(DWORD size)
{
    // The text takes 21 characters and a 64-bit number at most 20 digits, so 48 bytes hold the
    // line and its terminator.
    char line[48];
    std::snprintf(line, sizeof line, "FetchDataArraySize = %lu", static_cast<unsigned long>(size));
    TraceLog(line);
}

// Where each logged input lands: its channel and the sensor type its raw values convert
// with. Channels follow the status: temperature first, then humidity, then the external
// input.
struct InputLayout {
    // -1 marks an input that is not logged; Append and AddGap ignore that channel number.
    int Temperature = -1;
    int Humidity = -1;
    int External = -1;
    int Count = 0;
};

// Channels are numbered without holes: with temperature off and the other two on, humidity is 0,
// external is 1 and Count is 2. The decoders refuse a status whose ChannelCount differs from
// Count.
InputLayout LayoutOf(const LoggerStatusInfo& s)
{
    InputLayout l;
    if (s.TemperatureOn)
        l.Temperature = l.Count++;
    if (s.HumidityOn)
        l.Humidity = l.Count++;
    if (s.ExternalOn && s.ExternalSensorType != 0)
        l.External = l.Count++;
    return l;
}

}  // namespace

// Takes 64 bits because an interval multiplied by a sample count can pass 32 bits; callers widen
// before they multiply.
CPreciseTimeSpan SecondsSpan(std::int64_t seconds) { return CPreciseTimeSpan(seconds * PRECISE_TICKS_PER_SECOND); }

void IDownloadHost::ShowDownloadMessage(const std::string& text) { ShowMessage(text, MSG_TYPE_OK); }

// Keeps a reference to the host, which therefore has to outlive this object.
CSampleMemory::CSampleMemory(IDownloadHost& host) : Host(host) {}

// ---------------------------------------------------------------- life cycle

void CSampleMemory::BeginDownload()
{
    // Starts the silence measurement now, or the first watchdog tick would measure from the
    // previous download.
    LastDataTimeMs = NowMs();
    DownloadDone = 0;
    DownloadCancelled = 0;
    if (DownloadIdle && FetchBuffer)
        FetchBuffer.reset();
    DownloadAborted = 0;
    // Lets the watchdog work again; until this is cleared, OnWatchdogTick returns at once.
    DownloadIdle = 0;
}

// Only stops the handlers from taking packets. LastDataTimeMs then no longer moves, so the
// watchdog later does the cleaning up and, as DownloadDone is still 0, shows the failure message.
void CSampleMemory::CancelDownload() { DownloadAborted = 1; }

// Setting DownloadDone as well makes the watchdog clean up without a failure message.
void CSampleMemory::CancelByUser()
{
    DownloadAborted = 1;
    DownloadDone = 1;
    DownloadCancelled = 1;
}

// Drops collected bytes but leaves DownloadAborted and DownloadIdle as they are; BeginDownload is
// what clears those.
void CSampleMemory::ResetForDetection()
{
    DownloadDone = 0;
    FetchBuffer.reset();
}

void CSampleMemory::OnWatchdogTick()
{
    if (DownloadIdle)
        return;
    const std::uint64_t now = NowMs();
    // The times are unsigned, so without the test a later LastDataTimeMs would wrap into a huge
    // silence.
    const std::uint64_t silent = now > LastDataTimeMs ? now - LastDataTimeMs : 0;
    // Whole seconds are compared, so the download ends only once the silence reaches the limit
    // plus one full second.
    if (silent / 1000 <= DOWNLOAD_SILENCE_LIMIT_SECONDS)
        return;
    // Read before DownloadDone is set below, since it decides whether the user sees a message.
    const BYTE wasDone = DownloadDone;
    Host.StopWatchdog();
    Host.FetchProgress(FETCH_PROGRESS_CLOSE, 0);
    Host.ResetReceiver();
    DownloadDone = 1;
    FetchBuffer.reset();
    // Set ahead of the message, so a tick arriving while it is shown does nothing.
    DownloadIdle = 1;
    if (!wasDone)
        Host.ShowDownloadMessage(DOWNLOAD_TEXT_FAILED);
}

// Ends a download whose status values cannot size a buffer. The state is settled before the host
// is called, so packets or ticks arriving during the message are ignored.
void CSampleMemory::FailDownload()
{
    FetchBuffer.reset();
    PacketOk.clear();
    DownloadAborted = 1;
    DownloadDone = 1;
    DownloadIdle = 1;
    Host.FetchProgress(FETCH_PROGRESS_CLOSE, 0);
    Host.ShowDownloadMessage(DOWNLOAD_TEXT_FAILED);
}

// Common ending that shows nothing and leaves the progress display to its callers. The decoded
// channels are kept.
void CSampleMemory::EndDownload()
{
    FetchBuffer.reset();
    PacketOk.clear();
    // Stray packets after the end are skipped until the next Download.
    DownloadDone = 1;
    DownloadIdle = 1;
}

// ---------------------------------------------------------------- firmware 10.0 and later

void CSampleMemory::OnDownloadPacket(const StatusContext& ctx, std::span<const BYTE> packet)
{
    if (DownloadAborted || DownloadDone)
        return;  // the parser has consumed the packet whole
    // Room for the two number bytes and the checksum; the exact length is checked once DataLength
    // is known.
    if (packet.size() < 3)
        return;
    // High byte first: 0x01 0x2C is packet 300.
    const WORD number = static_cast<WORD>((packet[0] << 8) | packet[1]);
    const LoggerStatusInfo& s = ctx.LoggerStatus;

    if (number == 0) {
        // Packet 0 discards whatever an earlier attempt had collected, so a repeated start begins
        // afresh.
        FetchBuffer.reset();
        PacketOk.clear();
        const DWORD n = s.NumberOfSamples;
        if (n == 0)
            return;  // nothing to collect: later packets find no buffer
        // These values size the image and place the samples in time; zero or more than three
        // channels could not be decoded.
        if (s.ChannelCount < 1 || s.ChannelCount > 3 || s.Interval == 0) {
            FailDownload();
            return;
        }
        DataLength = ctx.ReceiverFound ? RELAYED_DOWNLOAD_DATA_BYTES : DOWNLOAD_DATA_BYTES;
        FetchDataArraySize = static_cast<DWORD>(TenBitImageBytes(s.ChannelCount, n, FALSE));
        PacketTotal = CeilDiv(FetchDataArraySize, DataLength);
        // Sized in whole packets rather than image bytes, so the last packet can be copied in full
        // with its padding.
        FetchBuffer.emplace(static_cast<std::size_t>(PacketTotal) * DataLength, BYTE{0});
        PacketOk.assign(PacketTotal, 0);
        // Incremented before the comparison, so packet 0 meets a counter of 0.
        PacketCounter = -1;
        Host.FetchProgress(FETCH_PROGRESS_OPEN, static_cast<LPARAM>(PacketTotal));
    }
    if (!FetchBuffer)
        return;  // no download is being collected: ignored
    // Number, data and checksum. A dropped packet does not advance the counter, so unless it is
    // sent again the next one is found out of order.
    if (packet.size() != 2 + static_cast<std::size_t>(DataLength) + 1) {
        TraceLog("Download packet of a wrong length dropped");
        return;
    }

    // Any packet of the right length proves the device is still sending, even if it is rejected
    // below.
    LastDataTimeMs = NowMs();
    ++PacketCounter;
    if (PacketCounter != number || number >= PacketTotal) {
        DownloadAborted = 1;  // out of order: the watchdog ends the download
        return;
    }

    const std::span<const BYTE> data = packet.subspan(2, DataLength);
    std::copy(data.begin(), data.end(), FetchBuffer->begin() + static_cast<std::ptrdiff_t>(number) * DataLength);
    // The sum covers the preset, both number bytes and all data bytes; its low byte must equal the
    // last byte of the packet.
    const DWORD sum = DOWNLOAD_CHECKSUM_PRESET + packet[0] + packet[1] + SumOf(data);
    const bool good = static_cast<BYTE>(sum & 0xFF) == packet.back();
    // A damaged packet does not stop the download: its bytes stay in the buffer, and this mark
    // makes the decoder record the samples they touch as gaps.
    PacketOk[number] = good ? 1 : 0;
    if (good)
        Host.FetchProgress(FETCH_PROGRESS_STEP, number);
    else
        TraceLog(DOWNLOAD_TEXT_INVALID_CHECKSUM);  // its samples become a gap

    // Packets are accepted strictly in order, so reaching the last number means that all have
    // arrived.
    if (static_cast<DWORD>(number) + 1 != PacketTotal)
        return;

    const DWORD n = s.NumberOfSamples;
    // The status gives the time of the last sample, so the first lies n - 1 intervals earlier: 100
    // samples at 60 s start 5940 s before it.
    DownloadStartTime = s.LastSampleTime - SecondsSpan(static_cast<std::int64_t>(s.Interval) * (n > 0 ? n - 1 : 0));
    // Has to precede decoding, because Append drops values for channels without vectors.
    AllocateChannels(ctx, FALSE);
    const PacketIntegrity integrity{PacketOk, DataLength};
    Decode10BitMemory(ctx, *FetchBuffer, FALSE, integrity);
    Host.FetchProgress(FETCH_PROGRESS_CLOSE, 0);
    TraceArraySize(FetchDataArraySize);
    // Releases the buffer and marks the download finished before the host is told; CountGapSamples
    // needs only the channels.
    EndDownload();
    // The samples of a packet whose checksum failed are gaps: the user is told how many.
    Host.DownloadComplete(DOWNLOAD_KIND_LOGGER, CountGapSamples());
}

// ---------------------------------------------------------------- firmware below 10.0

void CSampleMemory::OnDownloadPacketLegacy(const StatusContext& ctx, DWORD startSum, std::span<const BYTE> packet,
                                           BOOL wirelessUnitFound)
{
    if (DownloadAborted || DownloadDone)
        return;
    if (packet.size() < 2)
        return;
    const BYTE number = packet[0];
    // Not const: packet 0 writes the sample count back into the status below.
    LoggerStatusInfo& s = ctx.LoggerStatus;

    if (number == 0) {
        FetchBuffer.reset();
        PacketOk.clear();
        const DWORD n = s.ShortSampleCount;
        if (n < 1)
            return;
        if (s.ChannelCount < 1 || s.ChannelCount > 3 || s.Interval == 0) {
            FailDownload();
            return;
        }
        DataLength = ctx.ReceiverFound ? RELAYED_DOWNLOAD_DATA_BYTES : DOWNLOAD_DATA_BYTES;
        FetchDataArraySize = s.ChannelCount * n;
        s.NumberOfSamples = n;
        // With an image of 1000 bytes and a DataLength of 64 there would be 15 full packets, 40
        // bytes left over and 16 packets in all.
        FullPackets = FetchDataArraySize / DataLength;
        LastPacketLength = FetchDataArraySize % DataLength;
        PacketTotal = FullPackets + (LastPacketLength != 0 ? 1 : 0);
        // Exactly the image size, unlike the newer form, so the last packet must not be copied
        // whole.
        FetchBuffer.emplace(FetchDataArraySize, BYTE{0});
        // Kept from packet 0, so that a status arriving during the download cannot shift the start
        // time worked out at the end.
        KeptLastSampleTime = s.LastSampleTime;
        KeptSampleCount = n;
        PacketCounter = -1;
        Host.FetchProgress(FETCH_PROGRESS_OPEN, static_cast<LPARAM>(FullPackets));
    }
    if (!FetchBuffer)
        return;  // packet 0 never came: ignored, the watchdog ends the download
    if (packet.size() != 1 + static_cast<std::size_t>(DataLength) + 1) {
        TraceLog("Download packet of a wrong length dropped");
        return;
    }

    LastDataTimeMs = NowMs();
    ++PacketCounter;
    // One-byte packet numbers: the counter's low byte must match; the data go where the
    // counter says.
    const DWORD index = static_cast<DWORD>(PacketCounter);
    // The handler for newer firmware leaves such a download to the watchdog alone; here the logger
    // is also told to stop.
    if (static_cast<BYTE>(index & 0xFF) != number || index >= PacketTotal) {
        DownloadAborted = 1;
        Host.CancelInLogger();
        return;
    }

    const std::span<const BYTE> data = packet.subspan(1, DataLength);
    // The last packet is sent at full length, but only its first LastPacketLength bytes belong to
    // the image. The checksum still covers the padding.
    const DWORD useful = index == FullPackets ? LastPacketLength : DataLength;
    std::copy(data.begin(), data.begin() + useful, FetchBuffer->begin() + static_cast<std::ptrdiff_t>(index) * DataLength);
    const DWORD sum = startSum + number + SumOf(data);
    // With a wireless unit whose firmware version is 0 or less, a mismatching checksum is ignored
    // and the data are used as received.
    const bool bypass = wirelessUnitFound && ctx.WirelessStatus.FirmwareVersion <= 0.0;
    if (static_cast<BYTE>(sum & 0xFF) != packet.back() && !bypass) {
        TraceLog(DOWNLOAD_TEXT_INVALID_CHECKSUM);
        // One bad packet ends the whole download here, where the newer form would record a gap.
        DownloadAborted = 1;
        Host.CancelInLogger();
        return;
    }

    // The display was opened with FullPackets as its end. With a remainder the last packet's
    // number equals FullPackets; without one, number + 1 is needed to get there.
    Host.FetchProgress(FETCH_PROGRESS_STEP, LastPacketLength == 0 ? number + 1 : number);
    // With a remainder the last index is FullPackets, otherwise FullPackets - 1.
    const bool last = index == FullPackets || (LastPacketLength == 0 && index + 1 == FullPackets);
    if (!last)
        return;

    // The last sample time is cut to a whole second first, so all sample times fall on whole
    // seconds. The count is at least 1, as packet 0 returned early otherwise.
    DownloadStartTime = WholeSecond(KeptLastSampleTime) -
                        SecondsSpan(static_cast<std::int64_t>(s.Interval) * (KeptSampleCount - 1));
    AllocateChannels(ctx, FALSE);
    Decode8BitMemory(ctx, *FetchBuffer, FALSE);
    Host.FetchProgress(FETCH_PROGRESS_CLOSE, 0);
    TraceArraySize(FetchDataArraySize);
    EndDownload();
    Host.DownloadComplete(DOWNLOAD_KIND_LOGGER, 0);   // a bad packet cancels: no gap of that kind
}

// ---------------------------------------------------------------- small logger

void CSampleMemory::OnBrisolaneDownloadPacket(const StatusContext& ctx, std::span<const BYTE> packet)
{
    if (DownloadAborted || DownloadDone)
        return;
    if (packet.size() < 2)
        return;
    const BYTE number = packet[0];
    const LoggerStatusInfo& s = ctx.LoggerStatus;

    // The download ends on a corrupted memory: the message, nothing handed on.
    auto abortCorrupted = [&] {
        // Must be read before EndDownload releases the buffer; it tells whether a progress display
        // was opened and has to be closed.
        const bool open = FetchBuffer.has_value();
        ClearChannels();
        DownloadAborted = 1;
        EndDownload();
        if (open)
            Host.FetchProgress(FETCH_PROGRESS_CLOSE, 0);
        Host.ShowDownloadMessage(DOWNLOAD_TEXT_CORRUPTED);
    };

    if (number == 0) {
        FetchBuffer.reset();
        const DWORD n = s.NumberOfSamples;
        // Unlike in the other two handlers, an empty memory is reported here as corrupted.
        if (n == 0) {
            abortCorrupted();
            return;
        }
        if (s.ChannelCount < 1 || s.Interval == 0) {
            FailDownload();
            return;
        }
        const bool current = s.FirmwareVersion >= 2.0;
        DataLength = current ? BRISOLANE_DATA_BYTES : BRISOLANE_OLD_DATA_BYTES;
        // Newer firmware sends 80 samples per packet, so 200 samples take 3 packets. Older
        // firmware packs four samples into nine bytes: 100 samples are 25 groups or 225 bytes,
        // which are then divided into packets.
        PacketTotal = current ? CeilDiv(n, 80) : CeilDiv(CeilDiv(n, 4) * 9, BRISOLANE_OLD_DATA_BYTES);
        FetchDataArraySize = PacketTotal * DataLength;
        FetchBuffer.emplace(FetchDataArraySize, BYTE{0});
        PacketCounter = -1;
        // Steps report the packet number counted from 0, so the display ends at PacketTotal - 1.
        Host.FetchProgress(FETCH_PROGRESS_OPEN, static_cast<LPARAM>(PacketTotal) - 1);
    }
    // A later packet without a buffer ends the download here, while the other handlers just ignore
    // it.
    if (!FetchBuffer) {
        abortCorrupted();
        return;
    }
    if (packet.size() != 1 + static_cast<std::size_t>(DataLength) + 1) {
        TraceLog("Download packet of a wrong length dropped");
        return;
    }

    LastDataTimeMs = NowMs();
    ++PacketCounter;
    const DWORD index = static_cast<DWORD>(PacketCounter);
    if (static_cast<BYTE>(index & 0xFF) != number || index >= PacketTotal) {
        DownloadAborted = 1;  // out of order: the watchdog ends the download
        return;
    }

    const std::span<const BYTE> data = packet.subspan(1, DataLength);
    std::copy(data.begin(), data.end(), FetchBuffer->begin() + static_cast<std::ptrdiff_t>(index) * DataLength);
    const DWORD sum = BRISOLANE_CHECKSUM_PRESET + number + SumOf(data);
    // The bytes are already copied at this point, but the buffer is thrown away with the rest.
    if (static_cast<BYTE>(sum & 0xFF) != packet.back()) {
        TraceLog(DOWNLOAD_TEXT_INVALID_CHECKSUM);
        abortCorrupted();
        return;
    }

    Host.FetchProgress(FETCH_PROGRESS_STEP, number);
    if (index + 1 != PacketTotal)
        return;

    AllocateChannels(ctx, FALSE);
    // This family fills channel 0 only, whatever ChannelCount says.
    const BOOL decoded = DecodeBrisolaneMemory(ctx, *FetchBuffer, Channels[0], DownloadStartTime);
    SampleIndex = 0;
    // A failed decode may leave part of the samples behind; abortCorrupted clears the channels so
    // that none are handed on.
    if (!decoded) {
        abortCorrupted();
        return;
    }
    Host.FetchProgress(FETCH_PROGRESS_CLOSE, 0);
    EndDownload();
    // The small logger's gaps are missing records, not damaged ones.
    Host.DownloadComplete(DOWNLOAD_KIND_LOGGER, 0);
}

// ---------------------------------------------------------------- channels

void CSampleMemory::AllocateChannels(const StatusContext& ctx, BOOL daily)
{
    // One place is held back for the cradle's contact, which a daily read adds after the logger's
    // own inputs.
    int count = std::min<int>(ctx.LoggerStatus.ChannelCount, SAMPLE_MEMORY_CHANNELS - 1);
    if (daily && ctx.CradleStatus.CradleContactOn)
        ++count;
    ChannelCount = static_cast<BYTE>(count);
    for (int i = 0; i < SAMPLE_MEMORY_CHANNELS; ++i) {
        ChannelDataInfo& c = Channels[i];
        c.Gaps.clear();
        // Used channels get fresh empty vectors and the others none. An absent vector is how the
        // methods below recognise a channel that is not in use.
        if (i < count) {
            c.Times.emplace();
            c.Values.emplace();
        } else {
            c.Times.reset();
            c.Values.reset();
        }
    }
    ChannelsAllocated = 1;
    Host.ChannelsAllocated();
}

// Drops samples and gaps but leaves ChannelCount and ChannelsAllocated unchanged.
void CSampleMemory::ClearChannels()
{
    for (ChannelDataInfo& c : Channels) {
        c.Times.reset();
        c.Values.reset();
        c.Gaps.clear();
    }
}

// Times receives the sample index, not a clock time; the real time follows from DownloadStartTime
// and the interval. A float holds whole numbers exactly up to 16777216.
void CSampleMemory::Append(int channel, DWORD index, float value)
{
    if (channel < 0 || channel >= SAMPLE_MEMORY_CHANNELS)
        return;
    ChannelDataInfo& c = Channels[channel];
    if (!c.Times || !c.Values)
        return;
    c.Times->push_back(static_cast<float>(index));
    c.Values->push_back(value);
}

// The index is a position in Values, so a value must also be appended for a sample marked here.
void CSampleMemory::AddGap(int channel, DWORD index)
{
    if (channel < 0 || channel >= SAMPLE_MEMORY_CHANNELS || !Channels[channel].Values)
        return;
    AddGapIndex(Channels[channel].Gaps, static_cast<int>(index));
}

// Runs after the last Append of a decode, because it works on the complete series and overwrites
// the placeholder values inside the gaps.
void CSampleMemory::InterpolateChannelGaps()
{
    for (ChannelDataInfo& c : Channels) {
        if (c.Values && !c.Gaps.empty())
            InterpolateGaps(c.Gaps, *c.Values);
    }
}

// Counts sample positions, not values: a sample damaged in three channels counts once.
DWORD CSampleMemory::CountGapSamples() const
{
    // The gaps of all channels as one sorted run of ranges, overlaps counted once.
    std::vector<std::pair<int, int>> ranges;
    for (const ChannelDataInfo& c : Channels)
        for (const PlotGapStruct& gap : c.Gaps)
            if (gap.End >= gap.Start)
                ranges.emplace_back(gap.Start, gap.End);
    std::sort(ranges.begin(), ranges.end());
    DWORD count = 0;
    // 64 bits wide, so that adding 1 cannot overflow at the largest int. Starting at -1 makes
    // index 0 countable.
    long long coveredTo = -1;   // the last index counted
    for (const auto& [start, end] : ranges) {
        // Counts only what lies beyond the part already covered: 2-5, 4-8 and 20-20 add 4, 3 and
        // 1, so 8. A range inside an earlier one adds nothing and does not move coveredTo back.
        const long long from = std::max<long long>(start, coveredTo + 1);
        if (end >= from) {
            count += static_cast<DWORD>(end - from + 1);
            coveredTo = end;
        }
    }
    return count;
}

std::size_t CSampleMemory::TenBitImageBytes(BYTE channels, DWORD samples, BOOL contact)
{
    // Widened first, so the products below are not computed in 32 bits.
    const std::size_t n = samples;
    const std::size_t contactBytes = contact ? (n + 7) / 8 : 0;
    switch (channels) {
    // Four samples share five bytes, and a started group takes all five: 10 samples need 15 bytes,
    // plus 2 contact bytes if the contact is on.
    case 1: return 5 * ((n + 3) / 4) + contactBytes;
    case 2: return 5 * ((n + 1) / 2) + contactBytes;
    // Each sample has its own four bytes, and the contact sits in a spare bit of the first, so it
    // needs no extra bytes.
    case 3: return 4 * n;
    default: return 0;
    }
}

// ---------------------------------------------------------------- 8-bit memory

BOOL CSampleMemory::Decode8BitMemory(const StatusContext& ctx, std::span<const BYTE> image, BOOL daily,
                                     const PacketIntegrity& integrity)
{
    const LoggerStatusInfo& s = ctx.LoggerStatus;
    const CradleStatusInfo& cradle = ctx.CradleStatus;
    const InputLayout layout = LayoutOf(s);
    const std::size_t channels = s.ChannelCount;
    // Refuses a status whose switches and channel count disagree, since the bytes would then be
    // assigned to the wrong inputs.
    if (channels < 1 || channels > 3 || static_cast<std::size_t>(layout.Count) != channels)
        return FALSE;
    // A logger image holds samples only, so its length gives the count: 300 bytes of 3 channels
    // are 100 samples. A daily image also has contact bytes, so the cradle's count is used there.
    const std::size_t n = daily ? cradle.NumberOfSamples : image.size() / channels;
    // Cradles of models 0 to 2 keep a contact byte after every 8 samples even while the
    // contact is off; later models only while it is on.
    const bool contactBytes = daily && (cradle.CradleModel <= 2 || cradle.CradleContactOn);
    const int contactChannel = daily && cradle.CradleContactOn ? static_cast<int>(channels) : -1;
    const std::size_t needed = channels * n + (contactBytes ? (n + 7) / 8 : 0);
    // This single test covers all reads below, which index the image without further checks.
    if (image.size() < needed)
        return FALSE;

    const DefinedSensorStruct* user = statusbytes::UserSensorOf(ctx.SensorsDefinition, s.UserSensorSlot);
    std::size_t pos = 0;
    // First sample described by the coming contact byte, and so the one in its bit 0.
    std::size_t contactFrom = 0;
    SampleIndex = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // The image holds external, temperature, humidity, as far as they are logged.
        const std::array<int, 3> order = {layout.External, layout.Temperature, layout.Humidity};
        for (int input = 0; input < 3; ++input) {
            const int channel = order[static_cast<std::size_t>(input)];
            if (channel < 0)
                continue;
            const BYTE raw = image[pos];
            float value = 0.0f;
            if (input == 0) {
                value = ConvertRawToValue(ctx, s.ExternalSensorType, raw, RAW_READING);
                // A user sensor's own gain and offset are applied on top of the base type's
                // conversion.
                if (user)
                    value = static_cast<float>(value * user->Gain + user->Offset);
            } else {
                value = ConvertRawToValue(ctx, input == 1 ? SENSOR_TEMPERATURE : SENSOR_HUMIDITY, raw, RAW_READING);
            }
            // Intactness is asked by byte position, so one bad packet marks only the samples whose
            // bytes it carried.
            if (!integrity.Intact(pos))
                AddGap(channel, SampleIndex);
            // Appended even for a damaged byte, so that positions in the series keep matching
            // sample indexes.
            Append(channel, SampleIndex, value);
            ++pos;
        }
        ++SampleIndex;
        // After every eighth sample and after the last: with 10 samples one byte follows sample 7
        // and another follows sample 9, where bits 0 and 1 hold samples 8 and 9.
        if (contactBytes && ((i + 1) % 8 == 0 || i + 1 == n)) {
            const BYTE bits = image[pos];
            const bool intact = integrity.Intact(pos);
            // Moves on even if the contact is not recorded, or the following samples would be read
            // one byte off.
            ++pos;
            for (std::size_t k = contactFrom; k <= i; ++k) {
                if (contactChannel < 0)
                    break;
                if (!intact)
                    AddGap(contactChannel, static_cast<DWORD>(k));
                Append(contactChannel, static_cast<DWORD>(k), static_cast<float>((bits >> (k - contactFrom)) & 1));
            }
            contactFrom = i + 1;
        }
    }
    SampleIndex = 0;
    InterpolateChannelGaps();
    return TRUE;
}

// ---------------------------------------------------------------- 10-bit memory

BOOL CSampleMemory::Decode10BitMemory(const StatusContext& ctx, std::span<const BYTE> image, BOOL daily,
                                      const PacketIntegrity& integrity)
{
    const LoggerStatusInfo& s = ctx.LoggerStatus;
    const CradleStatusInfo& cradle = ctx.CradleStatus;
    const InputLayout layout = LayoutOf(s);
    const BYTE channels = s.ChannelCount;
    if (channels < 1 || channels > 3 || layout.Count != channels)
        return FALSE;
    const DWORD n = daily ? cradle.NumberOfSamples : s.NumberOfSamples;
    const bool contact = daily && cradle.CradleContactOn;
    const int contactChannel = contact ? channels : -1;
    // The contact goes into the channel after the logger's inputs, so a daily AllocateChannels
    // must have made room for it.
    if (contact && (ChannelCount <= channels || !Channels[channels].Times))
        return FALSE;
    if (image.size() < TenBitImageBytes(channels, n, contact))
        return FALSE;

    // Joins two high bits, taken at position 2 * slot, with a full low byte. For highs 0x27, slot
    // 1 yields 1, and with low byte 0x2C the raw value is 0x12C, or 300.
    auto raw10 = [](BYTE highs, int slot, BYTE low) { return static_cast<short>((((highs >> (2 * slot)) & 0x03) << 8) | low); };
    auto convert = [&](BYTE type, short raw) { return ConvertRawToValue(ctx, type, raw, RAW_READING); };
    SampleIndex = 0;

    if (channels == 3) {
        for (DWORD i = 0; i < n; ++i) {
            const std::size_t at = static_cast<std::size_t>(i) * 4;
            const BYTE highs = image[at];
            // The four bytes of a sample may straddle two packets, so the first and last are both
            // checked.
            const bool gap = !integrity.Intact(at) || !integrity.Intact(at + 3);
            const float external = convert(s.ExternalSensorType, raw10(highs, 0, image[at + 1]));
            const float temperature = convert(SENSOR_TEMPERATURE, raw10(highs, 1, image[at + 2]));
            const float humidity = convert(SENSOR_HUMIDITY, raw10(highs, 2, image[at + 3]));
            // Bit 6 of the first byte is the contact. Its channel is -1 when it is not recorded,
            // and the loop then skips it.
            const std::array<std::pair<int, float>, 4> values = {{{layout.Temperature, temperature},
                                                                  {layout.Humidity, humidity},
                                                                  {layout.External, external},
                                                                  {contactChannel, static_cast<float>((highs >> 6) & 1)}}};
            for (const auto& [channel, value] : values) {
                if (channel < 0)
                    continue;
                if (gap)
                    AddGap(channel, SampleIndex);
                Append(channel, SampleIndex, value);
            }
            ++SampleIndex;
        }
        SampleIndex = 0;
        InterpolateChannelGaps();
        return TRUE;
    }

    // One or two channels: groups of 5 bytes, the high parts in byte 0 and four low bytes.
    // Two channels: slots A1 B1 A2 B2 of two samples; A is the external input when it is
    // logged (B the other input), else A is temperature and B humidity. One channel: four
    // samples of the one input.
    struct Role {
        int Channel;
        BYTE Type;
    };
    Role roleA{};
    Role roleB{};
    if (channels == 2) {
        if (layout.External >= 0) {
            roleA = {layout.External, s.ExternalSensorType};
            roleB = layout.Temperature >= 0 ? Role{layout.Temperature, static_cast<BYTE>(SENSOR_TEMPERATURE)}
                                            : Role{layout.Humidity, static_cast<BYTE>(SENSOR_HUMIDITY)};
        } else {
            roleA = {layout.Temperature, static_cast<BYTE>(SENSOR_TEMPERATURE)};
            roleB = {layout.Humidity, static_cast<BYTE>(SENSOR_HUMIDITY)};
        }
    } else {
        roleA = layout.External >= 0      ? Role{layout.External, s.ExternalSensorType}
                : layout.Temperature >= 0 ? Role{layout.Temperature, static_cast<BYTE>(SENSOR_TEMPERATURE)}
                                          : Role{layout.Humidity, static_cast<BYTE>(SENSOR_HUMIDITY)};
    }
    const DWORD perGroup = channels == 2 ? 2 : 4;
    std::size_t pos = 0;
    DWORD contactFrom = 0;
    std::vector<bool> pendingGaps;  // samples of the coming contact byte whose group was not intact
    for (DWORD first = 0; first < n; first += perGroup) {
        // The last group may hold fewer samples but still takes five bytes.
        const DWORD count = std::min(perGroup, n - first);
        const BYTE highs = image[pos];
        // Offset of the last byte that carries data: 2 or 4 for two channels, 1 to 4 for one.
        // Damage in unused bytes behind it makes no gap.
        const std::size_t lastUsed = pos + (channels == 2 ? 2 * count : count);
        const bool gap = !integrity.Intact(pos) || !integrity.Intact(lastUsed);
        for (DWORD k = 0; k < count; ++k) {
            if (channels == 2) {
                // The second sample of a group uses slots 2 and 3, whose low bytes are at pos + 3
                // and pos + 4.
                const int slot = static_cast<int>(2 * k);
                const float a = convert(roleA.Type, raw10(highs, slot, image[pos + 1 + slot]));
                const float b = convert(roleB.Type, raw10(highs, slot + 1, image[pos + 2 + slot]));
                if (gap) {
                    AddGap(roleB.Channel, SampleIndex);
                    AddGap(roleA.Channel, SampleIndex);
                }
                Append(roleA.Channel, SampleIndex, a);
                Append(roleB.Channel, SampleIndex, b);
            } else {
                const int slot = static_cast<int>(k);
                if (gap)
                    AddGap(roleA.Channel, SampleIndex);
                Append(roleA.Channel, SampleIndex, convert(roleA.Type, raw10(highs, slot, image[pos + 1 + slot])));
            }
            pendingGaps.push_back(gap);
            ++SampleIndex;
        }
        pos += 5;
        const DWORD reached = first + count;
        // Groups hold 2 or 4 samples, so every eighth sample ends a group and the contact byte
        // lies between groups, not inside one.
        if (contact && (reached % 8 == 0 || reached == n)) {
            const BYTE bits = image[pos];
            const bool intact = integrity.Intact(pos);
            ++pos;
            for (DWORD k = contactFrom; k < reached; ++k) {
                // A contact sample becomes a gap if its own byte was damaged or if its measured
                // values were.
                if (!intact || pendingGaps[k - contactFrom])
                    AddGap(contactChannel, k);
                Append(contactChannel, k, static_cast<float>((bits >> (k - contactFrom)) & 1));
            }
            contactFrom = reached;
            pendingGaps.clear();
        }
    }
    SampleIndex = 0;
    InterpolateChannelGaps();
    return TRUE;
}

// ---------------------------------------------------------------- the document's view

BOOL CSampleMemory::GetChannelInfo(const StatusContext& ctx, short channel, ChannelInfo& out, BOOL daily)
{
    if (channel < 0 || ChannelCount == 0)
        return FALSE;
    const int last = std::min<int>(ChannelCount, SAMPLE_MEMORY_CHANNELS) - 1;
    // A number past the end gives the last channel: with two channels, a request for 5 returns
    // channel 1.
    const int index = std::min<int>(channel, last);
    ChannelDataInfo& c = Channels[index];
    // The samples are moved, not copied, so they can be fetched once per channel. The resets are
    // needed because a moved-from optional still counts as filled.
    out.Times = std::move(c.Times);
    out.Values = std::move(c.Values);
    c.Times.reset();
    c.Values.reset();
    // Copied, so the gaps stay available for counting after the samples have gone.
    out.Gaps = c.Gaps;

    const LoggerStatusInfo& s = ctx.LoggerStatus;
    const CradleStatusInfo& cradle = ctx.CradleStatus;
    // On a daily read the contact is the last channel and has no entry of its own in
    // ChannelSensorTypes.
    const bool contact = daily && cradle.CradleContactOn && index == last;
    const WORD type = contact ? SENSOR_CRADLE_CONTACT : s.ChannelSensorTypes[index];
    out.SensorType = type;

    const DefinedSensorStruct* user = statusbytes::UserSensorOf(ctx.SensorsDefinition, s.UserSensorSlot);
    // Types below SENSOR_EXTERNAL_TEMPERATURE keep their built-in names even when a user sensor is
    // assigned.
    if (user && type >= SENSOR_EXTERNAL_TEMPERATURE) {
        out.UserSensorSlot = s.UserSensorSlot;
        out.Name = user->Name;
        out.Unit = user->Unit;
    } else {
        out.UserSensorSlot = USER_SLOT_NONE;
        if (type == SENSOR_EXTERNAL_CUSTOM) {
            const ExternalSensorInfo& d = daily ? cradle.ExternalSensor : s.ExternalSensor;
            out.Name = d.Name;
            out.Unit = d.Unit;
        } else if (type < SENSOR_TYPE_COUNT) {
            const SensorTypeStruct& row = SensorTypesOf(ctx)[type];
            out.Name = row.Description;
            out.Unit = row.Unit;
        } else {
            out.Name.clear();
            out.Unit.clear();
        }
    }

    // Levels: external high, temperature high, humidity high, external low, temperature
    // low, humidity low.
    const float* levels = daily ? cradle.AlarmLevels : s.AlarmLevels;
    // The small logger's temperature uses the ordinary temperature levels, but not on a daily
    // read.
    if (type == SENSOR_TEMPERATURE || (type == SENSOR_TEMPERATURE_BRISOLANE && !daily)) {
        out.LowAlarm = levels[4];
        out.HighAlarm = levels[1];
    } else if (type == SENSOR_HUMIDITY) {
        out.LowAlarm = levels[5];
        out.HighAlarm = levels[2];
    } else if (type == SENSOR_CRADLE_CONTACT) {
        // Carries the contact alarm in LowAlarm alone: -1 while it is off, otherwise the state
        // that raises it, 0 or 1.
        out.LowAlarm = !cradle.CradleContactAlarmOn ? -1.0f : (cradle.CradleContactAlarmState ? 1.0f : 0.0f);
    } else {
        out.LowAlarm = levels[3];
        out.HighAlarm = levels[0];
    }
    return TRUE;
}
