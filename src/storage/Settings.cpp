/*
 * Holds the program's settings in memory and moves them to and from one binary file whose items
 * carry no tags, so writer and reader agree only through their order. Load sets the defaults
 * first, then ReadItems takes items up to where the file's version ends, which leaves the defaults
 * in whatever an old or short file lacks. Writing uses a single, newest layout and also swaps a
 * clear calibration password for its hash. Factory humidity values are looked up through a
 * one-entry cache, and adding one or setting a password saves at once.
 */
#include "storage/Settings.h"

#include "core/CommonHelpers.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "storage/HeaderVersion.h"
#include "storage/PasswordHash.h"

#include <cmath>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

// The framework's archive exception causes, as the diagnostics text reports them.
constexpr int ARCHIVE_CAUSE_GENERIC = 1;
constexpr int ARCHIVE_CAUSE_END_OF_FILE = 3;

// COLORREF keeps red in the lowest byte, so 0x0000FF is red and 0xFF0000 is blue.
constexpr COLORREF DEFAULT_LINE_COLOURS[SETTINGS_PLOT_SLOTS] = {0x0000FF, 0x399350, 0xFF00FF, 0x800080,
                                                                0xFF0000, 0x00B700, 0x3E9EFF, 0x008080};

// Defaults of the members whose stored value is checked on load.
constexpr int DEFAULT_GRAPH_DISPLAY_MODE = 3;
constexpr int DEFAULT_TABLE_DISPLAY_MODE = 1;
constexpr int DEFAULT_DATA_MAP_DISPLAY_MODE = 2;
constexpr WORD DEFAULT_HUMIDITY_DECIMALS = 1;
constexpr WORD DEFAULT_TEMPERATURE_DECIMALS = 2;
constexpr WORD DEFAULT_EXTERNAL_DECIMALS = 2;
constexpr BYTE DEFAULT_COM_PORT = 1;
constexpr BYTE DEFAULT_DAILY_FILE_HOUR = 23;
constexpr BYTE DEFAULT_DAILY_FILE_MINUTE = 50;
constexpr short DEFAULT_TIME_ZONE = 0;
constexpr BYTE DEFAULT_SETUP_LOGGER_ID = 1;

// Both ends of these ranges are valid values, since InRangeOr accepts its bounds: decimals run
// from 0 to 4, time zones from -12 to 13.
constexpr int DISPLAY_MODE_MAX = 3;
constexpr WORD DECIMALS_MAX = 4;
constexpr WORD DATE_FORMAT_MAX = 4;
constexpr short TIME_ZONE_MIN = -12;
constexpr short TIME_ZONE_MAX = 13;
constexpr BYTE COM_PORT_MIN = 1;
constexpr BYTE COM_PORT_MAX = 254;

// Sensor-type rows stored by the file layouts.
constexpr int STORED_SENSOR_ROWS = 12;       // 1.9 and later
// The row counts describe files that already exist. They are not stored in the file, so changing
// one would shift every item read after the rows.
constexpr int OLD_STORED_SENSOR_ROWS = 10;   // before 1.9

// Size of one stored factory humidity entry.
constexpr std::size_t HUMIDITY_ENTRY_BYTES = 12;

// The value and the fallback must have the same type, because both deduce T; the bounds have types
// of their own, so plain literals such as 0 and 59 can stand beside a BYTE.
template <typename T, typename L, typename H>
T InRangeOr(T value, L low, H high, T fallback)
{
    return (value >= low && value <= high) ? value : fallback;
}

// A folder from the file is taken only when it is an absolute path of this system
// (a "C:\..." folder of a Windows settings file is not).
std::string CheckedFolder(const std::string& folder, const std::string& fallback)
{
    if (folder.empty() || !std::filesystem::path(folder).is_absolute())
        return fallback;
    return folder;
}

std::string DefaultDataFolder()
{
    // Joined as plain text, so GetApplicationDirectory has to end in a separator. The trailing
    // slash here serves the daily download folder in the same way.
    return GetApplicationDirectory() + "Corvanta Data/";
}

std::string DefaultDailyDownloadFolder()
{
    return DefaultDataFolder() + "Daily Download/";
}

// A stored calibration password: a well-formed hash, or the clear text of an older file.
// A damaged hash or an empty text cannot be checked against and falls back to the default.
std::string CheckedPassword(const std::string& stored)
{
    if (stored.empty() || (IsPasswordHash(stored) && !IsWellFormedPasswordHash(stored)))
        return CSettings::DEFAULT_CALIBRATION_PASSWORD;
    return stored;
}

