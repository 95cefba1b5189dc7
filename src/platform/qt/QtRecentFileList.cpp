/*
 * Moves the list between memory and an INI file. Load and Save each open a settings object of
 * their own, work inside one group and give every slot of the list its own numbered key.
 */
#include "platform/qt/QtRecentFileList.h"

#include <QSettings>

#include <memory>

namespace {

const char* const kGroup = "Recent File List";

// Slots count from 0 and keys from 1: index 0 gives "File1".
QString EntryKey(std::size_t index)
{
    return QStringLiteral("File%1").arg(index + 1);
}

std::unique_ptr<QSettings> OpenSettings(const QString& iniFile)
{
    if (iniFile.isEmpty())
        return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tarsenix"),
                                           QStringLiteral("Tarsenix"));
    return std::make_unique<QSettings>(iniFile, QSettings::IniFormat);
}

}  // namespace

CQtRecentFileList::CQtRecentFileList() = default;

CQtRecentFileList::CQtRecentFileList(const QString& iniFile) : IniFile(iniFile) {}

void CQtRecentFileList::Load()
{
    auto settings = OpenSettings(IniFile);
    settings->beginGroup(QLatin1String(kGroup));
    std::vector<std::string> paths;
    // A missing key reads as an empty string, so SetEntries gets MaxEntries strings, blanks
    // included.
    for (std::size_t i = 0; i < MaxEntries; ++i)
        paths.push_back(settings->value(EntryKey(i)).toString().toStdString());
    settings->endGroup();
    SetEntries(paths);
}

void CQtRecentFileList::Save()
{
    auto settings = OpenSettings(IniFile);
    settings->beginGroup(QLatin1String(kGroup));
    for (std::size_t i = 0; i < MaxEntries; ++i) {
        // Keys past the end of a shortened list are removed, or the next Load would bring their
        // old paths back.
        if (i < List.size())
            settings->setValue(EntryKey(i), QString::fromStdString(List[i]));
        else
            settings->remove(EntryKey(i));
    }
    settings->endGroup();
    settings->sync();
    Saved = List;
}
