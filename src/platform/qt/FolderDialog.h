#pragma once
// The folder browser: a tree of folders with "Current Selection" above it and a status
// line that shows the selected folder's path, shortened to its first 35 characters and
// "..." when longer. DoModal gives 1 (OK) with the chosen path, or 2 (Cancel); a browse
// that ends on an item without a folder path is a Cancel, and the caller keeps its folder.
//
// CFolderDialog is no window itself: DoModal opens a CFolderBrowser, whose controls have
// the objectNames "title" (the label "Current Selection"), "status" (the status line),
// "tree" (the folders), "1" OK and "2" Cancel.
#include "platform/Types.h"

#include <QDialog>

#include <string>

class QFileSystemModel;
class QLabel;
class QModelIndex;
class QPushButton;
class QTreeView;

constexpr std::size_t FOLDER_STATUS_LENGTH = 35;

class CFolderDialog;

// The browser window of one DoModal.
class CFolderBrowser : public QDialog {
    Q_OBJECT
public:
    CFolderBrowser(CFolderDialog& owner, const QString& caption, QWidget* parent);

    // Selects the folder of that path in the tree (as a click would); FALSE when the tree
    // has no such folder.
    BOOL SelectPath(const QString& path);
    // The folder path of the selected item, empty when it has none.
    QString SelectedPath() const;

    QLabel* Title = nullptr;
    QLabel* Status = nullptr;
    QTreeView* Tree = nullptr;
    QFileSystemModel* Folders = nullptr;
    QPushButton* Ok = nullptr;
    QPushButton* Cancel = nullptr;

private:
    CFolderDialog& Owner;
};

class CFolderDialog {
public:
    // initialFolder: the folder selected when the browser opens (none: nothing selected).
    CFolderDialog(const char* initialFolder, UINT flags, QWidget* parent = nullptr);
    virtual ~CFolderDialog() = default;
    CFolderDialog(const CFolderDialog&) = delete;
    CFolderDialog& operator=(const CFolderDialog&) = delete;

    virtual int DoModal();
    // The browser opened: the initial folder is selected and shown in the status line.
    virtual void OnInitialized();
    // The selection moved to an item with that folder path (empty when it has none).
    virtual void OnSelChanged(const std::string& path);

    std::string GetFolderPath() const { return ChosenPath; }
    // The first 35 characters and "..." for a longer text; a shorter one as it is.
    static std::string ShortenPath(const std::string& text);

    std::string InitialFolder;
    std::string ChosenPath;
    std::string BrowseTitle = "Current Selection";
    std::string Caption = "Browse For Folder";
    UINT Flags = 0;
    QWidget* Parent = nullptr;
    CFolderBrowser* BrowseWindow = nullptr;  // while DoModal runs
};
