/*
 * Edits the settings of a repeater and sends them as one set-up command. OnInitDialog copies the
 * engine's last wireless status into the controls, which from then on hold the working values.
 * OnSend checks the id first and hands everything to the engine only when it is valid; a refused
 * id leaves the dialog open with nothing sent. The engine is held by reference and must outlive
 * the dialog.
 */
#include "logger/dialogs/RepeaterSetupDialog.h"

#include "core/CommonHelpers.h"
#include "logger/Tarsenix.h"
#include "logger/dialogs/EditNumbers.h"
#include "platform/Prompts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Units reporting a lower version get the transmissions box cleared and disabled.
constexpr double FIRST_TRANSMISSIONS_FIRMWARE = 2.3;

QRadioButton* Radio(QWidget* parent, int id)
{
    auto* radio = new QRadioButton(parent);
    radio->setObjectName(QString::number(id));
    return radio;
}

}  // namespace

CRepeaterSetupDialog::CRepeaterSetupDialog(CTarsenix& logger, QWidget* parent)
    : CLoggerDialog(IDD_REPEATER_SETUP, parent), Logger(logger)
{
    BuildControls();
}

void CRepeaterSetupDialog::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    IdLabel = MakeLabel(1285);
    IdEdit = MakeEdit(IDC_REPEATER_ID);
    // Longer than the three digits a valid id needs, so an entry such as 1000 reaches the range
    // message in OnSend instead of being cut to 100.
    IdEdit->setMaxLength(12);
    VersionLabel = MakeLabel(1289);
    VersionEdit = MakeEdit(IDC_REPEATER_VERSION);
    VersionEdit->setReadOnly(true);
    UnitLabel = MakeLabel(1286);
    Celsius = Radio(this, IDC_REPEATER_CELSIUS);
    Fahrenheit = Radio(this, IDC_REPEATER_FAHRENHEIT);
    BeeperLabel = MakeLabel(1287);
    BeeperOn = Radio(this, IDC_REPEATER_BEEPER_ON);
    BeeperOff = Radio(this, IDC_REPEATER_BEEPER_OFF);
    // Each pair is a group of its own.
    auto* units = new QButtonGroup(this);
    // All four radio buttons have the same parent, and Qt would otherwise treat them as one
    // exclusive set: choosing a beeper state would clear the temperature unit.
    units->addButton(Celsius);
    units->addButton(Fahrenheit);
    auto* beeper = new QButtonGroup(this);
    beeper->addButton(BeeperOn);
    beeper->addButton(BeeperOff);
    Transmissions = new QCheckBox(this);
    Transmissions->setObjectName(QString::number(IDC_REPEATER_TRANSMISSIONS));

    grid->addWidget(IdLabel, 0, 0);
    grid->addWidget(IdEdit, 0, 1, 1, 2);
    grid->addWidget(VersionLabel, 1, 0);
    grid->addWidget(VersionEdit, 1, 1, 1, 2);
    grid->addWidget(UnitLabel, 2, 0);
    grid->addWidget(Celsius, 2, 1);
    grid->addWidget(Fahrenheit, 2, 2);
    grid->addWidget(BeeperLabel, 3, 0);
    grid->addWidget(BeeperOn, 3, 1);
    grid->addWidget(BeeperOff, 3, 2);
    grid->addWidget(Transmissions, 4, 0, 1, 3);
    layout->addLayout(grid);

    SendButton = MakeButton(IDC_REPEATER_SEND, true, [this] { OnSend(); });
    CancelButton = MakeButton(IDCANCEL);
    AddButtonRow(layout, {SendButton, CancelButton});
}

void CRepeaterSetupDialog::OnInitDialog()
{
    setWindowTitle("Repeater Setup Dialog");
    IdLabel->setText("Repeater ID:");
    VersionLabel->setText("Repeater Version:");
    UnitLabel->setText("Temperature Units:");
    Celsius->setText("Celsius");
    Fahrenheit->setText("Fahrenheit");
    BeeperLabel->setText("Beeper:");
    BeeperOn->setText("On");
    BeeperOff->setText("Off");
    Transmissions->setText("Enable Repeater Transmissions");
    SendButton->setText("Send");
    CancelButton->setText("Cancel");

    const WirelessUnitStatusInfo& unit = Logger.WirelessStatus();
    VersionEdit->setText(QString::fromStdString(FormatNumber(unit.FirmwareVersion, 3)));
    IdEdit->setText(QString::fromStdString(FormatNumber(unit.UnitId, 3)));
    (unit.CelsiusUnits ? Celsius : Fahrenheit)->setChecked(true);
    (unit.BeeperOn ? BeeperOn : BeeperOff)->setChecked(true);
    if (unit.FirmwareVersion >= FIRST_TRANSMISSIONS_FIRMWARE) {
        Transmissions->setEnabled(true);
        Transmissions->setChecked(unit.TransmissionsEnabled != 0);
    } else {
        // Cleared as well as disabled, because OnSend reads the tick without looking at the
        // enabled state; FALSE is therefore what goes out for such a unit.
        Transmissions->setChecked(false);
        Transmissions->setEnabled(false);
    }
}

void CRepeaterSetupDialog::OnSend()
{
    const std::optional<long long> id = WholeInteger(IdEdit->text());
    if (!id) {
        ShowMessage(TEXT_ENTER_INTEGER, MSG_TYPE_OK);
        return;
    }
    // The id goes out as one byte: a number that does not fit is refused, not wrapped.
    if (*id < 0 || *id > 255) {
        // Cast to a byte without this check, 256 would be sent as 0 and -1 as 255.
        ShowMessage(TEXT_REPEATER_ID_RANGE, MSG_TYPE_OK);
        return;
    }
    // Written only after both checks, so a refused entry leaves the former value in place.
    RepeaterId = static_cast<int>(*id);
    // Each radio pair is sent as one flag taken from its first button: Fahrenheit is Celsius
    // FALSE, and Off is BeeperOn FALSE.
    Logger.RepeaterReceiverSetup(static_cast<BYTE>(RepeaterId), Celsius->isChecked() ? TRUE : FALSE,
                                 BeeperOn->isChecked() ? TRUE : FALSE, Transmissions->isChecked() ? TRUE : FALSE);
    done(IDOK);
}
