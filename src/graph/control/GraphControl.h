#pragma once
// The program's graph control: a widget holding plots, axes, cursors and annotations in
// collections numbered from 1, drawn with QPainter. The graph view drives it; the control
// draws, zooms and pans by itself in the zoom and pan track modes, moves cursors and
// annotation captions with the mouse, and reports mouse, key, cursor and annotation
// events as signals.
//
// Two styles are built in: "StdGraph.cwx" (the line graph) and "BarGraph.cwx" (the
// histogram); ImportStyle selects one by its file name.
//
// Every object the collections hand out belongs to the control. A pointer to one stays
// valid until it is removed; ImportStyle replaces every object.
#include "graph/control/GraphAnnotation.h"
#include "graph/control/GraphAxis.h"
#include "graph/control/GraphCollection.h"
#include "graph/control/GraphCursor.h"
#include "graph/control/GraphPlot.h"
#include "platform/Types.h"

#include <QImage>
#include <QPicture>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QPainter;
struct GraphRenderCache;

using CGraphPlots = CGraphCollection<CGraphPlot>;
using CGraphAxes = CGraphCollection<CGraphAxis>;
using CGraphCursors = CGraphCollection<CGraphCursor>;
using CGraphAnnotations = CGraphCollection<CGraphAnnotation>;

// Track modes: what a mouse drag in the plot area does.
constexpr short GRAPH_TRACK_NORMAL = 1;         // nothing; events only
constexpr short GRAPH_TRACK_CURSORS = 2;        // drags a cursor
constexpr short GRAPH_TRACK_PAN = 3;            // shifts the X axis and every Y axis
constexpr short GRAPH_TRACK_ZOOM_RECT = 6;      // zooms the X axis and every Y axis to a rectangle
constexpr short GRAPH_TRACK_DRAG_ANNOTATION = 9;// drags an annotation's caption

// Mouse buttons and shift state in the events.
constexpr short GRAPH_BUTTON_LEFT = 1;
constexpr short GRAPH_BUTTON_RIGHT = 2;
constexpr short GRAPH_BUTTON_MIDDLE = 4;
constexpr short GRAPH_SHIFT = 1;
constexpr short GRAPH_CTRL = 2;
constexpr short GRAPH_ALT = 4;

class CGraphControl : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* StandardStyle = "StdGraph.cwx";
    static constexpr const char* BarStyle = "BarGraph.cwx";

    explicit CGraphControl(QWidget* parent = nullptr);
    ~CGraphControl() override;

    // Collections. Axis 1 is the X axis and cannot be removed; a new axis is a Y axis on
    // the normal (left) side, a new plot is drawn on the first Y axis.
    CGraphPlots& Plots() { return PlotItems; }
    const CGraphPlots& Plots() const { return PlotItems; }
    CGraphAxes& Axes() { return AxisItems; }
    const CGraphAxes& Axes() const { return AxisItems; }
    CGraphCursors& Cursors() { return CursorItems; }
    const CGraphCursors& Cursors() const { return CursorItems; }
    CGraphAnnotations& Annotations() { return AnnotationItems; }
    const CGraphAnnotations& Annotations() const { return AnnotationItems; }

    // The X axis (axis 1) and the first Y axis (axis 2); nullptr when missing.
    CGraphAxis* XAxis() const;
    CGraphAxis* FirstYAxis() const;

    // Track mode 1, 2, 3, 6 or 9; FALSE (nothing changes) for any other.
    short TrackMode() const { return Track; }
    BOOL SetTrackMode(short mode);

    // The colour of the control around the plot area, and of the plot area.
    COLORREF Color() const { return BackColour; }
    void SetColor(COLORREF color);
    COLORREF PlotAreaColor() const { return PlotAreaColour; }
    void SetPlotAreaColor(COLORREF color);

    // The graph's caption, above the plot area.
    const std::string& Caption() const { return GraphCaption; }
    void SetCaption(const std::string& caption);

    // Empties every plot's samples; the plots stay.
    void ClearData();

    // Loads a built-in style by its file name ("\StdGraph.cwx", "C:\x\BarGraph.cwx": the
    // folder and the leading backslash are ignored, the case too). FALSE (nothing
    // changes) for any other name.
    BOOL ImportStyle(const std::string& fileName);
    // The name of the style loaded ("StdGraph.cwx" at start).
    const std::string& StyleName() const { return Style; }

    // Draws the whole graph into target: the same drawing serves the screen, printing and
    // images.
    void Render(QPainter& painter, const QRectF& target) const;
    // Drawing into an image keeps the static picture (background, captions, axes and their
    // labels) and the pixels of dense plots between frames, and redraws a part only when
    // something it shows has changed (on by default). Off, every frame draws every part;
    // the picture is the same.
    bool Caching() const { return CacheOn; }
    void SetCaching(bool on);
    // A large frame into an image is put together by the render workers as well as the
    // drawing thread, each taking its own rows (on by default); the picture is the same.
    bool SharedDrawing() const { return ShareOn; }
    void SetSharedDrawing(bool on) { ShareOn = on; }
    // Counts the changes of anything the control shows.
    std::uint64_t Revision() const { return Changes; }
    // The control's picture of itself at its current size.
    QPicture ControlImage() const;
    // The graph drawn into an image of that size.
    QImage RenderImage(const QSize& size) const;

    // The plot area within the widget, and conversions between widget pixels and the
    // units of an axis of this control (the X axis horizontally, a Y axis vertically).
    QRectF PlotArea() const;
    double PixelToValue(const CGraphAxis& axis, double pixel) const;
    double ValueToPixel(const CGraphAxis& axis, double value) const;

    QSize sizeHint() const override { return QSize(600, 400); }

