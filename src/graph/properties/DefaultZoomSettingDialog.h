#pragma once
// "Default zoom setting": the start and end times of day of the default zoom window. The
// caller fills it with SetRange and reads Start and End after "Set"; only their times of day
// count (both are kept on 1980-01-01).
//
// Controls by objectName: "1219" "Start", "1217" start time, "1220" "End", "1218" end time,
// "1" Set, "2" Cancel.
#include "core/PreciseTime.h"
#include "platform/qt/SmallDialog.h"

class QLabel;
class QPushButton;
class QTimeEdit;

constexpr int IDD_DEFAULT_ZOOM = 181;
constexpr int IDC_DEFAULT_ZOOM_START_LABEL = 1219;
constexpr int IDC_DEFAULT_ZOOM_START = 1217;
constexpr int IDC_DEFAULT_ZOOM_END_LABEL = 1220;
constexpr int IDC_DEFAULT_ZOOM_END = 1218;

class CDefaultZoomSettingDialog : public CSmallDialog {
    Q_OBJECT
public:
    explicit CDefaultZoomSettingDialog(QWidget* parent = nullptr);

    CPreciseTime Start;
    CPreciseTime End;
    void SetRange(const CPreciseTime& start, const CPreciseTime& end);

    void OnInitDialog() override;
    // Either picker changed: Start and End take their times of day on 1980-01-01.
    void OnTimeChange();

    QLabel* StartLabel = nullptr;
    QTimeEdit* StartTime = nullptr;
    QLabel* EndLabel = nullptr;
    QTimeEdit* EndTime = nullptr;
    QPushButton* Ok = nullptr;
    QPushButton* Cancel = nullptr;

private:
    bool Filling = false;
};
