#pragma once
// The program's date-time value and duration. A CPreciseTime is a count of 100 ns ticks
// since 1601-01-01 00:00:00 local time (no time zone attached) with a status that travels
// through arithmetic; a CPreciseTimeSpan is a signed duration in the same unit. Both are
// plain values, copied freely, and stored in every file as 12 bytes: the status, then the
// high and the low 32 bits of the tick count, each little-endian.
//
// The calendar is our own (proleptic Gregorian); nothing here goes through time_t.
#include "platform/Types.h"

#include <cstdint>
#include <string>

class CArchiveWriter;
class CArchiveReader;
struct LocalDateTime;

// Status of a time or a span.
constexpr DWORD PRECISE_TIME_VALID = 0;
constexpr DWORD PRECISE_TIME_INVALID = 1;
constexpr DWORD PRECISE_TIME_NULL = 2;

// Tick units.
constexpr std::int64_t PRECISE_TICKS_PER_MICROSECOND = 10;
constexpr std::int64_t PRECISE_TICKS_PER_MILLISECOND = 10000;
constexpr std::int64_t PRECISE_TICKS_PER_SECOND = 10000000;
constexpr std::int64_t PRECISE_TICKS_PER_MINUTE = 600000000;
constexpr std::int64_t PRECISE_TICKS_PER_HOUR = 36000000000;
constexpr std::int64_t PRECISE_TICKS_PER_DAY = 864000000000;

// Years a time may carry.
constexpr int PRECISE_TIME_MAX_YEAR = 29000;
constexpr int PRECISE_TIME_MIN_YEAR = -29000;

// The broken-down form of a time. FieldsToTicks reads Year to Nanosecond; TicksToFields
// fills every field.
struct PreciseTimeFields {
    int Year = 1601;
    int Month = 1;         // 1-12
    int Day = 1;           // day of month
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
    int Microsecond = 0;
    int Nanosecond = 0;
    int DayOfYear = 1;     // 1-366
    int DayOfWeek = 2;     // 1 Sunday, 2 Monday, ... 7 Saturday (1601-01-01 was a Monday)
};

class CPreciseTimeSpan {
public:
    DWORD Status = PRECISE_TIME_VALID;
    std::int64_t Ticks = 0;   // signed duration in 100 ns

    CPreciseTimeSpan() = default;
    // A valid span of that many ticks.
    explicit CPreciseTimeSpan(std::int64_t ticks) : Ticks(ticks) {}
    // As SetTimeSpan.
    CPreciseTimeSpan(int days, int hours, int minutes, int seconds, int millis = 0, int micros = 0, int nanos = 0);

    // Status 0 and the total of all fields (each may be negative); nanoseconds to the
    // nearest 100 ns, halves away from zero. A total beyond the 64-bit tick range makes
    // the span invalid (tick count 0).
    void SetTimeSpan(int days, int hours, int minutes, int seconds, int millis = 0, int micros = 0, int nanos = 0);

    bool IsValid() const { return Status == PRECISE_TIME_VALID; }

    // Divisions truncate toward zero; remainders take the sign of the tick count.
    std::int64_t GetTotalDays() const;      // ticks / one day
    std::int64_t GetTotalSeconds() const;   // ticks / one second
    int GetHours() const;                   // (total seconds mod 86400) / 3600
    int GetMinutes() const;                 // (total seconds mod 3600) / 60
    int GetSeconds() const;                 // total seconds mod 60

    // Null if either side is null, else invalid if either side is invalid (or the sum
    // leaves the 64-bit range); a null or invalid result has tick count 0.
    CPreciseTimeSpan operator+(const CPreciseTimeSpan& other) const;
    CPreciseTimeSpan operator-(const CPreciseTimeSpan& other) const;
    CPreciseTimeSpan& operator+=(const CPreciseTimeSpan& other) { return *this = *this + other; }
    CPreciseTimeSpan& operator-=(const CPreciseTimeSpan& other) { return *this = *this - other; }

    // Order by tick count only; equality compares status and tick count.
    bool operator<(const CPreciseTimeSpan& o) const { return Ticks < o.Ticks; }
    bool operator>(const CPreciseTimeSpan& o) const { return Ticks > o.Ticks; }
    bool operator<=(const CPreciseTimeSpan& o) const { return Ticks <= o.Ticks; }
    bool operator>=(const CPreciseTimeSpan& o) const { return Ticks >= o.Ticks; }
    bool operator==(const CPreciseTimeSpan& o) const { return Status == o.Status && Ticks == o.Ticks; }
    bool operator!=(const CPreciseTimeSpan& o) const { return !(*this == o); }
};

