// The document's data work: adding data sets and plots with their data-map items, saving
// and opening data and project files, clearing the data, and the daily-download project
// file with its day rollover.
#include "app/CorvantaDoc.h"

#include "app/CorvantaApp.h"
#include "app/DataTreeView.h"
#include "app/MainFrame.h"
#include "app/TimeZoneDialog.h"
#include "core/CommonHelpers.h"
#include "graph/GraphView.h"
#include "platform/qt/ModalRunner.h"
#include "platform/Prompts.h"
#include "platform/RecentFiles.h"
#include "storage/CorvantaFile.h"
#include "storage/DownloadTextLog.h"
#include "storage/OwnTimes.h"
#include "storage/SensorCalibration.h"
#include "table/TableView.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

// Both file dialogs offer the two file types.
const std::vector<FileFilter>& CorvantaFileFilters()
{
    // The list is built on the first call and then handed out by reference, so the Save As and
    // Open prompts share one copy.
    static const std::vector<FileFilter> filters = {
        {"Corvanta File (*.cvd)", "*.cvd"},
        {"Corvanta Project (*.cvj)", "*.cvj"},
    };
    return filters;
}

// The extension of a path without its dot, in lower case.
std::string ExtensionOf(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    if (!ext.empty() && ext.front() == '.')
        ext.erase(0, 1);
    // The character goes in as unsigned char because std::tolower is undefined for the negative
    // values a plain char can hold. "Run.CVJ" gives "cvj", and a name without an extension gives
    // an empty string.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// The folder of a file, ending in "/".
std::string FolderOf(const std::string& path)
{
    // A bare file name has no parent folder and gives an empty string, with no separator added.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? std::string() : JoinFolder(folder, "");
}

}  // namespace

// ---------------------------------------------------------------------------- the sink

CDataTreeList& CCorvantaDocSink::DataTree()
{
    return Document.DataTree;
}

CDataTreeBranch* CCorvantaDocSink::AddNewDataSet(const std::string& name)
{
    return Document.AddNewDataSet(name);
}

CDataTreeBranch* CCorvantaDocSink::AddDataSetToTree(DWORD dataSetId, FloatArray times, FloatArray values,
                                                    const std::string& name, WORD interval, const std::string& unit,
                                                    const CPreciseTime& start, WORD channelWord, BYTE sensorIndex,
                                                    WORD sensorType)
{
    // The two arrays came in by value and are moved on, so a long series is not copied again here.
    return Document.AddDataSetToTree(dataSetId, std::move(times), std::move(values), name, interval, unit, start,
                                     channelWord, sensorIndex, sensorType);
}

void CCorvantaDocSink::RemoveDataSet(DWORD dataSetId)
{
    // The removal goes through the document and not straight to the data tree, so that the graph
    // and the table let go of the plots before their records disappear.
    Document.RemoveDataSetFromTree(dataSetId);
}

short CCorvantaDocSink::AskFileTimeZone()
{
    // The short form: OK only. Whatever closes it, its zone is the answer (0 unless OK).
    CTimeZoneDialog dialog(0, Document.MainFrame);
    // The dialog gets its settings before it runs, since RunModal returns only once it has closed.
    dialog.SetSettings(&Document.Settings);
    RunModal(dialog);
    return dialog.GetTimeZone();
}

void CCorvantaDocSink::DisplayLoadedDataSet(CDataTreeBranch* dataSet)
{
    CDataTreeView* map = Document.DataTreeView;
    if (!map || !dataSet)
        return;
    const DWORD id = dataSet->Id;
    Document.DisplayDataSet(id);
    // DisplayDataSet ends by collapsing the whole map, so the root and this data set are opened
    // again afterwards. Expanding first would have no lasting effect.
    map->Expand(map->RootItem);
    map->Expand(id);
}

void CCorvantaDocSink::ResetReportDataSets()
{
    // The loop takes each entry by reference because the array's own pointers have to be cleared,
    // not copies of them.
    for (CDataTreeBranch*& entry : Document.ReportDataSets)
        entry = nullptr;
    Document.ReportDataSetCount = 0;
}

void CCorvantaDocSink::SetStatusText(const std::string& text)
{
    Document.SetStatusText(text);
}

void CCorvantaDocSink::ShowBusyMessage(const std::string& text)
{
    Document.BusyMessage.ShowProgress(text);
}

