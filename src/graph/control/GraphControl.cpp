/*
 * Owns the axes, plots, cursors and annotations of a graph widget, keeps their references to each
 * other valid, and turns Qt events into signals and range changes. Data changes run through
 * PlotDataChanged to AutoscaleAxes and a repaint, while painting itself is left to CGraphRenderer.
 * A mouse press records the start state and picks a drag kind from the track mode; moves and the
 * release then go through ContinueDrag. Drawing and hit tests convert between pixels and axis
 * values with the same renderer functions, using the plot area cached by PlotArea.
 */
#include "graph/control/GraphControl.h"

#include "graph/control/GraphRenderCache.h"
#include "graph/control/GraphRenderer.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// Codes the one button that caused an event; a button other than left, right or middle gives 0.
short ButtonCode(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return GRAPH_BUTTON_LEFT;
    case Qt::RightButton: return GRAPH_BUTTON_RIGHT;
    case Qt::MiddleButton: return GRAPH_BUTTON_MIDDLE;
    default: return 0;
    }
}

// Codes the buttons held down during a move, so several bits can be set at once, unlike in
// ButtonCode.
short ButtonsCode(Qt::MouseButtons buttons)
{
    short code = 0;
    if (buttons & Qt::LeftButton)
        code |= GRAPH_BUTTON_LEFT;
    if (buttons & Qt::RightButton)
        code |= GRAPH_BUTTON_RIGHT;
    if (buttons & Qt::MiddleButton)
        code |= GRAPH_BUTTON_MIDDLE;
    return code;
}

short ShiftCode(Qt::KeyboardModifiers modifiers)
{
    short code = 0;
    if (modifiers & Qt::ShiftModifier)
        code |= GRAPH_SHIFT;
    if (modifiers & Qt::ControlModifier)
        code |= GRAPH_CTRL;
    if (modifiers & Qt::AltModifier)
        code |= GRAPH_ALT;
    return code;
}

// The Windows virtual-key code of a Qt key; 0 for keys without one.
short VirtualKey(int key)
{
    // Qt numbers letters and digits by their upper-case ASCII codes, which are the virtual-key
    // codes too: A is 0x41 in both.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<short>(key);
    // The function keys are consecutive in both sets, so F5 becomes 0x70 + 4 = 0x74.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<short>(0x70 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab: return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    default: return 0;
    }
}

std::string LowerCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Reach of a mouse position in pixels: the first for samples and for a cursor's point, the second
// for a cursor's lines.
constexpr double PlotHitPixels = 6.0;
constexpr double CursorHitPixels = 4.0;

}  // namespace

// Overlay objects such as annotations ask only for an overlay repaint, the others for a full one.
// An object without an owner changes silently.
void CGraphObject::Changed() const
{
    if (Owner && Overlay)
        Owner->RepaintOverlay();
    else if (Owner)
        Owner->Repaint();
}

// ---------------------------------------------------------------- construction, styles

CGraphControl::CGraphControl(QWidget* parent)
    : QWidget(parent),
      PlotItems(
          [this] {
              // A new plot starts on the first Y axis and takes the bar setting of the loaded
              // style, so NewPlotsAreBars must be right before a plot is added.
              auto plot = std::make_unique<CGraphPlot>(this, FirstYAxis());
              plot->BarStyle = NewPlotsAreBars;
              return plot;
          },
          [this](short, CGraphPlot& plot) {
              // Runs while the plot still exists, so that cursors and annotations can let go of
              // it.
              PlotRemoving(plot);
              return true;
          },
          [this] {
              AutoscaleAxes();
              Repaint();
          }),
      AxisItems(
          [this] {
              // The collection calls this before it stores the item, so the count is still the old
              // one: the first axis sees 0 and becomes the X axis, the second sees 1 and is named
              // "YAxis-1".
              bool first = AxisItems.Count() == 0;
              auto axis = std::make_unique<CGraphAxis>(this, first);
              axis->AxisName = first ? "XAxis" : "YAxis-" + std::to_string(AxisItems.Count());
              return axis;
          },
          [this](short index, CGraphAxis& axis) { return AxisRemoving(axis, index); },
          [this] {
              AutoscaleAxes();
              Repaint();
          }),
      CursorItems([this] { return std::make_unique<CGraphCursor>(this); }, nullptr, [this] { RepaintOverlay(); }),
      AnnotationItems(
          [this] { return std::make_unique<CGraphAnnotation>(this); }, nullptr, [this] { RepaintOverlay(); })
{
    // Strong focus lets the graph take keys after a click or Tab, and mouse tracking reports moves
    // with no button held. The opaque attribute stops Qt from clearing the background, so
    // paintEvent has to cover the whole widget.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    LoadStandardStyle();
}

