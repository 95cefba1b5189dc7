/*
 * Lists the serial ports with a tick box each and turns the user's choice into a new search by the
 * logger engine. Filling the list keeps a second vector of port numbers in step with its rows, and
 * OK reads the ticks back through that vector. The two options go from the settings into the check
 * boxes when the dialog opens and back on OK or Work offline. On OK the order matters: drop the
 * connection, name the candidate ports, save the options, then start the search.
 */
#include "logger/dialogs/ComSetup.h"

#include "core/CommonHelpers.h"
#include "logger/Tarsenix.h"
#include "platform/Prompts.h"
#include "platform/SerialDevice.h"
#include "storage/Settings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {

constexpr int LAST_LISTED_PORT = 255;

// Passes all three values whatever the format uses; printf ignores surplus arguments, so " COM%d"
// works with the port alone. Text beyond 159 characters is cut off by snprintf.
std::string Format(const char* format, int port, const std::string& text = "", const std::string& more = "")
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, port, text.c_str(), more.c_str());
    return buffer;
}

}  // namespace

CComSetup::CComSetup(CSettings& settings, CTarsenix& logger, QWidget* parent)
    : CLoggerDialog(IDD_COM_SETUP, parent), Settings(settings), Logger(logger)
{
    BuildControls();
}

void CComSetup::BuildControls()
{
    auto* grid = new QGridLayout(this);
    SelectLabel = MakeLabel(0, "Select Port :");
    grid->addWidget(SelectLabel, 0, 0);

    PortList = new QListWidget(this);
    PortList->setObjectName(QString::number(IDC_COM_PORT_LIST));
    PortList->setMinimumSize(260, 150);
    grid->addWidget(PortList, 1, 0, 3, 1);

    auto* buttons = new QVBoxLayout;
    ConnectButton = MakeButton(IDOK, true, [this] { OnOK(); });
    OfflineButton = MakeButton(IDC_COM_WORK_OFFLINE, false, [this] { OnWorkOffline(); });
    CancelButton = MakeButton(IDCANCEL);
    buttons->addWidget(ConnectButton);
    buttons->addWidget(OfflineButton);
    buttons->addWidget(CancelButton);
    buttons->addStretch(1);
    grid->addLayout(buttons, 1, 1, 3, 1);

    SearchReceiver = new QCheckBox(this);
    SearchReceiver->setObjectName(QString::number(IDC_COM_SEARCH_RECEIVER));
    grid->addWidget(SearchReceiver, 4, 0, 1, 2);
    GsmOnly = new QCheckBox(this);
    GsmOnly->setObjectName(QString::number(IDC_COM_GSM_ONLY));
    grid->addWidget(GsmOnly, 5, 0, 1, 2);

}

void CComSetup::OnInitDialog()
{
    setWindowTitle("Communication Setup");
    ConnectButton->setText("Try to connect");
    CancelButton->setText("Cancel");
    OfflineButton->setText("Work offline");
    SearchReceiver->setText("Search for Receiver and Cradle");
    GsmOnly->setText("GSM Logger Mode Only");
    SearchReceiver->setChecked(Settings.SearchReceiverAndCradle != 0);
    GsmOnly->setChecked(Settings.GsmLoggerModeOnly != 0);
    FillPortList();
}

