/*
 * Shows the document's data sets and plots as a three-level tree and turns clicks, menus and
 * commands into calls on the document. Mouse input reaches the tree control, whose signals are
 * translated from tree items into numeric handles; the handlers store the handle in CurrentItem,
 * and most commands then act on CurrentItem. AddItem writes each handle both into its item and
 * into the Items map, and Forget or DeleteAllItems takes it out of the map again. OnInitialUpdate
 * has to run before data sets can be inserted, because they hang under the root it creates.
 */
#include "app/DataTreeView.h"

#include "app/CorvantaDoc.h"
#include "core/DataTree.h"
#include "platform/Prompts.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Both roles are stored in column 0 of an item, so reads have to use that column too.
constexpr int HANDLE_ROLE = Qt::UserRole;
constexpr int IMAGE_ROLE = Qt::UserRole + 1;
constexpr int HEADER_HEIGHT = 30;
constexpr int IMAGE_SIZE = 16;

// The item images: a folder for the root, a small logger for a data set, a line for a plot.
QIcon NodeIcon(int image)
{
    // The outlines stay inside the 16 pixels: a one-pixel pen adds one to each side, so the folder
    // drawn from 1 with width 13 ends at pixel 14, and the last pixel is 15.
    QPixmap pixmap(IMAGE_SIZE, IMAGE_SIZE);
    // A new pixmap has undefined content, so it is filled before anything is drawn.
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    switch (image) {
    case DATAMAP_IMAGE_ROOT:
        painter.setPen(QColor(150, 110, 20));
        painter.setBrush(QColor(250, 210, 90));
        painter.drawRect(1, 4, 13, 10);
        painter.drawRect(1, 2, 6, 2);
        break;
    case DATAMAP_IMAGE_DATA_SET:
        painter.setPen(QColor(30, 60, 120));
        painter.setBrush(QColor(120, 170, 230));
        painter.drawRoundedRect(3, 1, 10, 14, 2, 2);
        painter.setBrush(Qt::white);
        painter.drawRect(5, 3, 6, 4);
        break;
    // Plots use this picture, and so does any image number without a case of its own.
    default:
        painter.setPen(QPen(QColor(200, 30, 30), 2));
        painter.drawPolyline(QPolygon({QPoint(1, 12), QPoint(5, 6), QPoint(9, 10), QPoint(14, 3)}));
        break;
    }
    return QIcon(pixmap);
}

// The delegate's own option set-up, so that the check image is found where it is drawn.
class CDataTreeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    using QStyledItemDelegate::initStyleOption;
};

}  // namespace

// ---------------------------------------------------------------------------- tree control

CDataTreeCtrl::CDataTreeCtrl(QWidget* parent) : QTreeWidget(parent)
{
    // CheckImageRect casts the item delegate to this class without a check, so replacing the
    // delegate with another type would break it. The tree does not take ownership of a delegate;
    // the parent passed here deletes it.
    setItemDelegate(new CDataTreeDelegate(this));
}

// Rebuilds the style option the item is painted with and asks the style where the check indicator
// goes, so the hit area follows the current style and scrolling. The result is in viewport
// coordinates, like the mouse position it is compared with. An item without a check state, such as
// the root or a data set, gives an empty rectangle, which contains no point.
QRect CDataTreeCtrl::CheckImageRect(QTreeWidgetItem* item)
{
    if (!item || !item->data(0, Qt::CheckStateRole).isValid())
        return QRect();
    const QModelIndex index = indexFromItem(item, 0);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    static_cast<CDataTreeDelegate*>(itemDelegate())->initStyleOption(&option, index);
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

// A left press on a check image ends here, so the base class neither selects the item nor makes it
// current. Other presses, including a right press on the image, get the tree's normal handling.
void CDataTreeCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint point = event->position().toPoint();
        QTreeWidgetItem* item = itemAt(point);
        if (item && CheckImageRect(item).contains(point)) {
            event->accept();
            emit CheckImagePressed(item);
            return;
        }
    }
    QTreeWidget::mousePressEvent(event);
}

