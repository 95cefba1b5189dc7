#pragma once
// Everything that asks the user something: the message box and the file, folder and colour
// choices. The running program installs the Qt implementation; tests install
// CScriptedPrompts, which answers from a script and records every text it was shown.
#include "platform/Types.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

// Button-set codes of the message box (the platform's message-box kinds where they overlap).
constexpr UINT MSG_TYPE_OK = 0;
constexpr UINT MSG_TYPE_YES_NO_CANCEL = 3;
constexpr UINT MSG_TYPE_YES_NO = 4;
constexpr UINT MSG_TYPE_DELETE_SAVE_CANCEL = 6;

// Button results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int ID_MSG_DELETE = 204;
constexpr int ID_MSG_SAVE = 205;

struct FileFilter {
    std::string Description;  // "Corvanta Data Files (*.cvd)"
    std::string Pattern;      // "*.cvd"
};

class IPrompts {
public:
    virtual ~IPrompts() = default;
    // showAgain: null for no check box; else on entry TRUE shows the box, on return FALSE
    // once the user ticked it. Returns the pressed button (IDOK ... ID_MSG_SAVE).
    virtual int MessageBox(const std::string& text, UINT type, BOOL* showAgain) = 0;
    virtual std::optional<std::string> OpenFile(const std::string& title, const std::vector<FileFilter>& filters,
                                                const std::string& initialPath) = 0;
    virtual std::optional<std::string> SaveFile(const std::string& title, const std::vector<FileFilter>& filters,
                                                const std::string& initialPath) = 0;
    virtual std::optional<std::string> ChooseFolder(const std::string& title, const std::string& initialFolder) = 0;
    virtual std::optional<COLORREF> ChooseColor(COLORREF initial) = 0;
};

// The installed prompts; a default that answers Cancel to everything until one is set.
IPrompts& Prompts();
void SetPrompts(IPrompts* prompts);

// The program's message box (result 1, 2, 6, 7, 204 or 205).
int ShowMessage(const std::string& text, UINT type = MSG_TYPE_OK);
// As ShowMessage, with the "Don't show this message again" box when *flag is TRUE;
// afterwards *flag is FALSE once the user ticked it.
int ShowMessageWithCheck(const std::string& text, UINT type, BOOL* flag);

// Test implementation.
class CScriptedPrompts : public IPrompts {
public:
    struct Shown {
        std::string Kind;  // "message", "open", "save", "folder", "color"
        std::string Text;  // the message or the title
        UINT Type = 0;
        BOOL CheckBox = FALSE;  // a message shown with the "Don't show again" box
        std::string InitialPath;  // the path or folder a file or folder choice started at
    };
    // Answers are taken in order; an empty script answers Cancel (2) / nullopt.
    std::deque<int> MessageAnswers;
    std::deque<BOOL> CheckAnswers;  // new value of the show-again flag, when a box is shown
    std::deque<std::optional<std::string>> PathAnswers;
    std::deque<std::optional<COLORREF>> ColorAnswers;
    std::vector<Shown> Log;

    std::vector<std::string> Messages() const;  // the texts of every message shown

    int MessageBox(const std::string& text, UINT type, BOOL* showAgain) override;
    std::optional<std::string> OpenFile(const std::string& title, const std::vector<FileFilter>& filters,
                                        const std::string& initialPath) override;
    std::optional<std::string> SaveFile(const std::string& title, const std::vector<FileFilter>& filters,
                                        const std::string& initialPath) override;
    std::optional<std::string> ChooseFolder(const std::string& title, const std::string& initialFolder) override;
    std::optional<COLORREF> ChooseColor(COLORREF initial) override;
};

// Installs a prompts object for the lifetime of a scope and restores the previous one.
class CPromptsScope {
public:
    explicit CPromptsScope(IPrompts* prompts);
    ~CPromptsScope();
    CPromptsScope(const CPromptsScope&) = delete;
    CPromptsScope& operator=(const CPromptsScope&) = delete;

private:
    IPrompts* Previous;
};
