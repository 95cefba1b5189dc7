#pragma once
// The downloaded sample memory: the download packets of the three logger forms (firmware
// 10.0 and later, older firmware, the small logger), the memory image they fill, the
// download flags the watchdog and a cancel read, the channel records the image is decoded
// into (8-bit and 10-bit forms, with gap lists), and what the document reads back of them.
//
// The protocol engine owns one CSampleMemory. Its parser hands over every packet whole
// (the packet number, the data and the checksum, without the frame header) together with
// the engine's records through a StatusContext; the memory reports back through a small
// host interface that the engine turns into its window messages. Nothing here reads the
// receive ring, arms a timer or sends a command.
//
// Every packet is checked before a byte of it is stored: its length against its form, its
// number against the packets the status announced; a packet that fails is dropped and
// what was collected before stays as it was.
#include "core/DataTree.h"
#include "core/PreciseTime.h"
#include "logger/StatusContext.h"
#include "logger/TarsenixStatus.h"
#include "platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Data bytes of one download packet: 256, or as many as the parser reads of a packet the
// receiver relays. The packet count is made with the same length that is stored, so the
// image never runs past its buffer.
constexpr int DOWNLOAD_DATA_BYTES = 256;
constexpr int RELAYED_DOWNLOAD_DATA_BYTES = 75;
// The small logger: 240 data bytes from firmware 2.0 (80 samples of 3 bytes), 225 below.
constexpr int BRISOLANE_DATA_BYTES = 240;
constexpr int BRISOLANE_OLD_DATA_BYTES = 225;

// Where the packet checksums start: EB + 93 from firmware 10.0; the small logger's preset.
constexpr DWORD DOWNLOAD_CHECKSUM_PRESET = 0xEB + 0x93;
constexpr DWORD BRISOLANE_CHECKSUM_PRESET = 0x154;

// Channel records of the engine; a daily download may add the cradle-contact channel.
constexpr int SAMPLE_MEMORY_CHANNELS = 4;

// wParam of the download-complete notification.
constexpr WPARAM DOWNLOAD_KIND_LOGGER = 0;
constexpr WPARAM DOWNLOAD_KIND_DAILY = 1;

// The download watchdog gives up after more than this many whole seconds without a packet.
constexpr std::uint64_t DOWNLOAD_SILENCE_LIMIT_SECONDS = 2;

// Texts the downloads show.
constexpr const char* DOWNLOAD_TEXT_FAILED = "Download failed";
constexpr const char* DOWNLOAD_TEXT_CORRUPTED = "Download was aborted because of corrupted data";
constexpr const char* DOWNLOAD_TEXT_INVALID_CHECKSUM = "Invalid CheckSum !!!!";

// wParam of WM_FETCH_PROGRESS; a calibration's progress adds FETCH_PROGRESS_CALIBRATION.
constexpr WPARAM FETCH_PROGRESS_CLOSE = 0;
constexpr WPARAM FETCH_PROGRESS_OPEN = 1;        // lParam: the packet total
constexpr WPARAM FETCH_PROGRESS_STEP = 2;        // lParam: the packet reached
constexpr WPARAM FETCH_PROGRESS_CALIBRATION = 0x100;

// What the downloads set off in the engine. The engine sends the first three as its
// window messages (WM_FETCH_PROGRESS, WM_CHANNELS_ALLOCATED, WM_DOWNLOAD_COMPLETE).
class IDownloadHost {
public:
    virtual ~IDownloadHost() = default;
    // action: FETCH_PROGRESS_CLOSE (0), _OPEN (1, value the packet total), _STEP (2, value
    // the packet reached).
    virtual void FetchProgress(WPARAM action, LPARAM value) = 0;
    virtual void ChannelsAllocated() = 0;
    // kind: DOWNLOAD_KIND_LOGGER or DOWNLOAD_KIND_DAILY; gapSamples: samples of packets
    // that did not arrive intact, filled in as gaps.
    virtual void DownloadComplete(WPARAM kind, DWORD gapSamples) = 0;
    // A message box with an OK button; the program's message box unless overridden.
    virtual void ShowDownloadMessage(const std::string& text);
    // Firmware below 10.0 refused a packet: the engine's cancel (the cancel command goes to
    // a logger below firmware 6.0). The memory has already marked the download aborted.
    virtual void CancelInLogger() {}
    // The watchdog ended the download: kill TIMER_DOWNLOAD_WATCHDOG.
    virtual void StopWatchdog() {}
    // Put the frame parser back to its first state with one byte needed.
    virtual void ResetReceiver() {}
    // The daily download is over: kill TIMER_DAILY_DOWNLOAD_POLL.
    virtual void StopDailyPoll() {}
};

// Which bytes of an image arrived intact: one entry per packet of PacketBytes bytes. An
// empty list means every byte did; a byte whose packet has no entry did not.
struct PacketIntegrity {
    std::span<const BYTE> Ok;
    std::size_t PacketBytes = 0;

    bool Intact(std::size_t byteOffset) const
    {
        if (Ok.empty())
            return true;
        if (PacketBytes == 0)
            return false;
        const std::size_t packet = byteOffset / PacketBytes;
        return packet < Ok.size() && Ok[packet] != 0;
    }
};

// One channel as the document takes it. Times and Values are handed over (the channel
// keeps none afterwards); the rest is copied.
struct ChannelInfo {
    std::optional<std::vector<float>> Times;
    std::optional<std::vector<float>> Values;
    std::string Name;
    std::string Unit;
    BYTE UserSensorSlot = 0xFF;
    WORD SensorType = 0;
    float LowAlarm = 0.0f;
    float HighAlarm = 0.0f;   // a cradle-contact channel leaves it as it was
    std::vector<PlotGapStruct> Gaps;
};