// The emptying happens in the body, while all four collections are still alive, because the
// removal callbacks of one walk through the others.
CGraphControl::~CGraphControl()
{
    // Objects refer to each other; empty the collections in dependency order.
    ResetObjects();
}

// Empties the control in order of reference: annotations and cursors point to plots, and plots
// point to axes. RemoveAll works from the last item to the first, so the X axis, item 1, goes
// last.
void CGraphControl::ResetObjects()
{
    // DragItem is an item number, which would mean nothing, or another object, once the
    // collections are refilled.
    Dragging = DragKind::None;
    AnnotationItems.RemoveAll();
    CursorItems.RemoveAll();
    PlotItems.RemoveAll();
    // Lets AxisRemoving give up the X axis, which it otherwise refuses to do.
    Resetting = true;
    AxisItems.RemoveAll();
    Resetting = false;
}

bool CGraphControl::AxisRemoving(CGraphAxis& axis, short index)
{
    (void)index;
    // Outside a reset the X axis must stay, since XAxis expects it as item 1 and new axes become X
    // axes only in an empty collection.
    if (axis.IsXAxis() && !Resetting)
        return false;
    // Plots on that axis move to the first other Y axis.
    CGraphAxis* replacement = nullptr;
    for (const auto& other : AxisItems.All())
        if (other.get() != &axis && !other->IsXAxis()) {
            replacement = other.get();
            break;
        }
    // When the last Y axis goes, the replacement is null and the plots are left without an axis;
    // YAxisOf then falls back to the first Y axis, if one has been added since.
    for (const auto& plot : PlotItems.All())
        if (plot->Axis == &axis)
            plot->Axis = replacement;
    return true;
}

// Clears the plain pointers that cursors and annotations hold to the plot. Without this, YAxisOf
// would later read a destroyed plot through them.
void CGraphControl::PlotRemoving(CGraphPlot& plot)
{
    for (const auto& cursor : CursorItems.All())
        if (cursor->Plot() == &plot)
            cursor->Detach();
    for (const auto& annotation : AnnotationItems.All())
        if (annotation->Plot() == &plot)
            annotation->Detach();
}

// Rebuilds the control for line graphs. The order of the Add calls fixes the item numbers: axis 1
// is X and axis 2 is Y, plots 1 and 2 are the alarm lines, and cursors 1 to 4 follow the table.
// Pointers to earlier objects are dead afterwards.
void CGraphControl::LoadStandardStyle()
{
    ResetObjects();
    Style = StandardStyle;
    NewPlotsAreBars = false;
    Track = GRAPH_TRACK_NORMAL;
    BackColour = 0xF0F0F0;
    PlotAreaColour = 0xFFFFFF;
    GraphCaption.clear();

    CGraphAxis* x = AxisItems.Add();
    x->Ticks().SetGridLines(true);
    CGraphAxis* y = AxisItems.Add();
    y->Ticks().SetGridLines(true);

    CGraphPlot* high = PlotItems.Add();
    high->SetName("AlarmHigh");
    // A COLORREF keeps red in its lowest byte, so 0x0000FF is red and the 0xFF0000 of the low
    // alarm is blue.
    high->SetLineColor(0x0000FF);
    high->SetLineStyle(4);
    CGraphPlot* low = PlotItems.Add();
    low->SetName("AlarmLow");
    low->SetLineColor(0xFF0000);
    low->SetLineStyle(4);

    const std::pair<const char*, COLORREF> cursors[] = {
        {"Cursor-1", 0x008000}, {"Cursor-2", 0x800080}, {"AlarmHigh", 0x0000FF}, {"AlarmLow", 0xFF0000}};
    for (const auto& [name, colour] : cursors) {
        CGraphCursor* cursor = CursorItems.Add();
        cursor->SetName(name);
        cursor->SetColor(colour);
    }
    for (const char* name : {"Annotation-1", "Annotation-2"}) {
        CGraphAnnotation* annotation = AnnotationItems.Add();
        annotation->SetName(name);
        // Annotations are created visible, so these have to be hidden explicitly.
        annotation->SetVisible(false);
    }
    Repaint();
}

