/*
 * Takes the graph out of its window: onto a printed page, onto the clipboard as SVG and bitmap,
 * and as a list of plot ids to a text exporter. Printing and copying render the live control, so
 * they first spread its Y axes with ArrangeAxesForImage(TRUE) and afterwards call it with FALSE;
 * the two calls have to stay paired on every path. Printing also swaps the background and hides
 * the first cursor for the time of the rendering, and takes its places on the page from
 * ComputeGraphPrintLayout. The export leaves the control alone.
 */
#include "graph/GraphView.h"

#include "core/Analysis.h"
#include "core/CommonHelpers.h"
#include "graph/GraphPrintLayout.h"
#include "graph/control/GraphControl.h"
#include "platform/Prompts.h"
#include "platform/qt/PrintDialog.h"
#include "storage/Settings.h"
#include "storage/TextExport.h"

#include <QBuffer>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QStringList>
#include <QSvgGenerator>

#include <algorithm>
#include <filesystem>

namespace {

constexpr const char* PRINT_JOB_NAME = "2002";
constexpr const char* PRINT_FAILED_MESSAGE = "Printing failed.";
constexpr const char* COPY_FAILED_MESSAGE = "The graph could not be copied to the clipboard.";
constexpr const char* STATISTICS_FONT = "Tahoma";
constexpr COLORREF WHITE = 0xFFFFFF;

// A font whose line spacing is at most height pixels on the device.
QFont StatisticsFont(int height, bool underline, QPaintDevice* device)
{
    QFont font(STATISTICS_FONT);
    font.setStyleHint(QFont::SansSerif);
    font.setUnderline(underline);
    font.setPixelSize(std::max(1, height));
    // Line spacing can be larger than the pixel size, so the size is cut in proportion. A height
    // of 105 with a spacing of 126 gives 105 * 105 / 126 = 87.5, cut to 87. The lower limit of 1
    // is there because setPixelSize takes no zero.
    const double spacing = QFontMetricsF(font, device).lineSpacing();
    if (spacing > height)
        font.setPixelSize(std::max(1, static_cast<int>(height * height / spacing)));
    return font;
}

// The widest line of a text in that font.
double WidestLine(const QString& text, const QFont& font, QPaintDevice* device)
{
    const QFontMetricsF metrics(font, device);
    double widest = 0.0;
    for (const QString& line : text.split('\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

}  // namespace

// Ticks and labels move together, to exactly one of the two sides. An axis number the control does
// not have is ignored.
void CGraphView::PlaceAxis(short axis, BOOL normalSide, BOOL visible)
{
    CGraphAxis* item = Graph().Axes().Item(axis);
    if (!item)
        return;
    const bool normal = normalSide != FALSE;
    item->Ticks().SetOppositeSide(!normal);
    item->Ticks().SetNormalSide(normal);
    item->Labels().SetOppositeSide(!normal);
    item->Labels().SetNormalSide(normal);
    item->SetVisible(visible != FALSE);
}

void CGraphView::ArrangeAxesForImage(BOOL forImage)
{
    const short n = Graph().Axes().Count();
    // Axes 1 and 2, the time axis and the first Y axis, stay as they are. For an image the others
    // all become visible, even numbers on the normal side and odd ones opposite: 4 normal, 3 and 5
    // opposite. Afterwards all go back to the opposite side and are hidden, as AddAxis places
    // them.
    for (short k = 3; k <= n; ++k) {
        if (forImage)
            PlaceAxis(k, k % 2 == 0 ? TRUE : FALSE, TRUE);
        else
            PlaceAxis(k, FALSE, FALSE);
    }
    // The loop has just hidden the axis the user was looking at, so it is shown again. ShownAxis
    // starts at 3, which does not exist while the graph has a single plot.
    if (!forImage && ShownAxis <= n)
        if (CGraphAxis* shown = Graph().Axes().Item(ShownAxis))
            shown->SetVisible(true);
}

// In slot order but without the empty slots, so a position in the result is not a slot number.
std::vector<const CDataTreeBranch*> CGraphView::ShownPlots() const
{
    std::vector<const CDataTreeBranch*> plots;
    for (short s = 0; s < PlotCount && s < MAX_PLOTS; ++s)
        if (Plots[s].Branch)
            plots.push_back(Plots[s].Branch);
    return plots;
}

// ---------------------------------------------------------------------------- printing

void CGraphView::PrintGraph(QPrinter& printer, const CSettings& settings)
{
    // Cancelling the dialog ends here without the failure message.
    if (!RunPrintDialog(printer, window()))
        return;
    if (!PrintGraphPage(printer, settings))
        ShowMessage(PRINT_FAILED_MESSAGE, MSG_TYPE_OK);
}

BOOL CGraphView::PrintGraphPage(QPrinter& printer, const CSettings& settings)
{
    CGraphControl& graph = Graph();
    ArrangeAxesForImage(TRUE);
    // Printed on white, without the first cursor; the screen gets both back.
    const COLORREF colour = graph.Color();
    graph.SetColor(WHITE);
    CGraphCursor* cursor = graph.Cursors().Item(1);
    // The earlier state is remembered because the cursor may already be hidden and must then stay
    // so.
    const bool cursorShown = cursor && cursor->Visible();
    if (cursor)
        cursor->SetVisible(false);

    // The name has to be set before begin() opens the print job.
    printer.setDocName(PRINT_JOB_NAME);
    BOOL printed = FALSE;
    QPainter painter;
    // If the job cannot be opened, printed stays FALSE and PrintGraph reports it; the colour,
    // cursor and axes below are put back either way.
    if (painter.begin(&printer)) {
        GraphPageMetrics page;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            page.ScreenDpiX = screen->logicalDotsPerInchX();
            page.ScreenDpiY = screen->logicalDotsPerInchY();
        }
        page.PrinterDpiX = printer.logicalDpiX();
        page.PrinterDpiY = printer.logicalDpiY();
        page.WidthMm = printer.widthMM();
        page.HeightMm = printer.heightMM();
        page.WidthPixels = printer.width();
        page.HeightPixels = printer.height();

        StatisticsColumnsStruct columns;
        const BOOL statistics = GetPrintedStatistics(settings, columns);
        const GraphPrintLayout layout = ComputeGraphPrintLayout(page, statistics != FALSE, columns.Rows);
        graph.Render(painter, QRectF(layout.Image));
        if (layout.Statistics)
            DrawStatisticsBox(painter, layout, columns);
        // Ended by hand and not by the destructor, because only the return value tells whether the
        // page was finished.
        printed = painter.end() ? TRUE : FALSE;
    }

    if (cursor)
        cursor->SetVisible(cursorShown);
    graph.SetColor(colour);
    ArrangeAxesForImage(FALSE);
    return printed;
}

// The columns are emptied first, so a FALSE result leaves nothing from an earlier call in them.
BOOL CGraphView::GetPrintedStatistics(const CSettings& settings, StatisticsColumnsStruct& columns) const
{
    columns = StatisticsColumnsStruct{};
    if (!StatisticsShown)
        return FALSE;
    // Uses the caller's settings rather than the view's own, and passes no summaries, so printing
    // does not touch those kept for the bar on the screen.
    BuildShownStatistics(&settings, columns, nullptr);
    return TRUE;
}

void CGraphView::DrawStatisticsBox(QPainter& painter, const GraphPrintLayout& layout,
                                   const StatisticsColumnsStruct& columns) const
{
    QPaintDevice* device = painter.device();
    painter.save();
    painter.setPen(Qt::black);

    const QFont title = StatisticsFont(layout.FontHeight, true, device);
    painter.setFont(title);
    painter.drawText(layout.Title, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, " Statistics ");

    // The tab before a data set's comment indents it.
    QString texts[5] = {QString::fromStdString(columns.Names), QString::fromStdString(columns.Minima),
                        QString::fromStdString(columns.Maxima), QString::fromStdString(columns.Averages),
                        QString::fromStdString(columns.MKTs)};
    // Done before measuring, so that WidestLine measures the same characters that drawText paints.
    for (QString& text : texts)
        text.replace('\t', "    ");
    // One size for all columns, small enough that every line fits its column.
    QFont plain = StatisticsFont(layout.FontHeight, false, device);
    // Half a character stays free at the right of each column, so that neighbouring texts do not
    // touch.
    const double pad = layout.FontWidth / 2.0;
    double scale = 1.0;
    for (int i = 0; i < 5; ++i) {
        const double widest = WidestLine(texts[i], plain, device);
        const double room = layout.Columns[i].width() - pad;
        if (widest > room && room > 0)
            scale = std::min(scale, room / widest);
    }
    if (scale < 1.0)
        plain.setPixelSize(std::max(1, static_cast<int>(plain.pixelSize() * scale)));
    painter.setFont(plain);
    for (int i = 0; i < 5; ++i)
        painter.drawText(layout.Columns[i], Qt::AlignLeft | Qt::AlignTop, texts[i]);
    painter.restore();
}

// ---------------------------------------------------------------------------- copying

BOOL CGraphView::CopyGraphToClipboard()
{
    CGraphControl& graph = Graph();
    ArrangeAxesForImage(TRUE);
    // A control that has not been laid out yet can have an empty size; its size hint then stands
    // in.
    const QSize size = graph.size().isEmpty() ? graph.sizeHint() : graph.size();

    QByteArray svg;
    {
        // Painter, generator and buffer live only in this block, so the SVG text is complete
        // before it is tested and copied below.
        QBuffer buffer(&svg);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(size);
        generator.setViewBox(QRect(QPoint(0, 0), size));
        generator.setTitle("Corvanta graph");
        QPainter painter;
        if (painter.begin(&generator)) {
            graph.Render(painter, QRectF(QPointF(0, 0), QSizeF(size)));
            painter.end();
        }
    }
    // The bitmap is rendered in device pixels and then marked with the ratio: at 1.5 an 800 by 600
    // graph becomes a 1200 by 900 image that still counts as 800 by 600.
    const qreal ratio = graph.devicePixelRatioF();
    QImage image = graph.RenderImage(size * ratio);
    image.setDevicePixelRatio(ratio);
    ArrangeAxesForImage(FALSE);

    QClipboard* clipboard = QGuiApplication::clipboard();
    bool copied = false;
    if (clipboard && !svg.isEmpty() && !image.isNull()) {
        auto* data = new QMimeData;
        data->setData("image/svg+xml", svg);
        data->setImageData(image);
        // The clipboard takes ownership of data, so it is not deleted here.
        clipboard->setMimeData(data);
        // setMimeData reports no result, so the clipboard is read back to learn whether both forms
        // arrived.
        const QMimeData* held = clipboard->mimeData();
        copied = held && held->hasFormat("image/svg+xml") && held->hasImage();
    }
    if (!copied)
        ShowMessage(COPY_FAILED_MESSAGE, MSG_TYPE_OK);
    return copied ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------- export

void CGraphView::ExportToCSV(CSettings& settings, const std::string& openedFileName,
                             const GraphTextExporter& exportToText)
{
    const CPreciseTime now = CPreciseTime::GetCurrentTime();
    std::string folder;
    if (!PrepareExportFolder(settings, folder))
        return;
    const std::string proposed = JoinFolder(folder, MakeExportFileName(openedFileName, now));
    const std::optional<std::string> chosen =
        Prompts().SaveFile("Save As", {{EXPORT_FILE_FILTER, "*.csv"}}, proposed);
    if (!chosen || chosen->empty())
        return;
    std::filesystem::path path(*chosen);
    // Only a name without an extension gets one: "graph" is completed, while "graph.txt" stays.
    // The part after a dot counts as an extension, so "run.5" stays too.
    if (!path.has_extension())
        path += std::string(".") + EXPORT_FILE_EXTENSION;
    std::error_code error;
    // The form with an error code does not throw; if it fails, the path goes on as the user gave
    // it.
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (!error)
        path = absolute;

    std::vector<DWORD> ids;
    for (const CDataTreeBranch* plot : ShownPlots())
        ids.push_back(plot->Id);
    if (exportToText)
        exportToText(ids, path.string());
}