void CCorvantaDocSink::AddAuditTrailEntry(int eventCode, const std::string& fileName, const std::string& note)
{
    // Without a communication view the entry is dropped silently, and the file operation goes on.
    if (Document.CommView)
        Document.CommView->AddAuditTrailEntry(eventCode, -1, "", -1, fileName, note);
}

// ---------------------------------------------------------------------------- data sets

std::string CCorvantaDoc::MakeUniqueDataSetName(const std::string& comment) const
{
    // The bare name counts as the first, so the counter starts at 2. With "Cellar" and "Cellar 2"
    // in the tree, another "Cellar" becomes "Cellar 3"; the number is added to the trimmed base
    // each time, never to the previous try.
    const std::string base = TrimBlanks(comment);
    std::string name = base;
    for (int counter = 2; DataTree.FindByName(name); ++counter)
        name = base + " " + std::to_string(counter);
    return name;
}

CDataTreeBranch* CCorvantaDoc::AddNewDataSet(const std::string& name)
{
    CDataTreeView* map = FindDataTreeView();
    if (!map)
        return nullptr;
    // The map item comes first because its number becomes the id of the data-tree record. An item
    // of 0 means the map made none, and then no record is added either.
    const DWORD item = map->InsertDataSet(name);
    if (!item)
        return nullptr;
    return DataTree.AddDataSet(item, name);
}

CDataTreeBranch* CCorvantaDoc::AddDataSetToTree(DWORD dataSetId, FloatArray times, FloatArray values,
                                                const std::string& name, WORD interval, const std::string& unit,
                                                const CPreciseTime& start, WORD channelWord, BYTE sensorIndex,
                                                WORD sensorType)
{
    CDataTreeView* map = FindDataTreeView();
    if (!map)
        return nullptr;
    // The parent is checked before the map is touched, so a wrong id leaves no plot item behind
    // without a record.
    const CDataTreeBranch* dataSet = DataTree.FindBranch(dataSetId);
    if (!dataSet || !dataSet->IsDataSet())
        return nullptr;
    const DWORD item = map->InsertPlot(dataSetId, name);
    if (!item)
        return nullptr;
    float minimum = 0.0f;
    float maximum = 0.0f;
    // The starting scale depends on the sensor type alone; the values themselves are not looked
    // at.
    GetNewPlotScaleRange(sensorType, minimum, maximum);
    return DataTree.AddPlot(dataSetId, item, std::move(times), std::move(values), name, interval, unit, start,
                            channelWord, sensorIndex, minimum, maximum, sensorType);
}

const CSensorCalibration& CCorvantaDoc::Calibration() const
{
    return Logger.SensorCalibration();
}

void CCorvantaDoc::GetNewPlotScaleRange(WORD sensorType, float& minimum, float& maximum)
{
    // User-defined and external inputs, and any type without a row of its own, take the
    // wide range.
    if (sensorType == 255 || sensorType == 200 || sensorType >= SENSOR_TYPE_ROW_COUNT) {
        minimum = -9999999.0f;
        maximum = 9999999.0f;
        return;
    }
    // With this logger found, every type that passed the test above starts at -40 to 80, and the
    // calibration row is not read.
    if (Logger.BrisolaneFound()) {
        minimum = -40.0f;
        maximum = 80.0f;
        return;
    }
    const SensorTypeCalibrationStruct& row = Calibration().TypeCalibrations[sensorType];
    minimum = row.Low;
    maximum = row.High;
}

CDataTreeBranch* CCorvantaDoc::ShownDataSet() const
{
    // An item of 0 means that the graph shows no data set.
    if (!GraphView || GraphView->ShownSessionItem == 0)
        return nullptr;
    // The graph keeps an id and not a pointer, so the record is looked up afresh; an id that is no
    // longer in the tree, or is not a data set's, gives null.
    CDataTreeBranch* dataSet = DataTree.FindBranch(GraphView->ShownSessionItem);
    return dataSet && dataSet->IsDataSet() ? dataSet : nullptr;
}

void CCorvantaDoc::TakePlotOffViews(CDataTreeBranch* plot)
{
    if (!plot)
        return;
    if (TableView) {
        // The table is asked to remove only a plot it holds. The loop stops right after the
        // removal, so it does not walk on through a list that has just changed.
        for (int i = 0; i < TableView->ShownDataSetCount; ++i) {
            if (TableView->ShownDataSets[i].Branch == plot) {
                TableView->RemoveDataSet(plot);
                break;
            }
        }
    }
    // A negative slot means the graph does not show this plot.
    if (GraphView && GraphView->FindPlotSlot(plot->Id) >= 0)
        GraphView->RemovePlot(plot->Id, -1);
}

