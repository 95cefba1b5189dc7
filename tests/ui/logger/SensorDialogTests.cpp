// The user-defined sensor dialog on the engine's store, in the started program with a
// simulated logger (whose status and sensor-type list the dialog reads).
#include "LoggerDialogFixture.h"

#include "app/CommandIds.h"
#include "logger/dialogs/DefineNewSensor.h"
#include "storage/SensorTypes.h"
#include "storage/SensorsDefinition.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <memory>

namespace {

// Checks how the sensor dialog edits the engine's sensor definitions: what each base type allows,
// how typed values are corrected, and when edits are refused, saved or undone. UserSensors starts
// the program with a logger of a given firmware and opens the dialog, while Store shows the
// definitions the dialog is working on. Typed values go through TypeAndLeave, because they are
// corrected when the edit loses focus. OK writes the definitions to the file, which a newly built
// CSensorsDefinition reads back.
std::vector<std::string> Texts(const QComboBox* list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list->count(); ++i)
        texts.push_back(list->itemText(i).toStdString());
    return texts;
}

std::vector<std::string> Texts(const QListWidget* list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list->count(); ++i)
        texts.push_back(list->item(i)->text().toStdString());
    return texts;
}

// These are rows, not type codes; a stored BaseType is compared with the SENSOR_ constants
// instead. A further base sorting between them would shift the rows, and the first test pins the
// order.
constexpr int CONTACT = 0;   // positions in the base list (sorted by name)
constexpr int CURRENT = 1;
constexpr int VOLTAGE = 2;

}  // namespace

class UserSensors : public LoggerDialogs {
protected:
    void StartWith(double firmware)
    {
        AttachLogger(firmware);
        // A failed ASSERT here leaves only this helper; the calling test carries on.
        ASSERT_TRUE(StartAndDetect());
    }
    // This is the engine's live store, so additions and removals show here before OK is pressed.
    const CSensorsDefinition& Store() { return Engine().SensorsDefinition(); }
    std::unique_ptr<CDefineNewSensor> OpenDialog()
    {
        auto dialog = std::make_unique<CDefineNewSensor>(Engine(), Doc().Settings);
        dialog->show();
        return dialog;
    }
    // A new sensor, then its base chosen (the base list belongs to the sensor being edited).
    void Add(CDefineNewSensor& dialog, int base)
    {
        dialog.AddButton->click();
        // A combo box signals only when its index changes. Choosing CONTACT on a fresh list
        // therefore relies on the new sensor having that base already.
        dialog.BaseList->setCurrentIndex(base);
    }
};

TEST_F(UserSensors, AnEmptyStoreOpensWithoutEditsAndAddShowsTheBasesDefaultPoints)
{
    StartWith(10.0);
    auto dialog = OpenDialog();
    EXPECT_EQ(dialog->windowTitle(), "Define New Sensor");
    EXPECT_EQ(Texts(dialog->BaseList),
              (std::vector<std::string>{"Ext. Contact", "Ext. Current 0 - 20mA", "Ext. Voltage 0 - 10V"}));
    EXPECT_EQ(dialog->SensorList->count(), 0);
    // With no sensor selected there is nothing to edit, so the edits stay disabled until one is
    // added.
    EXPECT_FALSE(dialog->NameEdit->isEnabled());
    EXPECT_FALSE(dialog->BaseValue1->isEnabled());
    EXPECT_EQ(dialog->NameEdit->maxLength(), 11);
    EXPECT_EQ(dialog->UnitEdit->maxLength(), 3);

    // The new sensor takes the base chosen; choosing another shows that base's points.
    dialog->AddButton->click();
    // Adding takes a slot in the store at once, without waiting for OK.
    ASSERT_TRUE(Store().SlotUsed(0));
    EXPECT_EQ(Store().GetSensor(0)->BaseType, SENSOR_EXTERNAL_CONTACT);
    dialog->BaseList->setCurrentIndex(VOLTAGE);
    EXPECT_EQ(Texts(dialog->SensorList), std::vector<std::string>{"New Sensor"});
    EXPECT_TRUE(dialog->NameEdit->isEnabled());
    EXPECT_EQ(dialog->NameEdit->text(), "New Sensor");
    EXPECT_EQ(dialog->BaseValue1->text(), "0");
    EXPECT_EQ(dialog->BaseValue2->text(), "10");
    EXPECT_EQ(dialog->NewValue1->text(), "0");
    EXPECT_EQ(dialog->NewValue2->text(), "10");
    EXPECT_TRUE(dialog->IconList->isVisible());
    EXPECT_EQ(dialog->IconList->count(), 8);
    dialog->OkButton->click();
    EXPECT_EQ(Store().GetSensor(0)->BaseType, SENSOR_VOLTAGE_10V);
}

