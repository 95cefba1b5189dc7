#pragma once
// "Histogram settings": the first bin, the bin width and the last bin of a histogram, in
// the display unit. The caller sets FirstBin, BinWidth and LastBin before the run and reads
// them after OK. OK refuses a width of 0 or less, a last bin at or below the first bin
// minus one width, a value that is not a finite number and more than 10,000 bins with
// "Please enter valid histogram parameters.", and the dialog stays open.
//
// Controls by objectName: "4966" "First bin:", "4967" first bin, "4968" "Bin width:",
// "4969" bin width, "4970" "Last bin:", "4972" last bin, "4964" OK, "4965" Cancel.
#include "platform/qt/SmallDialog.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

constexpr int IDD_HISTOGRAM_SETTINGS = 4973;
constexpr int IDC_HISTOGRAM_FIRST_LABEL = 4966;
constexpr int IDC_HISTOGRAM_FIRST = 4967;
constexpr int IDC_HISTOGRAM_WIDTH_LABEL = 4968;
constexpr int IDC_HISTOGRAM_WIDTH = 4969;
constexpr int IDC_HISTOGRAM_LAST_LABEL = 4970;
constexpr int IDC_HISTOGRAM_LAST = 4972;
constexpr int IDC_HISTOGRAM_OK = 4964;
constexpr int IDC_HISTOGRAM_CANCEL = 4965;

class CHistogramSettingsDialog : public CSmallDialog {
    Q_OBJECT
public:
    explicit CHistogramSettingsDialog(QWidget* parent = nullptr);

    double FirstBin = 0.0;
    double BinWidth = 0.0;
    double LastBin = 0.0;

    void OnInitDialog() override;
    void OnOK();

    // An edit's text as the C library reads it in the "C" locale: the leading number, 0
    // when there is none.
    static double ReadValue(const QString& text);

    QLabel* FirstLabel = nullptr;
    QLineEdit* FirstEdit = nullptr;
    QLabel* WidthLabel = nullptr;
    QLineEdit* WidthEdit = nullptr;
    QLabel* LastLabel = nullptr;
    QLineEdit* LastEdit = nullptr;
    QPushButton* Ok = nullptr;
    QPushButton* Cancel = nullptr;
};
