#pragma once
// The program's folder: settings, calibration and sensor files live there, data and log
// folders below it. CORVANTA_HOME when set, else the executable's folder when writable,
// else ~/.local/share/Corvanta/.
#include <filesystem>

// Called once by main with argv[0] (or the resolved executable path).
void SetExecutablePath(const std::filesystem::path& exe);
// The folder, created when missing. Re-read on each call so tests can change CORVANTA_HOME.
std::filesystem::path GetProgramFolder();