// Has to stay in step with ReadLineFormat, field by field and width by width. Without tags or
// lengths in the file, one field more on either side would displace all that follows.
void WriteLineFormat(CArchiveWriter& ar, const GraphLinesInfoStruct& line)
{
    ar.WriteDword(line.LineColor);
    ar.WriteDword(line.LineStyle);
    ar.WriteWord(line.LineWidth);
    ar.WriteLong(line.LineVisible);
    ar.WriteDword(line.MarkerColor);
    ar.WriteDword(line.MarkerStyle);
    ar.WriteLong(line.MarkersVisible);
}

void ReadLineFormat(CArchiveReader& ar, GraphLinesInfoStruct& line)
{
    line.LineColor = ar.ReadDword();
    line.LineStyle = ar.ReadDword();
    line.LineWidth = ar.ReadWord();
    line.LineVisible = ar.ReadLong();
    line.MarkerColor = ar.ReadDword();
    line.MarkerStyle = ar.ReadDword();
    line.MarkersVisible = ar.ReadLong();
}

// The mirror of ReadSetup. AlarmDelayText and AlarmDurationText are not stored, only the two
// indexes, so after a load the texts are those SetSavedSetupDefaults left.
void WriteSetup(CArchiveWriter& ar, const LoggerSetupStruct& s)
{
    ar.WriteString(s.Comment);
    ar.WriteDword(s.TemperatureOn);
    ar.WriteDword(s.HumidityOn);
    ar.WriteDword(s.ExternalOn);
    ar.WriteByte(s.ExternalSensorType);
    ar.WriteWord(s.IntervalSeconds);
    ar.WriteDword(s.Celsius);
    ar.WriteByte(s.ContactAlarmState);
    ar.WriteByte(s.ExternalContactAlarmState);
    ar.WriteString(s.ExternalLowAlarm);
    ar.WriteString(s.ExternalHighAlarm);
    ar.WriteString(s.HumidityLowAlarm);
    ar.WriteString(s.HumidityHighAlarm);
    ar.WriteString(s.TemperatureLowAlarm);
    ar.WriteString(s.TemperatureHighAlarm);
    ar.WriteByte(s.AlarmDelayIndex);
    ar.WriteByte(s.AlarmDurationIndex);
    ar.WriteByte(s.WorkdayFromHour);
    ar.WriteByte(s.WorkdayFromMinute);
    ar.WriteByte(s.WorkdayToHour);
    ar.WriteByte(s.WorkdayToMinute);
    ar.WriteByte(s.LoggerId);
    s.TimerStart.Write(ar);
    ar.WriteDword(s.TimerRun);
    ar.WriteDword(s.CyclicRun);
    ar.WriteDword(s.CradleContactOn);
    ar.WriteLong(s.CradleContactAlarm);
    ar.WriteDword(s.DailyDownloadOn);
}

// Field by field into the record, so a cut keeps what was read before it.
void ReadSetup(CArchiveReader& ar, LoggerSetupStruct& s)
{
    s.Comment = ar.ReadString();
    s.TemperatureOn = ar.ReadDword();
    s.HumidityOn = ar.ReadDword();
    s.ExternalOn = ar.ReadDword();
    const BYTE externalType = ar.ReadByte();
    // An unknown sensor type code falls back to 0, the same value the defaults use, and the rest
    // of the record is still read.
    s.ExternalSensorType = IsKnownSensorTypeCode(externalType) ? externalType : BYTE{0};
    s.IntervalSeconds = ar.ReadWord();
    s.Celsius = ar.ReadDword();
    s.ContactAlarmState = ar.ReadByte();
    s.ExternalContactAlarmState = ar.ReadByte();
    s.ExternalLowAlarm = ar.ReadString();
    s.ExternalHighAlarm = ar.ReadString();
    s.HumidityLowAlarm = ar.ReadString();
    s.HumidityHighAlarm = ar.ReadString();
    s.TemperatureLowAlarm = ar.ReadString();
    s.TemperatureHighAlarm = ar.ReadString();
    s.AlarmDelayIndex = ar.ReadByte();
    s.AlarmDurationIndex = ar.ReadByte();
    s.WorkdayFromHour = ar.ReadByte();
    s.WorkdayFromMinute = ar.ReadByte();
    s.WorkdayToHour = ar.ReadByte();
    s.WorkdayToMinute = ar.ReadByte();
    // Held to the same id range that the LoggerIds loops run over; an id outside it becomes 1.
    s.LoggerId = InRangeOr(ar.ReadByte(), LOGGER_ID_FIRST, LOGGER_ID_LAST, DEFAULT_SETUP_LOGGER_ID);
    s.TimerStart.Read(ar);
    s.TimerRun = ar.ReadDword();
    s.CyclicRun = ar.ReadDword();
    s.CradleContactOn = ar.ReadDword();
    s.CradleContactAlarm = ar.ReadLong();
    s.DailyDownloadOn = ar.ReadDword();
}

}  // namespace

