#pragma once
// The set-up dialogs on an engine whose records come from the simulated devices' status
// frames, decoded as the frame parser hands them over; a case then changes the few fields
// it is about. No line is open: Send Setup only fills the queue. The virtual clock gives
// the PC's time, scripted prompts answer the questions, and the dialog runs through the
// modal runner with a handler that acts on it as a user would.
#include "AppFixture.h"
#include "DialogFixture.h"

#include "logger/CommandParameters.h"
#include "logger/Tarsenix.h"
#include "logger/dialogs/SetupBrisolaneDialog.h"
#include "logger/dialogs/SetupDialog.h"
#include "logger/dialogs/SetupShared.h"
#include "platform/qt/ModalRunner.h"
#include "sim/EngineInternals.h"
#include "sim/QuickSettings.h"
#include "sim/SimFrames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The control of that id, which the test needs to exist.
template <class T>
T* C(QWidget& dialog, int id)
{
    T* control = Control<T>(dialog, id);
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
}

// Types a text into a box and leaves it, as a user tabbing on.
inline void TypeInto(QLineEdit* box, const std::string& text)
{
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(box, &in);
    box->setText(QString::fromStdString(text));
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(box, &out);
}

inline std::string TextOf(QLabel* label) { return label->text().toStdString(); }
inline std::string TextOf(QLineEdit* box) { return box->text().toStdString(); }

inline std::vector<std::string> Entries(QComboBox* list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i)
        out.push_back(list->itemText(i).toStdString());
    return out;
}

// Chooses an entry of a drop list as the user does.
inline void Choose(QComboBox* list, int index)
{
    list->setCurrentIndex(index);
    emit list->activated(index);
}

class SetupDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock.Install();
        Clock.SetNow(LocalDateTime{2026, 3, 10, 9, 30, 0, 0, 2});
        Settings = MakeQuickSettings();
        Settings->DailyDownloadBaseHour = 1;
        Settings->DailyDownloadBaseMinute = 0;
        Engine = std::make_unique<CTarsenix>();
        Engine->SetSettings(Settings.get());
    }

    // ---- the engine's records: the one place the tests write them

    // The logger's status as it decodes from the simulated logger's state; then edit.
    void DecodeLogger(const SimLoggerState& state, const std::function<void(LoggerStatusInfo&)>& edit = nullptr)
    {
        const std::vector<BYTE> body = SimLoggerStatusBody(state);
        const BYTE type = SimLoggerStatusType(state, 2);
        Records().Logger().LoggerType = type;
        if (type >= 0x20)
            Engine->DecodeLoggerStatusLong(body.data(), body.size());
        else
            Engine->DecodeLoggerStatus(body.data(), body.size());
        Records().Found().Tarsenix = 1;
        if (edit)
            edit(Records().Logger());
        Engine->RebuildSensorTypeList();
    }
    // A cradle of that state found on the line, its status decoded; then edit.
    void DecodeCradle(const SimCradleState& state, const std::function<void(CradleStatusInfo&)>& edit = nullptr)
    {
        const BYTE type = SimCradleStatusType(state.Model, 2);
        const std::vector<BYTE> body = SimCradleStatusBody(state, type);
        Records().Cradle().CradleType = type;
        Records().Cradle().CradleModel = state.Model;
        if (state.Model >= 4)
            Engine->DecodeCradleStatusLong(body.data(), body.size());
        else
            Engine->DecodeCradleStatus(body.data(), body.size());
        Records().Found().Cradle = 1;
        if (edit)
            edit(Records().Cradle());
    }
    // The small logger's status as it decodes from its simulated state; then edit.
    void DecodeSmallLogger(const SimBrisolaneState& state, const std::function<void(LoggerStatusInfo&)>& edit = nullptr)
    {
        const std::vector<BYTE> body = SimBrisolaneStatusBody(state, 2);
        Engine->DecodeBrisolaneStatus(body.data(), body.size());
        Records().Logger().BrisolaneMode = 1;
        if (edit)
            edit(Records().Logger());
    }
    void EditStatus(const std::function<void(LoggerStatusInfo&)>& edit) { edit(Records().Logger()); }
    CStatusRecords& Records() { return CEngineInternals::Records(*Engine); }
    BYTE AddUserSensor(const std::string& name, BYTE baseType, double gain = 1.0, double offset = 0.0)
    {
        const BYTE slot = CEngineInternals::SensorStore(*Engine).AddSensor(name);
        DefinedSensorStruct* sensor = CEngineInternals::SensorStore(*Engine).GetSensor(slot);
        sensor->BaseType = baseType;
        sensor->Gain = gain;
        sensor->Offset = offset;
        sensor->OffsetCopy = offset;
        sensor->Scale = gain * 0.025;
        sensor->OpenText = "Shut";
        sensor->CloseText = "Ajar";
        sensor->Unit = "u";
        Engine->RebuildSensorTypeList();
        return slot;
    }

    // A logger of that firmware as its own status form gives it: comment, serial 2100345,
    // temperature and humidity logged every minute, in Celsius, stopped.
    static SimLoggerState LoggerOf(double firmware)
    {
        SimLoggerState state;
        state.FirmwareVersion = firmware;
        state.Comment = "Freezer 2";
        state.SensorByte = firmware >= 10.0 ? 0x06 : 0x06;
        state.Interval = 60;
        return state;
    }

    // ---- the dialogs

    // Opens the main set-up dialog; act runs while it is open and returns the result.
    int OpenSetup(const std::function<int(CSetupDialog&)>& act)
    {
        if (!Setup) {
            Setup = std::make_unique<CSetupDialog>();
            Setup->SetSettings(Settings.get());
        }
        Setup->SetLogger(Engine.get());
        bool ran = false;
        CModalHandlerScope handler([&](QDialog&) {
            ran = true;
            return act(*Setup);
        });
        const int result = Setup->DoModal();
        HandlerRan = ran;
        return result;
    }
    int OpenBrisolane(const std::function<int(CSetupBrisolaneDialog&)>& act)
    {
        if (!Brisolane)
            Brisolane = std::make_unique<CSetupBrisolaneDialog>();
        Brisolane->SetLogger(Engine.get());
        bool ran = false;
        CModalHandlerScope handler([&](QDialog&) {
            ran = true;
            return act(*Brisolane);
        });
        const int result = Brisolane->DoModal();
        HandlerRan = ran;
        return result;
    }
    // Send Setup with Yes to the memory question.
    int SendSetup(QDialog& dialog)
    {
        Prompts.MessageAnswers.push_back(IDYES);
        return Press(dialog, IDOK);
    }

    std::vector<BYTE> QueuedCodes() const
    {
        std::vector<BYTE> codes;
        for (const CommandParametersStruct& record : Engine->CommandQueue())
            codes.push_back(record.CommandCode);
        return codes;
    }
    // The last queued record of that code.
    const CommandParametersStruct* Queued(BYTE code) const
    {
        for (auto it = Engine->CommandQueue().rbegin(); it != Engine->CommandQueue().rend(); ++it)
            if (it->CommandCode == code)
                return &*it;
        return nullptr;
    }

    ProgramFolderScope Home;
    CVirtualClock Clock;
    CScriptedPrompts Prompts;
    CPromptsScope PromptsInstalled{&Prompts};
    std::unique_ptr<CSettings> Settings;
    std::unique_ptr<CTarsenix> Engine;
    std::unique_ptr<CSetupDialog> Setup;
    std::unique_ptr<CSetupBrisolaneDialog> Brisolane;
    bool HandlerRan = false;
};
