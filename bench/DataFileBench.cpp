// Saving and loading a project file of 20 data sets of 8 plots x 52,000 samples (a full
// logger memory per channel, 66.6 MB), each beside its reference measured in the same run:
//   save: the program's save (the archive streamed into the atomic replacement, with its
//         fsync) against one fwrite + fflush + fsync of the same bytes;
//   load: the program's load into a data tree against one plain read of the file into a
//         buffer of its size (both warm: the file is in the page cache), the buffer new
//         memory each time as the decoded arrays are, or memory the process already holds;
//         and, to tell the two apart, the first touch of new memory of the arrays' size.
// The load also reports its peak memory above what the process held before it, against the
// bytes of the decoded arrays (counters peak_MB, arrays_MB and peak_per_arrays).
//
// glibc moves its mmap threshold with the blocks freed before, so whether the arrays of a
// load land in new memory or in memory the process already held would depend on what ran
// before. The threshold is fixed here at its default, so every array is new memory; with
// CORVANTA_BENCH_HELD_MEMORY=1 freed memory is kept instead and reused (peak_MB is then 0).
#include "core/DataTree.h"
#include "platform/Files.h"
#include "storage/CorvantaFile.h"
#include "storage/DataSetSink.h"
#include "storage/Settings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace {

constexpr int DATA_SETS = 20;
constexpr int PLOTS = 8;
constexpr int SAMPLES = 52000;
constexpr double MB = 1024.0 * 1024.0;

[[maybe_unused]] const bool AllocatorFixed = [] {
    if (const char* held = std::getenv("CORVANTA_BENCH_HELD_MEMORY"); held && *held == '1') {
        ::mallopt(M_MMAP_THRESHOLD, 1 << 30);
        ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
    } else {
        ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    }
    return true;
}();

struct BenchData {
    std::filesystem::path Folder;
    std::unique_ptr<CSettings> Settings;
    CDataTreeList Tree;
    std::unique_ptr<CDataTreeSink> Sink;
    std::string File;
    std::size_t FileSize = 0;
    std::vector<BYTE> FileBytes;   // what the save writes, for the write reference
    std::size_t ArrayBytes = 0;    // of the times and values of every plot

    BenchData()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "corvanta-bench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data()))
            std::abort();
        Folder = tmpl;
        ::setenv("CORVANTA_HOME", Folder.c_str(), 1);
        Settings = std::make_unique<CSettings>();
        Sink = std::make_unique<CDataTreeSink>(Tree);
        for (int s = 0; s < DATA_SETS; ++s) {
            CDataTreeBranch* set = Sink->AddNewDataSet("Freezer " + std::to_string(s));
            set->IntervalSeconds = 60;
            set->StartTime = CPreciseTime(2008, 3, 5);
            for (int p = 0; p < PLOTS; ++p) {
                FloatArray times(SAMPLES), values(SAMPLES);
                for (int i = 0; i < SAMPLES; ++i) {
                    times[static_cast<std::size_t>(i)] = static_cast<float>(i);
                    values[static_cast<std::size_t>(i)] = 20.0f + static_cast<float>((i * 7 + p + s) % 100) * 0.01f;
                }
                CDataTreeBranch* plot = Sink->AddDataSetToTree(set->Id, std::move(times), std::move(values),
                                                               "Plot " + std::to_string(p), 60, "C", set->StartTime,
                                                               0xFFFF, 0xFF, 1);
                plot->Gaps = {{100, 120}, {40000, 40010}};
                ArrayBytes += 2 * SAMPLES * sizeof(float);
            }
        }
        File = (Folder / "bench.cvj").string();
        CCorvantaFile file(*Sink, *Settings);
        if (!file.Save(File, nullptr, TRUE, 0, "", 0))
            std::abort();
        FileSize = std::filesystem::file_size(File);
        FileBytes = *ReadWholeFile(File);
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

void SetBytes(benchmark::State& state, std::size_t bytes)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
    state.counters["file_MB"] = static_cast<double>(bytes) / MB;
}

// The peak resident size (VmHWM) can be set back to the present one.
long StatusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::strtol(line.c_str() + key.size(), nullptr, 10);
    }
    return -1;
}

