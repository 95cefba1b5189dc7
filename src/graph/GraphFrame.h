#pragma once
// The frame of the graph window: an MDI child in the style of the other child frames (no
// caption, no sizing border; its system menu keeps Restore and Close), with two bars at its
// bottom edge: the graph tool bar (131) with eight buttons for annotations, zoom, pan,
// autoscale, the cursors and the graph properties, and above it the information bar (222),
// whose text shows the cursor read-out.
//
// The frame checks and enables the buttons from the flags below, which the graph view
// writes; the commands themselves go to the view it holds.
#include "platform/Types.h"

#include <QMdiSubWindow>
#include <QToolBar>
#include <QWidget>

class CGraphView;
class QAction;
class QLabel;
class QTimer;

constexpr UINT IDR_GRAPHBAR = 131;
constexpr UINT IDR_GRAPH_INFOBAR = 222;
constexpr UINT ID_INFOBAR_READOUT = 3924;
constexpr UINT ID_INFOBAR_POSITION = 3926;

// The graph tool bar: buttons only; each carries its command id as objectName.
class CGraphToolbar : public QToolBar {
    Q_OBJECT
public:
    explicit CGraphToolbar(QWidget* parent = nullptr);
};

// The information bar: the read-out text (PositionStatic, "3926") and a spare text
// (SpareStatic, "3924") that the layout hides.
class CGraphInfoBar : public QWidget {
    Q_OBJECT
public:
    explicit CGraphInfoBar(QWidget* parent = nullptr);

    QLabel* SpareStatic = nullptr;
    QLabel* PositionStatic = nullptr;

    // The read-out text 10 pixels from the left edge, as wide as the bar minus 10.
    void LayOut(int width);
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

class CGraphFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit CGraphFrame(QWidget* parent = nullptr);

    CGraphToolbar* ToolBar = nullptr;
    BOOL ZoomChecked = 0;
    BOOL ZoomEnabled = 0;
    BOOL PanChecked = 0;
    BOOL PanEnabled = 0;
    BOOL AutoscaleEnabled = 0;
    BOOL PropertiesEnabled = 0;
    BOOL CursorChecked = 0;
    BOOL CursorEnabled = 0;
    BOOL MoveAnnotationChecked = 0;
    BOOL MoveAnnotationEnabled = 1;
    BOOL AddAnnotationCursorReady = 1;
    BOOL AddAnnotationShownReady = 1;
    BOOL SecondCursorEnabled = 0;
    CGraphInfoBar* InfoBar = nullptr;

    // The view the frame holds (set with setWidget); nullptr before.
    CGraphView* View() const;
    // Checks and enables every button from the flags (run at idle time and after each
    // command); a button whose work is not offered yet shows disabled.
    void UpdateCommandUI();
    QAction* FindAction(UINT id) const;
    // The statistics bar's place: under the graph, above the information bar. The frame's
    // view takes the widget (hidden until the view shows it); nullptr takes it away.
    void SetStatisticsBar(QWidget* bar);
    QWidget* StatisticsBar() const;
    // The information bar's text.
    void SetReadout(const std::string& text);
    std::string Readout() const;

private:
    void OnCommand(UINT id);

    QTimer* IdleUpdate = nullptr;
};
