// Lists inside the wizard's messages: one line each, at most a handful shown
// so that a message box stays on the screen, then the count of all.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

// "\r\n<indent>line" for each of the first `shown` lines, then
// "\r\n<indent>……共N<unit>" when there are more.
inline std::string MessageList(const std::vector<std::string>& lines, std::size_t shown, const std::string& indent,
                               const char* unit)
{
    std::string list;
    for (std::size_t i = 0; i < std::min(shown, lines.size()); ++i)
        list += "\r\n" + indent + lines[i];
    if (shown < lines.size())
        list += "\r\n" + indent + "……共" + std::to_string(lines.size()) + unit;
    return list;
}