// ---------------------------------------------------------------------------- view

CDataTreeView::CDataTreeView(CCorvantaDoc* document, QWidget* parent) : QWidget(parent), Document(document)
{
    // A plain widget paints its Window colour only with this switched on; without it the white
    // palette below would not show.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    HeaderStatic = new QLabel(this);
    HeaderStatic->setObjectName("1126");
    Tree = new CDataTreeCtrl(this);
    Tree->setObjectName("1002");
    Tree->setHeaderHidden(true);
    Tree->setRootIsDecorated(true);
    Tree->setIconSize(QSize(IMAGE_SIZE, IMAGE_SIZE));
    Tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The column is as wide as the widest item, so a narrow pane scrolls sideways to a long
    // name instead of cutting it.
    Tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The only column is also the last one, and stretching it would override the resize mode set
    // above.
    Tree->header()->setStretchLastSection(false);
    Tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // The point comes in viewport coordinates, hence the mapping through the viewport. Over empty
    // space itemAt gives null, HandleOf turns that into 0, and OnRightClick then clears
    // CurrentItem.
    connect(Tree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        OnRightClick(HandleOf(Tree->itemAt(point)), Tree->viewport()->mapToGlobal(point));
    });
    connect(Tree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { OnDoubleClick(HandleOf(item)); });
    connect(Tree, &CDataTreeCtrl::CheckImagePressed, this,
            [this](QTreeWidgetItem* item) { OnCheckImagePressed(HandleOf(item)); });

    RunMenu = [](QMenu& menu, const QPoint& point) { return menu.exec(point); };
}

// The document may be gone already, in which case the QPointer is null. Its pointer is cleared
// only while it still names this view, so a view registered later is left alone.
CDataTreeView::~CDataTreeView()
{
    if (Document && Document->DataTreeView == this)
        Document->DataTreeView = nullptr;
}

// The order matters: the root exists and Initialized is set before LayOut, which does nothing
// until then, and the document is called last so that it can insert data sets at once. A repeated
// call keeps a root that is still in Items.
void CDataTreeView::OnInitialUpdate()
{
    HeaderStatic->setText("Data map");
    if (!RootItem || !ItemFromHandle(RootItem))
        RootItem = AddItem(nullptr, "Data sets", DATAMAP_IMAGE_ROOT);
    Initialized = 1;
    LayOut();
    // The document keeps the view and lays the views out.
    if (Document)
        Document->DataMapReady(*this);
}

void CDataTreeView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayOut();
}

// Resize events can arrive before the first update and are ignored until then. The header takes
// the top 30 pixels and the tree the rest; in a pane 20 high the tree gets height 0 instead of
// -10.
void CDataTreeView::LayOut()
{
    if (!Initialized)
        return;
    const int cx = width();
    const int cy = height();
    Tree->setGeometry(0, HEADER_HEIGHT, cx, std::max(0, cy - HEADER_HEIGHT));
    HeaderStatic->setGeometry(0, 0, cx, HEADER_HEIGHT);
}

// ---------------------------------------------------------------------------- items

DWORD CDataTreeView::AddItem(QTreeWidgetItem* parent, const std::string& text, int image)
{
    auto* item = new QTreeWidgetItem();
    item->setText(0, QString::fromStdString(text));
    item->setIcon(0, NodeIcon(image));
    // Numbering starts at 1, which leaves 0 free to mean "no item". The first root gets 1, a data
    // set added next 2 and its first plot 3. Clearing the tree does not reset the counter, so an
    // old handle cannot come to name a new item.
    const DWORD handle = NextHandle++;
    item->setData(0, HANDLE_ROLE, QVariant::fromValue<quint32>(handle));
    item->setData(0, IMAGE_ROLE, image);
    // Without the user-checkable flag the tree does not flip a check mark by itself; marks change
    // only through SetItemCheck.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (parent)
        parent->addChild(item);
    else
        Tree->addTopLevelItem(item);
    Items[handle] = item;
    return handle;
}

