/*
 * Edits the daily-download settings on a working copy. SetParams fills the members, OnInitDialog
 * shows them in the controls, and the handlers write changes back: check boxes and folders at
 * once, the two times only on OK. EditDailyDownloadSettings wraps the whole round trip, copying
 * the settings in, running the dialog and copying the members out and saving only after IDOK. A
 * cancelled dialog may therefore hold changed members, but the settings stay untouched.
 */
#include "logger/dialogs/DailyDownloadDialog.h"

#include "platform/Prompts.h"
#include "storage/Settings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QTimeEdit* TimePicker(QWidget* parent, int id)
{
    auto* picker = new QTimeEdit(parent);
    picker->setObjectName(QString::number(id));
    picker->setDisplayFormat("HH:mm");
    return picker;
}

// QTime is invalid for an hour of 24 or a minute of 60, so stored values are capped first: 24 and
// 75 become 23:59. The explicit int lets a BYTE be compared with the int limit.
QTime TimeOfDay(BYTE hour, BYTE minute)
{
    return QTime(std::min<int>(hour, 23), std::min<int>(minute, 59));
}

// A folder in its read-only field: the field as wide as the path, up to a limit; the whole
// path in the field's tool tip when it is longer.
void ShowFolder(QLineEdit* edit, const std::string& folder)
{
    constexpr int WIDEST_FIELD = 640;
    const QString text = QString::fromStdString(folder);
    edit->setText(text);
    edit->setToolTip(text);
    // Four average characters are added as room around the text. A 400 pixel path at 7 pixels a
    // character asks for 428; a 700 pixel path asks for 728 and is held at 640.
    const int textWidth = edit->fontMetrics().horizontalAdvance(text) + 4 * edit->fontMetrics().averageCharWidth();
    // The present minimum is the lower bound, so a shorter folder chosen later never narrows the
    // field. std::clamp requires that bound not to exceed WIDEST_FIELD, so keep any initial
    // minimum width at or below it.
    edit->setMinimumWidth(std::clamp(textWidth, edit->minimumWidth(), WIDEST_FIELD));
}

}  // namespace

CDailyDownloadDialog::CDailyDownloadDialog(QWidget* parent) : CLoggerDialog(IDD_DAILY_DOWNLOAD, parent)
{
    BuildControls();
}

void CDailyDownloadDialog::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    StartLabel = MakeLabel(1237);
    StartTime = TimePicker(this, IDC_DAILY_START_TIME);
    NewFileLabel = MakeLabel(1238);
    NewFileTime = TimePicker(this, IDC_DAILY_NEW_FILE_TIME);
    AutoFiles = new QCheckBox(this);
    AutoFiles->setObjectName(QString::number(IDC_DAILY_AUTO_FILES));
    FolderLabel = MakeLabel(1240);
    FilesEdit = MakeEdit(IDC_DAILY_FILES_FOLDER);
    // Typing is blocked, so a folder changes only through Browse, which keeps the field, the
    // member and the closing "/" in step.
    FilesEdit->setReadOnly(true);
    FilesEdit->setMinimumWidth(300);
    BrowseFiles = MakeButton(IDC_DAILY_BROWSE_FILES, false, [this] { OnBrowseFiles(); });
    SaveText = new QCheckBox(this);
    SaveText->setObjectName(QString::number(IDC_DAILY_SAVE_TEXT));
    TextEdit = MakeEdit(IDC_DAILY_TEXT_FOLDER);
    TextEdit->setReadOnly(true);
    BrowseText = MakeButton(IDC_DAILY_BROWSE_TEXT, false, [this] { OnBrowseTextFiles(); });

    grid->addWidget(StartLabel, 0, 0);
    grid->addWidget(StartTime, 0, 1);
    grid->addWidget(NewFileLabel, 1, 0);
    grid->addWidget(NewFileTime, 1, 1);
    grid->addWidget(AutoFiles, 2, 0, 1, 3);
    grid->addWidget(FolderLabel, 3, 0, 1, 3);
    grid->addWidget(FilesEdit, 4, 0, 1, 2);
    grid->addWidget(BrowseFiles, 4, 2);
    grid->addWidget(SaveText, 5, 0, 1, 3);
    grid->addWidget(TextEdit, 6, 0, 1, 2);
    grid->addWidget(BrowseText, 6, 2);
    layout->addLayout(grid);

    OkButton = MakeButton(IDOK, true, [this] { OnOK(); });
    CancelButton = MakeButton(IDCANCEL);
    AddButtonRow(layout, {OkButton, CancelButton});

    // The clicked signal comes from the user and not from setChecked, so filling the boxes in
    // OnInitDialog does not run these handlers.
    connect(SaveText, &QCheckBox::clicked, this, [this] { OnSaveTextFiles(); });
    connect(AutoFiles, &QCheckBox::clicked, this, [this] { OnAutoFileManagement(); });
}

