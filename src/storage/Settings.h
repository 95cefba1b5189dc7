#pragma once
// CSettings: everything the program remembers between runs apart from data files, the
// user-defined sensors and the sensor calibrations. One object, owned by the document; it
// is read once from "Settings.cvg" in the program folder when it is built, and whoever
// changes a member calls Save at once, which writes the whole file again (atomically).
//
// The file: header "Settings v.3.1", then the stored members one after the other in the
// archive's forms; older layouts back to 1.0 are read by their version gates.
//
// The calibration password is never written in the clear: the file holds a salted
// PBKDF2-HMAC-SHA256 hash in its place ("$pbkdf2-sha256$..."); a clear-text password
// from an older file is accepted and written hashed at the next save. Check a typed
// password with CheckCalibrationPassword, change it with SetCalibrationPassword.
#include "core/DataTree.h"
#include "core/PreciseTime.h"
#include "platform/Types.h"
#include "storage/SensorTypes.h"
#include "storage/StoreFile.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CArchiveReader;
class CArchiveWriter;

// Logger IDs 1 to 200 (index 0 of CSettings::LoggerIds is never used or stored).
constexpr int LOGGER_ID_FIRST = 1;
constexpr int LOGGER_ID_LAST = 200;
constexpr int LOGGER_ID_RECORDS = 201;

// The date format of new settings (day, month name and two-digit year, 05-Mar-08), and
// the one a view uses when it has no settings to read.
constexpr WORD DefaultDateFormat() { return 2; }

// Line formats kept by the settings: eight plot slots and a ninth, all-zero entry.
constexpr int SETTINGS_LINE_FORMATS = 9;
constexpr int SETTINGS_PLOT_SLOTS = 8;

// SelectedUserSensorSlot: no user-defined sensor chosen.
constexpr WORD USER_SENSOR_SLOT_NONE = 15;
constexpr WORD USER_SENSOR_SLOT_NONE_ALT = 0xFF;

// One per logger ID.
struct LoggerIdStruct {
    std::int32_t SerialNumber = -1;   // logger that has this ID; -1 none
    std::string Name;                 // name given to the logger
    DWORD DailyDownloadOn = 0;        // daily download is on for this ID
};

// One logger setup: the settings' SavedSetup and the records of the two setup dialogs.
// Built with empty texts and zero numbers; CSettings::SetSavedSetupDefaults gives the
// setup defaults.
struct LoggerSetupStruct {
    std::string Comment;
    DWORD TemperatureOn = 0;
    DWORD HumidityOn = 0;
    DWORD ExternalOn = 0;
    BYTE ExternalSensorType = 0;
    WORD IntervalSeconds = 0;
    DWORD Celsius = 0;
    std::string ExternalLowAlarm;
    std::string ExternalHighAlarm;
    std::string HumidityLowAlarm;
    std::string HumidityHighAlarm;
    std::string TemperatureLowAlarm;
    std::string TemperatureHighAlarm;
    BYTE ContactAlarmState = 0;
    BYTE ExternalContactAlarmState = 0;
    BYTE AlarmDelayIndex = 0;
    std::string AlarmDelayText;       // not stored
    BYTE AlarmDurationIndex = 0;
    std::string AlarmDurationText;    // not stored
    BYTE WorkdayFromHour = 0;
    BYTE WorkdayFromMinute = 0;
    BYTE WorkdayToHour = 0;
    BYTE WorkdayToMinute = 0;
    BYTE LoggerId = 0;                // 1-200
    CPreciseTime TimerStart;          // status 0, 0 ticks until set
    DWORD TimerRun = 0;
    DWORD CyclicRun = 0;
    DWORD CradleContactOn = 0;
    std::int32_t CradleContactAlarm = 0;   // -1 none, 0 close, 1 open
    DWORD DailyDownloadOn = 0;
};

// The factory humidity calibration values a logger reported, kept by its serial number.
// Stored as 12 raw bytes.
struct HumidityCalibrationFactoryDefaultsStruct {
    DWORD SerialNumber = 0;
    DWORD FactorA = 0;
    DWORD FactorB = 0;
};

class CSettings {
public:
    static constexpr const char* FILE_NAME = "Settings.cvg";
    static constexpr const char* HEADER = "Settings v.3.1";
    static constexpr const char* DEFAULT_CALIBRATION_PASSWORD = "7305";

    // Defaults, then the file from the program folder when it exists.
    CSettings();

