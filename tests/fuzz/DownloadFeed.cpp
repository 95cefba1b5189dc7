/*
 * Turns a string of fuzz bytes into one simulated download and runs it through the engine. The
 * bytes are decoded into a few settings and the raw line data; the settings build a simulated
 * device whose status frames go to the engine, followed by the line data as packets, with
 * checksums put right on request. Simulated time then runs on until pending work has ended. A
 * download that completes reaches the document here, which builds a data set from it, saves it and
 * loads it again, and any failure there trips a FuzzCheck. The result tells whether at least one
 * download completed.
 */
#include "fuzz/DownloadFeed.h"

#include "fuzz/FuzzInput.h"
#include "logger/SampleMemory.h"
#include "platform/Archive.h"
#include "sim/EngineInternals.h"
#include "sim/FeedEngine.h"
#include "sim/QuietDocument.h"
#include "storage/CorvantaFile.h"
#include "storage/DataSetSink.h"

#include <array>
#include <iterator>
#include <optional>

namespace {

constexpr std::array<double, 6> CURRENT_FIRMWARE = {10.0, 10.3, 11.0, 12.5, 13.0, 14.1};
constexpr std::array<double, 7> OLDER_FIRMWARE = {5.0, 5.5, 6.0, 7.2, 8.0, 9.0, 9.9};
constexpr std::array<BYTE, 4> SMALL_LOGGER_FIRMWARE = {0x19, 0x20, 0x21, 0x23};
// Temperature, humidity, both, each with the external input (of kind 1 from firmware 10),
// the external input alone, nothing.
constexpr std::array<BYTE, 8> CURRENT_SENSORS = {0x02, 0x04, 0x06, 0x0B, 0x0D, 0x0F, 0x09, 0x00};
constexpr std::array<BYTE, 7> OLDER_SENSORS = {0x02, 0x04, 0x06, 0x07, 0x03, 0x05, 0x01};

// These maxima bound the work of one input. The count is taken modulo the maximum plus one, so 0
// and the maximum itself both occur: 5000 becomes 5000 % 2049 = 902 for a logger.
constexpr WORD MAX_LOGGER_SAMPLES = 2048;
constexpr WORD MAX_SMALL_LOGGER_SAMPLES = 1000;
constexpr WORD MAX_DAILY_SAMPLES = 700;
// Time for the dispatcher's tries, the download watchdog and the daily poll to end.
constexpr std::uint64_t SETTLE_MS = 13000;

// Pieces of at least this many bytes a poll period: the line's pace (19200 baud gives 38
// bytes in 20 ms), so that no packet takes longer than the download watchdog allows.
constexpr std::size_t LINE_PIECE = 24;

constexpr std::size_t PACKET_DATA = 256;
constexpr std::size_t RELAYED_PACKET_DATA = 75;
// The older packet has one byte, the data and one checksum byte, 258 in all; it has no two-byte
// mark to search for, so such packets are found by position alone.
constexpr std::size_t OLDER_PACKET_LENGTH = 1 + PACKET_DATA + 1;
// The sum of the two bytes 0xEB and 0x93 that mark a packet, 382, from which the checksum starts.
constexpr unsigned DOWNLOAD_PRESET = 0xEB + 0x93;

// Folds any byte into the table, so that no input is rejected for its choice: 7 in a table of six
// entries gives index 1. The table must not be empty.
template <class Table>
auto Pick(const Table& table, BYTE choice)
{
    return table[choice % std::size(table)];
}

// Only the number of samples matters in the simulated states, since the packet bytes sent come
// from the input's Line.
std::vector<WORD> Zeros(std::size_t n)
{
    return std::vector<WORD>(n, 0);
}

// A fixed time rather than the clock, so that the same input gives the same dates in every run.
const SimDateTime LAST_SAMPLE{2026, 3, 9, 9, 0, 0};

// Completed downloads are taken as the document takes them: a data set with a plot per
// channel, which is saved and must load again.
class CDownloadDocument : public CQuietDocument {
public:
    int Completions = 0;

