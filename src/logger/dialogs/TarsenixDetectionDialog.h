#pragma once
// The box without a caption that follows a device search: the engine's search text
// ("Scanning port 3", ...), "Work offline" while the search runs (it gives the search up)
// and "OK" once a device was found (it hides the box). Modeless; the document creates it
// when the engine opens a search and destroys it when the engine closes it.
//
// Work offline cancels the search in the engine, which asks the document to close this
// window: the handler touches nothing of the window after that call.
//
// Controls by objectName: the text "1181", the buttons "1" OK and "2" Work offline (in one
// place; one of them shows at a time).
#include "platform/Types.h"

#include <QDialog>

#include <string>

class CTarsenix;
class QLabel;
class QPushButton;

constexpr int IDD_TARSENIX_DETECTION = 4927;
constexpr int IDC_DETECTION_TEXT = 1181;

class CTarsenixDetectionDialog : public QDialog {
    Q_OBJECT
public:
    explicit CTarsenixDetectionDialog(QWidget* parent = nullptr);

    BYTE Detected = 0;              // the search reported a device
    CTarsenix* Logger = nullptr;    // whose search Work offline cancels
    std::string Text;               // kept until the window shows it
    BYTE Initialized = 0;           // from the opening until OK hides it

    void SetLogger(CTarsenix* logger) { Logger = logger; }
    void SetText(const std::string& text);
    // Work offline goes; OK shows, enabled and focused.
    void SetDetected();
    void BringToTop();

    // Button texts, Work offline shown, the text.
    void OnInitDialog();
    // OK or Enter: hides the box once a device was found; before that it cancels the search.
    void OnOK();
    // Work offline or Escape: cancels the search; the box does not close itself.
    void OnCancel();

    void accept() override;
    void reject() override;

    QLabel* TextLabel = nullptr;          // 1181
    QPushButton* OkButton = nullptr;      // 1
    QPushButton* OfflineButton = nullptr; // 2

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
};
