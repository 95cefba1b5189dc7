/*
 * Builds, byte for byte, the frames that simulated loggers, cradles, receivers and wireless units
 * send, and packs sample series into their memory images. Small helpers write numbers high byte
 * first, padded text and additive checksums; the status body functions use them to fill a zeroed
 * vector at fixed offsets, and the frame functions add the prefix and, where the form has one, a
 * checksum. Samples are first reduced to the inputs the sensor byte enables, then packed into an
 * image, which for a daily download is cut into numbered packets. Nothing is remembered between
 * calls: each result depends on the arguments or the state structure alone.
 */
#include "sim/SimFrames.h"

#include "platform/VirtualClock.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- shared pieces

BYTE SimChecksum(const BYTE* data, std::size_t size, unsigned start)
{
    // The start value lets a caller count bytes that are not in the range, such as a prefix added
    // later. Only the low eight bits of the sum survive: F0 + 20 gives 10.
    unsigned sum = start;
    for (std::size_t i = 0; i < size; ++i)
        sum += data[i];
    return static_cast<BYTE>(sum & 0xFF);
}

BYTE SimChecksum(const std::vector<BYTE>& bytes, unsigned start)
{
    return SimChecksum(bytes.data(), bytes.size(), start);
}

unsigned SimSum(const std::vector<BYTE>& bytes)
{
    // Unlike SimChecksum, the sum is returned whole and not reduced to a byte.
    unsigned sum = 0;
    for (const BYTE b : bytes)
        sum += b;
    return sum;
}

void SimPutWord(std::vector<BYTE>& out, std::size_t at, WORD value)
{
    // Overwrites two existing bytes, so the vector must already have its full size; at() throws
    // where the offset lies outside it. 0x0123 is stored as 01 23.
    out.at(at) = static_cast<BYTE>(value >> 8);
    out.at(at + 1) = static_cast<BYTE>(value & 0xFF);
}

void SimPutDword(std::vector<BYTE>& out, std::size_t at, DWORD value)
{
    for (int i = 0; i < 4; ++i)
        out.at(at + static_cast<std::size_t>(i)) = static_cast<BYTE>((value >> (24 - 8 * i)) & 0xFF);
}

void SimPut24(std::vector<BYTE>& out, std::size_t at, DWORD value)
{
    // The shifts are 16, 8 and 0, so bits 24 to 31 of the value are lost.
    for (int i = 0; i < 3; ++i)
        out.at(at + static_cast<std::size_t>(i)) = static_cast<BYTE>((value >> (16 - 8 * i)) & 0xFF);
}

WORD SimWordAt(const std::vector<BYTE>& bytes, std::size_t at)
{
    return static_cast<WORD>((bytes.at(at) << 8) | bytes.at(at + 1));
}

DWORD SimDwordAt(const std::vector<BYTE>& bytes, std::size_t at)
{
    DWORD value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | bytes.at(at + i);
    return value;
}

void SimPutText(std::vector<BYTE>& out, std::size_t at, const std::string& text, std::size_t width)
{
    // Longer text is cut to the width and shorter text filled with blanks. No terminating zero is
    // written, so readers must know the width.
    for (std::size_t i = 0; i < width; ++i)
        out.at(at + i) = i < text.size() ? static_cast<BYTE>(text[i]) : BYTE {0x20};
}

std::string SimTextAt(const std::vector<BYTE>& bytes, std::size_t at, std::size_t width)
{
    std::string text;
    // The padding blanks are returned too; a caller comparing with the original text has to allow
    // for them.
    for (std::size_t i = 0; i < width; ++i)
        text.push_back(static_cast<char>(bytes.at(at + i)));
    return text;
}

std::array<BYTE, 2> SimHundredths(double value)
{
    const double magnitude = std::fabs(value);
    const double whole = std::trunc(magnitude);
    // Half a hundredth is added before truncating, which rounds to the nearest hundredth. For 1.25
    // this is trunc(25.5) = 25.
    BYTE hundredths = static_cast<BYTE>(std::trunc(((magnitude - whole) + 0.005) * 100.0));
    // The sign sits in bit 7 of the second byte, so it is not lost when the whole part is zero:
    // -0.5 becomes 00 B2, and -1.25 becomes 01 99.
    if (value < 0)
        hundredths = static_cast<BYTE>(hundredths | 0x80);
    return {static_cast<BYTE>(static_cast<long long>(whole) & 0xFF), hundredths};
}