// Drops an item and everything below it from the map, and clears RootItem or CurrentItem if they
// named one of them. It reads the handles out of the items, so it must run before they are
// deleted.
void CDataTreeView::Forget(QTreeWidgetItem* item)
{
    if (!item)
        return;
    for (int i = 0; i < item->childCount(); ++i)
        Forget(item->child(i));
    const DWORD handle = HandleOf(item);
    Items.erase(handle);
    if (handle == RootItem)
        RootItem = 0;
    if (handle == CurrentItem)
        CurrentItem = 0;
}

QTreeWidgetItem* CDataTreeView::ItemFromHandle(DWORD handle) const
{
    const auto found = Items.find(handle);
    return found == Items.end() ? nullptr : found->second;
}

// Null gives 0, so callers can pass the result of itemAt or parent() directly; the parent of the
// root comes out as 0 this way.
DWORD CDataTreeView::HandleOf(const QTreeWidgetItem* item) const
{
    return item ? item->data(0, HANDLE_ROLE).value<quint32>() : 0;
}

DWORD CDataTreeView::GetParentItem(DWORD item) const
{
    const QTreeWidgetItem* found = ItemFromHandle(item);
    return found ? HandleOf(found->parent()) : 0;
}

DWORD CDataTreeView::GetChildItem(DWORD item) const
{
    const QTreeWidgetItem* found = ItemFromHandle(item);
    return found && found->childCount() > 0 ? HandleOf(found->child(0)) : 0;
}

std::vector<DWORD> CDataTreeView::GetChildItems(DWORD item) const
{
    std::vector<DWORD> children;
    if (const QTreeWidgetItem* found = ItemFromHandle(item))
        for (int i = 0; i < found->childCount(); ++i)
            children.push_back(HandleOf(found->child(i)));
    return children;
}

BOOL CDataTreeView::ItemHasChildren(DWORD item) const
{
    const QTreeWidgetItem* found = ItemFromHandle(item);
    return found && found->childCount() > 0;
}

std::string CDataTreeView::GetItemText(DWORD item) const
{
    const QTreeWidgetItem* found = ItemFromHandle(item);
    return found ? found->text(0).toStdString() : std::string();
}

// An unknown handle gives -1, which is none of the image numbers.
int CDataTreeView::GetItemImage(DWORD item) const
{
    const QTreeWidgetItem* found = ItemFromHandle(item);
    return found ? found->data(0, IMAGE_ROLE).toInt() : -1;
}

BOOL CDataTreeView::IsExpanded(DWORD item) const
{
    const QTreeWidgetItem* found = ItemFromHandle(item);
    return found && found->isExpanded();
}

// Gives 0 while there is no root, as between DeleteAllItems and ResetTree.
DWORD CDataTreeView::InsertDataSet(const std::string& name)
{
    QTreeWidgetItem* root = ItemFromHandle(RootItem);
    if (!root)
        return 0;
    Tree->viewport()->update();
    return AddItem(root, name, DATAMAP_IMAGE_DATA_SET);
}

DWORD CDataTreeView::InsertPlot(DWORD dataSet, const std::string& name, int unused)
{
    (void)unused;
    QTreeWidgetItem* parent = ItemFromHandle(dataSet);
    if (!parent)
        return 0;
    const DWORD handle = AddItem(parent, name, DATAMAP_IMAGE_PLOT);
    // The item must already be attached, since SetItemCheck judges by its parent whether it may
    // carry a mark. This first mark is also what makes the item clickable for CheckImageRect.
    SetItemCheck(handle, DATAMAP_CHECK_NOT_SHOWN);
    Tree->viewport()->update();
    LayOut();
    return handle;
}

