// The seeds of the fuzz targets, made with the program's own writers and the simulated
// devices, so that they follow the formats as the program has them now.
#include "fuzz/DownloadFeed.h"
#include "fuzz/FileFeeds.h"
#include "fuzz/FuzzTargets.h"
#include "logger/DownloadFixture.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/Prompts.h"
#include "platform/VirtualClock.h"
#include "sim/FeedEngine.h"
#include "sim/SimCradle.h"
#include "sim/SimFrames.h"
#include "sim/SimLogger.h"
#include "sim/SimSmallLogger.h"
#include "storage/CorvantaFile.h"
#include "storage/DataSetSink.h"
#include "storage/PasswordHash.h"
#include "storage/SensorCalibration.h"
#include "storage/SensorsDefinition.h"
#include "storage/Settings.h"

#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<BYTE>;

Bytes Joined(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The download seeds pass 1 for first where the feed itself puts the opening status on the line;
// with the default 0 that status is kept.
Bytes FramesFrom(const std::vector<SimFrame>& frames, std::size_t first = 0)
{
    Bytes out;
    for (std::size_t k = first; k < frames.size(); ++k)
        out.insert(out.end(), frames[k].Bytes.begin(), frames[k].Bytes.end());
    return out;
}

using downloadtest::RawPattern;

// Firmware and sensors are choices the feed resolves, not a version or a sensor byte. The default
// for extra sets only the logging bit. Line and Seal keep their defaults, as the add function in
// DownloadSeeds fills them.
DownloadInput Parameters(EDownloadForm form, BYTE firmware, BYTE sensors, WORD samples, BYTE extra = 1)
{
    DownloadInput in;
    in.Form = form;
    in.Firmware = firmware;
    in.Sensors = sensors;
    in.Samples = samples;
    in.Interval = 30;
    in.Extra = extra;
    return in;
}

// The length comes from Temperature, so the state must already have its number of samples; the
// other two series are brought to that same length. The differing second argument is what sets the
// three calls apart.
void PatternSamples(SimSamples& samples, int range)
{
    const std::size_t n = samples.Temperature.size();
    samples.Temperature = RawPattern(n, 1, range);
    samples.Humidity = RawPattern(n, 2, range);
    samples.External = RawPattern(n, 3, range);
}

// The logger state the download feed makes of the parameters, with samples of its form.
SimLoggerState LoggerState(const DownloadInput& in)
{
    // Starting from the feed's own state keeps the packets in step with the status the feed will
    // build from the same parameters; only the sample values are replaced.
    SimLoggerState state = DownloadLoggerState(in);
    PatternSamples(state.Samples, state.FirmwareVersion >= 10.0 ? 1024 : 256);
    return state;
}

// The memory of a logger as a receiver relays it: packets of 75 data bytes, each with its header.
Bytes RelayedPackets(const SimLoggerState& state)
{
    const Bytes image = SimPack10Bit(state.LoggedSamples(), false);
    Bytes packets;
    // The last packet carries what is left: an image of 160 bytes gives packets 0, 1 and 2 with
    // 75, 75 and 10 bytes. An empty image gives no packets.
    for (WORD k = 0; k * 75u < image.size(); ++k) {
        const auto from = image.begin() + k * 75;
        const Bytes data(from, from + static_cast<std::ptrdiff_t>(std::min<std::size_t>(75, image.size() - k * 75u)));
        packets = Joined({packets, SimDownloadPacket(k, data, true, 75)});
    }
    return packets;
}

// ---------------------------------------------------------------- the frame parser

// Mode bits of the parser feed (sim/ParserFeed.h).
constexpr BYTE MODE_TARSENIX = 1;
// The mode values are single bits, so a seed can combine them to name several kinds of device at
// once.
constexpr BYTE MODE_CRADLE = 2;
constexpr BYTE MODE_BRISOLANE = 4;
constexpr BYTE MODE_RECEIVER = 8;
constexpr BYTE MODE_FIRMWARE_10 = 16;
constexpr BYTE MODE_WIRELESS = 32;
// Set by DownloadMode, which puts three more bytes behind the mode byte; the frames then start at
// the fifth byte of the seed instead of the second.
constexpr BYTE MODE_DOWNLOAD = 64;
constexpr BYTE MODE_SEAL = 128;

// A download in progress: sensors, samples = 1 + 3 * count byte, what runs.
Bytes DownloadMode(BYTE mode, BYTE sensors, BYTE countByte, BYTE what)
{
    // The count byte reaches only numbers of the form 1 + 3 * n: 33 stands for 100 samples and 100
    // for 301. A seed's frames should be made with a number that can be expressed this way.
    return {static_cast<BYTE>(mode | MODE_DOWNLOAD), sensors, countByte, what};
}

}  // namespace

