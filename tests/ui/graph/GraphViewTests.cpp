// The graph view on its graph control: slots become control plots and axes, captions,
// colours, the temperature unit, contact labels, removal with renumbering, the templates,
// the time axis and the refresh timer. Every check reads the control's state back.
#include "app/DataFixture.h"

#include "app/CommandIds.h"
#include "graph/control/GraphControl.h"

#include <QMenu>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The common start time that the expected labels are counted from. The function-local static is
// built on first use and lives until the program ends, so the returned reference stays valid. At
// 60 seconds a sample, position 90 lies 5400 seconds later, at 11:00:00.
const CPreciseTime& July4()
{
    static const CPreciseTime start(2008, 7, 4, 9, 30, 0);
    return start;
}

// Builds the description of one plot. The four default samples serve tests where the values do not
// matter; a test that compares samples or point counts mostly passes its own. The vector is taken
// by value and moved into the result.
PlotSpec Spec(const std::string& name, WORD type, std::vector<float> values = {4.0f, 4.5f, 5.0f, 5.5f})
{
    PlotSpec spec;
    spec.Name = name;
    spec.SensorType = type;
    spec.Values = std::move(values);
    return spec;
}

}  // namespace

// Runs each test in a freshly started program. Three numberings meet here: graph slots count from
// 0, while control plots and axes count from 1. The first two control plots are the alarm lines
// and axis 1 is the time axis, so slot n is drawn as control plot n + 3 on axis n + 2; slot 0 is
// plot 3 on axis 2.
class GraphView : public DataProgram {
protected:
    // The base set-up has to come first, since Start and Doc belong to it. A failed ASSERT here
    // leaves SetUp, and GoogleTest then skips the test body, so no test runs without a graph view.
    void SetUp() override
    {
        DataProgram::SetUp();
        ASSERT_TRUE(Start());
        ASSERT_NE(Doc().GraphView.data(), nullptr);
        // Pins the date order, because several tests compare whole labels such as "04-07-08
        // 11:00:00".
        Doc().Settings.DateFormat = 0;
    }

    CGraphControl& Ctrl() { return Graph().Graph(); }
    CGraphPlot* ControlPlot(short n) { return Ctrl().Plots().Item(n); }
    CGraphAxis* Axis(short n) { return Ctrl().Axes().Item(n); }

    // Shows one plot the way the data map does.
    short Show(CDataTreeBranch* plot)
    {
        // Gives the slot counted from 0, or -1 when the graph takes no more plots. Returning at
        // once on a negative value keeps the calls below from working on slot -1.
        const short slot = Graph().CreateGraph(plot, static_cast<short>(plot->ChannelWord));
        if (slot < 0)
            return slot;
        Graph().AddPlot(slot, TRUE);
        // FormatPlot counts from 1, unlike AddPlot and SetAxisValuePairs around it, which take the
        // slot itself. Slot 0 is therefore formatted as 1.
        Graph().FormatPlot(slot + 1, TRUE);
        Graph().SetAxisValuePairs(slot);
        return slot;
    }

    // Adds a data set that starts at July4, shows its plots in the order of the specs and then
    // builds the time axis. The returned branches keep that order, so plots[i] belongs to
    // specs[i]. The result of Show is not checked here; a test sees a refused plot through
    // PlotCount.
    std::vector<CDataTreeBranch*> ShowRecording(const std::vector<PlotSpec>& specs, short interval = 60)
    {
        CDataTreeBranch* set = AddRecording("Fridge", July4(), interval, specs);
        std::vector<CDataTreeBranch*> plots = PlotsOf(set);
        for (CDataTreeBranch* plot : plots) {
            // The unit is filled in before Show because formatting writes it into the axis
            // caption, as in "Humidity(%)".
            if (plot->SensorType == 2)
                plot->Unit = "%";
            Show(plot);
        }
        Graph().ShownSessionItem = set->Id;
        Graph().UpdateTimeAxis(TRUE);
        return plots;
    }
};

