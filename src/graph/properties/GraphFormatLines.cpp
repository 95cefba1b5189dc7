/*
 * Edits line and marker formats on copies and writes them to the view and the graph on OK. The
 * first show fills Lines from the view, one entry per item of PlotCombo in the same order, so the
 * combo index is also the index into Lines. ShowLineFormat puts an entry into the controls, and
 * the handlers write each user change straight back into the selected entry. OnOK then carries all
 * entries over; only OnRestoreDefaults changes the view before that. The combo must already select
 * an entry when ShowLineFormat is called for it, because the colour setters store into the
 * selected entry.
 */
#include "graph/properties/GraphFormatLines.h"

#include "graph/GraphView.h"
#include "graph/control/GraphControl.h"
#include "graph/properties/ColorComboEx.h"
#include "platform/Prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Each width serves both as the pixmap width and as the icon size of its combo, so the images show
// unscaled.
constexpr int LINE_IMAGE_WIDTH = 83;
constexpr int WEIGHT_IMAGE_WIDTH = 80;
constexpr int MARKER_IMAGE_WIDTH = 60;
constexpr int IMAGE_HEIGHT = 14;

void Name(QWidget* widget, int id)
{
    widget->setObjectName(QString::number(id));
}

// One image of a style combo: a line across on white, in the style and weight given, with
// a marker in the middle when one is given (0 none, then circle, square, diamond, plus).
QPixmap StyleImage(int width, Qt::PenStyle style, int weight, int marker)
{
    QPixmap image(width, IMAGE_HEIGHT);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal y = IMAGE_HEIGHT / 2.0;
    if (marker == 0) {
        // The flat cap ends the line exactly at its end points: for width 83 it runs from x = 4 to
        // x = 79 at y = 7, whatever the weight.
        QPen pen(Qt::black, weight, style, Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(QPointF(4, y), QPointF(width - 4, y));
        return image;
    }
    const QPointF c(width / 2.0, y);
    // Around y = 7 the circle and square reach from 2.5 to 11.5 and the diamond, one pixel larger,
    // from 1.5 to 12.5, which fits the height of 14.
    const qreal r = 4.5;
    painter.setPen(QPen(Qt::black, 1.5));
    painter.setBrush(Qt::black);
    switch (marker) {
    case 1: painter.drawEllipse(c, r, r); break;
    case 2: painter.drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r)); break;
    case 3: {
        QPainterPath diamond;
        diamond.moveTo(c.x(), c.y() - r - 1);
        diamond.lineTo(c.x() + r + 1, c.y());
        diamond.lineTo(c.x(), c.y() + r + 1);
        diamond.lineTo(c.x() - r - 1, c.y());
        diamond.closeSubpath();
        painter.drawPath(diamond);
        break;
    }
    default:
        painter.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
        painter.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
        break;
    }
    return image;
}

QComboBox* StyleCombo(QWidget* parent, int id, int imageWidth)
{
    auto* combo = new QComboBox(parent);
    Name(combo, id);
    combo->setIconSize(QSize(imageWidth, IMAGE_HEIGHT));
    return combo;
}

// A group box with a Visible box, a colour swatch with its button and a style combo, in
// rows 0 to 2 of its grid.
struct FormatGroupIds {
    // The ids are all plain ints filled in by position, so two swapped values still compile and
    // only show up as wrong object names.
    int Box, Visible, ColorLabel, Color, ColorButton, StyleLabel, Style, ImageWidth;
};
// Carries the pointers back to the caller and owns nothing: the box belongs to the parent widget
// and the other controls to the box.
struct FormatGroup {
    QGroupBox* Box = nullptr;
    QGridLayout* Grid = nullptr;
    QCheckBox* Visible = nullptr;
    QLabel* ColorLabel = nullptr;
    CColorComboEx* Color = nullptr;
    QPushButton* ColorButton = nullptr;
    QLabel* StyleLabel = nullptr;
    QComboBox* Style = nullptr;
};

