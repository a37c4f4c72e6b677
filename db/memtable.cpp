#include "memtable.h"

#include "util/ascii.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace {

bool SameName(std::string_view a, std::string_view b)
{
    return AsciiEqualNoCase(a, b);
}

bool ParseInteger(std::string_view text, std::int64_t& value)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// The value as the column's kind, or null when it does not fit.
TValue Fitted(const TValue& value, TFieldKind kind)
{
    if (std::holds_alternative<std::monostate>(value))
        return value;
    switch (kind) {
    case TFieldKind::Text:
        return ValueToString(value);
    case TFieldKind::Integer:
        if (std::holds_alternative<std::int64_t>(value))
            return value;
        if (const auto* text = std::get_if<std::string>(&value)) {
            std::int64_t number = 0;
            if (ParseInteger(*text, number))
                return number;
        }
        return {};
    case TFieldKind::Float:
        if (const auto* number = std::get_if<std::int64_t>(&value))
            return static_cast<double>(*number);
        if (std::holds_alternative<double>(value))
            return value;
        return {};
    }
    return {};
}

}  // namespace

std::string ValueToString(const TValue& value)
{
    if (const auto* text = std::get_if<std::string>(&value))
        return *text;
    if (const auto* number = std::get_if<std::int64_t>(&value))
        return std::to_string(*number);
    if (const auto* real = std::get_if<double>(&value)) {
        char buffer[32];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *real);
        return std::string(buffer, ec == std::errc() ? end : buffer);
    }
    return {};
}

std::int64_t ValueToInteger(const TValue& value)
{
    if (const auto* number = std::get_if<std::int64_t>(&value))
        return *number;
    if (const auto* real = std::get_if<double>(&value))
        return static_cast<std::int64_t>(std::llround(*real));
    if (const auto* text = std::get_if<std::string>(&value)) {
        std::int64_t number = 0;
        if (text->empty())
            return 0;
        if (!ParseInteger(*text, number))
            throw std::runtime_error("'" + *text + "' is not a valid integer value");
        return number;
    }
    return 0;
}

void TMemData::AddField(std::string name, TFieldKind kind)
{
    fields_.push_back({std::move(name), kind});
    for (auto& row : rows_)
        row.emplace_back();
    if (state_ != State::Browse)
        buffer_.emplace_back();
    Notify(TMemDataChange::Reset, -1);
}

int TMemData::FieldIndex(std::string_view name) const
{
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (SameName(fields_[i].Name, name))
            return static_cast<int>(i);
    return -1;
}

int TMemData::CheckedField(std::string_view name) const
{
    int index = FieldIndex(name);
    if (index < 0)
        throw std::runtime_error("Field '" + std::string(name) + "' not found");
    return index;
}

void TMemData::Open()
{
    active_ = true;
    First();
}

void TMemData::Close()
{
    active_ = false;
    rows_.clear();
    buffer_.clear();
    state_ = State::Browse;
    current_ = -1;
    eof_ = true;
    Notify(TMemDataChange::Reset, -1);
}

void TMemData::CopyFrom(const TMemData& source)
{
    if (fields_.empty())
        fields_ = source.fields_;
    active_ = true;
    std::vector<int> map(fields_.size(), -1);
    for (std::size_t i = 0; i < fields_.size(); ++i)
        map[i] = source.FieldIndex(fields_[i].Name);
    for (const auto& sourceRow : source.rows_) {
        std::vector<TValue> row(fields_.size());
        for (std::size_t i = 0; i < fields_.size(); ++i)
            if (map[i] >= 0)
                row[i] = Fitted(sourceRow[map[i]], fields_[i].Kind);
        rows_.push_back(std::move(row));
    }
    if (!rows_.empty()) {
        current_ = RecordCount() - 1;
        eof_ = false;
    }
    Notify(TMemDataChange::Reset, -1);
}

void TMemData::SetRecNo(int row)
{
    if (row < 0 || row >= RecordCount())
        return;
    if (state_ != State::Browse)
        Post();
    current_ = row;
    eof_ = false;
    Notify(TMemDataChange::CurrentMoved, current_);
}