// Builds each seed as a mode byte, or the four bytes of DownloadMode, followed by frames from the
// simulated devices. Frames passed to the add function are also gathered for one mixed seed at the
// end; the download seeds are pushed directly and stay out of it.
std::vector<FuzzSeed> ParserSeeds()
{
    std::vector<FuzzSeed> seeds;
    Bytes everything;
    auto add = [&](BYTE mode, const Bytes& frames) {
        // The inner braces make a list of one byte holding the mode, not a vector of that length.
        seeds.push_back(Joined({{mode}, frames}));
        everything.insert(everything.end(), frames.begin(), frames.end());
    };

    // Logger statuses of the three forms (firmware 5.0, 7.2, 10.0, 13.0), of every kind;
    // the acknowledgement after kind 4; a download of 301 samples of two inputs.
    for (const auto& [form, firmware] : {std::pair{EDownloadForm::OlderLogger, 0}, std::pair{EDownloadForm::OlderLogger, 3},
                                         std::pair{EDownloadForm::Logger, 0}, std::pair{EDownloadForm::Logger, 4}}) {
        CSimLogger logger(0.0);
        logger.State() = LoggerState(Parameters(form, static_cast<BYTE>(firmware), 2, 40));
        // Only the Logger form stands for firmware 10 and later, so the older form must leave that
        // bit out.
        const BYTE mode = static_cast<BYTE>(MODE_TARSENIX | (form == EDownloadForm::Logger ? MODE_FIRMWARE_10 : 0));
        add(mode, logger.StatusFrame(2).Bytes);
        add(mode, Joined({logger.StatusFrame(4).Bytes, {0x00, 0x00}}));
        // The state is replaced as a whole, since the statuses above used 40 samples and the
        // download needs 301, which is 1 + 3 * 100 for the count byte below.
        logger.State() = LoggerState(Parameters(form, static_cast<BYTE>(firmware), 2, 301));
        // No frame is skipped here, unlike in DownloadSeeds: the parser gets the frames from the
        // first one on.
        seeds.push_back(Joined({DownloadMode(mode, 0x06, 100, 1), FramesFrom(logger.DownloadFrames())}));
    }
    // A status frame with the receiver's fixed reply as its body, under the receiver bit alone.
    add(MODE_RECEIVER, SimLoggerStatusFrame(0x22, SimReceiverFixedReply()));
    add(MODE_TARSENIX, SimRealTimeFrame(true, 10, 20, 30));
    add(MODE_TARSENIX | MODE_FIRMWARE_10, SimRealTimeFrame(false, 100, 200, 300));

    // Packets relayed by a receiver: 75 data bytes.
    seeds.push_back(Joined({DownloadMode(MODE_RECEIVER | MODE_FIRMWARE_10 | MODE_SEAL, 0x02, 33, 1),
                            RelayedPackets(LoggerState(Parameters(EDownloadForm::RelayedLogger, 0, 0, 100)))}));

    // The small logger: statuses, its request for the faster line, a download.
    {
        CSimSmallLogger small;
        small.State().Samples = RawPattern(170, 4, 0x7FFF);
        add(MODE_BRISOLANE, small.StatusFrame(2).Bytes);
        add(MODE_BRISOLANE, SimBrisolaneBaudSwitch());
        seeds.push_back(Joined({DownloadMode(MODE_BRISOLANE | MODE_FIRMWARE_10, 0x02, 56, 1), FramesFrom(small.DownloadFrames())}));
    }

    // Cradles of every model (and the receiver's form) and their daily downloads.
    for (BYTE model = 0; model <= 4; ++model) {
        // Five models in two forms make ten cradles, each adding two statuses and one download.
        for (bool receiver : {false, true}) {
            CSimCradle cradle(model, receiver);
            cradle.State().SensorByte = 0x02;
            // Among these ten, only model 4 in the receiver's form has 10-bit samples. This must
            // be set before the next line, which takes the range of the values from it.
            cradle.State().TenBitSamples = model == 4 && receiver;
            cradle.State().DailySamples.Temperature = RawPattern(301, 5, cradle.State().TenBitSamples ? 1024 : 256);
            add(receiver ? MODE_RECEIVER : MODE_CRADLE, cradle.StatusFrame(2).Bytes);
            add(MODE_RECEIVER, cradle.StatusFrame(5).Bytes);
            // Packs the download kind 2, the model from bit 2 on and the 10-bit mark 0x20. Model 3
            // gives 2 + 12 = 14; model 4 with 10-bit samples gives 2 + 16 + 32 = 50.
            const BYTE what = static_cast<BYTE>(2 | (model << 2) | (cradle.State().TenBitSamples ? 0x20 : 0));
            seeds.push_back(Joined({DownloadMode(MODE_RECEIVER | MODE_SEAL, 0x02, 100, what), FramesFrom(cradle.DailyDownloadFrames())}));
        }
    }

    // A wireless unit.
    add(MODE_WIRELESS, SimWirelessStatusFrame(0x02, SimWirelessStatusBody(SimWirelessState{})));

    // Has to stay behind all calls of add, or frames would be missing. It runs the frames of
    // different devices through one parser mode, so the parser also meets kinds that the mode does
    // not name.
    seeds.push_back(Joined({{MODE_TARSENIX | MODE_CRADLE | MODE_FIRMWARE_10}, everything}));
    return seeds;
}

