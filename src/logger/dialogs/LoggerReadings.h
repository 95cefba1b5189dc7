#pragma once
// What the logger dialogs (and the document code that opens them) read of the protocol
// engine, in one place: its decoded records, which devices answered, its candidate ports,
// its sensor-type list and the state of its port. Everything they change in the engine
// goes through its operations.
#include "logger/Tarsenix.h"

#include <string>
#include <vector>

namespace readings {

inline const LoggerStatusInfo& LoggerStatus(const CTarsenix& logger) { return logger.LoggerStatus; }
inline const WirelessUnitStatusInfo& WirelessStatus(const CTarsenix& logger) { return logger.WirelessStatus; }

inline bool Connected(const CTarsenix& logger) { return logger.Connected != 0; }
inline bool TarsenixFound(const CTarsenix& logger) { return logger.TarsenixFound != 0; }
inline bool BrisolaneFound(const CTarsenix& logger) { return logger.BrisolaneFound != 0; }
inline bool CradleFound(const CTarsenix& logger) { return logger.CradleFound != 0; }
inline bool ReceiverFound(const CTarsenix& logger) { return logger.ReceiverFound != 0; }
inline bool WirelessUnitFound(const CTarsenix& logger) { return logger.WirelessUnitFound != 0; }
inline bool ModemConnected(const CTarsenix& logger) { return logger.ModemConnected != 0; }
inline bool HasNotifyWindow(const CTarsenix& logger) { return logger.NotifyWnd != nullptr; }
// A search runs, and whether it is a quiet one (no detection window).
inline bool DetectionActive(const CTarsenix& logger) { return logger.DetectionActive != 0; }
inline bool QuietDetection(const CTarsenix& logger) { return logger.QuietDetection != 0; }

inline bool HasCandidatePorts(const CTarsenix& logger) { return !logger.CandidatePorts.empty(); }
// The external sensor types the set-up offers (entry 0 "Empty", the rest by name).
inline const std::vector<BYTE>& SensorTypeIds(const CTarsenix& logger) { return logger.SensorTypeIds; }

// The serial port: open or not, and "COM%d" of the port last opened.
inline bool PortOpen(CTarsenix& logger) { return logger.SerialPort.IsOpen() != FALSE; }
inline const std::string& PortName(const CTarsenix& logger) { return logger.SerialPort.PortName; }

}  // namespace readings