namespace {

BYTE Low(WORD value)
{
    return static_cast<BYTE>(value & 0xFF);
}

BYTE High2(WORD value)
{
    // Together with Low this splits a 10-bit value: 0x2A5 gives 2 here and A5 there. Higher bits
    // are dropped.
    return static_cast<BYTE>((value >> 8) & 0x03);
}

void PutLastSampleTimeLong(std::vector<BYTE>& out, std::size_t at, const SimDateTime& time)
{
    // The year is a single byte counted from 2000, so years before 2000 or after 2255 do not
    // survive.
    out.at(at) = static_cast<BYTE>(time.Year - 2000);
    out.at(at + 1) = static_cast<BYTE>(time.Month);
    out.at(at + 2) = static_cast<BYTE>(time.Day);
    out.at(at + 3) = static_cast<BYTE>(time.Hour);
    out.at(at + 4) = static_cast<BYTE>(time.Minute);
    out.at(at + 5) = static_cast<BYTE>(time.Second);
}

// Time field form A: year mod 100, month, day, hour, minute, second.
std::vector<BYTE> TimeA(const SimDateTime& time)
{
    // The century is lost here and SimReadTimeA adds 2000, so only the years 2000 to 2099 come
    // back unchanged.
    return {static_cast<BYTE>(time.Year % 100), static_cast<BYTE>(time.Month), static_cast<BYTE>(time.Day),
            static_cast<BYTE>(time.Hour), static_cast<BYTE>(time.Minute), static_cast<BYTE>(time.Second)};
}

// Sets the last body byte to the checksum over BE 09, the type and the body before it.
void SealCradleBody(BYTE type, std::vector<BYTE>& body)
{
    if (body.empty())
        return;
    // The three prefix bytes are not in the body yet, so they enter as the start sum. This has to
    // run after every other field is written, or the checksum no longer fits.
    body.back() = SimChecksum(body.data(), body.size() - 1, 0xBE + 0x09 + type);
}

// The first bytes of the short and middle forms.
void PutOlderStatusStart(std::vector<BYTE>& p, const SimLoggerState& state)
{
    // The time at bytes 3 to 9 has the order SimReadTimeB expects: hour, minute, second, century,
    // year, month, day. The year 2024 is stored as 20 and 24.
    p[0] = state.SensorByte;
    SimPutWord(p, 1, state.Interval);
    p[3] = static_cast<BYTE>(state.LastSampleTime.Hour);
    p[4] = static_cast<BYTE>(state.LastSampleTime.Minute);
    p[5] = static_cast<BYTE>(state.LastSampleTime.Second);
    p[6] = static_cast<BYTE>(state.LastSampleTime.Year / 100);
    p[7] = static_cast<BYTE>(state.LastSampleTime.Year % 100);
    p[8] = static_cast<BYTE>(state.LastSampleTime.Month);
    p[9] = static_cast<BYTE>(state.LastSampleTime.Day);
    // The count covers enabled inputs only and stops at 65535 instead of wrapping to a small
    // number.
    SimPutWord(p, 10, static_cast<WORD>(std::min<std::size_t>(state.LoggedSamples().Count(), 0xFFFF)));
}

// Emits the contact byte of the samples [from, to).
void PutContactByte(std::vector<BYTE>& out, const SimSamples& samples, std::size_t from, std::size_t to)
{
    // The first sample of the range goes to bit 0, so a range may span at most eight samples.
    // Samples beyond the contact series leave their bit clear.
    BYTE contact = 0;
    for (std::size_t i = from; i < to; ++i) {
        if (i < samples.Contact.size() && (samples.Contact[i] & 1))
            contact = static_cast<BYTE>(contact | (1u << (i - from)));
    }
    out.push_back(contact);
}

WORD ValueAt(const std::vector<WORD>& values, std::size_t index)
{
    return index < values.size() ? values[index] : WORD {0};
}

} // namespace

SimDateTime SimFromLocal(const LocalDateTime& local)
{
    return SimDateTime {local.Year, local.Month, local.Day, local.Hour, local.Minute, local.Second};
}

SimDateTime SimAddSeconds(const SimDateTime& time, std::int64_t seconds)
{
    std::int64_t total = DaysFromCivil(time.Year, time.Month, time.Day) * 86400 + time.Hour * 3600
                         + time.Minute * 60 + time.Second + seconds;
    std::int64_t days = total / 86400;
    std::int64_t rest = total % 86400;
    // Division rounds toward zero, so a moment before day 0 leaves a negative rest. A total of -1
    // gives day 0 and rest -1, corrected to day -1 and 86399, which is 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    SimDateTime result;
    CivilFromDays(days, result.Year, result.Month, result.Day);
    result.Hour = static_cast<int>(rest / 3600);
    result.Minute = static_cast<int>((rest / 60) % 60);
    result.Second = static_cast<int>(rest % 60);
    return result;
}

SimDateTime SimReadTimeA(const std::vector<BYTE>& bytes, std::size_t at)
{
    return SimDateTime {2000 + bytes.at(at), bytes.at(at + 1), bytes.at(at + 2),
                        bytes.at(at + 3), bytes.at(at + 4), bytes.at(at + 5)};
}

SimDateTime SimReadTimeB(const std::vector<BYTE>& bytes, std::size_t at)
{
    // The time comes first and the date after it, with the year split into century and remainder:
    // 20 and 24 give 2024.
    return SimDateTime {bytes.at(at + 3) * 100 + bytes.at(at + 4), bytes.at(at + 5), bytes.at(at + 6),
                        bytes.at(at), bytes.at(at + 1), bytes.at(at + 2)};
}

DWORD SimBrisolaneStamp(const SimDateTime& time)
{
    // Packs year, month, day, hour, minute and second into 6, 4, 5, 5, 6 and 6 bits from the top,
    // so later times give larger stamps within 2000 to 2063. 2024-03-05 01:02:03 becomes
    // 0x60CA1083.
    return (static_cast<DWORD>((time.Year - 2000) & 0x3F) << 26) | (static_cast<DWORD>(time.Month & 0x0F) << 22)
           | (static_cast<DWORD>(time.Day & 0x1F) << 17) | (static_cast<DWORD>(time.Hour & 0x1F) << 12)
           | (static_cast<DWORD>(time.Minute & 0x3F) << 6) | static_cast<DWORD>(time.Second & 0x3F);
}

// ---------------------------------------------------------------- sample memory

std::size_t SimSamples::Count() const
{
    // The longest input decides; the packers fill shorter ones with zeros through ValueAt.
    return std::max({External.size(), Temperature.size(), Humidity.size()});
}

std::size_t SimSamples::Channels() const
{
    // An input takes part when it has at least one sample. An empty series therefore means
    // switched off, and the packers write no bytes for it.
    return (External.empty() ? 0u : 1u) + (Temperature.empty() ? 0u : 1u) + (Humidity.empty() ? 0u : 1u);
}