CSettings::CSettings()
{
    // Has to be done before SetDefaults, which reaches ResetLineFormats and copies these colours
    // into the line formats.
    for (int slot = 0; slot < SETTINGS_PLOT_SLOTS; ++slot)
        DefaultLineColours[slot] = DEFAULT_LINE_COLOURS[slot];
    LastHumidityFactoryDefaults = HumidityCalibrationFactoryDefaultsStruct{};
    SetDefaults();
    FileName = GetApplicationDirectory() + FILE_NAME;
    // Load needs FileName, so it comes last. It sets the defaults once more before it reads.
    Load();
}

// ---------------------------------------------------------------- defaults

void CSettings::SetDefaults()
{
    // Called by the constructor and again at the start of each Load. The factory humidity list,
    // its cached entry and SpareText are not reset here, so a reload from a file without those
    // items keeps what they held.
    HumidityDecimals = DEFAULT_HUMIDITY_DECIMALS;
    TemperatureDecimals = DEFAULT_TEMPERATURE_DECIMALS;
    ExternalDecimals = DEFAULT_EXTERNAL_DECIMALS;
    DateFormat = DefaultDateFormat();
    GraphDisplayMode = DEFAULT_GRAPH_DISPLAY_MODE;
    TableDisplayMode = DEFAULT_TABLE_DISPLAY_MODE;
    DataMapDisplayMode = DEFAULT_DATA_MAP_DISPLAY_MODE;
    IgnoreRegionalSettings = 0;
    SaveTextFiles = 0;
    ResetLineFormats(1, 0);
    WindowLeft = 0;
    WindowTop = 0;
    WindowRight = 800;
    WindowBottom = 600;
    WindowShowMode = 1;
    DefaultZoomStart = CPreciseTime(1980, 1, 1, 8, 0, 0);
    DefaultZoomEnd = CPreciseTime(1980, 1, 1, 20, 0, 0);
    SelectedUserSensorSlot = USER_SENSOR_SLOT_NONE;
    CalibrationPassword = DEFAULT_CALIBRATION_PASSWORD;
    Celsius = 1;
    DailyDownloadFolder = DefaultDailyDownloadFolder();
    // Copies the folder set on the line before, so the order of the two matters.
    TextFilesFolder = DailyDownloadFolder;
    DailyDownloadBaseHour = 0;
    DailyDownloadBaseMinute = 0;
    for (LoggerIdStruct& record : LoggerIds)
        record = LoggerIdStruct{};
    ResetSensorTypes();
    SearchReceiverAndCradle = 1;
    SetSavedSetupDefaults();
    ComPortKnown = 0;
    ComPort = DEFAULT_COM_PORT;
    DailyFileHour = DEFAULT_DAILY_FILE_HOUR;
    DailyFileMinute = DEFAULT_DAILY_FILE_MINUTE;
    DataFolder = DefaultDataFolder();
    ResetScaleRanges();
    MKTActivationEnergy = 100.0;
    MKTLowLimit = 0.0;
    MKTHighLimit = 20.0;
    F0ReferenceTemperature = 121.1;
    F0ZValue = 10.0;
    TimeZone = DEFAULT_TIME_ZONE;
    Firmware10Seen = 0;
    AutomaticTimeZone = 1;
    AdvancedFileManagement = 1;
    PlotSync = 0;
    ShowTimeScaleNote = 1;
    GsmLoggerModeOnly = 0;
    ModemPhoneNumber.clear();
    SummaryLogLimited = 0;
    SummaryLogEnabled = 0;
    SummaryLogMaxEntries = 16000;
}

