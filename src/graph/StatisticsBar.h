#pragma once
// The statistics bar under the graph: five columns of text with, for every plot shown
// (contact plots left out), its name, minimum, maximum, average and, for a temperature
// plot, its mean kinetic temperature over a range of the time axis. A data set's comment
// heads the rows of its plots. Each text row is STATISTICS_ROW_HEIGHT pixels high, so the
// bar is that many pixels per row; with u the bar's width / 32 (whole part) the columns
// start at 0, 9u, 14u, 19u and 26u, the last one reaching the right edge.
//
// Whoever holds the bar (the graph view, or the graph frame) gives it the range on every
// change, the two cursors' positions or the visible time axis, as the columns
// BuildStatisticsColumns gives (SetColumns); with the holder's CPlotSummaries a refresh
// costs the blocks at the range's ends, not the whole range. ShowBar shows or hides it
// with a number of rows.
//
// Controls by objectName: "1323" names, "1325" minima, "1324" maxima, "1326" averages,
// "1327" MKT values.
#include "core/Analysis.h"
#include "core/DataTree.h"
#include "core/RangeStatistics.h"
#include "platform/Types.h"

#include <QBrush>
#include <QFont>
#include <QWidget>

#include <vector>

class QLabel;

constexpr int STATISTICS_ROW_HEIGHT = 14;
constexpr WORD STATISTICS_KEEP_ROWS = 0xFFFF;  // ShowBar: keep the remembered row count
constexpr int IDC_STATISTICS_NAMES = 1323;
constexpr int IDC_STATISTICS_MAXIMA = 1324;
constexpr int IDC_STATISTICS_MINIMA = 1325;
constexpr int IDC_STATISTICS_AVERAGES = 1326;
constexpr int IDC_STATISTICS_MKT = 1327;

// Left edge and width of the five columns (names, minima, maxima, averages, MKT) in a bar
// of that width.
struct StatisticsColumnGeometry {
    int Left[5] = {};
    int Width[5] = {};
};
StatisticsColumnGeometry GetStatisticsColumnGeometry(int width);

class CStatisticsBar : public QWidget {
    Q_OBJECT
public:
    explicit CStatisticsBar(QWidget* parent = nullptr);

    // The five texts as they are given.
    void SetColumns(const StatisticsColumnsStruct& columns);
    const StatisticsColumnsStruct& Columns() const { return Shown; }

    // Shown: rows x STATISTICS_ROW_HEIGHT pixels high (STATISTICS_KEEP_ROWS: the rows
    // remembered); hidden: no height. Either way the count used is remembered.
    void ShowBar(BOOL show, WORD rows);
    // The rows the bar was last laid out with: 2 until the first ShowBar with a count.
    WORD Rows() const { return RememberedRows; }
    int BarHeight() const { return BarShown ? STATISTICS_ROW_HEIGHT * RememberedRows : 0; }

    // The columns' font: this one, made smaller when its lines are more than a row apart,
    // so that row n of every column is at the same height.
    void SetRowFont(const QFont& font);
    const QFont& RowFont() const { return Font; }

    QLabel* Column(int id) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayOutColumns();

    QLabel* Labels[5] = {};  // names, minima, maxima, averages, MKT
    QFont Font;
    StatisticsColumnsStruct Shown;
    WORD RememberedRows = 2;
    bool BarShown = false;
};