// Checks the whole path for two plots: slot 0 becomes plot 3 on axis 2 and slot 1 becomes plot 4
// on axis 3, with names, captions, colours and samples following the same pairing.
TEST_F(GraphView, TemperatureAndHumidityBecomeControlPlots3And4OnAxes2And3)
{
    const auto plots = ShowRecording({Spec("Temperature", 1), Spec("Humidity", 2, {40, 41, 42, 43, 44})});
    ASSERT_EQ(Graph().PlotCount, 2);

    ASSERT_EQ(Ctrl().Plots().Count(), 4);  // the two alarm lines and the two data plots
    CGraphPlot* temperature = ControlPlot(3);
    CGraphPlot* humidity = ControlPlot(4);
    EXPECT_EQ(temperature->Name(), "3");
    EXPECT_EQ(humidity->Name(), "4");
    EXPECT_EQ(temperature->YAxis(), Axis(2));
    EXPECT_EQ(humidity->YAxis(), Axis(3));
    // The slot remembers its control plot counted from 1, so slot 0 holds 3.
    EXPECT_EQ(Graph().Plots[0].PlotNumber, 3);
    EXPECT_EQ(Graph().Plots[1].PlotNumber, 4);

    EXPECT_EQ(Axis(2)->Caption(), "Temperature(\u00B0C)");
    EXPECT_EQ(Axis(3)->Caption(), "Humidity(%)");
    EXPECT_EQ(Axis(1)->Caption(), "Time");
    EXPECT_EQ(temperature->LineColor(), 0x0000FFu);
    EXPECT_EQ(humidity->LineColor(), 0xFF0000u);
    // An axis takes the colour of its plot, which is how a reader tells the left scale from the
    // right one.
    EXPECT_EQ(Axis(2)->Color(), 0x0000FFu);
    EXPECT_EQ(Axis(3)->Color(), 0xFF0000u);
    // The colour chosen by sensor type is also written back to the branch, not just to the
    // control.
    EXPECT_EQ(plots[0]->LineFormat.LineColor, 0x0000FFu);

    // Axis 2 on the left, axis 3 on the right and shown; the humidity axis has decimals.
    EXPECT_FALSE(Axis(2)->OnOppositeSide());
    EXPECT_TRUE(Axis(3)->OnOppositeSide());
    EXPECT_TRUE(Axis(3)->Visible());
    EXPECT_EQ(Axis(3)->Name(), "3");
    EXPECT_EQ(Axis(3)->LabelFormat(), ".##");

    // The samples with X the sample position; every plot is marked shown.
    EXPECT_EQ(humidity->XData(), (std::vector<float>{0, 1, 2, 3, 4}));
    EXPECT_EQ(humidity->YData(), (std::vector<float>{40, 41, 42, 43, 44}));
    EXPECT_EQ(Graph().Plots[1].PlottedCount, 5);
    EXPECT_EQ(plots[0]->Displayed, 1);
    EXPECT_EQ(plots[1]->Displayed, 1);
    EXPECT_TRUE(Doc().MainFrame->GraphPropertiesEnabled);
}

// Beyond the second plot there is no side left for a scale, yet each plot still has an axis of its
// own; it is merely hidden. Five plots and the time axis make six axes.
TEST_F(GraphView, ThirdAndLaterPlotsGetHiddenAxesAndColoursFollowTheSensorType)
{
    ShowRecording({Spec("T", 1), Spec("H", 2), Spec("Door", 3, {0, 1, 1, 0}), Spec("Probe", 15),
                   Spec("Pressure", 7)});
    ASSERT_EQ(Graph().PlotCount, 5);
    EXPECT_EQ(ControlPlot(5)->YAxis(), Axis(4));
    EXPECT_FALSE(Axis(4)->Visible());
    EXPECT_FALSE(Axis(6)->Visible());
    EXPECT_EQ(Ctrl().Axes().Count(), 6);
    EXPECT_EQ(ControlPlot(5)->LineColor(), 0xDD22BCu);
    EXPECT_EQ(ControlPlot(6)->LineColor(), 0x0000FFu);  // type 15 as a temperature
    EXPECT_EQ(ControlPlot(7)->LineColor(), 0x4B964Bu);
    EXPECT_EQ(Axis(4)->Caption(), "Door");              // a contact plot's caption is its name
}

