/*
 * Keeps a short list of distinct, non-empty paths, newest first, that Save copies to Saved and
 * Load filters back in.
 */
#include "platform/RecentFiles.h"

#include <algorithm>

void CMemoryRecentFileList::Add(const std::string& path)
{
    if (path.empty())
        return;
    // Erasing first keeps paths unique: adding C to A, B, C gives C, A, B.
    List.erase(std::remove(List.begin(), List.end(), path), List.end());
    List.insert(List.begin(), path);
    if (List.size() > MaxEntries)
        List.resize(MaxEntries);
}

void CMemoryRecentFileList::Remove(std::size_t index)
{
    if (index < List.size())
        List.erase(List.begin() + static_cast<std::ptrdiff_t>(index));
}

void CMemoryRecentFileList::Load()
{
    SetEntries(Saved);
}

void CMemoryRecentFileList::Save()
{
    Saved = List;
}

void CMemoryRecentFileList::SetEntries(const std::vector<std::string>& paths)
{
    List.clear();
    for (const auto& path : paths) {
        if (List.size() == MaxEntries)
            break;
        // Of duplicates, the first and so most recent stays.
        if (!path.empty() && std::find(List.begin(), List.end(), path) == List.end())
            List.push_back(path);
    }
}