void CGraphControl::LoadBarStyle()
{
    ResetObjects();
    Style = BarStyle;
    // An earlier bar style may have left this on. The alarm plots added below must be lines, so it
    // is turned on only after them.
    NewPlotsAreBars = false;
    Track = GRAPH_TRACK_NORMAL;
    BackColour = 0xF0F0F0;
    PlotAreaColour = 0xFFFFFF;
    GraphCaption.clear();

    AxisItems.Add();
    CGraphAxis* y = AxisItems.Add();
    y->Ticks().SetGridLines(true);
    y->SetCaption("%");

    for (const char* name : {"AlarmHigh", "AlarmLow"}) {
        CGraphPlot* plot = PlotItems.Add();
        plot->SetName(name);
        plot->SetLineStyle(4);
    }
    // Data plots of the bar graph are bars.
    NewPlotsAreBars = true;

    const std::pair<const char*, COLORREF> cursors[] = {{"Cursor-1", 0x008000}, {"Cursor-2", 0x800080}};
    for (const auto& [name, colour] : cursors) {
        CGraphCursor* cursor = CursorItems.Add();
        cursor->SetName(name);
        cursor->SetColor(colour);
    }
    CGraphAnnotation* highlight = AnnotationItems.Add();
    highlight->SetName("Annotation-1");
    highlight->SetVisible(false);
    Repaint();
}

// Compares only the part after the last slash or backslash, ignoring case, with the two built-in
// style names; no file is opened. A match replaces all objects of the control, while an unknown
// name returns FALSE and changes nothing.
BOOL CGraphControl::ImportStyle(const std::string& fileName)
{
    std::size_t slash = fileName.find_last_of("\\/");
    std::string name = LowerCase(slash == std::string::npos ? fileName : fileName.substr(slash + 1));
    if (name == LowerCase(StandardStyle)) {
        LoadStandardStyle();
        return TRUE;
    }
    if (name == LowerCase(BarStyle)) {
        LoadBarStyle();
        return TRUE;
    }
    return FALSE;
}

// ---------------------------------------------------------------- graph properties

CGraphAxis* CGraphControl::XAxis() const
{
    // Null while the collection is empty, as during a reset, so callers test the result.
    CGraphAxis* axis = AxisItems.Item(1);
    return axis && axis->IsXAxis() ? axis : nullptr;
}

CGraphAxis* CGraphControl::FirstYAxis() const
{
    for (const auto& axis : AxisItems.All())
        if (!axis->IsXAxis())
            return axis.get();
    return nullptr;
}

// The axis used for scaling, drawing positions and hit tests; a null plot or one without an axis
// of its own falls back to the first Y axis.
CGraphAxis* CGraphControl::YAxisOf(const CGraphPlot* plot) const
{
    if (plot && plot->YAxis())
        return plot->YAxis();
    return FirstYAxis();
}

BOOL CGraphControl::SetTrackMode(short mode)
{
    switch (mode) {
    case GRAPH_TRACK_NORMAL:
    case GRAPH_TRACK_CURSORS:
    case GRAPH_TRACK_PAN:
    case GRAPH_TRACK_ZOOM_RECT:
    case GRAPH_TRACK_DRAG_ANNOTATION:
        break;
    default:
        return FALSE;
    }
    // A drag begun in the old mode is dropped, whereas setting the same mode again does not
    // interrupt it.
    if (mode != Track)
        Dragging = DragKind::None;
    Track = mode;
    Repaint();
    return TRUE;
}

void CGraphControl::SetCaching(bool on)
{
    CacheOn = on;
    // Dropping the cache here frees it at once, and no old content can come back when caching is
    // switched on later.
    if (!on)
        Cache.reset();
    Repaint();
}

void CGraphControl::SetColor(COLORREF color)
{
    BackColour = color;
    Repaint();
}

void CGraphControl::SetPlotAreaColor(COLORREF color)
{
    PlotAreaColour = color;
    Repaint();
}

void CGraphControl::SetCaption(const std::string& caption)
{
    GraphCaption = caption;
    Repaint();
}

void CGraphControl::ClearData()
{
    // Samples are emptied directly and the cursors told afterwards, so they see all plots already
    // empty and the axes are scaled once instead of once per plot.
    for (const auto& plot : PlotItems.All())
        plot->Samples.Clear();
    for (const auto& cursor : CursorItems.All())
        cursor->PlotChanged();
    AutoscaleAxes();
    Repaint();
}

// ---------------------------------------------------------------- data and autoscale

