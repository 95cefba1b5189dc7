/*
 * Builds a window of step rows, a reply area, a status line and two buttons, and updates it as
 * command results come in. The constructor makes the controls, but OnInitDialog shows the window
 * only once a logger has been set, and step results are dropped until then. The mode chooses the
 * visible rows and texts, and also how a command code is mapped to a row. The cradle row sums up
 * several commands through flags held outside the window, so an earlier window's results can
 * affect a later one. Resend hands control back to the logger, which may replace the window during
 * the call.
 */
#include "logger/dialogs/StatusDialog.h"

#include "logger/CommandParameters.h"
#include "logger/Tarsenix.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <map>

using namespace command_codes;

// Q_INIT_RESOURCE cannot be used inside a namespace, so this function stays outside the unnamed
// one below.
static void LoadProgramResources()
{
    // The resources live in a static library: they are registered on first use.
    Q_INIT_RESOURCE(corvanta);
}

namespace {

constexpr const char* TEMPLATE_TEXTS[7] = {"Stop Brisolane",          "Set comment",
                                           "Set sensors and interval", "Set Celsius / Fahrenheit",
                                           "Set Brisolane alarm levels", "Set Cradle",
                                           "Run / Timer / Cyclic"};
constexpr const char* SETUP_TEXTS[7] = {"Stop Tarsenix",           "Set comment",
                                        "Set sensors and interval", "Set Celsius/Fahrenheit",
                                        "Set Tarsenix alarm levels", "Set Cradle",
                                        "Run/Timer/Cyclic"};
// Six texts only: this mode hides the seventh row, and its loop in SetMode stops at 6 to match.
constexpr const char* SETUP_PRO_TEXTS[6] = {"Stop Tarsenix",      "Set Tarsenix external sensor",
                                            "Set Cradle external sensor", "Set Cradle",
                                            "Set Tarsenix",       "Run/Timer/Cyclic"};
constexpr const char* REPLY_TEMPLATE = ".......................................StatusStatic";
constexpr int REPLY_LINES_SHOWN = 4;

// The three icons, loaded once and kept for the life of the program.
const QPixmap& StepIcon(int icon)
{
    // A QPixmap needs the GUI application to exist, so the map fills on demand instead of at
    // program start. Adding to a std::map does not move its entries, so references handed out
    // earlier stay valid.
    static std::map<int, QPixmap> icons;
    auto it = icons.find(icon);
    if (it == icons.end()) {
        // Registration must come before the load: without it the ":/icons/" path is not found, and
        // the resulting empty pixmap would be kept in the map.
        LoadProgramResources();
        it = icons.emplace(icon, QPixmap(QString(":/icons/%1.png").arg(icon))).first;
    }
    return it->second;
}

bool IsRunCode(BYTE code) { return code == CMD_RUN || code == CMD_TIMER_RUN || code == CMD_CYCLIC_RUN; }

} // namespace

// The flags are held by reference and must outlive the window.
CStatusDialog::CStatusDialog(StatusCradleFlags& cradleFlags, QWidget* parent) : QDialog(parent), CradleFlags(cradleFlags)
{
    setObjectName(QString::number(IDD_STATUS));
    setModal(false);
    BuildControls();
}

