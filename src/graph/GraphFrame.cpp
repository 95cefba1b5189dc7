/*
 * Builds the MDI child frame around a graph view and keeps its tool-bar buttons in step with flags
 * that the view writes. A click goes through OnCommand to the view, and UpdateCommandUI then
 * copies the flags to the actions; a timer repeats the copy, so a flag can be written without
 * telling the frame. The view is the sub-window's widget and is looked up at each use, so commands
 * and statistics calls do nothing before setWidget has put one in. The read-out text is kept only
 * in the information bar's label.
 */
#include "graph/GraphFrame.h"

#include "graph/GraphBarImages.h"
#include "graph/GraphView.h"
#include "platform/qt/ChildFrameStyle.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QTimer>

namespace {

struct GraphBarButton {
    UINT Id;
    const char* Text;   // the status-bar prompt and the tool tip
    bool Checkable;
};

// The buttons of tool bar 131, in their order.
const GraphBarButton GraphBarButtons[] = {
    {ID_GRAPHBAR_ADD_ANNOTATION, "Add new annotation", false},
    {ID_GRAPHBAR_MOVE_ANNOTATION, "Move annotation mode", true},
    {ID_GRAPHBAR_ZOOM_IN, "Zoom in", true},
    {ID_GRAPHBAR_PAN, "Pan graph", true},
    {ID_GRAPHBAR_AUTOSCALE, "Autoscale graph", false},
    {ID_GRAPHBAR_CURSOR, "Display cursor", true},
    {ID_GRAPHBAR_SECOND_CURSOR, "Toggle second cursor", false},
    {ID_GRAPHBAR_PROPERTIES, "Graph properties", false},
};

constexpr int INFO_BAR_HEIGHT = 31;
// The longest a changed flag waits before its button shows it, as long as the event loop runs.
constexpr UINT IDLE_UPDATE_MS = 250;

// The pane number becomes the object name, by which the label can be found as a child. The parent
// owns the label.
QLabel* MakeStatic(QWidget* parent, UINT pane, const char* text, Qt::Alignment alignment)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::number(pane));
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

}  // namespace

// ---------------------------------------------------------------------------- bars

CGraphToolbar::CGraphToolbar(QWidget* parent) : QToolBar(parent) {}

CGraphInfoBar::CGraphInfoBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::number(IDR_GRAPH_INFOBAR));
    setFixedHeight(INFO_BAR_HEIGHT);
    SpareStatic = MakeStatic(this, ID_INFOBAR_READOUT, "", Qt::AlignHCenter);
    // The places set here last only until the first resize event, when LayOut moves the read-out
    // text and hides this one.
    SpareStatic->setGeometry(0, 4, 150, 20);
    PositionStatic = MakeStatic(this, ID_INFOBAR_POSITION, "Position : ", Qt::AlignLeft);
    PositionStatic->setGeometry(190, 4, 250, 20);
}

QSize CGraphInfoBar::sizeHint() const
{
    return QSize(200, INFO_BAR_HEIGHT);
}

void CGraphInfoBar::LayOut(int width)
{
    // A bar 300 pixels wide gives the text 290; a bar narrower than 10 gives it zero width instead
    // of a negative one.
    PositionStatic->setGeometry(10, 4, std::max(width - 10, 0), 23);
    PositionStatic->show();
    SpareStatic->hide();
}

void CGraphInfoBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayOut(event->size().width());
}

// ---------------------------------------------------------------------------- frame

