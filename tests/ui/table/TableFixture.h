#pragma once
// What the table tests share: a table view on its own document (empty program
// folder, virtual clock, scripted prompts), plots built in the document's data tree, and
// a model wrapper that records which rows the grid's views ask for.
#include "app/AppFixture.h"
#include "app/CorvantaDoc.h"
#include "core/DataTree.h"
#include "core/PreciseTime.h"
#include "platform/Prompts.h"
#include "platform/VirtualClock.h"
#include "table/TableView.h"
#include "table/grid/GridCtrl.h"
#include "table/grid/GridModel.h"

#include <QApplication>
#include <QIdentityProxyModel>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

// Records the rows of every data request that passes through it.
class CountingModel : public QIdentityProxyModel {
public:
    QVariant data(const QModelIndex& index, int role) const override
    {
        RowsAsked.insert(index.row());
        ++Requests;
        return QIdentityProxyModel::data(index, role);
    }
    void Forget()
    {
        RowsAsked.clear();
        Requests = 0;
    }
    mutable std::set<int> RowsAsked;
    mutable long Requests = 0;
};

class TableViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock.Install();
        Doc = std::make_unique<CCorvantaDoc>();
        View = std::make_unique<CTableView>(Doc.get());
        View->resize(700, 500);
        View->show();
        View->OnInitialUpdate();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        View.reset();
        Doc.reset();
    }

    CGridCtrl& Grid() { return *View->Grid; }

    // A data set of its own with one plot; times are 0, 1, 2 ... unless given.
    CDataTreeBranch* MakePlot(const std::string& dataSet, const std::string& name, WORD type, std::vector<float> values,
                              const CPreciseTime& start = CPreciseTime(2008, 7, 4, 10, 0, 0), short interval = 60,
                              const std::string& unit = "", std::vector<float> times = {})
    {
        const DWORD setId = NextId++;
        Doc->DataTree.AddDataSet(setId, dataSet);
        if (times.empty())
            times = Ramp(static_cast<int>(values.size()));
        CDataTreeBranch* plot = Doc->DataTree.AddPlot(setId, NextId++, std::move(times), std::move(values), name,
                                                       static_cast<WORD>(interval), unit, start, 0, 0xFF, 0.0f, 0.0f,
                                                       type);
        plot->IntervalSeconds = interval;
        plot->LowAlarm = -1000.0f;
        plot->HighAlarm = 1000.0f;
        return plot;
    }

    // Adds the plot to the table and refills from row 0.
    int Show(CDataTreeBranch* plot)
    {
        const int index = View->AddDataSet(plot, Doc->Settings.Celsius);
        View->FillVisibleRows(0);
        return index;
    }

    // Text of grid row `gridRow` (0 and 1 are the headings) in `column`.
    std::string Text(int gridRow, int column) { return Grid().GetItemText(gridRow, column); }
    COLORREF Colour(int gridRow, int column) { return Grid().GetItemFgColour(gridRow, column); }
    // Text of the data row showing `offset` rows below the top row.
    std::string Row(int offset, int column) { return Text(CTableView::HEADING_ROWS + offset, column); }

    ProgramFolderScope Home;
    CVirtualClock Clock;
    CScriptedPrompts Prompts;
    CPromptsScope PromptsInstalled{&Prompts};
    std::unique_ptr<CCorvantaDoc> Doc;
    std::unique_ptr<CTableView> View;
    DWORD NextId = 1000;
};
