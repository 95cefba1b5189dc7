#pragma once
// The text export: the plots the graph shows, written as one delimited text file for a
// spreadsheet program. All plots are aligned row by row on their sample numbers (the
// integer part of each Times entry); plots of the same logger (consecutive plots with one
// serial number) form a block with an alarm column of its own, and a legend of serial
// numbers, comments and alarm levels stands to the right of the data.
//
// Layout, with S the separator:
//   S "S/N:" S, then per plot its serial number, a block's last column repeating it, "|"
//   between blocks;
//   S "Comment:" S, then per plot "[comment]" likewise;
//   "Date(dd-mmm-yy)" S "Time (hh:mm:ss)" S, then per plot its column title, "Alarm" after
//   each block;
//   one row per sample number 0..M: date, time, the plots' values ("" where a plot has no
//   sample), "<---" in a block's alarm column when one of its values lies outside its
//   alarm levels, then the legend item of the row; rows go on while legend items remain.
//
// The file is UTF-8 with a byte-order mark (so that spreadsheet programs read "°C" right)
// and CR LF line ends. Text cells that a spreadsheet would take for a formula (beginning
// with = + - @, a tab or a carriage return) get a leading apostrophe; a text cell holding
// the separator, a quote or a line break is quoted. Numbers are written as they are.
#include "core/DataTree.h"
#include "core/PreciseTime.h"
#include "platform/Types.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CSensorsDefinition;
class CSettings;

constexpr const char* EXPORT_WRITE_ERROR_MESSAGE = "Unable to save grid list";
constexpr const char* EXPORT_FILE_FILTER = "Corvanta CSV file (*.csv)";
constexpr const char* EXPORT_FILE_EXTENSION = "csv";

struct TextExportOptions {
    std::string Separator = ",";
    std::string DecimalPoint = ".";
    // The date column's title is "Date(" + DatePattern + ")".
    std::string DatePattern;
    // Temperature unit, decimals, date format and the sensor-type table's contact texts;
    // without settings: Celsius, 2, 1 and 2 decimals, date format 2, "Open" and "Close".
    const CSettings* Settings = nullptr;
    // The user-defined sensors whose contact texts external contacts use.
    const CSensorsDefinition* Sensors = nullptr;
};

// A text cell as the export writes it (see above).
std::string ExportTextCell(const std::string& text, const std::string& separator);

// Receives the export piece by piece; FALSE stops it.
using TextExportSink = std::function<bool(std::string_view)>;

// Writes the export of the plots (in that order; null entries are passed over) into sink.
// FALSE without a plot, when no plot has samples, or when the sink stopped it.
BOOL WriteTextExport(const std::vector<const CDataTreeBranch*>& plots, const TextExportOptions& options,
                     const TextExportSink& sink);
// The whole export as one text ("" when there is nothing to export).
std::string BuildTextExport(const std::vector<const CDataTreeBranch*>& plots, const TextExportOptions& options);

enum class TextExportResult {
    Written,
    NothingToExport,  // no plot, or no plot with samples: no file is made
    CannotCreate,     // the file cannot be made where it was asked for
    WriteError,       // writing failed: a file of that name stays as it was
};

// Writes the export to path through the atomic replacement. *error says why it failed.
TextExportResult SaveTextExport(const std::vector<const CDataTreeBranch*>& plots, const TextExportOptions& options,
                                const std::string& path, std::string* error = nullptr);

// The document's text writer: the plots of the tree with these ids, in that order (ids
// that name no plot are passed over), written to path and opened with the desktop. FALSE
// when nothing was written: quietly when there was nothing to export; a file that cannot
// be made is reported with its path, a write error with "Unable to save grid list".
BOOL ExportToText(const CDataTreeList& tree, const std::vector<DWORD>& ids, const std::string& path,
                  const TextExportOptions& options);

// The proposed file name: the data file opened last with "csv" in place of its last three
// characters ("Field.cvd" gives "Field.csv"); a name of three characters or fewer counts
// as none and gives "Download " and the time as "July-04-2008, 09-30" followed by ".csv".
std::string MakeExportFileName(const std::string& openedFileName, const CPreciseTime& now);

// The folder the export is proposed in: the settings' data folder (the program folder's
// "Corvanta Data/" when none is set), made when missing. When it cannot be made, the
// program folder's "Corvanta Data/" is made, stored as the data folder and the settings
// saved; when that fails too, the data-folder message is shown and FALSE returned.
BOOL PrepareExportFolder(CSettings& settings, std::string& folder);
