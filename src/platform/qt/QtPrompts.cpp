/*
 * Answers the program's questions with Qt dialogs for messages, files, folders and colours. Each
 * dialog lives on the stack of its call and runs through RunModal, the folder browser by way of
 * CFolderDialog. The outcome is turned into a plain value, and a cancelled choice of file, folder
 * or colour becomes nullopt.
 */
#include "platform/qt/QtPrompts.h"

#include "platform/qt/FolderDialog.h"
#include "platform/qt/MsgDialog.h"
#include "platform/qt/ModalRunner.h"

#include <QApplication>
#include <QColor>
#include <QColorDialog>
#include <QFileDialog>
#include <QStringList>

int CQtPrompts::MessageBox(const std::string& text, UINT type, BOOL* showAgain)
{
    CMsgDialog dialog(text, type, showAgain ? *showAgain : FALSE, TRUE, nullptr);
    // The return value is dropped because it only tells accepted from rejected, while Result names
    // the button. A handler that presses none leaves Result at IDCANCEL.
    RunModal(dialog);
    if (showAgain)
        *showAgain = dialog.ShowAgain;
    return dialog.Result;
}

// Turns "Data files" with "*.dat;*.txt" into "Data files (*.dat *.txt)" and joins the entries with
// ";;", the form QFileDialog expects.
QString CQtPrompts::FilterString(const std::vector<FileFilter>& filters)
{
    QStringList parts;
    for (const FileFilter& filter : filters) {
        QString patterns = QString::fromStdString(filter.Pattern);
        patterns.replace(';', ' ');
        patterns = patterns.simplified();
        QString description = QString::fromStdString(filter.Description).trimmed();
        if (patterns.isEmpty()) {
            parts << description;
            continue;
        }
        // A bare pattern "*.csv" serves as its own description and gives "*.csv (*.csv)".
        if (description.isEmpty())
            description = patterns;
        // A description that already ends in or contains its bracketed patterns does not get them
        // twice.
        if (!description.contains('(' + patterns + ')'))
            description += " (" + patterns + ')';
        parts << description;
    }
    return parts.join(";;");
}

namespace {

std::optional<std::string> RunFileDialog(const std::string& title, const std::vector<FileFilter>& filters,
                                         const std::string& initialPath, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(title),
                       QString::fromStdString(initialPath), CQtPrompts::FilterString(filters));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (RunModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    // Accepted without a file name counts as cancelled.
    if (files.isEmpty() || files.front().isEmpty())
        return std::nullopt;
    return files.front().toStdString();
}

}  // namespace

std::optional<std::string> CQtPrompts::OpenFile(const std::string& title, const std::vector<FileFilter>& filters,
                                                const std::string& initialPath)
{
    return RunFileDialog(title, filters, initialPath, QFileDialog::AcceptOpen);
}

std::optional<std::string> CQtPrompts::SaveFile(const std::string& title, const std::vector<FileFilter>& filters,
                                                const std::string& initialPath)
{
    return RunFileDialog(title, filters, initialPath, QFileDialog::AcceptSave);
}

std::optional<std::string> CQtPrompts::ChooseFolder(const std::string& title, const std::string& initialFolder)
{
    CFolderDialog dialog(initialFolder.c_str(), 0, QApplication::activeWindow());
    // An empty title keeps the default caption of CFolderDialog.
    if (!title.empty())
        dialog.Caption = title;
    if (dialog.DoModal() != 1)
        return std::nullopt;
    return dialog.GetFolderPath();
}

std::optional<COLORREF> CQtPrompts::ChooseColor(COLORREF initial)
{
    // Red sits in the lowest byte, then green, then blue: 0x0080FF gives red 255, green 128, blue
    // 0.
    const QColor start(static_cast<int>(initial & 0xFF), static_cast<int>((initial >> 8) & 0xFF),
                       static_cast<int>((initial >> 16) & 0xFF));
    QColorDialog dialog(start, QApplication::activeWindow());
    if (RunModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    // selectedColor is filled only when the dialog itself is accepted. A handler that merely
    // returns Accepted would leave it invalid, whereas currentColor holds the choice either way.
    const QColor chosen = dialog.currentColor();
    if (!chosen.isValid())
        return std::nullopt;
    return MakeRgb(static_cast<BYTE>(chosen.red()), static_cast<BYTE>(chosen.green()),
                   static_cast<BYTE>(chosen.blue()));
}
