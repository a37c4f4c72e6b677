// Shared string table: a vector of entries, a stack of free slots and a hash
// index over the plain entries (those without formatting runs) that is built
// the first time a label text is added and kept up to date afterwards.
#include "xls/XLSSharedStrings.h"

#include <functional>
#include <utility>

namespace {

std::size_t HashText(std::u16string_view text)
{
    return std::hash<std::u16string_view>{}(text);
}

} // namespace

const TXLSSharedStrings::TEntry& TXLSSharedStrings::Entry(int index) const
{
    if (index < 0 || index >= Count())
        throw EXLSError("Index out of range");
    return Entries[static_cast<std::size_t>(index)];
}

TXLSSharedStrings::TEntry& TXLSSharedStrings::Entry(int index)
{
    return const_cast<TEntry&>(std::as_const(*this).Entry(index));
}

int TXLSSharedStrings::AppendString(std::u16string text, std::vector<TXLSFormatRun> runs)
{
    Entries.push_back(TEntry{std::move(text), std::move(runs), 0, false});
    const int index = Count() - 1;
    if (IndexBuilt)
        IndexEntry(index);
    return index;
}

int TXLSSharedStrings::AddString(std::u16string_view text)
{
    if (!IndexBuilt)
        BuildIndex();
    // The lowest index among equal entries, so that the answer does not
    // depend on the hash table's order.
    int found = -1;
    const auto [first, last] = PlainIndex.equal_range(HashText(text));
    for (auto it = first; it != last; ++it)
        if ((found < 0 || it->second < found) && Entries[static_cast<std::size_t>(it->second)].Text == text)
            found = it->second;
    if (found >= 0)
        return found;

    if (FreeSlots.empty())
        return AppendString(std::u16string(text));
    const int index = FreeSlots.back();
    FreeSlots.pop_back();
    Entries[static_cast<std::size_t>(index)] = TEntry{std::u16string(text), {}, 0, false};
    IndexEntry(index);
    return index;
}

void TXLSSharedStrings::AddReference(int index)
{
    TEntry& entry = Entry(index);
    if (entry.Released)
        throw EXLSError("SST String is Nil");
    ++entry.Refs;
}

void TXLSSharedStrings::ReleaseReference(int index)
{
    TEntry& entry = Entry(index);
    if (entry.Released)
        throw EXLSError("SST String is Nil");
    if (entry.Refs > 0 && --entry.Refs > 0)
        return;
    if (IndexBuilt)
        UnindexEntry(index);
    if (index == Count() - 1) {
        Entries.pop_back();
        return;
    }
    entry = TEntry{{}, {}, 0, true};
    FreeSlots.push_back(index);
}

const std::u16string& TXLSSharedStrings::GetString(int index) const
{
    return Entry(index).Text;
}

const std::vector<TXLSFormatRun>& TXLSSharedStrings::GetRuns(int index) const
{
    return Entry(index).Runs;
}

int TXLSSharedStrings::References(int index) const
{
    return Entry(index).Refs;
}

void TXLSSharedStrings::Clear()
{
    Entries.clear();
    FreeSlots.clear();
    PlainIndex.clear();
    IndexBuilt = false;
}

void TXLSSharedStrings::BuildIndex()
{
    PlainIndex.clear();
    for (int i = 0; i < Count(); ++i)
        IndexEntry(i);
    IndexBuilt = true;
}

void TXLSSharedStrings::IndexEntry(int index)
{
    const TEntry& entry = Entries[static_cast<std::size_t>(index)];
    if (!entry.Released && entry.Runs.empty())
        PlainIndex.emplace(HashText(entry.Text), index);
}

void TXLSSharedStrings::UnindexEntry(int index)
{
    const auto [first, last] = PlainIndex.equal_range(HashText(Entries[static_cast<std::size_t>(index)].Text));
    for (auto it = first; it != last; ++it)
        if (it->second == index) {
            PlainIndex.erase(it);
            return;
        }
}
