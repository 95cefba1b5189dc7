// Files older than the current format: the version-1.0 layout ("CorvantaFile", no data-set
// record, one start time per channel, values as doubles), the time-zone question for files
// written before time zones were stored, and the leap-day question for files written before
// 2.0 whose samples run across the end of February 2008.
#include "storage/CorvantaFile.h"

#include "platform/Archive.h"
#include "platform/Prompts.h"
#include "storage/OwnTimes.h"

#include <cctype>
#include <memory>
#include <utility>

namespace {

// The serial number of a version-1.0 file is text: its leading decimal digits, 0 without any.
DWORD ParseSerialNumber(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::uint64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
        if (value > 0xFFFFFFFFull)
            value = 0xFFFFFFFFull;
    }
    const auto result = static_cast<DWORD>(value);
    return negative ? static_cast<DWORD>(0u - result) : result;
}

FloatArray ReadDoubleArray(CArchiveReader& ar)
{
    const DWORD count = ar.ReadCount();
    if (count > ar.Remaining() / sizeof(double))
        throw CArchiveException("array longer than the file");
    FloatArray values(count);
    for (float& v : values)
        v = static_cast<float>(ar.ReadDouble());
    return values;
}

}  // namespace

void CCorvantaFile::ReadVersion1File(CArchiveReader& ar)
{
    DailyFlag = 0;
    std::string name = ar.ReadString();
    // A file with a folder in its path names its data set after the file itself.
    const std::size_t slash = FileName.find_last_of("/\\");
    if (slash != std::string::npos)
        name = FileName.substr(slash + 1);

    // In merge mode the records go into LoadedBranches, as those of later layouts do.
    CDataTreeBranch* dataSet = nullptr;
    if (MergeMode) {
        LoadedBranches.push_back(std::make_unique<CDataTreeBranch>());
        dataSet = LoadedBranches.back().get();
        dataSet->Name = name;
    } else {
        dataSet = Sink.AddNewDataSet(name);
        if (!dataSet)
            throw CArchiveException("the data set could not be added");
        AddedDataSets.push_back(dataSet->Id);
        dataSet->SourceKey = FileName;
    }
    CurrentDataSet = dataSet;

    const BYTE channels = ar.ReadByte();
    for (BYTE channel = 0; channel < channels; ++channel) {
        CDataTreeBranch read;
        ReadVersion1Channel(ar, read);
        dataSet->Comment = read.Comment;
        // These files keep the start, interval and serial number with each channel; the
        // data set takes those of its first channel, so that a later save (which stores
        // them once per data set) keeps the samples where they were and whose they were.
        if (channel == 0) {
            dataSet->StartTime = read.StartTime;
            dataSet->IntervalSeconds = read.IntervalSeconds;
            dataSet->SerialNumber = read.SerialNumber;
        }
        if (MergeMode) {
            LoadedBranches.push_back(std::make_unique<CDataTreeBranch>(std::move(read)));
            continue;
        }
        CDataTreeBranch* plot =
            Sink.AddDataSetToTree(dataSet->Id, std::move(*read.Times), std::move(*read.Values), read.Name,
                                  IntervalOf(read), read.Unit, read.StartTime, read.ChannelWord, read.SensorIndex,
                                  read.SensorType);
        if (!plot)
            throw CArchiveException("the plot could not be added");
        plot->Comment = read.Comment;
        plot->ChannelValue1 = read.ChannelValue1;
        plot->ChannelValue2 = read.ChannelValue2;
        plot->ChannelValue3 = read.ChannelValue3;
        plot->FormatWord = read.FormatWord;
        plot->FormatText = read.FormatText;
        plot->HighAlarm = read.HighAlarm;
        plot->LowAlarm = read.LowAlarm;
        plot->LineFormatSet = read.LineFormatSet;
        plot->SerialNumber = read.SerialNumber;
        plot->PlotColor = read.PlotColor;
        plot->LineFormat = read.LineFormat;
        plot->ScaleMaximum = read.ScaleMaximum;
        plot->ScaleMinimum = read.ScaleMinimum;
        plot->FormatFlag = read.FormatFlag;
    }
}

