// Writing a whole text file safely.
#pragma once

#include <string>

// Writes content (UTF-8) to fileName, with the UTF-8 byte-order mark first
// when withBom is set. Answers "ok" or the failure's message. Empty content
// writes nothing and answers "ok". The bytes go to a temporary file in the
// same folder that is then renamed over the target, so a failure never leaves
// a half-written file nor harms an existing one.
std::string SaveTextToFile(const std::string& fileName, const std::string& content, bool withBom);