class CPreciseTime {
public:
    DWORD Status = PRECISE_TIME_VALID;
    std::int64_t Ticks = 0;   // 100 ns ticks since 1601-01-01 00:00:00 local time

    // Valid, tick count 0 (1601-01-01 00:00).
    CPreciseTime() = default;
    // From the fields (see FieldsToTicks); status 1 when they are refused.
    CPreciseTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int milli = 0,
                 int micro = 0, int nano = 0);
    // From the platform's local-time record (its day of week is ignored).
    explicit CPreciseTime(const LocalDateTime& time);

    // A time with that status and tick count.
    static CPreciseTime FromTicks(std::int64_t ticks, DWORD status = PRECISE_TIME_VALID);

    // As the constructor on an existing value; TRUE when valid. When the fields are
    // refused the status becomes 1 and the tick count keeps its previous value.
    BOOL SetDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int milli = 0,
                     int micro = 0, int nano = 0);
    void SetStatus(DWORD status) { Status = status; }
    DWORD GetStatus() const { return Status; }
    bool IsValid() const { return Status == PRECISE_TIME_VALID; }

    // Calendar fields; -1 when the status is not 0.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    // The whole broken-down form; FALSE (fields untouched) when the status is not 0.
    BOOL GetFields(PreciseTimeFields& fields) const;

    // Text by the date-format setting 0 to 4 (English month names); "" when the status
    // is not 0, for format 4 with dateOnly, and for any other format.
    std::string Format(short dateFormat, bool dateOnly) const;
    void Format(std::string& out, short dateFormat, bool dateOnly) const { out = Format(dateFormat, dateOnly); }
    // "dd-Mon-yy hh.mm.ss", or "dd-Mon-yy" when dateOnly: usable in a file name.
    std::string FormatForFileName(bool dateOnly) const;
    // "hh:mm:ss".
    std::string FormatTimeOfDay() const;

    // Status rules: null if the left side is null, else null if the right side is null,
    // else invalid if either side is invalid (or the result leaves the 64-bit range),
    // else valid with the sum or difference. A null or invalid result has tick count 0.
    CPreciseTime operator+(const CPreciseTimeSpan& span) const;
    CPreciseTime operator-(const CPreciseTimeSpan& span) const;
    CPreciseTimeSpan operator-(const CPreciseTime& other) const;
    CPreciseTime& operator+=(const CPreciseTimeSpan& span) { return *this = *this + span; }
    CPreciseTime& operator-=(const CPreciseTimeSpan& span) { return *this = *this - span; }

    // Order by the signed tick counts; the status plays no part. Equality compares
    // status and tick count.
    bool operator<(const CPreciseTime& o) const { return Ticks < o.Ticks; }
    bool operator>(const CPreciseTime& o) const { return Ticks > o.Ticks; }
    bool operator<=(const CPreciseTime& o) const { return Ticks <= o.Ticks; }
    bool operator>=(const CPreciseTime& o) const { return Ticks >= o.Ticks; }
    bool operator==(const CPreciseTime& o) const { return Status == o.Status && Ticks == o.Ticks; }
    bool operator!=(const CPreciseTime& o) const { return !(*this == o); }

    // The current local time of the PC from the platform clock, milliseconds included.
    static CPreciseTime GetCurrentTime();

    // Fields to ticks: FALSE (ticks untouched) for a year outside -29000..29000, a month
    // outside 1-12, or a result beyond the 64-bit tick range. Day, hour, minute, second
    // and the sub-second fields have no range test and carry into the larger units.
    static BOOL FieldsToTicks(const PreciseTimeFields& fields, std::int64_t& ticks);
    // Ticks to fields; always TRUE. Values before 1601 give proleptic Gregorian fields.
    static BOOL TicksToFields(std::int64_t ticks, PreciseTimeFields& fields);

    // The 12-byte archive form.
    void Write(CArchiveWriter& ar) const;
    // Throws CArchiveException on a short archive; the value is then unchanged.
    void Read(CArchiveReader& ar);
};

// The moment of sample `index` of a recording: start + index x intervalSeconds seconds,
// computed without overflow. The status follows start; a moment beyond the 64-bit tick
// range is invalid (tick count 0).
CPreciseTime SampleTimeAt(const CPreciseTime& start, std::int64_t intervalSeconds, std::int64_t index);

CArchiveWriter& operator<<(CArchiveWriter& ar, const CPreciseTime& time);
CArchiveReader& operator>>(CArchiveReader& ar, CPreciseTime& time);