// ---------------------------------------------------------------- data files

namespace {

// A data set with plots of n samples as a download leaves it.
CDataTreeBranch* AddDataSet(CDataTreeSink& sink, const std::string& name, DWORD serial, int plots, int n)
{
    // The set is returned so that a caller can change it before the tree is saved. With n = 0 the
    // plots exist but their arrays are empty.
    CDataTreeBranch* set = sink.AddNewDataSet(name);
    set->StartTime = CPreciseTime(2026, 3, 9, 8, 30, 0);
    set->IntervalSeconds = 60;
    set->SerialNumber = serial;
    set->Comment = "Cold room " + name;
    set->BatteryLevel = 3.1f;
    set->TimeZone = 1;
    set->DailyDownloadTime = CPreciseTime(2000, 1, 2, 6, 15, 0);
    for (int p = 0; p < plots; ++p) {
        FloatArray times(static_cast<std::size_t>(n));
        FloatArray values(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            times[static_cast<std::size_t>(i)] = static_cast<float>(i);
            // The remainder runs from 0 to 12, so the values stay between 4.5 and 7.5, inside the
            // alarm limits of 2 and 8 set below. For i = 3 and p = 1 it is 22 % 13 = 9, which
            // gives 6.75.
            values[static_cast<std::size_t>(i)] = 4.5f + 0.25f * static_cast<float>((i * 7 + p) % 13);
        }
        CDataTreeBranch* plot = sink.AddDataSetToTree(set->Id, std::move(times), std::move(values),
                                                      "Plot " + std::to_string(p), 60, p == 1 ? "%RH" : "\xC2\xB0" "C",
                                                      set->StartTime, static_cast<WORD>(p), 0xFF,
                                                      static_cast<WORD>(p == 1 ? 2 : 1));
        plot->LowAlarm = 2.0f;
        plot->HighAlarm = 8.0f;
        plot->LoggerSensorName = "Probe";
        plot->LoggerSensorUnit = "C";
        // The limit keeps the two gaps apart and within the plot: 7 samples give 2 to 3 and 5 to
        // 6, 20 samples give 2 to 3 and 18 to 19. Shorter plots get no gaps.
        if (n > 6)
            plot->Gaps = {{2, 3}, {n - 2, n - 1}};
        if (p == 0)
            plot->Annotations = {GraphTextAnnotation{1, "Door open", 0.5, 12.0, 1}};
    }
    return set;
}

// What the writer makes of the tree: all data sets, or the first alone.
Bytes SavedBytes(CDataTreeSink& sink, BYTE all, DWORD dailyFlag, BYTE kind)
{
    // The tree needs at least one record, because the first one is passed to the writer. If the
    // save or the read fails, the result is empty and the seed consists of its option bytes alone.
    CFeedFolderScope folder;
    CScriptedPrompts prompts;
    CPromptsScope scope(&prompts);
    const fs::path path = FeedFolder() / "seed.cvd";
    CCorvantaFile file(sink, FeedSettings());
    if (!file.Save(path.string(), sink.Tree.GetAt(0), all, dailyFlag, "", kind))
        return {};
    auto bytes = ReadWholeFile(path);
    return bytes ? *bytes : Bytes();
}

}  // namespace

