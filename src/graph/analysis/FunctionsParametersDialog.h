#pragma once
// "Functions' Parameters Dialog": the activation energy and the low and high limits of the
// mean kinetic temperature, and the reference temperature and z value ("Temperature of
// bacterium death:") of the F0 value, all in degrees Celsius. OK refuses a field that is
// not a number, an activation energy or a z value of 0 or less and a low limit at or above
// the high limit, each with its message, and the dialog stays open.
//
// Controls by objectName: "1318" and "1319" the groups, "1320" to "1324" the labels, "1284"
// activation energy, "1285" low limit, "1286" high limit, "1282" reference temperature,
// "1283" z value, "1" OK, "2" Cancel.
#include "platform/qt/SmallDialog.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

constexpr int IDD_FUNCTIONS_PARAMETERS = 226;
constexpr int IDC_PARAMETERS_MKT_GROUP = 1318;
constexpr int IDC_PARAMETERS_F0_GROUP = 1319;
constexpr int IDC_PARAMETERS_ENERGY_LABEL = 1320;
constexpr int IDC_PARAMETERS_REFERENCE_LABEL = 1321;
constexpr int IDC_PARAMETERS_Z_LABEL = 1322;
constexpr int IDC_PARAMETERS_LOW_LABEL = 1323;
constexpr int IDC_PARAMETERS_HIGH_LABEL = 1324;
constexpr int IDC_PARAMETERS_REFERENCE = 1282;
constexpr int IDC_PARAMETERS_Z = 1283;
constexpr int IDC_PARAMETERS_ENERGY = 1284;
constexpr int IDC_PARAMETERS_LOW = 1285;
constexpr int IDC_PARAMETERS_HIGH = 1286;

class CFunctionsParametersDialog : public CSmallDialog {
    Q_OBJECT
public:
    explicit CFunctionsParametersDialog(QWidget* parent = nullptr);

    double ActivationEnergy = 0.0;
    double LowLimit = 0.0;
    double HighLimit = 0.0;
    double ReferenceTemperature = 0.0;
    double ZValue = 0.0;

    void SetParameters(double activationEnergy, double lowLimit, double highLimit, double referenceTemperature,
                       double zValue);
    // out[0] .. out[4]: activation energy, low limit, high limit, reference temperature, z.
    void GetParameters(double* out) const;

    void OnInitDialog() override;
    void OnOK();

    QGroupBox* MKTGroup = nullptr;
    QGroupBox* F0Group = nullptr;
    QLabel* Labels[5] = {};          // activation energy, low, high, reference, z
    QLineEdit* Edits[5] = {};        // the same order
    QPushButton* Ok = nullptr;
    QPushButton* Cancel = nullptr;
};
