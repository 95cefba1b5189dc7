/*
 * Lays out and fills a bar of five text labels whose lines form the rows of a table. SetColumns
 * stores the texts and ShowBar the visibility and row count; both end in LayOutColumns, as does a
 * resize, so the labels follow each of these changes. BarHeight derives the height from the state
 * ShowBar keeps, and the size hints and label geometry use it. The rows line up across columns
 * because all labels share one font, whose line spacing SetRowFont tries to hold within a row.
 */
#include "graph/StatisticsBar.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPalette>

#include <algorithm>

namespace {

// The order is that of the columns on screen, not of the ids: the minima come before the maxima
// although their id is higher. Labels, FORM_TEXTS and the texts in SetColumns use the same order.
constexpr int COLUMN_IDS[5] = {IDC_STATISTICS_NAMES, IDC_STATISTICS_MINIMA, IDC_STATISTICS_MAXIMA,
                               IDC_STATISTICS_AVERAGES, IDC_STATISTICS_MKT};
constexpr const char* FORM_TEXTS[5] = {"Name", "Min", "Max", "Avg", "MKT"};

// The font as it is when its lines are at most one row apart; else the same face made
// smaller, pixel by pixel, until they are.
QFont FittedRowFont(QFont font)
{
    if (QFontMetrics(font).lineSpacing() <= STATISTICS_ROW_HEIGHT)
        return font;
    // A font set in points reports no pixel size of its own, so the size really used is asked from
    // QFontInfo. The loop stops at 5 pixels even if the lines are still too far apart.
    int size = QFontInfo(font).pixelSize();
    font.setPixelSize(std::max(size, 1));
    while (size > 5 && QFontMetrics(font).lineSpacing() > STATISTICS_ROW_HEIGHT)
        font.setPixelSize(--size);
    return font;
}

}  // namespace

namespace {

// The width a column's label needs for its widest line, its indent and margins included.
int WidestLine(const QLabel& label)
{
    const QFontMetrics metrics(label.font());
    int widest = 0;
    for (const QString& line : label.text().split('\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // An indent of -1, Qt's default, counts as 0. A widest line of 60 pixels with indent 2 and
    // margin 0 needs 60 + 4 + 0 + 2 = 66.
    return widest == 0 ? 0 : widest + 2 * std::max(label.indent(), 0) + 2 * label.margin() + 2;
}

}  // namespace

StatisticsColumnGeometry GetStatisticsColumnGeometry(int width)
{
    StatisticsColumnGeometry g;
    const int u = width / 32;
    // A width of 330 gives u = 10 and starts at 0, 90, 140, 190 and 260; the last column is 70
    // wide and takes the 10 pixels the division leaves over.
    const int starts[5] = {0, 9 * u, 14 * u, 19 * u, 26 * u};
    for (int c = 0; c < 5; ++c) {
        g.Left[c] = starts[c];
        g.Width[c] = (c + 1 < 5 ? starts[c + 1] : width) - starts[c];
    }
    return g;
}

CStatisticsBar::CStatisticsBar(QWidget* parent) : QWidget(parent)
{
    setObjectName("StatisticsBar");
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    for (int c = 0; c < 5; ++c) {
        auto* label = new QLabel(FORM_TEXTS[c], this);
        label->setObjectName(QString::number(COLUMN_IDS[c]));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setTextFormat(Qt::PlainText);
        label->setAutoFillBackground(true);
        label->setPalette(palette);
        label->setIndent(2);
        Labels[c] = label;
    }
    QFont font("Tahoma");
    font.setPointSizeF(8.5);
    SetRowFont(font);
    setFixedHeight(0);
    hide();
}

void CStatisticsBar::SetRowFont(const QFont& font)
{
    Font = FittedRowFont(font);
    for (QLabel* label : Labels)
        label->setFont(Font);
}

QLabel* CStatisticsBar::Column(int id) const
{
    for (int c = 0; c < 5; ++c)
        if (COLUMN_IDS[c] == id)
            return Labels[c];
    return nullptr;
}

void CStatisticsBar::SetColumns(const StatisticsColumnsStruct& columns)
{
    Shown = columns;
    const std::string* texts[5] = {&Shown.Names, &Shown.Minima, &Shown.Maxima, &Shown.Averages, &Shown.MKTs};
    for (int c = 0; c < 5; ++c) {
        const QString text = QString::fromStdString(*texts[c]);
        if (Labels[c]->text() != text)
            Labels[c]->setText(text);
    }
    LayOutColumns();
}

void CStatisticsBar::ShowBar(BOOL show, WORD rows)
{
    if (rows != STATISTICS_KEEP_ROWS)
        RememberedRows = rows;
    BarShown = show != FALSE;
    // BarHeight reads both fields set above, so they must be up to date before this call.
    setFixedHeight(BarHeight());
    setVisible(BarShown);
    LayOutColumns();
}

QSize CStatisticsBar::sizeHint() const
{
    return QSize(320, BarHeight());
}

QSize CStatisticsBar::minimumSizeHint() const
{
    return QSize(0, BarHeight());
}

void CStatisticsBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayOutColumns();
}

void CStatisticsBar::LayOutColumns()
{
    StatisticsColumnGeometry g = GetStatisticsColumnGeometry(width());
    // A name wider than its column takes what the last column does not need, so that a
    // long plot name is not cut where the minimum begins.
    const int spare = g.Width[4] - WidestLine(*Labels[4]);
    const int wanted = WidestLine(*Labels[0]) - g.Width[0];
    // At width 320 the names have 90 pixels and the last column 60. If they need 110 and 45, 20
    // are wanted but 15 are spare, so the names get 105 and the last column runs from 275 to 320.
    if (const int shift = std::min(wanted, spare); shift > 0) {
        g.Width[0] += shift;
        for (int c = 1; c < 5; ++c)
            g.Left[c] += shift;
        g.Width[4] -= shift;
    }
    const int h = BarHeight();
    for (int c = 0; c < 5; ++c) {
        Labels[c]->setGeometry(g.Left[c], 0, std::max(0, g.Width[c]), h);
        Labels[c]->setVisible(BarShown);
    }
}