// Touches the members only, so call it before the dialog is shown; OnInitDialog copies them into
// the controls. The new-file time comes before the start time, and swapping the pairs would still
// compile because all four are BYTE.
void CDailyDownloadDialog::SetParams(BYTE newFileHour, BYTE newFileMinute, BYTE startHour, BYTE startMinute,
                                     const std::string& filesFolder, const std::string& textFilesFolder,
                                     BOOL saveTextFiles, BOOL autoFileManagement)
{
    NewFileHour = newFileHour;
    NewFileMinute = newFileMinute;
    StartHour = startHour;
    StartMinute = startMinute;
    FilesFolder = filesFolder;
    TextFilesFolder = textFilesFolder;
    SaveTextFiles = saveTextFiles;
    AutoFileManagement = autoFileManagement;
}

void CDailyDownloadDialog::OnInitDialog()
{
    setWindowTitle("Daily download");
    StartLabel->setText("Download start time (hh:mm):");
    NewFileLabel->setText("Create new Daily Download file at (hh:mm) :");
    AutoFiles->setText("Auto file management (24 hours files)");
    FolderLabel->setText("Corvanta files path:");
    BrowseFiles->setText("Browse...");
    SaveText->setText("Save text files");
    BrowseText->setText("Browse...");
    OkButton->setText("OK");
    CancelButton->setText("Cancel");

    StartTime->setTime(TimeOfDay(StartHour, StartMinute));
    NewFileTime->setTime(TimeOfDay(NewFileHour, NewFileMinute));
    ShowFolder(FilesEdit, FilesFolder);
    ShowFolder(TextEdit, TextFilesFolder);
    AutoFiles->setChecked(AutoFileManagement != 0);
    SaveText->setChecked(SaveTextFiles != 0);
    // Follows the member just as OnSaveTextFiles does later, so the button is right before the
    // first click. The button for the daily files has no such condition.
    BrowseText->setEnabled(SaveTextFiles != 0);
}

void CDailyDownloadDialog::OnSaveTextFiles()
{
    SaveTextFiles = SaveText->isChecked() ? 1 : 0;
    // Only the button is switched; the text folder is kept, so unticking and ticking again does
    // not lose it.
    BrowseText->setEnabled(SaveTextFiles != 0);
}

void CDailyDownloadDialog::OnAutoFileManagement()
{
    AutoFileManagement = AutoFiles->isChecked() ? 1 : 0;
}

std::optional<std::string> CDailyDownloadDialog::BrowseFrom(const std::string& folder)
{
    std::optional<std::string> chosen = Prompts().ChooseFolder("", folder);
    // An empty choice is treated like a cancelled one. It also has to be ruled out before back(),
    // which is undefined on an empty string.
    if (!chosen || chosen->empty())
        return std::nullopt;
    // The separator is added only where it is absent: "/data/daily" becomes "/data/daily/", while
    // "/" stays as it is.
    if (chosen->back() != '/')
        *chosen += '/';
    return chosen;
}

void CDailyDownloadDialog::OnBrowseFiles()
{
    // On cancel the optional is empty, and both the member and the field keep the old folder.
    if (std::optional<std::string> folder = BrowseFrom(FilesFolder)) {
        FilesFolder = *folder;
        ShowFolder(FilesEdit, FilesFolder);
    }
}

void CDailyDownloadDialog::OnBrowseTextFiles()
{
    if (std::optional<std::string> folder = BrowseFrom(TextFilesFolder)) {
        TextFilesFolder = *folder;
        ShowFolder(TextEdit, TextFilesFolder);
    }
}

// The pickers have no change handler, so their times reach the members only here. Folders and
// check boxes are already up to date by then.
void CDailyDownloadDialog::OnOK()
{
    const QTime start = StartTime->time();
    const QTime newFile = NewFileTime->time();
    StartHour = static_cast<BYTE>(start.hour());
    StartMinute = static_cast<BYTE>(start.minute());
    NewFileHour = static_cast<BYTE>(newFile.hour());
    NewFileMinute = static_cast<BYTE>(newFile.minute());
    done(IDOK);
}

bool EditDailyDownloadSettings(CSettings& settings, QWidget* parent)
{
    CDailyDownloadDialog dialog(parent);
    // The settings' base hour and minute are what the dialog calls the start time; the daily file
    // time goes first.
    dialog.SetParams(settings.DailyFileHour, settings.DailyFileMinute, static_cast<BYTE>(settings.DailyDownloadBaseHour),
                     static_cast<BYTE>(settings.DailyDownloadBaseMinute), settings.DailyDownloadFolder,
                     settings.TextFilesFolder, settings.SaveTextFiles ? TRUE : FALSE,
                     settings.AdvancedFileManagement ? TRUE : FALSE);
    // Leaving here drops the dialog's copy, including folders already browsed to, before anything
    // is assigned.
    if (dialog.DoModal() != IDOK)
        return false;
    settings.DailyFileHour = dialog.NewFileHour;
    settings.DailyFileMinute = dialog.NewFileMinute;
    settings.DailyDownloadBaseHour = dialog.StartHour;
    settings.DailyDownloadBaseMinute = dialog.StartMinute;
    settings.DailyDownloadFolder = dialog.FilesFolder;
    settings.TextFilesFolder = dialog.TextFilesFolder;
    settings.SaveTextFiles = dialog.SaveTextFiles ? 1 : 0;
    settings.AdvancedFileManagement = dialog.AutoFileManagement ? 1 : 0;
    settings.Save();
    return true;
}