// The samples stay in Celsius and the label format does the conversion. Slots 0 and 2 hold
// temperatures, so axes 2 and 4 change, while humidity on axis 3 and the contact on axis 5 must
// stay as they were.
TEST_F(GraphView, FahrenheitRelabelsTemperatureAxesOnly)
{
    ShowRecording({Spec("Temperature", 1), Spec("Humidity", 2), Spec("Probe", 4), Spec("Door", 3, {0, 1})});
    const std::string humidityFormat = Axis(3)->LabelFormat();

    // The setting and the call are both needed: SetTemperatureUnit relabels what is shown now, and
    // the later FormatPlot takes the unit from the setting. The -1 addresses all slots.
    Doc().Settings.Celsius = 0;
    Graph().SetTemperatureUnit(FALSE, -1);
    for (short axis : {2, 4}) {
        EXPECT_EQ(Axis(axis)->LabelFormat(), FAHRENHEIT_AXIS_FORMAT) << axis;
        // The factor is 1.8 as a single-precision value.
        EXPECT_EQ(Axis(axis)->ParsedLabelFormat().Scale(), static_cast<double>(1.8f)) << axis;
        EXPECT_EQ(Axis(axis)->ParsedLabelFormat().Offset(), 32.0) << axis;
    }
    EXPECT_EQ(Axis(2)->Caption(), "Temperature(\u00B0F)");
    EXPECT_EQ(Axis(4)->Caption(), "Probe(\u00B0F)");
    EXPECT_EQ(Graph().Plots[0].FormatText, "*1.8+32");
    EXPECT_EQ(Axis(3)->Caption(), "Humidity(%)");
    EXPECT_EQ(Axis(3)->LabelFormat(), humidityFormat);
    EXPECT_EQ(Axis(5)->Caption(), "Door");
    EXPECT_TRUE(Graph().Plots[1].FormatText.empty());
    // With the single-precision factor the result is slightly below 212 (100 x 1.8f + 32 is about
    // 211.999995), so the label also shows that the text is rounded and not cut off.
    EXPECT_EQ(Axis(2)->FormatLabel(100.0), "212");

    // A re-format keeps the unit of the settings; back to Celsius empties the transform.
    Graph().FormatPlot(1, TRUE);
    EXPECT_EQ(Axis(2)->Caption(), "Temperature(\u00B0F)");
    // The setting still says Fahrenheit at this point, so the argument alone decides the unit of
    // this call.
    Graph().SetTemperatureUnit(TRUE, -1);
    EXPECT_EQ(Axis(2)->LabelFormat(), "");
    EXPECT_EQ(Axis(2)->Caption(), "Temperature(\u00B0C)");
    EXPECT_TRUE(Graph().Plots[0].FormatText.empty());
}

// A slot number as second argument means "up to and including this slot": 2 converts slots 0, 1
// and 2 on axes 2 to 4 and leaves slot 3 on axis 5 in Celsius.
TEST_F(GraphView, TemperatureUnitForOneSlotConvertsEverySlotUpToIt)
{
    ShowRecording({Spec("A", 1), Spec("B", 1), Spec("C", 1), Spec("D", 1)});
    Graph().SetTemperatureUnit(FALSE, 2);
    EXPECT_EQ(Axis(2)->Caption(), "A(\u00B0F)");
    EXPECT_EQ(Axis(3)->Caption(), "B(\u00B0F)");
    EXPECT_EQ(Axis(4)->Caption(), "C(\u00B0F)");
    EXPECT_EQ(Axis(5)->Caption(), "D(\u00B0C)");
}

