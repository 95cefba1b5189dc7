// Printing, copying and exporting the graph: the page geometry, the Y axes spread for an
// image and put back, the printout onto a PDF file with the screen left as it was, the
// clipboard's formats, and the export's file choice.
#include "app/DataFixture.h"

#include "graph/GraphPrintLayout.h"
#include "graph/control/GraphControl.h"
#include "platform/qt/ModalRunner.h"
#include "storage/TextExport.h"

#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPrinter>
#include <QTemporaryDir>

#include <cmath>

namespace {

const CPreciseTime JULY_4(2008, 7, 4, 9, 30, 0);

// A 200 x 270 mm printable area at 600 dpi, the screen at 96 dpi.
GraphPageMetrics Page600()
{
    // The sizes in pixels are cut, not rounded: 200 mm gives 4724 and 270 mm gives 6377. The edges
    // expected in the layout tests are counted from these whole numbers.
    GraphPageMetrics page;
    page.PrinterDpiX = page.PrinterDpiY = 600.0;
    page.WidthMm = 200.0;
    page.HeightMm = 270.0;
    page.WidthPixels = static_cast<int>(200.0 / 25.4 * 600.0);
    page.HeightPixels = static_cast<int>(270.0 / 25.4 * 600.0);
    return page;
}

// The four samples are the same for every channel, so the tests tell channels apart by name and
// sensor type only.
PlotSpec Channel(const std::string& name, WORD type)
{
    PlotSpec channel;
    channel.Name = name;
    channel.SensorType = type;
    channel.Values = {4.0f, 4.5f, 5.0f, 9.5f};
    return channel;
}

class GraphOutput : public DataProgram {
protected:
    void SetUp() override
    {
        // The base set-up has to come before Start(). A fatal failure here makes GoogleTest skip
        // the test body, so the tests can use the document and graph without checking them again.
        DataProgram::SetUp();
        ASSERT_TRUE(Start());
    }

    // A recording of these plots, shown on the graph (and the table) as the data map does.
    CDataTreeBranch* ShowRecording(const std::vector<PlotSpec>& channels)
    {
        // The base has to be named: this one-argument overload hides the inherited ShowRecording,
        // so an unqualified call with five arguments would not compile.
        return DataProgram::ShowRecording("Fridge", JULY_4, 60, channels, 123);
    }

    CGraphControl& Ctrl() { return Graph().Graph(); }
};

}  // namespace

TEST(GraphPrintLayout, A600DpiPageAsTheScreenWouldShowIt)
{
    const GraphPrintLayout plain = ComputeGraphPrintLayout(Page600(), false, 0);
    // The expected sizes agree with millimetres x dpi / 26, cut to whole pixels: 200 x 96 / 26 =
    // 738 for the control and 200 x 600 / 26 = 4615 for the image.
    EXPECT_EQ(plain.ControlSize, QSize(738, 996));
    EXPECT_EQ(plain.Image, QRect(0, 0, 4615, 6230));
    EXPECT_FALSE(plain.Statistics);

    // With the statistics box the height counts 30 mm less; the box is as on a 600 dpi page.
    GraphPageMetrics page = Page600();
    const int Y = page.HeightPixels;
    const GraphPrintLayout boxed = ComputeGraphPrintLayout(page, true, 4);
    // 30 mm less leaves 240 mm: 240 x 600 / 26 = 5538. The last image row is then 5537, above the
    // title at 6377 - 800 = 5577.
    EXPECT_EQ(boxed.Image, QRect(0, 0, 4615, 5538));
    EXPECT_EQ(boxed.Title, QRect(0, Y - 800, page.WidthPixels, 100));
    EXPECT_EQ(boxed.Columns[0].top(), Y - 690);
    // QRect::bottom() is top + height - 1, so Y - 1 is the last pixel row of the page and the
    // columns are 690 pixels high.
    EXPECT_EQ(boxed.Columns[0].bottom(), Y - 1);
    EXPECT_EQ(boxed.FontHeight, 105);
    EXPECT_EQ(boxed.FontWidth, 40);

    // Only the width changes, to a round number that makes the column edges whole. The last column
    // runs to the right edge of the page, pixel 4799.
    page.WidthPixels = 4800;
    const GraphPrintLayout columns = ComputeGraphPrintLayout(page, true, 4);
    const int starts[5] = {0, 1350, 2100, 2850, 3900};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(columns.Columns[i].left(), starts[i]);
    EXPECT_EQ(columns.Columns[4].right(), 4799);
}

