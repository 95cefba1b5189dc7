#include "sim/FeedEngine.h"

#include "platform/Files.h"
#include "sim/EngineInternals.h"
#include "sim/QuickSettings.h"
#include "storage/SensorCalibration.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace {

std::optional<std::vector<BYTE>>& PristineCalibration()
{
    static std::optional<std::vector<BYTE>> bytes;
    return bytes;
}

// What an earlier run left in the program folder and a later one would read: the
// calibration records of the loggers it met, the cradle logs. The calibration store goes
// back to the bytes the first engine of the process left; it is written only when a run
// added records to it (nothing a line can send changes a record in place).
void ClearRunLeftovers()
{
    const std::filesystem::path calibration = FeedFolder() / CSensorCalibration::FILE_NAME;
    std::error_code ec;
    const std::optional<std::vector<BYTE>>& pristine = PristineCalibration();
    if (!pristine) {
        std::filesystem::remove(calibration, ec);
    } else if (std::filesystem::file_size(calibration, ec) != pristine->size() || ec) {
        std::ofstream out(calibration, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(pristine->data()), static_cast<std::streamsize>(pristine->size()));
    }
    const std::filesystem::path logs = FeedFolder() / "Corvanta Log Files";
    if (std::filesystem::exists(logs, ec))
        std::filesystem::remove_all(logs, ec);
}

}  // namespace

const CSettings& FeedSettings()
{
    static const std::unique_ptr<CSettings> settings = [] {
        CFeedFolderScope folder;
        auto made = MakeQuickSettings();
        made->ComPort = CFeedEngine::Com;
        return made;
    }();
    return *settings;
}

const std::filesystem::path& FeedFolder()
{
    static const std::filesystem::path folder = [] {
        std::error_code ec;
        // Writes there cost no disk flushes.
        std::filesystem::path base = "/dev/shm";
        if (!std::filesystem::is_directory(base, ec) || ::access(base.c_str(), W_OK) != 0)
            base = std::filesystem::temp_directory_path();
        // Folders of runs that ended without their exit handler (a crash the fuzzer
        // reported, a killed run) go first.
        const std::string prefix = "corvanta-feed-";
        for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) != 0)
                continue;
            const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
            if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                std::filesystem::remove_all(entry.path(), ec);
        }
        std::filesystem::path made = base / (prefix + std::to_string(::getpid()));
        std::filesystem::create_directories(made, ec);
        return made;
    }();
    // Registered after the path is made, so it runs while the path still lives.
    static const bool removedAtExit = std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(FeedFolder(), ec);
    }) == 0;
    (void)removedAtExit;
    return folder;
}

bool SealPacketAt(std::vector<BYTE>& bytes, std::size_t at, std::size_t length, unsigned preset)
{
    if (length == 0 || at + length > bytes.size())
        return false;
    unsigned sum = preset;
    for (std::size_t k = at; k + 1 < at + length; ++k)
        sum += bytes[k];
    bytes[at + length - 1] = static_cast<BYTE>(sum & 0xFF);
    return true;
}

void SealPackets(std::vector<BYTE>& bytes, const std::vector<FeedPacketForm>& forms, std::size_t from)
{
    for (std::size_t i = from; i < bytes.size(); ++i) {
        for (const FeedPacketForm& f : forms) {
            const std::size_t start = i + f.Header.size();
            if (start > bytes.size() ||
                !std::equal(f.Header.begin(), f.Header.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i)) ||
                !SealPacketAt(bytes, start, f.Length, f.Preset))
                continue;
            i = start + f.Length - 1;
            break;
        }
    }
}

CFeedFolderScope::CFeedFolderScope()
{
    if (const char* old = std::getenv("CORVANTA_HOME"))
        Old = old;
    ::setenv("CORVANTA_HOME", FeedFolder().c_str(), 1);
}

CFeedFolderScope::~CFeedFolderScope()
{
    if (Old)
        ::setenv("CORVANTA_HOME", Old->c_str(), 1);
    else
        ::unsetenv("CORVANTA_HOME");
}

CFeedEngine::CFeedEngine() : Settings(FeedSettings())
{
    Clock.Install();
    Serial.Install();
    Serial.SetPresent(Com, true);
    ClearRunLeftovers();
    Engine = std::make_unique<CTarsenix>();
    if (!PristineCalibration())
        PristineCalibration() = ReadWholeFile(FeedFolder() / CSensorCalibration::FILE_NAME);
    Engine->SetSettings(&Settings);
    Engine->SetNotifyWnd(&View);
}

CFeedEngine::~CFeedEngine()
{
    Engine.reset();
}

bool CFeedEngine::OpenLine()
{
    CSerialPort& port = CEngineInternals::Port(*Engine);
    if (!port.Open(port.Baud, SERIAL_DATA_BITS, SERIAL_NO_PARITY, SERIAL_ONE_STOP_BIT,
                   SERIAL_ACCESS_READ | SERIAL_ACCESS_WRITE))
        return false;
    CEngineInternals::Detection(*Engine).SetCurrentPort(Com);
    CEngineInternals::Records(*Engine).Found().Connected = 1;
    return Engine->ArmTimer(TIMER_SERIAL_POLL) != FALSE;
}

void CFeedEngine::ReceiveInPieces(const std::vector<BYTE>& bytes, std::size_t smallest)
{
    std::size_t at = 0;
    for (std::size_t piece = 0; at < bytes.size(); ++piece) {
        // The piece's number takes part, so that a run of equal bytes is not cut into
        // pieces of one size.
        const std::size_t size = smallest + (bytes[at] + 37 * piece) % 97;
        const std::size_t take = std::min(size, bytes.size() - at);
        Serial.Inject(Com, std::vector<BYTE>(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                             bytes.begin() + static_cast<std::ptrdiff_t>(at + take)));
        at += take;
        Clock.Advance(20);
    }
}

void CFeedEngine::Receive(const std::vector<BYTE>& bytes)
{
    Serial.Inject(Com, bytes);
    Clock.Advance(20);
}
