#pragma once
// The recent-file list kept in the user's settings under organisation and application
// "Tarsenix", group "Recent File List", keys File1..File4.
#include "platform/RecentFiles.h"

#include <QString>

class CQtRecentFileList : public CMemoryRecentFileList {
public:
    // The user's settings (an INI file under the user's configuration folder).
    CQtRecentFileList();
    // Settings in the INI file given.
    explicit CQtRecentFileList(const QString& iniFile);

    void Load() override;
    void Save() override;

private:
    QString IniFile;  // empty: the user's settings
};
