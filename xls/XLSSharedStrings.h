// The workbook's shared string table.
//
// Entries are indexed from 0 in the order they were added. An entry holds its
// UTF-16 text, the formatting runs of a rich string (kept for completeness; a
// cell's value is only the plain text) and a count of the cells that refer to
// it. Entries read from an SST record are appended as they come; texts added
// by label cells reuse an equal entry without runs, found through a hash index
// that is built on first use. Releasing the last reference frees an entry: the
// last entry shrinks the table, any other leaves a slot for the next new text.
//
// A workbook can hold hundreds of thousands of short texts, so the texts lie
// back to back in one character buffer, the formatting runs of rich texts in
// one run buffer (each text's runs after one element holding their count),
// and an entry is four integers into them.
#pragma once

#include "xls/XLSErrors.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One formatting run of a rich string: from character FirstChar on, the
// workbook font with index Font.
struct TXLSFormatRun {
    std::uint16_t FirstChar = 0;
    std::uint16_t Font = 0;
    bool operator==(const TXLSFormatRun&) const = default;
};

class TXLSSharedStrings {
public:
    // Appends an entry as read from an SST record; returns its index.
    int AppendString(std::u16string_view text, const std::vector<TXLSFormatRun>& runs = {});
    // Index of an existing entry without runs whose text equals text; else the
    // text goes into a free slot or is appended. Adds no reference.
    int AddString(std::u16string_view text);
    // One more cell refers to the entry; fails with "SST String is Nil" when
    // the entry has been released, "Index out of range" outside the table.
    void AddReference(int index);
    // One cell less refers to the entry; at zero the entry is released.
    void ReleaseReference(int index);
    // The entry's plain text (empty for a released entry); "Index out of
    // range" for an index below 0 or not below Count(). Valid until the
    // table changes.
    std::u16string_view GetString(int index) const;
    // The entry's formatting runs; bounds as GetString. Valid until the
    // table changes.
    std::span<const TXLSFormatRun> GetRuns(int index) const;
    // The number of cells referring to the entry; bounds as GetString.
    int References(int index) const;
    int Count() const { return static_cast<int>(Entries.size()); }
    void Clear();

private:
    struct TEntry {
        std::uint32_t Start = 0; // of the text in Chars
        std::uint32_t Length = 0;
        std::int32_t Refs = 0;   // -1: released
        std::uint32_t Runs = 0;  // of the run count in Runs; 0: no runs
    };

    const TEntry& Entry(int index) const;
    TEntry& Entry(int index);
    void BuildIndex();
    void IndexEntry(int index);
    void UnindexEntry(int index);
    // The entry for text and its runs, appended to Chars and Runs.
    TEntry NewEntry(std::u16string_view text, std::span<const TXLSFormatRun> runs = {});
    std::u16string_view Text(const TEntry& entry) const { return std::u16string_view(Chars).substr(entry.Start, entry.Length); }

    std::u16string Chars;
    std::vector<TEntry> Entries;
    std::vector<TXLSFormatRun> Runs; // from 1 on: per rich text {count, 0}, then its runs
    std::vector<int> FreeSlots;
    // Hash of the text -> indices of plain entries with that hash.
    std::unordered_multimap<std::size_t, int> PlainIndex;
    bool IndexBuilt = false;
};