// With bAll nonzero nSlot is ignored and all formats are reset. Otherwise just the one slot
// changes, and an index outside the array changes nothing.
void CSettings::ResetLineFormats(BYTE bAll, short nSlot)
{
    auto resetSlot = [this](int slot) {
        GraphLinesInfoStruct& line = LineFormats[slot];
        line.LineColor = DefaultLineColours[slot];
        line.LineStyle = 1;
        line.LineWidth = 1;
        line.LineVisible = 1;
        line.MarkerColor = 0;
        line.MarkerStyle = 0;
        line.MarkersVisible = 0;
    };
    auto clearNinth = [this] {
        // LineFormats has one entry beyond the plot slots. It has no default colour, as
        // DefaultLineColours ends with the plot slots, so it is zeroed instead and stays
        // invisible.
        GraphLinesInfoStruct& line = LineFormats[SETTINGS_PLOT_SLOTS];
        line.LineColor = 0;
        line.LineStyle = 0;
        line.LineWidth = 0;
        line.LineVisible = 0;
        line.MarkerColor = 0;
        line.MarkerStyle = 0;
        line.MarkersVisible = 0;
    };
    if (bAll) {
        for (int slot = 0; slot < SETTINGS_PLOT_SLOTS; ++slot)
            resetSlot(slot);
        clearNinth();
    } else if (nSlot >= 0 && nSlot < SETTINGS_PLOT_SLOTS) {
        resetSlot(nSlot);
    } else if (nSlot == SETTINGS_PLOT_SLOTS) {
        clearNinth();
    }
}

void CSettings::SetSavedSetupDefaults()
{
    LoggerSetupStruct& s = SavedSetup;
    s.Comment = "Tarsenix -  Wendmark Ltd.";
    s.TemperatureOn = 1;
    s.HumidityOn = 1;
    s.ExternalOn = 0;
    s.ExternalSensorType = 0;
    s.IntervalSeconds = 360;
    s.Celsius = 1;
    s.ExternalLowAlarm = "-50";
    s.ExternalHighAlarm = "100";
    s.HumidityLowAlarm = "0";
    s.HumidityHighAlarm = "100";
    s.TemperatureLowAlarm = "-30";
    s.TemperatureHighAlarm = "50";
    s.ContactAlarmState = 0;
    s.ExternalContactAlarmState = 0xFF;
    s.AlarmDelayIndex = 0;
    s.AlarmDelayText.clear();
    s.AlarmDurationIndex = 0;
    s.AlarmDurationText.clear();
    s.WorkdayFromHour = 0;
    s.WorkdayFromMinute = 0;
    s.WorkdayToHour = 0;
    s.WorkdayToMinute = 0;
    s.LoggerId = DEFAULT_SETUP_LOGGER_ID;
    // The moment of the call, so two resets give different start times. A file that holds the
    // setup record replaces it.
    s.TimerStart = CPreciseTime::GetCurrentTime();
    s.TimerRun = 0;
    s.CyclicRun = 1;
    s.CradleContactOn = 1;
    s.CradleContactAlarm = 0;
    s.DailyDownloadOn = 0;
}

// ---------------------------------------------------------------- load and save

void CSettings::Load()
{
    std::error_code ec;
    // The error_code overload does not throw: a path that cannot be examined counts as a missing
    // file.
    const bool exists = std::filesystem::is_regular_file(FileName, ec);
    // Stands before the early returns, so a missing or unreadable file yields defaults and not the
    // values from before the call. It also fills the members that an older file has no items for.
    SetDefaults();
    if (!exists)
        return;
    auto bytes = ReadWholeFile(FileName);
    if (!bytes)
        return;
    // The file is in memory as a whole before parsing starts, so ReadItems can compare a stored
    // count with the bytes that remain.
    CArchiveReader ar(std::move(*bytes));
    Serialize(ar);
}

std::vector<BYTE> CSettings::ToBytes()
{
    // Not const, because the writing Serialize may replace CalibrationPassword with its hash.
    CArchiveWriter ar;
    Serialize(ar);
    return ar.TakeBytes();
}

BOOL CSettings::Save()
{
    // The complete image is built before StoreFile is asked to write, so the file is not touched
    // while items are still being gathered.
    return StoreFile.Write(FileName, ToBytes());
}