CGraphFrame::CGraphFrame(QWidget* parent) : QMdiSubWindow(parent)
{
    ApplyChildFrameStyle(*this);

    ToolBar = new CGraphToolbar(this);
    ToolBar->setObjectName(QString::number(IDR_GRAPHBAR));
    ToolBar->setMovable(false);
    ToolBar->setFloatable(false);
    ToolBar->setIconSize(QSize(18, 17));
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar->setStyleSheet("QToolBar { border: none; border-top: 1px solid palette(mid); }");
    for (const GraphBarButton& button : GraphBarButtons) {
        QAction* action = ToolBar->addAction(GraphBarIcon(button.Id), button.Text);
        // FindAction looks the action up by this name; without it UpdateCommandUI would pass the
        // button over.
        action->setObjectName(QString::number(button.Id));
        action->setToolTip(button.Text);
        action->setStatusTip(button.Text);
        action->setCheckable(button.Checkable);
        // The id is copied into the lambda, which runs long after the loop's reference has gone.
        // With the frame as context object the connection ends together with the frame.
        const UINT id = button.Id;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }

    InfoBar = new CGraphInfoBar(this);

    // The frame's own layout holds the view (set later with setWidget); laid out from the
    // bottom up, the tool bar stays at the bottom edge and the information bar above it.
    if (auto* box = qobject_cast<QBoxLayout*>(layout())) {
        box->setDirection(QBoxLayout::BottomToTop);
        box->setSpacing(0);
        box->addWidget(ToolBar);
        box->addWidget(InfoBar);
    }

    IdleUpdate = new QTimer(this);
    IdleUpdate->setInterval(IDLE_UPDATE_MS);
    connect(IdleUpdate, &QTimer::timeout, this, [this] { UpdateCommandUI(); });
    IdleUpdate->start();
    // Sets the buttons at once instead of after the first 250 ms. No view is in place yet, so the
    // properties button starts disabled.
    UpdateCommandUI();
}

// Null both while the frame holds no widget and when the widget is of another class, so callers
// test the result.
CGraphView* CGraphFrame::View() const
{
    return qobject_cast<CGraphView*>(widget());
}

QAction* CGraphFrame::FindAction(UINT id) const
{
    return ToolBar ? ToolBar->findChild<QAction*>(QString::number(id)) : nullptr;
}

void CGraphFrame::OnCommand(UINT id)
{
    if (CGraphView* view = View())
        view->OnGraphBarCommand(id);
    // Clicking a checkable button has already toggled its mark. Copying the flags here puts the
    // mark back unless the view took the command and changed its flag, so the view decides what is
    // checked.
    UpdateCommandUI();
}

void CGraphFrame::UpdateCommandUI()
{
    // A null checked pointer leaves the check mark alone, for buttons that only get enabled or
    // disabled. setChecked does not emit triggered, so the update cannot start a command again.
    auto apply = [this](UINT id, const BOOL* checked, bool enabled) {
        QAction* action = FindAction(id);
        if (!action)
            return;
        if (checked)
            action->setChecked(*checked != 0);
        action->setEnabled(enabled);
    };
    const CGraphView* view = View();
    apply(ID_GRAPHBAR_ZOOM_IN, &ZoomChecked, ZoomEnabled);
    apply(ID_GRAPHBAR_PAN, &PanChecked, PanEnabled);
    apply(ID_GRAPHBAR_AUTOSCALE, nullptr, AutoscaleEnabled);
    // The view is asked as well as the flag, because the main frame can withhold the properties
    // command by itself.
    apply(ID_GRAPHBAR_PROPERTIES, nullptr, PropertiesEnabled && view && view->GraphPropertiesOffered());
    apply(ID_GRAPHBAR_CURSOR, &CursorChecked, CursorEnabled);
    apply(ID_GRAPHBAR_ADD_ANNOTATION, nullptr, AddAnnotationCursorReady && AddAnnotationShownReady);
    apply(ID_GRAPHBAR_MOVE_ANNOTATION, &MoveAnnotationChecked, MoveAnnotationEnabled);
    apply(ID_GRAPHBAR_SECOND_CURSOR, nullptr, SecondCursorEnabled);
}

// A bar passed before the frame holds a view is not remembered, so setWidget has to come first.
void CGraphFrame::SetStatisticsBar(QWidget* bar)
{
    if (CGraphView* view = View())
        view->AttachStatisticsBar(bar);
}

QWidget* CGraphFrame::StatisticsBar() const
{
    const CGraphView* view = View();
    return view ? view->StatisticsBar() : nullptr;
}

void CGraphFrame::SetReadout(const std::string& text)
{
    if (InfoBar && InfoBar->PositionStatic)
        InfoBar->PositionStatic->setText(QString::fromStdString(text));
}

// Gives back what SetReadout put into the label, or the label's first text if nothing has been
// set.
std::string CGraphFrame::Readout() const
{
    return InfoBar && InfoBar->PositionStatic ? InfoBar->PositionStatic->text().toStdString() : std::string();
}
