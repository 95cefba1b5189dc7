#include "graph/GraphView.h"

#include "app/CommandIds.h"
#include "app/CorvantaDoc.h"
#include "app/MainFrame.h"

#include <QMenu>

CGraphView::CGraphView(CCorvantaDoc* document, QWidget* parent) : QWidget(parent), Document(document) {}

void CGraphView::OnInitialUpdate()
{
    ControlReady = 1;
    if (!Document)
        return;
    Document->GraphView = this;
    CMainFrame* frame = Document->MainFrame;
    if (!frame)
        return;
    frame->SetViewsReady(TRUE);

    // The main window comes back where it was left.
    const CSettings& settings = Document->Settings;
    frame->setGeometry(settings.WindowLeft, settings.WindowTop, settings.WindowRight - settings.WindowLeft,
                       settings.WindowBottom - settings.WindowTop);
    if (settings.WindowShowMode == 3)
        frame->showMaximized();
    else
        frame->showNormal();

    const QSize client = frame->ClientSize();
    Document->ArrangeViews(client.width(), client.height());

    const bool graphShown = settings.GraphDisplayMode > 0;
    frame->CheckMenuItem(ID_VIEW_GRAPH, graphShown);
    frame->GraphShownChecked = graphShown;
    const bool tableShown = settings.TableDisplayMode > 0;
    frame->CheckMenuItem(ID_VIEW_TABLE, tableShown);
    frame->TableShownChecked = tableShown;

    // Items this program never offers leave the main menu; Set Celsius and Set Fahrenheit
    // come back when a logger's status arrives.
    for (UINT id : {ID_LOGGER_SET_CELSIUS, ID_LOGGER_SET_FAHRENHEIT, ID_LOGGER_SET_SERIAL_NUMBER,
                    ID_LOGGER_SET_TABLES, ID_FILE_LOG_OFF})
        frame->RemoveMenuItem(id);
    const std::vector<QMenu*> menus = frame->DocumentMenus();
    for (int i = 0; i < static_cast<int>(menus.size()); ++i) {
        if (menus[i]->title() == "&Report") {
            frame->RemoveTopLevelMenu(i);
            break;
        }
    }

    frame->SetToolbarBitmap(settings.Celsius);
}
