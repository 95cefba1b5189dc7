/*
 * Keeps one desktop pointer for the process, never null, which SetDesktop swaps without taking
 * ownership and CDesktopScope puts back when its scope ends.
 */
#include "platform/Desktop.h"

namespace {

CRecordingDesktop g_defaultDesktop;
IDesktop* g_desktop = &g_defaultDesktop;

}  // namespace

BOOL CRecordingDesktop::OpenPath(const std::string& pathOrUrl)
{
    Opened.push_back(pathOrUrl);
    return Result;
}

IDesktop& Desktop()
{
    return *g_desktop;
}

void SetDesktop(IDesktop* desktop)
{
    g_desktop = desktop ? desktop : &g_defaultDesktop;
}

CDesktopScope::CDesktopScope(IDesktop* desktop) : Previous(&Desktop())
{
    SetDesktop(desktop);
}

CDesktopScope::~CDesktopScope()
{
    SetDesktop(Previous);
}
