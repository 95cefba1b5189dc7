/*
 * Edits a working copy of the graph's axis ranges, autoscale flags and grid-line flags in Scales
 * and writes it back on OK. LoadScales() fills Scales and the combo box in step, so a combo index
 * is also an entry index; ShowScale() puts one entry into the shared controls, and the handlers
 * store changes in the selected entry. The time pickers are different: ReadTimeRange() turns them
 * into entry 0 during OnOK(). SetGraphView() must come before the first show, which triggers the
 * load, and CheckScales() before OnOK(). The default zoom goes to the document at once, without
 * waiting for OK.
 */
#include "graph/properties/GraphFormatScales.h"

#include "app/ViewDocumentInterface.h"
#include "core/CommonHelpers.h"
#include "graph/GraphView.h"
#include "graph/TimeRangePickers.h"
#include "graph/control/GraphControl.h"
#include "graph/properties/DefaultZoomSettingDialog.h"
#include "platform/Prompts.h"
#include "platform/qt/ModalRunner.h"
#include "storage/HeaderVersion.h"
#include "storage/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::int64_t SECONDS_PER_DAY = 86400;

// A range end as the plot's float range keeps it (within the float range).
float AsFloat(double v)
{
    // Converting a double beyond the float range is undefined behaviour, so the value is limited
    // first: 1e300 becomes FLT_MAX.
    return static_cast<float>(std::clamp(v, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

void Name(QWidget* widget, int id)
{
    widget->setObjectName(QString::number(id));
}

}  // namespace

CGraphFormatScales::CGraphFormatScales(QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::number(IDD_GRAPH_FORMAT_SCALES));
    BuildControls();
}

// Creates the controls without their texts, which OnInitDialog() sets on the first show. The
// signals are connected last, so no handler runs while the controls are being set up.
void CGraphFormatScales::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    SelectLabel = new QLabel(this);
    Name(SelectLabel, IDC_SCALE_SELECT_LABEL);
    AxisCombo = new QComboBox(this);
    Name(AxisCombo, IDC_SCALE_AXIS_COMBO);
    AxisCombo->setMinimumContentsLength(24);
    AxisCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    top->addWidget(SelectLabel);
    top->addWidget(AxisCombo, 1);
    layout->addLayout(top);

    AutoscaleBox = new QCheckBox(this);
    Name(AutoscaleBox, IDC_SCALE_AUTOSCALE);
    AutoscaleBox->setLayoutDirection(Qt::RightToLeft);  // the text before the box, as "Autoscale:" reads
    layout->addWidget(AutoscaleBox, 0, Qt::AlignLeft);

    // Min/Max and From/To share one place: the page shows the pair of the selected axis.
    auto* range = new QGridLayout;
    MinLabel = new QLabel(this);
    Name(MinLabel, IDC_SCALE_MIN_LABEL);
    MinEdit = new QLineEdit(this);
    Name(MinEdit, IDC_SCALE_MIN);
    MaxLabel = new QLabel(this);
    Name(MaxLabel, IDC_SCALE_MAX_LABEL);
    MaxEdit = new QLineEdit(this);
    Name(MaxEdit, IDC_SCALE_MAX);
    FromLabel = new QLabel(this);
    Name(FromLabel, IDC_SCALE_FROM_LABEL);
    FromDate = MakeDatePicker(this, IDC_SCALE_FROM_DATE);
    FromTime = MakeTimePicker(this, IDC_SCALE_FROM_TIME);
    ToLabel = new QLabel(this);
    Name(ToLabel, IDC_SCALE_TO_LABEL);
    ToDate = MakeDatePicker(this, IDC_SCALE_TO_DATE);
    ToTime = MakeTimePicker(this, IDC_SCALE_TO_TIME);
    range->addWidget(MinLabel, 0, 0);
    range->addWidget(MinEdit, 0, 1, 1, 2);
    range->addWidget(MaxLabel, 1, 0);
    range->addWidget(MaxEdit, 1, 1, 1, 2);
    range->addWidget(FromLabel, 0, 0);
    range->addWidget(FromDate, 0, 1);
    range->addWidget(FromTime, 0, 2);
    range->addWidget(ToLabel, 1, 0);
    range->addWidget(ToDate, 1, 1);
    range->addWidget(ToTime, 1, 2);
    range->setColumnStretch(1, 1);
    range->setColumnStretch(2, 1);
    layout->addLayout(range);

    UseDefaultZoomBox = new QCheckBox(this);
    Name(UseDefaultZoomBox, IDC_SCALE_USE_DEFAULT_ZOOM);
    layout->addWidget(UseDefaultZoomBox, 0, Qt::AlignLeft);
    auto* buttons = new QHBoxLayout;
    SetDefaultZoomButton = new QPushButton(this);
    Name(SetDefaultZoomButton, IDC_SCALE_SET_DEFAULT_ZOOM);
    RestoreDefaultsButton = new QPushButton(this);
    Name(RestoreDefaultsButton, IDC_SCALE_RESTORE_DEFAULTS);
    buttons->addWidget(SetDefaultZoomButton);
    buttons->addWidget(RestoreDefaultsButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // Never shown: it only carries the entry's grid-line state.
    GridLinesBox = new QCheckBox(this);
    Name(GridLinesBox, IDC_SCALE_GRID_LINES);
    GridLinesBox->hide();
    layout->addStretch(1);

    // This signal also fires when code changes the index. CheckScales() relies on that to show the
    // axis it refuses, and LoadScales() blocks it while it refills the box.
    connect(AxisCombo, &QComboBox::currentIndexChanged, this, [this](int) { OnSelectAxis(); });
    // Unlike toggled, clicked is not sent by setChecked(), so ShowScale() can load the boxes
    // without writing back to an entry. Code that changes a box and wants the effect has to call
    // the handler itself.
    connect(AutoscaleBox, &QCheckBox::clicked, this, [this] { OnAutoscale(); });
    connect(GridLinesBox, &QCheckBox::clicked, this, [this] { OnGridLines(); });
    connect(MinEdit, &QLineEdit::editingFinished, this, [this] { OnMinChange(); });
    connect(MaxEdit, &QLineEdit::editingFinished, this, [this] { OnMaxChange(); });
    // dateTimeChanged is sent for changes made by code as well, which is why code that sets the
    // pickers raises SettingPickers first.
    for (QDateTimeEdit* edit : {static_cast<QDateTimeEdit*>(FromDate), static_cast<QDateTimeEdit*>(FromTime)})
        connect(edit, &QDateTimeEdit::dateTimeChanged, this, [this] { SyncTimeRange(TRUE); });
    for (QDateTimeEdit* edit : {static_cast<QDateTimeEdit*>(ToDate), static_cast<QDateTimeEdit*>(ToTime)})
        connect(edit, &QDateTimeEdit::dateTimeChanged, this, [this] { SyncTimeRange(FALSE); });
    connect(UseDefaultZoomBox, &QCheckBox::clicked, this, [this] { OnUseDefaultZoom(); });
    connect(SetDefaultZoomButton, &QPushButton::clicked, this, [this] { OnSetDefaultZoom(); });
    connect(RestoreDefaultsButton, &QPushButton::clicked, this, [this] { OnRestoreDefaults(); });
}

void CGraphFormatScales::SetGraphView(CGraphView* view, IViewDocument* document)
{
    GraphView = view;
    Document = document;
}

void CGraphFormatScales::showEvent(QShowEvent* event)
{
    // The page gets a show event each time its tab is selected again. Loading only once keeps the
    // edits made before the user switched to the other page.
    if (!InitDone)
        OnInitDialog();
    QWidget::showEvent(event);
}

void CGraphFormatScales::OnInitDialog()
{
    InitDone = true;
    setWindowTitle("Scale");
    SelectLabel->setText("Select axis:");
    AutoscaleBox->setText("Autoscale:");
    MinLabel->setText("Min:");
    MaxLabel->setText("Max:");
    FromLabel->setText("From:");
    ToLabel->setText("To:");
    GridLinesBox->setText("Grid lines");
    UseDefaultZoomBox->setText("Use default zoom");
    SetDefaultZoomButton->setText("Set default zoom");
    RestoreDefaultsButton->setText("Restore defaults");
    LoadScales();
}

// Null as long as no document has been set; the callers test for that.
const CSettings* CGraphFormatScales::Settings() const
{
    return Document ? &Document->GetSettings() : nullptr;
}

short CGraphFormatScales::Selected() const
{
    // An empty combo box gives -1, so the handlers check the range before they index Scales.
    return static_cast<short>(AxisCombo->currentIndex());
}

bool CGraphFormatScales::EditsValues(short entry) const
{
    return entry >= 1 || (GraphView && GraphView->BarGraphMode);
}

BOOL CGraphFormatScales::EntryInFahrenheit(short entry) const
{
    const CSettings* settings = Settings();
    if (!GraphView || !settings || settings->Celsius != 0)
        return FALSE;
    // A histogram's bins carry its source's values; its other axis is a share of samples.
    const bool bars = GraphView->BarGraphMode != 0;
    // Outside a histogram, entry 3 is Plots[2], and the time entry gives slot -1, which is refused
    // below. In a histogram only entry 0 can qualify, and it looks at Plots[0].
    const short slot = bars ? short(0) : static_cast<short>(entry - 1);
    if ((bars && entry != 0) || slot < 0 || slot >= GraphView->PlotCount || !GraphView->Plots[slot].Branch)
        return FALSE;
    return IsTemperatureSensorType(GraphView->Plots[slot].Branch->SensorType);
}

// Reads Plots[0].Branch without a test: callers first make sure that there is a plot and that its
// branch is set.
CPreciseTime CGraphFormatScales::TimeOfPosition(double position) const
{
    const CDataTreeBranch& plot = *GraphView->Plots[0].Branch;
    return SampleTimeAt(plot.StartTime, plot.IntervalSeconds, CGraphView::WholeSamples(position));
}

// ---------------------------------------------------------------------------- the entries

void CGraphFormatScales::LoadScales()
{
    Scales.clear();
    // Clearing the box and adding the first item both change the current index. With signals
    // blocked the page is not redrawn from a half-filled list; ShowScale(0) is called directly at
    // the end instead.
    const bool was = AxisCombo->blockSignals(true);
    AxisCombo->clear();
    if (!GraphView) {
        AxisCombo->blockSignals(was);
        return;
    }
    CGraphView& view = *GraphView;
    const CGraphControl& graph = view.Graph();
    const bool bars = view.BarGraphMode != 0;
    auto gridOf = [&graph](short axis) -> DWORD {
        const CGraphAxis* item = graph.Axes().Item(axis);
        return item && item->Ticks().GridLines() ? 1 : 0;
    };

    // The plain time axis falls back to a fixed caption when it has none. A histogram's first axis
    // carries the values of plot 0, so it takes that plot's name.
    std::string timeText = view.TimeAxisInfo.Caption.empty() ? std::string(TIME_AXIS_CAPTION) : view.TimeAxisInfo.Caption;
    if (bars && view.PlotCount > 0 && view.Plots[0].Branch)
        timeText = view.Plots[0].Branch->Name;
    AxisCombo->addItem(QString::fromStdString(timeText));
    Scales.push_back({view.TimeAxisInfo.Autoscale ? DWORD(1) : DWORD(0), view.GetAxisMinimum(1),
                      view.GetAxisMaximum(1), gridOf(1)});
    SetTimePickers();

    for (short s = 1; s <= view.PlotCount; ++s) {
        const GraphPlotInfo& slot = view.Plots[s - 1];
        // A slot without a branch still gets an item, with an empty name. Skipping it would shift
        // the later combo indices against Scales and Plots.
        std::string text = slot.Branch ? slot.Branch->Name : std::string();
        if (s == 1 && bars)
            text = "Samples";
        AxisCombo->addItem(QString::fromStdString(text));
        // Axis numbers start at 1 with the time axis, so entry s is Plots[s - 1] on axis s + 1:
        // entry 2 is Plots[1] on axis 3.
        const short axis = static_cast<short>(s + 1);
        Scales.push_back({slot.Autoscale ? DWORD(1) : DWORD(0), view.GetAxisMinimum(axis), view.GetAxisMaximum(axis),
                          gridOf(axis)});
    }
    AxisCombo->setCurrentIndex(0);
    AxisCombo->blockSignals(was);
    ShowScale(0);
}

std::string CGraphFormatScales::ScaleText(double value, BOOL fahrenheit)
{
    // As printf's "%.2f" in the "C" locale: a decimal point whatever the user's locale.
    char text[400];
    // The longest finite double has 309 digits before the point; with sign, point and two decimals
    // that is 313 characters, so the buffer is large enough. In Fahrenheit, 25 degrees Celsius
    // gives "77.00".
    const std::to_chars_result written = std::to_chars(text, text + sizeof text,
                                                       fahrenheit ? CelsiusToFahrenheit(value) : value,
                                                       std::chars_format::fixed, 2);
    return std::string(text, written.ptr);
}

BOOL CGraphFormatScales::ReadScaleText(const std::string& text, BOOL fahrenheit, double& value)
{
    const double read = ParseVersionNumber(text).value_or(0.0);   // strtod in the "C" locale
    // Only the text "0" sets 0: an empty or a wrong text reads as 0 too.
    if (read == 0.0 && text != "0")
        return FALSE;
    // 77 becomes (77 - 32) * 5 / 9 = 25. The zero test above looks at the typed number, so 32 is
    // accepted here and gives 0. Finiteness is tested after the conversion because the
    // multiplication itself can overflow: 1e308 is finite, five times that is not.
    const double converted = fahrenheit ? (read - 32.0) * 5.0 / 9.0 : read;
    if (!std::isfinite(converted))
        return FALSE;
    value = converted;
    return TRUE;
}

void CGraphFormatScales::ShowScale(short entry)
{
    // Covers the -1 of an empty combo box as well as an index past the loaded entries.
    if (entry < 0 || entry >= static_cast<short>(Scales.size()))
        return;
    const GraphScaleInfoStruct& scale = Scales[static_cast<std::size_t>(entry)];
    AutoscaleBox->setChecked(scale.Autoscale != 0);
    GridLinesBox->setChecked(scale.GridLines != 0);
    // Both pairs of controls occupy the same grid cells, so exactly one pair may be visible at a
    // time.
    const bool values = EditsValues(entry);
    for (QWidget* widget : {static_cast<QWidget*>(MinLabel), static_cast<QWidget*>(MinEdit),
                            static_cast<QWidget*>(MaxLabel), static_cast<QWidget*>(MaxEdit)})
        widget->setVisible(values);
    for (QWidget* widget : {static_cast<QWidget*>(FromLabel), static_cast<QWidget*>(ToLabel),
                            static_cast<QWidget*>(FromDate), static_cast<QWidget*>(FromTime),
                            static_cast<QWidget*>(ToDate), static_cast<QWidget*>(ToTime)})
        widget->setVisible(!values);
    UseDefaultZoomBox->setVisible(!values);
    SetDefaultZoomButton->setVisible(!values);

    if (values) {
        const BOOL fahrenheit = EntryInFahrenheit(entry);
        // setText() clears the edit's modified flag, so CheckScales() does not take a text shown
        // here for one the user typed. The entry keeps its full precision; only the text is
        // rounded to two decimals.
        MinEdit->setText(QString::fromStdString(ScaleText(scale.Minimum, fahrenheit)));
        MaxEdit->setText(QString::fromStdString(ScaleText(scale.Maximum, fahrenheit)));
        AutoscaleBox->setEnabled(true);
        MinEdit->setEnabled(scale.Autoscale == 0);
        MaxEdit->setEnabled(scale.Autoscale == 0);
        // A histogram's share of samples has no default range of its own.
        RestoreDefaultsButton->setVisible(!(GraphView && GraphView->BarGraphMode && entry == 1));
        return;
    }
    SetTimePickers();
    // Has to come before OnUseDefaultZoom(), which locks some of these pickers again when the
    // default zoom is on.
    EnableTimePickers(scale.Autoscale == 0);
    // Default ranges are looked up by sensor type, and the time axis has none.
    RestoreDefaultsButton->setVisible(false);
    // setChecked() sends no clicked signal, so the handler is called directly to bring the pickers
    // and the Autoscale box in line with the state just loaded.
    UseDefaultZoomBox->setChecked(Document && Document->IsDefaultZoomActive());
    OnUseDefaultZoom();
}

void CGraphFormatScales::EnableTimePickers(bool enable)
{
    for (QWidget* widget : {static_cast<QWidget*>(FromDate), static_cast<QWidget*>(FromTime),
                            static_cast<QWidget*>(ToDate), static_cast<QWidget*>(ToTime)})
        widget->setEnabled(enable);
}

void CGraphFormatScales::OnSelectAxis()
{
    ShowScale(Selected());
}

void CGraphFormatScales::OnAutoscale()
{
    const short entry = Selected();
    if (entry < 0 || entry >= static_cast<short>(Scales.size()))
        return;
    const bool on = AutoscaleBox->isChecked();
    Scales[static_cast<std::size_t>(entry)].Autoscale = on ? 1 : 0;
    // Both pairs are switched although only one is visible, so the handler need not ask which kind
    // of axis is selected.
    MinEdit->setEnabled(!on);
    MaxEdit->setEnabled(!on);
    EnableTimePickers(!on);
}

void CGraphFormatScales::OnGridLines()
{
    const short entry = Selected();
    if (entry >= 0 && entry < static_cast<short>(Scales.size()))
        Scales[static_cast<std::size_t>(entry)].GridLines = GridLinesBox->isChecked() ? 1 : 0;
}

void CGraphFormatScales::OnMinChange()
{
    const short entry = Selected();
    // On the time entry the hidden edit may still hold another axis's number, which must not end
    // up among the sample positions of entry 0.
    if (entry < 0 || entry >= static_cast<short>(Scales.size()) || !EditsValues(entry))
        return;
    // Marks the text as taken, so CheckScales() does not read it a second time.
    MinEdit->setModified(false);
    ReadScaleText(MinEdit->text().toStdString(), EntryInFahrenheit(entry),
                  Scales[static_cast<std::size_t>(entry)].Minimum);
}

void CGraphFormatScales::OnMaxChange()
{
    const short entry = Selected();
    if (entry < 0 || entry >= static_cast<short>(Scales.size()) || !EditsValues(entry))
        return;
    MaxEdit->setModified(false);
    ReadScaleText(MaxEdit->text().toStdString(), EntryInFahrenheit(entry),
                  Scales[static_cast<std::size_t>(entry)].Maximum);
}

// Puts the default range of the plot's sensor type into the entry and shows it; the graph waits
// for OK. The Autoscale flag stays as it is, and while it is set OnOK() does not use the restored
// numbers.
void CGraphFormatScales::OnRestoreDefaults()
{
    const short entry = Selected();
    if (!GraphView || entry < 1 || entry > GraphView->PlotCount || entry >= static_cast<short>(Scales.size()))
        return;
    const CDataTreeBranch* plot = GraphView->Plots[entry - 1].Branch;
    if (plot && !(GraphView->BarGraphMode && entry == 1)) {
        GraphScaleInfoStruct& scale = Scales[static_cast<std::size_t>(entry)];
        // The sensor type is wider than the BYTE passed on. Limiting it keeps a large type from
        // wrapping onto another one: 300 becomes 255, where a bare cast would give 44.
        CSettings::GetDefaultScaleRange(static_cast<BYTE>(std::min<WORD>(plot->SensorType, 0xFF)), &scale.Minimum,
                                        &scale.Maximum);
    }
    ShowScale(entry);
}

// ---------------------------------------------------------------------------- the time axis

void CGraphFormatScales::SetFromPickers(const CPreciseTime& time)
{
    // An invalid time leaves the pickers showing what they had.
    if (!time.IsValid())
        return;
    // Each setter can send dateTimeChanged, and without the flag SyncTimeRange() would run with a
    // new date and an old time. The former value is put back, not a plain false, so a call made
    // inside another guarded section does not end that guard early.
    const bool was = SettingPickers;
    SettingPickers = true;
    FromDate->setDate(PickerDate(time));
    FromTime->setTime(PickerTime(time));
    SettingPickers = was;
}

void CGraphFormatScales::SetToPickers(const CPreciseTime& time)
{
    if (!time.IsValid())
        return;
    const bool was = SettingPickers;
    SettingPickers = true;
    ToDate->setDate(PickerDate(time));
    ToTime->setTime(PickerTime(time));
    SettingPickers = was;
}

CPreciseTime CGraphFormatScales::PickedFrom() const
{
    return PickerDateTime(FromDate->date(), FromTime->time());
}

CPreciseTime CGraphFormatScales::PickedTo() const
{
    return PickerDateTime(ToDate->date(), ToTime->time());
}

void CGraphFormatScales::SetTimePickers()
{
    // In a histogram the first axis holds sensor values, not sample positions, so there is no time
    // to derive from it.
    if (!GraphView || GraphView->PlotCount < 1 || !GraphView->Plots[0].Branch || GraphView->BarGraphMode)
        return;
    SetFromPickers(TimeOfPosition(GraphView->GetAxisMinimum(1)));
    SetToPickers(TimeOfPosition(GraphView->GetAxisMaximum(1)));
}

void CGraphFormatScales::SyncTimeRange(BOOL fromChanged)
{
    // SettingPickers tells changes made by the page's own code from those made by the user; only
    // the latter are adjusted here.
    if (SettingPickers || !GraphView || GraphView->PlotCount < 1 || !GraphView->Plots[0].Branch)
        return;
    if (UseDefaultZoomBox->isChecked()) {
        // The default window: only its day is chosen, and it may end on the next day.
        const bool was = SettingPickers;
        SettingPickers = true;
        ToDate->setDate(FromDate->date());
        SettingPickers = was;
        return;
    }
    // The range visible when the page opened: the graph does not change before OK.
    const CPreciseTime first = PickerShown(TimeOfPosition(GraphView->GetAxisMinimum(1)));
    const CPreciseTime last = PickerShown(TimeOfPosition(GraphView->GetAxisMaximum(1)));
    // Both picked ends go in together with the visible range and a note of which end the user
    // changed. Only an end reported as moved is written back, through the guarded setters, so the
    // correction does not call this method again.
    const PickedRangeStruct range = KeepPickedRange(fromChanged, PickedFrom(), PickedTo(), first, last);
    if (range.FromMoved)
        SetFromPickers(range.From);
    if (range.ToMoved)
        SetToPickers(range.To);
}

// Brings the pickers in line with the box, both after a click and when ShowScale() loads the time
// entry. When ticked, the times of day come from the settings and To takes the day of From. A
// window from 22:00 to 06:00 therefore shows one date for both ends, and ReadTimeRange() moves the
// end to the next day.
void CGraphFormatScales::OnUseDefaultZoom()
{
    const CSettings* settings = Settings();
    if (UseDefaultZoomBox->isChecked()) {
        const bool was = SettingPickers;
        SettingPickers = true;
        ToDate->setDate(FromDate->date());
        if (settings) {
            FromTime->setTime(PickerTime(settings->DefaultZoomStart));
            ToTime->setTime(PickerTime(settings->DefaultZoomEnd));
        }
        SettingPickers = was;
        AutoscaleBox->setEnabled(false);
        // The default zoom is a fixed range, so autoscaling has to go off in the entry too;
        // otherwise OnOK() would fit the whole time axis and not read the pickers. OnAutoscale()
        // writes to the selected entry, so the time entry must already be the current one.
        if (AutoscaleBox->isChecked()) {
            AutoscaleBox->setChecked(false);
            OnAutoscale();
        }
        // Must follow OnAutoscale(), which enables all four pickers. The From date is left out on
        // purpose: the day is what the user still chooses.
        ToDate->setEnabled(false);
        FromTime->setEnabled(false);
        ToTime->setEnabled(false);
        if (Document)
            Document->SetDefaultZoomActive(TRUE);
    } else {
        AutoscaleBox->setEnabled(true);
        // The pickers keep their dates and times and are only unlocked, unless the axis
        // autoscales. The From date needs no change, as its state already follows the Autoscale
        // box.
        const bool fixed = !AutoscaleBox->isChecked();
        ToDate->setEnabled(fixed);
        FromTime->setEnabled(fixed);
        ToTime->setEnabled(fixed);
        if (Document)
            Document->SetDefaultZoomActive(FALSE);
    }
}

void CGraphFormatScales::OnSetDefaultZoom()
{
    const CSettings* settings = Settings();
    if (!settings || !Document)
        return;
    CDefaultZoomSettingDialog dialog(this);
    dialog.SetRange(settings->DefaultZoomStart, settings->DefaultZoomEnd);
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    Document->SetDefaultZoomWindow(dialog.Start, dialog.End);
    // The two times are set one after the other. Unguarded, SyncTimeRange() would see the new
    // start together with the old end.
    const bool was = SettingPickers;
    SettingPickers = true;
    FromTime->setTime(PickerTime(dialog.Start));
    ToTime->setTime(PickerTime(dialog.End));
    SettingPickers = was;
}

void CGraphFormatScales::ReadTimeRange()
{
    if (Scales.empty() || !GraphView || GraphView->PlotCount < 1 || !GraphView->Plots[0].Branch)
        return;
    const CDataTreeBranch& plot = *GraphView->Plots[0].Branch;
    GraphScaleInfoStruct& scale = Scales[0];
    // Both ends are counted in seconds from the start of plot 0, so an end picked before the start
    // is negative.
    const std::int64_t a = (PickedFrom() - plot.StartTime).GetTotalSeconds();
    std::int64_t b = (PickedTo() - plot.StartTime).GetTotalSeconds();
    const std::int64_t interval = plot.IntervalSeconds;
    // The interval is the divisor below, so 0 has to be handled first.
    if (interval == 0) {
        scale.Minimum = 0.0;
        scale.Maximum = 1.0;
        return;
    }
    // To before From: To is on the next day.
    if (a > b)
        b += SECONDS_PER_DAY;
    // Whole positions, cut towards zero. With a start at 10:00:00 and an interval of 60, From
    // 10:05:30 is 330 s and gives 5. To 09:00:00 on the same date is -3600 s, becomes 82800 s with
    // the added day, and gives 1380.
    scale.Minimum = static_cast<double>(a / interval);
    scale.Maximum = static_cast<double>(b / interval);
}

// ---------------------------------------------------------------------------- OK

BOOL CGraphFormatScales::CheckScales()
{
    // A number typed and not yet left (OK pressed from the keyboard) counts as entered.
    if (MinEdit->isModified())
        OnMinChange();
    if (MaxEdit->isModified())
        OnMaxChange();
    for (short entry = 0; entry < static_cast<short>(Scales.size()); ++entry) {
        const GraphScaleInfoStruct& scale = Scales[static_cast<std::size_t>(entry)];
        // The time axis is passed over because its range comes from the pickers, and an autoscaled
        // axis because its numbers are not applied.
        if (!EditsValues(entry) || scale.Autoscale)
            continue;
        // Comparing alone is not enough: minus infinity is below 5 and would pass. Equal ends
        // fail, as an axis from 5 to 5 has no extent.
        if (std::isfinite(scale.Minimum) && std::isfinite(scale.Maximum) && scale.Minimum < scale.Maximum)
            continue;
        ShowMessage(SCALE_RANGE_MESSAGE);
        // If another axis was showing, the index change runs OnSelectAxis(), so the refused
        // numbers are on the page when the user returns to it.
        AxisCombo->setCurrentIndex(entry);
        return FALSE;
    }
    return TRUE;
}

void CGraphFormatScales::OnOK()
{
    if (!GraphView || Scales.empty())
        return;
    CGraphView& view = *GraphView;
    CGraphControl& graph = view.Graph();

    // A reference, not a copy: ReadTimeRange() below writes to Scales[0], and the new range has to
    // be visible through this name. In a histogram the entry already holds the typed minimum and
    // maximum, so the pickers are not read.
    const GraphScaleInfoStruct& time = Scales[0];
    if (!time.Autoscale) {
        if (!view.BarGraphMode)
            ReadTimeRange();
        if (CGraphAxis* axis = graph.XAxis())
            axis->SetAutoscale(false);
        view.TimeAxisInfo.Autoscale = 0;
        view.SetAxisRange(1, time.Minimum, time.Maximum);
    } else {
        view.TimeAxisInfo.Autoscale = 1;
        view.FitTimeAxis();
    }
    if (CGraphAxis* axis = graph.XAxis())
        axis->Ticks().SetGridLines(time.GridLines != 0);
    view.TimeAxisInfo.GridLines = time.GridLines ? 1 : 0;

    // The second condition keeps entry - 1 within the slots the view has now, should there be
    // fewer than when the page was loaded.
    for (short entry = 1; entry < static_cast<short>(Scales.size()) && entry <= view.PlotCount; ++entry) {
        const GraphScaleInfoStruct& scale = Scales[static_cast<std::size_t>(entry)];
        GraphPlotInfo& slot = view.Plots[entry - 1];
        const short axisNumber = static_cast<short>(entry + 1);
        CGraphAxis* axis = graph.Axes().Item(axisNumber);
        if (!scale.Autoscale) {
            // The plot is found by the number its slot carries, while the axis is found by
            // position, one above the entry.
            if (CGraphPlot* plot = graph.Plots().Item(slot.PlotNumber))
                plot->SetAutoscale(false);
            slot.Autoscale = 0;
            if (axis)
                axis->SetMinMax(scale.Minimum, scale.Maximum);
            // A fixed range is kept in several places that have to agree: the axis, the slot, the
            // plot's branch and, outside a histogram, the range of the sensor type. The branch
            // stores floats, hence AsFloat().
            slot.Minimum = scale.Minimum;
            slot.Maximum = scale.Maximum;
            if (CDataTreeBranch* plot = slot.Branch) {
                plot->ScaleMinimum = AsFloat(scale.Minimum);
                plot->ScaleMaximum = AsFloat(scale.Maximum);
                // A histogram's share of samples is no range of its sensor type.
                if (!view.BarGraphMode)
                    view.SetScaleRange(plot->SensorType, scale.Minimum, scale.Maximum);
            }
        } else {
            // The entry's minimum and maximum are not used while the axis scales itself.
            slot.Autoscale = 1;
            view.AutoscaleAxis(axisNumber, 0, 0);
        }
        if (axis)
            axis->Ticks().SetGridLines(scale.GridLines != 0);
        slot.GridLines = scale.GridLines ? 1 : 0;
    }
}