// The order matters: the views let go of the plots first, then the map items go, and the data-tree
// records go last, because the steps before still use them.
void CCorvantaDoc::RemoveDataSetFromTree(DWORD dataSetId)
{
    const CDataTreeBranch* dataSet = DataTree.FindBranch(dataSetId);
    if (dataSet && dataSet->IsDataSet()) {
        // When the data set is the one on the graph, both views are emptied in one go, including
        // plots of other data sets shown beside it.
        if (GraphView && GraphView->ShownSessionItem == dataSetId) {
            GraphView->ClearGraph(TRUE);
            if (TableView)
                TableView->ResetTable(TRUE);
        }
        // A plot shown beside another data set's plots leaves the graph and the table before
        // its record goes.
        for (CDataTreeBranch* plot = DataTree.GetNextPlot(dataSetId); plot; plot = DataTree.GetNextPlot(plot->Id))
            TakePlotOffViews(plot);
    }
    if (DataTreeView)
        DataTreeView->DeleteItemAndChildren(dataSetId);
    DataTree.RemoveDataSet(dataSetId);
}

// ---------------------------------------------------------------------------- saving

std::string CCorvantaDoc::MakeDefaultFileName(const CDataTreeBranch& dataSet, const CDataTreeBranch& firstPlot,
                                              BOOL project)
{
    // The result is a bare name made of the data set's name, the start time of its first plot and
    // the extension. The characters are replaced before the caller puts the folder in front.
    const std::string name = dataSet.Name + " " + OwnStartTime(firstPlot).FormatForFileName(false) + "." +
                             (project ? PROJECT_FILE_EXTENSION : DATA_FILE_EXTENSION);
    return ReplaceFileNameCharacters(name);
}

IRecentFileList* CCorvantaDoc::RecentFileList() const
{
    CCorvantaApp* app = CCorvantaApp::Instance();
    return app ? app->RecentFiles() : nullptr;
}

void CCorvantaDoc::AddToRecentFiles(const std::string& path)
{
    if (IRecentFileList* list = RecentFileList()) {
        list->Add(path);
        list->Save();
    }
}

void CCorvantaDoc::ClearDataChangedIfAllSaved()
{
    // One data set written does not make the others safe: a data set that was never written
    // to a file keeps the flag set, so that closing still offers to save it.
    for (int i = 0; i < DataTree.GetCount(); ++i) {
        // Data sets and plots stand in the same list, and only data sets are tested for a source
        // key. With two data sets, one written and one with an empty key, the flag stays set; an
        // empty tree clears it.
        const CDataTreeBranch* record = DataTree.GetAt(i);
        if (record && record->IsDataSet() && record->SourceKey.empty())
            return;
    }
    DataChanged = 0;
}

