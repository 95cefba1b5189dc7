#pragma once
// "Communication Setup" (Logger > Com Setup): the serial ports that can be opened, each
// ticked, the port in use with the device connected to it; whether to look for a receiver
// and a cradle first, and whether to work with the GSM logger mode only. "Try to connect"
// stores the options and searches the ticked ports; "Work offline" closes the port and
// stores the options; Cancel changes nothing. Modal, one use.
//
// Controls by objectName: the port list "4961" (a check box on every line), the check
// boxes "4962" (receiver and cradle) and "4965" (GSM), the buttons "1" Try to connect,
// "4963" Work offline and "2" Cancel.
#include "logger/dialogs/LoggerDialog.h"

#include <string>
#include <vector>

class CSettings;
class CTarsenix;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

constexpr int IDD_COM_SETUP = 130;
constexpr int IDC_COM_PORT_LIST = 4961;
constexpr int IDC_COM_SEARCH_RECEIVER = 4962;
constexpr int IDC_COM_WORK_OFFLINE = 4963;
constexpr int IDC_COM_GSM_ONLY = 4965;

class CComSetup : public CLoggerDialog {
    Q_OBJECT
public:
    CComSetup(CSettings& settings, CTarsenix& logger, QWidget* parent = nullptr);

    // The port number of each list line, by its position.
    std::vector<WORD> ListPorts;

    // Texts, the two options and the port list.
    void OnInitDialog() override;
    // Every port from 0 to 255 that can be opened or is open, in order, ticked.
    void FillPortList();
    // The line of the port in use: " COM3: Tarsenix is connected".
    std::string ConnectedLine(int port) const;
    // Try to connect.
    void OnOK();
    void OnWorkOffline();

    QLabel* SelectLabel = nullptr;
    QListWidget* PortList = nullptr;          // 4961
    QCheckBox* SearchReceiver = nullptr;      // 4962
    QCheckBox* GsmOnly = nullptr;             // 4965
    QPushButton* ConnectButton = nullptr;     // 1
    QPushButton* OfflineButton = nullptr;     // 4963
    QPushButton* CancelButton = nullptr;      // 2

private:
    void BuildControls();
    void StoreOptions(bool gsm);

    CSettings& Settings;
    CTarsenix& Logger;
};
