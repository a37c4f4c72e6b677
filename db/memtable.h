// The in-memory table: named columns, rows of nullable values, a current row.
//
// Every table the buffer holds is one of these: copies of database tables,
// the mapping templates the editor changes in place, the chosen statements.
// Column names match without regard to ASCII case. Edits go through a row
// buffer (Append/Edit, set fields, Post or Cancel), as a grid editor expects.
// Views follow the table through one listener; DisableControls/EnableControls
// suspend it around bulk work and announce a reset when they resume.
#pragma once

#include "util/value.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class TFieldKind { Text, Integer, Float };

struct TFieldDef {
    std::string Name;
    TFieldKind Kind = TFieldKind::Text;
};

enum class TMemDataChange {
    Reset,        // rows, columns or many values changed: read everything again
    RowChanged,   // the values of one row changed
    CurrentMoved, // the current row moved
};

using TMemDataListener = std::function<void(TMemDataChange change, int row)>;

class TMemData {
public:
    // Columns. A table without columns takes those of the first dataset copied into it.
    const std::vector<TFieldDef>& Fields() const { return fields_; }
    void AddField(std::string name, TFieldKind kind);
    int FieldIndex(std::string_view name) const;  // -1 when there is no such column

    // Open and close; closing empties the rows and keeps the columns.
    bool Active() const { return active_; }
    void Open();
    void Close();

    // Appends every row of source in order, copying by column name each value
    // whose type fits the column; takes source's columns when it has none.
    void CopyFrom(const TMemData& source);

    // Navigation. Rows are numbered from 0; RecNo is -1 in an empty table.
    int RecordCount() const { return static_cast<int>(rows_.size()); }
    int RecNo() const { return current_; }
    void SetRecNo(int row);
    void First();
    void Next();  // past the last row sets Eof and stays on the last row
    void Last();
    bool Eof() const { return eof_; }
    // Moves to the first row whose column equals value exactly; false when none.
    bool Locate(std::string_view field, const std::string& value);

    // Editing through the row buffer. Setting a field while browsing starts an edit.
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    bool Editing() const { return state_ != State::Browse; }

    // Fields of the current row (or the row being edited). Throws
    // std::runtime_error for an unknown column or when there is no row.
    std::string AsString(std::string_view field) const;
    std::int64_t AsInteger(std::string_view field) const;
    bool IsNull(std::string_view field) const;
    const TValue& Value(std::string_view field) const;
    void SetAsString(std::string_view field, const std::string& value);
    void SetAsInteger(std::string_view field, std::int64_t value);
    void SetValue(std::string_view field, const TValue& value);

    // Any row, without moving the current one.
    const TValue& ValueAt(int row, int field) const;

    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disabled_ > 0; }
    void SetListener(TMemDataListener listener) { listener_ = std::move(listener); }

private:
    enum class State { Browse, Edit, Insert };

    int CheckedField(std::string_view name) const;
    const std::vector<TValue>& CurrentValues() const;
    void Notify(TMemDataChange change, int row);

    std::vector<TFieldDef> fields_;
    std::vector<std::vector<TValue>> rows_;
    std::vector<TValue> buffer_;
    State state_ = State::Browse;
    bool active_ = false;
    int current_ = -1;
    bool eof_ = true;
    int disabled_ = 0;
    TMemDataListener listener_;
};

// Suspends a table's views for the life of the guard.
class TSuspendViews {
public:
    explicit TSuspendViews(TMemData& table) : table_(table) { table_.DisableControls(); }
    ~TSuspendViews() { table_.EnableControls(); }
    TSuspendViews(const TSuspendViews&) = delete;
    TSuspendViews& operator=(const TSuspendViews&) = delete;

private:
    TMemData& table_;
};

// Value conversions shared by the table and its readers.
std::string ValueToString(const TValue& value);
std::int64_t ValueToInteger(const TValue& value);
