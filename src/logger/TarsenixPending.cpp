// Entry points of the protocol engine whose work is not built yet. The parser has already
// counted each frame in FrameEntries when it gets here; these drop it. Each definition goes
// when its work lands in its own source file.
#include "logger/Tarsenix.h"

// Downloads.
void CTarsenix::OnDownloadPacket(const BYTE*, std::size_t, int*, int*) {}
void CTarsenix::OnDownloadPacketLegacy(int, const BYTE*, std::size_t, int*, int*) {}
void CTarsenix::OnBrisolaneDownloadPacket(const BYTE*, std::size_t, int*, int*) {}
void CTarsenix::OnDailyDownloadPacket(int, const BYTE*, std::size_t, int*, int*, BOOL) {}

// Echo checks, modem replies, cradle logs.
void CTarsenix::WriteCradleLog(short, const std::string&) {}

// Tick operations of the detection, dispatcher, download watchdog, daily download and modem.
void CTarsenix::OnDailyDownloadTimer() {}
