#pragma once
// The "Lines" page of the graph properties: for each plot shown the colour, style, weight
// and visibility of its line and the colour, style and visibility of its point markers,
// and the colour of the time axis. The two "Visible" boxes keep at least one of line and
// markers on; markers, and the dashed style, draw the line at weight 1. On OK every entry
// goes to the graph, to the view's slots and formats and to each shown plot's own format
// (which its data file keeps), and the graph's format counts as changed.
//
// Controls by objectName: "1208" label, "1089" plot combo, "1103" line group ("X Axis"
// while the time axis is selected), "1095" line Visible, "1210" "Color:", "1091" line
// colour, "4924" its colour button, "1104" "Style:", "1090" line style, "1105" "Weight:",
// "1092" weight, "1209" markers group, "1137" markers Visible, "1211" "Color:", "1134"
// marker colour, "4923" its colour button, "1212" "Style:", "1093" marker style, "1129"
// "Restore defaults".
#include "core/DataTree.h"
#include "platform/Types.h"

#include <QWidget>

#include <vector>

class CColorComboEx;
class CGraphView;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

constexpr int IDD_GRAPH_FORMAT_LINES = 2046;
constexpr int IDC_LINES_SELECT_LABEL = 1208;
constexpr int IDC_LINES_PLOT_COMBO = 1089;
constexpr int IDC_LINES_LINE_GROUP = 1103;
constexpr int IDC_LINES_LINE_VISIBLE = 1095;
constexpr int IDC_LINES_LINE_COLOR_LABEL = 1210;
constexpr int IDC_LINES_LINE_COLOR = 1091;
constexpr int IDC_LINES_LINE_COLOR_BUTTON = 4924;
constexpr int IDC_LINES_LINE_STYLE_LABEL = 1104;
constexpr int IDC_LINES_LINE_STYLE = 1090;
constexpr int IDC_LINES_WEIGHT_LABEL = 1105;
constexpr int IDC_LINES_WEIGHT = 1092;
constexpr int IDC_LINES_MARKERS_GROUP = 1209;
constexpr int IDC_LINES_MARKERS_VISIBLE = 1137;
constexpr int IDC_LINES_MARKER_COLOR_LABEL = 1211;
constexpr int IDC_LINES_MARKER_COLOR = 1134;
constexpr int IDC_LINES_MARKER_COLOR_BUTTON = 4923;
constexpr int IDC_LINES_MARKER_STYLE_LABEL = 1212;
constexpr int IDC_LINES_MARKER_STYLE = 1093;
constexpr int IDC_LINES_RESTORE_DEFAULTS = 1129;

// Line styles, marker styles and the marker combo's items.
constexpr DWORD LINE_STYLE_SOLID = 1;
constexpr DWORD LINE_STYLE_DASHED = 4;
constexpr DWORD MARKER_STYLES[4] = {10, 2, 6, 16};  // filled circle, filled square, filled diamond, plus

class CGraphFormatLines : public QWidget {
    Q_OBJECT
public:
    explicit CGraphFormatLines(QWidget* parent = nullptr);

    // Before the sheet is shown.
    void SetGraphView(CGraphView* view);

    // Texts, the style combos and the entries; runs once, when the page is first shown.
    void OnInitDialog();
    bool Initialised() const { return InitDone; }

    void InitStyleCombos();
    void LoadLineFormats();
    void ShowLineFormat(short entry);
    void SetLineColor(COLORREF colour);
    void SetMarkerColor(COLORREF colour);

    void OnSelectPlot();
    void OnLineStyleChange();
    void OnLineWeightChange();
    void OnMarkerStyleChange();
    void OnLineVisible();
    void OnMarkersVisible();
    void OnRestoreDefaults();
    void OnLineColorButton();
    void OnMarkerColorButton();
    // Applies every entry.
    void OnOK();

    // Entry 0 the time axis, entry i slot i - 1.
    std::vector<GraphLinesInfoStruct> Lines;

    QLabel* SelectLabel = nullptr;
    QComboBox* PlotCombo = nullptr;
    QGroupBox* LineGroup = nullptr;
    QCheckBox* LineVisibleBox = nullptr;
    QLabel* LineColorLabel = nullptr;
    CColorComboEx* LineColor = nullptr;
    QPushButton* LineColorButton = nullptr;
    QLabel* LineStyleLabel = nullptr;
    QComboBox* LineStyle = nullptr;
    QLabel* WeightLabel = nullptr;
    QComboBox* Weight = nullptr;
    QGroupBox* MarkersGroup = nullptr;
    QCheckBox* MarkersVisibleBox = nullptr;
    QLabel* MarkerColorLabel = nullptr;
    CColorComboEx* MarkerColor = nullptr;
    QPushButton* MarkerColorButton = nullptr;
    QLabel* MarkerStyleLabel = nullptr;
    QComboBox* MarkerStyle = nullptr;
    QPushButton* RestoreDefaultsButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    GraphLinesInfoStruct* SelectedEntry();
    void EnableLineControls(bool enable);
    void EnableMarkerControls(bool enable);

    CGraphView* GraphView = nullptr;
    bool InitDone = false;
};