std::vector<BYTE> SimPack8Bit(const SimSamples& samples, bool withContact)
{
    std::vector<BYTE> image;
    const std::size_t count = samples.Count();
    std::size_t contactFrom = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // The inputs are interleaved sample by sample in this fixed order, and only the low byte
        // of each value is kept.
        for (const auto* input : {&samples.External, &samples.Temperature, &samples.Humidity}) {
            if (!input->empty())
                image.push_back(Low(ValueAt(*input, i)));
        }
        // A contact byte follows every eighth sample and the last one. Ten samples of one input
        // give 8 values, a contact byte, 2 values and another contact byte, 12 bytes in all; the
        // second clause prevents a double byte when the count is a multiple of eight.
        if (withContact && ((i + 1) % 8 == 0 || i + 1 == count)) {
            PutContactByte(image, samples, contactFrom, i + 1);
            contactFrom = i + 1;
        }
    }
    return image;
}

std::vector<BYTE> SimPack10Bit(const SimSamples& samples, bool withContact)
{
    std::vector<BYTE> image;
    const std::size_t count = samples.Count();
    const std::size_t channels = samples.Channels();
    if (channels == 0 || count == 0)
        return image;

    // With three inputs each sample takes four bytes: the high bits, then the three low bytes.
    // Values 0x101, 0x202 and 0x303 with the contact open become 39 01 02 03. The contact travels
    // in bit 6, so withContact plays no part here.
    if (channels == 3) {
        for (std::size_t i = 0; i < count; ++i) {
            const WORD external = ValueAt(samples.External, i);
            const WORD temperature = ValueAt(samples.Temperature, i);
            const WORD humidity = ValueAt(samples.Humidity, i);
            const BYTE contact = i < samples.Contact.size() ? static_cast<BYTE>(samples.Contact[i] & 1) : BYTE {0};
            image.push_back(static_cast<BYTE>(High2(external) | (High2(temperature) << 2) | (High2(humidity) << 4)
                                              | (contact << 6)));
            image.push_back(Low(external));
            image.push_back(Low(temperature));
            image.push_back(Low(humidity));
        }
        return image;
    }

    std::vector<const std::vector<WORD>*> order;
    std::size_t perGroup = 4;
    if (channels == 2) {
        perGroup = 2;
        // External comes first whenever it is present, and the other present input takes the
        // second place.
        if (!samples.External.empty()) {
            order = {&samples.External, samples.Temperature.empty() ? &samples.Humidity : &samples.Temperature};
        } else {
            order = {&samples.Temperature, &samples.Humidity};
        }
    } else {
        order = {!samples.External.empty()      ? &samples.External
                 : !samples.Temperature.empty() ? &samples.Temperature
                                                : &samples.Humidity};
    }

    std::size_t contactFrom = 0;
    for (std::size_t first = 0; first < count; first += perGroup) {
        // A group holds four values: (A1 B1 A2 B2) or (S1 S2 S3 S4); a short last group
        // keeps its width, the missing values left zero.
        std::array<WORD, 4> values {};
        std::array<bool, 4> present {};
        for (std::size_t slot = 0; slot < 4; ++slot) {
            // With two inputs, slots 0 to 3 are samples first, first, first + 1, first + 1, taken
            // alternately from the two series. With one input they are four consecutive samples.
            const std::size_t sample = first + (channels == 2 ? slot / 2 : slot);
            const auto* input = order[channels == 2 ? slot % 2 : 0];
            if (sample < count) {
                values[slot] = ValueAt(*input, sample);
                present[slot] = true;
            }
        }
        BYTE highs = 0;
        // Slot n occupies bits 2n and 2n + 1. A value of 0x3FF in the last slot alone gives the
        // group C0 00 00 00 FF.
        for (std::size_t slot = 0; slot < 4; ++slot)
            highs = static_cast<BYTE>(highs | (High2(values[slot]) << (2 * slot)));
        image.push_back(highs);
        for (std::size_t slot = 0; slot < 4; ++slot)
            image.push_back(present[slot] ? Low(values[slot]) : BYTE {0});
        const std::size_t done = std::min(first + perGroup, count);
        // A group holds two or four samples, both divisors of eight, so the eighth sample always
        // ends a group and a contact byte never splits one. A short last group gets its contact
        // byte through the second test.
        if (withContact && (done % 8 == 0 || done == count)) {
            PutContactByte(image, samples, contactFrom, done);
            contactFrom = done;
        }
    }
    return image;
}

std::vector<BYTE> SimPackBrisolaneMemory(const std::vector<WORD>& samples, const SimDateTime& first, WORD interval,
                                         bool firmware2OrLater)
{
    std::vector<BYTE> image;
    // Every four samples form a record with its own time stamp, that of its first sample. At an
    // interval of 60 the second record is stamped 240 seconds after the first. A short last record
    // is not padded.
    for (std::size_t start = 0; start < samples.size(); start += 4) {
        const std::size_t inRecord = std::min<std::size_t>(4, samples.size() - start);
        const DWORD stamp
            = SimBrisolaneStamp(SimAddSeconds(first, static_cast<std::int64_t>(start) * interval));
        for (int i = 0; i < 4; ++i)
            image.push_back(static_cast<BYTE>((stamp >> (24 - 8 * i)) & 0xFF));
        // The newer form stores each value in two bytes, 12 bytes for a full record; the older one
        // stores a shared byte of high bits and four low bytes, 9 in all.
        if (firmware2OrLater) {
            for (std::size_t i = 0; i < inRecord; ++i) {
                image.push_back(static_cast<BYTE>(samples[start + i] >> 8));
                image.push_back(Low(samples[start + i]));
            }
        } else {
            BYTE highs = 0;
            // The first sample takes the top two bits, the reverse of SimPack10Bit. Values 0x100
            // and 0x200 give 0x60.
            for (std::size_t i = 0; i < inRecord; ++i)
                highs = static_cast<BYTE>(highs | (High2(samples[start + i]) << (6 - 2 * i)));
            image.push_back(highs);
            for (std::size_t i = 0; i < inRecord; ++i)
                image.push_back(Low(samples[start + i]));
        }
    }
    return image;
}