// A contact has two states, so its axis names the values 0 and 1 instead of showing a number
// scale. The same axis object number is used again by the next data set, hence the check that the
// texts go away.
TEST_F(GraphView, ContactAxisShowsOpenAndCloseAndANumberAxisLosesThem)
{
    ShowRecording({Spec("Door", 3, {0, 1, 0})});
    CGraphAxis* axis = Axis(2);
    ASSERT_EQ(axis->ValuePairs().Count(), 2);
    EXPECT_EQ(axis->ValuePairs().Item(1)->Name(), "Open");
    EXPECT_EQ(axis->ValuePairs().Item(1)->Value(), 0.0);
    EXPECT_EQ(axis->ValuePairs().Item(2)->Name(), "Close");
    EXPECT_EQ(axis->ValuePairs().Item(2)->Value(), 1.0);
    // Automatic divisions must be off as well as the count being 0, or number ticks could appear
    // between the two texts.
    EXPECT_EQ(axis->Ticks().MajorDivisions(), 0);
    EXPECT_FALSE(axis->Ticks().AutoDivisions());

    // Asked again, the axis still has exactly the two texts.
    Graph().SetAxisValuePairs(0);
    // Show has already set the texts once, so a count of 2 after the second call proves that they
    // are replaced and not appended.
    EXPECT_EQ(axis->ValuePairs().Count(), 2);

    // The next data set on the same axis shows numbers again.
    Graph().ClearGraph(TRUE);
    EXPECT_EQ(Axis(2)->ValuePairs().Count(), 0);
    EXPECT_TRUE(Axis(2)->Ticks().AutoDivisions());
}

// Two plots of the same sensor type differ only in whether a user-defined sensor is attached. The
// first takes its texts from that sensor, the second falls back to those of its sensor type in the
// settings.
TEST_F(GraphView, AUserDefinedContactSensorsAxisShowsItsOwnTexts)
{
    CTarsenix& engine = Doc().Logger;
    const BYTE slot = engine.AddUserSensor("Door");
    // The wording is unlike the usual open and close texts, so a fallback to the type's texts
    // could not pass unnoticed. "Shut" must come out as the first value pair and "Ajar" as the
    // second.
    engine.SetUserSensor(slot, "Door", "", SENSOR_EXTERNAL_CONTACT, 0, 1, 0, 1, "Shut", "Ajar", 0);
    CDataTreeBranch* set = AddRecording("Fridge", July4(), 60, {Spec("Door", 5, {0, 1, 0}), Spec("Lid", 5, {1, 0})});
    const std::vector<CDataTreeBranch*> plots = PlotsOf(set);
    // Has to be set before Show, because Show fills the axis texts from it.
    plots[0]->SensorIndex = slot;   // the second has no user-defined sensor
    Show(plots[0]);
    Show(plots[1]);
    EXPECT_EQ(Axis(2)->ValuePairs().Item(1)->Name(), "Shut");
    EXPECT_EQ(Axis(2)->ValuePairs().Item(2)->Name(), "Ajar");
    EXPECT_EQ(Axis(3)->ValuePairs().Item(1)->Name(), Doc().Settings.SensorTypes[5].OpenText);
    EXPECT_EQ(Axis(3)->ValuePairs().Item(2)->Name(), Doc().Settings.SensorTypes[5].CloseText);
}