void CSettings::Serialize(CArchiveWriter& ar)
{
    // The file never holds the password in the clear.
    if (!IsWellFormedPasswordHash(CalibrationPassword)) {
        const std::string hashed = HashPassword(CalibrationPassword);
        if (!hashed.empty())
            CalibrationPassword = hashed;
    }
    // Should no hash be had, an empty item goes out, which reads back as the default.
    const std::string storedPassword = IsWellFormedPasswordHash(CalibrationPassword) ? CalibrationPassword : "";

    // Items go out in one fixed order, and the numbers match those in ReadItems. The version in
    // HEADER must name exactly this layout: an added item needs a higher version there and a
    // version test in the reader.
    ar.WriteString(HEADER);                                    // 1
    ar.WriteDword(SummaryLogLimited);                          // 2
    ar.WriteDword(SummaryLogEnabled);                          // 3
    ar.WriteDword(SummaryLogMaxEntries);                       // 4
    ar.WriteLong(DataMapDisplayMode);                          // 5
    ar.WriteLong(GraphDisplayMode);                            // 6
    ar.WriteLong(TableDisplayMode);                            // 7
    // Writes the entry beyond the plot slots as well; the reader walks the same array, so its size
    // is part of the format.
    for (const GraphLinesInfoStruct& line : LineFormats)       // 8
        WriteLineFormat(ar, line);
    ar.WriteLong(WindowLeft);                                  // 9
    ar.WriteLong(WindowTop);
    ar.WriteLong(WindowRight);
    ar.WriteLong(WindowBottom);
    DefaultZoomStart.Write(ar);                                // 10
    DefaultZoomEnd.Write(ar);
    ar.WriteDword(Celsius);                                    // 11
    ar.WriteWord(SelectedUserSensorSlot);                      // 12
    ar.WriteString(storedPassword);                            // 13
    ar.WriteString(DailyDownloadFolder);                       // 14
    ar.WriteWord(DailyDownloadBaseHour);                       // 15
    ar.WriteWord(DailyDownloadBaseMinute);
    // The id itself is not stored. A record belongs to an id only by its position, so the id range
    // is part of the format.
    for (int id = LOGGER_ID_FIRST; id <= LOGGER_ID_LAST; ++id) {   // 16
        const LoggerIdStruct& record = LoggerIds[id];
        ar.WriteLong(record.SerialNumber);
        ar.WriteString(record.Name);
        ar.WriteDword(record.DailyDownloadOn);
    }
    // Only the code and the two state texts are stored per row; the description, unit and short
    // name come from ResetSensorTypes.
    for (int type = 0; type < STORED_SENSOR_ROWS; ++type) {     // 17
        const SensorTypeStruct& row = SensorTypes[type];
        ar.WriteByte(row.Code);
        ar.WriteString(row.OpenText);
        ar.WriteString(row.CloseText);
    }
    ar.WriteDword(SearchReceiverAndCradle);                    // 18
    WriteSetup(ar, SavedSetup);                                // 19
    ar.WriteWord(HumidityDecimals);                            // 20
    ar.WriteWord(TemperatureDecimals);
    ar.WriteWord(ExternalDecimals);
    ar.WriteWord(DateFormat);
    ar.WriteDword(ComPortKnown);                               // 21
    ar.WriteByte(ComPort);
    ar.WriteDword(IgnoreRegionalSettings);                     // 22
    ar.WriteString(TextFilesFolder);                           // 23
    ar.WriteDword(SaveTextFiles);
    ar.WriteByte(WindowShowMode);                              // 24
    ar.WriteByte(DailyFileHour);                               // 25
    ar.WriteByte(DailyFileMinute);
    ar.WriteString(SpareText);                                 // 26
    ar.WriteString(DataFolder);
    // Starts at row 1, so row 0 is not stored. From version 3.0 on the reader takes 15 rows, and
    // this loop has to write just as many. Max goes before Min on both sides.
    for (int type = 1; type < SENSOR_TYPE_COUNT; ++type) {      // 27
        ar.WriteDouble(ScaleRanges[type].Max);
        ar.WriteDouble(ScaleRanges[type].Min);
    }
    ar.WriteDword(Firmware10Seen);                             // 28
    ar.WriteShort(TimeZone);                                   // 29
    ar.WriteDword(AutomaticTimeZone);
    ar.WriteDouble(MKTActivationEnergy);                       // 30
    ar.WriteDouble(MKTLowLimit);
    ar.WriteDouble(MKTHighLimit);
    ar.WriteDouble(F0ReferenceTemperature);
    ar.WriteDouble(F0ZValue);
    // The only list with a stored length, since its size changes while the program runs. The
    // reader checks the count against the three values written per entry.
    ar.WriteCount(static_cast<DWORD>(HumidityFactoryDefaults.size()));   // 31
    for (const HumidityCalibrationFactoryDefaultsStruct& entry : HumidityFactoryDefaults) {
        ar.WriteDword(entry.SerialNumber);
        ar.WriteDword(entry.FactorA);
        ar.WriteDword(entry.FactorB);
    }
    ar.WriteDword(AdvancedFileManagement);                     // 32
    ar.WriteWord(PlotSync);                                    // 33
    ar.WriteDword(GsmLoggerModeOnly);                          // 34
    ar.WriteString(ModemPhoneNumber);
}