// ---------------------------------------------------------------- logger status

std::vector<BYTE> SimExternalSensor::Block() const
{
    // The fields follow each other without gaps up to byte 57, so widening one moves all that come
    // after it. The offsets must stay in step with whoever reads the block.
    std::vector<BYTE> block(SIM_EXTERNAL_BLOCK_LENGTH, 0);
    SimPutText(block, 0, Name, 21);
    SimPutText(block, 21, Unit, 5);
    block[26] = Flags;
    SimPut24(block, 27, OffsetDigits);
    SimPutWord(block, 30, ScaleDigits);
    block[32] = IconMask;
    block[33] = BaseType;
    SimPutWord(block, 34, RawLow);
    SimPutWord(block, 36, RawHigh);
    SimPutText(block, 38, OpenText, 10);
    SimPutText(block, 48, CloseText, 10);
    return block;
}

BYTE SimLoggerState::LoggingState() const
{
    // The flags are tested in order of precedence: timer hides stopped, and stopped hides cyclic.
    // With none set the state is 1.
    if (StatusFlags & SIM_FLAG_TIMER)
        return 3;
    if (StatusFlags & SIM_FLAG_STOPPED)
        return 0;
    return (StatusFlags & SIM_FLAG_CYCLIC) ? 2 : 1;
}

namespace {

BYTE WithLoggingState(BYTE flags, BYTE state)
{
    // The three state bits are cleared first so that two states can never be set together; the
    // other flags pass through. State 1 has no bit of its own, and an unknown state ends up the
    // same.
    flags = static_cast<BYTE>(flags & ~(SIM_FLAG_STOPPED | SIM_FLAG_CYCLIC | SIM_FLAG_TIMER));
    switch (state) {
    case 0:
        return static_cast<BYTE>(flags | SIM_FLAG_STOPPED);
    case 2:
        return static_cast<BYTE>(flags | SIM_FLAG_CYCLIC);
    case 3:
        return static_cast<BYTE>(flags | SIM_FLAG_TIMER);
    default:
        return flags;
    }
}

} // namespace

void SimLoggerState::SetLoggingState(BYTE state)
{
    StatusFlags = WithLoggingState(StatusFlags, state);
}

void SimLoggerState::SetCelsius(bool celsius)
{
    StatusFlags = static_cast<BYTE>(celsius ? (StatusFlags & ~SIM_FLAG_FAHRENHEIT) : (StatusFlags | SIM_FLAG_FAHRENHEIT));
}

void SimBrisolaneState::SetLoggingState(BYTE state)
{
    StatusFlags = WithLoggingState(StatusFlags, state);
}

SimSamples SimLoggerState::LoggedSamples() const
{
    SimSamples logged;
    // Bits 0, 1 and 2 of the sensor byte enable external, temperature and humidity. Humidity also
    // needs the sensor to be available.
    if (SensorByte & 0x01)
        logged.External = Samples.External;
    if (SensorByte & 0x02)
        logged.Temperature = Samples.Temperature;
    if ((SensorByte & 0x04) && HumidityAvailable)
        logged.Humidity = Samples.Humidity;
    const std::size_t count = logged.Count();
    // Enabled inputs are filled to a common length with zeros. An empty one stays empty, because
    // any element would make it count as a channel.
    for (auto* input : {&logged.External, &logged.Temperature, &logged.Humidity}) {
        if (!input->empty())
            input->resize(count, 0);
    }
    logged.Contact = Samples.Contact;
    return logged;
}

BYTE SimBrisolaneState::LoggingState() const
{
    if (StatusFlags & SIM_FLAG_TIMER)
        return 3;
    if (StatusFlags & SIM_FLAG_STOPPED)
        return 0;
    return (StatusFlags & SIM_FLAG_CYCLIC) ? 2 : 1;
}

std::size_t SimLoggerStatusLength(BYTE type)
{
    // The high nibble of the type chooses the layout, matching what SimLoggerStatusType puts
    // there. Types from 0x20 upward all take the long form.
    if (type < 0x10)
        return SIM_SHORT_STATUS_LENGTH;
    if (type < 0x20)
        return SIM_MIDDLE_STATUS_LENGTH;
    return SIM_LONG_STATUS_LENGTH;
}

std::vector<BYTE> SimShortStatusBody(const SimLoggerState& state)
{
    std::vector<BYTE> p(SIM_SHORT_STATUS_LENGTH, 0);
    PutOlderStatusStart(p, state);
    // This form has room for the high alarm levels only, one byte each, so the upper bits of the
    // alarm words are not sent.
    p[12] = Low(state.AlarmWords[SIM_EXTERNAL_HIGH]);
    p[13] = Low(state.AlarmWords[SIM_TEMPERATURE_HIGH]);
    p[14] = Low(state.AlarmWords[SIM_HUMIDITY_HIGH]);
    p[15] = state.BatteryByte;
    p[16] = state.HumidityAvailable ? 0x01 : 0x00;
    SimPutText(p, 17, state.Comment, 32);
    return p;
}