// Each block builds a tree, saves it with the program's writer and puts the two option bytes in
// front. The trees differ in what they hold: two plots with gaps, a mixed project, and plots
// without samples.
std::vector<FuzzSeed> DataFileSeeds()
{
    std::vector<FuzzSeed> seeds;
    {
        CDataTreeList tree;
        CDataTreeSink sink(tree);
        AddDataSet(sink, "Fridge", 2100345, 2, 20);
        const Bytes file = SavedBytes(sink, FALSE, 0, FILE_KIND_DATA);
        seeds.push_back(DataFileInput(1, 12, file));
        // The same file with another zones byte: 12 + 26 * 7 = 194 keeps time zone 0 but changes
        // the answer to the time-zone question from -5 to 2. Option 0 also turns the automatic
        // time zone off.
        seeds.push_back(DataFileInput(0, 12 + 26 * 7, file));
        seeds.push_back(DataFileInput(1, 12, SavedBytes(sink, FALSE, 0, FILE_KIND_DATA_REPORT)));
        seeds.push_back(DataFileInput(1, 12, SavedBytes(sink, FALSE, 0, FILE_KIND_LOGGER_REPORT)));
    }
    {
        // A project: three data sets, one of a small logger, one with a histogram of its
        // first plot, one without plots; saved as a day's file too.
        CDataTreeList tree;
        CDataTreeSink sink(tree);
        AddDataSet(sink, "Store", 1001, 3, 9);
        CDataTreeBranch* small = AddDataSet(sink, "Small", 500123, 1, 5);
        // Set on the returned data set after it is in the tree; it counts because the tree is
        // saved further down.
        small->BrisolaneSession = 1;
        CDataTreeBranch* histogramSet = AddDataSet(sink, "Histogram", 1002, 1, 12);
        // Three counts for three bins: 2.0, 2.5 and 3.0, from the first bin, the width and the
        // last bin set below. The last index 11 is the final sample of the 12 in the plot above.
        CDataTreeBranch* histogram = sink.AddDataSetToTree(histogramSet->Id, {0, 1, 2}, {4, 9, 1}, "Histogram", 60,
                                                           "", histogramSet->StartTime, 0, 0xFF, 1);
        histogram->AnalysisKind = ANALYSIS_HISTOGRAM;
        histogram->HistogramFirstBin = 2.0;
        histogram->HistogramBinWidth = 0.5;
        histogram->HistogramLastBin = 3.0;
        histogram->HistogramLastIndex = 11;
        sink.AddNewDataSet("Empty");
        seeds.push_back(DataFileInput(1, 12, SavedBytes(sink, TRUE, 0, FILE_KIND_DATA)));
        // The same tree saved with the daily flag; the zones byte 15 makes the settings' time zone
        // 3 instead of 0.
        seeds.push_back(DataFileInput(1, 15, SavedBytes(sink, TRUE, 1, FILE_KIND_DATA)));
    }
    {
        CDataTreeList tree;
        CDataTreeSink sink(tree);
        // Plots whose arrays are empty, so the reader meets sample counts of zero.
        AddDataSet(sink, "Nothing logged", 7, 2, 0);
        seeds.push_back(DataFileInput(1, 12, SavedBytes(sink, TRUE, 0, FILE_KIND_DATA)));
    }
    return seeds;
}