// Labels and boxes are created without text, which OnInitDialog sets. Rows from 3 on stay free for
// the caller.
FormatGroup MakeFormatGroup(QWidget* parent, const FormatGroupIds& ids)
{
    FormatGroup g;
    g.Box = new QGroupBox(parent);
    Name(g.Box, ids.Box);
    g.Grid = new QGridLayout(g.Box);
    g.Visible = new QCheckBox(g.Box);
    Name(g.Visible, ids.Visible);
    g.ColorLabel = new QLabel(g.Box);
    Name(g.ColorLabel, ids.ColorLabel);
    g.Color = new CColorComboEx(g.Box);
    Name(g.Color, ids.Color);
    g.ColorButton = new QPushButton("...", g.Box);
    Name(g.ColorButton, ids.ColorButton);
    g.ColorButton->setFixedWidth(28);
    g.StyleLabel = new QLabel(g.Box);
    Name(g.StyleLabel, ids.StyleLabel);
    g.Style = StyleCombo(g.Box, ids.Style, ids.ImageWidth);
    g.Grid->addWidget(g.Visible, 0, 0, 1, 3);
    g.Grid->addWidget(g.ColorLabel, 1, 0);
    g.Grid->addWidget(g.Color, 1, 1);
    g.Grid->addWidget(g.ColorButton, 1, 2);
    g.Grid->addWidget(g.StyleLabel, 2, 0);
    g.Grid->addWidget(g.Style, 2, 1, 1, 2);
    g.Grid->setColumnStretch(1, 1);
    return g;
}

// The reverse of MARKER_STYLES: style 6 gives item 2. A style that is not in the table, such as 0
// for no markers, gives -1.
int MarkerItemOf(DWORD style)
{
    for (int k = 0; k < 4; ++k)
        if (MARKER_STYLES[k] == style)
            return k;
    return -1;
}

}  // namespace

CGraphFormatLines::CGraphFormatLines(QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::number(IDD_GRAPH_FORMAT_LINES));
    BuildControls();
}

void CGraphFormatLines::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    SelectLabel = new QLabel(this);
    Name(SelectLabel, IDC_LINES_SELECT_LABEL);
    PlotCombo = new QComboBox(this);
    Name(PlotCombo, IDC_LINES_PLOT_COMBO);
    PlotCombo->setMinimumContentsLength(24);
    // The width follows the 24 characters set above and not the longest plot name, so long names
    // do not widen the page.
    PlotCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    top->addWidget(SelectLabel);
    top->addWidget(PlotCombo, 1);
    layout->addLayout(top);

    // The line group: Visible, colour, style and weight; the markers group the same
    // without weight.
    const FormatGroup line = MakeFormatGroup(this, {IDC_LINES_LINE_GROUP, IDC_LINES_LINE_VISIBLE,
                                                    IDC_LINES_LINE_COLOR_LABEL, IDC_LINES_LINE_COLOR,
                                                    IDC_LINES_LINE_COLOR_BUTTON, IDC_LINES_LINE_STYLE_LABEL,
                                                    IDC_LINES_LINE_STYLE, LINE_IMAGE_WIDTH});
    LineGroup = line.Box;
    LineVisibleBox = line.Visible;
    LineColorLabel = line.ColorLabel;
    LineColor = line.Color;
    LineColorButton = line.ColorButton;
    LineStyleLabel = line.StyleLabel;
    LineStyle = line.Style;
    WeightLabel = new QLabel(LineGroup);
    Name(WeightLabel, IDC_LINES_WEIGHT_LABEL);
    Weight = StyleCombo(LineGroup, IDC_LINES_WEIGHT, WEIGHT_IMAGE_WIDTH);
    // The shared part of the group ends at row 2, so the weight goes into row 3.
    line.Grid->addWidget(WeightLabel, 3, 0);
    line.Grid->addWidget(Weight, 3, 1, 1, 2);

    const FormatGroup markers = MakeFormatGroup(this, {IDC_LINES_MARKERS_GROUP, IDC_LINES_MARKERS_VISIBLE,
                                                       IDC_LINES_MARKER_COLOR_LABEL, IDC_LINES_MARKER_COLOR,
                                                       IDC_LINES_MARKER_COLOR_BUTTON, IDC_LINES_MARKER_STYLE_LABEL,
                                                       IDC_LINES_MARKER_STYLE, MARKER_IMAGE_WIDTH});
    MarkersGroup = markers.Box;
    MarkersVisibleBox = markers.Visible;
    MarkerColorLabel = markers.ColorLabel;
    MarkerColor = markers.Color;
    MarkerColorButton = markers.ColorButton;
    MarkerStyleLabel = markers.StyleLabel;
    MarkerStyle = markers.Style;
    // The markers group has no weight row; its empty row 3 takes up the spare height, so that its
    // other rows are not spread out.
    markers.Grid->setRowStretch(3, 1);

    auto* groups = new QHBoxLayout;
    groups->addWidget(LineGroup, 1);
    groups->addWidget(MarkersGroup, 1);
    layout->addLayout(groups);
    auto* bottom = new QHBoxLayout;
    RestoreDefaultsButton = new QPushButton(this);
    Name(RestoreDefaultsButton, IDC_LINES_RESTORE_DEFAULTS);
    bottom->addWidget(RestoreDefaultsButton);
    bottom->addStretch(1);
    layout->addLayout(bottom);
    layout->addStretch(1);

    // activated and clicked are emitted for user actions only, not by setCurrentIndex or
    // setChecked. ShowLineFormat can therefore fill the controls without running the handlers, and
    // code that changes a control and needs the effect has to call the handler itself.
    connect(PlotCombo, &QComboBox::activated, this, [this](int) { OnSelectPlot(); });
    connect(LineStyle, &QComboBox::activated, this, [this](int) { OnLineStyleChange(); });
    connect(Weight, &QComboBox::activated, this, [this](int) { OnLineWeightChange(); });
    connect(MarkerStyle, &QComboBox::activated, this, [this](int) { OnMarkerStyleChange(); });
    connect(LineVisibleBox, &QCheckBox::clicked, this, [this] { OnLineVisible(); });
    connect(MarkersVisibleBox, &QCheckBox::clicked, this, [this] { OnMarkersVisible(); });
    connect(RestoreDefaultsButton, &QPushButton::clicked, this, [this] { OnRestoreDefaults(); });
    connect(LineColorButton, &QPushButton::clicked, this, [this] { OnLineColorButton(); });
    connect(MarkerColorButton, &QPushButton::clicked, this, [this] { OnMarkerColorButton(); });
}

