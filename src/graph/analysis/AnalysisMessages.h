#pragma once
// What the Analysis commands tell the user when they cannot work on the plot selected.
constexpr const char* HISTOGRAM_CONTACT_MESSAGE = "Cannot create a histogram for the contact sensor.";
constexpr const char* HISTOGRAM_SOURCE_GONE_MESSAGE = "The source data of this histogram is no longer available.";
constexpr const char* HISTOGRAM_NO_READINGS_MESSAGE = "The selected range holds no readings for a histogram.";
constexpr const char* F0_TEMPERATURE_MESSAGE =
    "FO Pasteurization function requires a Temperature plot.\nPlease select a Temperature plot and try again.";

// The names of the plots the functions make: "Histogram(Probe)", "FO Pasteurization(Probe)".
constexpr const char* HISTOGRAM_NAME = "Histogram";
constexpr const char* F0_NAME = "FO Pasteurization";
constexpr const char* DEW_POINT_NAME = "Dew Point";