std::vector<FuzzSeed> OlderDataFileSeeds()
{
    // The layouts the program no longer writes are committed files.
    return {};
}

// ---------------------------------------------------------------- the daily merge

namespace {

// Cradle, interval, time zone and comment are the same for each download made here, so two of them
// differ by serial number, plots, samples and start. A test of another logger therefore only needs
// another serial number.
DailyMergeInput Download(DWORD serial, std::size_t plots, WORD samples, std::int64_t startTicks)
{
    DailyMergeInput in;
    in.SerialNumber = serial;
    in.CradleId = 4;
    in.Interval = 300;
    in.TimeZone = 1;
    in.StartTicks = startTicks;
    in.Comment = "Cradle room";
    for (std::size_t k = 0; k < plots; ++k) {
        DailyMergePlot p;
        p.SensorType = static_cast<WORD>(k == 1 ? 2 : 1);
        p.Samples = samples;
        p.First = 5.0f + static_cast<float>(k);
        p.Step = 0.125f;
        in.Plots.push_back(p);
    }
    // Last is inclusive: 48 samples give 0 to 47. First keeps its default 0, so the whole download
    // is merged unless a caller changes it.
    in.Last = static_cast<short>(samples - 1);
    return in;
}

// The day's file the merge writes from the downloads, one after the other.
Bytes DayFileOf(std::initializer_list<DailyMergeInput> downloads)
{
    // Each download gets a tree and a merger of its own, while the path stays the same, so the
    // file is all that passes from one merge to the next.
    CFeedFolderScope folder;
    CVirtualClock clock;
    clock.Install();
    CScriptedPrompts prompts;
    CPromptsScope scope(&prompts);
    CSettings settings = FeedSettings();
    settings.DailyDownloadFolder = FeedFolder().string() + "/";
    const fs::path path = FeedFolder() / "seed.cvj";
    std::error_code ec;
    // A file left from an earlier call would be merged into and end up in this seed. The error
    // code takes the case that there is none.
    fs::remove(path, ec);
    for (const DailyMergeInput& in : downloads) {
        CDataTreeList tree;
        CDataTreeSink sink(tree);
        CCorvantaFile file(sink, settings);
        file.MergeDailyDownload(path.string(), AddDailyDownload(sink, in), in.First, in.Last);
    }
    auto bytes = ReadWholeFile(path);
    // Without a file the result is empty, which the feed takes as a day that has no file yet.
    return bytes ? *bytes : Bytes();
}

}  // namespace

// The seeds lie on a grid of five-minute samples that starts at midnight, so each case is set by
// the sample number at which the new download begins. Day's files come from the program's own
// merge through DayFileOf.
std::vector<FuzzSeed> DailyMergeSeeds()
{
    const std::int64_t start = CPreciseTime(2026, 3, 9, 0, 0, 0).Ticks;
    // Ticks are 100 nanoseconds: 300 seconds are 3,000,000,000 of them, more than a signed 32-bit
    // number holds, hence the 64-bit factors.
    const std::int64_t fiveMinutes = 300LL * 10000000LL;
    const DailyMergeInput morning = Download(2100345, 2, 48, start);
    DailyMergeInput gapped = morning;
    // Leaves samples 10 to 14 of the first plot as a gap; the second plot has none.
    gapped.Plots[0].GapStart = 10;
    gapped.Plots[0].GapLength = 5;

    std::vector<FuzzSeed> seeds;
    // No day's file yet.
    seeds.push_back(morning.Encode());
    // The next download continues the stored one; one overlaps it and fills its gap; one
    // of another logger becomes a data set of its own; one is merged from sample 10 on.
    DailyMergeInput next = Download(2100345, 2, 24, start + 48 * fiveMinutes);
    next.DayFile = DayFileOf({morning});
    seeds.push_back(next.Encode());
    // Starts at stored sample 5, so its samples 5 to 9 fall on the gap at 10 to 14. Its 30 samples
    // end at stored position 34, well inside the 48 stored ones.
    DailyMergeInput overlap = Download(2100345, 2, 30, start + 5 * fiveMinutes);
    overlap.DayFile = DayFileOf({gapped});
    overlap.Options = 1;
    seeds.push_back(overlap.Encode());
    // Its serial number is neither of the two in the day's file, so the file already holds two
    // other data sets when this one is added.
    DailyMergeInput other = Download(2100999, 1, 12, start);
    other.DayFile = DayFileOf({morning, Download(2100777, 3, 6, start)});
    seeds.push_back(other.Encode());
    DailyMergeInput part = Download(2100345, 2, 40, start + 40 * fiveMinutes);
    // Skips the part that overlaps: sample 10 of a download that begins at position 40 lies at
    // position 50. The stored data end at 47, so positions 48 and 49 are in neither.
    part.First = 10;
    part.DayFile = next.DayFile;
    seeds.push_back(part.Encode());
    return seeds;
}

