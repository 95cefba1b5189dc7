// Printing a table of 100,000 rows (two plots) to a PDF file: the whole job, page by page.
// Only the page being printed is worked out, so the memory the run needs stays that of
// one page whatever the number of rows; the peak resident size before and after the first
// run shows it (the PDF writer's own buffers included).
#include "core/DataTree.h"
#include "table/TablePrint.h"
#include "table/TableView.h"

#include "QtBenchmarkMain.h"

#include <QApplication>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include <sys/resource.h>

namespace {

// Both benchmarks build the same Table, a shown view holding two plots, before their timed loops.
// The first times whole print jobs through the view, then lays out a separate printout to get the
// page count. The second lays out one printout beforehand and times only the collecting of each
// page's items.
constexpr int RowCount = 100000;

double PeakResidentMB()
{
    // Linux gives ru_maxrss in kilobytes. It is a high-water mark that never falls, so a later
    // reading shows only growth beyond the earlier peak.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct Table {
    // Declared before View, so it is destroyed after it: the view is handed branches that belong
    // to this list.
    CDataTreeList Data;
    std::unique_ptr<CTableView> View;

    Table()
    {
        Data.AddDataSet(1, "Cold room");
        for (int p = 0; p < 2; ++p) {
            std::vector<float> times(RowCount), values(RowCount);
            for (int i = 0; i < RowCount; ++i) {
                times[static_cast<std::size_t>(i)] = static_cast<float>(i);
                // One wave takes 1440 rows and swings between 1.5 and 8.5, so values pass both
                // alarm limits, 2 and 8. With p = 0, row 360 gives 5.0 + 3.5 = 8.5.
                values[static_cast<std::size_t>(i)] =
                    static_cast<float>(5.0 + 3.5 * std::sin(i * 2.0 * M_PI / 1440.0 + p));
            }
            // The degree sign and the "C" are separate literals because C is a hex digit and would
            // otherwise be read as part of the \xB0 escape.
            CDataTreeBranch* plot = Data.AddPlot(1, 10 + static_cast<DWORD>(p), std::move(times), std::move(values),
                                                 p == 0 ? "Temperature" : "Humidity", 60, p == 0 ? "\xC2\xB0" "C" : "%RH",
                                                 CPreciseTime(2008, 7, 4, 10, 0, 0), 0, 0xFF, 0.0f, 0.0f,
                                                 static_cast<WORD>(p + 1));
            plot->LowAlarm = 2.0f;
            plot->HighAlarm = 8.0f;
        }
        View = std::make_unique<CTableView>(nullptr);
        View->resize(800, 600);
        View->show();
        View->OnInitialUpdate();
        for (int p = 0; p < 2; ++p)
            View->AddDataSet(Data.GetAt(1 + p), TRUE);
        // Handles the events already queued by showing and filling the view, so they don't fall
        // into the timed loop.
        QApplication::processEvents();
    }
};

void BM_PrintTableOf100000RowsToPdf(benchmark::State& state)
{
    Table table;
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "corvanta-table-bench.pdf";
    const double before = PeakResidentMB();
    int pages = 0;
    for (auto _ : state) {
        // Each run makes its own writer on the same path, so setting it up counts in the time.
        QPdfWriter writer(QString::fromStdString(path.string()));
        writer.setResolution(600);
        if (!table.View->PrintPages(writer, "Corvanta report", 0, 0, TRUE))
            state.SkipWithError("print failed");
    }
    CTablePrintout printout = table.View->MakePrintout("Corvanta report", 0, 0, TRUE);
    {
        // This writer only supplies the page width and height for the layout; nothing is drawn on
        // it.
        QPdfWriter writer(QString::fromStdString(path.string()));
        writer.setResolution(600);
        const QFontMetricsF metrics(table.View->PrintFont());
        printout.Layout(static_cast<int>(metrics.horizontalAdvance("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ") / 52),
                        static_cast<int>(std::ceil(metrics.height())), writer.width(), writer.height());
        pages = printout.PageCount();
    }
    state.counters["pages"] = pages;
    state.counters["peak_MB_before"] = before;
    state.counters["peak_MB_after"] = PeakResidentMB();
    // The size has to be read before the file is removed below.
    state.counters["pdf_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    std::error_code ec;
    std::filesystem::remove(path, ec);
}
BENCHMARK(BM_PrintTableOf100000RowsToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

// The pages' contents alone, without drawing them: what the printout itself costs.
void BM_TablePagesOf100000RowsWorkedOut(benchmark::State& state)
{
    Table table;
    CTablePrintout printout = table.View->MakePrintout("Corvanta report", 0, 0, TRUE);
    // Fixed sizes in the order of the Layout call above: character width 6, line height 13, page
    // 4961 by 7016. The page split therefore doesn't depend on the font metrics or a writer.
    // Layout comes before the loop, which needs PageCount().
    printout.Layout(6, 13, 4961, 7016);
    std::size_t items = 0;
    for (auto _ : state)
        for (int page = 1; page <= printout.PageCount(); ++page)
            items += printout.PageItems(page).size();
    state.counters["pages"] = printout.PageCount();
    benchmark::DoNotOptimize(items);
}
BENCHMARK(BM_TablePagesOf100000RowsWorkedOut)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    // The QApplication made in there must exist before a benchmark builds its Table, since that
    // creates a widget.
    return RunQtBenchmarks(argc, argv);
}