void CGraphControl::AxisRangeChanged(CGraphAxis&)
{
    Repaint();
}

void CGraphControl::PlotDataChanged(CGraphPlot& plot)
{
    // Cursors on this plot are told about the new data before the axes are scaled and the repaint
    // is requested.
    for (const auto& cursor : CursorItems.All())
        if (cursor->Plot() == &plot)
            cursor->PlotChanged();
    AutoscaleAxes();
    Repaint();
}

// Fits each axis that has autoscale on to the joint range of its plots; the X axis takes in plots
// of all Y axes. An axis for which no plot gives a range keeps the one it has.
void CGraphControl::AutoscaleAxes()
{
    // A call that arrives while the axes are being scaled returns at once, so range changes cannot
    // start a second pass.
    if (Autoscaling)
        return;
    Autoscaling = true;
    for (const auto& axisItem : AxisItems.All()) {
        CGraphAxis& axis = *axisItem;
        if (!axis.Autoscale())
            continue;
        bool found = false;
        double lo = 0.0;
        double hi = 0.0;
        bool bars = false;
        for (const auto& plot : PlotItems.All()) {
            if (!plot->Autoscale())
                continue;
            double a = 0.0;
            double b = 0.0;
            if (axis.IsXAxis()) {
                if (!plot->Data().XRange(a, b))
                    continue;
                if (plot->Bars() && plot->PointCount() > 1)
                    a = std::min(a, static_cast<double>(plot->XData()[0]));
            } else {
                // A plot counts only for the Y axis it is drawn on, which for a plot without an
                // axis is the first one.
                if (YAxisOf(plot.get()) != &axis || !plot->Data().YRange(a, b))
                    continue;
                if (plot->Bars())
                    bars = true;
            }
            // The first range found replaces the starting zeros. Merging with them instead would
            // pull 0 into the range, turning 20 to 30 into 0 to 30.
            lo = found ? std::min(lo, a) : a;
            hi = found ? std::max(hi, b) : b;
            found = true;
        }
        if (!found)
            continue;
        // Bars stand on 0, so the range must contain it: 20 to 50 becomes 0 to 50, and -8 to -3
        // becomes -8 to 0.
        if (bars) {
            lo = std::min(lo, 0.0);
            hi = std::max(hi, 0.0);
        }
        if (!axis.IsXAxis()) {
            // A Y axis scales to whole tick steps around its data.
            if (hi > lo) {
                // Aims at about five steps. With a step of 10, data from 3 to 47 gives 0 to 50.
                // The 1e-9 absorbs rounding: a quotient of 5.0000000001 stays at step 5 instead of
                // adding an empty sixth one.
                double step = CGraphScale::NiceStep((hi - lo) / 5.0);
                lo = std::floor(lo / step + 1e-9) * step;
                hi = std::ceil(hi / step - 1e-9) * step;
            } else {
                // Flat data gets 10 percent on each side, so 50 becomes 45 to 55; 0 becomes -1 to
                // 1. A flat X range is stored as it is and widened only by ViewRange.
                double half = lo == 0.0 ? 1.0 : std::fabs(lo) * 0.1;
                lo -= half;
                hi += half;
            }
        }
        axis.SetRangeInternal(lo, hi);
    }
    Autoscaling = false;
}

// ---------------------------------------------------------------- drawing

void CGraphControl::Render(QPainter& painter, const QRectF& target) const
{
    CGraphRenderer::Render(*this, painter, target);
}

// Records the drawing commands at the widget's present size, so the result can be replayed. The
// painter has to end before the picture is returned, or the recording is incomplete.
QPicture CGraphControl::ControlImage() const
{
    QPicture picture;
    QPainter painter(&picture);
    Render(painter, QRectF(rect()));
    painter.end();
    return picture;
}