bool ResetPeakMemory()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear.flush());
}

// ---------------------------------------------------------------------------- save

void BM_SaveProjectFile(benchmark::State& state)
{
    BenchData& d = Data();
    for (auto _ : state) {
        CCorvantaFile file(*d.Sink, *d.Settings);
        if (!file.Save(d.File, nullptr, TRUE, 0, "", 0))
            state.SkipWithError("save failed");
    }
    SetBytes(state, d.FileSize);
}

void BM_SaveReferenceFwriteFsync(benchmark::State& state)
{
    BenchData& d = Data();
    const std::string path = (d.Folder / "reference.cvj").string();
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(d.FileBytes.data(), 1, d.FileBytes.size(), f) != d.FileBytes.size() ||
            std::fflush(f) != 0 || ::fsync(::fileno(f)) != 0)
            state.SkipWithError("write failed");
        if (f)
            std::fclose(f);
    }
    SetBytes(state, d.FileSize);
}

// ---------------------------------------------------------------------------- load

void BM_LoadProjectFile(benchmark::State& state)
{
    BenchData& d = Data();
    double peakMB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool peakKnown = ResetPeakMemory();
        const long before = StatusKilobytes("VmRSS");
        state.ResumeTiming();
        {
            CDataTreeList tree;
            CDataTreeSink sink(tree);
            CCorvantaFile file(sink, *d.Settings);
            if (!file.Load(d.File, 0))
                state.SkipWithError("load failed");
            benchmark::DoNotOptimize(tree.GetCount());
            state.PauseTiming();
            if (peakKnown)
                peakMB = std::max(peakMB, static_cast<double>(StatusKilobytes("VmHWM") - before) / 1024.0);
        }
        state.ResumeTiming();
    }
    SetBytes(state, d.FileSize);
    state.counters["arrays_MB"] = static_cast<double>(d.ArrayBytes) / MB;
    state.counters["peak_MB"] = peakMB;
    state.counters["peak_per_arrays"] = peakMB / (static_cast<double>(d.ArrayBytes) / MB);
}

// One read of the whole file into a buffer of its size.
bool ReadInto(const std::string& path, BYTE* buffer, std::size_t size)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buffer + done, size - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return done == size;
}

// Into new memory each time, as the arrays of a load are new memory.
void BM_LoadReferencePlainRead(benchmark::State& state)
{
    BenchData& d = Data();
    for (auto _ : state) {
        std::unique_ptr<BYTE[]> buffer(new BYTE[d.FileSize]);
        if (!ReadInto(d.File, buffer.get(), d.FileSize))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(buffer.get());
        benchmark::ClobberMemory();
    }
    SetBytes(state, d.FileSize);
}

// Into one buffer the process already holds (touched before): the kernel's copy alone.
void BM_LoadReferencePlainReadIntoHeldMemory(benchmark::State& state)
{
    BenchData& d = Data();
    std::vector<BYTE> buffer(d.FileSize);
    for (auto _ : state) {
        if (!ReadInto(d.File, buffer.data(), d.FileSize))
            state.SkipWithError("read failed");
        benchmark::ClobberMemory();
    }
    SetBytes(state, d.FileSize);
}

// What the first touch of new memory for arrays of the decoded size costs, with nothing
// read: the part of a load that no way of reading the file takes away.
void BM_FirstTouchOfTheArraysMemory(benchmark::State& state)
{
    BenchData& d = Data();
    for (auto _ : state) {
        std::vector<FloatArray> arrays;
        arrays.reserve(2 * DATA_SETS * PLOTS);
        for (int i = 0; i < 2 * DATA_SETS * PLOTS; ++i)
            arrays.emplace_back(SAMPLES);
        benchmark::DoNotOptimize(arrays.data());
        benchmark::ClobberMemory();
        state.PauseTiming();
        arrays.clear();
        state.ResumeTiming();
    }
    SetBytes(state, d.ArrayBytes);
}

}  // namespace

BENCHMARK(BM_SaveProjectFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveReferenceFwriteFsync)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadProjectFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadReferencePlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadReferencePlainReadIntoHeldMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstTouchOfTheArraysMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