void CSettings::Serialize(CArchiveReader& ar)
{
    // Cleared first, so a file refused or cut at its header leaves 0 and not the version of an
    // earlier read.
    Version = 0.0;
    try {
        // An exception ends the reading but goes no further than this method: items already read
        // stay, later ones keep their former values. The archive's own exception is caught first
        // so that it is reported as 3; other failures, such as lack of memory, are reported as 1.
        ReadItems(ar);
    } catch (const CArchiveException&) {
        TraceLog("Settings serialize crash : " + FormatNumber(ARCHIVE_CAUSE_END_OF_FILE, 3));
    } catch (const std::exception&) {
        TraceLog("Settings serialize crash : " + FormatNumber(ARCHIVE_CAUSE_GENERIC, 3));
    }
}

// Reads the items the file's version holds, each straight into its member, so that a
// cut keeps everything read before it. Values that index a table or a list are checked
// here; one out of its range takes its default.
void CSettings::ReadItems(CArchiveReader& ar)
{
    const std::string header = HeaderCharacters(ar.ReadString());  // 1
    if (header.compare(0, 8, "Settings") != 0 || header.size() < 8)
        return;
    // The version text starts at index 11, after the eight letters of "Settings" and three more
    // characters. A header that ends there, or whose text does not parse, leaves 0 and is refused
    // below.
    if (header.size() > 11)
        Version = ParseVersionNumber(std::string_view(header).substr(11)).value_or(0.0);
    // An infinite version would pass each "at least" test below and be read as the newest layout.
    if (!std::isfinite(Version))
        Version = 0.0;   // refused like a foreign header
    const double v = Version;
    if (!(v > 0.0))
        return;

    SummaryLogLimited = ar.ReadDword();                        // 2
    SummaryLogEnabled = ar.ReadDword();                        // 3
    SummaryLogMaxEntries = ar.ReadDword();                     // 4
    // Converted to int because the fallback is an int and InRangeOr wants one type for both. A
    // stored 7 becomes the default 2 here, and a negative value does too.
    DataMapDisplayMode = InRangeOr(static_cast<int>(ar.ReadLong()), 0, DISPLAY_MODE_MAX, DEFAULT_DATA_MAP_DISPLAY_MODE);
    GraphDisplayMode = InRangeOr(static_cast<int>(ar.ReadLong()), 0, DISPLAY_MODE_MAX, DEFAULT_GRAPH_DISPLAY_MODE);
    TableDisplayMode = InRangeOr(static_cast<int>(ar.ReadLong()), 0, DISPLAY_MODE_MAX, DEFAULT_TABLE_DISPLAY_MODE);
    for (GraphLinesInfoStruct& line : LineFormats)             // 8
        ReadLineFormat(ar, line);
    WindowLeft = ar.ReadLong();                                // 9
    WindowTop = ar.ReadLong();
    WindowRight = ar.ReadLong();
    WindowBottom = ar.ReadLong();
    DefaultZoomStart.Read(ar);                                 // 10
    DefaultZoomEnd.Read(ar);
    Celsius = ar.ReadDword();                                  // 11
    {                                                          // 12
        // The no-slot value itself is valid, hence the <=. The alternative marker is kept as read
        // and not changed into the other one, so the next save writes it back unchanged.
        const WORD slot = ar.ReadWord();
        SelectedUserSensorSlot = (slot <= USER_SENSOR_SLOT_NONE || slot == USER_SENSOR_SLOT_NONE_ALT)
                                     ? slot
                                     : USER_SENSOR_SLOT_NONE;
    }
    CalibrationPassword = CheckedPassword(ar.ReadString());    // 13
    DailyDownloadFolder = CheckedFolder(ar.ReadString(), DefaultDailyDownloadFolder());   // 14
    DailyDownloadBaseHour = ar.ReadWord();                     // 15
    DailyDownloadBaseMinute = ar.ReadWord();

    // The oldest files end here. After Load these members already hold the same values; the reset
    // counts when Serialize is called on settings already in use.
    if (v <= 1.0) {
        for (LoggerIdStruct& record : LoggerIds)
            record = LoggerIdStruct{};
        SearchReceiverAndCradle = 1;
        return;
    }

    for (int id = LOGGER_ID_FIRST; id <= LOGGER_ID_LAST; ++id) {   // 16
        LoggerIdStruct& record = LoggerIds[id];
        record.SerialNumber = ar.ReadLong();
        record.Name = ar.ReadString();
        // Version 1.1 records have no such field. Reading it anyway would take the first bytes of
        // the next record's serial number.
        record.DailyDownloadOn = v > 1.1 ? ar.ReadDword() : 0;
    }

    // Reached by versions above 1.0 and below 1.4. These rows hold just a code and two texts, and
    // the last rows of the table keep their defaults.
    if (v < 1.4) {                                             // 17, oldest layout
        for (int type = 0; type < OLD_STORED_SENSOR_ROWS; ++type) {
            SensorTypeStruct& row = SensorTypes[type];
            row.Code = ar.ReadByte();
            row.OpenText = ar.ReadString();
            row.CloseText = ar.ReadString();
        }
        // A 1.2 file stops after the rows, while a 1.3 file goes on with the search flag and the
        // saved setup.
        if (v > 1.2) {
            SearchReceiverAndCradle = ar.ReadDword();          // 18
            ReadSetup(ar, SavedSetup);                         // 19
        }
        return;
    }

    // The version decides both the number of rows and their shape: 12 short rows from 1.9 on, 10
    // long ones before.
    if (v >= 1.9) {                                            // 17
        for (int type = 0; type < STORED_SENSOR_ROWS; ++type) {
            SensorTypeStruct& row = SensorTypes[type];
            row.Code = ar.ReadByte();
            row.OpenText = ar.ReadString();
            row.CloseText = ar.ReadString();
        }
    } else {
        // Versions 1.4 to 1.8 also stored the description, unit and short name, so these replace
        // the built-in texts. They have to be read in any case to reach the code that follows
        // them.
        for (int type = 0; type < OLD_STORED_SENSOR_ROWS; ++type) {
            SensorTypeStruct& row = SensorTypes[type];
            row.Description = ar.ReadString();
            row.Unit = ar.ReadString();
            row.ShortName = ar.ReadString();
            row.Code = ar.ReadByte();
            row.OpenText = ar.ReadString();
            row.CloseText = ar.ReadString();
        }
    }
    SearchReceiverAndCradle = ar.ReadDword();                  // 18
    ReadSetup(ar, SavedSetup);                                 // 19

    // From here on each test stops at the first group the file is too old for. The tests up to 1.7
    // are strict: a 1.5 file passes this one, reads item 20 and stops at the next.
    if (!(v > 1.4))
        return;
    HumidityDecimals = InRangeOr(ar.ReadWord(), 0, DECIMALS_MAX, DEFAULT_HUMIDITY_DECIMALS);   // 20
    TemperatureDecimals = InRangeOr(ar.ReadWord(), 0, DECIMALS_MAX, DEFAULT_TEMPERATURE_DECIMALS);
    ExternalDecimals = InRangeOr(ar.ReadWord(), 0, DECIMALS_MAX, DEFAULT_EXTERNAL_DECIMALS);
    DateFormat = InRangeOr(ar.ReadWord(), 0, DATE_FORMAT_MAX, DefaultDateFormat());

    if (!(v > 1.5))
        return;
    ComPortKnown = ar.ReadDword();                             // 21
    ComPort = InRangeOr(ar.ReadByte(), COM_PORT_MIN, COM_PORT_MAX, DEFAULT_COM_PORT);

    if (!(v > 1.6))
        return;
    IgnoreRegionalSettings = ar.ReadDword();                   // 22

    if (!(v > 1.7))
        return;
    // An unusable folder falls back to the default daily download folder, not to the
    // DailyDownloadFolder read from this file.
    TextFilesFolder = CheckedFolder(ar.ReadString(), DefaultDailyDownloadFolder());   // 23
    SaveTextFiles = ar.ReadDword();

    // The tests from here on include the version they name, so a 2.0 file passes this one and a
    // 1.9 file ends here.
    if (!(v >= 2.0))
        return;
    WindowShowMode = ar.ReadByte();                            // 24

    if (!(v >= 2.1))
        return;
    DailyFileHour = InRangeOr(ar.ReadByte(), 0, 23, DEFAULT_DAILY_FILE_HOUR);   // 25
    DailyFileMinute = InRangeOr(ar.ReadByte(), 0, 59, DEFAULT_DAILY_FILE_MINUTE);

    if (!(v >= 2.2))
        return;
    SpareText = ar.ReadString();                               // 26
    DataFolder = CheckedFolder(ar.ReadString(), DefaultDataFolder());

    if (!(v >= 2.3))
        return;
    {                                                          // 27
        // The number of stored ranges grew with the version: 11 rows in 2.3, 12 from 2.4, 14 from
        // 2.7 and 15 from 3.0. A 2.5 file thus holds 24 doubles here, and rows above the last one
        // keep their defaults.
        const int lastType = v >= 3.0 ? 15 : v >= 2.7 ? 14 : v >= 2.4 ? 12 : 11;
        for (int type = 1; type <= lastType; ++type) {
            ScaleRanges[type].Max = ar.ReadDouble();
            ScaleRanges[type].Min = ar.ReadDouble();
        }
        // Runs after the loop, so in a 2.3 file the fixed range of 0 to 20 wins over whatever the
        // conductivity row held.
        if (v < 2.4) {
            ScaleRanges[SENSOR_CONDUCTIVITY].Min = 0.0;
            ScaleRanges[SENSOR_CONDUCTIVITY].Max = 20.0;
        }
    }

    if (!(v >= 2.5))
        return;
    Firmware10Seen = ar.ReadDword();                           // 28

    if (!(v >= 2.6))
        return;
    TimeZone = InRangeOr(ar.ReadShort(), TIME_ZONE_MIN, TIME_ZONE_MAX, DEFAULT_TIME_ZONE);   // 29
    AutomaticTimeZone = ar.ReadDword();

    if (!(v >= 2.7))
        return;
    MKTActivationEnergy = ar.ReadDouble();                     // 30
    MKTLowLimit = ar.ReadDouble();
    MKTHighLimit = ar.ReadDouble();
    F0ReferenceTemperature = ar.ReadDouble();
    F0ZValue = ar.ReadDouble();

    if (!(v >= 2.8))
        return;
    {                                                          // 31
        // Checked before the vector is allocated, so a damaged count cannot ask for a huge block.
        // The product is taken in 64 bits because it can overflow 32: 357913942 entries x 12 would
        // wrap to 8 and pass. The exception ends up in Serialize and is traced as 3.
        const DWORD count = ar.ReadCount();
        if (static_cast<std::uint64_t>(count) * HUMIDITY_ENTRY_BYTES > ar.Remaining())
            throw CArchiveException("factory humidity entries longer than the file");
        std::vector<HumidityCalibrationFactoryDefaultsStruct> entries(count);
        for (HumidityCalibrationFactoryDefaultsStruct& entry : entries) {
            entry.SerialNumber = ar.ReadDword();
            entry.FactorA = ar.ReadDword();
            entry.FactorB = ar.ReadDword();
        }
        // The list is replaced only after all entries were read; a failure inside the loop leaves
        // the former list whole.
        HumidityFactoryDefaults = std::move(entries);
    }
    AdvancedFileManagement = ar.ReadDword();                   // 32

    if (!(v >= 2.9))
        return;
    PlotSync = ar.ReadWord();                                  // 33

    if (!(v >= 3.1))
        return;
    GsmLoggerModeOnly = ar.ReadDword();                        // 34
    ModemPhoneNumber = ar.ReadString();
}

