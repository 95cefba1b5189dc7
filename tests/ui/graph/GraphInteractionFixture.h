#pragma once
// A started program whose graph frame has a fixed size, with helpers that drive the graph
// control the way a user does (mouse presses, moves and releases, double clicks, keys) and
// read back what the view, its frame and the control hold.
#include "app/DataFixture.h"

#include "app/CommandIds.h"
#include "graph/GraphFrame.h"
#include "graph/control/GraphControl.h"
#include "platform/qt/ModalRunner.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <string>
#include <vector>

// The range of an axis.
struct AxisRange {
    double Lo = 0.0;
    double Hi = 0.0;
    bool operator==(const AxisRange& o) const { return Lo == o.Lo && Hi == o.Hi; }
};

class GraphInteraction : public DataProgram {
protected:
    void SetUp() override
    {
        DataProgram::SetUp();
        ASSERT_TRUE(Start());
        ASSERT_NE(Doc().GraphView.data(), nullptr);
        ASSERT_NE(Frame_(), nullptr);
        Doc().Settings.DateFormat = 2;
        Resize(760, 520);
    }

    CGraphFrame* Frame_() { return Graph().ParentFrame(); }
    CGraphFrame& GraphFrame() { return *Graph().ParentFrame(); }
    CGraphControl& Ctrl() { return Graph().Graph(); }
    CGraphAxis& Axis(short n) { return *Ctrl().Axes().Item(n); }
    AxisRange Range(short axis) { return {Axis(axis).Minimum(), Axis(axis).Maximum()}; }
    int W() { return Ctrl().width(); }
    int H() { return Ctrl().height(); }

    // The graph frame at that size (the document laid the panes out at start-up).
    void Resize(int width, int height)
    {
        GraphFrame().setGeometry(0, 0, width, height);
        GraphFrame().show();
        QApplication::processEvents();
    }

    // A recording of one plot per channel shown on the graph and in the table, starting
    // 4 July 2008 10:00 with a sample a minute.
    std::vector<CDataTreeBranch*> ShowChannels(const std::vector<PlotSpec>& specs, short interval = 60)
    {
        CDataTreeBranch* set = ShowRecording("Fridge", CPreciseTime(2008, 7, 4, 10, 0, 0), interval, specs);
        return set ? PlotsOf(set) : std::vector<CDataTreeBranch*>();
    }

    // The pixel of sample i of a slot's plot.
    QPointF SamplePixel(short slot, int i)
    {
        const CDataTreeBranch& plot = *Graph().Plots[slot].Branch;
        return QPointF(Ctrl().ValueToPixel(Axis(1), (*plot.Times)[static_cast<std::size_t>(i)]),
                       Ctrl().ValueToPixel(Axis(static_cast<short>(slot + 2)), (*plot.Values)[static_cast<std::size_t>(i)]));
    }

    void Mouse(QEvent::Type type, const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent event(type, pos, Ctrl().mapToGlobal(pos), button, held, Qt::NoModifier);
        QApplication::sendEvent(&Ctrl(), &event);
    }
    void Press(const QPointF& pos, Qt::MouseButton button = Qt::LeftButton) { Mouse(QEvent::MouseButtonPress, pos, button, button); }
    void Move(const QPointF& pos, Qt::MouseButtons held = Qt::LeftButton) { Mouse(QEvent::MouseMove, pos, Qt::NoButton, held); }
    void Release(const QPointF& pos, Qt::MouseButton button = Qt::LeftButton) { Mouse(QEvent::MouseButtonRelease, pos, button, Qt::NoButton); }
    void Click(const QPointF& pos, Qt::MouseButton button = Qt::LeftButton)
    {
        Press(pos, button);
        Release(pos, button);
    }
    void Drag(const QPointF& from, const QPointF& to)
    {
        Press(from);
        Move((from + to) / 2);
        Move(to);
        Release(to);
    }
    void DoubleClick(const QPointF& pos)
    {
        Click(pos);
        Mouse(QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::LeftButton);
        Release(pos);
    }
    void Key(int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&Ctrl(), &event);
    }

    // A graph tool-bar button pressed, and the frame's buttons brought up to date.
    void GraphBar(UINT id)
    {
        GraphFrame().UpdateCommandUI();
        QAction* action = GraphFrame().FindAction(id);
        ASSERT_NE(action, nullptr) << id;
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
        GraphFrame().UpdateCommandUI();
    }
    bool BarEnabled(UINT id)
    {
        GraphFrame().UpdateCommandUI();
        return GraphFrame().FindAction(id)->isEnabled();
    }
    bool BarChecked(UINT id)
    {
        GraphFrame().UpdateCommandUI();
        return GraphFrame().FindAction(id)->isChecked();
    }

    // The caption dialog answered with a text and OK (or Cancel with ok false).
    static ModalHandler CaptionAnswer(const std::string& text, bool ok = true, std::string* shown = nullptr)
    {
        return [text, ok, shown](QDialog& dialog) {
            auto* edit = dialog.findChild<QLineEdit*>("1282");
            if (!edit)
                return 0;
            if (shown)
                *shown = dialog.windowTitle().toStdString() + "|" + edit->text().toStdString();
            edit->setText(QString::fromStdString(text));
            dialog.findChild<QPushButton*>(ok ? "1" : "2")->click();
            return dialog.result();
        };
    }

    // The info bar's read-out text.
    std::string InfoBarText() { return GraphFrame().InfoBar->PositionStatic->text().toStdString(); }

    // Cursor 1 put on sample i of its plot, as the mouse would leave it.
    void PutCursor1(int i)
    {
        Ctrl().Cursors().Item(1)->SetPointIndex(i);
        Graph().OnCursorChange();
    }

    // The drawn annotations after the reserved two.
    std::vector<const CGraphAnnotation*> Drawn()
    {
        std::vector<const CGraphAnnotation*> drawn;
        for (short n = 3; n <= Ctrl().Annotations().Count(); ++n)
            drawn.push_back(Ctrl().Annotations().Item(n));
        return drawn;
    }
    std::vector<const CGraphAnnotation*> DrawnCaptions()
    {
        std::vector<const CGraphAnnotation*> captions;
        for (const CGraphAnnotation* a : Drawn())
            if (!a->Caption().Text().empty())
                captions.push_back(a);
        return captions;
    }
    // The pixel offset of a caption's anchor from its sample (x right, y down).
    QPointF CaptionOffset(const CGraphAnnotation& a)
    {
        const CGraphAxis& y = *a.Plot()->YAxis();
        const std::size_t i = static_cast<std::size_t>(a.PointIndex());
        return QPointF(Ctrl().ValueToPixel(Axis(1), a.Caption().X()) - Ctrl().ValueToPixel(Axis(1), a.Plot()->XData()[i]),
                       Ctrl().ValueToPixel(y, a.Caption().Y()) - Ctrl().ValueToPixel(y, a.Plot()->YData()[i]));
    }
};
