/*
 * Shows one row for each configured logger ID, comparing what the settings expect with what the
 * data tree holds. FillTable first picks one data set per ID from the tree, then walks the IDs in
 * ascending order and either writes the data set's values or marks the whole row as a fault. The
 * table is read-only and is filled once, when the dialog opens.
 */
#include "logger/dialogs/DailyStatusDialog.h"

#include "core/DataTree.h"
#include "platform/Prompts.h"
#include "storage/Settings.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>
#include <cstdio>
#include <map>

namespace {

struct ColumnStruct {
    const char* Heading;
    int WidthTwips;
    bool Centred;
};
// The order is the column order of the table, and FillTable addresses the cells by these
// positions, mostly as plain numbers. Moving an entry means changing the SetCell calls and
// COMMENT_COLUMN too.
constexpr std::array<ColumnStruct, DAILY_STATUS_COLUMNS> Columns{{
    {"ID", 700, true},
    {"S/N", 1150, true},
    {"Comment", 3000, false},
    {"Alarm", 1000, true},
    {"Battery", 1000, true},
    {"Trans.", 1000, true},
}};
// Twips per pixel on a 96 dpi screen.
constexpr int TWIPS_PER_PIXEL = 15;
constexpr int COMMENT_COLUMN = 2;

// Zero stands for no known serial number and is shown as "N/A".
std::string SerialText(long long serial)
{
    return serial == 0 ? std::string("N/A") : std::to_string(serial);
}

std::string BatteryText(float level)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(level));
    return buffer;
}

// Every plot of the data set within its alarm levels (a data set without plots is).
bool WithinLimits(const CDataTreeList& tree, const CDataTreeBranch& dataSet)
{
    // The search starts after the data set itself and goes on from each plot found, until
    // GetNextPlot returns null. The first plot outside its limits settles the answer.
    for (const CDataTreeBranch* plot = tree.GetNextPlot(dataSet.Id); plot; plot = tree.GetNextPlot(plot->Id))
        if (!plot->AllSamplesWithinLimits())
            return false;
    return true;
}

}  // namespace

CDailyStatusDialog::CDailyStatusDialog(const CDataTreeList& dataTree, const CSettings& settings, QWidget* parent)
    : CLoggerDialog(IDD_DAILY_STATUS, parent), DataTree(dataTree), Settings(settings)
{
    BuildControls();
}

void CDailyStatusDialog::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    Table = new QTableWidget(0, DAILY_STATUS_COLUMNS, this);
    Table->setObjectName(QString::number(IDC_DAILY_STATUS_TABLE));
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setSelectionMode(QAbstractItemView::NoSelection);
    Table->verticalHeader()->hide();
    int width = 0;
    for (int column = 0; column < DAILY_STATUS_COLUMNS; ++column) {
        // Integer division drops the remainder: 700 twips give 46 pixels, 1150 give 76, 1000 give
        // 66 and 3000 give 200. The six columns add up to 520, so the table's minimum width below
        // is 544.
        const int pixels = Columns[column].WidthTwips / TWIPS_PER_PIXEL;
        Table->setColumnWidth(column, pixels);
        width += pixels;
    }
    Table->setMinimumSize(width + 24, 320);
    // The comment takes what room the table has beyond its columns.
    Table->horizontalHeader()->setSectionResizeMode(COMMENT_COLUMN, QHeaderView::Stretch);
    layout->addWidget(Table);

    OkButton = MakeButton(IDOK, true, [this] { done(IDOK); });
    AddButtonRow(layout, {OkButton});
}

void CDailyStatusDialog::OnInitDialog()
{
    setWindowTitle("Daily Status");
    OkButton->setText("OK");
    QStringList headings;
    for (const ColumnStruct& column : Columns)
        headings << column.Heading;
    Table->setHorizontalHeaderLabels(headings);
    FillTable();
}

void CDailyStatusDialog::SetCell(int row, int column, const std::string& text, bool fault)
{
    // The table takes ownership of the item in setItem, so it is not deleted here.
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    if (Columns[column].Centred)
        item->setTextAlignment(Qt::AlignCenter);
    if (fault)
        item->setForeground(FaultColour());
    Table->setItem(row, column, item);
}

void CDailyStatusDialog::FillTable()
{
    // Removes earlier rows, so that filling again does not append a second set.
    Table->setRowCount(0);
    // The data set of each logger ID; a later one of the same ID replaces an earlier one.
    std::map<int, const CDataTreeBranch*> byId;
    // The map holds pointers into the tree, not copies, so the tree must not change until the rows
    // are written. Records that are not data sets, or whose ID lies outside the logger range, are
    // passed over.
    for (int i = 0; i < DataTree.GetCount(); ++i) {
        const CDataTreeBranch* record = DataTree.GetAt(i);
        if (record && record->IsDataSet() && record->CradleId >= LOGGER_ID_FIRST && record->CradleId <= LOGGER_ID_LAST)
            byId[record->CradleId] = record;
    }
    for (int id = LOGGER_ID_FIRST; id <= LOGGER_ID_LAST; ++id) {
        const LoggerIdStruct& configured = Settings.LoggerIds[static_cast<std::size_t>(id)];
        // A serial number of -1 marks an ID that gets no row. Zero does not: that ID is listed,
        // with "N/A" when the settings' number is shown.
        if (configured.SerialNumber == -1)
            continue;
        const int row = Table->rowCount();
        Table->insertRow(row);
        const auto found = byId.find(id);
        // Nothing was received under this ID, so serial number and name come from the settings and
        // every cell takes the fault colour.
        if (found == byId.end()) {
            SetCell(row, 0, std::to_string(id), true);
            SetCell(row, 1, SerialText(configured.SerialNumber), true);
            SetCell(row, 2, configured.Name, true);
            SetCell(row, 3, "---", true);
            SetCell(row, 4, "---", true);
            SetCell(row, 5, "NOK", true);
            continue;
        }
        const CDataTreeBranch& dataSet = *found->second;
        const bool within = WithinLimits(DataTree, dataSet);
        SetCell(row, 0, std::to_string(id), false);
        SetCell(row, 1, SerialText(dataSet.SerialNumber), false);
        SetCell(row, COMMENT_COLUMN, dataSet.Comment, false);
        // Only this cell can turn to the fault colour in a row that has data. A data set with no
        // plots reads "OK", as no plot breaks a limit.
        SetCell(row, 3, within ? "OK" : "NOK", !within);
        SetCell(row, 4, BatteryText(dataSet.BatteryLevel), false);
        SetCell(row, 5, "OK", false);
    }
}
