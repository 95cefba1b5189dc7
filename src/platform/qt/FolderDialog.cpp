/*
 * Lets the user pick a folder from a tree and hands back its path. DoModal keeps a CFolderBrowser
 * on its stack, publishes it through BrowseWindow, selects the initial folder and runs the window
 * through RunModal. Changes of the tree's current item go back to OnSelChanged, which updates
 * ChosenPath and the status line. After OK the path is read from the tree once more and stored
 * with native separators.
 */
#include "platform/qt/FolderDialog.h"

#include "platform/qt/DialogButtons.h"
#include "platform/qt/ModalRunner.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The browser shows the status line (the shell's status-text flag).
constexpr UINT BROWSE_STATUS_TEXT = 4;

}  // namespace

// ---------------------------------------------------------------------------- the window

CFolderBrowser::CFolderBrowser(CFolderDialog& owner, const QString& caption, QWidget* parent)
    : QDialog(parent), Owner(owner)
{
    setObjectName("FolderBrowser");
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    Title = new QLabel(QString::fromStdString(owner.BrowseTitle), this);
    Title->setObjectName("title");
    Status = new QLabel(this);
    Status->setObjectName("status");
    Status->setTextFormat(Qt::PlainText);
    // The CFolderDialog constructor adds this flag itself, so the line shows unless Flags is
    // changed before DoModal.
    Status->setVisible((owner.Flags & BROWSE_STATUS_TEXT) != 0);
    Folders = new QFileSystemModel(this);
    Folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    Folders->setRootPath(QDir::rootPath());
    Tree = new QTreeView(this);
    Tree->setObjectName("tree");
    Tree->setModel(Folders);
    Tree->setHeaderHidden(true);
    for (int column = 1; column < Folders->columnCount(); ++column)
        Tree->hideColumn(column);
    // Long folder names scroll sideways rather than being cut.
    Tree->header()->setStretchLastSection(false);
    Tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    Tree->setTextElideMode(Qt::ElideNone);
    Tree->setMinimumSize(360, 300);
    layout->addWidget(Title);
    layout->addWidget(Status);
    layout->addWidget(Tree, 1);
    const DialogButtonRow buttons = MakeOkCancelRow(this);
    Ok = buttons.Ok;
    Ok->setText("OK");
    Cancel = buttons.Cancel;
    Cancel->setText("Cancel");
    layout->addLayout(buttons.Row);
    connect(Ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(Cancel, &QPushButton::clicked, this, [this] { reject(); });
    // The folders are read in the background: the selection comes into view once they are.
    connect(Folders, &QFileSystemModel::directoryLoaded, this, [this] {
        if (Tree->currentIndex().isValid())
            Tree->scrollTo(Tree->currentIndex(), QAbstractItemView::PositionAtCenter);
    });
    // The selection model exists only since setModel. Setting another model later would replace it
    // and leave this connection on the old one.
    connect(Tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex&, const QModelIndex&) { Owner.OnSelChanged(SelectedPath().toStdString()); });
}

BOOL CFolderBrowser::SelectPath(const QString& path)
{
    // QDir takes an empty path as the current folder, which exists, so the empty path needs its
    // own test.
    if (path.isEmpty() || !QDir(path).exists())
        return FALSE;
    const QModelIndex index = Folders->index(QDir::cleanPath(path));
    if (!index.isValid())
        return FALSE;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        Tree->expand(parent);
    // Emits currentChanged when the item was not yet current, so the owner's OnSelChanged has run
    // before this method returns.
    Tree->setCurrentIndex(index);
    Tree->scrollTo(index, QAbstractItemView::PositionAtCenter);
    return TRUE;
}

QString CFolderBrowser::SelectedPath() const
{
    const QModelIndex index = Tree->currentIndex();
    return index.isValid() ? Folders->filePath(index) : QString();
}

// ---------------------------------------------------------------------------- the dialog

CFolderDialog::CFolderDialog(const char* initialFolder, UINT flags, QWidget* parent)
    : InitialFolder(initialFolder ? initialFolder : ""), Flags(flags | BROWSE_STATUS_TEXT), Parent(parent)
{
}

std::string CFolderDialog::ShortenPath(const std::string& text)
{
    // A text of exactly 35 is returned whole; one of 36 is cut to 35 and comes back 38 long with
    // the dots.
    if (text.size() <= FOLDER_STATUS_LENGTH)
        return text;
    return text.substr(0, FOLDER_STATUS_LENGTH) + "...";
}

int CFolderDialog::DoModal()
{
    // OnSelChanged overwrites this as the selection moves, even in a browse that ends in Cancel,
    // so the path counts as chosen only after a return of 1.
    ChosenPath = InitialFolder;
    CFolderBrowser browser(*this, QString::fromStdString(Caption), Parent);
    // Must be set before OnInitialized, which does nothing without a window.
    BrowseWindow = &browser;
    OnInitialized();
    const int result = RunModal(browser);
    BrowseWindow = nullptr;
    if (result != QDialog::Accepted)
        return 2;
    // An item without a folder path gives nothing to return.
    const QString path = browser.SelectedPath();
    if (path.isEmpty())
        return 2;
    // The model's paths use forward slashes: on Windows "C:/Data" becomes "C:\Data" here.
    ChosenPath = QDir::toNativeSeparators(path).toStdString();
    return 1;
}

void CFolderDialog::OnInitialized()
{
    if (!BrowseWindow)
        return;
    // A folder found in the tree reaches the status line through OnSelChanged already. The next
    // line also covers one the tree lacks: its path is shown although nothing was selected.
    BrowseWindow->SelectPath(QString::fromStdString(InitialFolder));
    BrowseWindow->Status->setText(QString::fromStdString(ShortenPath(InitialFolder)));
}

void CFolderDialog::OnSelChanged(const std::string& path)
{
    ChosenPath = path;
    if (BrowseWindow)
        BrowseWindow->Status->setText(QString::fromStdString(ShortenPath(path)));
}
