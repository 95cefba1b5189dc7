#pragma once
// Free functions shared by the document, the data tree, the protocol engine, the dialogs,
// the graph and the table: the port list, the logger-comment check, logger memory sizes,
// the program and data folders, sensor kinds, index ranges and gap lists, number and
// sample texts, and the trace hook. None of them keeps state (the trace sink excepted).
#include "core/DataTree.h"
#include "platform/Types.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

// Reserved sample values: stored in place of a reading, shown as their texts.
constexpr double SAMPLE_NOT_AVAILABLE = 999997.0;  // "N/A"
constexpr double SAMPLE_BELOW_LIMIT = 999998.0;    // "Below Limit"
constexpr double SAMPLE_ABOVE_LIMIT = 999999.0;    // "Above Limit"

// TRUE for the three reserved sample values (a float sample holds them exactly).
constexpr bool IsReservedSampleValue(double v)
{
    return v == SAMPLE_NOT_AVAILABLE || v == SAMPLE_BELOW_LIMIT || v == SAMPLE_ABOVE_LIMIT;
}

// Colours of sample texts (0x00BBGGRR).
constexpr COLORREF SAMPLE_COLOR_BLACK = 0x000000;
constexpr COLORREF SAMPLE_COLOR_RED = 0x0000FF;
constexpr COLORREF SAMPLE_COLOR_BLUE = 0xFF0000;

// The Fahrenheit factor is the single-precision 1.8 (1.7999999523162842 as a double).
constexpr double FAHRENHEIT_FACTOR = static_cast<double>(1.8f);
inline double CelsiusToFahrenheit(double celsius) { return celsius * FAHRENHEIT_FACTOR + 32.0; }

// ---------------------------------------------------------------- ports, names, memory

constexpr int SERIAL_PORT_TABLE_SIZE = 256;

// Fills the protocol engine's two port tables (indexed by COM number): every port the
// installed serial-device factory reports present is marked listed, none excluded.
void EnumerateSerialPorts(BYTE (&excluded)[SERIAL_PORT_TABLE_SIZE], BYTE (&listed)[SERIAL_PORT_TABLE_SIZE]);
void EnumerateSerialPorts(std::array<BYTE, SERIAL_PORT_TABLE_SIZE>& excluded,
                          std::array<BYTE, SERIAL_PORT_TABLE_SIZE>& listed);

// Cuts the logger comment to 32 characters or pads it with blanks to exactly 32; FALSE
// when the result holds one of / \ : * ? " < > |. Characters are counted, not bytes.
BOOL ValidateLoggerName(std::string& text);

// Samples per channel of a logger with that many sensors (1-3) and firmware (whole part);
// 0 for any other sensor count.
DWORD GetLoggerMemoryCapacity(BYTE sensors, BYTE firmware);

// ---------------------------------------------------------------- folders, trace

// The program folder as text, ending in "/".
void GetApplicationDirectory(std::string& out);
std::string GetApplicationDirectory();

// The message of a data folder that cannot be made.
constexpr const char* DATA_FOLDER_MESSAGE =
    "Error accessing or creating the Tarsenix Data directory.\n Try creating the 'Tarsenix Data' directory.";

// Makes "Corvanta Data/" below the program folder and the daily-download folder; reports
// a failure through ShowMessage and returns FALSE.
BOOL CreateDataDirectories(const std::string& dailyFolder);

// name inside folder ("/" between them unless folder ends in one; name alone when folder is "").
std::string JoinFolder(const std::string& folder, const std::string& name);

// Makes the folder and those above it; TRUE when it exists afterwards (FALSE for "").
BOOL MakeFolders(const std::string& folder);

// The diagnostics hook: discards its text unless a sink is installed.
void TraceLog(const std::string& text);
// Installs a sink for the trace texts (an empty function removes it); for diagnostics and tests.
void SetTraceSink(std::function<void(const std::string&)> sink);

// ---------------------------------------------------------------- sensor kinds

// 1, 4, 10, 11, 15 and 200: shown in Fahrenheit when the unit setting asks for it.
BOOL IsTemperatureSensorType(WORD type);
// 3 and 5: shown with the open and close texts.
BOOL IsContactSensorType(WORD type);

// ---------------------------------------------------------------- ranges and gap lists

// Swaps first and last when last < first, then brings an index outside [0, count) to the
// nearest end of the range as the statistics expect (first to 0, last to count - 1).
void NormalizeIndexRange(int* first, int* last, int count);

