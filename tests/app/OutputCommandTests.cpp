// The document's output commands in the running program: File > Print through "Print
// options" and the print dialog to a PDF file (table and graph), Export Graph to Excel,
// Copy Graph, the report checks, and the rights check of the close.
#include "DataFixture.h"

#include "app/CommandIds.h"
#include "platform/qt/ModalRunner.h"
#include "reports/PrintSelectionDialog.h"
#include "table/TableFrame.h"
#include "users/Privileges.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolBar>

#include <fstream>
#include <sstream>

namespace {

// Each test in the fixture starts the program, puts a recording with made-up channels on show
// where it needs one, and sends a command id to the document's OnCommand, the path a menu click
// would take. Dialogs that open on the way are answered by a CModalHandlerScope, which must be
// alive while the command runs. Messages and file paths go through the scripted Prompts, so a test
// queues its answers before the command and compares the messages after it. The last test needs no
// program and calls the rights check directly.
const CPreciseTime JULY_4(2008, 7, 4, 9, 30, 0);

// Every sample is 4.0, so tests vary just the name, the sensor type and the number of samples.
PlotSpec Channel(const std::string& name, WORD type, int samples = 10)
{
    PlotSpec channel;
    channel.Name = name;
    channel.SensorType = type;
    channel.Values = std::vector<float>(static_cast<std::size_t>(samples), 4.0f);
    return channel;
}

class OutputCommands : public DataProgram {
protected:
    void SetUp() override
    {
        DataProgram::SetUp();
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against a
        // program that did not start.
        ASSERT_TRUE(Start());
    }

    // Hides the base method of the same name, hence the qualified call inside. The fixed 123 comes
    // back in the S/N row the export test expects.
    CDataTreeBranch* ShowRecording(const std::vector<PlotSpec>& channels)
    {
        return DataProgram::ShowRecording("Fridge", JULY_4, 60, channels, 123);
    }

    // Runs File > Print choosing the table or the graph, the print dialog accepted with the
    // program's printer writing to a PDF file; the dialogs that were shown.
    std::vector<std::string> PrintToPdf(bool table, const QString& path)
    {
        QPrinter& printer = App->GetPrinter();
        // Format and file name are set before the command, because the handler accepts the print
        // dialog without touching its settings.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        std::vector<std::string> shown;
        CModalHandlerScope handler([&](QDialog& dialog) {
            shown.push_back(dialog.objectName().toStdString());
            // The cast tells the two dialogs apart: the options dialog is worked through its own
            // buttons and hands back the result they left, while any other dialog is simply
            // accepted.
            if (auto* options = qobject_cast<CPrintSelectionDialog*>(&dialog)) {
                (table ? options->TableButton : options->GraphButton)->click();
                options->PrintButton->click();
                return options->result();
            }
            return static_cast<int>(QDialog::Accepted);
        });
        Doc().OnCommand(ID_FILE_PRINT);
        return shown;
    }

    // Reads the number after the first "/Count " in the raw PDF bytes. That key is 7 characters
    // long, so for "/Count 12" the loop starts at the 1 and builds 1, then 1 * 10 + 2 = 12. A file
    // that can't be opened or lacks the key gives 0.
    static int PdfPages(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray pdf = file.readAll();
        int at = pdf.indexOf("/Count ");
        if (at < 0)
            return 0;
        at += 7;
        int pages = 0;
        while (at < pdf.size() && pdf[at] >= '0' && pdf[at] <= '9')
            pages = pages * 10 + (pdf[at++] - '0');
        return pages;
    }
};

}  // namespace

TEST_F(OutputCommands, PrintExportAndCopyAreLiveCommandsAndAskForData)
{
    for (UINT id : {ID_FILE_PRINT, ID_TOOLBAR_PRINT, ID_GRAPH_EXPORT_TO_EXCEL, ID_TOOLBAR_EXPORT, ID_GRAPH_COPY}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(CMainFrame::IsNotYetAvailable(id));
    }
    // The counter-check: the function does return true for some command, so the loop above proves
    // something.
    EXPECT_TRUE(CMainFrame::IsNotYetAvailable(ID_FILE_LOG_OFF));

    Doc().OnCommand(ID_FILE_PRINT);
    Doc().OnCommand(ID_GRAPH_EXPORT_TO_EXCEL);
    EXPECT_EQ(Prompts.Messages(), (std::vector<std::string>{"No data available", "No data available"}));
}

TEST_F(OutputCommands, FilePrintPrintsTheTableAndTheGraphToPdf)
{
    ShowRecording({Channel("Temperature", 1, 200), Channel("Humidity", 2, 200)});
    QTemporaryDir folder;

    const QString table = folder.filePath("table.pdf");
    EXPECT_EQ(PrintToPdf(true, table), (std::vector<std::string>{"168", "PrintDialog"}));
    // 200 samples must spill over to a second table page, while the graph below fits on one.
    EXPECT_GE(PdfPages(table), 2);

    const QString graph = folder.filePath("graph.pdf");
    EXPECT_EQ(PrintToPdf(false, graph), (std::vector<std::string>{"168", "PrintDialog"}));
    EXPECT_EQ(PdfPages(graph), 1);
    EXPECT_TRUE(Prompts.Messages().empty());

    // Cancel in "Print options" prints nothing.
    std::vector<std::string> shown;
    CModalHandlerScope cancel([&](QDialog& dialog) {
        shown.push_back(dialog.objectName().toStdString());
        // Every dialog gets IDCANCEL, so a print dialog opening after the cancel would show up as
        // a second name.
        return static_cast<int>(IDCANCEL);
    });
    Doc().OnCommand(ID_FILE_PRINT);
    EXPECT_EQ(shown, std::vector<std::string>{"168"});
}

