#pragma once
// The recent-file list of the File menu: four entries, most recent first.
#include <cstddef>
#include <string>
#include <vector>

class IRecentFileList {
public:
    virtual ~IRecentFileList() = default;
    // Puts path at the top; an entry already in the list moves there; the fifth drops off.
    virtual void Add(const std::string& path) = 0;
    // Removes the entry at index (0 = most recent); an index out of range does nothing.
    virtual void Remove(std::size_t index) = 0;
    virtual const std::vector<std::string>& Entries() const = 0;
    // Reads the list from where it is kept, replacing what is held.
    virtual void Load() = 0;
    // Writes the list where it is kept.
    virtual void Save() = 0;
};

// The list itself; Load and Save keep it in memory (tests, and the base of the stored list).
class CMemoryRecentFileList : public IRecentFileList {
public:
    static constexpr std::size_t MaxEntries = 4;

    void Add(const std::string& path) override;
    void Remove(std::size_t index) override;
    const std::vector<std::string>& Entries() const override { return List; }
    void Load() override;
    void Save() override;

    // What the last Save wrote, and what the next Load reads.
    std::vector<std::string> Saved;

protected:
    // Replaces the list with up to MaxEntries non-empty, distinct paths, in order.
    void SetEntries(const std::vector<std::string>& paths);

    std::vector<std::string> List;
};
