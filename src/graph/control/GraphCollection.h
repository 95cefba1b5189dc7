#pragma once
// A collection of the graph control: items numbered from 1 in the order they were added.
// Removing item k renumbers the items after it (k + 1 becomes k); an item added last gets
// the number equal to the new count. A pointer to an item stays valid until that item is
// removed (or the collection is emptied, or a style is imported into the control).
#include "platform/Types.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

template <class T>
class CGraphCollection {
public:
    using MakeFunction = std::function<std::unique_ptr<T>()>;
    // Called before item (number, item) leaves the collection; FALSE refuses the removal.
    using RemovingFunction = std::function<bool(short, T&)>;
    using ChangedFunction = std::function<void()>;

    static constexpr short MaxCount = 32767;

    CGraphCollection(MakeFunction make, RemovingFunction removing, ChangedFunction changed)
        : Make(std::move(make)), Removing(std::move(removing)), AfterChange(std::move(changed))
    {
    }
    CGraphCollection(const CGraphCollection&) = delete;
    CGraphCollection& operator=(const CGraphCollection&) = delete;

    short Count() const { return static_cast<short>(Items.size()); }

    // Item 1 .. Count(); nullptr for any other number.
    T* Item(short index) const
    {
        if (index < 1 || index > Count())
            return nullptr;
        return Items[static_cast<std::size_t>(index - 1)].get();
    }

    // The first item with that name; nullptr when none has it.
    T* Item(std::string_view name) const
    {
        for (const auto& item : Items)
            if (item->Name() == name)
                return item.get();
        return nullptr;
    }

    // The number of the item, 0 when it is not in this collection.
    short IndexOf(const T* item) const
    {
        for (std::size_t i = 0; i < Items.size(); ++i)
            if (Items[i].get() == item)
                return static_cast<short>(i + 1);
        return 0;
    }

    // Adds a new item at the end (its number is the new count); nullptr when full.
    T* Add()
    {
        if (Count() >= MaxCount)
            return nullptr;
        Items.push_back(Make());
        T* item = Items.back().get();
        Changed();
        return item;
    }

    // Removes item index; FALSE (nothing changes) for a number outside 1 .. Count() or
    // when the owner refuses it.
    BOOL Remove(short index)
    {
        if (index < 1 || index > Count())
            return FALSE;
        T& item = *Items[static_cast<std::size_t>(index - 1)];
        if (Removing && !Removing(index, item))
            return FALSE;
        Items.erase(Items.begin() + (index - 1));
        Changed();
        return TRUE;
    }

    // Removes every item the owner lets go, from the last to the first.
    void RemoveAll()
    {
        for (short index = Count(); index >= 1; --index)
            Remove(index);
    }

    // The items in number order, for reading.
    const std::vector<std::unique_ptr<T>>& All() const { return Items; }

private:
    void Changed()
    {
        if (AfterChange)
            AfterChange();
    }

    MakeFunction Make;
    RemovingFunction Removing;
    ChangedFunction AfterChange;
    std::vector<std::unique_ptr<T>> Items;
};