signals:
    // Mouse events: the buttons (1 left, 2 right, 4 middle; for a move, those held), the
    // shift state (1 shift, 2 ctrl, 4 alt), the position in widget pixels and in the units
    // of the X axis and of the first Y axis.
    void MouseDown(short button, short shift, int x, int y, double xValue, double yValue);
    void MouseMove(short button, short shift, int x, int y, double xValue, double yValue);
    void MouseUp(short button, short shift, int x, int y, double xValue, double yValue);
    void DblClick();
    // Key code as the Windows virtual-key codes (0x25 left, 0x26 up, 0x27 right,
    // 0x28 down, letters and digits as their capitals' codes), shift state as above.
    void KeyDown(short keyCode, short shift);
    // A cursor moved by the mouse: its number, its position, and whether the drag goes on.
    void CursorChange(int cursor, double x, double y, bool tracking);
    // A press near a sample: the sample's position in axis units, the plot's index from 0
    // within the plot collection and the sample's index. Sent right after MouseDown and
    // before DblClick.
    void PlotMouseDown(short button, short shift, double xValue, double yValue, short plotIndex, int pointIndex);
    // An annotation's caption moved by the mouse: its number and whether the drag goes on.
    void AnnotationChange(short annotation, bool tracking);
    // A press on an annotation's caption: the position in the annotation's axis units,
    // its number and the part hit (0 the caption).
    void AnnotationMouseDown(short button, short shift, double x, double y, short annotation, int element);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class CGraphObject;
    friend class CGraphAxis;
    friend class CGraphPlot;
    friend class CGraphRenderer;

    enum class DragKind { None, Zoom, Pan, Cursor, Annotation };
    struct AxisRange {
        double Lo = 0.0;
        double Hi = 0.0;
    };

    // Every change ends here: the cached plot area goes, the revision moves on (what the
    // renderer keeps is checked against it) and a repaint is asked for.
    void Repaint()
    {
        ++Changes;
        AreaValid = false;
        update();
    }
    // A change of what is drawn over the graph each frame (cursors, annotations, the zoom
    // rectangle): nothing kept is affected.
    void RepaintOverlay() { update(); }
    void AxisRangeChanged(CGraphAxis& axis);
    void PlotDataChanged(CGraphPlot& plot);
    void AutoscaleAxes();
    bool AxisRemoving(CGraphAxis& axis, short index);
    void PlotRemoving(CGraphPlot& plot);
    void LoadStandardStyle();
    void LoadBarStyle();
    void ResetObjects();

    // Mouse helpers.
    void Emit(void (CGraphControl::*signal)(short, short, int, int, double, double), short button, short shift,
              const QPointF& pos);
    void ReportPlotPoint(short button, short shift, const QPointF& pos);
    int HitCursor(const QPointF& pos) const;
    int HitAnnotation(const QPointF& pos) const;
    QRectF CaptionRect(const CGraphAnnotation& annotation, const QRectF& plotArea) const;
    CGraphAxis* YAxisOf(const CGraphPlot* plot) const;
    void DragCursorTo(const QPointF& pos, bool tracking);
    void DragAnnotationTo(const QPointF& pos, bool tracking);
    void PanTo(const QPointF& pos);
    // One step of the drag under way: a mouse move, or the release when finished.
    void ContinueDrag(DragKind drag, const QPointF& pos, bool finished);
    void ZoomTo(const QPointF& pos);
    void SetRangeFromMouse(CGraphAxis& axis, double lo, double hi);

    QImage Frame;   // the last frame drawn for the screen
    std::uint64_t Changes = 0;
    bool CacheOn = true;
    bool ShareOn = true;
    mutable std::unique_ptr<GraphRenderCache> Cache;   // the renderer's, for images
    mutable QRectF Area;            // the plot area at AreaSize
    mutable QSize AreaSize;
    mutable bool AreaValid = false;

    CGraphPlots PlotItems;
    CGraphAxes AxisItems;
    CGraphCursors CursorItems;
    CGraphAnnotations AnnotationItems;

    short Track = GRAPH_TRACK_NORMAL;
    COLORREF BackColour = 0xF0F0F0;
    COLORREF PlotAreaColour = 0xFFFFFF;
    std::string GraphCaption;
    std::string Style;
    bool NewPlotsAreBars = false;
    bool Autoscaling = false;
    bool Resetting = false;   // the X axis may go too

    DragKind Dragging = DragKind::None;
    QPointF PressPos;
    QPointF DragPos;
    QRectF PressPlotArea;
    std::vector<AxisRange> PressRanges;   // by axis number − 1
    int DragItem = 0;                     // cursor or annotation number
    double DragStartX = 0.0;              // caption position at the press
    double DragStartY = 0.0;
};
