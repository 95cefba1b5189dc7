#pragma once
// Fuzz feeds of the three stores of the program folder: the settings file, the
// calibration store and the user-defined sensors. Each input is a whole file; it is read
// as the store's load reads it, then written, read and written again, which must give
// the bytes of the first write.
#include "platform/Types.h"

#include <cstddef>

void FeedSettingsFile(const BYTE* data, std::size_t size);
void FeedCalibrationStore(const BYTE* data, std::size_t size);
void FeedUserSensorStore(const BYTE* data, std::size_t size);
