// Tagged values and the value-or-default rule.
//
// A TValue is null, an integer, a floating-point number or a text. Nvl keeps
// the kind of whatever it returns; callers that need text convert afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

using TValue = std::variant<std::monostate, std::int64_t, double, std::string>;

// Value unless it is null or the empty text; then Default.
TValue Nvl(const TValue& value, const TValue& fallback);

// The text form used throughout the conversion: value when not empty, else fallback.
std::string Nvl(const std::string& value, const std::string& fallback);