void CDataTreeView::SetItemCheck(DWORD item, short stateImage)
{
    QTreeWidgetItem* found = ItemFromHandle(item);
    if (!found || found->parent() == nullptr)
        return;  // the root never carries a check image
    if (HandleOf(found->parent()) == RootItem)
        return;  // nor does a data set
    // Any value other than "shown" unchecks the item.
    found->setData(0, Qt::CheckStateRole, stateImage == DATAMAP_CHECK_SHOWN ? Qt::Checked : Qt::Unchecked);
}

// Returns 0 for an unknown handle and for items without a mark, which is how OnCheckImagePressed
// tells plots from the rest.
short CDataTreeView::GetItemCheck(DWORD item) const
{
    const QTreeWidgetItem* found = ItemFromHandle(item);
    if (!found)
        return 0;
    const QVariant state = found->data(0, Qt::CheckStateRole);
    if (!state.isValid())
        return 0;
    return state.toInt() == Qt::Checked ? DATAMAP_CHECK_SHOWN : DATAMAP_CHECK_NOT_SHOWN;
}

// Closes the data sets but leaves the root as it is, so their names stay visible if it was open.
void CDataTreeView::CollapseAll()
{
    QTreeWidgetItem* root = ItemFromHandle(RootItem);
    for (int i = 0; i < Tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = Tree->topLevelItem(i);
        if (top != root)
            top->setExpanded(false);
        for (int j = 0; j < top->childCount(); ++j)
            top->child(j)->setExpanded(false);
    }
}

void CDataTreeView::Expand(DWORD item)
{
    if (QTreeWidgetItem* found = ItemFromHandle(item))
        found->setExpanded(true);
}

void CDataTreeView::Collapse(DWORD item)
{
    if (QTreeWidgetItem* found = ItemFromHandle(item))
        found->setExpanded(false);
}

// Forget comes first because it walks the children, which the delete destroys; the other way round
// Items would keep dangling pointers.
void CDataTreeView::DeleteItemAndChildren(DWORD item)
{
    QTreeWidgetItem* found = ItemFromHandle(item);
    if (!found)
        return;
    Forget(found);
    delete found;  // takes its children with it
}

void CDataTreeView::DeleteItem(DWORD item)
{
    DeleteItemAndChildren(item);
}

// The root goes too, so ResetTree has to follow before a data set can be inserted.
void CDataTreeView::DeleteAllItems()
{
    Tree->clear();
    Items.clear();
    RootItem = 0;
    CurrentItem = 0;
}

// Adds a root without looking for an existing one, so the tree must have been emptied first;
// otherwise a second root would appear and RootItem would move to it.
void CDataTreeView::ResetTree()
{
    RootItem = AddItem(nullptr, "Data sets", DATAMAP_IMAGE_ROOT);
    LayOut();
}

// ---------------------------------------------------------------------------- showing data

void CDataTreeView::OnDisplayData()
{
    if (Document && CurrentItem)
        Document->ToggleDisplayedPlot(CurrentItem);
}

void CDataTreeView::OnRemoveData()
{
    if (!Document || !CurrentItem)
        return;
    // Copied because Forget sets CurrentItem to 0 once the item is deleted.
    const DWORD item = CurrentItem;
    Document->RemoveDataSetFromTree(item);
}

void CDataTreeView::OnRemoveAllData()
{
    if (!Document)
        return;
    if (ShowMessage(DATAMAP_REMOVE_ALL_QUESTION, MSG_TYPE_YES_NO) == IDYES)
        Document->ClearData(TRUE);
}

// TRUE means the id is known, even when nothing was done for lack of a document or a current item.
BOOL CDataTreeView::OnCommand(UINT id)
{
    switch (id) {
    case ID_DATAMAP_REMOVE_DATA: OnRemoveData(); return TRUE;
    case ID_DATAMAP_REMOVE_ALL_DATA: OnRemoveAllData(); return TRUE;
    case ID_DATAMAP_DISPLAY_DATA: OnDisplayData(); return TRUE;
    case ID_DATAMAP_DISPLAY_SELECTED:
        // Works on the tree's own current item, not on CurrentItem, which changes only with clicks
        // handled by this view.
        if (QTreeWidgetItem* caret = Tree->currentItem(); caret && Document)
            Document->DisplayDataSet(HandleOf(caret));
        return TRUE;
    default: return FALSE;
    }
}

