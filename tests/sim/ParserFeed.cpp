#include "sim/ParserFeed.h"

#include "logger/CommView.h"
#include "logger/Tarsenix.h"
#include "platform/Prompts.h"
#include "platform/VirtualClock.h"
#include "sim/SimSerial.h"
#include "storage/PasswordHash.h"
#include "storage/Settings.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Com = 7;

// One program folder for the whole run, so the settings never touch the user's.
void EnsureProgramFolder()
{
    static bool done = false;
    if (done)
        return;
    const auto folder = std::filesystem::temp_directory_path() / ("corvanta-feed-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    setenv("CORVANTA_HOME", folder.c_str(), 1);
    done = true;
}

}  // namespace

void FeedParser(const BYTE* data, std::size_t size)
{
    if (size == 0)
        return;
    EnsureProgramFolder();
    CVirtualClock clock;
    clock.Install();
    CSimSerialFactory serial;
    serial.Install();
    serial.SetPresent(Com, true);
    CScriptedPrompts prompts;
    CPromptsScope promptsScope(&prompts);

    CSettings settings;
    settings.ComPort = Com;
    // A cheap hash, so that the save on every open costs nothing.
    settings.CalibrationPassword =
        HashPassword(CSettings::DEFAULT_CALIBRATION_PASSWORD, std::vector<BYTE>(8, 0x5A), 1);
    auto engine = std::make_unique<CTarsenix>();
    engine->Settings = &settings;
    engine->SerialPort.Settings = &settings;
    CCommView view;
    engine->SetNotifyWnd(&view);

    const BYTE mode = data[0];
    engine->TarsenixFound = (mode & 1) ? 1 : 0;
    engine->WirelessUnitFound = (mode & 32) ? 1 : 0;
    engine->CradleFound = (mode & 2) ? 1 : 0;
    engine->BrisolaneFound = (mode & 4) ? 1 : 0;
    engine->ReceiverFound = (mode & 8) ? 1 : 0;
    engine->LoggerStatus.FirmwareVersion = (mode & 16) ? 10.0 : 5.0;

    if (!engine->SerialPort.SetOpen(TRUE))
        return;
    engine->CurrentPort = Com;
    engine->ArmTimer(TIMER_SERIAL_POLL);

    // Chunk sizes come from the data too, so frames are split at every place.
    std::size_t pos = 1;
    while (pos < size) {
        const std::size_t chunk = 1 + (data[pos] % 97);
        const std::size_t take = std::min(chunk, size - pos);
        serial.Inject(Com, std::vector<BYTE>(data + pos, data + pos + take));
        pos += take;
        clock.Advance(20);
    }
    clock.Advance(100);
}