// A null data set stands for the one on the graph. Without the dialog the file name is worked out
// here; with it that name is only the suggestion. TRUE is returned only after the file has been
// written.
BOOL CCorvantaDoc::SaveData(BOOL showDialog, CDataTreeBranch* dataSet, BOOL project, int spare, BYTE kind)
{
    (void)spare;
    // This is emptied first, so that after a failed or cancelled save it does not still name an
    // earlier file.
    LastSavedFile.clear();

    if (!MakeFolders(Settings.DataFolder)) {
        const std::string fallback = GetApplicationDirectory() + "Corvanta Data/";
        if (!MakeFolders(fallback)) {
            ShowMessage(DATA_FOLDER_MESSAGE);
            return FALSE;
        }
        // The fallback folder becomes the stored setting, so later saves and the Open prompt start
        // from it too.
        Settings.DataFolder = fallback;
        Settings.Save();
    }
    if (kind == FILE_KIND_DATA_REPORT || kind == FILE_KIND_LOGGER_REPORT)
        return FALSE;

    // The default name needs the start time of a first plot, so a data set without plots is
    // refused below, as is a call with nothing on the graph.
    if (!dataSet)
        dataSet = ShownDataSet();
    if (!dataSet || !dataSet->IsDataSet())
        return FALSE;
    const CDataTreeBranch* firstPlot = DataTree.GetNextPlot(dataSet->Id);
    if (!firstPlot)
        return FALSE;

    // A data set saved on its own never overwrites the project it came from; a project is
    // saved back only into a project file.
    const std::string key = dataSet->SourceKey;
    const bool keyIsProject = ExtensionOf(key) == PROJECT_FILE_EXTENSION;
    // The known file is reused only when its type matches the request. A data set from a project
    // file saved as plain data gets a new name in the data folder; the same data set saved as a
    // project goes back to its own file.
    const bool defaultName = key.empty() || (project && !keyIsProject) || (!project && keyIsProject);
    const std::string name =
        defaultName ? JoinFolder(Settings.DataFolder, MakeDefaultFileName(*dataSet, *firstPlot, project)) : key;

    // Both ways of saving leave through here on failure. The changed flag is not touched, so the
    // data still count as unsaved.
    auto failed = [this] {
        SetStatusText("Cannot save file");
        ShowMessage("Cannot save file");
        return FALSE;
    };

    if (!showDialog) {
        CCorvantaFile file(DataSink, Settings);
        if (!file.Save(name, dataSet, project ? 1 : 0, 0, "", kind))
            return failed();
        SetStatusText("File saved");
        ClearDataChangedIfAllSaved();
        LastSavedFile = name;
        CurrentFileName = name;
        AddToRecentFiles(name);
        return TRUE;
    }

    const std::optional<std::string> chosen = Prompts().SaveFile("Save As", CorvantaFileFilters(), name);
    if (!chosen || chosen->empty())
        return FALSE;
    std::string path = *chosen;
    // The extension is completed before anything below looks at it, so the folder, the project
    // test and the save all work with the final path.
    if (std::filesystem::path(path).extension().empty())
        path += std::string(".") + DATA_FILE_EXTENSION;
    // The chosen folder is remembered even if the save that follows fails.
    Settings.DataFolder = FolderOf(path);
    Settings.Save();
    // Picking a project file name in the dialog turns the save into a project save, although the
    // command asked for plain data.
    if (ExtensionOf(path) == PROJECT_FILE_EXTENSION)
        project = TRUE;
    // The former file is passed on only when the data set moves to another path; saving over its
    // own file passes an empty string.
    const std::string oldName = dataSet->SourceKey != path ? dataSet->SourceKey : std::string();
    CCorvantaFile file(DataSink, Settings);
    if (!file.Save(path, dataSet, project ? 1 : 0, 0, oldName, kind))
        return failed();
    if (project)
        ProjectDataLoaded = 1;
    SetStatusText("File saved");
    ClearDataChangedIfAllSaved();
    LastSavedFile = path;
    CurrentFileName = path;
    AddToRecentFiles(path);
    return TRUE;
}

BOOL CCorvantaDoc::SaveAll()
{
    if (DataTree.GetCount() == 0)
        return TRUE;
    // The data sets are collected first, so the saving loop does not depend on positions in the
    // tree.
    std::vector<CDataTreeBranch*> dataSets;
    for (int i = 0; i < DataTree.GetCount(); ++i) {
        CDataTreeBranch* record = DataTree.GetAt(i);
        if (record && record->IsDataSet())
            dataSets.push_back(record);
    }
    int saved = 0;
    for (CDataTreeBranch* dataSet : dataSets) {
        // A data set that came from a project gets a data file of its own.
        const std::string& key = dataSet->SourceKey;
        // With the key emptied, SaveData falls back to the default name. If that save fails, the
        // empty key also keeps the changed flag from being cleared by the other saves.
        if (key.size() > 4 && ExtensionOf(key) == PROJECT_FILE_EXTENSION)
            dataSet->SourceKey.clear();
        if (SaveData(FALSE, dataSet, FALSE, 0, 0))
            ++saved;
    }
    std::string text;
    if (saved == 0)
        text = "No files were saved";
    else if (saved == 1)
        text = "One file was saved";
    else
        text = std::to_string(saved) + " files were saved";
    SetStatusText(text);
    ShowMessage(text);
    // TRUE needs every data set written. With three data sets of which one has no plot, SaveData
    // refuses that one, the message says "2 files were saved" and the result is FALSE, so
    // ClearData keeps everything.
    return saved == static_cast<int>(dataSets.size());
}