// Keeps the pointer without owning it and loads nothing. A view set after the first show appears
// only when LoadLineFormats runs again.
void CGraphFormatLines::SetGraphView(CGraphView* view)
{
    GraphView = view;
}

void CGraphFormatLines::showEvent(QShowEvent* event)
{
    // Hiding and showing the page again must not reload the entries, as that would discard edits
    // not yet applied.
    if (!InitDone)
        OnInitDialog();
    QWidget::showEvent(event);
}

void CGraphFormatLines::OnInitDialog()
{
    InitDone = true;
    setWindowTitle("Lines");
    SelectLabel->setText("Select plot:");
    LineGroup->setTitle("Line");
    MarkersGroup->setTitle("Markers");
    LineVisibleBox->setText("Visible");
    MarkersVisibleBox->setText("Visible");
    LineColorLabel->setText("Color:");
    MarkerColorLabel->setText("Color:");
    LineStyleLabel->setText("Style:");
    MarkerStyleLabel->setText("Style:");
    WeightLabel->setText("Weight:");
    RestoreDefaultsButton->setText("Restore defaults");
    InitStyleCombos();
    LoadLineFormats();
    LineColorButton->raise();
    MarkerColorButton->raise();
}

// The order of the items carries their meaning: line style 0 is solid and 1 dashed, weight item k
// stands for width 2k + 1, and marker item k for MARKER_STYLES[k]. Items have an icon and no text.
void CGraphFormatLines::InitStyleCombos()
{
    LineStyle->clear();
    LineStyle->addItem(QIcon(StyleImage(LINE_IMAGE_WIDTH, Qt::SolidLine, 2, 0)), QString());
    LineStyle->addItem(QIcon(StyleImage(LINE_IMAGE_WIDTH, Qt::DashLine, 2, 0)), QString());
    Weight->clear();
    for (int width : {1, 3, 5})
        Weight->addItem(QIcon(StyleImage(WEIGHT_IMAGE_WIDTH, Qt::SolidLine, width, 0)), QString());
    MarkerStyle->clear();
    for (int marker = 1; marker <= 4; ++marker)
        MarkerStyle->addItem(QIcon(StyleImage(MARKER_IMAGE_WIDTH, Qt::SolidLine, 1, marker)), QString());
    for (QComboBox* combo : {LineStyle, Weight, MarkerStyle})
        combo->setCurrentIndex(0);
}

