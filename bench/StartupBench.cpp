// Start-up to an idle main window: the program against a Qt hello-world (a main window with
// one label), both measured the same way: a new process of this executable is started, and
// the time from just before its start to the first turn of its event loop with nothing left
// to do (a zero-time timer) is what it reports. The program starts on a program folder that
// an earlier start filled, so its settings are unchanged; the counter settings_rewritten
// counts the starts after which Settings.cvg was another file or had a new modification time.
//
// The windows are shown on QT_QPA_PLATFORM (offscreen unless it is set).
#include "app/CorvantaApp.h"
#include "platform/qt/QtProgramServices.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr const char* START_VARIABLE = "CORVANTA_BENCH_START_NS";

std::int64_t NowNs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// In the started process: once the event loop is idle, the time since the start goes to
// standard output and the process ends at once (its shut-down is not measured).
void ReportWhenIdle()
{
    QTimer::singleShot(0, [] {
        const char* start = std::getenv(START_VARIABLE);
        const std::int64_t elapsed = NowNs() - (start ? std::strtoll(start, nullptr, 10) : 0);
        std::printf("%lld\n", static_cast<long long>(elapsed));
        std::fflush(stdout);
        std::_Exit(0);
    });
}

int RunProgram(int argc, char** argv)
{
    // As main() of the program does it.
    QApplication qtApp(argc, argv);
    CQtProgramServices services;
    CCorvantaApp app;
    if (!app.InitInstance({}))
        return 1;
    ReportWhenIdle();
    return QApplication::exec();
}

int RunHelloWorld(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel("Hello, world"));
    window.resize(800, 600);
    window.show();
    ReportWhenIdle();
    return QApplication::exec();
}

std::string ProgramFolder()
{
    static const std::string folder = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "corvanta-startup-XXXXXX").string();
        if (!::mkdtemp(tmpl.data()))
            std::abort();
        return tmpl;
    }();
    return folder;
}

// Starts this executable with the argument and returns the time it reports (ns), -1 on a
// failure.
std::int64_t TimeStart(const char* argument)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);

    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    char* childArgv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(argument), nullptr};
    ::setenv(START_VARIABLE, std::to_string(NowNs()).c_str(), 1);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, self.c_str(), &actions, nullptr, childArgv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    std::string out;
    char buffer[256];
    for (ssize_t n; spawned == 0 && (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        out.empty())
        return -1;
    return std::strtoll(out.c_str(), nullptr, 10);
}

void MeasureStarts(benchmark::State& state, const char* argument)
{
    for (auto _ : state) {
        const std::int64_t ns = TimeStart(argument);
        if (ns < 0) {
            state.SkipWithError("the started process failed");
            return;
        }
        state.SetIterationTime(static_cast<double>(ns) / 1e9);
    }
}

struct FileStamp {
    ino_t Inode = 0;
    timespec Modified{};
};

FileStamp StampOf(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return {st.st_ino, st.st_mtim};
}

void BM_StartupToIdleWindow(benchmark::State& state)
{
    const std::string settings = ProgramFolder() + "/Settings.cvg";
    TimeStart("--program");   // fills the program folder
    int rewritten = 0;
    for (auto _ : state) {
        const FileStamp before = StampOf(settings);
        const std::int64_t ns = TimeStart("--program");
        if (ns < 0) {
            state.SkipWithError("the program did not start");
            return;
        }
        state.SetIterationTime(static_cast<double>(ns) / 1e9);
        const FileStamp after = StampOf(settings);
        if (after.Inode != before.Inode || after.Modified.tv_sec != before.Modified.tv_sec ||
            after.Modified.tv_nsec != before.Modified.tv_nsec)
            ++rewritten;
    }
    state.counters["settings_rewritten"] = rewritten;
}

void BM_QtHelloWorldToIdle(benchmark::State& state)
{
    MeasureStarts(state, "--hello");
}

BENCHMARK(BM_StartupToIdleWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_QtHelloWorldToIdle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv)
{
    // A started process takes its program folder from the one that started it.
    if (argc > 1 && std::strcmp(argv[1], "--program") == 0)
        return RunProgram(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--hello") == 0)
        return RunHelloWorld(argc, argv);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("CORVANTA_HOME", ProgramFolder().c_str(), 1);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(ProgramFolder(), ec);
    return 0;
}
