// The table printout: pagination on a page of known size, the texts of the title, the
// alarm block, the rows and the footer, and a real run onto a PDF file.
#include "TableFixture.h"

#include "core/CommonHelpers.h"
#include "platform/qt/ModalRunner.h"
#include "storage/Settings.h"
#include "table/TablePrint.h"

#include <QFile>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QDialog>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>
#include <cctype>

namespace {

// The texts of a page's items, in drawing order.
std::vector<std::string> Texts(const std::vector<PrintedItem>& items)
{
    std::vector<std::string> texts;
    for (const PrintedItem& item : items)
        if (!item.IsLine)
            texts.push_back(item.Text);
    return texts;
}

bool Has(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The row numbers printed on a page (the texts of column 0 below the headings).
std::vector<int> RowNumbers(const CTablePrintout& printout, int page)
{
    std::vector<int> rows;
    for (const PrintedItem& item : printout.PageItems(page))
        if (!item.IsLine && item.Rect.left() == 0 && item.Rect.width() == printout.ColumnWidths[0] &&
            !item.Text.empty() && std::isdigit(static_cast<unsigned char>(item.Text[0])))
            rows.push_back(std::stoi(item.Text));
    return rows;
}

// A printout of rows 0..last on a 600 x 818 page with C_w 6 and C_h 13 (R = 15): 47 rows
// on every page, 40 on the first below its alarm block.
CTablePrintout FakePage(int last)
{
    CTablePrintout printout;
    printout.ColumnWidths = {40, 105, 70};
    printout.Headings[0] = {"", "", "Fridge"};
    printout.Headings[1] = {"", "Time (Date)", "Temperature (\xC2\xB0" "C)"};
    printout.AlarmLines = {"Alarm levels setup", "Temperature(\xC2\xB0" "C) : Low = 2.00   High = 8.00"};
    printout.FirstRow = 0;
    printout.LastRow = last;
    printout.RowTime = [](int row) { return "t" + std::to_string(row); };
    printout.Layout(6, 13, 600, 818);
    return printout;
}

}  // namespace

TEST(TablePrintLayout, PagesHoldTheRowsThatFitAndTheFooterCountsThem)
{
    CTablePrintout printout = FakePage(99);
    EXPECT_EQ(printout.LogicalWidth, 600);  // a narrow table is printed on a 600-unit page
    EXPECT_EQ(printout.LogicalHeight, 818);
    EXPECT_EQ(printout.RowHeight, 15);
    EXPECT_EQ(printout.FirstPageRows, 40);
    EXPECT_EQ(printout.PageRows, 47);
    ASSERT_EQ(printout.PageCount(), 3);

    std::vector<int> expected;
    for (int page = 1; page <= 3; ++page) {
        const std::vector<int> rows = RowNumbers(printout, page);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front(), page == 1 ? 0 : page == 2 ? 40 : 87);
        EXPECT_EQ(rows.back(), page == 1 ? 39 : page == 2 ? 86 : 99);
        EXPECT_EQ(static_cast<int>(rows.size()), rows.back() - rows.front() + 1);
    }
    const std::vector<std::string> second = Texts(printout.PageItems(2));
    EXPECT_TRUE(Has(second, "Page 2 of 3"));
    EXPECT_TRUE(Has(second, "t40"));
    EXPECT_FALSE(Has(second, "Alarm levels setup"));   // page 1 only
    EXPECT_TRUE(Has(Texts(printout.PageItems(1)), "Alarm levels setup"));

    // Every item lies within the page.
    for (int page = 1; page <= 3; ++page)
        for (const PrintedItem& item : printout.PageItems(page)) {
            EXPECT_GE(item.Rect.top(), 0);
            EXPECT_LE(item.Rect.bottom(), printout.LogicalHeight);
            EXPECT_LE(item.Rect.right(), printout.LogicalWidth - 8 * printout.CharWidth);
        }
}

TEST(TablePrintLayout, AlignedPlotsHaveNoAlarmBlockAndARangePrintsItsRows)
{
    CTablePrintout printout = FakePage(20);
    printout.FirstRow = 10;
    printout.Aligned = true;
    printout.Layout(6, 13, 600, 818);
    EXPECT_EQ(printout.FirstPageRows, 47);
    EXPECT_EQ(printout.PageCount(), 1);
    std::vector<int> expected;
    for (int row = 10; row <= 20; ++row)
        expected.push_back(row);
    EXPECT_EQ(RowNumbers(printout, 1), expected);
    EXPECT_FALSE(Has(Texts(printout.PageItems(1)), "Alarm levels setup"));
}

