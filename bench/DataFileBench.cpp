// Writing and reading a project file of 8 plots x 52,000 samples (a full logger memory per
// channel), and for comparison copying the same bytes with cp.
#include "core/DataTree.h"
#include "platform/Files.h"
#include "storage/CorvantaFile.h"
#include "storage/DataSetSink.h"
#include "storage/Settings.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

constexpr int PLOTS = 8;
constexpr int SAMPLES = 52000;

struct BenchData {
    std::filesystem::path Folder;
    std::unique_ptr<CSettings> Settings;
    CDataTreeList Tree;
    std::unique_ptr<CDataTreeSink> Sink;
    std::string File;
    std::size_t FileSize = 0;

    BenchData()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "corvanta-bench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data()))
            std::abort();
        Folder = tmpl;
        ::setenv("CORVANTA_HOME", Folder.c_str(), 1);
        Settings = std::make_unique<CSettings>();
        Sink = std::make_unique<CDataTreeSink>(Tree);
        CDataTreeBranch* set = Sink->AddNewDataSet("Freezer");
        set->IntervalSeconds = 60;
        set->StartTime = CPreciseTime(2008, 3, 5);
        for (int p = 0; p < PLOTS; ++p) {
            FloatArray times(SAMPLES), values(SAMPLES);
            for (int i = 0; i < SAMPLES; ++i) {
                times[static_cast<std::size_t>(i)] = static_cast<float>(i);
                values[static_cast<std::size_t>(i)] = 20.0f + static_cast<float>((i * 7 + p) % 100) * 0.01f;
            }
            CDataTreeBranch* plot = Sink->AddDataSetToTree(set->Id, std::move(times), std::move(values),
                                                           "Plot " + std::to_string(p), 60, "C", set->StartTime,
                                                           0xFFFF, 0xFF, 1);
            plot->Gaps = {{100, 120}, {40000, 40010}};
        }
        File = (Folder / "bench.cvj").string();
        CCorvantaFile file(*Sink, *Settings);
        if (!file.Save(File, nullptr, TRUE, 0, "", 0))
            std::abort();
        FileSize = std::filesystem::file_size(File);
    }
    ~BenchData()
    {
        std::error_code ec;
        std::filesystem::remove_all(Folder, ec);
    }
};

BenchData& Data()
{
    static BenchData data;
    return data;
}

void BM_SaveProjectFile(benchmark::State& state)
{
    BenchData& d = Data();
    for (auto _ : state) {
        CCorvantaFile file(*d.Sink, *d.Settings);
        if (!file.Save(d.File, nullptr, TRUE, 0, "", 0))
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(d.FileSize));
    state.counters["file_bytes"] = static_cast<double>(d.FileSize);
}

void BM_SerializeProjectToMemory(benchmark::State& state)
{
    BenchData& d = Data();
    CCorvantaFile file(*d.Sink, *d.Settings);
    for (int i = 0; i < d.Tree.GetCount(); ++i)
        file.Branches.push_back(d.Tree.GetAt(i));
    for (auto _ : state)
        benchmark::DoNotOptimize(file.ToBytes());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(d.FileSize));
}

void BM_LoadProjectFile(benchmark::State& state)
{
    BenchData& d = Data();
    for (auto _ : state) {
        CDataTreeList tree;
        CDataTreeSink sink(tree);
        CCorvantaFile file(sink, *d.Settings);
        if (!file.Load(d.File, 0))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(tree.GetCount());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(d.FileSize));
}

void BM_CopyWithCp(benchmark::State& state)
{
    BenchData& d = Data();
    const std::string command = "cp '" + d.File + "' '" + (d.Folder / "copy.cvj").string() + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("cp failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(d.FileSize));
}

}  // namespace

BENCHMARK(BM_SaveProjectFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SerializeProjectToMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadProjectFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyWithCp)->Unit(benchmark::kMillisecond)->UseRealTime();