QImage CGraphControl::RenderImage(const QSize& size) const
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is filled before drawing.
    image.fill(Qt::white);
    QPainter painter(&image);
    Render(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

void CGraphControl::paintEvent(QPaintEvent*)
{
    QRectF band;
    // The zoom rectangle exists only during a zoom drag. It is normalized because the mouse may
    // move up or left of the press, and clipped to the plot area of the press.
    if (Dragging == DragKind::Zoom)
        band = QRectF(PressPos, DragPos).normalized().intersected(PressPlotArea);
    const QRectF* rubberBand = band.isEmpty() ? nullptr : &band;
    QPainter painter(this);
    // Frame has one pixel per logical unit and would be stretched on a scaled display, so there
    // the graph is drawn straight to the widget.
    if (devicePixelRatioF() != 1.0) {
        CGraphRenderer::Render(*this, painter, QRectF(rect()), rubberBand);
        return;
    }
    // Drawn into an image of our own, where dense plots are written straight into the
    // pixels, then copied to the screen.
    if (Frame.size() != size())
        Frame = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    {
        // The inner block ends this painter before Frame is copied to the screen.
        QPainter framePainter(&Frame);
        CGraphRenderer::Render(*this, framePainter, QRectF(rect()), rubberBand);
    }
    painter.drawImage(0, 0, Frame);
}

// Lays the graph out only when the stored area was invalidated or the widget has another size.
// Mouse code calls this often, and a fresh layout each time would be wasted work.
QRectF CGraphControl::PlotArea() const
{
    if (!AreaValid || AreaSize != size()) {
        Area = CGraphRenderer::Layout(*this, QRectF(rect()), font(), this).PlotArea;
        AreaSize = size();
        AreaValid = true;
    }
    return Area;
}

void CGraphControl::resizeEvent(QResizeEvent* event)
{
    AreaValid = false;
    QWidget::resizeEvent(event);
}

void CGraphControl::changeEvent(QEvent* event)
{
    // The layout is computed with the widget's font, so a new font or style makes the stored plot
    // area stale.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        AreaValid = false;
        ++Changes;
    }
    QWidget::changeEvent(event);
}

double CGraphControl::PixelToValue(const CGraphAxis& axis, double pixel) const
{
    return CGraphRenderer::ToValue(axis, PlotArea(), pixel);
}

double CGraphControl::ValueToPixel(const CGraphAxis& axis, double value) const
{
    return CGraphRenderer::ToPixel(axis, PlotArea(), value);
}

// ---------------------------------------------------------------- mouse and keys

void CGraphControl::Emit(void (CGraphControl::*signal)(short, short, int, int, double, double), short button,
                         short shift, const QPointF& pos)
{
    // Signals carry the pixel position and its axis values. The Y value belongs to the first Y
    // axis whatever plot lies under the mouse, and a missing axis gives 0.
    QRectF area = PlotArea();
    CGraphAxis* x = XAxis();
    CGraphAxis* y = FirstYAxis();
    double xValue = x ? CGraphRenderer::ToValue(*x, area, pos.x()) : 0.0;
    double yValue = y ? CGraphRenderer::ToValue(*y, area, pos.y()) : 0.0;
    (this->*signal)(button, shift, static_cast<int>(std::floor(pos.x())), static_cast<int>(std::floor(pos.y())),
                    xValue, yValue);
}

// Finds the sample nearest to the mouse over all plots and emits PlotMouseDown for it; with none
// in reach nothing is emitted.
void CGraphControl::ReportPlotPoint(short button, short shift, const QPointF& pos)
{
    CGraphAxis* xAxis = XAxis();
    if (!xAxis)
        return;
    QRectF area = PlotArea();
    // The area is widened by the reach, so a sample on the very edge can be hit from just outside.
    if (area.isEmpty() || !area.adjusted(-PlotHitPixels, -PlotHitPixels, PlotHitPixels, PlotHitPixels).contains(pos))
        return;
    short bestPlot = 0;
    int bestPoint = -1;
    // Distances are compared squared, which saves a root: a sample 3 pixels across and 4 down
    // gives 25 and is within 36, one 5 and 5 away gives 50 and is not.
    double bestDistance = PlotHitPixels * PlotHitPixels;
    double x0 = CGraphRenderer::ToValue(*xAxis, area, pos.x() - PlotHitPixels);
    double x1 = CGraphRenderer::ToValue(*xAxis, area, pos.x() + PlotHitPixels);
    if (x0 > x1)
        std::swap(x0, x1);
    for (short number = 1; number <= PlotItems.Count(); ++number) {
        const CGraphPlot& plot = *PlotItems.Item(number);
        const CGraphAxis* yAxis = YAxisOf(&plot);
        const CGraphPlotData& data = plot.Data();
        if (!yAxis || data.Count() == 0)
            continue;
        std::size_t first = 0;
        std::size_t end = data.Count();
        // With ascending X values only the samples inside the 12 pixel wide window need testing;
        // otherwise the whole plot is scanned.
        if (data.XAscending()) {
            first = data.LowerBound(x0);
            end = data.UpperBound(x1);
        }
        for (std::size_t i = first; i < end; ++i) {
            double px = CGraphRenderer::ToPixel(*xAxis, area, data.X()[i]) - pos.x();
            double py = CGraphRenderer::ToPixel(*yAxis, area, data.Y()[i]) - pos.y();
            double d = px * px + py * py;
            // The finite test drops samples that have no place on the screen. Because of the <=,
            // the later sample or plot wins a tie.
            if (std::isfinite(d) && d <= bestDistance) {
                bestDistance = d;
                bestPlot = number;
                bestPoint = static_cast<int>(i);
            }
        }
    }
    if (bestPoint < 0)
        return;
    const CGraphPlot& plot = *PlotItems.Item(bestPlot);
    // The signal counts plots from 0 while the collection counts from 1, so item 1 is sent as 0.
    // The point index starts at 0 in both.
    emit PlotMouseDown(button, shift, plot.XData()[static_cast<std::size_t>(bestPoint)],
                       plot.YData()[static_cast<std::size_t>(bestPoint)], static_cast<short>(bestPlot - 1), bestPoint);
}

