/*
 * Turns a logger's memory image into matching lists of sample positions and converted values. The
 * memory is a row of fixed-size records, each a packed time stamp followed by up to four samples.
 * Each stamp is unpacked, checked and placed on the interval grid that begins at the first stamp,
 * and the samples count on from there, so a pause in logging leaves a gap in the positions.
 */
#include "logger/BrisolaneMemory.h"

#include "logger/SampleConversion.h"
#include "storage/SensorTypes.h"

#include <cstdint>

namespace {

bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && LeapYear(year) ? 29 : days[month - 1];
}

// The raw value of sample k (0-3) of a record whose samples start at `samples`.
WORD RawSample(std::span<const BYTE> samples, int k, bool current)
{
    const auto at = static_cast<std::size_t>(k);
    if (current)
        return static_cast<WORD>((samples[2 * at] << 8) | samples[2 * at + 1]);
    // The first byte holds the top two bits of all four samples, sample 0 highest. With 0x1B
    // there, sample 2 gets (0x1B >> 2) & 3 = 2, and a low byte of 0x10 makes it 0x210.
    const int high = (samples[0] >> (6 - 2 * k)) & 0x03;
    return static_cast<WORD>((high << 8) | samples[1 + at]);
}

}  // namespace

BrisolaneStamp UnpackBrisolaneStamp(std::span<const BYTE, BRISOLANE_STAMP_BYTES> b)
{
    BrisolaneStamp s;
    // The fields are packed from the highest bit down and cross byte borders. With b[2] = 0xE9 and
    // b[3] = 0x4A the minute is 9 * 4 + 1 = 37 and the second 10.
    s.Year = 2000 + (b[0] >> 2);
    s.Month = (b[0] & 0x03) * 4 + (b[1] >> 6);
    s.Day = (b[1] >> 1) & 0x1F;
    s.Hour = (b[1] & 0x01) * 16 + (b[2] >> 4);
    s.Minute = (b[2] & 0x0F) * 4 + (b[3] >> 6);
    s.Second = b[3] & 0x3F;
    return s;
}

BOOL BrisolaneStampToTime(const BrisolaneStamp& s, CPreciseTime& time)
{
    // The four month bits can hold 0 or 13 to 15, so the month is tested before DaysInMonth() uses
    // it as a table index.
    if (s.Month < 1 || s.Month > 12 || s.Day < 1 || s.Day > DaysInMonth(s.Year, s.Month) || s.Hour > 23 ||
        s.Minute > 59 || s.Second > 59)
        return FALSE;
    time = CPreciseTime(s.Year, s.Month, s.Day, s.Hour, s.Minute, s.Second);
    return time.IsValid() ? TRUE : FALSE;
}

BOOL DecodeBrisolaneMemory(const StatusContext& ctx, std::span<const BYTE> memory, ChannelDataInfo& channel,
                           CPreciseTime& startTime)
{
    const LoggerStatusInfo& s = ctx.LoggerStatus;
    if (!channel.Times || !channel.Values || s.Interval == 0)
        return FALSE;
    const bool current = s.FirmwareVersion >= 2.0;
    const std::size_t recordBytes = current ? BRISOLANE_RECORD_BYTES : BRISOLANE_OLD_RECORD_BYTES;
    const DWORD n = s.NumberOfSamples;
    // Rounded up: 10 samples take 3 records, the last with 2 samples. No samples means no records,
    // which succeeds and leaves startTime alone.
    const std::size_t records = (static_cast<std::size_t>(n) + 3) / 4;
    if (memory.size() < records * recordBytes)
        return FALSE;

    const std::int64_t interval = s.Interval;
    CPreciseTime previous;
    CPreciseTime endLimit;
    DWORD sampleIndex = 0;
    for (std::size_t r = 0; r < records; ++r) {
        const std::span<const BYTE> record = memory.subspan(r * recordBytes, recordBytes);
        const int count = static_cast<int>(r + 1 < records || n % 4 == 0 ? 4 : n % 4);
        CPreciseTime stamp;
        if (!BrisolaneStampToTime(UnpackBrisolaneStamp(record.first<BRISOLANE_STAMP_BYTES>()), stamp))
            return FALSE;
        if (r == 0) {
            startTime = stamp;
            endLimit = stamp + CPreciseTimeSpan(interval * ctx.BrisolaneMemorySize * PRECISE_TICKS_PER_SECOND);
            sampleIndex = 0;
        } else {
            // Stamps must rise strictly and stay within the span the memory can cover. A refusal
            // here leaves the samples of earlier records in the lists.
            if (stamp < startTime || stamp > endLimit || stamp <= previous)
                return FALSE;
            // With an interval of 60, a second record stamped 900 s after the start jumps from
            // index 4 to 15. A stamp that falls behind the running index is not followed, so
            // positions never repeat or go back.
            const std::int64_t position = (stamp - startTime).GetTotalSeconds() / interval;
            if (position >= static_cast<std::int64_t>(sampleIndex))
                sampleIndex = static_cast<DWORD>(position);
        }
        previous = stamp;
        const std::span<const BYTE> samples = record.subspan(BRISOLANE_STAMP_BYTES);
        for (int k = 0; k < count; ++k) {
            channel.Times->push_back(static_cast<float>(sampleIndex));
            channel.Values->push_back(
                ConvertBrisolaneRaw(ctx, static_cast<BYTE>(SENSOR_TEMPERATURE_BRISOLANE), RawSample(samples, k, current)));
            ++sampleIndex;
        }
    }
    return TRUE;
}
