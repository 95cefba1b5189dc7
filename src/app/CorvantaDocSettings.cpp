// The document's display and settings commands: the temperature unit of the display, plot
// sync, and the small settings dialogs.
#include "app/CorvantaDoc.h"

#include "app/CSVLoggingDialog.h"
#include "app/CSVsettingDialog.h"
#include "app/DateFix.h"
#include "app/DecimalPointSettingDialog.h"
#include "app/MainFrame.h"
#include "app/TimeZoneDialog.h"
#include "graph/GraphView.h"
#include "platform/Prompts.h"
#include "platform/qt/ModalRunner.h"
#include "storage/OwnTimes.h"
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
        Logger.ApplySummaryLogSettings(dialog.MaxEntries, Settings);
}

void CCorvantaDoc::OnDisplayProperties()
{
    CDecimalPointSettingDialog dialog(MainFrame);
    dialog.SetValues(static_cast<short>(Settings.TemperatureDecimals), static_cast<short>(Settings.HumidityDecimals),
                     static_cast<short>(Settings.ExternalDecimals), static_cast<short>(Settings.DateFormat));
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    Settings.TemperatureDecimals = static_cast<WORD>(dialog.TemperatureDecimals);
    Settings.HumidityDecimals = static_cast<WORD>(dialog.HumidityDecimals);
    Settings.ExternalDecimals = static_cast<WORD>(dialog.ExternalDecimals);
    Settings.DateFormat = static_cast<WORD>(dialog.DateFormat);
    BuildDateFormatPatterns();
    Settings.Save();
    if (GraphView)
        GraphView->UpdateDisplayProperties(dialog.TemperatureDecimals, dialog.HumidityDecimals,
                                           dialog.ExternalDecimals, TRUE);
    if (TableView)
        TableView->FillVisibleRows(-1);
}

void CCorvantaDoc::OnExportSettings()
{
    CCSVsettingDialog dialog(MainFrame);
    dialog.SetIgnoreRegionalSettings(Settings.IgnoreRegionalSettings);
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    if (dialog.IgnoreRegional) {
        Settings.IgnoreRegionalSettings = 1;
        ExportListSeparator = ",";
        ExportDecimalPoint = ".";
    } else {
        Settings.IgnoreRegionalSettings = 0;
        ApplyRegionalSeparators();
    }
    Settings.Save();
}

void CCorvantaDoc::ShiftStartTimes(int hours)
{
    const CPreciseTimeSpan shift(0, hours, 0, 0);
    for (int i = 0; i < DataTree.GetCount(); ++i) {
        CDataTreeBranch* record = DataTree.GetAt(i);
        record->StartTime += shift;
        // A plot the table aligns keeps its own start aside: it moves the same way.
        if (record->TimesOverride)
            record->UnalignedStartTime += shift;
    }
}

void CCorvantaDoc::OnTimeZoneSettings()
{
    CTimeZoneDialog dialog(1, MainFrame);
    dialog.SetSettings(&Settings);
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    const short zone = dialog.GetTimeZone();
    if (zone != Settings.TimeZone) {
        const short hours = static_cast<short>(zone - Settings.TimeZone);
        Settings.TimeZone = zone;
        ShiftStartTimes(hours);
        // The axis is labelled from the first plot's start again.
        if (GraphView)
            GraphView->UpdateTimeAxis(TRUE);
        if (TableView)
            TableView->FillVisibleRows(-1);
    }
    Settings.AutomaticTimeZone = dialog.Check;
    Settings.Save();
}

void CCorvantaDoc::SetOwnStartTime(CDataTreeBranch& plot, const CPreciseTime& start)
{
    if (!plot.TimesOverride) {
        plot.StartTime = start;
        return;
    }
    // Aligned in the table: its own start changes, and the alignment is made again.
    if (TableView) {
        TableView->RestoreOriginalTimes();
        plot.StartTime = start;
        TableView->AlignDataSetTimes();
    } else {
        plot.UnalignedStartTime = start;
    }
}

void CCorvantaDoc::OnResetTimeAndDate()
{
    CDataTreeBranch* plot = GraphView && GraphView->PlotCount > 0 ? GraphView->Plots[0].Branch : nullptr;
    if (!plot) {
        ShowMessage(NO_DATA_MESSAGE);
        return;
    }
    DateFix dialog(*plot, MainFrame);
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    const CPreciseTime start = dialog.NewStartTime;
    SetOwnStartTime(*plot, start);
    DataChanged = 1;

    if (ShowMessage(RELOAD_DATA_QUESTION, MSG_TYPE_YES_NO) != IDYES) {
        // Only this plot's record changed; the views show its new start.
        if (GraphView)
            GraphView->UpdateTimeAxis(TRUE);
        if (TableView)
            TableView->FillVisibleRows(-1);
        return;
    }
    // The data set is saved with its own start, which every plot of it takes when the file
    // is read: so all of them get the new start, whichever of them the graph shows first.
    CDataTreeBranch* dataSet = DataTree.FindBranch(DataTree.GetDataSetId(plot->Id));
    if (!dataSet || !dataSet->IsDataSet())
        return;
    dataSet->StartTime = start;
    for (CDataTreeBranch* other = DataTree.GetNextPlot(dataSet->Id); other; other = DataTree.GetNextPlot(other->Id))
        if (OwnStartTime(*other) != start)
            SetOwnStartTime(*other, start);
    if (SaveData(FALSE, dataSet, FALSE, 0, 0))
        ReloadCurrentFile();
}