    // Takes the time and value arrays out of the download by moving them, so they are gone from it
    // afterwards. It may run more than once for one input; each run counts and writes the same
    // file name again.
    void OnDownloadComplete(DownloadCompleteInfo& download) override
    {
        ++Completions;
        const BOOL daily = download.Kind == DOWNLOAD_KIND_DAILY ? TRUE : FALSE;
        CDataTreeList tree;
        CDataTreeSink sink(tree);
        CDataTreeBranch* dataSet = sink.AddNewDataSet("Download");
        const WORD interval = download.Interval;
        dataSet->StartTime = download.StartTime;
        dataSet->IntervalSeconds = static_cast<short>(interval);
        for (std::optional<ChannelInfo>& channel : download.Channels) {
            // A channel the download does not carry is an empty optional and gets no plot.
            if (!channel)
                continue;
            ChannelInfo& info = *channel;
            // A channel without arrays is treated as one with no samples.
            FloatArray times = info.Times ? std::move(*info.Times) : FloatArray();
            FloatArray values = info.Values ? std::move(*info.Values) : FloatArray();
            // Has to come before the arrays are moved into the tree below, after which their sizes
            // here say nothing.
            FuzzCheck(times.size() == values.size(), "a downloaded channel has not one value per time");
            CDataTreeBranch* plot = sink.AddDataSetToTree(dataSet->Id, std::move(times), std::move(values), info.Name,
                                                          interval, info.Unit, dataSet->StartTime, 0xFFFF,
                                                          info.UserSensorSlot, info.SensorType);
            FuzzCheck(plot != nullptr, "a downloaded channel could not be added");
            // The gaps are not among the arguments above, so they are set on the finished plot,
            // before the data set is saved.
            plot->Gaps = info.Gaps;
        }
        const std::string path = (FeedFolder() / "download.cvd").string();
        CCorvantaFile file(sink, FeedSettings());
        FuzzCheck(file.Save(path, dataSet, FALSE, daily ? 1 : 0, "", FILE_KIND_DATA) != FALSE,
                  "a downloaded data set cannot be saved");
        // Loading goes into a tree of its own, apart from the one just saved. Only success is
        // checked; the contents are not compared.
        CDataTreeList loaded;
        CDataTreeSink loadedSink(loaded);
        CCorvantaFile reader(loadedSink, FeedSettings());
        FuzzCheck(reader.Load(path, 0) != FALSE, "a downloaded data set, saved, does not load");
    }
};

void Append(std::vector<BYTE>& to, const std::vector<BYTE>& bytes)
{
    to.insert(to.end(), bytes.begin(), bytes.end());
}

}  // namespace

// Writes the fields in the order in which Decode reads them; the two must change together. Line
// goes last and without a length, because Decode takes all the remaining bytes for it.
std::vector<BYTE> DownloadInput::Encode() const
{
    CArchiveWriter ar;
    // The form takes the low seven bits and Seal the top one: form 2 with Seal gives 0x82.
    ar.WriteByte(static_cast<BYTE>(static_cast<BYTE>(Form) | (Seal ? 0x80 : 0)));
    ar.WriteByte(Firmware);
    ar.WriteByte(Sensors);
    ar.WriteWord(Samples);
    ar.WriteWord(Interval);
    ar.WriteByte(Extra);
    ar.WriteBytes(Line.data(), Line.size());
    return ar.Bytes();
}

// Decoding what Encode wrote gives the same settings back. The other way round the first byte may
// differ, because a form number beyond the last is folded into the valid ones.
DownloadInput DownloadInput::Decode(const BYTE* data, std::size_t size)
{
    CFuzzInput input(data, size);
    DownloadInput d;
    const BYTE form = input.Byte();
    d.Form = static_cast<EDownloadForm>((form & 0x7F) % static_cast<BYTE>(EDownloadForm::Count));
    d.Seal = (form & 0x80) != 0;
    d.Firmware = input.Byte();
    d.Sensors = input.Byte();
    d.Samples = input.Word();
    d.Interval = input.Word();
    d.Extra = input.Byte();
    d.Line = input.Rest();
    return d;
}