// ---------------------------------------------------------------- the stores

namespace {

// The writer's bytes with the header string replaced by one of the same length.
Bytes Retagged(Bytes bytes, const std::string& header)
{
    // Replaces the text only if the first byte, taken as the length of the header string, equals
    // the new header's length; otherwise the bytes come back unchanged. The size test makes sure
    // that the length byte and the whole header are there. What follows the header is not touched.
    if (!bytes.empty() && bytes[0] == header.size() && bytes.size() > header.size())
        std::copy(header.begin(), header.end(), bytes.begin() + 1);
    return bytes;
}

}  // namespace

// Gives the feed's plain settings, then a filled version, then the filled one again under older
// version names. The filled values reach lists, a folder, numbers and strings, so the reader has
// more than empty fields to take in.
std::vector<FuzzSeed> SettingsSeeds()
{
    CFeedFolderScope folder;
    CVirtualClock clock;
    clock.Install();
    CSettings settings = FeedSettings();
    std::vector<FuzzSeed> seeds{settings.ToBytes()};

    settings.LoggerIds[1] = LoggerIdStruct{2100345, "Fridge", 1};
    // The name holds letters of two bytes each in UTF-8, so its length in bytes differs from its
    // length in characters.
    settings.LoggerIds[200] = LoggerIdStruct{500123, "Van \xC3\xA9t\xC3\xA9", 0};
    settings.HumidityFactoryDefaults = {{2100345, 204, 390225}, {2100346, 199, 390001}};
    settings.DailyDownloadFolder = "/srv/corvanta/daily/";
    settings.TimeZone = 3;
    settings.ModemPhoneNumber = "0123 456789";
    settings.SavedSetup.Comment = "Ward 7";
    const Bytes current = settings.ToBytes();
    seeds.push_back(current);
    // Only the name in the header changes, and the body keeps the present layout. A reader that
    // goes by the version therefore meets fields that do not match it, which a well-formed older
    // file would not show.
    for (const char* version : {"1.0", "1.2", "1.3", "1.5", "1.8", "2.0", "2.3", "2.6", "2.8", "3.0"})
        seeds.push_back(Retagged(current, std::string("Settings v.") + version));
    return seeds;
}

