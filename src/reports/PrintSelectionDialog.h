#pragma once
// "Print options": File > Print asks whether the graph or the table is printed and, for the
// table, all data or the rows from one date and time to another. The range is offered from
// the graph: the plot in its first slot gives the start time S and the interval I, its time
// axis the range shown (Min = S + I x axis minimum, Max = S + I x axis maximum, both axis
// ends cut to whole samples). From never lies before Min, To never after Max, and From
// never after To.
//
// Modal, run through RunModal; controls by objectName: radio buttons "2019" Graph and
// "2018" Table, the group box "1213", the check box "1183" (all data), the labels "1214"
// and "1215", the From pickers "1184" (date) and "1185" (time), the To pickers "1186" and
// "1187", the buttons "2004" Print and "2" Cancel.
//
// After Print: PrintTable chooses the table or the graph; AllRows, or else FirstIndex to
// LastIndex (table rows counted from S in intervals of I, truncated), are the rows.
#include "core/PreciseTime.h"
#include "platform/Types.h"

#include <QDialog>

class CGraphView;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimeEdit;

constexpr int IDD_PRINT_SELECTION = 168;
constexpr int IDC_PRINT_GRAPH = 2019;
constexpr int IDC_PRINT_TABLE = 2018;
constexpr int IDC_PRINT_RANGE_GROUP = 1213;
constexpr int IDC_PRINT_ALL_DATA = 1183;
constexpr int IDC_PRINT_FROM_LABEL = 1214;
constexpr int IDC_PRINT_FROM_DATE = 1184;
constexpr int IDC_PRINT_FROM_TIME = 1185;
constexpr int IDC_PRINT_TO_LABEL = 1215;
constexpr int IDC_PRINT_TO_DATE = 1186;
constexpr int IDC_PRINT_TO_TIME = 1187;
constexpr int IDC_PRINT_BUTTON = 2004;

// The table rows of the range From..To of a recording that starts at start with that
// interval: whole seconds from the start divided by the interval (64-bit, truncated
// toward zero, then brought into the int range). An interval of 0, or a time that is not
// valid, selects every row (*allRows TRUE, both indices 0).
void ComputePrintRows(const CPreciseTime& start, WORD intervalSeconds, const CPreciseTime& from,
                      const CPreciseTime& to, int* firstIndex, int* lastIndex, BYTE* allRows);

class CPrintSelectionDialog : public QDialog {
    Q_OBJECT
public:
    explicit CPrintSelectionDialog(QWidget* parent = nullptr);

    int FirstIndex = 0;
    int LastIndex = 0;
    BYTE PrintTable = TRUE;
    BYTE AllRows = TRUE;

    void SetGraphView(CGraphView* graphView) { GraphView = graphView; }

    void OnInitDialog();
    void InitRangePickers();
    void OnAllDataClicked();
    // A picker changed: From (TRUE) or To (FALSE) is brought back into the range.
    void OnRangeChanged(BOOL fromChanged);
    void OnGraphClicked();
    void OnTableClicked();
    void ComputeIndices();
    // Print: the indices, then the dialog ends with IDOK.
    void OnPrint();
    void OnCancel();
    int DoModal();

    // The times the pickers hold (date of the date picker, time of day of the time picker).
    CPreciseTime FromTime() const;
    CPreciseTime ToTime() const;
    void SetFromTime(const CPreciseTime& time);
    void SetToTime(const CPreciseTime& time);

    QRadioButton* GraphButton = nullptr;    // 2019
    QRadioButton* TableButton = nullptr;    // 2018
    QGroupBox* RangeGroup = nullptr;        // 1213
    QCheckBox* AllDataBox = nullptr;        // 1183
    QLabel* FromLabel = nullptr;            // 1214
    QDateEdit* FromDate = nullptr;          // 1184
    QTimeEdit* FromTimeEdit = nullptr;      // 1185
    QLabel* ToLabel = nullptr;              // 1215
    QDateEdit* ToDate = nullptr;            // 1186
    QTimeEdit* ToTimeEdit = nullptr;        // 1187
    QPushButton* PrintButton = nullptr;     // 2004
    QPushButton* CancelButton = nullptr;    // 2

    void setVisible(bool visible) override;
    void reject() override;   // Escape and the close box: Cancel

private:
    void BuildControls();
    // Min and Max from the graph's first slot and its time axis; FALSE without a plot there.
    BOOL GetRange(CPreciseTime& minimum, CPreciseTime& maximum) const;
    void EnablePickers(bool enable);

    CGraphView* GraphView = nullptr;
    bool Initialised = false;
    bool Setting = false;   // the pickers are being set from code
};