// ---------------------------------------------------------------- factory humidity values

BOOL CSettings::FindHumidityCalibrationFactoryDefaults(DWORD serial)
{
    // On TRUE the caller finds the factors in LastHumidityFactoryDefaults. Asking for the same
    // serial again is answered from there without a search.
    if (serial == LastHumidityFactoryDefaults.SerialNumber)
        return TRUE;
    for (const HumidityCalibrationFactoryDefaultsStruct& entry : HumidityFactoryDefaults) {
        // The first match wins, so of two entries with one serial the older is used.
        if (entry.SerialNumber == serial) {
            LastHumidityFactoryDefaults = entry;
            return TRUE;
        }
    }
    // Only the serial is cleared on a miss. The factors of the previous hit remain and have no
    // meaning once FALSE was returned.
    LastHumidityFactoryDefaults.SerialNumber = 0;
    return FALSE;
}

void CSettings::AddHumidityCalibrationFactoryDefaults(DWORD serial, DWORD factorA, DWORD factorB)
{
    // Compares with the cached entry only, not with the list, so
    // FindHumidityCalibrationFactoryDefaults should be called first: a listed serial is then
    // cached and nothing is added, while a miss clears the cache and lets the new entry through.
    if (serial == LastHumidityFactoryDefaults.SerialNumber)
        return;
    LastHumidityFactoryDefaults = HumidityCalibrationFactoryDefaultsStruct{serial, factorA, factorB};
    HumidityFactoryDefaults.push_back(LastHumidityFactoryDefaults);
    // Saved at once, so the new entry does not depend on a later save of the settings.
    Save();
}

// ---------------------------------------------------------------- calibration password

BOOL CSettings::CheckCalibrationPassword(const std::string& typed) const
{
    // The stored side may be a hash or still clear text, namely the default or the text of an
    // older file, until the first write has replaced it by a hash.
    return VerifyPassword(typed, CalibrationPassword);
}

void CSettings::SetCalibrationPassword(const std::string& newPassword)
{
    // Hashed before anything is assigned: without a hash the former password stays in force and
    // nothing is saved, and the new text itself never enters the settings.
    const std::string hashed = HashPassword(newPassword);
    if (hashed.empty()) {
        TraceLog("Calibration password not changed: no random salt");
        return;
    }
    CalibrationPassword = hashed;
    Save();
}