// Returns the number of the cursor under the mouse, or 0. The search runs from the last cursor
// down, so the higher number wins where two overlap.
int CGraphControl::HitCursor(const QPointF& pos) const
{
    CGraphAxis* xAxis = XAxis();
    if (!xAxis)
        return 0;
    QRectF area = PlotArea();
    for (short number = CursorItems.Count(); number >= 1; --number) {
        const CGraphCursor& cursor = *CursorItems.Item(number);
        const CGraphAxis* yAxis = YAxisOf(cursor.Plot());
        if (!cursor.Visible() || !yAxis || (cursor.Style() == 0 && cursor.PointStyle() == 0))
            continue;
        double cx = CGraphRenderer::ToPixel(*xAxis, area, cursor.X());
        double cy = CGraphRenderer::ToPixel(*yAxis, area, cursor.Y());
        // Style 1 has only the vertical line and style 2 only the horizontal one; other styles
        // except 0 have both. With style 0 only the point can be hit.
        bool vertical = cursor.Style() != 0 && cursor.Style() != 2;
        bool horizontal = cursor.Style() != 0 && cursor.Style() != 1;
        if ((vertical && std::fabs(cx - pos.x()) <= CursorHitPixels) ||
            (horizontal && std::fabs(cy - pos.y()) <= CursorHitPixels) ||
            std::hypot(cx - pos.x(), cy - pos.y()) <= PlotHitPixels)
            return number;
    }
    return 0;
}

QRectF CGraphControl::CaptionRect(const CGraphAnnotation& annotation, const QRectF& area) const
{
    CGraphAxis* xAxis = XAxis();
    CGraphAxis* yAxis = YAxisOf(annotation.Plot());
    // The empty rectangle returned here contains no position, so HitAnnotation needs no test of
    // its own for a missing axis or text.
    if (!xAxis || !yAxis || annotation.Caption().Text().empty())
        return {};
    QPointF anchor(CGraphRenderer::ToPixel(*xAxis, area, annotation.Caption().X()),
                   CGraphRenderer::ToPixel(*yAxis, area, annotation.Caption().Y()));
    QFontMetricsF metrics(font(), this);
    QSizeF size = metrics.size(0, QString::fromStdString(annotation.Caption().Text()));
    return CGraphRenderer::CaptionBox(anchor, annotation.Caption().Alignment(), size);
}

int CGraphControl::HitAnnotation(const QPointF& pos) const
{
    QRectF area = PlotArea();
    // From the last down, so that the higher number wins where captions overlap.
    for (short number = AnnotationItems.Count(); number >= 1; --number) {
        const CGraphAnnotation& annotation = *AnnotationItems.Item(number);
        if (annotation.Visible() && CaptionRect(annotation, area).contains(pos))
            return number;
    }
    return 0;
}

// Takes over a range made by panning or zooming. Unlike SetMinMax it ignores a reversed or empty
// range instead of swapping it. Autoscale goes off, or the next data would undo the user's view.
void CGraphControl::SetRangeFromMouse(CGraphAxis& axis, double lo, double hi)
{
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo))
        return;
    axis.AutoRange = false;
    axis.SetRangeInternal(lo, hi);
}