TEST_F(UserSensors, BaseValuesAreHeldToWhatTheInputResolves)
{
    struct Case {
        int Base;
        const char* Typed;
        const char* Shown;
    };
    // The results fit steps of 0.05 for voltage and 0.1 for current: 3.33 goes up to 3.35, 4.04
    // down to 4 and 7.36 up to 7.4. Values outside the range stop at its ends, so 12 becomes 10
    // and -1 becomes 0, and text that is no number gives 0.
    const Case cases[] = {
        {VOLTAGE, "3.33", "3.35"}, {VOLTAGE, "12", "10"}, {VOLTAGE, "-1", "0"},
        {CURRENT, "4.04", "4"},    {CURRENT, "7.36", "7.4"}, {CURRENT, "abc", "0"},
    };
    StartWith(10.0);
    auto dialog = OpenDialog();
    Add(*dialog, VOLTAGE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed);
        // The base is chosen before typing because the step and the range follow it.
        dialog->BaseList->setCurrentIndex(c.Base);
        TypeAndLeave(dialog->BaseValue1, c.Typed);
        EXPECT_EQ(dialog->BaseValue1->text(), c.Shown);
    }
    // The sensor's own values keep three decimals.
    TypeAndLeave(dialog->NewValue1, "1.23456");
    EXPECT_EQ(dialog->NewValue1->text(), "1.235");
}

TEST_F(UserSensors, AContactSensorKeepsItsTextsAndTheFixedPoints)
{
    StartWith(10.0);
    auto dialog = OpenDialog();
    Add(*dialog, CONTACT);
    EXPECT_EQ(dialog->BaseValue1->text(), "Open");
    EXPECT_EQ(dialog->BaseValue2->text(), "Close");
    EXPECT_TRUE(dialog->BaseValue1->isReadOnly());
    EXPECT_EQ(dialog->NewValue1->maxLength(), 5);
    EXPECT_FALSE(dialog->UnitEdit->isVisible());
    EXPECT_FALSE(dialog->IconList->isVisible());

    TypeAndLeave(dialog->NameEdit, "Door");
    EXPECT_EQ(Texts(dialog->SensorList), std::vector<std::string>{"Door"});
    // These texts are set without leaving the edits: OK has to pick them up itself, whereas the
    // name reached the list on focus-out.
    dialog->NewValue1->setText("Shut");
    dialog->NewValue2->setText("Ajar");
    dialog->OkButton->click();
    EXPECT_EQ(dialog->result(), IDOK);

    CSensorsDefinition reread;   // the file holds it
    ASSERT_TRUE(reread.SlotUsed(0));
    const DefinedSensorStruct& door = *reread.GetSensor(0);
    EXPECT_EQ(door.Name, "Door");
    EXPECT_EQ(door.BaseType, SENSOR_EXTERNAL_CONTACT);
    // "Open" and "Close" are only what the edits show; the stored points are 0 and 1 on both
    // sides, with the user's texts kept apart.
    EXPECT_EQ(door.BaseValue1, 0.0);
    EXPECT_EQ(door.BaseValue2, 1.0);
    EXPECT_EQ(door.Value1, 0.0);
    EXPECT_EQ(door.Value2, 1.0);
    EXPECT_EQ(door.OpenText, "Shut");
    EXPECT_EQ(door.CloseText, "Ajar");
    EXPECT_EQ(door.IconIndex, 0);
}

TEST_F(UserSensors, ValuesThatGiveNoLineKeepTheSensorSelected)
{
    StartWith(10.0);
    auto dialog = OpenDialog();
    Add(*dialog, VOLTAGE);
    Add(*dialog, CURRENT);
    ASSERT_EQ(dialog->SensorList->count(), 2);
    dialog->SensorList->setCurrentRow(0);
    ASSERT_EQ(dialog->SelectedIndex, 0);

    // Base values in the wrong order: refused on the way to the other sensor and on OK.
    TypeAndLeave(dialog->BaseValue1, "5");
    TypeAndLeave(dialog->BaseValue2, "2");
    dialog->SensorList->setCurrentRow(1);
    // The list has already moved when the values are refused, so the dialog must put the row back
    // and keep SelectedIndex in step with it.
    EXPECT_EQ(dialog->SensorList->currentRow(), 0);
    EXPECT_EQ(dialog->SelectedIndex, 0);
    dialog->OkButton->click();
    EXPECT_EQ(dialog->result(), 0);
    // One message came from the attempt to change rows and one from OK.
    EXPECT_EQ(Prompts.Messages(), (std::vector<std::string>{TEXT_BASE_VALUES_ORDER, TEXT_BASE_VALUES_ORDER}));

    // Equal values of the new sensor would give a gain of 0.
    Prompts.Log.clear();
    // 5 to 8 is a valid order again, so only the new values are at fault: (3 - 3) / (8 - 5) is 0.
    TypeAndLeave(dialog->BaseValue2, "8");
    TypeAndLeave(dialog->NewValue1, "3");
    TypeAndLeave(dialog->NewValue2, "3");
    dialog->OkButton->click();
    EXPECT_EQ(dialog->result(), 0);
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{TEXT_SENSOR_VALUES_EQUAL});

    TypeAndLeave(dialog->NewValue2, "30");
    dialog->SensorList->setCurrentRow(1);
    // With 3 to 30 the gain is 27 / 3 = 9, so the row change goes through and stores the first
    // sensor's values.
    EXPECT_EQ(dialog->SelectedIndex, 1);
    const DefinedSensorStruct& first = *Store().GetSensor(0);
    EXPECT_EQ(first.BaseValue1, 5.0);
    EXPECT_EQ(first.BaseValue2, 8.0);
    EXPECT_EQ(first.Value2, 30.0);
}

