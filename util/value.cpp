#include "value.h"

TValue Nvl(const TValue& value, const TValue& fallback)
{
    if (std::holds_alternative<std::monostate>(value))
        return fallback;
    if (const auto* text = std::get_if<std::string>(&value); text && text->empty())
        return fallback;
    return value;
}

std::string Nvl(const std::string& value, const std::string& fallback)
{
    return value.empty() ? fallback : value;
}
