// The text export of 8 plots x 52,000 samples and of one plot of 1,000,000 samples, against
// writing the same bytes at once: the export's own cost is the formatting of every row on
// top of the write. The figures per case: building the text alone, the whole export into
// its file (atomic replacement with its flush to disk), and the same bytes written with one
// buffered write, without and with the same flush, and through the same replacement.
#include "core/DataTree.h"
#include "platform/Files.h"
#include "storage/Settings.h"
#include "storage/TextExport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct ExportCase {
    CDataTreeList Tree;
    std::vector<const CDataTreeBranch*> Plots;
    TextExportOptions Options;
    std::string Bytes;
    std::filesystem::path Path;

    ExportCase(int plots, int samples, const char* name)
    {
        Tree.AddDataSet(1, "Cold room");
        for (int p = 0; p < plots; ++p) {
            std::vector<float> times(static_cast<std::size_t>(samples));
            std::vector<float> values(static_cast<std::size_t>(samples));
            for (int i = 0; i < samples; ++i) {
                times[static_cast<std::size_t>(i)] = static_cast<float>(i);
                values[static_cast<std::size_t>(i)] =
                    static_cast<float>(4.0 + p + 3.0 * std::sin(i * 2.0 * M_PI / 1440.0 + p));
            }
            CDataTreeBranch* plot =
                Tree.AddPlot(1, 10 + static_cast<DWORD>(p), std::move(times), std::move(values), "Temperature", 60,
                             "\xC2\xB0" "C", CPreciseTime(2008, 7, 4, 10, 0, 0), 0, 0xFF, 0.0f, 0.0f,
                             p % 2 == 0 ? 1 : 2);
            plot->SerialNumber = 123;
            plot->Comment = "Cold room";
            plot->LowAlarm = 2.0f;
            plot->HighAlarm = 8.0f;
            Plots.push_back(plot);
        }
        Options.Separator = ";";
        Options.DecimalPoint = ",";
        Options.DatePattern = "dd-mmm-yy";
        Bytes = BuildTextExport(Plots, Options);
        Path = std::filesystem::temp_directory_path() / (std::string("corvanta-export-bench-") + name + ".csv");
    }
    ~ExportCase()
    {
        std::error_code ec;
        std::filesystem::remove(Path, ec);
    }
};

ExportCase& Case(int which)
{
    static ExportCase eight(8, 52000, "8x52000");
    static ExportCase million(1, 1000000, "1x1000000");
    return which == 0 ? eight : million;
}

void Label(benchmark::State& state, const ExportCase& c)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(c.Bytes.size()));
    state.counters["file_MB"] = static_cast<double>(c.Bytes.size()) / 1e6;
}

void BM_ExportBuildText(benchmark::State& state)
{
    ExportCase& c = Case(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildTextExport(c.Plots, c.Options));
    Label(state, c);
}

void BM_ExportToFile(benchmark::State& state)
{
    ExportCase& c = Case(static_cast<int>(state.range(0)));
    for (auto _ : state)
        if (SaveTextExport(c.Plots, c.Options, c.Path.string()) != TextExportResult::Written)
            state.SkipWithError("export failed");
    Label(state, c);
}

void BM_SameBytesOneBufferedWrite(benchmark::State& state)
{
    ExportCase& c = Case(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::FILE* file = std::fopen(c.Path.c_str(), "wb");
        std::fwrite(c.Bytes.data(), 1, c.Bytes.size(), file);
        std::fclose(file);
    }
    Label(state, c);
}

void BM_SameBytesOneBufferedWriteFlushed(benchmark::State& state)
{
    ExportCase& c = Case(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::FILE* file = std::fopen(c.Path.c_str(), "wb");
        std::fwrite(c.Bytes.data(), 1, c.Bytes.size(), file);
        std::fflush(file);
        ::fsync(::fileno(file));
        std::fclose(file);
    }
    Label(state, c);
}

// The same bytes in one write through the replacement the export uses (a new file beside
// the old one, flushed to disk, renamed over it, the folder flushed).
void BM_SameBytesOneWriteReplaced(benchmark::State& state)
{
    ExportCase& c = Case(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<CFileReplacement> file = CFileReplacement::Begin(c.Path);
        if (!file || !file->Write(reinterpret_cast<const BYTE*>(c.Bytes.data()), c.Bytes.size()) || !file->Commit())
            state.SkipWithError("write failed");
    }
    Label(state, c);
}

// Argument 0: 8 plots x 52,000 samples; 1: one plot of 1,000,000.
BENCHMARK(BM_ExportBuildText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportToFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameBytesOneBufferedWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameBytesOneBufferedWriteFlushed)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameBytesOneWriteReplaced)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
