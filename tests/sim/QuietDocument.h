#pragma once
// A document that lets the engine's traffic pass: every call of the communication view does
// nothing. Feeds and benchmarks derive from it and take only the calls they look at.
#include "logger/CommView.h"

class CQuietDocument : public ICommViewClient {
public:
    void OnCommandTimer() override {}
    void OnDailyDownloadTimer() override {}
    void StatusDialog(int, int) override {}
    void DetectionDialog(int) override {}
    void OnDeviceStatus(int) override {}
    void RefreshSetupDialog() override {}
    void OnDownloadComplete(DownloadCompleteInfo&) override {}
    void ShowFetchProgress(int, int) override {}
    BOOL IsCommandPending() override { return FALSE; }
    void ClearCommandPending() override {}
    void RestartPendingCommand() override {}
};