void TMemData::First()
{
    if (rows_.empty()) {
        current_ = -1;
        eof_ = true;
        return;
    }
    SetRecNo(0);
}

void TMemData::Next()
{
    if (current_ + 1 < RecordCount())
        SetRecNo(current_ + 1);
    else
        eof_ = true;
}

void TMemData::Last()
{
    if (!rows_.empty())
        SetRecNo(RecordCount() - 1);
}

bool TMemData::Locate(std::string_view field, const std::string& value)
{
    int index = CheckedField(field);
    for (int row = 0; row < RecordCount(); ++row) {
        const TValue& cell = rows_[row][index];
        if (!std::holds_alternative<std::monostate>(cell) && ValueToString(cell) == value) {
            SetRecNo(row);
            return true;
        }
    }
    return false;
}

void TMemData::Append()
{
    if (state_ != State::Browse)
        Post();
    buffer_.assign(fields_.size(), TValue{});
    state_ = State::Insert;
    active_ = true;
}

void TMemData::Edit()
{
    if (state_ != State::Browse)
        return;
    if (current_ < 0)
        throw std::runtime_error("Cannot edit: the table has no row");
    buffer_ = rows_[current_];
    state_ = State::Edit;
}

void TMemData::Post()
{
    if (state_ == State::Insert) {
        rows_.push_back(std::move(buffer_));
        current_ = RecordCount() - 1;
        eof_ = false;
        state_ = State::Browse;
        Notify(TMemDataChange::Reset, current_);
    } else if (state_ == State::Edit) {
        rows_[current_] = std::move(buffer_);
        state_ = State::Browse;
        Notify(TMemDataChange::RowChanged, current_);
    }
    buffer_.clear();
}

void TMemData::Cancel()
{
    state_ = State::Browse;
    buffer_.clear();
}

void TMemData::Delete()
{
    if (state_ == State::Insert) {
        Cancel();
        return;
    }
    Cancel();
    if (current_ < 0)
        return;
    rows_.erase(rows_.begin() + current_);
    if (current_ >= RecordCount())
        current_ = RecordCount() - 1;
    eof_ = rows_.empty();
    Notify(TMemDataChange::Reset, current_);
}

const std::vector<TValue>& TMemData::CurrentValues() const
{
    if (state_ != State::Browse)
        return buffer_;
    if (current_ < 0)
        throw std::runtime_error("The table has no current row");
    return rows_[current_];
}

const TValue& TMemData::Value(std::string_view field) const
{
    return CurrentValues()[CheckedField(field)];
}

std::string TMemData::AsString(std::string_view field) const
{
    return ValueToString(Value(field));
}

std::int64_t TMemData::AsInteger(std::string_view field) const
{
    return ValueToInteger(Value(field));
}

bool TMemData::IsNull(std::string_view field) const
{
    return std::holds_alternative<std::monostate>(Value(field));
}

void TMemData::SetValue(std::string_view field, const TValue& value)
{
    int index = CheckedField(field);
    if (state_ == State::Browse)
        Edit();
    buffer_[index] = Fitted(value, fields_[index].Kind);
}

void TMemData::SetAsString(std::string_view field, const std::string& value)
{
    SetValue(field, value);
}

void TMemData::SetAsInteger(std::string_view field, std::int64_t value)
{
    SetValue(field, value);
}

const TValue& TMemData::ValueAt(int row, int field) const
{
    if (row < 0 || row >= RecordCount() || field < 0 || field >= static_cast<int>(fields_.size()))
        throw std::out_of_range("Table position out of range");
    return rows_[row][field];
}

void TMemData::DisableControls()
{
    ++disabled_;
}

void TMemData::EnableControls()
{
    if (disabled_ > 0 && --disabled_ == 0)
        Notify(TMemDataChange::Reset, current_);
}

void TMemData::Notify(TMemDataChange change, int row)
{
    if (disabled_ == 0 && listener_)
        listener_(change, row);
}
