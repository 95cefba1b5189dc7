#pragma once
// The data tree: every recording the program holds, downloaded, loaded from a file or
// computed by an analysis. One record type serves both levels: a data set (one logger
// recording, no time array) and a plot (one channel or analysis result with its samples).
// The list keeps them in display order, each data set followed directly by its plots.
#include "core/PreciseTime.h"
#include "platform/Types.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A run of missing samples: first and last sample position, both inclusive.
struct PlotGapStruct {
    std::int32_t Start = 0;
    std::int32_t End = 0;
};

// A text annotation of a plot, made by the graph and kept with the plot.
struct GraphTextAnnotation {
    DWORD PointIndex = 0;     // sample index of the annotated point
    std::string Caption;
    double Slope = 0.0;
    double Distance = 0.0;
    DWORD LeftOfPoint = 0;    // TRUE when the caption lies left of the point
};

// Line and marker format of one plot (or plot slot, or the time axis).
struct GraphLinesInfoStruct {
    COLORREF LineColor = 0;
    DWORD LineStyle = 1;      // 1 solid, 4 the other style
    WORD LineWidth = 1;
    BOOL LineVisible = 1;
    COLORREF MarkerColor = 0;
    DWORD MarkerStyle = 0;
    BOOL MarkersVisible = 0;
};

using FloatArray = std::vector<float>;

// Analysis kinds of a plot.
constexpr BYTE ANALYSIS_LOGGED = 0;
constexpr BYTE ANALYSIS_F0 = 1;
constexpr BYTE ANALYSIS_HISTOGRAM = 2;

// One record of the data tree. A record without a time array (Times empty optional) is a
// data set; any other record is a plot. Copies are full copies: each record owns its arrays.
class CDataTreeBranch {
public:
    CDataTreeBranch();
    virtual ~CDataTreeBranch() = default;
    CDataTreeBranch(const CDataTreeBranch&) = default;
    CDataTreeBranch& operator=(const CDataTreeBranch&) = default;
    CDataTreeBranch(CDataTreeBranch&&) = default;
    CDataTreeBranch& operator=(CDataTreeBranch&&) = default;

    bool IsDataSet() const { return !Times.has_value(); }
    bool IsPlot() const { return Times.has_value(); }
    // Number of values (0 without a value array).
    int ValueCount() const { return Values ? static_cast<int>(Values->size()) : 0; }

    // The names the graph and the table use for some of the fields below.
    WORD& ChannelNumber() { return ChannelWord; }
    WORD ChannelNumber() const { return ChannelWord; }
    WORD& AxisDecimals() { return FormatWord; }
    WORD AxisDecimals() const { return FormatWord; }
    std::string& AxisFormatText() { return FormatText; }
    const std::string& AxisFormatText() const { return FormatText; }
    // A histogram is known by its analysis kind: its source link (SourcePlotId) is 0 when
    // the source was the first plot of its data set in a file, or has been removed.
    bool IsHistogram() const { return AnalysisKind == ANALYSIS_HISTOGRAM; }
    // A plot the program computed (F0, histogram, dew point) rather than one a logger
    // recorded: it has no alarm levels of its own.
    bool IsAnalysisPlot() const { return AnalysisKind != ANALYSIS_LOGGED || DewPointSource != 0 || SensorType == 200; }

    void SetAlarmLimits(float low, float high);
    // TRUE when every value lies within [LowAlarm, HighAlarm] (both ends included); TRUE
    // for a plot without values.
    BOOL AllSamplesWithinLimits() const;
    // Minimum, maximum and average of the values first..last (the range normalised as
    // NormalizeIndexRange does); all three 0 without values. Null outputs are skipped.
    void GetMinMaxAverage(int first, int last, double* min, double* max, double* average) const;
    // Mean kinetic temperature in degrees Celsius of the values first..last: params are the
    // activation energy in kJ/mol and the low and high limits in degrees Celsius. Returns
    // 999997 without values (or when values that are not numbers leave no result), 999998
    // when a sample is at or below the low limit and 999999 when one is at or above the high
    // limit (the first such sample decides). Both computations are GetRangeStatistics.
    double GetMKT(int first, int last, const double params[3]) const;
    double GetMKT(int first, int last, double activationEnergy, double lowLimit, double highLimit) const;

