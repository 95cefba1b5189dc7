#pragma once
// The "Scale" page of the graph properties: for the time axis and the Y axis of each plot
// shown, whether the axis scales itself or shows a fixed range (a minimum and a maximum for
// a Y axis, From and To dates and times for the time axis), and the default zoom (a window
// of the day the time axis shows instead of the whole time range) with its dialog. On OK
// every axis is applied to the graph and its slots, and a fixed Y range becomes the range
// of its sensor type for plots shown later.
//
// Values are shown in the display unit (temperature plots in degrees Fahrenheit under the
// Fahrenheit setting, the MKT excepted) and kept in the plots' own unit. In a histogram the
// first entry is the axis of the bins' values, edited as a minimum and a maximum like a Y
// axis, and the second the share of samples, never converted.
//
// Controls by objectName: "1208" label, "1089" axis combo, "1096" Autoscale, "1181" "Min:",
// "1019" minimum, "1182" "Max:", "1020" maximum, "1179" "From:", "184" From date, "185"
// From time, "1180" "To:", "186" To date, "187" To time, "1216" "Use default zoom",
// "1129" "Set default zoom", "1130" "Restore defaults", "1014" the hidden "Grid lines".
#include "core/PreciseTime.h"
#include "platform/Types.h"

#include <QWidget>

#include <string>
#include <vector>

class CGraphView;
class CSettings;
class IViewDocument;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

constexpr int IDD_GRAPH_FORMAT_SCALES = 2047;
constexpr int IDC_SCALE_SELECT_LABEL = 1208;
constexpr int IDC_SCALE_AXIS_COMBO = 1089;
constexpr int IDC_SCALE_AUTOSCALE = 1096;
constexpr int IDC_SCALE_MIN_LABEL = 1181;
constexpr int IDC_SCALE_MIN = 1019;
constexpr int IDC_SCALE_MAX_LABEL = 1182;
constexpr int IDC_SCALE_MAX = 1020;
constexpr int IDC_SCALE_FROM_LABEL = 1179;
constexpr int IDC_SCALE_FROM_DATE = 184;
constexpr int IDC_SCALE_FROM_TIME = 185;
constexpr int IDC_SCALE_TO_LABEL = 1180;
constexpr int IDC_SCALE_TO_DATE = 186;
constexpr int IDC_SCALE_TO_TIME = 187;
constexpr int IDC_SCALE_USE_DEFAULT_ZOOM = 1216;
constexpr int IDC_SCALE_SET_DEFAULT_ZOOM = 1129;
constexpr int IDC_SCALE_RESTORE_DEFAULTS = 1130;
constexpr int IDC_SCALE_GRID_LINES = 1014;

constexpr const char* SCALE_RANGE_MESSAGE = "Please enter a minimum below the maximum.";

// The scale of one axis as the page edits it.
struct GraphScaleInfoStruct {
    DWORD Autoscale = 1;
    double Minimum = 0.0;   // Y axis: the plot's own unit; time axis: sample positions of slot 0's plot
    double Maximum = 0.0;
    DWORD GridLines = 0;
};

class CGraphFormatScales : public QWidget {
    Q_OBJECT
public:
    explicit CGraphFormatScales(QWidget* parent = nullptr);

    // Before the sheet is shown.
    void SetGraphView(CGraphView* view, IViewDocument* document);

    // Texts and the axes; runs once, when the page is first shown.
    void OnInitDialog();
    bool Initialised() const { return InitDone; }

    void LoadScales();
    void ShowScale(short entry);
    void SetTimePickers();
    void SyncTimeRange(BOOL fromChanged);
    // The fixed time range From-To as sample positions of slot 0's plot into entry 0: To
    // earlier than From runs into the next day; an interval of 0 gives 0 to 1.
    void ReadTimeRange();

    void OnSelectAxis();
    void OnAutoscale();
    void OnGridLines();
    void OnMinChange();
    void OnMaxChange();
    void OnUseDefaultZoom();
    void OnSetDefaultZoom();
    void OnRestoreDefaults();
    // FALSE, with SCALE_RANGE_MESSAGE and that axis selected, while a fixed Y range has its
    // minimum at or above its maximum: nothing is applied and the sheet stays open.
    BOOL CheckScales();
    // Applies every axis to the graph.
    void OnOK();

    // The value of a Min or Max text: FALSE (the value stays as it was) for a text whose
    // number is 0 unless it is exactly "0", and for one that is not a finite number; in
    // Fahrenheit the number is taken back to degrees Celsius.
    static BOOL ReadScaleText(const std::string& text, BOOL fahrenheit, double& value);
    // The text a Min or Max edit shows: "%.2f", in Fahrenheit as x x 1.8 + 32.
    static std::string ScaleText(double value, BOOL fahrenheit);

    std::vector<GraphScaleInfoStruct> Scales;  // entry 0 the time axis, entry i slot i - 1

    QLabel* SelectLabel = nullptr;
    QComboBox* AxisCombo = nullptr;
    QCheckBox* AutoscaleBox = nullptr;
    QLabel* MinLabel = nullptr;
    QLineEdit* MinEdit = nullptr;
    QLabel* MaxLabel = nullptr;
    QLineEdit* MaxEdit = nullptr;
    QLabel* FromLabel = nullptr;
    QDateEdit* FromDate = nullptr;
    QTimeEdit* FromTime = nullptr;
    QLabel* ToLabel = nullptr;
    QDateEdit* ToDate = nullptr;
    QTimeEdit* ToTime = nullptr;
    QCheckBox* UseDefaultZoomBox = nullptr;
    QPushButton* SetDefaultZoomButton = nullptr;
    QPushButton* RestoreDefaultsButton = nullptr;
    QCheckBox* GridLinesBox = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    short Selected() const;
    // The entry edits values (Min/Max) rather than times: every Y axis, and a histogram's
    // first axis.
    bool EditsValues(short entry) const;
    // The entry's values show in Fahrenheit.
    BOOL EntryInFahrenheit(short entry) const;
    const CSettings* Settings() const;
    void SetFromPickers(const CPreciseTime& time);
    void SetToPickers(const CPreciseTime& time);
    CPreciseTime PickedFrom() const;
    CPreciseTime PickedTo() const;
    // The moment of a time-axis position: slot 0's start plus its interval times the whole
    // position.
    CPreciseTime TimeOfPosition(double position) const;
    void EnableTimePickers(bool enable);

    CGraphView* GraphView = nullptr;
    IViewDocument* Document = nullptr;
    bool InitDone = false;
    bool SettingPickers = false;
};