TEST(GraphPrintLayout, TheBoxScalesWithTheResolutionAndGrowsWithItsRows)
{
    for (const double dpi : {150.0, 300.0, 600.0, 1200.0}) {
        GraphPageMetrics page = Page600();
        page.PrinterDpiX = page.PrinterDpiY = dpi;
        page.WidthPixels = static_cast<int>(200.0 / 25.4 * dpi);
        page.HeightPixels = static_cast<int>(270.0 / 25.4 * dpi);
        for (const int rows : {1, 6, 20, 40}) {
            SCOPED_TRACE(std::to_string(dpi) + " dpi, rows " + std::to_string(rows));
            const GraphPrintLayout layout = ComputeGraphPrintLayout(page, true, rows);
            // The box measures are given for 600 dpi and scaled by k. At 150 dpi k is 0.25, so the
            // font height is 26.25, rounded to 26, and the title starts 200 pixels above the page
            // end.
            const double k = dpi / 600.0;
            EXPECT_EQ(layout.FontHeight, static_cast<int>(std::lround(105 * k)));
            // The image ends above the box, and every row fits below the title.
            EXPECT_LT(layout.Image.bottom(), layout.Title.top());
            EXPECT_GE(layout.Columns[0].height(), rows * layout.FontHeight);
            EXPECT_EQ(layout.Columns[0].bottom(), page.HeightPixels - 1);
            // Up to six rows fit the basic box: at 600 dpi 6 x 105 = 630 of its 690 pixels. A
            // seventh would need 735, so for 20 and 40 rows the title's place is not fixed here,
            // only that the image stays above it and the rows fit.
            if (rows <= 6) {
                EXPECT_EQ(layout.Title.top(), page.HeightPixels - static_cast<int>(std::lround(800 * k)));
            }
        }
    }
}

TEST_F(GraphOutput, AnImageShowsEveryYAxisAndTheNormalDisplayComesBack)
{
    ShowRecording({Channel("T1", 1), Channel("H", 2), Channel("T2", 4), Channel("V", 7)});
    // Axis 1 is the time axis and the four plots have axes 2 to 5.
    ASSERT_EQ(Ctrl().Axes().Count(), 5);
    Graph().ArrangeAxesForImage(TRUE);
    for (short k = 2; k <= 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(Ctrl().Axes().Item(k)->Visible());
        // For an image the Y axes alternate: 2 and 4 on the left, 3 and 5 on the opposite side.
        EXPECT_EQ(Ctrl().Axes().Item(k)->OnOppositeSide(), k % 2 == 1);
    }
    Graph().ArrangeAxesForImage(FALSE);
    EXPECT_TRUE(Ctrl().Axes().Item(2)->Visible());
    // Back on the screen, axis 2 stays on its own and the others share the opposite side, where
    // only ShownAxis may be visible.
    for (short k = 3; k <= 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Ctrl().Axes().Item(k)->Visible(), k == Graph().ShownAxis);
        EXPECT_TRUE(Ctrl().Axes().Item(k)->OnOppositeSide());
    }
}