// The first two seeds come from the store's own writer, once without loggers and once with three.
// The older layouts have to be written by hand below, as Serialize gives only the present one.
std::vector<FuzzSeed> CalibrationSeeds()
{
    CFeedFolderScope folder;
    CSensorCalibration store;
    // Makes the first seed free of logger records whatever a new store starts with.
    store.Loggers.clear();
    std::vector<FuzzSeed> seeds;
    CArchiveWriter empty;
    store.Serialize(empty);
    seeds.push_back(empty.Bytes());

    for (int id : {2100345, 2100346, 500123}) {
        CTarsenixSensorsCalibrationInfo rec(id);
        // One record of the three gets another flag than the value for no user sensor, so both
        // cases are in the seed.
        rec.Flag = id == 2100346 ? BYTE{3} : CALIBRATION_NO_USER_SENSOR;
        rec.Gains[1] = 1.02f;
        rec.Offsets[1] = -0.3f;
        store.Loggers.push_back(rec);
    }
    store.TypeCalibrations[4].Gain = 0.98f;
    CArchiveWriter current;
    store.Serialize(current);
    seeds.push_back(current.Bytes());

    // The older layouts: a 32-bit count, then records of 1.0 (id, two gain and offset
    // pairs), 1.1 (and the slot byte), 1.2 (id, slot, 14 pairs) and 1.3 (15 pairs).
    for (int minor = 0; minor <= 3; ++minor) {
        CArchiveWriter ar;
        ar.WriteString("SensorCalibration 1." + std::to_string(minor));
        // The count of the records that follow; it must agree with the loop below, or all later
        // fields would be read from the wrong place.
        ar.WriteLong(10);
        for (int t = 0; t < 10; ++t) {
            ar.WriteFloat(1.0f);
            ar.WriteFloat(0.0f);
            ar.WriteFloat(100.0f);
            ar.WriteFloat(-40.0f);
        }
        ar.WriteLong(2);
        for (int r = 0; r < 2; ++r) {
            ar.WriteLong(2100345 + r);
            // The slot byte stands before the pairs from 1.2 on and behind them in 1.1, while 1.0
            // has none. A record is thus 20 bytes in 1.0, 21 in 1.1, 117 in 1.2 and 125 in 1.3.
            if (minor >= 2) {
                // The two records take different slot bytes, 0xFF and 2, as they do in layout 1.1
                // below.
                ar.WriteByte(static_cast<BYTE>(r == 0 ? 0xFF : 2));
                for (int t = 0; t < (minor == 3 ? 15 : 14); ++t) {
                    ar.WriteFloat(1.0f + 0.01f * static_cast<float>(t));
                    ar.WriteFloat(-0.1f * static_cast<float>(t));
                }
            } else {
                for (float v : {1.01f, -0.2f, 0.99f, 0.4f})
                    ar.WriteFloat(v);
                if (minor == 1)
                    ar.WriteByte(static_cast<BYTE>(r == 0 ? 0xFF : 2));
            }
        }
        seeds.push_back(ar.Bytes());
    }
    return seeds;
}

std::vector<FuzzSeed> UserSensorSeeds()
{
    CFeedFolderScope folder;
    // A new store may already hold sensors, so each slot is cleared before the first seed is
    // written.
    CSensorsDefinition store;
    for (int slot = 0; slot < DEFINED_SENSOR_SLOTS; ++slot)
        store.RemoveSensor(static_cast<BYTE>(slot));
    std::vector<FuzzSeed> seeds;
    CArchiveWriter empty;
    store.Serialize(empty);
    seeds.push_back(empty.Bytes());

    // AddSensor returns the slot, which SetSensor needs to fill in the rest. Door has two state
    // texts and no unit; the other two sensors have a unit and leave the texts empty.
    const BYTE door = store.AddSensor("Door");
    store.SetSensor(door, "Door", "", 5, 0.0, 1.0, 0.0, 1.0, "Open", "Closed", 2);
    const BYTE flow = store.AddSensor("Flow");
    store.SetSensor(flow, "Flow", "l/min", 6, 4.0, 20.0, 0.0, 120.0, "", "", 5);
    const BYTE level = store.AddSensor("Tank level");
    store.SetSensor(level, "Tank level", "m", 7, 0.0, 10.0, 0.0, 3.5, "", "", 7);
    CArchiveWriter used;
    store.Serialize(used);
    seeds.push_back(used.Bytes());
    return seeds;
}

// ---------------------------------------------------------------- downloads