// Before the removal the door plot is slot 2, control plot 5 on hidden axis 4; afterwards it must
// be slot 1, control plot 4 on axis 3. The three plots differ in type and length, so data left
// behind from the removed plot would show in the samples, the colour or the caption.
TEST_F(GraphView, RemovingTheMiddleOfThreePlotsRenumbersTheRest)
{
    const auto plots =
        ShowRecording({Spec("T", 1, {1, 2, 3}), Spec("H", 2, {50, 51, 52, 53}), Spec("Door", 3, {0, 1, 1, 1, 0})});
    Doc().DataTreeView->SetItemCheck(plots[1]->Id, 2);

    Graph().RemovePlot(plots[1]->Id, -1);

    ASSERT_EQ(Graph().PlotCount, 2);
    EXPECT_EQ(Graph().Plots[0].Branch, plots[0]);
    EXPECT_EQ(Graph().Plots[1].Branch, plots[2]);
    // The slot freed at the end must be emptied, or it would keep a second pointer to the door
    // branch that has moved to slot 1.
    EXPECT_EQ(Graph().Plots[2].Branch, nullptr);
    ASSERT_EQ(Ctrl().Plots().Count(), 4);
    EXPECT_EQ(Ctrl().Axes().Count(), 3);
    EXPECT_EQ(ControlPlot(4)->Name(), "4");
    EXPECT_EQ(ControlPlot(4)->YAxis(), Axis(3));
    EXPECT_EQ(Graph().Plots[1].PlotNumber, 4);
    // The former third plot was re-sent as plot 4, with its own colour, axis and labels.
    EXPECT_EQ(ControlPlot(4)->YData(), (std::vector<float>{0, 1, 1, 1, 0}));
    EXPECT_EQ(ControlPlot(3)->YData(), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(ControlPlot(4)->LineColor(), 0xDD22BCu);
    EXPECT_EQ(Axis(3)->Caption(), "Door");
    EXPECT_EQ(Axis(3)->ValuePairs().Count(), 2);
    // As third plot its axis was hidden; as second plot it uses the right-hand axis, which is
    // shown.
    EXPECT_TRUE(Axis(3)->Visible());
    EXPECT_EQ(plots[1]->Displayed, 0);
    EXPECT_EQ(plots[2]->Displayed, 1);
    // The caption still names the recording, since two of its plots remain.
    EXPECT_EQ(Graph().Caption, "Comment: Fridge     S/N: 1234");
}

// An id that is in no slot must leave both the slots and the control alone. After the real removal
// the two alarm lines are what remains in the control.
TEST_F(GraphView, RemovingTheLastPlotGreysTheCommandsAndAnUnknownIdChangesNothing)
{
    const auto plots = ShowRecording({Spec("T", 1)});
    Graph().RemovePlot(0xDEAD, -1);
    EXPECT_EQ(Graph().PlotCount, 1);
    EXPECT_EQ(Ctrl().Plots().Count(), 3);

    Graph().RemovePlot(plots[0]->Id, -1);
    EXPECT_EQ(Graph().PlotCount, 0);
    EXPECT_EQ(Ctrl().Plots().Count(), 2);
    EXPECT_FALSE(Doc().MainFrame->GraphPropertiesEnabled);
    EXPECT_EQ(plots[0]->Displayed, 0);
}

// The last argument of AddRecording is the serial number; 0 stands for none and is shown as "N/A".
// ShowRecording has no such argument, so the plots are shown one by one.
TEST_F(GraphView, CaptionWithoutSerialNumberAfterARemoval)
{
    CDataTreeBranch* set = AddRecording("Ward", July4(), 60, {Spec("T", 1), Spec("H", 2)}, 0);
    const auto plots = PlotsOf(set);
    for (CDataTreeBranch* plot : plots)
        Show(plot);
    Graph().RemovePlot(plots[1]->Id, -1);
    EXPECT_EQ(Graph().Caption, "Comment: Ward     S/N: N/A");
    EXPECT_EQ(Ctrl().Caption(), Graph().Caption);
}

// Bars over numbered bins and lines over time cannot share one time axis, so showing either kind
// first takes the other off the graph. That is why Show returns slot 0 both times, although slots
// were in use before.
TEST_F(GraphView, HistogramSwitchesToTheBarGraphAndBack)
{
    const auto logged = ShowRecording({Spec("T", 1), Spec("H", 2)});
    EXPECT_EQ(Ctrl().StyleName(), "StdGraph.cwx");

    CDataTreeBranch* set = AddRecording("Bins", July4(), 60, {Spec("Histogram", 1, {3, 8, 2})});
    CDataTreeBranch* histogram = PlotsOf(set)[0];
    // The histogram has sensor type 1 like an ordinary temperature plot, so this mark is what sets
    // it apart. It must be in place before Show.
    histogram->AnalysisKind = ANALYSIS_HISTOGRAM;
    histogram->SourcePlotId = logged[0]->Id;
    histogram->Unit = "\u00B0C";
    ASSERT_EQ(Show(histogram), 0);

    EXPECT_EQ(Ctrl().StyleName(), "BarGraph.cwx");
    EXPECT_EQ(Graph().BarGraphMode, 1);
    EXPECT_EQ(Graph().PlotCount, 1);
    EXPECT_EQ(logged[0]->Displayed, 0);
    EXPECT_EQ(logged[1]->Displayed, 0);
    ASSERT_EQ(Ctrl().Plots().Count(), 3);
    EXPECT_TRUE(ControlPlot(3)->Bars());
    EXPECT_EQ(ControlPlot(3)->FillColor(), 0x0000FFu);
    EXPECT_EQ(Axis(1)->TimeMapping(), nullptr);  // the bins are numbered, not timed
    EXPECT_EQ(Axis(1)->Caption(), "Histogram(\u00B0C)");  // the bins carry the temperatures

    // Only the plot asked for comes back; the other line plot that the histogram pushed out is not
    // restored, so the count is 1.
    ASSERT_EQ(Show(logged[1]), 0);
    EXPECT_EQ(Ctrl().StyleName(), "StdGraph.cwx");
    EXPECT_EQ(Graph().BarGraphMode, 0);
    EXPECT_EQ(Graph().PlotCount, 1);
    EXPECT_EQ(histogram->Displayed, 0);
    EXPECT_FALSE(ControlPlot(3)->Bars());
    // Show alone restores the time mapping here, as the test makes no UpdateTimeAxis call after
    // the switch.
    EXPECT_NE(Axis(1)->TimeMapping(), nullptr);
}

// The test does nothing itself: the start in SetUp must already have brought the first update,
// with its menu changes, and an empty, ready graph.
TEST_F(GraphView, FirstUpdateTrimsTheMainMenu)
{
    for (UINT removed : {ID_LOGGER_SET_CELSIUS, ID_LOGGER_SET_FAHRENHEIT, ID_LOGGER_SET_SERIAL_NUMBER,
                         ID_LOGGER_SET_TABLES, ID_FILE_LOG_OFF})
        EXPECT_FALSE(Frame().HasMenuItem(removed)) << removed;
    std::vector<std::string> titles;
    for (QMenu* menu : Frame().DocumentMenus())
        titles.push_back(menu->title().toStdString());
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "&Report"), 0);
    // Finding this menu exactly once also shows that the list of titles was really filled, so the
    // count of 0 above means something.
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "&Analysis"), 1);
    EXPECT_EQ(Graph().ControlReady, 1);
    EXPECT_EQ(Graph().PlotCount, 0);
    EXPECT_EQ(Graph().TemperatureDecimals, static_cast<short>(Doc().Settings.TemperatureDecimals));
}