std::vector<BYTE> SimMiddleStatusBody(const SimLoggerState& state)
{
    std::vector<BYTE> p(SIM_MIDDLE_STATUS_LENGTH, 0);
    PutOlderStatusStart(p, state);
    p[12] = Low(state.AlarmWords[SIM_EXTERNAL_HIGH]);
    p[13] = Low(state.AlarmWords[SIM_TEMPERATURE_HIGH]);
    p[14] = Low(state.AlarmWords[SIM_HUMIDITY_HIGH]);
    p[15] = Low(state.AlarmWords[SIM_EXTERNAL_LOW]);
    p[16] = Low(state.AlarmWords[SIM_TEMPERATURE_LOW]);
    p[17] = Low(state.AlarmWords[SIM_HUMIDITY_LOW]);
    SimPutWord(p, 18, state.HumidityFactorA);
    SimPut24(p, 20, state.HumidityFactorB);
    SimPutDword(p, 23, state.SerialNumber);
    p[27] = state.BatteryByte;
    // Firmware 7.0 to 7.6 as 1 to 7 in bits 5-7; anything else reads as 6.0.
    BYTE code = 0;
    // Rounding first matters because a version such as 7.3 has no exact binary value. It gives 73,
    // hence code 4, which lands in bits 5-7 as 0x80.
    const double tenths = std::round(state.FirmwareVersion * 10.0);
    if (tenths >= 70 && tenths <= 76)
        code = static_cast<BYTE>(tenths - 69);
    // Bit 0 is humidity, bit 1 Fahrenheit, bits 2-3 the logging state and bit 4 the R firmware
    // mark.
    p[28] = static_cast<BYTE>((state.HumidityAvailable ? 0x01 : 0x00) | (state.Celsius() ? 0x00 : 0x02)
                              | (state.LoggingState() << 2) | (state.RFirmware ? 0x10 : 0x00) | (code << 5));
    SimPutText(p, 29, state.Comment, 32);
    return p;
}

std::vector<BYTE> SimLongStatusBody(const SimLoggerState& state)
{
    std::vector<BYTE> p(SIM_LONG_STATUS_LENGTH, 0);
    // Only the whole part of the version is sent, so 10.5 reads as 10; the clamp keeps the
    // conversion to a byte in range.
    p[0] = static_cast<BYTE>(std::clamp(std::floor(state.FirmwareVersion), 0.0, 255.0));
    SimPutWord(p, 1, static_cast<WORD>(std::min<std::size_t>(state.LoggedSamples().Count(), 0xFFFF)));
    PutLastSampleTimeLong(p, 3, state.LastSampleTime);
    // The humidity bit is taken from HumidityAvailable whatever StatusFlags holds, so the two
    // cannot contradict each other on the line.
    p[9] = static_cast<BYTE>((state.StatusFlags & ~SIM_FLAG_HUMIDITY) | (state.HumidityAvailable ? SIM_FLAG_HUMIDITY : 0));
    p[10] = state.SensorByte;
    SimPutWord(p, 11, state.Interval);
    for (std::size_t i = 0; i < 6; ++i)
        SimPutWord(p, 13 + 2 * i, state.AlarmWords[i]);
    SimPutText(p, 25, state.Comment, 32);
    p[57] = state.IRPrintByte;
    SimPutDword(p, 58, state.SerialNumber);
    SimPutWord(p, 62, state.HumidityFactorA);
    SimPut24(p, 64, state.HumidityFactorB);
    // From firmware 13 the gain and offset replace the lower two bytes of factor B, written just
    // above at 64 to 66. Moving this block before that write would lose them.
    if (state.FirmwareVersion >= 13.0) {
        p[65] = state.HumidityGain;
        p[66] = state.HumidityOffset;
    }
    // The sensor block starts at byte 71, so there is room for four calibration bytes here.
    std::copy(state.CalibrationBytes.begin(), state.CalibrationBytes.end(), p.begin() + 67);
    for (std::size_t i = 0; i < SIM_EXTERNAL_BLOCK_LENGTH && i < state.ExternalSensorBlock.size(); ++i)
        p[71 + i] = state.ExternalSensorBlock[i];
    p[129] = state.BatteryByte;
    return p;
}

std::vector<BYTE> SimLoggerStatusBody(const SimLoggerState& state)
{
    // These limits must match those in SimLoggerStatusType. If they differed, the type byte would
    // announce another layout than the body has.
    if (state.FirmwareVersion < 6.0)
        return SimShortStatusBody(state);
    if (state.FirmwareVersion < 10.0)
        return SimMiddleStatusBody(state);
    return SimLongStatusBody(state);
}

BYTE SimLoggerStatusType(const SimLoggerState& state, BYTE kind)
{
    // Gives the form in the high nibble and the kind in the low one: firmware 7.0 with kind 2
    // gives 0x12.
    const BYTE form = state.FirmwareVersion < 6.0 ? 0x00 : state.FirmwareVersion < 10.0 ? 0x10 : 0x20;
    return static_cast<BYTE>(form | (kind & 0x0F));
}