// The pointer leads into Lines and is valid only until the vector is refilled. It is null when
// nothing is selected or no entries are loaded.
GraphLinesInfoStruct* CGraphFormatLines::SelectedEntry()
{
    const int entry = PlotCombo->currentIndex();
    if (entry < 0 || entry >= static_cast<int>(Lines.size()))
        return nullptr;
    return &Lines[static_cast<std::size_t>(entry)];
}

void CGraphFormatLines::LoadLineFormats()
{
    // List and combo are emptied together, and before the check for a view, so that their indexes
    // stay in step and a page without a view is empty.
    Lines.clear();
    PlotCombo->clear();
    if (!GraphView)
        return;
    const CGraphView& view = *GraphView;
    const bool bars = view.BarGraphMode != 0;
    std::string timeText = view.TimeAxisInfo.Caption.empty() ? std::string(TIME_AXIS_CAPTION) : view.TimeAxisInfo.Caption;
    // In bar mode entry 0 carries the name of the first plot, and the first plot itself is listed
    // as "Samples" below.
    if (bars && view.PlotCount > 0 && view.Plots[0].Branch)
        timeText = view.Plots[0].Branch->Name;
    PlotCombo->addItem(QString::fromStdString(timeText));
    // OnOK reads only the line colour of this entry; the other values just fill the struct.
    Lines.push_back(GraphLinesInfoStruct{view.TimeAxisInfo.LineFormat.LineColor, 0xFFFFFFFF, 0xFFFF, 1, 0,
                                         0xFFFFFFFF, 0});
    // s counts from 1, so slot s - 1 lands at Lines[s]: three plots give four entries, with the
    // time axis at 0.
    for (short s = 1; s <= view.PlotCount; ++s) {
        const GraphPlotInfo& slot = view.Plots[s - 1];
        std::string text = slot.Branch ? slot.Branch->Name : std::string();
        if (s == 1 && bars)
            text = "Samples";
        PlotCombo->addItem(QString::fromStdString(text));
        GraphLinesInfoStruct entry = slot.LineFormat;
        // A hidden line keeps its style in the slot: the line shows as visible only when
        // it is drawn.
        entry.LineVisible = slot.LineFormat.LineStyle != 0 && slot.LineFormat.LineVisible ? 1 : 0;
        Lines.push_back(entry);
    }
    PlotCombo->setCurrentIndex(0);
    ShowLineFormat(0);
}

// The Visible box is left out, since it must stay usable to bring a hidden line back. Weight is
// enabled without regard to markers or dashes, so callers lock it again afterwards where one of
// these applies.
void CGraphFormatLines::EnableLineControls(bool enable)
{
    for (QWidget* widget : {static_cast<QWidget*>(LineColor), static_cast<QWidget*>(LineColorButton),
                            static_cast<QWidget*>(Weight), static_cast<QWidget*>(LineStyle)})
        widget->setEnabled(enable);
}

void CGraphFormatLines::EnableMarkerControls(bool enable)
{
    for (QWidget* widget : {static_cast<QWidget*>(MarkerStyle), static_cast<QWidget*>(MarkerColor),
                            static_cast<QWidget*>(MarkerColorButton)})
        widget->setEnabled(enable);
}