// ---------------------------------------------------------------------------- the user's actions

QAction* CDataTreeView::TrackMenu(UINT menuId, const QPoint& screenPoint)
{
    QMenu menu(this);
    // Object names carry numbers here: the menu's its menu id, the action's its command id. The
    // latter is read back after the choice, so "3852" becomes 3852 and OnCommand runs
    // OnDisplayData.
    menu.setObjectName(QString::number(menuId));
    QAction* action = nullptr;
    switch (menuId) {
    case IDR_DATAMAP_REMOVE_ALL_MENU:
        action = menu.addAction("Remove all Data");
        action->setObjectName(QString::number(ID_DATAMAP_REMOVE_ALL_DATA));
        break;
    case IDR_DATAMAP_REMOVE_DATA_MENU:
        action = menu.addAction("Remove Data");
        action->setObjectName(QString::number(ID_DATAMAP_REMOVE_DATA));
        break;
    default: {
        action = menu.addAction("Display Data");
        action->setObjectName(QString::number(ID_DATAMAP_DISPLAY_DATA));
        action->setCheckable(true);
        // The handle is also the record's Id, so the tick comes from the document's record and not
        // from the item's check mark.
        const CDataTreeBranch* plot = Document ? Document->DataTree.FindBranch(CurrentItem) : nullptr;
        action->setChecked(plot && plot->Displayed);
        break;
    }
    }
    LastMenuShown = menuId;
    // Null means that the menu was closed without a choice or that no runner is set; no command
    // runs then.
    QAction* chosen = RunMenu ? RunMenu(menu, screenPoint) : nullptr;
    if (chosen)
        OnCommand(chosen->objectName().toUInt());
    return chosen;
}

// The menu depends on the level. With root 1, data set 2 and plot 3, the parent of 3 is 2 and the
// parent of 2 is the root, so item 3 gets "Display Data". A root or data set without children gets
// no menu: the parent of an empty data set is the root, whose own parent is 0.
void CDataTreeView::OnRightClick(DWORD item, const QPoint& screenPoint)
{
    CurrentItem = ItemFromHandle(item) ? item : 0;
    LastMenuShown = 0;
    if (!CurrentItem)
        return;
    const BOOL hasChildren = ItemHasChildren(CurrentItem);
    const DWORD parent = GetParentItem(CurrentItem);
    if (hasChildren && CurrentItem == RootItem)
        TrackMenu(IDR_DATAMAP_REMOVE_ALL_MENU, screenPoint);
    else if (hasChildren && parent == RootItem)
        TrackMenu(IDR_DATAMAP_REMOVE_DATA_MENU, screenPoint);
    else if (hasChildren)
        return;
    else if (parent != 0 && GetParentItem(parent) == RootItem)
        TrackMenu(IDR_DATAMAP_DISPLAY_DATA_MENU, screenPoint);
}

// A data set is shown as a whole, while a plot is toggled. On the root only the tree's own opening
// and closing takes place.
void CDataTreeView::OnDoubleClick(DWORD item)
{
    CurrentItem = ItemFromHandle(item) ? item : 0;
    if (!CurrentItem || CurrentItem == RootItem)
        return;
    if (GetParentItem(CurrentItem) == RootItem) {
        if (Document)
            Document->DisplayDataSet(CurrentItem);
    }
    else if (!ItemHasChildren(CurrentItem))
        OnDisplayData();
}

void CDataTreeView::OnCheckImagePressed(DWORD item)
{
    if (!ItemFromHandle(item) || GetItemCheck(item) == 0)
        return;
    // OnDisplayData acts on CurrentItem, so it is set first. The mark is not touched here; it
    // changes when the document calls SetItemCheck.
    CurrentItem = item;
    OnDisplayData();
}