TEST_F(UserSensors, RemoveShowsTheNextSensorAndCancelUndoesEverything)
{
    StartWith(10.0);
    {
        // The scope destroys the first dialog after OK, so the second one opens on a saved "Tank".
        auto dialog = OpenDialog();
        Add(*dialog, VOLTAGE);
        TypeAndLeave(dialog->NameEdit, "Tank");
        dialog->OkButton->click();
    }
    const std::vector<BYTE> fileBefore = [] {
        CSensorsDefinition reread;
        return std::vector<BYTE>{static_cast<BYTE>(reread.SlotUsed(0)), static_cast<BYTE>(reread.SlotUsed(1))};
    }();

    auto dialog = OpenDialog();
    ASSERT_EQ(Texts(dialog->SensorList), std::vector<std::string>{"Tank"});
    Add(*dialog, CURRENT);
    TypeAndLeave(dialog->NewValue2, "250");
    dialog->SensorList->setCurrentRow(0);
    // "Tank" in slot 0 goes while the unsaved sensor in slot 1 stays and is shown with the base
    // and the 250 entered before the row change.
    dialog->RemoveButton->click();
    EXPECT_EQ(Texts(dialog->SensorList), std::vector<std::string>{"New Sensor"});
    EXPECT_EQ(dialog->BaseList->currentIndex(), CURRENT);
    EXPECT_EQ(dialog->NewValue2->text(), "250");
    EXPECT_FALSE(Store().SlotUsed(0));

    dialog->CancelButton->click();
    // Cancel has to reverse both edits in the live store: slot 0 comes back and slot 1 is freed
    // again.
    EXPECT_TRUE(Store().SlotUsed(0));
    EXPECT_FALSE(Store().SlotUsed(1));
    EXPECT_EQ(Store().GetSensor(0)->Name, "Tank");
    CSensorsDefinition reread;
    EXPECT_EQ(std::vector<BYTE>({static_cast<BYTE>(reread.SlotUsed(0)), static_cast<BYTE>(reread.SlotUsed(1))}),
              fileBefore);
}

TEST_F(UserSensors, TheShortStatusFormHasNoIcons)
{
    StartWith(9.0);
    ASSERT_EQ(Engine().LoggerStatus().ShortFormat, 1);
    auto dialog = OpenDialog();
    Add(*dialog, VOLTAGE);
    // The same base shows its icons with firmware 10.0, so the short status form is what hides
    // them here.
    EXPECT_FALSE(dialog->IconList->isVisible());
    dialog->OkButton->click();
    EXPECT_EQ(Store().GetSensor(0)->IconIndex, 0);
}

TEST_F(UserSensors, DefineNewSensorsAddsTheSensorToTheSelectableTypes)
{
    StartWith(10.0);
    Script.Handlers[IDD_DEFINE_NEW_SENSOR] = [](QDialog& dialog) {
        auto& sensors = static_cast<CDefineNewSensor&>(dialog);
        sensors.AddButton->click();
        sensors.BaseList->setCurrentIndex(VOLTAGE);
        TypeAndLeave(sensors.NameEdit, "Tank");
        TypeAndLeave(sensors.UnitEdit, "l");
        TypeAndLeave(sensors.NewValue2, "500");
        return Press(dialog, IDOK);
    };
    ASSERT_TRUE(Doc().OnCommand(ID_LOGGER_DEFINE_NEW_SENSORS));
    const std::vector<BYTE>& ids = Engine().SensorTypeIds();
    const auto found = std::find(ids.begin(), ids.end(), SENSOR_USER_DEFINED_FIRST);
    // This has to stop the test, because the position is used as an index into the names, which
    // run parallel to the ids.
    ASSERT_NE(found, ids.end());
    EXPECT_EQ(Engine().SensorTypeNames()[static_cast<std::size_t>(found - ids.begin())], "Tank");
    // The base points 0 and 10 are mapped to 0 and 500, so the gain is 500 / 10 = 50.
    EXPECT_NEAR(Store().GetSensor(0)->Gain, 50.0, 1e-9);
}