void CGraphFormatLines::ShowLineFormat(short entry)
{
    if (entry < 0 || entry >= static_cast<short>(Lines.size()))
        return;
    // A copy, because OnLineStyleChange below can change the entry while its values are still
    // being shown.
    const GraphLinesInfoStruct format = Lines[static_cast<std::size_t>(entry)];
    SetLineColor(format.LineColor);
    if (entry == 0) {
        // Only the colour of the time axis can be changed.
        LineVisibleBox->setChecked(true);
        LineColor->setEnabled(true);
        LineColorButton->setEnabled(true);
        for (QWidget* widget : {static_cast<QWidget*>(LineVisibleBox), static_cast<QWidget*>(LineStyle),
                                static_cast<QWidget*>(Weight), static_cast<QWidget*>(LineStyleLabel),
                                static_cast<QWidget*>(WeightLabel)}) {
            widget->setEnabled(false);
            widget->hide();
        }
        MarkersVisibleBox->setEnabled(false);
        EnableMarkerControls(false);
        // Shows black in the swatch. The 0 is also stored in entry 0, where OnOK does not read it.
        SetMarkerColor(0);
        LineGroup->setTitle("X Axis");
        return;
    }
    LineGroup->setTitle("Line");
    for (QWidget* widget : {static_cast<QWidget*>(LineVisibleBox), static_cast<QWidget*>(LineStyle),
                            static_cast<QWidget*>(Weight), static_cast<QWidget*>(LineStyleLabel),
                            static_cast<QWidget*>(WeightLabel)}) {
        // Back from the time axis, which disabled them with the line's other controls.
        widget->setEnabled(true);
        widget->show();
    }
    // setChecked does not run OnLineVisible, so the controls that depend on the box are set here
    // as well.
    LineVisibleBox->setChecked(format.LineVisible != 0);
    LineVisibleBox->setEnabled(true);
    EnableLineControls(format.LineVisible != 0);
    MarkersVisibleBox->setEnabled(true);
    EnableMarkerControls(true);
    // Weights 1, 3 and 5; any other width read from a file shows as the first.
    const int weight = format.LineWidth == 1 || format.LineWidth == 3 || format.LineWidth == 5
                           ? (format.LineWidth - 1) / 2
                           : 0;
    // Width 3 gives item (3 - 1) / 2 = 1, width 5 item 2.
    Weight->setCurrentIndex(weight);
    if (format.LineStyle == 0 || format.LineStyle == LINE_STYLE_SOLID) {
        LineStyle->setCurrentIndex(0);
    } else if (format.LineStyle == LINE_STYLE_DASHED) {
        LineStyle->setCurrentIndex(1);
        Weight->setCurrentIndex(0);
        // Stores the forced weight too: a dashed entry read with width 5 first selects item 2, is
        // put back to item 0, and leaves this call with LineWidth 1.
        OnLineStyleChange();
    }
    SetMarkerColor(format.MarkerColor);
    // Has to follow EnableLineControls, which enabled the weight for a visible line.
    if (format.MarkersVisible != 0)
        Weight->setEnabled(false);
    MarkersVisibleBox->setChecked(format.MarkersVisible != 0);
    EnableMarkerControls(format.MarkersVisible != 0);
    const int marker = MarkerItemOf(format.MarkerStyle);
    // With no matching item the combo stays where it was.
    if (marker >= 0)
        MarkerStyle->setCurrentIndex(marker);
}

// Changes swatch and entry together. Without a selected entry only the swatch changes.
void CGraphFormatLines::SetLineColor(COLORREF colour)
{
    LineColor->SetColor(colour);
    if (GraphLinesInfoStruct* entry = SelectedEntry())
        entry->LineColor = colour;
}

void CGraphFormatLines::SetMarkerColor(COLORREF colour)
{
    MarkerColor->SetColor(colour);
    if (GraphLinesInfoStruct* entry = SelectedEntry())
        entry->MarkerColor = colour;
}

void CGraphFormatLines::OnSelectPlot()
{
    // The plot left behind needs no saving here, as its changes were stored when they were made.
    ShowLineFormat(static_cast<short>(PlotCombo->currentIndex()));
}

void CGraphFormatLines::OnLineStyleChange()
{
    GraphLinesInfoStruct* entry = SelectedEntry();
    const int item = LineStyle->currentIndex();
    if (!entry || item < 0)
        return;
    if (item == 0) {
        entry->LineStyle = LINE_STYLE_SOLID;
        // Markers keep the line at weight 1 whatever the style.
        Weight->setEnabled(MarkersVisibleBox->isChecked() ? false : LineVisibleBox->isChecked());
    } else {
        entry->LineStyle = LINE_STYLE_DASHED;
        // Selecting the item in code stores nothing; the call at the end of the method writes the
        // width of 1.
        Weight->setCurrentIndex(0);
        Weight->setEnabled(false);
    }
    // Runs for both styles, so after any style change the stored width matches the item shown.
    OnLineWeightChange();
}