TEST(TablePrintLayout, TheAlarmBlockGrowsAndATinyPageStillPrintsARow)
{
    CTablePrintout printout = FakePage(99);
    printout.AlarmLines.assign(12, "line");
    printout.Layout(6, 13, 600, 818);
    // 2 C_h + 1 + 12 (R - 1) = 195 > 7 R: the first page loses what the lines need.
    EXPECT_EQ(printout.AlarmBlockHeight, 195);
    EXPECT_EQ(printout.FirstPageRows, (printout.RowsHeight - 195) / 15);
    int lastLine = 0;
    int firstRowTop = 0;
    for (const PrintedItem& item : printout.PageItems(1)) {
        if (!item.IsLine && item.Text == "line")
            lastLine = item.Rect.bottom();
        if (!item.IsLine && item.Text == "0" && firstRowTop == 0)
            firstRowTop = item.Rect.top();
    }
    EXPECT_LT(lastLine, firstRowTop);

    // A page with no room for a row: one row a page, and the job ends.
    printout.AlarmLines.clear();
    printout.Layout(6, 13, 600, 100);
    EXPECT_EQ(printout.FirstPageRows, 1);
    EXPECT_EQ(printout.PageRows, 1);
    EXPECT_EQ(printout.PageCount(), 100);
}

class TablePrint : public TableViewTest {};

TEST_F(TablePrint, TitleAlarmLinesAndSampleTexts)
{
    Doc->Settings.TemperatureDecimals = 1;
    CDataTreeBranch* temperature =
        MakePlot("Fridge", "Temperature", 1, {5.0f, 31.5f, 1.0f, 4.0f}, CPreciseTime(2008, 7, 4, 10, 0, 0), 60, "C",
                 {0.0f, 1.0f, 2.0f, 4.0f});
    temperature->LowAlarm = 2.0f;
    temperature->HighAlarm = 8.0f;
    temperature->Comment = "Box";
    temperature->SerialNumber = 123;
    CDataTreeBranch* contact = MakePlot("Fridge", "Door", 5, {0.0f, 1.0f, 1.0f, 0.0f, 0.0f});
    contact->HighAlarm = 1.0f;
    contact->LowAlarm = 5.0f;
    CDataTreeBranch* dew = MakePlot("Fridge", "Dew Point", 200, {50.0f, 50.0f, 50.0f});
    dew->DewPointSource = 1;
    dew->HighAlarm = 0.0f;
    Show(temperature);
    Show(contact);
    Show(dew);

    const CTablePrintout printout = View->MakePrintout("Corvanta report", 0, 0, TRUE);
    EXPECT_EQ(printout.Title, "Corvanta report          Comment: Box         S/N: 123");
    EXPECT_EQ(printout.FirstRow, 0);
    EXPECT_EQ(printout.LastRow, 4);
    const std::string open = Doc->Settings.SensorTypes[5].OpenText;
    const std::string close = Doc->Settings.SensorTypes[5].CloseText;
    const std::vector<std::string> lines = {"Alarm levels setup",
                                            "Temperature(C) : Low = 2.00   High = 8.00",
                                            "Door : Alarm level = " + close};
    EXPECT_EQ(printout.AlarmLines, lines);   // no line for the dew point

    // Texts and colours: alarms red or blue and framed, never for the dew point.
    COLORREF colour = 0;
    EXPECT_EQ(View->PrintedSampleText(*temperature, 31.5f, colour), "31.5");
    EXPECT_EQ(colour, SAMPLE_COLOR_RED);
    EXPECT_EQ(View->PrintedSampleText(*temperature, 5.0f, colour), "5");
    EXPECT_EQ(colour, SAMPLE_COLOR_BLACK);
    EXPECT_EQ(View->PrintedSampleText(*dew, 50.0f, colour), "50");
    EXPECT_EQ(colour, SAMPLE_COLOR_BLACK);
    EXPECT_EQ(View->PrintedSampleText(*contact, 1.0f, colour), close);
    EXPECT_EQ(colour, SAMPLE_COLOR_RED);

    CTablePrintout laidOut = printout;
    laidOut.Layout(6, 13, 600, 818);
    const std::vector<std::string> page = Texts(laidOut.PageItems(1));
    EXPECT_TRUE(Has(page, "> 31.5 <"));
    EXPECT_TRUE(Has(page, "> 1 <"));
    EXPECT_TRUE(Has(page, "> " + close + " <"));
    EXPECT_TRUE(Has(page, open));
    EXPECT_TRUE(Has(page, "Temperature (\xC2\xB0" "C)"));
    EXPECT_TRUE(Has(page, "Page 1 of 1"));
    // Row 3 has no temperature sample: its cell is left out, its grid lines are not.
    const std::vector<PrintedItem> items = laidOut.PageItems(1);
    int rowTop = -1;
    for (const PrintedItem& item : items)
        if (!item.IsLine && item.Text == "3" && item.Rect.left() == 0)
            rowTop = item.Rect.top();
    ASSERT_GT(rowTop, 0);
    int texts = 0;
    for (const PrintedItem& item : items)
        texts += !item.IsLine && item.Rect.top() == rowTop ? 1 : 0;
    EXPECT_EQ(texts, 3);   // row number, time and the door; no temperature, no dew point there
    const int bottom = rowTop + laidOut.RowHeight - 1;
    int right = 0;
    for (const int width : laidOut.ColumnWidths) {
        right += width;
        const bool edge = std::any_of(items.begin(), items.end(), [&](const PrintedItem& item) {
            return item.IsLine && item.Rect.top() == bottom && item.Rect.bottom() == bottom &&
                   item.Rect.right() == right - 1;
        });
        EXPECT_TRUE(edge) << right;
    }

    // The printed columns hold their framed texts.
    const QFontMetricsF metrics(View->PrintFont());
    EXPECT_GE(printout.ColumnWidths[2], metrics.horizontalAdvance("> 31.5 <"));

    // A range is brought into the table's rows.
    const CTablePrintout range = View->MakePrintout("Corvanta report", -5, 2000, FALSE);
    EXPECT_EQ(range.FirstRow, 0);
    EXPECT_EQ(range.LastRow, 4);
}

