/*
 * Finds a contact plot's texts by falling through from the most specific source to fixed defaults.
 */
#include "storage/ContactTexts.h"

#include "storage/SensorsDefinition.h"
#include "storage/Settings.h"

ContactTextsStruct GetPlotContactTexts(const CDataTreeBranch& plot, const CSettings* settings,
                                       const CSensorsDefinition* sensors)
{
    ContactTextsStruct texts{"Open", "Close"};
    // The index is checked before SlotUsed is asked, so a slot number past the table goes on to
    // the type's row.
    if (plot.SensorType == SENSOR_EXTERNAL_CONTACT && plot.SensorIndex < DEFINED_SENSOR_SLOTS && sensors &&
        sensors->SlotUsed(plot.SensorIndex)) {
        const DefinedSensorStruct* sensor = sensors->GetSensor(plot.SensorIndex);
        texts.OpenText = sensor->OpenText;
        texts.CloseText = sensor->CloseText;
        return texts;
    }
    if (settings) {
        // A type other than the cradle contact, even one that is no contact, takes the external
        // contact's row.
        const SensorTypeStruct& row =
            settings->SensorTypes[plot.SensorType == SENSOR_CRADLE_CONTACT ? SENSOR_CRADLE_CONTACT
                                                                            : SENSOR_EXTERNAL_CONTACT];
        texts.OpenText = row.OpenText;
        texts.CloseText = row.CloseText;
    }
    return texts;
}