void CGraphFormatLines::OnLineWeightChange()
{
    GraphLinesInfoStruct* entry = SelectedEntry();
    const int item = Weight->currentIndex();
    // Items 0, 1 and 2 give widths 1, 3 and 5, the reverse of the mapping in ShowLineFormat.
    if (entry && item >= 0)
        entry->LineWidth = static_cast<WORD>(2 * item + 1);
}

void CGraphFormatLines::OnMarkerStyleChange()
{
    GraphLinesInfoStruct* entry = SelectedEntry();
    const int item = MarkerStyle->currentIndex();
    if (entry && item >= 0 && item < 4)
        entry->MarkerStyle = MARKER_STYLES[item];
}

// This and OnMarkersVisible call each other to keep one of the two on. The calls end after one
// step, because the other box is checked first and the branch for a checked box returns without
// calling back.
void CGraphFormatLines::OnLineVisible()
{
    GraphLinesInfoStruct* entry = SelectedEntry();
    if (!entry)
        return;
    if (LineVisibleBox->isChecked()) {
        entry->LineVisible = 1;
        EnableLineControls(true);
        // EnableLineControls has just enabled the weight; markers or a dashed line lock it again.
        if (MarkersVisibleBox->isChecked() || LineStyle->currentIndex() == 1)
            Weight->setEnabled(false);
        return;
    }
    entry->LineVisible = 0;
    EnableLineControls(false);
    if (!MarkersVisibleBox->isChecked()) {
        // Neither line nor markers: the markers come on.
        MarkersVisibleBox->setChecked(true);
        OnMarkersVisible();
    }
}

void CGraphFormatLines::OnMarkersVisible()
{
    GraphLinesInfoStruct* entry = SelectedEntry();
    if (!entry)
        return;
    if (MarkersVisibleBox->isChecked()) {
        entry->MarkersVisible = 1;
        Weight->setCurrentIndex(0);
        Weight->setEnabled(false);
        // Needed because setCurrentIndex does not emit activated, so the entry would otherwise
        // keep its old width.
        OnLineWeightChange();
        EnableMarkerControls(true);
        // Switching markers off sets the entry's style to 0 while the combo keeps its item. This
        // puts the style back: with the diamond selected the entry goes from 6 to 0 and returns to
        // 6.
        OnMarkerStyleChange();
        return;
    }
    entry->MarkersVisible = 0;
    EnableMarkerControls(false);
    entry->MarkerStyle = 0;
    if (LineVisibleBox->isChecked()) {
        // A solid line may have its weight changed again, but it stays at 1 until the user picks
        // another; the weight from before the markers is not kept.
        Weight->setEnabled(LineStyle->currentIndex() != 1);
        return;
    }
    // Neither markers nor line: the line comes on.
    LineVisibleBox->setChecked(true);
    OnLineVisible();
}

// Acts on the view at once, without waiting for OK, and the reload replaces the edits of all
// entries.
void CGraphFormatLines::OnRestoreDefaults()
{
    if (!GraphView)
        return;
    // LoadLineFormats goes back to entry 0, so the selection is remembered here and restored if
    // that item still exists.
    const int selected = PlotCombo->currentIndex();
    GraphView->ResetLineFormats(TRUE, 0);
    GraphView->ApplyLineFormats();
    LoadLineFormats();
    if (selected >= 0 && selected < PlotCombo->count()) {
        // The combo moves first; otherwise ShowLineFormat would store this plot's colours into
        // entry 0.
        PlotCombo->setCurrentIndex(selected);
        ShowLineFormat(static_cast<short>(selected));
    }
}

void CGraphFormatLines::OnLineColorButton()
{
    // Without a chosen colour the entry and the swatch stay as they are.
    if (const std::optional<COLORREF> colour = Prompts().ChooseColor(0))
        SetLineColor(*colour);
}

