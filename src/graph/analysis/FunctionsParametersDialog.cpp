/*
 * Lets the user edit five calculation parameters, three for the mean kinetic temperature and two
 * for the pasteurization function. The values live in the dialog's fields: SetParameters fills
 * them, OnInitDialog writes them into the edits, and OnOK reads the edits back and stores them
 * only if CheckFunctionsParameters has no objection. GetParameters therefore gives the new values
 * after OK and the earlier ones after Cancel.
 */
#include "graph/analysis/FunctionsParametersDialog.h"

#include "core/Analysis.h"
#include "platform/Prompts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace {

// The index means the same parameter in these tables, in the edits, in GetParameters and in the
// values OnOK reads, so a change of order has to be made in all of them.
constexpr int LABEL_IDS[5] = {IDC_PARAMETERS_ENERGY_LABEL, IDC_PARAMETERS_LOW_LABEL, IDC_PARAMETERS_HIGH_LABEL,
                              IDC_PARAMETERS_REFERENCE_LABEL, IDC_PARAMETERS_Z_LABEL};
constexpr int EDIT_IDS[5] = {IDC_PARAMETERS_ENERGY, IDC_PARAMETERS_LOW, IDC_PARAMETERS_HIGH,
                             IDC_PARAMETERS_REFERENCE, IDC_PARAMETERS_Z};
constexpr const char* LABEL_TEXTS[5] = {"Activation energy:", "Low limit:", "High limit:", "Reference temperature:",
                                        "Temperature of bacterium death:"};

// With a decimal point whatever the user's locale, as ReadNumber reads it.
QString DoubleText(double v)
{
    return QString::number(v, 'g', 15);
}

// The whole text as a number (blanks around it allowed); not a number otherwise.
double ReadNumber(const QString& text)
{
    // "12.5 " gives 12.5, while "12x", "12,5" and an empty text give not-a-number, which OnOK
    // hands on to the check like any other value.
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

CFunctionsParametersDialog::CFunctionsParametersDialog(QWidget* parent) : CSmallDialog(parent)
{
    setObjectName(QString::number(IDD_FUNCTIONS_PARAMETERS));
    auto* layout = new QVBoxLayout(this);
    MKTGroup = new QGroupBox(this);
    MKTGroup->setObjectName(QString::number(IDC_PARAMETERS_MKT_GROUP));
    F0Group = new QGroupBox(this);
    F0Group->setObjectName(QString::number(IDC_PARAMETERS_F0_GROUP));
    auto* mkt = new QGridLayout(MKTGroup);
    auto* f0 = new QGridLayout(F0Group);
    // The first three parameters go into rows 0 to 2 of the MKT group, and parameters 3 and 4 into
    // rows 0 and 1 of the other.
    for (int k = 0; k < 5; ++k) {
        QGroupBox* group = k < 3 ? MKTGroup : F0Group;
        QGridLayout* grid = k < 3 ? mkt : f0;
        Labels[k] = new QLabel(group);
        Labels[k]->setObjectName(QString::number(LABEL_IDS[k]));
        Edits[k] = new QLineEdit(group);
        Edits[k]->setObjectName(QString::number(EDIT_IDS[k]));
        const int row = k < 3 ? k : k - 3;
        grid->addWidget(Labels[k], row, 0);
        grid->addWidget(Edits[k], row, 1);
    }
    layout->addWidget(MKTGroup);
    layout->addWidget(F0Group);
    const DialogButtonRow buttons = MakeOkCancelRow(this);
    Ok = buttons.Ok;
    Cancel = buttons.Cancel;
    layout->addLayout(buttons.Row);
    connect(Ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CFunctionsParametersDialog::SetParameters(double activationEnergy, double lowLimit, double highLimit,
                                               double referenceTemperature, double zValue)
{
    ActivationEnergy = activationEnergy;
    LowLimit = lowLimit;
    HighLimit = highLimit;
    ReferenceTemperature = referenceTemperature;
    ZValue = zValue;
}

void CFunctionsParametersDialog::GetParameters(double* out) const
{
    // The caller's array must have room for five values.
    out[0] = ActivationEnergy;
    out[1] = LowLimit;
    out[2] = HighLimit;
    out[3] = ReferenceTemperature;
    out[4] = ZValue;
}

void CFunctionsParametersDialog::OnInitDialog()
{
    setWindowTitle("Functions' Parameters Dialog");
    MKTGroup->setTitle("MKT (Mean Kinetic Temperature)");
    F0Group->setTitle("FO Pasteurization");
    for (int k = 0; k < 5; ++k)
        Labels[k]->setText(LABEL_TEXTS[k]);
    Ok->setText("OK");
    Cancel->setText("Cancel");
    // The edits are filled from the fields as they are now, so SetParameters has to come before
    // this.
    double values[5];
    GetParameters(values);
    for (int k = 0; k < 5; ++k)
        Edits[k]->setText(DoubleText(values[k]));
}

void CFunctionsParametersDialog::OnOK()
{
    const FunctionsParametersStruct read{ReadNumber(Edits[0]->text()), ReadNumber(Edits[1]->text()),
                                         ReadNumber(Edits[2]->text()), ReadNumber(Edits[3]->text()),
                                         ReadNumber(Edits[4]->text())};
    // On a refusal the dialog stays open with the typed texts in place, and the stored values are
    // unchanged.
    if (const char* refusal = CheckFunctionsParameters(read)) {
        ShowMessage(refusal);
        return;
    }
    SetParameters(read.ActivationEnergy, read.LowLimit, read.HighLimit, read.ReferenceTemperature, read.ZValue);
    accept();
}
