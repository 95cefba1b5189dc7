#pragma once
// Settings for tests that save them often.
#include "storage/PasswordHash.h"
#include "storage/Settings.h"

#include <memory>
#include <vector>

// Settings whose password is already a (cheap) hash, so that every save is quick.
inline std::unique_ptr<CSettings> MakeQuickSettings()
{
    auto settings = std::make_unique<CSettings>();
    settings->CalibrationPassword = HashPassword(CSettings::DEFAULT_CALIBRATION_PASSWORD, std::vector<BYTE>(8, 0x5A), 1);
    return settings;
}