std::vector<BYTE> SimLoggerStatusFrame(BYTE type, const std::vector<BYTE>& body)
{
    // No checksum is appended to this frame; a reader can only rely on the prefix and the length
    // that the type implies.
    std::vector<BYTE> frame {0xEB, 0x90, type};
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

std::vector<BYTE> SimReceiverFixedReply()
{
    std::vector<BYTE> reply {0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x14, 0x00, 0x00,
                             0x63, 0x08, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                             0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0C, 0x01, 0x01, 0x01, 0x00, 0x00};
    // The fixed bytes are filled up with blanks to the length of a short status body, so the reply
    // is as long as one.
    reply.resize(SIM_SHORT_STATUS_LENGTH, 0x20);
    return reply;
}

std::vector<BYTE> SimRealTimeFrame(bool eightBit, WORD external, WORD temperature, WORD humidity)
{
    std::vector<BYTE> frame {0xFF, 0x55, static_cast<BYTE>(eightBit ? 0xAA : 0xBB)};
    // The eight-bit record ends with its three readings; the longer one holds them as words at 13,
    // 15 and 17. All other bytes stay zero. With the prefix the frames are 13 and 25 bytes long.
    std::vector<BYTE> record(eightBit ? 10 : 22, 0);
    if (eightBit) {
        record[7] = Low(external);
        record[8] = Low(temperature);
        record[9] = Low(humidity);
    } else {
        SimPutWord(record, 13, external);
        SimPutWord(record, 15, temperature);
        SimPutWord(record, 17, humidity);
    }
    frame.insert(frame.end(), record.begin(), record.end());
    return frame;
}

std::vector<BYTE> SimDownloadPacket(WORD number, const std::vector<BYTE>& data, bool withHeader,
                                    std::size_t dataLength)
{
    std::vector<BYTE> packet;
    if (withHeader)
        packet = {0xEB, 0x93};
    std::vector<BYTE> payload = data;
    // The payload always gets the full data length: short data is filled with zeros, longer data
    // is cut.
    payload.resize(dataLength, 0);
    const BYTE high = static_cast<BYTE>(number >> 8);
    const BYTE low = static_cast<BYTE>(number & 0xFF);
    packet.push_back(high);
    packet.push_back(low);
    packet.insert(packet.end(), payload.begin(), payload.end());
    // EB 93 is counted even when the header is left out, so both forms of a packet carry the same
    // checksum.
    packet.push_back(SimChecksum(payload, 0xEB + 0x93 + high + low));
    return packet;
}

std::vector<BYTE> SimLegacyDownloadPacket(BYTE number, const std::vector<BYTE>& data, unsigned startSum)
{
    std::vector<BYTE> data256 = data;
    // These packets are always 258 bytes: a one-byte number, 256 data bytes and the checksum. The
    // caller supplies the start sum, as no prefix is sent here.
    data256.resize(256, 0);
    std::vector<BYTE> packet {number};
    packet.insert(packet.end(), data256.begin(), data256.end());
    packet.push_back(SimChecksum(data256, startSum + number));
    return packet;
}

// ---------------------------------------------------------------- small logger

std::vector<BYTE> SimBrisolaneStatusBody(const SimBrisolaneState& state, BYTE kind)
{
    std::vector<BYTE> p(SIM_BRISOLANE_STATUS_LENGTH, 0);
    // The kind replaces the low nibble of the type; the high nibble comes from the state.
    p[0] = static_cast<BYTE>((state.TypeHigh & 0xF0) | (kind & 0x0F));
    p[1] = state.FirmwareCode;
    SimPutWord(p, 2, static_cast<WORD>(std::min<std::size_t>(state.Samples.size(), 0xFFFF)));
    PutLastSampleTimeLong(p, 4, state.LastSampleTime);
    p[10] = state.StatusFlags;
    SimPutWord(p, 11, state.Interval);
    p[13] = state.HighAlarm[0];
    p[14] = state.HighAlarm[1];
    p[15] = state.LowAlarm[0];
    p[16] = state.LowAlarm[1];
    SimPutText(p, 17, state.Comment, 32);
    SimPutDword(p, 49, state.SerialNumber);
    p[53] = state.TemperatureOffset[0];
    p[54] = state.TemperatureOffset[1];
    p[55] = state.BatteryByte;
    p[56] = state.MemoryCode;
    // The echoed set-up nibble takes bits 0-3 and the flag bit 4; the upper three bits stay clear.
    p[57] = static_cast<BYTE>((state.SetupEchoNibble & 0x0F) | (state.SetupEchoFlag ? 0x10 : 0x00));
    return p;
}

std::vector<BYTE> SimBrisolaneStatusFrame(const std::vector<BYTE>& body)
{
    // The length byte counts two more than the body, so a body of 58 bytes gives 0x3C. The
    // checksum then covers the frame from its first prefix byte.
    std::vector<BYTE> frame {0xE5, 0xA5, 0x5A, static_cast<BYTE>(body.size() + 2)};
    frame.insert(frame.end(), body.begin(), body.end());
    frame.push_back(SimChecksum(frame));
    return frame;
}

std::vector<BYTE> SimBrisolanePacket(BYTE number, const std::vector<BYTE>& data)
{
    std::vector<BYTE> packet {0xE5, 0xA5, 0x6B, number};
    packet.insert(packet.end(), data.begin(), data.end());
    // The start sum is the constant 0x154 and not the sum of the prefix bytes, which is 0x1F5.
    // Summing the whole packet instead would give a different checksum.
    packet.push_back(SimChecksum(data, 0x154u + number));
    return packet;
}

// ---------------------------------------------------------------- cradle and receiver

SimSamples SimCradleState::LoggedDailySamples() const
{
    SimSamples logged;
    // Here the sensor byte alone decides, humidity included; there is no separate availability
    // test as in the logger's LoggedSamples.
    if (SensorByte & 0x01)
        logged.External = DailySamples.External;
    if (SensorByte & 0x02)
        logged.Temperature = DailySamples.Temperature;
    if (SensorByte & 0x04)
        logged.Humidity = DailySamples.Humidity;
    const std::size_t count = logged.Count();
    for (auto* input : {&logged.External, &logged.Temperature, &logged.Humidity}) {
        if (!input->empty())
            input->resize(count, 0);
    }
    logged.Contact = DailySamples.Contact;
    return logged;
}

std::vector<BYTE> SimCradleState::DailyImage() const
{
    const SimSamples samples = LoggedDailySamples();
    // The ten-bit form needs both model 3 or later and the flag, so the flag has no effect on
    // models 0 to 2.
    if (Model >= 3 && TenBitSamples)
        return SimPack10Bit(samples, CradleContactOn);
    // Models 0 to 2 keep the contact byte even while the contact is not logged.
    return SimPack8Bit(samples, Model <= 2 || CradleContactOn);
}

BYTE SimCradleStatusType(BYTE model, BYTE kind)
{
    // Models above 4 are reported as 4. Model 1 with kind 5 gives 0x15.
    return static_cast<BYTE>((std::min<BYTE>(model, 4) << 4) | (kind & 0x0F));
}

std::size_t SimCradleStatusLength(BYTE type)
{
    // The length follows from the type byte alone. For model 4 only kind 7 has the short body;
    // kind 5 keeps 131 bytes although it uses the receiver layout.
    switch (std::min(type >> 4, 4)) {
    case 0:
        return 45;
    case 1:
        return 61;
    case 2:
    case 3:
        return 64;
    default:
        return (type & 0x0F) == 7 ? 75 : 131;
    }
}

bool SimCradleStatusHasChecksum(BYTE type)
{
    // Model 0 has a checksum only in kind 5; its other kinds use the last body byte for the
    // comment.
    return type >= 0x10 || type == 0x05;
}

std::vector<BYTE> SimCradleStatusBody(const SimCradleState& state, BYTE type)
{
    // The layout follows the type byte and not state.Model, so body, length and checksum rule
    // always belong to the type being sent.
    const int model = std::min(type >> 4, 4);
    const BYTE kind = static_cast<BYTE>(type & 0x0F);
    const bool receiverForm = kind == 5 || kind == 7;
    std::vector<BYTE> p(SimCradleStatusLength(type), 0);
    const WORD samples = static_cast<WORD>(std::min<std::size_t>(state.LoggedDailySamples().Count(), 0xFFFF));
    const auto& alarms = state.AlarmWords;

    if (model < 4) {
        p[0] = state.CradleId;
        p[1] = state.SensorByte;
        SimPutWord(p, 2, state.Interval);
        for (std::size_t i = 0; i < 6; ++i)
            p[4 + i] = Low(alarms[i]);
        p[10] = state.ReferenceByte;
        p[11] = state.BatteryByte;
        if (model >= 1)
            p[12] = static_cast<BYTE>((state.DailyDownloadTimeKnown ? 0x04 : 0) | (state.DailyDownloadFlag ? 0x08 : 0));
        SimPutText(p, 13, state.Comment, 32);
        if (model >= 1) {
            // Model 1 sends only the low six bits of the delay, so 64 would go out as 0; models 2
            // and 3 send the whole byte.
            p[45] = model == 1 ? static_cast<BYTE>(state.AlarmDelay & 0x3F) : state.AlarmDelay;
            p[46] = state.AlarmDuration;
            const BYTE fromHour = model == 3 ? static_cast<BYTE>((state.WorkdayFromHour & 0x7F) | (state.CradleContactOn ? 0x80 : 0))
                                             : static_cast<BYTE>(state.WorkdayFromHour & 0x1F);
            // The five-bit unit number is split: its upper two bits go to bits 5-6 here, its lower
            // three to bits 5-7 of byte 49. Unit 13 sets 0x20 here and 0xA0 there. Model 3 masks
            // the hour less tightly, so it must stay below 32 to leave these bits alone.
            p[47] = static_cast<BYTE>(fromHour | (((state.UnitId >> 3) & 0x03) << 5));
            p[48] = static_cast<BYTE>(state.WorkdayFromMinute & 0x3F);
            p[49] = static_cast<BYTE>((state.WorkdayToHour & 0x1F) | ((state.UnitId & 0x07) << 5));
            // The minute needs six bits, which leaves the top two for the wireless firmware.
            p[50] = static_cast<BYTE>((state.WorkdayToMinute & 0x3F) | ((state.WirelessFirmware & 0x03) << 6));
            p[51] = static_cast<BYTE>(state.DailyDownloadHour & 0x1F);
            p[52] = static_cast<BYTE>(state.DailyDownloadMinute & 0x3F);
            SimPutDword(p, 53, state.SerialNumber);
            if (kind == 7)
                SimPutWord(p, 57, samples);
            // The clock exists from model 2 on, whose body is three bytes longer than that of
            // model 1. Byte 63 stays free for the checksum.
            if (model >= 2) {
                p[60] = static_cast<BYTE>(state.Clock.Hour);
                p[61] = static_cast<BYTE>(state.Clock.Minute);
                p[62] = static_cast<BYTE>(state.Clock.Second);
            }
        }
    } else {
        p[0] = state.CradleId;
        p[1] = state.CradleFirmware;
        // Two flags shared with the smaller models have other places here: the daily-download flag
        // is 0x01 instead of 0x08, and time known is 0x02 instead of 0x04.
        p[2] = static_cast<BYTE>((state.DailyDownloadFlag ? 0x01 : 0) | (state.DailyDownloadTimeKnown ? 0x02 : 0)
                                 | (state.CradleContactOn ? 0x04 : 0) | (state.ContactAlarmOn ? 0x08 : 0)
                                 | (state.ContactAlarmState ? 0x10 : 0) | (state.TenBitSamples ? 0x20 : 0)
                                 | (state.LinearTemperatureScale ? 0x40 : 0));
        p[3] = state.SensorByte;
        SimPutWord(p, 4, state.Interval);
        // The high bits of three levels share one byte, external on top. An external level of
        // 0x2A5 gives 0x80 here and A5 in its low byte. With eight-bit samples bytes 6 and 10 stay
        // zero.
        if (state.TenBitSamples) {
            p[6] = static_cast<BYTE>((High2(alarms[SIM_EXTERNAL_HIGH]) << 6) | (High2(alarms[SIM_TEMPERATURE_HIGH]) << 4)
                                     | (High2(alarms[SIM_HUMIDITY_HIGH]) << 2));
            p[10] = static_cast<BYTE>((High2(alarms[SIM_EXTERNAL_LOW]) << 6) | (High2(alarms[SIM_TEMPERATURE_LOW]) << 4)
                                      | (High2(alarms[SIM_HUMIDITY_LOW]) << 2));
        }
        p[7] = Low(alarms[SIM_EXTERNAL_HIGH]);
        p[8] = Low(alarms[SIM_TEMPERATURE_HIGH]);
        p[9] = Low(alarms[SIM_HUMIDITY_HIGH]);
        p[11] = Low(alarms[SIM_EXTERNAL_LOW]);
        p[12] = Low(alarms[SIM_TEMPERATURE_LOW]);
        p[13] = Low(alarms[SIM_HUMIDITY_LOW]);
        p[14] = state.AlarmDelay;
        p[15] = state.AlarmDuration;
        p[16] = state.WorkdayFromHour;
        p[17] = state.WorkdayFromMinute;
        p[18] = state.WorkdayToHour;
        p[19] = state.WorkdayToMinute;
        p[20] = state.DailyDownloadHour;
        p[21] = state.DailyDownloadMinute;
        SimPutDword(p, 22, state.SerialNumber);
        SimPutText(p, 26, state.Comment, 32);
        // The receiver form puts reference, battery and time of day right after the comment and
        // adds the sample count. The other form places the external sensor block in between and
        // sends the full date.
        if (receiverForm) {
            p[58] = state.ReferenceByte;
            p[59] = state.BatteryByte;
            p[60] = static_cast<BYTE>(state.Clock.Hour);
            p[61] = static_cast<BYTE>(state.Clock.Minute);
            p[62] = static_cast<BYTE>(state.Clock.Second);
            SimPutWord(p, 64, samples);
        } else {
            for (std::size_t i = 0; i < SIM_EXTERNAL_BLOCK_LENGTH && i < state.ExternalSensorBlock.size(); ++i)
                p[58 + i] = state.ExternalSensorBlock[i];
            p[116] = state.ReferenceByte;
            p[117] = state.BatteryByte;
            const std::vector<BYTE> clock = TimeA(state.Clock);
            std::copy(clock.begin(), clock.end(), p.begin() + 118);
        }
    }
    // A receiver's status with a reading carries it from byte 57 (three bytes, six for
    // 10-bit samples); it takes precedence over what the layout holds there.
    if (kind == 5 && model >= 1) {
        // The loop bound keeps the reading off the last byte, which is the checksum. On model 4
        // three bytes replace the end of the comment, the reference and the battery byte; six also
        // replace the time.
        const std::size_t width = (model == 4 && state.TenBitSamples) ? 6 : 3;
        for (std::size_t i = 0; i < width && 57 + i + 1 < p.size(); ++i)
            p[57 + i] = state.RealTimeReading[i];
    }
    // Sealing comes last because the reading above changes bytes the checksum covers. For type 05
    // the checksum takes the place of the last comment character.
    if (SimCradleStatusHasChecksum(type))
        SealCradleBody(type, p);
    return p;
}

std::vector<BYTE> SimCradleStatusFrame(BYTE type, const std::vector<BYTE>& body)
{
    // The body must already be sealed for this same type, since the type byte is part of its
    // checksum and nothing is added here.
    std::vector<BYTE> frame {0xBE, 0x09, type};
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

std::vector<BYTE> SimDailyPacket(BYTE number, const std::vector<BYTE>& data)
{
    // Every packet has the same length: short data is filled with zeros and data beyond the limit
    // is ignored. The checksum includes the prefix and the number.
    std::vector<BYTE> packet {0xBE, 0xA5, number};
    for (std::size_t i = 0; i < SIM_DAILY_DATA_LENGTH; ++i)
        packet.push_back(i < data.size() ? data[i] : BYTE {0});
    packet.push_back(SimChecksum(packet));
    return packet;
}

std::vector<std::vector<BYTE>> SimDailyPackets(const std::vector<BYTE>& image)
{
    std::vector<std::vector<BYTE>> packets;
    // An empty image gives no packets. The last one may be partly filled and is padded by
    // SimDailyPacket, so the sample count has to tell the receiver where the data ends.
    for (std::size_t at = 0; at < image.size(); at += SIM_DAILY_DATA_LENGTH) {
        const auto end = image.begin() + static_cast<std::ptrdiff_t>(std::min(image.size(), at + SIM_DAILY_DATA_LENGTH));
        // The number is the count of packets so far, starting at 0; being one byte, it would begin
        // again at 0 after 256 packets.
        packets.push_back(SimDailyPacket(static_cast<BYTE>(packets.size()),
                                         std::vector<BYTE>(image.begin() + static_cast<std::ptrdiff_t>(at), end)));
    }
    return packets;
}

// ---------------------------------------------------------------- wireless unit

std::vector<BYTE> SimWirelessStatusBody(const SimWirelessState& state)
{
    // The order of the fields is the order on the line. The second byte is always zero, and the
    // year is counted from 2000.
    return {state.FirmwareTimes10,
            0x00,
            state.UnitId,
            state.Flags,
            static_cast<BYTE>(state.Clock.Year - 2000),
            static_cast<BYTE>(state.Clock.Month),
            static_cast<BYTE>(state.Clock.Day),
            static_cast<BYTE>(state.Clock.Hour),
            static_cast<BYTE>(state.Clock.Minute),
            static_cast<BYTE>(state.Clock.Second)};
}

std::vector<BYTE> SimWirelessStatusFrame(BYTE type, const std::vector<BYTE>& body)
{
    std::vector<BYTE> frame {0xEB, 0x80, type};
    frame.insert(frame.end(), body.begin(), body.end());
    // Computed before it is appended, so it covers the prefix, the type and the body but not
    // itself.
    frame.push_back(SimChecksum(frame));
    return frame;
}
