#pragma once
// The download text log: after a daily download, when "Save text files" is on, the last two
// days of samples of the data set that received it go into a plain text file in the
// text-files folder, "TMP %2d-%2d-%4d %s #%d.txt" of the month, day and year of its start,
// its comment and its serial number. One line per sample time: date, time and one field per
// plot, separated by "~", lines ending in CR LF, text in Windows-1252.
#include "core/DataTree.h"
#include "core/PreciseTime.h"
#include "platform/Types.h"
#include "storage/DataSetSink.h"
#include "storage/Settings.h"

#include <filesystem>
#include <string>
#include <vector>

// The samples of 48 hours at that interval (0 for an interval of 0).
int TextLogWindow(WORD intervalSeconds);

// Each of \ / : * ? " < > | becomes "_" and control characters (C0, DEL and C1) are
// dropped, so the text can stand in a file name without leaving its folder. Default
// data-file names use the same replacement.
std::string ReplaceFileNameCharacters(const std::string& text);

// "TMP %2d-%2d-%4d %s #%d.txt": month and day padded with blanks, the comment without
// leading and trailing blanks and made safe for a file name.
std::string MakeTextLogFileName(const CPreciseTime& start, const std::string& comment, DWORD serialNumber);

// The date column of the text log in a date format of the settings (0-4; format 4, which
// has no date-only form of its own, gives mm/dd/yyyy).
std::string FormatTextLogDate(const CPreciseTime& time, int dateFormat);

// The text of the log (UTF-8, CR LF line ends) for samples firstSample onward. Dates and
// times come from the first plot's own start and interval; no line is written for a sample
// inside a gap of the first plot; a plot without a value at a line's index leaves its field
// empty.
std::string FormatTextLog(const std::vector<const CDataTreeBranch*>& plots, int firstSample,
                          const CSettings& settings);

// Writes the log into settings.TextFilesFolder (created when missing), replacing a file of
// the same name whole. FALSE when there is no plot or the file cannot be written: an error
// opening it goes to the sink's busy-message window, a write error to the message box
// ("Unable to save grid list").
BOOL WriteTextLogFile(const std::vector<const CDataTreeBranch*>& plots, const std::string& comment,
                      DWORD serialNumber, int firstSample, const CSettings& settings, IDataSetSink* sink);
