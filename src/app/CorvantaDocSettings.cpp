// The document's display and settings commands: the temperature unit of the display, plot
// sync, and the small settings dialogs.
#include "app/CorvantaDoc.h"

#include "app/CSVLoggingDialog.h"
#include "app/MainFrame.h"
#include "graph/GraphView.h"
#include "platform/qt/ModalRunner.h"
#include "table/TableView.h"

void CCorvantaDoc::ToggleTemperatureUnit()
{
    // Only the display and the stored unit change; a logger keeps its own unit.
    const BOOL celsius = Settings.Celsius ? FALSE : TRUE;
    if (MainFrame)
        MainFrame->SetToolbarBitmap(celsius);
    Settings.Celsius = celsius;
    if (GraphView)
        GraphView->SetTemperatureUnit(celsius, -1);
    if (TableView)
        TableView->SetTemperatureUnit(celsius);
    Settings.Save();
}

void CCorvantaDoc::OnPlotSync()
{
    if (!TableView || TableView->ShownDataSetCount < 1)
        return;
    if (Settings.PlotSync != 1) {
        Settings.PlotSync = 1;
        if (MainFrame)
            MainFrame->PlotSyncChecked = 1;
        TableView->AlignDataSetTimes();
    } else {
        Settings.PlotSync = 0;
        if (MainFrame)
            MainFrame->PlotSyncChecked = 0;
        TableView->RestoreOriginalTimes();
    }
    TableView->FillVisibleRows(-1);
    if (GraphView)
        GraphView->UpdateTimeAxis(TRUE);
    Settings.Save();
}

void CCorvantaDoc::OnLogFileSettings()
{
    CCSVLoggingDialog dialog(Settings, MainFrame);
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    Settings.SummaryLogLimited = dialog.Limited;
    Settings.SummaryLogMaxEntries = dialog.MaxEntries;
    Settings.SummaryLogEnabled = dialog.Enabled;
    Settings.Save();
    if (dialog.Enabled)
        Logger.CradleLogs.SummaryLog.ApplySettings(dialog.MaxEntries, Settings);
}