// The text of a sample and the label of the axis at the same position must agree. Position 90 at
// 60 seconds is an hour and a half after 09:30, so both give 11:00:00.
TEST_F(GraphView, SampleTimeTextAndTimeAxisLabels)
{
    EXPECT_EQ(Graph().FormatTimeAxis(July4(), 60, FALSE, 1, 90, FALSE), "04-07-08 11:00:00");
    EXPECT_EQ(Graph().FormatTimeAxis(July4(), 60, FALSE, 2, 90, FALSE), "");

    ShowRecording({Spec("T", 1)}, 60);
    const CGraphTimeMapping* mapping = Axis(1)->TimeMapping();
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(Axis(1)->FormatLabel(90), "04-07-08 11:00:00");
    EXPECT_EQ(Axis(1)->LabelFormat(), Graph().FormatTimeAxis(July4(), 60, TRUE, 1, 0, FALSE));

    // Far into a long recording the labels stay exact: sample 50,000 at 10 seconds.
    Graph().ClearGraph(TRUE);
    ShowRecording({Spec("T", 1)}, 10);
    // 50,000 samples of 10 seconds are 500,000 seconds, or 5 days 18:53:20. Added to 09:30 on 4
    // July this is 04:23:20 on 10 July. A time kept in single precision could miss the second at
    // this distance.
    EXPECT_EQ(Axis(1)->FormatLabel(50000), "10-07-08 04:23:20");
    EXPECT_EQ(Graph().FormatTimeAxis(July4(), 10, FALSE, 1, 50000, FALSE), "10-07-08 04:23:20");
}

