#pragma once
// The logger dialogs in the started program with simulated devices on the virtual clock:
// each modal dialog runs through the handler given for its id (objectName); a dialog without
// one is cancelled. Helpers to leave an edit (its focus-out handling) and to find the
// detection box on screen.
#include "app/DialogFixture.h"
#include "app/LoggerOperationFixture.h"

#include "logger/dialogs/TarsenixDetectionDialog.h"
#include "platform/qt/ModalRunner.h"
#include "sim/EngineInternals.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>

#include <functional>
#include <map>
#include <string>
#include <vector>

class CDialogScript {
public:
    using Handler = std::function<int(QDialog&)>;

    std::map<int, Handler> Handlers;
    std::vector<int> Opened;   // the ids of the dialogs run, in order

    CModalHandlerScope Scope{[this](QDialog& dialog) {
        const int id = dialog.objectName().toInt();
        Opened.push_back(id);
        const auto found = Handlers.find(id);
        if (found == Handlers.end()) {
            dialog.reject();
            return dialog.result();
        }
        // A copy: the handler may replace the table.
        const Handler handler = found->second;
        return handler(dialog);
    }};
};

// The edit's text replaced, then the edit left (what the user's Tab does).
inline void TypeAndLeave(QLineEdit* edit, const QString& text)
{
    ASSERT_NE(edit, nullptr);
    edit->setText(text);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(edit, &out);
}

// The detection box on screen, or nullptr.
inline CTarsenixDetectionDialog* ShownDetectionBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<CTarsenixDetectionDialog*>(widget); box && box->isVisible())
            return box;
    return nullptr;
}

class LoggerDialogs : public LoggerProgram {
protected:
    CDialogScript Script;
};
