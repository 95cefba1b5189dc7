#pragma once
// The property sheet "Graph properties": the Scale page and the Lines page, in that order,
// with OK and Cancel (no Apply). OK applies each page that was shown, Scale first; a fixed
// range whose minimum is not below its maximum keeps the sheet open.
//
// Controls by objectName: "GraphPropertyTabs" the page tabs, "1" OK, "2" Cancel; the pages
// are "2047" (Scale) and "2046" (Lines).
#include "graph/properties/GraphFormatLines.h"
#include "graph/properties/GraphFormatScales.h"
#include "platform/qt/SmallDialog.h"

class QPushButton;
class QTabWidget;

class CGraphFormatProperty : public CSmallDialog {
    Q_OBJECT
public:
    explicit CGraphFormatProperty(const QString& caption, QWidget* parent = nullptr);

    CGraphFormatScales* Scales = nullptr;
    CGraphFormatLines* Lines = nullptr;
    QTabWidget* Tabs = nullptr;
    QPushButton* Ok = nullptr;
    QPushButton* Cancel = nullptr;

    void OnInitDialog() override;
    void OnOK();
};
