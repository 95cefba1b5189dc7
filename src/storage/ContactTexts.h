#pragma once
// The open and close texts a contact plot is shown with: those of the user-defined sensor
// of its slot for an external contact read through a used slot, else those of the
// sensor-type table for its type (3 or 5). The table, its printout, the text export and
// the export's alarm legend all show contacts with these texts.
#include "core/CommonHelpers.h"
#include "core/DataTree.h"

class CSensorsDefinition;
class CSettings;

// Without settings the texts are "Open" and "Close".
ContactTextsStruct GetPlotContactTexts(const CDataTreeBranch& plot, const CSettings* settings,
                                       const CSensorsDefinition* sensors);