SimLoggerState DownloadLoggerState(const DownloadInput& input)
{
    SimLoggerState s;
    const bool older = input.Form == EDownloadForm::OlderLogger;
    s.FirmwareVersion = older ? Pick(OLDER_FIRMWARE, input.Firmware) : Pick(CURRENT_FIRMWARE, input.Firmware);
    s.SensorByte = older ? Pick(OLDER_SENSORS, input.Sensors) : Pick(CURRENT_SENSORS, input.Sensors);
    // Passed on as it comes, without folding, so the engine also meets an interval of 0.
    s.Interval = input.Interval;
    s.LastSampleTime = LAST_SAMPLE;
    // Bit 0 of Extra says whether the device is logging; the cradle state uses the higher bits.
    s.SetLoggingState((input.Extra & 1) ? 1 : 0);
    const std::size_t n = input.Samples % (MAX_LOGGER_SAMPLES + 1);
    // The three channels get the same length whatever the sensor byte says is fitted.
    s.Samples.External = s.Samples.Temperature = s.Samples.Humidity = Zeros(n);
    return s;
}

SimBrisolaneState DownloadSmallLoggerState(const DownloadInput& input)
{
    SimBrisolaneState s;
    s.FirmwareCode = Pick(SMALL_LOGGER_FIRMWARE, input.Firmware);
    s.Interval = input.Interval;
    s.LastSampleTime = LAST_SAMPLE;
    // Eleven hours before the last sample, whatever the interval and the number of samples, so the
    // times in the status need not fit the count.
    s.FirstSampleTime = SimDateTime{2026, 3, 8, 22, 0, 0};
    s.SetLoggingState((input.Extra & 1) ? 1 : 0);
    s.Samples = Zeros(input.Samples % (MAX_SMALL_LOGGER_SAMPLES + 1));
    return s;
}

SimCradleState DownloadCradleState(const DownloadInput& input)
{
    SimCradleState s;
    // Bits 1 and 2 of Extra give models 1 to 4. With Extra 0x36 they hold 3, so the model is 4,
    // and as 0x10 and 0x20 are also set, the samples have ten bits and the contact is on.
    s.Model = static_cast<BYTE>(1 + ((input.Extra >> 1) & 3));   // model 0 has no daily download
    s.TenBitSamples = s.Model == 4 && (input.Extra & 0x10) != 0;
    s.CradleContactOn = (input.Extra & 0x20) != 0;
    s.SensorByte = Pick(CURRENT_SENSORS, input.Sensors);
    s.Interval = input.Interval;
    const std::size_t n = input.Samples % (MAX_DAILY_SAMPLES + 1);
    s.DailySamples.External = s.DailySamples.Temperature = s.DailySamples.Humidity = Zeros(n);
    s.DailySamples.Contact.assign(n, 0);
    return s;
}

// An input that completes no download is a normal outcome, so the result is dropped; only a failed
// FuzzCheck counts.
void FeedDownload(const BYTE* data, std::size_t size)
{
    DownloadCompletes(data, size);
}

