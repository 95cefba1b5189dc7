#pragma once
// What the views are given of the main window: the state of the main menu's and the main
// tool bar's commands that a view keeps, and the tool bar's list of alarm plots. The main
// frame implements it; a view never sees its class.
//
// The graph and the table may include this header; it includes nothing of app/.
#include "platform/Types.h"

#include <string>
#include <vector>

// The main-window commands whose state a view keeps.
enum class ViewCommand {
    GraphProperties,        // Graph > Graph Properties
    DewPointInternal,       // Graph > Dew Point > Internal Temperature
    DewPointExternal,       // Graph > Dew Point > External Temp.
    ShowAnnotations,        // Graph > Show annotations (checked while they are drawn)
    AddAnnotation,          // Graph > Add new annotation
    MoveAnnotations,        // Graph > Move annotations (checked in the annotation-move mode)
    EditAnnotationCaption,  // Graph > Edit annotation caption
    DeleteAnnotation,       // Graph > Delete annotation
    Statistics,             // Analysis > Statistics and the tool bar's Statistics (checked while shown)
};

class IViewFrame {
public:
    virtual void EnableViewCommand(ViewCommand command, BOOL enable) = 0;
    // A command without a check mark ignores it.
    virtual void CheckViewCommand(ViewCommand command, BOOL check) = 0;
    // The alarm-plot combo box holds these names, in order, the first one selected.
    virtual void SetAlarmPlotNames(const std::vector<std::string>& names) = 0;
    // Selects entry index of the alarm-plot combo box (nothing for an index it lacks).
    virtual void SelectAlarmPlot(int index) = 0;
    // FALSE while the work behind the command is not built yet: a button of a view that
    // leads to it then shows disabled as the main window's item does.
    virtual BOOL IsViewCommandOffered(ViewCommand command) const = 0;

protected:
    ~IViewFrame() = default;
};