    std::string FileName;                 // program folder + "Settings.cvg"; not stored
    int GraphDisplayMode = 3;             // 0-3
    int TableDisplayMode = 1;             // 0-3
    int DataMapDisplayMode = 2;           // 0-3
    std::array<GraphLinesInfoStruct, SETTINGS_LINE_FORMATS> LineFormats{};
    std::array<COLORREF, SETTINGS_PLOT_SLOTS> DefaultLineColours{};   // not stored
    int WindowLeft = 0;
    int WindowTop = 0;
    int WindowRight = 800;
    int WindowBottom = 600;
    BYTE WindowShowMode = 1;              // 1 normal, 3 maximised
    CPreciseTime DefaultZoomStart;        // only the time of day is used
    CPreciseTime DefaultZoomEnd;
    DWORD Celsius = 1;                    // 1 Celsius, 0 Fahrenheit
    WORD SelectedUserSensorSlot = USER_SENSOR_SLOT_NONE;   // 0-14; 15 or 255 none
    // The stored form of the calibration password: a "$pbkdf2-sha256$" hash, or (the
    // built-in default, or a password from an older file) clear text that the next save
    // replaces by its hash. Never shown or logged; see CheckCalibrationPassword.
    std::string CalibrationPassword;
    std::string DailyDownloadFolder;      // ends in "/"
    std::string TextFilesFolder;
    WORD DailyDownloadBaseHour = 0;
    WORD DailyDownloadBaseMinute = 0;
    std::array<LoggerIdStruct, LOGGER_ID_RECORDS> LoggerIds;
    SensorTypeTable SensorTypes;
    LoggerSetupStruct SavedSetup;
    DWORD SearchReceiverAndCradle = 1;
    DWORD ComPortKnown = 0;
    BYTE ComPort = 1;                     // COM1 = 1
    std::string DataFolder;               // ends in "/"
    ScaleRangeTable ScaleRanges{};        // per sensor type 1-15; entry 0 unused
    WORD HumidityDecimals = 1;
    WORD TemperatureDecimals = 2;
    WORD ExternalDecimals = 2;
    WORD DateFormat = DefaultDateFormat();  // 0-4
    DWORD IgnoreRegionalSettings = 0;
    DWORD SaveTextFiles = 0;
    BYTE DailyFileHour = 23;
    BYTE DailyFileMinute = 50;
    std::string SpareText;
    double Version = 0.0;                 // version of the file read; not stored as a number
    DWORD Firmware10Seen = 0;
    short TimeZone = 0;                   // hours, -12 to +13
    DWORD AutomaticTimeZone = 1;
    double MKTActivationEnergy = 100.0;
    double MKTLowLimit = 0.0;
    double MKTHighLimit = 20.0;
    double F0ReferenceTemperature = 121.1;
    double F0ZValue = 10.0;
    std::vector<HumidityCalibrationFactoryDefaultsStruct> HumidityFactoryDefaults;
    HumidityCalibrationFactoryDefaultsStruct LastHumidityFactoryDefaults;   // not stored
    DWORD AdvancedFileManagement = 1;
    WORD PlotSync = 0;                    // 1: plot sync on (the main frame's check mark follows it)
    DWORD ShowTimeScaleNote = 1;          // not stored
    DWORD GsmLoggerModeOnly = 0;
    std::string ModemPhoneNumber;
    DWORD SummaryLogLimited = 0;
    DWORD SummaryLogEnabled = 0;
    DWORD SummaryLogMaxEntries = 16000;

    // Every member of the tables to its default (FileName, DefaultLineColours, Version,
    // SpareText, HumidityFactoryDefaults and LastHumidityFactoryDefaults stay).
    void SetDefaults();
    // SetDefaults, then the file when it exists; a damaged file keeps what was read
    // before the fault.
    void Load();
    // Writes the whole object to FileName when its bytes changed; the file is the owner's
    // only (it holds the password's hash). FALSE when the file could not be replaced (the
    // old file then stays whole); the first such failure of a run is told to the user.
    BOOL Save();
    // The file layout, in the archive's direction. Loading catches the archive's
    // exceptions itself.
    void Serialize(CArchiveWriter& ar);
    void Serialize(CArchiveReader& ar);
    // The whole file as Save writes it.
    std::vector<BYTE> ToBytes();

    // The sensor-type and scale-range tables (SensorTypes.cpp).
    // Sets the firmware-dependent texts of sensor-type row 4 for a logger of that firmware
    // (whole part); stored codes and contact texts stay.
    void InitSensorTypes(BYTE nVariant);
    // Every sensor-type row to its built-in values (SetDefaults).
    void ResetSensorTypes();
    static void GetDefaultScaleRange(BYTE type, double* pMin, double* pMax);
    void ResetScaleRanges();

    // bAll: slots 0-7 to their defaults and the ninth entry to zeros; else slot nSlot only.
    void ResetLineFormats(BYTE bAll, short nSlot);
    void SetSavedSetupDefaults();

    BOOL FindHumidityCalibrationFactoryDefaults(DWORD serial);
    void AddHumidityCalibrationFactoryDefaults(DWORD serial, DWORD factorA, DWORD factorB);

    // TRUE when typed is the calibration password (exact, case-sensitive; constant time).
    BOOL CheckCalibrationPassword(const std::string& typed) const;
    // Stores the new password hashed and saves the settings.
    void SetCalibrationPassword(const std::string& newPassword);

private:
    void ReadItems(CArchiveReader& ar);
    CStoreFile StoreFile{"The settings", FileAccess::Private};
};