std::vector<FuzzSeed> DownloadSeeds()
{
    std::vector<FuzzSeed> seeds;
    // Takes the input by value, so the caller's copy keeps its empty line. Each call gives two
    // seeds that differ only in Seal: one with the checksums the simulated device made, one where
    // the feed puts matching ones in.
    auto add = [&](DownloadInput in, const Bytes& line) {
        in.Line = line;
        seeds.push_back(in.Encode());
        in.Seal = true;
        seeds.push_back(in.Encode());
    };

    // Loggers from firmware 10: one input, two, three with the external one.
    for (const auto& [firmware, sensors, samples] :
         {std::tuple{0, 0, 10}, std::tuple{0, 0, 1023}, std::tuple{4, 2, 205}, std::tuple{2, 5, 131}}) {
        const DownloadInput in = Parameters(EDownloadForm::Logger, static_cast<BYTE>(firmware),
                                            static_cast<BYTE>(sensors), static_cast<WORD>(samples));
        CSimLogger logger(0.0);
        // Made from the same input that goes into the seed, so number of samples, sensors and
        // firmware agree with the status the feed puts in front.
        logger.State() = LoggerState(in);
        add(in, FramesFrom(logger.DownloadFrames(), 1));
    }
    // Relayed by a receiver: 75 data bytes a packet, each with its header.
    {
        const DownloadInput in = Parameters(EDownloadForm::RelayedLogger, 0, 0, 100);
        // Nothing is skipped here, because RelayedPackets makes packets only and no status.
        add(in, RelayedPackets(LoggerState(in)));
    }
    // Below firmware 10: the packets alone (the feed puts the status before each).
    for (const auto& [firmware, sensors, samples] : {std::tuple{0, 2, 129}, std::tuple{3, 2, 300}, std::tuple{6, 0, 512}}) {
        const DownloadInput in = Parameters(EDownloadForm::OlderLogger, static_cast<BYTE>(firmware),
                                            static_cast<BYTE>(sensors), static_cast<WORD>(samples));
        CSimLogger logger(0.0);
        logger.State() = LoggerState(in);
        Bytes packets;
        for (const SimFrame& frame : logger.DownloadFrames()) {
            // Picks the packets by kind instead of skipping the first frame, since in this form a
            // status stands before each packet and not just at the start.
            if (frame.Kind == ESimFrame::DownloadPacket)
                packets = Joined({packets, frame.Bytes});
        }
        add(in, packets);
    }
    // The small logger, below and from firmware 2.0.
    for (const auto& [firmware, samples] : {std::pair{0, 103}, std::pair{2, 170}}) {
        const DownloadInput in = Parameters(EDownloadForm::SmallLogger, static_cast<BYTE>(firmware), 0,
                                            static_cast<WORD>(samples));
        CSimSmallLogger small;
        small.State() = DownloadSmallLoggerState(in);
        // The feed's state has zeros as samples; the pattern replaces them with the same number of
        // values. The test is on the firmware choice, not on a version: choice 2 gets the wider
        // range and choice 0 the narrower.
        small.State().Samples = RawPattern(samples, 4, firmware >= 2 ? 0x7FFF : 1024);
        add(in, FramesFrom(small.DownloadFrames(), 1));
    }
    // Daily downloads of cradles of models 1 to 4 (8-bit and 10-bit), one with the contact.
    for (const auto& [extra, sensors, samples] : {std::tuple{0x00, 0, 200}, std::tuple{0x02, 2, 600},
                                                  std::tuple{0x24, 0, 100}, std::tuple{0x16, 0, 300},
                                                  std::tuple{0x06, 5, 150}}) {
        // Bits 1 and 2 of extra choose the model: 0x00 is model 1, 0x02 model 2, 0x24 model 3 with
        // the contact, 0x16 model 4 with 10-bit samples and 0x06 model 4 with 8-bit ones. Bit 0 is
        // clear in all five.
        const DownloadInput in = Parameters(EDownloadForm::Daily, 0, static_cast<BYTE>(sensors),
                                            static_cast<WORD>(samples), static_cast<BYTE>(extra));
        CSimCradle cradle(DownloadCradleState(in).Model, true);
        cradle.State() = DownloadCradleState(in);
        // Must follow the assignment of the state, which would otherwise put the zeros back over
        // the pattern, and whose 10-bit mark sets the range.
        PatternSamples(cradle.State().DailySamples, cradle.State().TenBitSamples ? 1024 : 256);
        // The first frame is the cradle's offer, which the feed sends itself.
        add(in, FramesFrom(cradle.DailyDownloadFrames(), 1));
    }
    return seeds;
}