TEST_F(OutputCommands, ExportWritesTheChosenFileAndOpensIt)
{
    ShowRecording({Channel("Temperature", 1, 3)});
    Doc().ExportListSeparator = ";";
    Doc().ExportDecimalPoint = ",";
    const std::string path = Doc().Settings.DataFolder + "Fridge.csv";
    Prompts.PathAnswers.push_back(path);
    Doc().OnCommand(ID_TOOLBAR_EXPORT);
    EXPECT_EQ(Desktop.Opened, std::vector<std::string>{path});
    // Binary mode keeps the "\r\n" line ends that the comparisons below look for.
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    // 3 bytes of UTF-8 byte order mark plus the 15 characters of ";S/N:;123;123\r\n".
    EXPECT_EQ(text.str().substr(0, 3 + 15), "\xEF\xBB\xBF;S/N:;123;123\r\n");
    EXPECT_NE(text.str().find("\r\nDate(dd-mmm-yy);Time (hh:mm:ss);Temperature(C);Alarm\r\n"), std::string::npos);
}

TEST_F(OutputCommands, CopyGraphReachesTheClipboard)
{
    ShowRecording({Channel("Temperature", 1)});
    // Cleared first, so that the formats found below can only come from this command.
    QGuiApplication::clipboard()->clear();
    Doc().OnCommand(ID_GRAPH_COPY);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat("image/svg+xml"));
    EXPECT_TRUE(data->hasImage());
}

TEST_F(OutputCommands, ReportChecksTakeUpToFivePlotsAndOpenNoDialog)
{
    // No report was signed: both signature records are empty, signed at tick 0.
    EXPECT_EQ(Doc().SignatureCount, 0);
    for (const SignatureInfo& signature : Doc().Signatures) {
        EXPECT_EQ(signature.GroupName, "");
        EXPECT_EQ(signature.UserName, "");
        EXPECT_TRUE(signature.SignTime.IsValid());
        EXPECT_EQ(signature.SignTime.Ticks, 0);
    }

    Doc().OnCommand(ID_REPORT_DATA_REPORT);
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{"There is not enough data in order to create the report."});

    std::vector<PlotSpec> five;
    for (int i = 0; i < 5; ++i)
        five.push_back(Channel("P" + std::to_string(i), 7));
    CDataTreeBranch* set = ShowRecording(five);
    int dialogs = 0;
    // The comma operator counts the dialog, then returns 0 as its result, so an unexpected dialog
    // closes instead of blocking the test.
    CModalHandlerScope count([&](QDialog&) { return ++dialogs, 0; });
    ASSERT_TRUE(Doc().PrepareReportDataSets());
    // One entry for the data set plus five for its plots: the set sits at index 0 and plot i at i
    // + 1.
    EXPECT_EQ(Doc().ReportDataSetCount, 6);
    EXPECT_EQ(Doc().ReportDataSets[0], set);
    const std::vector<CDataTreeBranch*> plots = PlotsOf(set);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Doc().ReportDataSets[i + 1], plots[static_cast<std::size_t>(i)]);
    Doc().OnCommand(ID_REPORT_LOGGER_REPORT);
    EXPECT_EQ(dialogs, 0);
    // Still the single message from the report tried without data.
    EXPECT_EQ(Prompts.Messages().size(), 1u);

    std::vector<PlotSpec> six = five;
    six.push_back(Channel("P5", 7));
    ShowRecording(six);
    // Resets the 6 left by the successful call, so the 0 checked below shows that the refused call
    // added nothing.
    Doc().ReportDataSetCount = 0;
    EXPECT_FALSE(Doc().PrepareReportDataSets());
    EXPECT_EQ(Doc().ReportDataSetCount, 0);
    EXPECT_EQ(Prompts.Messages().size(), 1u);  // refused without a message
}

TEST_F(OutputCommands, TheTableHasItsOwnFrameWithABottomToolBar)
{
    auto* frame = qobject_cast<CTableFrame*>(Table().parentWidget());
    ASSERT_NE(frame, nullptr);
    QToolBar* bar = frame->findChild<QToolBar*>("148");
    ASSERT_NE(bar, nullptr);
    QAction* button = bar->findChild<QAction*>("3887");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled());
    frame->resize(300, 400);
    // Lets the pending layout work of the resize run before the geometry is read.
    QCoreApplication::processEvents();
    EXPECT_GT(bar->geometry().top(), Table().geometry().bottom());
    // QRect::bottom() is top + height - 1, so in a frame 400 high the bar's last row is 399.
    EXPECT_EQ(bar->geometry().bottom(), frame->height() - 1);
    // The document still finds the frame to place it.
    Doc().MoveTableFrame(10, 20, 250, 300);
    EXPECT_EQ(frame->geometry(), QRect(10, 20, 250, 300));
}

TEST(Privileges, EveryRightIsGrantedWithoutUserAccounts)
{
    // Runs all 3 * 4 * 2 = 24 combinations, among them position 99, far beyond the seven
    // characters of the longer strings.
    for (const std::string privileges : {"", "0000000", "1111111"})
        for (const int position : {PRIVILEGE_EXIT, PRIVILEGE_SAVE, 0, 99})
            for (const int flag : {0, 1})
                EXPECT_TRUE(CheckPrivilege(privileges, position, flag));
}