// Each form follows the same order: mark the device as found, open the line, let the engine see a
// status, then send the packets. Returns false at once when the line does not open. Without Seal
// the line data goes out with whatever checksums the input holds.
bool DownloadCompletes(const BYTE* data, std::size_t size)
{
    DownloadInput input = DownloadInput::Decode(data, size);
    CFeedEngine feed;
    CTarsenix& engine = *feed.Engine;
    CDownloadDocument document;
    feed.View.Document = &document;
    // A reference into the input: sealing changes the bytes in place, so it must happen before
    // they are copied into the bytes to send.
    std::vector<BYTE>& line = input.Line;

    switch (input.Form) {
    case EDownloadForm::Logger:
    case EDownloadForm::RelayedLogger:
    case EDownloadForm::OlderLogger: {
        const bool relayed = input.Form == EDownloadForm::RelayedLogger;
        CEngineInternals::Records(engine).Found().Tarsenix = relayed ? 0 : 1;
        CEngineInternals::Records(engine).Found().Receiver = relayed ? 1 : 0;
        if (!feed.OpenLine())
            return false;
        const SimLoggerState state = DownloadLoggerState(input);
        const std::vector<BYTE> body = SimLoggerStatusBody(state);
        // The engine receives this status before the download is asked for; the status sent along
        // with the packets is of another type.
        feed.Receive(SimLoggerStatusFrame(SimLoggerStatusType(state, 2), body));
        const BYTE type = SimLoggerStatusType(state, 1);
        std::vector<BYTE> sent;
        if (relayed) {
            // A relayed download is started by BeginDownload, and its packets of 2 + 75 + 1 = 78
            // bytes go out without a status in front.
            engine.BeginDownload();
            if (input.Seal)
                SealPackets(line, {{{0xEB, 0x93}, 2 + RELAYED_PACKET_DATA + 1, DOWNLOAD_PRESET}});
            sent = line;
        } else if (input.Form == EDownloadForm::Logger) {
            engine.Download();
            if (input.Seal) {
                // The first packet is sealed by its position, directly behind the status; the
                // search for 0xEB 0x93 begins after it, at byte 259.
                SealPacketAt(line, 0, 2 + PACKET_DATA + 1, DOWNLOAD_PRESET);
                SealPackets(line, {{{0xEB, 0x93}, 2 + PACKET_DATA + 1, DOWNLOAD_PRESET}}, 2 + PACKET_DATA + 1);
            }
            sent = SimLoggerStatusFrame(type, body);
            Append(sent, line);
        } else {
            // Each packet behind its status, its checksum continuing the status's sum.
            engine.Download();
            const std::vector<BYTE> status = SimLoggerStatusFrame(type, body);
            const unsigned statusSum = SimSum(status);
            // The last packet may be short: 600 bytes of line data give packets at 0, 258 and 516,
            // the last with 84 bytes, each with its own status. Empty line data sends nothing at
            // all, not even a status.
            for (std::size_t at = 0; at < line.size(); at += OLDER_PACKET_LENGTH) {
                if (input.Seal)
                    SealPacketAt(line, at, OLDER_PACKET_LENGTH, statusSum);
                Append(sent, status);
                sent.insert(sent.end(), line.begin() + static_cast<std::ptrdiff_t>(at),
                            line.begin() + static_cast<std::ptrdiff_t>(std::min(at + OLDER_PACKET_LENGTH, line.size())));
            }
        }
        feed.ReceiveInPieces(sent, LINE_PIECE);
        break;
    }
    case EDownloadForm::SmallLogger: {
        CEngineInternals::Records(engine).Found().Brisolane = 1;
        if (!feed.OpenLine())
            return false;
        const SimBrisolaneState state = DownloadSmallLoggerState(input);
        feed.Receive(SimBrisolaneStatusFrame(SimBrisolaneStatusBody(state, 2)));
        engine.Download();
        if (input.Seal) {
            // The amount of data in a packet depends on the firmware, so the sealed length is 242
            // or 227 bytes.
            const std::size_t data = state.Firmware2OrLater() ? 240 : 225;
            SealPackets(line, {{{0xE5, 0xA5, 0x6B}, 1 + data + 1, 0x154}});
        }
        std::vector<BYTE> sent = SimBrisolaneStatusFrame(SimBrisolaneStatusBody(state, 1));
        Append(sent, line);
        feed.ReceiveInPieces(sent, LINE_PIECE);
        break;
    }
    // No download is asked for here, unlike in the other forms: the cradle's status and the
    // packets behind it are all the engine gets.
    case EDownloadForm::Daily:
    default: {
        CEngineInternals::Records(engine).Found().Receiver = 1;
        if (!feed.OpenLine())
            return false;
        const SimCradleState state = DownloadCradleState(input);
        if (input.Seal)
            SealPackets(line, {{{0xBE, 0xA5}, 1 + SIM_DAILY_DATA_LENGTH + 1, 0xBE + 0xA5}});
        const BYTE type = SimCradleStatusType(state.Model, 7);
        std::vector<BYTE> sent = SimCradleStatusFrame(type, SimCradleStatusBody(state, type));
        Append(sent, line);
        feed.ReceiveInPieces(sent, LINE_PIECE);
        break;
    }
    }
    // Completions is read only after this wait, so a download that ends on a timer still counts.
    feed.Clock.Advance(SETTLE_MS);
    return document.Completions > 0;
}
