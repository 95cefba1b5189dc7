#pragma once
// The running program's prompts: the program's own message box and folder browser, and the
// Qt file and colour dialogs, all run through RunModal.
#include "platform/Prompts.h"

#include <QString>

class CQtPrompts : public IPrompts {
public:
    int MessageBox(const std::string& text, UINT type, BOOL* showAgain) override;
    std::optional<std::string> OpenFile(const std::string& title, const std::vector<FileFilter>& filters,
                                        const std::string& initialPath) override;
    std::optional<std::string> SaveFile(const std::string& title, const std::vector<FileFilter>& filters,
                                        const std::string& initialPath) override;
    std::optional<std::string> ChooseFolder(const std::string& title, const std::string& initialFolder) override;
    std::optional<COLORREF> ChooseColor(COLORREF initial) override;

    // "Corvanta Data Files (*.cvd);;All Files (*.*)": the description, with its patterns in
    // parentheses added when it does not name them, patterns separated by spaces.
    static QString FilterString(const std::vector<FileFilter>& filters);
};