// The graph has eight slots. A ninth plot, or a request for an empty slot, gets -1 and must leave
// the eight branches in place.
TEST_F(GraphView, NinthPlotIsRefusedAndNoSlotIsOverwritten)
{
    std::vector<PlotSpec> specs;
    for (int i = 0; i < 9; ++i)
        specs.push_back(Spec("P" + std::to_string(i), 1));
    CDataTreeBranch* set = AddRecording("Many", July4(), 60, specs);
    const auto plots = PlotsOf(set);
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(Show(plots[static_cast<std::size_t>(i)]), i);

    EXPECT_EQ(Graph().CreateGraph(plots[8], 0), -1);
    EXPECT_EQ(Graph().CreateGraph(nullptr, 3), -1);
    EXPECT_EQ(Graph().PlotCount, 8);
    // Eight data plots and the two alarm lines.
    EXPECT_EQ(Ctrl().Plots().Count(), 10);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Graph().Plots[i].Branch, plots[static_cast<std::size_t>(i)]);
    EXPECT_EQ(plots[8]->Displayed, 0);
    // A plot already shown still finds its slot.
    EXPECT_EQ(Graph().CreateGraph(plots[5], 0), 5);
}

// Slots hold plain pointers to branches of the data tree. Adding 40 recordings must not move the
// branches already there, or the slots would point at freed memory.
TEST_F(GraphView, SlotsStayValidWhileTheDataTreeGrows)
{
    const auto plots = ShowRecording({Spec("T", 1), Spec("H", 2)});
    for (int i = 0; i < 40; ++i)
        AddRecording("More " + std::to_string(i), July4(), 60, {Spec("T", 1), Spec("H", 2)});

    EXPECT_EQ(Graph().Plots[0].Branch, Doc().DataTree.FindBranch(plots[0]->Id));
    EXPECT_EQ(Graph().Plots[1].Branch, Doc().DataTree.FindBranch(plots[1]->Id));
    // Values and Times grow together, one entry each, since a sample needs its position. The four
    // default samples sit at 0 to 3, so the fifth is at 4.
    plots[1]->Values->push_back(45.0f);
    plots[1]->Times->push_back(4.0f);
    Graph().UpdateTimeAxis(FALSE);
    EXPECT_EQ(ControlPlot(4)->PointCount(), 5u);

    // The document takes the plots off the graph before they leave the tree.
    Doc().RemoveDataSetFromTree(Doc().DataTree.GetDataSetId(plots[0]->Id));
    EXPECT_EQ(Graph().PlotCount, 0);
    // Checks the slots beyond PlotCount too, because a pointer left in one of them would refer to
    // a branch that has gone.
    for (const GraphPlotInfo& slot : Graph().Plots)
        EXPECT_EQ(slot.Branch, nullptr);
    EXPECT_EQ(Ctrl().Plots().Count(), 2);
}