    std::string Unit;                      // plot: unit text of the channel
    std::string Name;                      // data set: comment or file name; plot: channel name
    DWORD Id = 0;                          // the handle of the record's data-map item
    std::optional<FloatArray> TimesOverride;  // plot: own times while the table shows aligned ones
    CPreciseTime StartTime;                // time of the first sample
    CPreciseTime UnalignedStartTime;       // plot: own start time while the table aligns it
    std::optional<FloatArray> Times;       // plot: sample positions (0, 1, 2, ...); none for a data set
    std::optional<FloatArray> Values;      // plot: one value per sample, or a reserved value
    WORD ChannelWord = 0;                  // plot: word handed to the graph (histogram from a file: source position)
    COLORREF PlotColor = 0;                // plot: colour taken from the palette when added
    WORD IntervalSeconds = 0;              // sampling interval in seconds (0 to 65535)
    float ScaleMinimum = 0.0f;             // plot: lower end of the value scale
    float ScaleMaximum = 0.0f;             // plot: upper end of the value scale
    WORD SensorType = 0;                   // plot: sensor type code
    BYTE SensorIndex = 0xFF;               // plot: user-defined sensor slot 0-14, 0xFF none
    BYTE Displayed = 0;                    // plot: shown on the graph
    std::string Comment;                   // logger comment of the recording
    DWORD SerialNumber = 0;                // serial number of the logger
    float LowAlarm = 0.0f;                 // plot: low alarm level
    float HighAlarm = 0.0f;                // plot: high alarm level
    std::string SourceKey;                 // data set: path of the file it was loaded from or saved to
    DWORD LineFormatSet = 0;               // plot: 1 once the user set the line format
    DWORD FormatFlag = 0;                  // plot: non-zero when FormatWord/FormatText apply
    DWORD ChannelValue1 = 0;               // plot: kept and stored, not interpreted
    DWORD ChannelValue2 = 1;
    DWORD ChannelValue3 = 0;
    GraphLinesInfoStruct LineFormat;       // plot: line and marker format
    WORD FormatWord = 2;                   // plot: graph format word (axis decimals)
    std::string FormatText;                // plot: graph format text
    float CradleSupplyVoltage = -1.0f;     // the cradle's supply voltage at a daily download
    BYTE CradleId = 0;                     // cradle (logger) ID 1-200 of a daily download
    BYTE CradleTimes[4] = {0, 0, 0, 0};    // working-day window: from hour, minute, to hour, minute
    std::vector<PlotGapStruct> Gaps;       // plot: runs of missing samples
    BYTE DewPointSource = 0;               // dew-point plot: 1 internal, 2 external temperature
    DWORD DewPointPartner = 0;             // dew-point plot <-> its temperature plot
    BYTE VersionByte = 0;                  // plot: firmware whole part; data set: small-logger status
    DWORD StatusFlag = 0;                  // copy of one logger status byte at download
    CPreciseTime DailyDownloadTime;        // daily download: the cradle's transmission time of day
    float BatteryLevel = -1.0f;            // logger battery level at download
    std::vector<GraphTextAnnotation> Annotations;  // plot: text annotations
    std::string LoggerSensorName;          // plot: sensor name reported by the logger
    std::string LoggerSensorUnit;          // plot: sensor unit reported by the logger
    short TimeZone = 0;                    // data set: whole hours from GMT
    BYTE AnalysisKind = ANALYSIS_LOGGED;   // 0 logged data, 1 F0 result, 2 histogram
    DWORD SourcePlotId = 0;                // analysis plot: Id of the plot it was computed from
    double HistogramFirstIndex = -1.0;     // histogram: source range
    double HistogramLastIndex = -1.0;
    double HistogramFirstBin = -50.0;
    double HistogramBinWidth = 10.0;
    double HistogramLastBin = 120.0;
    DWORD BrisolaneSession = 0;            // data set: 1 when recorded by the small logger
};

// Palette position of the next plot: shared by every list, never reset during a run.
extern int NextPlotColor;

// The document's flat list of records in display order. Records live at stable addresses
// until they are removed: views may keep pointers to them.
class CDataTreeList {
public:
    static constexpr int PaletteSize = 8;

    CDataTreeList() = default;
    virtual ~CDataTreeList() = default;
    CDataTreeList(const CDataTreeList&) = delete;
    CDataTreeList& operator=(const CDataTreeList&) = delete;

    int GetCount() const { return static_cast<int>(Records.size()); }
    // The record at a position; nullptr outside 0..count-1.
    CDataTreeBranch* GetAt(int position) const;

    CDataTreeBranch* FindBranch(DWORD id) const;
    int FindIndex(DWORD id) const;                         // -1 when none
    CDataTreeBranch* FindByName(const std::string& name) const;
    CDataTreeBranch* FindDataSetByKey(const std::string& key) const;
    // The first data set after the record with that id.
    CDataTreeBranch* GetNextDataSet(DWORD id) const;
    // The record directly after the record with that id when it is a plot.
    CDataTreeBranch* GetNextPlot(DWORD id) const;
    // Number of plots directly following the record with that id.
    BYTE GetPlotCount(DWORD dataSetId) const;
    // Position of the data set's last plot, of the data set itself without plots, -1 when
    // no record has that id.
    int GetLastPlotIndex(DWORD dataSetId) const;
    // Name / Id of the data set that owns the record with that id ("" / 0 when none).
    std::string& GetDataSetName(std::string& out, DWORD id) const;
    std::string GetDataSetName(DWORD id) const;
    DWORD GetDataSetId(DWORD id) const;
    // The first plot of the data set with a dew-point source.
    CDataTreeBranch* FindDewPointPlot(DWORD dataSetId) const;
    // Sets the plot's Displayed byte; returns the data map's check image: 2 shown, 1 not
    // shown, 0 when no record has that id.
    int SetDisplayed(DWORD plotId, BYTE shown);
    // Clears SourcePlotId in every record that refers to that plot.
    void ClearSourceReferences(DWORD plotId);

    // Appends a data set and returns the stored record.
    CDataTreeBranch* AddDataSet(DWORD id, const std::string& name);
    // Inserts a plot after the data set's last plot (at the end when no record has that
    // id), taking over the two arrays and the next palette colour.
    CDataTreeBranch* AddPlot(DWORD dataSetId, DWORD plotId, FloatArray times, FloatArray values,
                             const std::string& name, WORD interval, const std::string& unit,
                             const CPreciseTime& start, WORD channelWord, BYTE sensorIndex, float scaleMin,
                             float scaleMax, WORD sensorType);

    // Removes the record with that id and every plot that follows it.
    void RemoveDataSet(DWORD id);
    // Removes the record with the id of `record`; FALSE for nullptr or an unknown id.
    BOOL RemoveBranch(const CDataTreeBranch* record);
    void RemoveAll();

    COLORREF PlotColors[PaletteSize] = {0x0000FF, 0x00B700, 0xFF0000, 0x3E9EFF,
                                        0x800080, 0x399350, 0xFF00FF, 0x008080};

private:
    void EraseAt(int position);

    std::vector<std::unique_ptr<CDataTreeBranch>> Records;
};