// Keeps the gaps that overlap [first, last], clipped to it and counted from first; an
// empty range (last < first) keeps none.
void ClipGapRanges(std::vector<PlotGapStruct>& gaps, int first, int last);

// Cuts a plot down to its samples first..last: the values of that range at sample
// positions 0, 1, 2, ..., the gaps clipped to it and counted from first, the annotations
// of its samples with their indices counted from first (the others go), and the start time
// moved forward by first intervals. FALSE (nothing changes) unless 0 <= first <= last <
// the number of samples (both arrays, as far as both go).
BOOL CropPlotSamples(CDataTreeBranch& plot, int first, int last);

// Adds one missing sample: extends the last gap when index follows it, else a new gap.
void AddGapIndex(std::vector<PlotGapStruct>& gaps, int index);

// Fills every gap's samples in place by linear interpolation between its neighbours (a gap
// at either end takes the value next to it). Gap indices outside the values are clipped
// to them; a gap wholly outside is passed over.
void InterpolateGaps(const std::vector<PlotGapStruct>& gaps, std::vector<float>& values);

// The first index whose time, cut to its whole part, is >= v; the size when there is none.
int FindFirstIndexNotBelow(const std::vector<float>& times, double v);

// ---------------------------------------------------------------- texts

// text without the blanks, tabs and line ends at either end.
std::string TrimBlanks(const std::string& text);

// v with at most `decimals` decimals: the trailing zero decimals of v x 10^decimals
// (truncated to an integer, the power in single precision) are dropped, then v is printed
// with the decimals left ("+" in front of a non-negative value when sign is TRUE). The text
// does not depend on the locale.
std::string FormatNumber(double v, int decimals, BOOL sign = FALSE);
void FormatNumber(std::string& out, double v, int decimals, BOOL sign);
// Appends FormatNumber(v, decimals) to out (no string of its own: for long loops), with
// point in place of the decimal point.
void AppendFormatNumber(std::string& out, double v, int decimals, char point = '.');
// The same text into a buffer of at least FORMAT_NUMBER_MAX_LENGTH characters; the
// characters written (no terminating zero).
constexpr std::size_t FORMAT_NUMBER_MAX_LENGTH = 512;
std::size_t WriteFormatNumber(char* out, double v, int decimals, char point = '.');

// A stored sample: the reserved values as "N/A", "Below Limit" and "Above Limit", any other
// value as FormatNumber(v, 2).
std::string FormatSampleValue(double v);
void FormatSampleValue(std::string& out, double v);

// v printed with exactly `decimals` decimals (as "%.Nf"), independent of the locale.
std::string FormatFixed(double v, int decimals);

// Open and close texts of a contact plot, as the caller resolved them for the plot (the
// user-defined sensor of its slot, else the sensor-type table).
struct ContactTextsStruct {
    std::string OpenText;
    std::string CloseText;
};

// Text and colour of sample `index` of a plot: the colour by the alarm levels, the text
// from the contact texts, in Fahrenheit for a temperature type when celsius is FALSE, else
// the value with `decimals` decimals. FALSE (text empty, colour black) when the plot has no
// sample at that index.
BOOL GetSampleTextAndColor(const CDataTreeBranch& plot, int index, int decimals, BOOL celsius,
                           const ContactTextsStruct& contactTexts, std::string& text, COLORREF& colour);

// Title ("name(unit)") and the high and low alarm-level texts of a plot for a report. With
// a null plot all three are empty.
void GetAlarmLevelTexts(const CDataTreeBranch* plot, BOOL celsius, const ContactTextsStruct& contactTexts,
                        std::string& title, std::string& high, std::string& low);

// The alarm-level text of a plot for the legend of the text export: its title ("name(unit)",
// "name(°F)" for a temperature under the Fahrenheit setting, the name alone for a contact)
// padded with blanks to 30 characters, followed by "Low = %.2f   High = %.2f" (in
// Fahrenheit where the title is) or, for a contact, "Alarm level = " and the open or close
// text of its alarm state ("Off" for any other state); every "." of the levels is replaced
// by decimalPoint. "" for a null plot and for a dew-point plot (type 200).
void GetPlotAlarmLevelText(std::string& out, const CDataTreeBranch* plot, BOOL celsius,
                           const ContactTextsStruct& contactTexts, const std::string& decimalPoint);
// Its two halves as they stand: the title, not padded, and the levels text with "." for
// the decimal point (the table printout's alarm lines); both "" where the text is "".
void GetPlotAlarmLevelParts(const CDataTreeBranch* plot, BOOL celsius, const ContactTextsStruct& contactTexts,
                            std::string& title, std::string& levels);