// In a download the slots are made first, with no branch behind them, and AddPlotFromDocument ties
// the branches to them later. Samples then reach the control when the refresh timer fires, and
// once more when it is stopped.
TEST_F(GraphView, DownloadSlotsAreFilledAndTheRefreshSendsTheSamples)
{
    CDataTreeBranch* set = AddRecording("Download", July4(), 60, {Spec("T", 1, {}), Spec("H", 2, {})});
    auto plots = PlotsOf(set);
    plots[1]->Unit = "%";
    Graph().ClearGraph(TRUE);
    ASSERT_EQ(Graph().CreateGraph(nullptr, 0), 0);
    ASSERT_EQ(Graph().CreateGraph(nullptr, 1), 1);
    EXPECT_EQ(Ctrl().Plots().Count(), 4);
    Graph().AddPlotFromDocument(plots.data(), 2);
    EXPECT_EQ(Axis(2)->Caption(), "T(\u00B0C)");
    EXPECT_EQ(Axis(3)->Caption(), "H(%)");
    EXPECT_EQ(Axis(1)->Caption(), "Time");
    EXPECT_EQ(ControlPlot(4)->LineColor(), 0xFF0000u);
    EXPECT_EQ(Graph().AlarmComboPlots, (std::vector<short>{0, 1}));
    EXPECT_EQ(ControlPlot(3)->PointCount(), 0u);

    Graph().StartRefreshTimer();
    EXPECT_EQ(Graph().RefreshTimerRunning, 1);
    for (float v : {5.0f, 5.5f, 6.0f}) {
        // The position is taken from the number of values before the new one is added, giving 0, 1
        // and 2. With the two lines swapped the positions would start at 1.
        plots[0]->Times->push_back(static_cast<float>(plots[0]->Values->size()));
        plots[0]->Values->push_back(v);
    }
    // Moves the virtual clock by one period, so the timer fires without any real waiting.
    Clock.Advance(GRAPH_REFRESH_PERIOD_MS);
    EXPECT_EQ(ControlPlot(3)->PointCount(), 3u);
    EXPECT_EQ(plots[0]->Displayed, 1);

    // This sample arrives after the last tick and the clock does not move again, so it can only
    // reach the control through the final refresh in StopRefreshTimer.
    plots[0]->Times->push_back(3.0f);
    plots[0]->Values->push_back(6.5f);
    Graph().StopRefreshTimer();
    EXPECT_EQ(Graph().RefreshTimerRunning, 0);
    EXPECT_EQ(ControlPlot(3)->PointCount(), 4u);
    EXPECT_EQ(Axis(1)->Minimum(), 0.0);
    EXPECT_EQ(Axis(1)->Maximum(), 3.0);
    EXPECT_NE(Axis(1)->TimeMapping(), nullptr);
    // The autoscale starts from the temperature sensor's range (-30 to 50), which holds the
    // samples (4 to 6.5), and adds its margin: the ends over 0.9.
    EXPECT_FLOAT_EQ(static_cast<float>(Axis(2)->Minimum()), -30.0f / 0.9f);
    EXPECT_FLOAT_EQ(static_cast<float>(Axis(2)->Maximum()), 50.0f / 0.9f);
}

// The running mark must stay 0 when the timer was not granted, and the user is told once.
TEST_F(GraphView, RefreshTimerThatCannotStartSaysSo)
{
    Clock.FailSetTimer(TIMER_GRAPH_REFRESH);
    Graph().StartRefreshTimer();
    EXPECT_EQ(Graph().RefreshTimerRunning, 0);
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{"SetTimer failed"});
}

TEST_F(GraphView, DefaultZoomWindowRunsOverMidnight)
{
    CDataTreeBranch* set = AddRecording("Night", CPreciseTime(2008, 7, 4, 9, 0, 0), 60, {Spec("T", 1)});
    Show(PlotsOf(set)[0]);
    // Only the time of day of the two settings counts; their date is far from the recording. The
    // end, 08:00, is earlier than the start, 20:00, and so falls on the next day.
    Doc().Settings.DefaultZoomStart = CPreciseTime(1980, 1, 1, 20, 0, 0);
    Doc().Settings.DefaultZoomEnd = CPreciseTime(1980, 1, 1, 8, 0, 0);
    Graph().ShowTimeRange();
    // From 09:00 to 20:00 is 11 hours, 660 samples at one a minute; 08:00 the next day is 23 hours
    // on, 1380 samples. The window may lie well beyond the four samples recorded.
    EXPECT_EQ(Axis(1)->Minimum(), 660.0);   // 20:00 on the first day
    EXPECT_EQ(Axis(1)->Maximum(), 1380.0);  // 08:00 on the next
    EXPECT_EQ(Graph().TimeAxisInfo.Autoscale, 0);
}

// Covers the inputs that upset scaling: no sample, a single one, a range of zero height, and a NaN
// between two numbers. Each must still take a slot.
TEST_F(GraphView, DegeneratePlotsShowWithoutError)
{
    const float nan = std::nanf("");
    ShowRecording({Spec("Empty", 1, {}), Spec("One", 2, {7}), Spec("Flat", 7, {3, 3, 3}), Spec("Gap", 1, {1, nan, 2})});
    EXPECT_EQ(Graph().PlotCount, 4);
    EXPECT_EQ(ControlPlot(3)->PointCount(), 0u);
    EXPECT_EQ(ControlPlot(4)->PointCount(), 1u);
    // Drawing the picture runs the scaling and line code over all four plots, which the checks on
    // slots and point counts do not.
    const QImage image = Ctrl().RenderImage(QSize(400, 300));
    EXPECT_FALSE(image.isNull());
}
