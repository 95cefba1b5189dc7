// Scrolling the table of 8 plots x 52,000 samples from the top to the bottom page by page,
// each page painted as the window would be. The time per page is what the user waits for
// on Page Down; the rows the grid asks for stay one page (plus the row cut by the
// window's bottom edge) however long the table is.
#include "core/DataTree.h"
#include "table/TableView.h"
#include "table/grid/GridCtrl.h"
#include "table/grid/GridModel.h"

#include "QtBenchmarkMain.h"

#include <QApplication>
#include <QIdentityProxyModel>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

namespace {

constexpr int PlotCount = 8;
constexpr int SampleCount = 52000;

class CountingModel : public QIdentityProxyModel {
public:
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (index.row() > MaxRow)
            MaxRow = index.row();
        return QIdentityProxyModel::data(index, role);
    }
    mutable int MaxRow = -1;
};

struct Table {
    CDataTreeList Data;
    CountingModel Counting;               // outlives the view that shows it
    std::unique_ptr<CTableView> View;

    Table()
    {
        Data.AddDataSet(1, "Cold room");
        for (int p = 0; p < PlotCount; ++p) {
            std::vector<float> times(SampleCount), values(SampleCount);
            for (int i = 0; i < SampleCount; ++i) {
                times[i] = static_cast<float>(i);
                values[i] = static_cast<float>(4.0 + p + 3.0 * std::sin(i * 2.0 * M_PI / 1440.0 + p));
            }
            CDataTreeBranch* plot = Data.AddPlot(1, 10 + p, std::move(times), std::move(values), "Temperature", 60,
                                                 "°C", CPreciseTime(2008, 7, 4, 10, 0, 0), 0, 0xFF, 0.0f, 0.0f, 1);
            plot->LowAlarm = 2.0f;
            plot->HighAlarm = 8.0f;
        }
        View = std::make_unique<CTableView>(nullptr);
        View->resize(1000, 700);
        View->show();
        View->OnInitialUpdate();
        QApplication::processEvents();
        Counting.setSourceModel(View->Grid->GridModel());
        View->Grid->setModel(&Counting);
        for (int p = 0; p < PlotCount; ++p)
            View->AddDataSet(Data.GetAt(1 + p), TRUE);
        View->resize(1000, 701);  // sets the rows per page from the window
        QApplication::processEvents();
        View->FillVisibleRows(0);
    }

    // One Page Down through the grid's report, then the paint of the new page.
    void PageDown()
    {
        View->Grid->OnVScroll(GRID_SCROLL_PAGE_DOWN);
        View->Grid->viewport()->repaint();
    }
    bool AtEnd() const
    {
        const CGridCtrl& grid = *View->Grid;
        return grid.TopRow >= grid.TotalRows - grid.RowsPerPage + 1;
    }
};

void BM_TableScrollTopToBottom(benchmark::State& state)
{
    Table table;
    long pages = 0;
    for (auto _ : state) {
        table.View->FillVisibleRows(0);
        pages = 0;
        while (!table.AtEnd()) {
            table.PageDown();
            ++pages;
        }
    }
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["rows_per_page"] = table.View->Grid->RowsPerPage;
    state.counters["max_grid_row_asked"] = table.Counting.MaxRow;
    // Seconds per page.
    state.counters["per_page"] =
        benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_TableScrollTopToBottom)->Unit(benchmark::kMillisecond);

void BM_TablePageDown(benchmark::State& state)
{
    Table table;
    for (auto _ : state) {
        if (table.AtEnd())
            table.View->FillVisibleRows(0);
        table.PageDown();
    }
    state.counters["max_grid_row_asked"] = table.Counting.MaxRow;
}
BENCHMARK(BM_TablePageDown)->Unit(benchmark::kMicrosecond);

// The table's own share of a page: the report, the clamp and the refill, without the paint.
void BM_TablePageDownWithoutPaint(benchmark::State& state)
{
    Table table;
    for (auto _ : state) {
        if (table.AtEnd())
            table.View->FillVisibleRows(0);
        table.View->Grid->OnVScroll(GRID_SCROLL_PAGE_DOWN);
    }
}
BENCHMARK(BM_TablePageDownWithoutPaint)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv);
}