void CStatusDialog::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* rows = new QGridLayout;
    rows->setHorizontalSpacing(8);
    rows->setVerticalSpacing(10);
    for (int row = 0; row < 7; ++row) {
        auto* icon = new QLabel(this);
        icon->setObjectName(QString::number(statusid::ROW_ICONS[row]));
        icon->setFixedSize(20, 20);
        auto* text = new QLabel(TEMPLATE_TEXTS[row], this);
        text->setObjectName(QString::number(statusid::ROW_TEXTS[row]));
        rows->addWidget(icon, row, 0);
        rows->addWidget(text, row, 1);
        RowIconLabels[static_cast<std::size_t>(row)] = icon;
        RowTextLabels[static_cast<std::size_t>(row)] = text;
        // SetRowIcon draws through RowIconLabels, so the label has to be stored in the array
        // first.
        SetRowIcon(row, ICON_STEP_PENDING);
    }
    rows->setColumnStretch(1, 1);
    layout->addLayout(rows);

    // The replies of a long list (a table sent string by string) add a line for each
    // command: they scroll in an area of a few lines, the latest in view, so the window
    // keeps its size.
    ReplyArea = new QScrollArea(this);
    ReplyArea->setFrameShape(QFrame::NoFrame);
    ReplyArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The label follows the area's width, which makes its word wrap work with the horizontal bar
    // switched off, and long text grows downwards.
    ReplyArea->setWidgetResizable(true);
    ReplyArea->setFixedHeight(fontMetrics().lineSpacing() * REPLY_LINES_SHOWN + 4);
    ReplyText = new QLabel(REPLY_TEMPLATE);
    ReplyText->setObjectName(QString::number(statusid::REPLY));
    // Plain text keeps characters such as < in a reply from being read as markup.
    ReplyText->setTextFormat(Qt::PlainText);
    ReplyText->setWordWrap(true);
    ReplyText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ReplyArea->setWidget(ReplyText);
    QScrollBar* replyBar = ReplyArea->verticalScrollBar();
    // The range changes only after the longer text has been laid out. Scrolling directly after
    // setText could still use the old maximum and miss the newest line.
    connect(replyBar, &QScrollBar::rangeChanged, replyBar, [replyBar](int, int maximum) { replyBar->setValue(maximum); });
    layout->addWidget(ReplyArea);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    CloseButton = new QPushButton("Close", this);
    CloseButton->setObjectName(QString::number(statusid::CLOSE));
    ResendButton = new QPushButton("Resend", this);
    ResendButton->setObjectName(QString::number(statusid::RESEND));
    // Push buttons in a QDialog are autoDefault unless told otherwise; switching it off keeps
    // Enter from sending the list again.
    ResendButton->setAutoDefault(false);
    buttons->addWidget(CloseButton);
    buttons->addWidget(ResendButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    StatusLine = new QLabel("StatusBar", this);
    StatusLine->setObjectName(QString::number(statusid::STATUS_LINE));
    StatusLine->setTextFormat(Qt::PlainText);
    StatusLine->setFrameShape(QFrame::StyledPanel);
    StatusLine->setFrameShadow(QFrame::Sunken);
    // Sized for a long sample message, so status texts up to that width fit without widening the
    // window.
    StatusLine->setMinimumWidth(fontMetrics().horizontalAdvance("Setting Cradle's Sensors & Interval.........") + 12);
    StatusLine->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(StatusLine);

    connect(CloseButton, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(ResendButton, &QPushButton::clicked, this, [this] { OnResend(); });
}

void CStatusDialog::OnInitDialog()
{
    setWindowTitle("Status");
    // Without a logger Initialized is left untouched, so a new window goes on ignoring step
    // results.
    if (Logger == nullptr) {
        hide();
        return;
    }
    ResendButton->setText("Resend");
    CloseButton->setText("Close");
    // Both buttons stay disabled until EnableClose or EnableResend is called.
    ResendButton->setEnabled(false);
    CloseButton->setEnabled(false);
    Initialized = 1;
    StatusLine->setText(QString::fromStdString(Message));
    show();
}

void CStatusDialog::SetRowIcon(int row, int icon)
{
    // The number is kept beside the pixmap because RowIcon reports it. The row is not checked and
    // must be 0 to 6.
    Icons[static_cast<std::size_t>(row)] = icon;
    RowIconLabels[static_cast<std::size_t>(row)]->setPixmap(StepIcon(icon));
}

// The mode is stored even when it is not one of the three handled here, but texts and size then
// stay as they are. Step rows hidden by one mode are not shown again by another, so changing mode
// later does not bring them back.
void CStatusDialog::SetMode(BYTE mode)
{
    Mode = mode;
    if (mode == STATUS_MODE_SETUP) {
        for (int row = 0; row < 7; ++row)
            RowTextLabels[static_cast<std::size_t>(row)]->setText(SETUP_TEXTS[row]);
        ReplyArea->hide();
    } else if (mode == STATUS_MODE_SETUP_PRO) {
        for (int row = 0; row < 6; ++row)
            RowTextLabels[static_cast<std::size_t>(row)]->setText(SETUP_PRO_TEXTS[row]);
        RowTextLabels[6]->hide();
        RowIconLabels[6]->hide();
        ReplyArea->hide();
    } else if (mode == STATUS_MODE_MESSAGE_ONLY) {
        for (QLabel* text : RowTextLabels)
            text->hide();
        ReplyText->clear();
        ReplyArea->show();
    } else {
        return;
    }
    // The window fits what the mode shows.
    adjustSize();
}

void CStatusDialog::SetMessage(const std::string& text)
{
    // A message set before the window opens is kept, and OnInitDialog puts it on the status line.
    Message = text;
    if (Initialized)
        StatusLine->setText(QString::fromStdString(Message));
}

void CStatusDialog::EnableClose()
{
    // Enabled first, since a disabled button cannot take the focus. If both buttons are enabled,
    // the one enabled last has it.
    CloseButton->setEnabled(true);
    CloseButton->setFocus();
}

void CStatusDialog::EnableResend()
{
    ResendButton->setEnabled(true);
    ResendButton->setFocus();
}

void CStatusDialog::AppendNewLine()
{
    ReplyText->setText(ReplyText->text() + "\n");
}

void CStatusDialog::AppendLoggerText(const std::string& text)
{
    ReplyText->setText(ReplyText->text() + QString::fromStdString(text));
}

void CStatusDialog::SetStepResult(BYTE code, BOOL ok)
{
    if (!Initialized)
        return;
    const int icon = ok ? ICON_STEP_DONE : ICON_STEP_FAILED;
    if (Mode == STATUS_MODE_SETUP) {
        if (code < 1 || code > 26)
            return;
        switch (code) {
        case CMD_STOP: SetRowIcon(0, icon); break;
        case CMD_SET_COMMENT: SetRowIcon(1, icon); break;
        case CMD_SET_SENSORS_AND_INTERVAL: SetRowIcon(2, icon); break;
        case CMD_SET_CELSIUS:
        case CMD_SET_FAHRENHEIT: SetRowIcon(3, icon); break;
        case CMD_SET_ALARM_LEVELS: SetRowIcon(4, icon); break;
        default:
            // The test relies on the numeric order of the cradle codes. A code inside the range
            // that SetCradleRow does not list changes nothing.
            if (code >= CMD_SET_CRADLE_ALARM_LEVELS && code <= CMD_SET_CRADLE_COMMENT)
                SetCradleRow(code, ok);
            else if (IsRunCode(code))
                SetRowIcon(6, icon);
            break;
        }
    } else if (Mode == STATUS_MODE_SETUP_PRO) {
        if (code < 1 || code > 30)
            return;
        switch (code) {
        case CMD_STOP: SetRowIcon(0, icon); break;
        case CMD_EXTERNAL_SENSOR_SETUP: SetRowIcon(1, icon); break;
        case CMD_CRADLE_EXTERNAL_SENSOR_SETUP: SetRowIcon(2, icon); break;
        case CMD_SETUP_CRADLE: SetRowIcon(3, icon); break;
        default:
            // No other command settles row 4 in this mode, so the run command's result marks both
            // "Set Tarsenix" and the run row.
            if (IsRunCode(code)) {
                SetRowIcon(4, icon);
                SetRowIcon(5, icon);
            }
            break;
        }
    }
}

// A failure crosses the row at once where its command is decisive, while a success is mostly just
// remembered in the flags; the tick waits for the alarm levels or the cradle set-up command. If
// the ID succeeds and the comment then fails, the row gets its cross and CradleIdSet is cleared,
// so a later success with the alarm levels cannot turn the cross into a tick.
void CStatusDialog::SetCradleRow(BYTE code, BOOL ok)
{
    constexpr int row = 5;
    const int icon = ok ? ICON_STEP_DONE : ICON_STEP_FAILED;
    switch (code) {
    case CMD_SET_CRADLE_ID:
        CradleFlags.CradleIdSet = ok;
        if (!ok)
            SetRowIcon(row, icon);
        break;
    case CMD_SET_CRADLE_COMMENT:
        if (CradleFlags.CradleIdSet && !ok) {
            CradleFlags.CradleIdSet = FALSE;
            SetRowIcon(row, icon);
        }
        break;
    case CMD_SET_DAILY_DOWNLOAD_TIME:
    case CMD_RESET_DAILY_DOWNLOAD:
        // This flag starts TRUE, so a list without a daily download command can still earn its
        // tick. After a failure it stays FALSE, even for later windows, until one of these two
        // commands succeeds.
        CradleFlags.DailyDownloadSet = ok;
        if (!ok)
            SetRowIcon(row, icon);
        break;
    case CMD_SET_CRADLE_SENSORS_AND_INTERVAL:
        if (CradleFlags.CradleIdSet && CradleFlags.DailyDownloadSet && !ok) {
            // Clearing one flag is enough, because the alarm levels step requires both.
            CradleFlags.CradleIdSet = FALSE;
            SetRowIcon(row, icon);
        }
        break;
    case CMD_SET_CRADLE_ALARM_LEVELS:
        if (CradleFlags.CradleIdSet && CradleFlags.DailyDownloadSet)
            SetRowIcon(row, icon);
        break;
    case CMD_SETUP_CRADLE:
        if (CradleFlags.DailyDownloadSet)
            SetRowIcon(row, icon);
        break;
    default: break;
    }
}

void CStatusDialog::OnOK()
{
    // Results arriving after Close are ignored; the object itself is only hidden, not deleted.
    Initialized = 0;
    hide();
}

void CStatusDialog::reject()
{
    // QDialog also routes the title bar's close button here. The base version is not called, so no
    // rejected or finished signal is sent, and results keep updating the hidden window.
    hide();
}

void CStatusDialog::OnResend()
{
    if (Logger == nullptr)
        return;
    // The engine opens a fresh window for the list, which replaces this one: this object is
    // then deleted once its handler is over, and nothing of it is used after the call but
    // the flag below.
    Resending = true;
    CTarsenix* logger = Logger;
    // The pointer turns null if the window is deleted during the call, so the flag is reset only
    // on a living object. While the flag is set, InOwnHandler tells the replacing code to put off
    // the deletion.
    QPointer<CStatusDialog> self(this);
    logger->ResendLastCommandList();
    if (self)
        self->Resending = false;
}
