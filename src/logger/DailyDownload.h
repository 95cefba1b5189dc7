#pragma once
// The daily download a cradle (or the daily-download receiver) sends on its own at its
// transmission time: numbered BE A5 packets of 74 data bytes that the collector gathers
// into one image, noting which packets arrived intact. When the last packet is in, or
// the packets stop coming (the 4 s poll), the image is decoded into the sample memory's
// channel records, with the samples of missing or damaged packets as gaps, and the
// document is told that a daily download is complete.
//
// The protocol engine owns one collector beside its CSampleMemory. It calls Start when a
// cradle status offers a daily download (and arms TIMER_DAILY_DOWNLOAD_POLL), OnPacket for
// each BE A5 packet the parser framed, and OnPollTick on each tick of that timer.
#include "logger/SampleMemory.h"
#include "logger/StatusContext.h"
#include "platform/Types.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

constexpr DWORD DAILY_DATA_BYTES = 74;
constexpr std::size_t DAILY_PACKET_BYTES = 1 + DAILY_DATA_BYTES + 1;   // number, data, checksum
constexpr DWORD DAILY_HEADER_SUM = 0xBE + 0xA5;

// Bytes a daily download of that cradle model and sample form takes: C = channels logged,
// N = samples per channel, K = ceil(N / 8) bytes of cradle-contact bits.
//   models 0-2                  C x N + K
//   models 3-4, 8-bit           C x N, + K with the contact on
//   models 3-4, 10-bit, C = 1   5 x ceil(N / 4), + K with the contact on
//   models 3-4, 10-bit, C = 2   5 x ceil(N / 2), + K with the contact on
//   models 3-4, 10-bit, C = 3   4 x N (the contact is a bit of each sample)
// nullopt when the form has no size: no channel, more than three.
std::optional<DWORD> DailyDownloadTotalBytes(BYTE cradleModel, BOOL tenBitSamples, BOOL contactOn, BYTE channels,
                                             DWORD samples);

class CDailyDownloadCollector {
public:
    CDailyDownloadCollector(CSampleMemory& memory, IDownloadHost& host);
    CDailyDownloadCollector(const CDailyDownloadCollector&) = delete;
    CDailyDownloadCollector& operator=(const CDailyDownloadCollector&) = delete;

    std::optional<std::vector<BYTE>> DailyDownloadDataArray;   // the image; none while idle
    DWORD DailyTotalBytes = 0;
    WORD DailyPacketCount = 0;        // full packets of 74 bytes
    WORD DailyLastPacketBytes = 0;    // useful bytes of the partial packet after them
    BYTE LastPacketNumber = 0xFF;     // highest packet number taken intact; 0xFF before the first
    std::vector<BYTE> DailyPacketOk;  // one entry per packet of the download, 1 = intact
    BYTE DailyDone = 0;               // finished and decoded
    BYTE DailyEnded = 0;              // finished or failed: later packets are skipped
    BYTE Started = 0;                 // a cradle has offered a daily download in this run
    DWORD PacketsSeen = 0;            // packets handed over since Start
    std::optional<DWORD> PacketsSeenAtLastTick;

    // A cradle status offers a daily download: the logger's serial number and the time the
    // download starts from (the cradle's clock from model 2, else the PC's) are taken, the
    // collection starts over. The engine arms TIMER_DAILY_DOWNLOAD_POLL.
    void Start(const StatusContext& ctx);
    // One packet after BE A5: number, 74 data bytes, checksum; headerSum is the sum of the
    // header bytes (0x163).
    void OnPacket(const StatusContext& ctx, DWORD headerSum, std::span<const BYTE> packet);
    // Decodes what has arrived and reports the download complete (nothing without an image).
    void Finish(const StatusContext& ctx);
    // One tick of TIMER_DAILY_DOWNLOAD_POLL.
    void OnPollTick(const StatusContext& ctx);

    // The highest packet number of the download.
    DWORD LastExpectedPacket() const;

private:
    // The download ends without data: "Download failed".
    void Fail();

    bool AnyIntact = false;   // LastPacketNumber holds a packet number
    CSampleMemory& Memory;
    IDownloadHost& Host;
};