void CCorvantaFile::ReadVersion1Channel(CArchiveReader& ar, CDataTreeBranch& plot)
{
    plot.ChannelValue2 = ar.ReadDword();
    plot.FormatWord = ar.ReadWord();
    plot.ChannelValue3 = ar.ReadDword();
    plot.Name = ar.ReadString();
    ar >> plot.StartTime;
    plot.FormatText = ar.ReadString();
    plot.HighAlarm = static_cast<float>(ar.ReadDouble());
    plot.LineFormatSet = ar.ReadDword();
    plot.LowAlarm = static_cast<float>(ar.ReadDouble());
    plot.Comment = ar.ReadString();
    plot.SerialNumber = ParseSerialNumber(ar.ReadString());
    plot.PlotColor = ar.ReadDword();
    plot.LineFormat.LineColor = ar.ReadDword();
    plot.LineFormat.LineStyle = ar.ReadDword();
    plot.LineFormat.LineVisible = static_cast<BOOL>(ar.ReadDword());
    plot.LineFormat.LineWidth = ar.ReadWord();
    plot.LineFormat.MarkerColor = ar.ReadDword();
    plot.LineFormat.MarkerStyle = ar.ReadDword();
    plot.LineFormat.MarkersVisible = static_cast<BOOL>(ar.ReadDword());
    plot.ScaleMaximum = static_cast<float>(ar.ReadDouble());
    plot.ScaleMinimum = static_cast<float>(ar.ReadDouble());
    plot.IntervalSeconds = ar.ReadWord();
    plot.ChannelValue1 = ar.ReadDword();
    plot.ChannelWord = ar.ReadWord();
    // The old numbering has no code 3 (the cradle contact): later codes move up by one.
    plot.SensorType = ar.ReadWord();
    if (plot.SensorType >= 3 && plot.SensorType < 0xFFFF)
        ++plot.SensorType;
    plot.SensorIndex = ar.ReadByte();
    plot.Unit = ar.ReadString();
    plot.FormatFlag = ar.ReadDword();
    FloatArray times = ReadDoubleArray(ar);
    FloatArray values = ReadDoubleArray(ar);
    // One value for every time; values beyond the times are dropped.
    if (values.size() < times.size())
        throw CArchiveException("fewer values than times");
    values.resize(times.size());
    plot.Times = std::move(times);
    plot.Values = std::move(values);
    plot.Gaps.clear();
}

short CCorvantaFile::AskFileTimeZone()
{
    if (Settings.AutomaticTimeZone != 0)
        return Settings.TimeZone;
    ShowMessage(TIME_ZONE_QUESTION, MSG_TYPE_OK);
    return Sink.AskFileTimeZone();
}

void CCorvantaFile::CheckLeapDay(const CDataTreeBranch& read)
{
    if (!CurrentDataSet || LeapDayConverted)
        return;
    CDataTreeBranch& dataSet = *CurrentDataSet;
    const std::int64_t samples = read.Times ? static_cast<std::int64_t>(read.Times->size()) : 0;
    const CPreciseTime end = SampleTimeAt(dataSet.StartTime, IntervalOf(dataSet), samples - 1);
    // Samples whose times lie beyond the time range: the file is damaged.
    if (dataSet.StartTime.IsValid() && !end.IsValid())
        throw CArchiveException("sample times beyond the time range");
    const CPreciseTime marchFirst(2008, 3, 1);
    if (!(dataSet.StartTime < marchFirst && end >= marchFirst))
        return;
    if (ShowMessage(LEAP_DAY_QUESTION, MSG_TYPE_YES_NO) == IDYES) {
        dataSet.StartTime -= CPreciseTimeSpan(PRECISE_TICKS_PER_DAY);
        // The file's version stays: it decides the layout of every record still to come.
        LeapDayConverted = 1;
    }
}