TEST_F(TablePrint, AlignedPlotsLeaveTheCommentOut)
{
    Doc->Settings.PlotSync = 1;
    CDataTreeBranch* a = MakePlot("A", "T", 1, {1.0f, 2.0f}, CPreciseTime(2008, 7, 4, 10, 0, 0), 60);
    CDataTreeBranch* b = MakePlot("B", "T", 1, {3.0f, 4.0f}, CPreciseTime(2008, 7, 4, 10, 1, 0), 60);
    a->Comment = "Box";
    Show(a);
    Show(b);
    ASSERT_TRUE(b->TimesOverride.has_value());
    const CTablePrintout printout = View->MakePrintout("Corvanta report", 0, 0, TRUE);
    EXPECT_TRUE(printout.Aligned);
    EXPECT_EQ(printout.Title, "Corvanta report");
    EXPECT_EQ(printout.LastRow, 2);
}

TEST_F(TablePrint, PrintsEveryPageOntoAPdfFile)
{
    std::vector<float> values(300, 4.0f);
    Show(MakePlot("Fridge", "Temperature", 1, values));

    QTemporaryDir folder;
    const QString path = folder.filePath("table.pdf");
    QPdfWriter writer(path);
    writer.setResolution(300);
    ASSERT_TRUE(View->PrintPages(writer, "Corvanta report", 0, 0, TRUE));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString pdf = QString::fromLatin1(file.readAll());
    const qsizetype pages = pdf.count(QRegularExpression("/Type\\s*/Page[^s]"));
    EXPECT_GT(pages, 1);
    EXPECT_TRUE(pdf.contains(QString("/Count %1").arg(pages)));

    // The columns were fitted to their cells, and stay so on screen.
    const QFontMetrics metrics(Grid().font());
    EXPECT_EQ(Grid().GetColumnWidth(0), metrics.horizontalAdvance("299") + 2 * GRID_CELL_MARGIN);
}

TEST_F(TablePrint, ARefusedJobIsReported)
{
    Show(MakePlot("Fridge", "Temperature", 1, {4.0f, 5.0f}));
    QTemporaryDir folder;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath("no such folder/table.pdf"));
    EXPECT_FALSE(View->PrintPages(printer, "Corvanta report", 0, 0, TRUE));

    CModalHandlerScope accept([](QDialog&) { return static_cast<int>(QDialog::Accepted); });
    View->Print("Corvanta report", 0, 0, TRUE, printer);
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{"Printing failed."});
}
