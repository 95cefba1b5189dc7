#pragma once
// Opening a file or a web address with the program the desktop associates with it (the
// text export, the help file, the web site). The running program installs the Qt
// implementation; until then, and in tests, a recorder that opens nothing.
#include "platform/Types.h"

#include <string>
#include <vector>

class IDesktop {
public:
    virtual ~IDesktop() = default;
    // A local path (absolute or relative to the current folder) or an http, https, mailto
    // or file address. TRUE when the desktop accepted it.
    virtual BOOL OpenPath(const std::string& pathOrUrl) = 0;
};

// Records every request and answers Result.
class CRecordingDesktop : public IDesktop {
public:
    std::vector<std::string> Opened;
    BOOL Result = FALSE;
    BOOL OpenPath(const std::string& pathOrUrl) override;
};

// The installed desktop; a CRecordingDesktop until one is set (nullptr restores it).
IDesktop& Desktop();
void SetDesktop(IDesktop* desktop);

// Installs a desktop for the lifetime of a scope and restores the previous one.
class CDesktopScope {
public:
    explicit CDesktopScope(IDesktop* desktop);
    ~CDesktopScope();
    CDesktopScope(const CDesktopScope&) = delete;
    CDesktopScope& operator=(const CDesktopScope&) = delete;

private:
    IDesktop* Previous;
};
