#pragma once
// "Status": the small modeless window that follows a command list the engine sends with a
// kept copy (a set-up, the table strings). A checklist of seven steps with an icon each
// (blank while pending, a tick when the logger acknowledged the step, a cross when it did
// not), an area for the logger's replies, a status line, and Close and Resend, which sends
// the same list again.
//
// The document makes one through its status-window factory when the engine opens it and
// replaces it when asked to open again; the window itself only shows what it is told and
// restarts the list on Resend. Every control has its id as objectName.
#include "platform/Types.h"

#include <QDialog>

#include <array>
#include <string>

class CTarsenix;
class QLabel;
class QPushButton;
class QScrollArea;

constexpr int IDD_STATUS = 4928;

namespace statusid {
// Icon and text of each step row, top to bottom.
constexpr int ROW_ICONS[7] = {1195, 1202, 1203, 1204, 1205, 1208, 1206};
constexpr int ROW_TEXTS[7] = {1196, 1197, 1198, 1199, 1200, 1207, 1201};
constexpr int REPLY = 1192;
constexpr int STATUS_LINE = 1189;
constexpr int CLOSE = 1;
constexpr int RESEND = 100;
} // namespace statusid

// The step icons (resources 179, 178, 180).
constexpr int ICON_STEP_PENDING = 179;
constexpr int ICON_STEP_DONE = 178;
constexpr int ICON_STEP_FAILED = 180;

// Step lists.
constexpr BYTE STATUS_MODE_TEMPLATE = 0;
constexpr BYTE STATUS_MODE_SETUP = 6;
constexpr BYTE STATUS_MODE_MESSAGE_ONLY = 7;
constexpr BYTE STATUS_MODE_SETUP_PRO = 11;

// The two flags behind the "Set Cradle" row of a set-up: they sum up several cradle
// commands and live for the whole run of the program, not per window.
struct StatusCradleFlags {
    BOOL CradleIdSet = FALSE;
    BOOL DailyDownloadSet = TRUE;
};

class CStatusDialog : public QDialog {
    Q_OBJECT
public:
    CStatusDialog(StatusCradleFlags& cradleFlags, QWidget* parent = nullptr);

    void SetLogger(CTarsenix* logger) { Logger = logger; }
    void SetMode(BYTE mode);
    void SetMessage(const std::string& text);
    void EnableClose();
    void EnableResend();
    void AppendNewLine();
    void AppendLoggerText(const std::string& text);
    void SetStepResult(BYTE commandCode, BOOL ok);
    // Creates and shows the window; it closes at once without an engine.
    void OnInitDialog();
    void OnOK();
    void OnResend();

    // The icon a row shows now (ICON_STEP_...).
    int RowIcon(int row) const { return Icons[static_cast<std::size_t>(row)]; }
    // Resend is running: a replacement asked for meanwhile deletes this window later.
    bool InOwnHandler() const { return Resending; }

    CTarsenix* Logger = nullptr;
    std::string Message;
    BYTE Initialized = 0;
    BYTE Mode = STATUS_MODE_TEMPLATE;

    std::array<QLabel*, 7> RowIconLabels{};
    std::array<QLabel*, 7> RowTextLabels{};
    QLabel* ReplyText = nullptr;     // inside ReplyArea
    QLabel* StatusLine = nullptr;
    QPushButton* CloseButton = nullptr;
    QPushButton* ResendButton = nullptr;

    void reject() override;   // Escape: hidden, still Initialized

private:
    void BuildControls();
    void SetRowIcon(int row, int icon);
    void SetCradleRow(BYTE code, BOOL ok);

    StatusCradleFlags& CradleFlags;
    QScrollArea* ReplyArea = nullptr;
    std::array<int, 7> Icons{};
    bool Resending = false;
};
