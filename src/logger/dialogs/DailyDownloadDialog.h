#pragma once
// "Daily download": the daily-download settings. The base transmission time of the
// loggers, the time of day at which a new daily file starts, the folder of the daily files,
// "Save text files" with the folder of the text files, and automatic file management. The
// caller fills it with SetParams and, after OK, stores every member back into the settings
// (EditDailyDownloadSettings does both, for the Logger menu and the set-up dialog alike).
//
// Controls by objectName: the time pickers "1241" (download start) and "1242" (new file),
// the check boxes "1269" (auto file management) and "1268" (save text files), the
// read-only folder edits "1260" and "1261" with their "Browse..." buttons "1129" and
// "1130", the buttons "1" OK and "2" Cancel.
#include "logger/dialogs/LoggerDialog.h"

#include <optional>
#include <string>

class CSettings;
class QCheckBox;
class QTimeEdit;

constexpr int IDD_DAILY_DOWNLOAD = 191;
constexpr int IDC_DAILY_START_TIME = 1241;
constexpr int IDC_DAILY_NEW_FILE_TIME = 1242;
constexpr int IDC_DAILY_AUTO_FILES = 1269;
constexpr int IDC_DAILY_SAVE_TEXT = 1268;
constexpr int IDC_DAILY_FILES_FOLDER = 1260;
constexpr int IDC_DAILY_TEXT_FOLDER = 1261;
constexpr int IDC_DAILY_BROWSE_FILES = 1129;
constexpr int IDC_DAILY_BROWSE_TEXT = 1130;

class CDailyDownloadDialog : public CLoggerDialog {
    Q_OBJECT
public:
    explicit CDailyDownloadDialog(QWidget* parent = nullptr);

    BOOL AutoFileManagement = 1;
    std::string FilesFolder;
    std::string TextFilesFolder;
    BYTE NewFileHour = 0;
    BYTE NewFileMinute = 0;
    BYTE StartHour = 0;
    BYTE StartMinute = 0;
    BOOL SaveTextFiles = 0;

    void SetParams(BYTE newFileHour, BYTE newFileMinute, BYTE startHour, BYTE startMinute,
                   const std::string& filesFolder, const std::string& textFilesFolder, BOOL saveTextFiles,
                   BOOL autoFileManagement);

    // Texts, the two times (an hour above 23 or a minute above 59 shows as 23 or 59), the
    // folders and the two check boxes.
    void OnInitDialog() override;
    void OnSaveTextFiles();
    void OnAutoFileManagement();
    // A folder chosen in the browser becomes the member, with a "/" after it.
    void OnBrowseFiles();
    void OnBrowseTextFiles();
    // The two times into the members; the dialog ends with OK.
    void OnOK();

    QTimeEdit* StartTime = nullptr;        // 1241
    QTimeEdit* NewFileTime = nullptr;      // 1242
    QCheckBox* AutoFiles = nullptr;        // 1269
    QCheckBox* SaveText = nullptr;         // 1268
    QLineEdit* FilesEdit = nullptr;        // 1260
    QLineEdit* TextEdit = nullptr;         // 1261
    QPushButton* BrowseFiles = nullptr;    // 1129
    QPushButton* BrowseText = nullptr;     // 1130
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    void BuildControls();
    // The browser from folder; the folder with "/" after it, or nothing when cancelled.
    static std::optional<std::string> BrowseFrom(const std::string& folder);
    QLabel* StartLabel = nullptr;
    QLabel* NewFileLabel = nullptr;
    QLabel* FolderLabel = nullptr;
};

// Opens the dialog modally on the daily-download settings; after OK every value is stored
// back into them and they are saved. After Cancel nothing changes. True after OK.
bool EditDailyDownloadSettings(CSettings& settings, QWidget* parent);