// TRUE means the data are gone; FALSE means the user cancelled or a save failed, and nothing has
// been cleared.
BOOL CCorvantaDoc::ClearData(BOOL ask)
{
    if (ask && (DataChanged || GraphFormatChanged)) {
        const int answer = ShowMessage(CHANGED_DATA_QUESTION, MSG_TYPE_YES_NO_CANCEL);
        if (answer == IDYES) {
            // Every data set is saved, not only the one on the graph; data that could not
            // be saved are kept.
            if (!SaveAll())
                return FALSE;
        } else if (answer != IDNO) {
            return FALSE;
        }
    }
    Logger.ClearChannels();
    SetTitle("Wendmark");
    ProjectDataLoaded = 0;
    DailyStatusShown = 0;
    // The table and the graph hold pointers to data-tree records, so both are emptied before the
    // tree is.
    if (TableView)
        TableView->ResetTable(TRUE);
    if (GraphView)
        GraphView->ClearGraph(TRUE);
    DataTree.RemoveAll();
    if (DataTreeView) {
        DataTreeView->DeleteAllItems();
        DataTreeView->ResetTree();
        CacheViewPointers();
    }
    SetStatusText("Data cleared");
    if (MainFrame) {
        MainFrame->EnableDataCommands(FALSE);
        MainFrame->DewPointInternalChecked = 0;
        MainFrame->DewPointExternalChecked = 0;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------- opening

BOOL CCorvantaDoc::LoadReplacing(const std::string& path, CCorvantaFile& file)
{
    // The ids are noted before loading, because afterwards the new data sets could not be told
    // from the old ones by their path. If the file was already open as item 7, only item 7 goes
    // once the new copy is in.
    std::vector<DWORD> previous;
    for (int i = 0; i < DataTree.GetCount(); ++i) {
        const CDataTreeBranch* record = DataTree.GetAt(i);
        if (record && record->IsDataSet() && record->SourceKey == path)
            previous.push_back(record->Id);
    }
    // A failed load returns before anything is removed, so the earlier data stay.
    if (!file.Load(path, FALSE))
        return FALSE;
    for (DWORD id : previous)
        RemoveDataSetFromTree(id);
    return TRUE;
}

BOOL CCorvantaDoc::SaveAllAsProject()
{
    // SaveData needs one data set to take a name and a source key from. The one on the graph is
    // preferred; otherwise the loop stops at the first that has a plot.
    CDataTreeBranch* target = ShownDataSet();
    for (int i = 0; !target && i < DataTree.GetCount(); ++i) {
        CDataTreeBranch* record = DataTree.GetAt(i);
        if (record && record->IsDataSet() && DataTree.GetNextPlot(record->Id))
            target = record;
    }
    if (!target)
        return TRUE;  // no plot anywhere: nothing to save
    return SaveData(FALSE, target, TRUE, 0, 0);
}

void CCorvantaDoc::OpenDataFile()
{
    CCorvantaFile file(DataSink, Settings);
    // The input comes from members, so callers set OpenFilePath and OpenFileName before they call
    // this.
    if (!LoadReplacing(OpenFilePath, file)) {
        SetStatusText("Cannot open file");
        ShowMessage("Cannot open file");
        return;
    }
    // Opening a report file leaves the data folder as it was.
    if (file.Kind != FILE_KIND_DATA_REPORT && file.Kind != FILE_KIND_LOGGER_REPORT) {
        Settings.DataFolder = FolderOf(OpenFilePath);
        Settings.Save();
    }
    if (CommView)
        CommView->AddAuditTrailEntry(AUDIT_FILE_OPENED, -1, "", -1, OpenFileName, "");
    // The mark is only set here, never taken back; ClearData resets it.
    if (ExtensionOf(OpenFilePath) == PROJECT_FILE_EXTENSION)
        ProjectDataLoaded = 1;
    if (file.DailyFlag) {
        DailyStatusShown = 1;
        ShowDailyStatus();
    }
    CurrentFileName = OpenFilePath;
    SetStatusText("File opened");
    SetTitle(OpenFilePath);
    if (DefaultZoomActive && GraphView)
        GraphView->ShowTimeRange();
    AddToRecentFiles(OpenFilePath);
}

BOOL CCorvantaDoc::OnOpenDocument(const std::string& path)
{
    std::error_code ec;
    // The error_code form keeps is_regular_file from throwing, and the temporary stream tests that
    // the file can be read at all.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec) || !std::ifstream(path, std::ios::binary))
        return FALSE;
    CCorvantaFile file(DataSink, Settings);
    if (LoadReplacing(path, file)) {
        CurrentFileName = path;
        SetStatusText("File opened");
        AddToRecentFiles(path);
    } else {
        SetStatusText("Cannot open file");
        ShowMessage("Cannot open file");
    }
    // FALSE is kept for a path that cannot be opened as a file. A file that opens but does not
    // load has been reported above and still returns TRUE.
    return TRUE;
}

void CCorvantaDoc::ReloadCurrentFile()
{
    // A reload needs a data set in the tree that came from the current file; after a clear there
    // is none, and nothing happens.
    if (CurrentFileName.empty() || !DataTree.FindDataSetByKey(CurrentFileName))
        return;
    if (GraphView)
        GraphView->ClearGraph(TRUE);
    if (TableView) {
        TableView->ResetTable(TRUE);
        TableView->SetDecimals(10);
    }
    // The data set that came from the file goes once the file has been read again, so a
    // file that cannot be read leaves it in the program.
    const std::filesystem::path path(CurrentFileName);
    OpenFilePath = CurrentFileName;
    OpenFileName = path.filename().string();
    OpenFileExt = ExtensionOf(CurrentFileName);
    OpenDataFile();
}

void CCorvantaDoc::OpenCommandLineFile()
{
    // All three views must exist, since opening shows its result in them; a call before that does
    // nothing.
    if (CommandLineFile.empty() || !GraphView || !TableView || !DataTreeView)
        return;
    const std::filesystem::path path(CommandLineFile);
    ClearData(FALSE);
    OpenFileName = path.filename().string();
    OpenFilePath = CommandLineFile;
    OpenFileExt = path.extension().string();
    if (!OpenFileExt.empty() && OpenFileExt.front() == '.')
        OpenFileExt.erase(0, 1);
    OpenDataFile();
}

// ---------------------------------------------------------------------------- file commands

void CCorvantaDoc::OnFileNew()
{
    // The graph commands are switched off only if the data were really cleared, not after a
    // cancel.
    if (ClearData(TRUE) && GraphView)
        GraphView->EnableGraphCommands(FALSE);
}

void CCorvantaDoc::OnFileOpen()
{
    std::string folder = Settings.DataFolder;
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
        // This folder serves only as the starting place of the prompt; the stored data folder is
        // not changed.
        folder = GetApplicationDirectory() + "Corvanta Data/";
        MakeFolders(folder);
    }
    const std::optional<std::string> chosen = Prompts().OpenFile("Open", CorvantaFileFilters(), folder);
    if (!chosen || chosen->empty())
        return;
    const std::string path = *chosen;
    const std::string ext = ExtensionOf(path);

    // Yes saves all data as a project first (nothing is opened when that fails); Yes and No
    // then start from an empty data tree.
    auto offerSave = [this](const char* question) {
        const int answer = ShowMessage(question, MSG_TYPE_YES_NO_CANCEL);
        if (answer == IDYES) {
            if (!SaveAllAsProject())
                return false;
        } else if (answer != IDNO) {
            return false;
        }
        // With this flag still set, the ClearData call inside OnFileNew would ask about the same
        // data a second time.
        DataChanged = 0;
        OnFileNew();
        return true;
    };
    // The question depends on the type of file: a project asks when project data are loaded, a
    // report when there are changes. Anything else is opened without asking, beside the data
    // already in the tree.
    if (ext == PROJECT_FILE_EXTENSION && ProjectDataLoaded) {
        if (!offerSave(OPEN_PROJECT_QUESTION))
            return;
    } else if (ext == REPORT_FILE_EXTENSION && DataChanged) {
        if (!offerSave(OPEN_REPORT_QUESTION))
            return;
    }

    const std::filesystem::path chosenPath(path);
    OpenFileName = chosenPath.filename().string();
    OpenFilePath = path;
    OpenFileExt = chosenPath.extension().string();
    if (!OpenFileExt.empty() && OpenFileExt.front() == '.')
        OpenFileExt.erase(0, 1);
    OpenDataFile();
}

void CCorvantaDoc::OnFileSave()
{
    // The null data set makes SaveData take the one on the graph.
    SaveData(FALSE, nullptr, FALSE, 0, 0);
}

void CCorvantaDoc::OnFileSaveAs()
{
    SaveData(TRUE, nullptr, FALSE, 0, 0);
}

void CCorvantaDoc::OnFileSaveAll()
{
    SaveAll();
    GraphFormatChanged = 0;
}

void CCorvantaDoc::OnFileSaveProject()
{
    SaveData(FALSE, nullptr, TRUE, 0, 0);
}

// ---------------------------------------------------------------------------- daily file

std::string CCorvantaDoc::MakeDailyFileName(const CPreciseTime& day)
{
    return std::string(DAILY_FILE_PREFIX) + " " + day.FormatForFileName(true) + "." + PROJECT_FILE_EXTENSION;
}

void CCorvantaDoc::LoadTodaysDailyFile()
{
    // Today's calendar date, whatever the day boundary says.
    DailyFileName = MakeDailyFileName(CPreciseTime::GetCurrentTime());
    CCorvantaFile file(DataSink, Settings);
    // The result is not looked at: on a day without a file yet, the tree simply stays as it is.
    file.Load(JoinFolder(Settings.DailyDownloadFolder, DailyFileName), FALSE);
    DataChanged = 0;
    // The empty name makes the next SaveDailyFile work out the day boundary for itself and arm the
    // timer if needed.
    DailyFileName.clear();
}

BOOL CCorvantaDoc::SaveDailyFile()
{
    if (!CreateDataDirectories(Settings.DailyDownloadFolder))
        return FALSE;
    if (DailyFileName.empty()) {
        const CPreciseTime now = CPreciseTime::GetCurrentTime();
        // The boundary is the next moment at which the daily file changes. With 06:00 set, at
        // 05:00 on the 10th it is the 10th at 06:00; at 07:00 that has passed and it becomes the
        // 11th at 06:00. The file is named after the boundary's date.
        DailyDayBoundary = CPreciseTime(now.GetYear(), now.GetMonth(), now.GetDay(), Settings.DailyFileHour,
                                        Settings.DailyFileMinute, 0);
        if (DailyDayBoundary < now)
            DailyDayBoundary += CPreciseTimeSpan(1, 0, 0, 0);
        DailyFileName = MakeDailyFileName(DailyDayBoundary);
        // The rollover timer is started once and kept; later names do not start another.
        if (!DailyTimerArmed) {
            CCommView* comm = FindCommView();
            if (comm && comm->SetTimer(TIMER_DAILY_FILE_ROLLOVER, DAILY_FILE_ROLLOVER_MS))
                DailyTimerArmed = 1;
            else
                ShowMessage(SET_TIMER_FAILED_MESSAGE);
        }
    }

    bool anyDataSet = false;
    for (int i = 0; i < DataTree.GetCount() && !anyDataSet; ++i)
        anyDataSet = DataTree.GetAt(i)->IsDataSet();
    if (!anyDataSet) {
        DataChanged = 0;  // nothing to write
        return TRUE;
    }
    CCorvantaFile file(DataSink, Settings);
    // No single data set is named here: the null pointer goes with the project flag, unlike in
    // SaveData, which always passes one.
    if (!file.Save(JoinFolder(Settings.DailyDownloadFolder, DailyFileName), nullptr, TRUE, 1, "", FILE_KIND_DATA)) {
        // The data stay unsaved (and are offered for saving at exit).
        SetStatusText("Cannot save file");
        ShowMessage("Cannot save file");
        return FALSE;
    }
    DataChanged = 0;
    return TRUE;
}

void CCorvantaDoc::OnDailyDownloadTimer()
{
    const CPreciseTime now = CPreciseTime::GetCurrentTime();
    // The day ends only when the boundary has passed; a tick exactly on it still belongs to the
    // old day.
    if (!(now > DailyDayBoundary))
        return;
    // Nothing unsaved is thrown away with the old day: it goes into the ending day's file
    // first. When that fails the day is not ended; the next tick tries again.
    if (DataChanged && !SaveDailyFile())
        return;
    DailyDayBoundary += CPreciseTimeSpan(1, 0, 0, 0);
    DailyFileName = MakeDailyFileName(DailyDayBoundary);
    // Nothing needs to be asked: either there were no changes, or SaveDailyFile has just written
    // them. The name and the boundary already belong to the new day.
    ClearData(FALSE);
}