TEST_F(GraphOutput, PrintsOnePageAndLeavesTheScreenAsItWas)
{
    ShowRecording({Channel("Temperature", 1), Channel("Humidity", 2)});
    // Statistics, a visible cursor and the control's colour are set or noted before printing, so
    // that the checks after it have a state to compare with.
    Graph().StatisticsShown = 1;
    CGraphCursor* cursor = Ctrl().Cursors().Item(1);
    ASSERT_NE(cursor, nullptr);
    cursor->SetVisible(true);
    const COLORREF colour = Ctrl().Color();

    // Declared before the printer and the file, so it is destroyed after them and the folder
    // outlives both.
    QTemporaryDir folder;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath("graph.pdf"));
    ASSERT_TRUE(Graph().PrintGraphPage(printer, Doc().Settings));
    QFile file(folder.filePath("graph.pdf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The page tree of a PDF holds its number of pages under /Count.
    EXPECT_TRUE(file.readAll().contains("/Count 1"));
    EXPECT_EQ(Ctrl().Color(), colour);
    EXPECT_TRUE(cursor->Visible());
    // Axis 3 may be visible after printing only if it is the shown axis; hidden is accepted in
    // either case.
    EXPECT_FALSE(Ctrl().Axes().Item(3)->Visible() && Graph().ShownAxis != 3);

    // A printer that refuses the job: "Printing failed.".
    printer.setOutputFileName(folder.filePath("no such folder/graph.pdf"));
    // Answers the dialog that PrintGraph opens, and stays in force to the end of the test.
    // PrintGraphPage above was called directly and needed no answer.
    CModalHandlerScope accept([](QDialog&) { return static_cast<int>(QDialog::Accepted); });
    Graph().PrintGraph(printer, Doc().Settings);
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{"Printing failed."});
}

TEST_F(GraphOutput, CopyPutsSvgAndPngOnTheClipboard)
{
    ShowRecording({Channel("Temperature", 1)});
    ASSERT_TRUE(Graph().CopyGraphToClipboard());
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // The SVG is checked by its XML declaration, the bitmap only by the clipboard reporting an
    // image.
    EXPECT_TRUE(data->data("image/svg+xml").startsWith("<?xml"));
    EXPECT_TRUE(data->hasImage());
    EXPECT_TRUE(Prompts.Messages().empty());
}

TEST_F(GraphOutput, ExportProposesTheDataFolderAndHandsOverTheShownPlots)
{
    CDataTreeBranch* set = ShowRecording({Channel("Temperature", 1), Channel("Humidity", 2)});
    const std::vector<CDataTreeBranch*> plots = PlotsOf(set);
    const std::string folder = Doc().Settings.DataFolder;

    std::vector<DWORD> handed;
    std::string path;
    // Stands in for the real export: it writes no file and records what it was handed, by
    // reference, so both variables must outlive the calls.
    const GraphTextExporter exporter = [&](const std::vector<DWORD>& ids, const std::string& chosen) {
        handed = ids;
        path = chosen;
        return TRUE;
    };
    // The answer has no extension; the path handed over below shows that .csv is added to it.
    Prompts.PathAnswers.push_back(folder + "Fridge export");
    Graph().ExportToCSV(Doc().Settings, "Field.cvd", exporter);
    ASSERT_EQ(Prompts.Log.size(), 1u);
    EXPECT_EQ(Prompts.Log[0].Kind, "save");
    // The proposal is the document's name with its extension replaced: Field.cvd becomes Field.csv
    // in the data folder.
    EXPECT_EQ(Prompts.Log[0].InitialPath, folder + "Field.csv");
    EXPECT_EQ(handed, (std::vector<DWORD>{plots[0]->Id, plots[1]->Id}));
    EXPECT_EQ(path, folder + "Fridge export.csv");

    // Cancel: nothing is handed over.
    handed.clear();
    // The one queued path is used up, so this save prompt counts as cancelled. The list was
    // emptied first, so that it stays empty only if the exporter is not called.
    Graph().ExportToCSV(Doc().Settings, "", exporter);
    EXPECT_TRUE(handed.empty());
    // rfind with position 0 can match only at the start, so this tests a prefix: without a
    // document name the proposal begins with "Download ", and the rest is left open.
    EXPECT_EQ(Prompts.Log.back().InitialPath.rfind(folder + "Download ", 0), 0u);
}