// Shifts each axis from its range at the press, not from its current one, so rounding errors do
// not add up over many moves. The size test skips axes added since the press.
void CGraphControl::PanTo(const QPointF& pos)
{
    double dx = pos.x() - PressPos.x();
    double dy = pos.y() - PressPos.y();
    for (short number = 1; number <= AxisItems.Count() && number <= static_cast<short>(PressRanges.size()); ++number) {
        CGraphAxis& axis = *AxisItems.Item(number);
        const AxisRange& range = PressRanges[static_cast<std::size_t>(number - 1)];
        double span = range.Hi - range.Lo;
        // The graph follows the mouse: 50 pixels to the right in an area 500 wide shift an X range
        // of 0 to 100 to -10 to 90. Y has the opposite sign because pixels count downwards.
        double shift = axis.IsXAxis() ? -dx * span / PressPlotArea.width() : dy * span / PressPlotArea.height();
        SetRangeFromMouse(axis, range.Lo + shift, range.Hi + shift);
    }
}

void CGraphControl::ZoomTo(const QPointF& pos)
{
    QRectF band = QRectF(PressPos, pos).normalized().intersected(PressPlotArea);
    // A band under 3 pixels in either direction is taken as a click and leaves the ranges alone.
    if (band.width() < 3.0 || band.height() < 3.0)
        return;
    // Every new range from the plot area of the press, then all of them at once.
    std::vector<AxisRange> ranges;
    for (const auto& axis : AxisItems.All()) {
        if (axis->IsXAxis())
            ranges.push_back({CGraphRenderer::ToValue(*axis, PressPlotArea, band.left()),
                              CGraphRenderer::ToValue(*axis, PressPlotArea, band.right())});
        else
            ranges.push_back({CGraphRenderer::ToValue(*axis, PressPlotArea, band.bottom()),
                              CGraphRenderer::ToValue(*axis, PressPlotArea, band.top())});
    }
    for (short number = 1; number <= AxisItems.Count(); ++number) {
        const AxisRange& range = ranges[static_cast<std::size_t>(number - 1)];
        SetRangeFromMouse(*AxisItems.Item(number), std::min(range.Lo, range.Hi), std::max(range.Lo, range.Hi));
    }
}

// Moves the dragged cursor to the mouse and reports it; tracking is true during the drag and false
// for the release.
void CGraphControl::DragCursorTo(const QPointF& pos, bool tracking)
{
    CGraphCursor* cursor = CursorItems.Item(static_cast<short>(DragItem));
    CGraphAxis* xAxis = XAxis();
    if (!cursor || !xAxis)
        return;
    QRectF area = PlotArea();
    // The mouse may leave the plot area during a drag, so the position is held at its edge.
    QPointF p(std::clamp(pos.x(), area.left(), area.right()), std::clamp(pos.y(), area.top(), area.bottom()));
    cursor->SetX(CGraphRenderer::ToValue(*xAxis, area, p.x()));
    // Only a cursor without a plot takes its Y from the mouse.
    if (const CGraphAxis* yAxis = YAxisOf(cursor->Plot()); yAxis && !cursor->Plot())
        cursor->SetY(CGraphRenderer::ToValue(*yAxis, area, p.y()));
    emit CursorChange(DragItem, cursor->X(), cursor->Y(), tracking);
}

void CGraphControl::DragAnnotationTo(const QPointF& pos, bool tracking)
{
    CGraphAnnotation* annotation = AnnotationItems.Item(static_cast<short>(DragItem));
    CGraphAxis* xAxis = XAxis();
    CGraphAxis* yAxis = annotation ? YAxisOf(annotation->Plot()) : nullptr;
    if (!annotation || !xAxis || !yAxis)
        return;
    // The caption moves by the distance of the mouse since the press, not to the mouse itself.
    // Grabbed 12 pixels right of its anchor, it keeps those 12 pixels and does not jump.
    double px = CGraphRenderer::ToPixel(*xAxis, PressPlotArea, DragStartX) + (pos.x() - PressPos.x());
    double py = CGraphRenderer::ToPixel(*yAxis, PressPlotArea, DragStartY) + (pos.y() - PressPos.y());
    annotation->Caption().SetX(CGraphRenderer::ToValue(*xAxis, PressPlotArea, px));
    annotation->Caption().SetY(CGraphRenderer::ToValue(*yAxis, PressPlotArea, py));
    emit AnnotationChange(static_cast<short>(DragItem), tracking);
}

