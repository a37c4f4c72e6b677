// Shared string table: one buffer of characters and one of formatting runs, a
// vector of entries into them, a stack of free slots and a hash index over
// the plain entries (those without formatting runs) that is built the first
// time a label text is added and kept up to date afterwards. A released
// entry's characters and runs stay in the buffers unless they end them.
#include "xls/XLSSharedStrings.h"

#include <algorithm>
#include <functional>
#include <limits>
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

TXLSSharedStrings::TEntry TXLSSharedStrings::NewEntry(std::u16string_view text, std::span<const TXLSFormatRun> runs)
{
    constexpr std::size_t limit = std::numeric_limits<std::uint32_t>::max();
    if (text.size() > limit - Chars.size() || runs.size() > 0xFFFF || runs.size() + 2 > limit - Runs.size())
        throw EXLSError("Shared string table too large");
    TEntry entry{static_cast<std::uint32_t>(Chars.size()), static_cast<std::uint32_t>(text.size())};
    Chars.append(text);
    if (!runs.empty()) {
        if (Runs.empty())
            Runs.emplace_back(); // position 0 stands for no runs
        entry.Runs = static_cast<std::uint32_t>(Runs.size());
        Runs.push_back({static_cast<std::uint16_t>(runs.size()), 0});
        Runs.insert(Runs.end(), runs.begin(), runs.end());
    }
    return entry;
}

int TXLSSharedStrings::AppendString(std::u16string_view text, const std::vector<TXLSFormatRun>& runs)
{
    Entries.push_back(NewEntry(text, runs));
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
        if ((found < 0 || it->second < found) && Text(Entries[static_cast<std::size_t>(it->second)]) == text)
            found = it->second;
    if (found >= 0)
        return found;

    if (FreeSlots.empty())
        return AppendString(text);
    const int index = FreeSlots.back();
    FreeSlots.pop_back();
    Entries[static_cast<std::size_t>(index)] = NewEntry(text);
    IndexEntry(index);
    return index;
}

void TXLSSharedStrings::AddReference(int index)
{
    TEntry& entry = Entry(index);
    if (entry.Refs < 0)
        throw EXLSError("SST String is Nil");
    ++entry.Refs;
}

void TXLSSharedStrings::ReleaseReference(int index)
{
    TEntry& entry = Entry(index);
    if (entry.Refs < 0)
        throw EXLSError("SST String is Nil");
    if (entry.Refs > 0 && --entry.Refs > 0)
        return;
    if (IndexBuilt)
        UnindexEntry(index);
    if (entry.Start + entry.Length == Chars.size())
        Chars.resize(entry.Start);
    if (entry.Runs > 0 && entry.Runs + 1 + GetRuns(index).size() == Runs.size())
        Runs.resize(entry.Runs);
    if (index == Count() - 1) {
        Entries.pop_back();
        return;
    }
    entry = TEntry{0, 0, -1, 0};
    FreeSlots.push_back(index);
}

std::u16string_view TXLSSharedStrings::GetString(int index) const
{
    return Text(Entry(index));
}

std::span<const TXLSFormatRun> TXLSSharedStrings::GetRuns(int index) const
{
    const TEntry& entry = Entry(index);
    if (entry.Runs == 0)
        return {};
    return std::span(Runs).subspan(entry.Runs + 1, Runs.at(entry.Runs).FirstChar);
}

int TXLSSharedStrings::References(int index) const
{
    return std::max(Entry(index).Refs, 0);
}

void TXLSSharedStrings::Clear()
{
    Chars.clear();
    Entries.clear();
    Runs.clear();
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
    if (entry.Refs >= 0 && entry.Runs == 0)
        PlainIndex.emplace(HashText(Text(entry)), index);
}

void TXLSSharedStrings::UnindexEntry(int index)
{
    const auto [first, last] = PlainIndex.equal_range(HashText(Text(Entries[static_cast<std::size_t>(index)])));
    for (auto it = first; it != last; ++it)
        if (it->second == index) {
            PlainIndex.erase(it);
            return;
        }
}