std::string CComSetup::ConnectedLine(int port) const
{
    // The first match wins, so the order of these tests decides the text when several of them hold
    // at once.
    if (Logger.BrisolaneFound())
        return Format(" COM%d: %s", port, "Brisolane is connected");
    if (Logger.WirelessUnitFound()) {
        const WirelessUnitStatusInfo& unit = Logger.WirelessStatus();
        const char* kind = unit.UnitKind == WIRELESS_RECEIVER      ? "Receiver is connected"
                           : unit.UnitKind == WIRELESS_TRANSMITTER ? "Transmitter is connected"
                                                                   : "Repeater is connected";
        // A version of 1.0 or below is left out of the line.
        const std::string version =
            unit.FirmwareVersion > 1.0 ? "(v." + FormatNumber(unit.FirmwareVersion, 3) + ")" : std::string();
        return Format(" COM%d: %s %s", port, kind, version);
    }
    if (Logger.ReceiverFound())
        return Format(" COM%d: %s", port, "Receiver is connected");
    // Asked before the plain Tarsenix test, because a logger sitting in a cradle makes both true
    // and the line then names both.
    if (Logger.CradleFound())
        return Format(" COM%d: %s", port,
                      Logger.TarsenixFound() ? "Cradle with a Tarsenix is connected" : "Cradle is connected");
    if (Logger.TarsenixFound())
        return Format(" COM%d: %s", port, "Tarsenix is connected");
    // Reached when the engine is connected but none of the kinds above was reported.
    return Format(" COM%d: %s", port, "Cradle is connected");
}

void CComSetup::FillPortList()
{
    // Both are emptied together, since a row number is used as the index into ListPorts.
    PortList->clear();
    ListPorts.clear();
    const bool portOpen = Logger.SerialPort().IsOpen() != FALSE;
    // The system is asked once which ports have a device, not once for each number.
    const std::vector<int> present = SerialDevices().PresentPorts();
    for (int port = 0; port <= LAST_LISTED_PORT; ++port) {
        const bool inUse = portOpen && Settings.ComPort == port;
        std::string line;
        // The open port is listed without asking whether it is available. It gets the device text
        // only while a device is connected, otherwise just its number.
        if (inUse && Logger.Connected())
            line = ConnectedLine(port);
        else if (inUse || Logger.IsPortAvailable(static_cast<WORD>(port), &present))
            line = Format(" COM%d", port);
        else
            continue;
        // Constructing the item with the list as parent also appends it, so the push_back below
        // must follow for every item. If only COM3 and COM7 qualify, ListPorts is {3, 7} and row 1
        // means port 7.
        auto* item = new QListWidgetItem(QString::fromStdString(line), PortList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        ListPorts.push_back(static_cast<WORD>(port));
    }
}

// With gsm false the stored GSM option keeps its value, even if its box was changed in the dialog;
// the other option is written either way.
void CComSetup::StoreOptions(bool gsm)
{
    Settings.SearchReceiverAndCradle = SearchReceiver->isChecked() ? 1 : 0;
    if (gsm)
        Settings.GsmLoggerModeOnly = GsmOnly->isChecked() ? 1 : 0;
    Settings.Save();
}

void CComSetup::OnOK()
{
    // The ticks are not looked at on this path, and WorkOffline is not called, as it would end the
    // modem connection.
    if (Logger.ModemConnected()) {
        // The modem line stays: the search starts again on it.
        StoreOptions(false);
        Logger.SetStatusText("");
        Logger.StartProbing(1);
        done(IDOK);
        return;
    }
    std::vector<WORD> ticked;
    // Bounded by both lengths, so a row without a port number is never looked up.
    for (int row = 0; row < PortList->count() && row < static_cast<int>(ListPorts.size()); ++row)
        if (PortList->item(row)->checkState() == Qt::Checked)
            ticked.push_back(ListPorts[static_cast<std::size_t>(row)]);
    // No port ticked: nothing is stored and the device stays as it is.
    if (ticked.empty()) {
        done(IDOK);
        return;
    }
    // Comes before the candidates are added, so the new search begins from the offline state and
    // not on top of the old connection.
    Logger.WorkOffline();
    for (WORD port : ticked)
        Logger.AddCandidatePort(port);
    // Stored before the search starts: it reads both options.
    StoreOptions(true);
    Logger.ProbeSmallLoggerFirst();
    Logger.StartDetection(FALSE);
    done(IDOK);
}

// Ends with IDCANCEL although the options were saved and the port closed, so a caller cannot take
// that result to mean that nothing changed.
void CComSetup::OnWorkOffline()
{
    Logger.WorkOffline();
    StoreOptions(true);
    done(IDCANCEL);
}