// Reports the press first, for whichever button and position, and only then looks for a drag.
// Track is therefore read after connected handlers have run, and a mode they set directly already
// applies to this press.
void CGraphControl::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const QPointF pos = event->position();
    const short button = ButtonCode(event->button());
    const short shift = ShiftCode(event->modifiers());

    Emit(&CGraphControl::MouseDown, button, shift, pos);
    ReportPlotPoint(button, shift, pos);
    if (int number = HitAnnotation(pos)) {
        const CGraphAnnotation& annotation = *AnnotationItems.Item(static_cast<short>(number));
        emit AnnotationMouseDown(button, shift, annotation.Caption().X(), annotation.Caption().Y(),
                                 static_cast<short>(number), 0);
    }

    // Only the left button starts a drag, and a further press during a running one leaves it
    // alone.
    if (Dragging != DragKind::None || button != GRAPH_BUTTON_LEFT)
        return;
    QRectF area = PlotArea();
    if (area.isEmpty() || !area.contains(pos))
        return;
    // Later moves are measured from this position and this area, even if the layout changes while
    // the button is held.
    PressPos = DragPos = pos;
    PressPlotArea = area;
    switch (Track) {
    case GRAPH_TRACK_ZOOM_RECT:
        Dragging = DragKind::Zoom;
        break;
    case GRAPH_TRACK_PAN:
        PressRanges.clear();
        for (const auto& axis : AxisItems.All()) {
            AxisRange range;
            // ViewRange widens an equal minimum and maximum, so PanTo has a span to work with.
            axis->ViewRange(range.Lo, range.Hi);
            PressRanges.push_back(range);
        }
        Dragging = DragKind::Pan;
        break;
    case GRAPH_TRACK_CURSORS:
        // HitCursor gives 0 when no cursor is in reach, and then no drag begins.
        if ((DragItem = HitCursor(pos)) != 0)
            Dragging = DragKind::Cursor;
        break;
    case GRAPH_TRACK_DRAG_ANNOTATION:
        if ((DragItem = HitAnnotation(pos)) != 0) {
            const CGraphAnnotation& annotation = *AnnotationItems.Item(static_cast<short>(DragItem));
            if (annotation.DragMode() != 0) {
                // The caption's axis position at the press, from which DragAnnotationTo works out
                // each new one.
                DragStartX = annotation.Caption().X();
                DragStartY = annotation.Caption().Y();
                Dragging = DragKind::Annotation;
            }
        }
        break;
    default:
        break;
    }
}

// Performs one step of a drag. The kind comes as a parameter, not from Dragging, because the
// release has already cleared that member.
void CGraphControl::ContinueDrag(DragKind drag, const QPointF& pos, bool finished)
{
    switch (drag) {
    case DragKind::Zoom:
        // The rectangle follows the mouse; the release zooms to it.
        if (finished)
            ZoomTo(pos);
        else
            DragPos = pos;
        RepaintOverlay();
        break;
    case DragKind::Pan:
        PanTo(pos);
        break;
    case DragKind::Cursor:
        DragCursorTo(pos, !finished);
        break;
    case DragKind::Annotation:
        DragAnnotationTo(pos, !finished);
        break;
    case DragKind::None:
        break;
    }
}

void CGraphControl::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    // The drag step comes before the signal, so during a pan MouseMove carries the values of the
    // moved axes.
    ContinueDrag(Dragging, pos, false);
    Emit(&CGraphControl::MouseMove, ButtonsCode(event->buttons()), ShiftCode(event->modifiers()), pos);
}

void CGraphControl::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    const short button = ButtonCode(event->button());
    if (button == GRAPH_BUTTON_LEFT) {
        const DragKind drag = Dragging;
        // Cleared before the last step, so handlers called from it see no drag and the repaint no
        // longer shows the zoom rectangle.
        Dragging = DragKind::None;
        ContinueDrag(drag, pos, true);
    }
    Emit(&CGraphControl::MouseUp, button, ShiftCode(event->modifiers()), pos);
}

// Qt sends the second press of a double click here and not to mousePressEvent, so focus and the
// sample report are repeated. MouseDown is not emitted and no drag starts.
void CGraphControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    ReportPlotPoint(ButtonCode(event->button()), ShiftCode(event->modifiers()), event->position());
    emit DblClick();
}

void CGraphControl::keyPressEvent(QKeyEvent* event)
{
    emit KeyDown(VirtualKey(event->key()), ShiftCode(event->modifiers()));
    // Accepting the event keeps Qt from passing the key on to the parent widget, even for keys
    // reported as 0.
    event->accept();
}