class CSampleMemory {
public:
    explicit CSampleMemory(IDownloadHost& host);
    CSampleMemory(const CSampleMemory&) = delete;
    CSampleMemory& operator=(const CSampleMemory&) = delete;

    // ---- the channel records of the last download

    ChannelDataInfo Channels[SAMPLE_MEMORY_CHANNELS];
    BYTE ChannelCount = 0;
    BYTE ChannelsAllocated = 0;
    CPreciseTime DownloadStartTime;   // time of the first sample
    DWORD SampleIndex = 0;            // running sample number while decoding

    // ---- download flags

    BYTE DownloadIdle = 1;            // no download runs
    BYTE DownloadDone = 0;            // finished, cancelled, or ended by the watchdog
    BYTE DownloadAborted = 1;         // packets are skipped until the next BeginDownload
    BYTE DownloadCancelled = 0;       // the user cancelled
    std::optional<std::vector<BYTE>> FetchBuffer;
    std::uint64_t LastDataTimeMs = 0; // run-time clock of the last packet taken

    // ---- packet state

    int PacketCounter = -1;           // number of the last packet taken; -1 before the first
    DWORD PacketTotal = 0;            // packets of the download
    DWORD DataLength = 0;             // data bytes per packet of this download
    DWORD FetchDataArraySize = 0;     // bytes the samples take in the image
    DWORD FullPackets = 0;            // older firmware: packets of DataLength bytes ...
    DWORD LastPacketLength = 0;       // ... and the useful bytes of the one after them
    std::vector<BYTE> PacketOk;       // firmware 10.0: one entry per packet, 1 = checksum matched
    CPreciseTime KeptLastSampleTime;  // older firmware: the status's last-sample time ...
    DWORD KeptSampleCount = 0;        // ... and sample count at packet 0

    // ---- download life cycle (the engine arms and kills the watchdog timer)

    // The first try of the Download command: packets are accepted again.
    void BeginDownload();
    // Marks the download aborted: later packets are skipped.
    void CancelDownload();
    // The user cancelled from the progress window: no "Download failed" follows.
    void CancelByUser();
    // A detection starts: the download is no longer done and its buffer goes.
    void ResetForDetection();
    // One tick of TIMER_DOWNLOAD_WATCHDOG: ends a download that has been silent for more than
    // two whole seconds, with "Download failed" unless it was already done.
    void OnWatchdogTick();

    // ---- packets (each without its frame header)

    // Firmware 10.0 and later: number (2 bytes, high first), data, checksum.
    void OnDownloadPacket(const StatusContext& ctx, std::span<const BYTE> packet);
    // Firmware below 10.0: number (1 byte), data, checksum; startSum is the parser's running
    // sum of the status frame before the packet.
    void OnDownloadPacketLegacy(const StatusContext& ctx, DWORD startSum, std::span<const BYTE> packet,
                                BOOL wirelessUnitFound);
    // The small logger: number (1 byte), 240 or 225 data bytes, checksum.
    void OnBrisolaneDownloadPacket(const StatusContext& ctx, std::span<const BYTE> packet);

    // ---- channels and decoders

    // Fresh arrays for the logged channels (plus the cradle contact on a daily download),
    // none for the rest; every gap list emptied.
    void AllocateChannels(const StatusContext& ctx, BOOL daily);
    // One byte per value. FALSE, nothing decoded, when the image is shorter than the samples
    // need or the status logs no channel.
    BOOL Decode8BitMemory(const StatusContext& ctx, std::span<const BYTE> image, BOOL daily,
                          const PacketIntegrity& integrity = {});
    // Packed 10-bit values. FALSE, nothing decoded, as above.
    BOOL Decode10BitMemory(const StatusContext& ctx, std::span<const BYTE> image, BOOL daily,
                           const PacketIntegrity& integrity = {});
    // Fills every channel's gaps by interpolation.
    void InterpolateChannelGaps();
    // Samples that lie in a gap of at least one channel.
    DWORD CountGapSamples() const;
    // Drops every channel's arrays and gaps (nothing is handed on).
    void ClearChannels();

    // ---- what the document reads

    // An index beyond the last channel reads the last one; FALSE for a negative index or
    // when no channel was allocated.
    BOOL GetChannelInfo(const StatusContext& ctx, short channel, ChannelInfo& out, BOOL daily);
    CPreciseTime GetStartTime() const { return DownloadStartTime; }
    BYTE GetChannelCount() const { return ChannelCount; }
    static WORD GetInterval(const LoggerStatusInfo& status) { return status.Interval; }

    // Bytes a 10-bit image of that many channels (1-3) and samples takes, with contact bytes
    // after every 8 samples when contact is set (not for 3 channels: they carry it in a bit).
    static std::size_t TenBitImageBytes(BYTE channels, DWORD samples, BOOL contact);

private:
    // A download ends without data: the progress window closes, "Download failed" is shown.
    void FailDownload();
    // The download ended with its channels decoded (or not): buffer freed, idle again.
    void EndDownload();
    void Append(int channel, DWORD index, float value);
    void AddGap(int channel, DWORD index);

    IDownloadHost& Host;
};

// Time span of `seconds` whole seconds, without the overflow of an int field.
CPreciseTimeSpan SecondsSpan(std::int64_t seconds);
