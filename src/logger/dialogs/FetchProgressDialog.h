#pragma once
// "Download Progress": the modeless window a download (or a humidity calibration the logger
// carries out) shows while its packets arrive. The document creates it on the engine's
// first progress notification, steps it, and deletes it on the last; at most one exists.
// Its Cancel (or Escape, or the close box) stops the download in the engine; the window
// then goes away while the object stays until the document's close step.
//
// Controls by objectName: the status line "1109", the action text "1108", the progress bar
// "1107", the percentage "1110" and the button "2" Cancel.
#include "platform/Types.h"

#include <QDialog>

#include <string>

class CTarsenix;
class QLabel;
class QProgressBar;
class QPushButton;

constexpr int IDD_FETCH_PROGRESS = 140;
constexpr int IDC_FETCH_PROGRESS_BAR = 1107;
constexpr int IDC_FETCH_ACTION_TEXT = 1108;
constexpr int IDC_FETCH_STATUS_TEXT = 1109;
constexpr int IDC_FETCH_PERCENT_TEXT = 1110;

constexpr const char* FETCH_TITLE_DOWNLOAD = "Download Progress";
constexpr const char* FETCH_TITLE_CALIBRATION = "Calibration progress";
constexpr const char* FETCH_TEXT_DOWNLOADING = "Downloading... Please wait";
constexpr const char* FETCH_TEXT_CALIBRATING = "Calibrating... Please wait";

class CFetchProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit CFetchProgressDialog(QWidget* parent = nullptr);

    BYTE CalibrationMode = 0;
    int Total = 1;                  // the count that makes 100 %
    BYTE Active = 0;                // the range is set and Cancel was not pressed
    CTarsenix* Logger = nullptr;    // the engine that Cancel stops
    BYTE WindowDestroyed = 0;       // Cancel took the window away; the object waits for the document

    void SetLogger(CTarsenix* logger) { Logger = logger; }
    // The text without its outer blanks in the status line.
    void SetStatusText(const std::string& text);
    // The bar runs from 0 to 100; total (at least 1) makes 100 %.
    void SetRange(int total);
    void SetCalibrationMode();
    // value x 100 / Total, truncated and not limited, as "%d%"; nothing unless Active.
    void SetProgress(int value);
    // Cancel, Escape or the close box.
    void OnCancel();

    void reject() override;

    QLabel* StatusLine = nullptr;       // 1109
    QLabel* ActionText = nullptr;       // 1108
    QProgressBar* Bar = nullptr;        // 1107
    QLabel* PercentText = nullptr;      // 1110
    QPushButton* CancelButton = nullptr;   // 2

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
};