void CGraphFormatLines::OnMarkerColorButton()
{
    if (const std::optional<COLORREF> colour = Prompts().ChooseColor(0))
        SetMarkerColor(*colour);
}

void CGraphFormatLines::OnOK()
{
    // Lines is filled on the first show, so a page that was never opened changes nothing.
    if (!GraphView || Lines.empty())
        return;
    CGraphView& view = *GraphView;
    CGraphControl& graph = view.Graph();
    const bool bars = view.BarGraphMode != 0;

    const COLORREF axisColour = Lines[0].LineColor;
    // Axis 1 is the time axis, and the plot of entry i has axis i + 1.
    view.SetAxisColour(1, axisColour);
    view.TimeAxisInfo.LineFormat.LineColor = axisColour;
    // The time axis has its format at index MAX_PLOTS, behind those of the plots.
    view.LineFormats[CGraphView::MAX_PLOTS].LineColor = axisColour;

    // The combos' items into the selected entry, as they show.
    if (PlotCombo->currentIndex() > 0) {
        // Also stores the weight, since OnLineStyleChange ends in OnLineWeightChange. A selected
        // plot read with width 2 is therefore saved with the 1 its combo shows, while plots not
        // selected keep their width.
        OnLineStyleChange();
        OnMarkerStyleChange();
    }
    // The second bound covers a view that has fewer plots now than when the entries were loaded.
    for (short i = 1; i < static_cast<short>(Lines.size()) && i <= view.PlotCount; ++i) {
        GraphLinesInfoStruct& entry = Lines[static_cast<std::size_t>(i)];
        GraphPlotInfo& slot = view.Plots[i - 1];
        // Entry 1 belongs to slot 0 and to graph plot 3. If the graph has no such plot, the slot
        // and the branch still take the format.
        CGraphPlot* plot = graph.Plots().Item(static_cast<short>(i + 2));
        if (plot) {
            // Bars take the colour as their fill, and their line style is left alone throughout.
            if (bars)
                plot->SetFillColor(entry.LineColor);
            else
                plot->SetLineColor(entry.LineColor);
        }
        slot.LineFormat.LineColor = entry.LineColor;
        view.SetAxisColour(static_cast<short>(i + 1), entry.LineColor);
        if (plot && !bars)
            plot->SetLineStyle(static_cast<short>(entry.LineStyle));
        slot.LineFormat.LineStyle = entry.LineStyle;
        // The limit of 50 applies to the graph only: a width of 60 is drawn as 50 and stays 60 in
        // the slot.
        if (plot)
            plot->SetLineWidth(static_cast<short>(std::min<WORD>(entry.LineWidth, 50)));
        slot.LineFormat.LineWidth = entry.LineWidth;
        if (plot)
            plot->SetPointColor(entry.MarkerColor);
        slot.LineFormat.MarkerColor = entry.MarkerColor;
        if (plot)
            plot->SetPointStyle(static_cast<short>(entry.MarkerStyle));
        slot.LineFormat.MarkerStyle = entry.MarkerStyle;
        // A plot is never left with neither line nor markers.
        if (!entry.LineVisible && !entry.MarkersVisible)
            entry.LineVisible = 1;
        // Must come after the style was set above, which it overrides. Only the graph gets style
        // 0; the slot keeps the real style beside LineVisible 0, so the line can come back as it
        // was.
        if (plot && !entry.LineVisible && !bars)
            plot->SetLineStyle(0);
        // Hides the points on the graph in the same way, whatever marker style the entry holds.
        if (plot && !entry.MarkersVisible)
            plot->SetPointStyle(0);
        // The two flags are copied only now, after the rule above may have switched the line on.
        slot.LineFormat.MarkersVisible = entry.MarkersVisible;
        slot.LineFormat.LineVisible = entry.LineVisible;
        // A slot without a branch takes the format for itself alone; the view's LineFormats entry
        // is not updated then.
        if (slot.Branch) {
            slot.Branch->LineFormatSet = 1;
            slot.Branch->LineFormat = entry;
            view.LineFormats[i - 1] = entry;
        }
    }
    // Called once, after all plots have their new formats.
    view.NoteGraphFormatChanged();
}
