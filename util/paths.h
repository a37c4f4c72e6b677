// File-system paths from the application's UTF-8 texts, and the folder of
// the running program (where Tallorin.db and the default output folder live).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

std::filesystem::path Utf8Path(const std::string& utf8);
std::string PathToUtf8(const std::filesystem::path& path);

// The folder of the running executable, with a trailing separator.
std::string ExecutableFolder();

// The text with a trailing path separator added when it has none.
std::string WithTrailingSeparator(const std::string& folder);

// The whole content of a file, read with one call; throws std::runtime_error
// with the system's reason when the file cannot be opened or read.
std::vector<std::uint8_t> ReadWholeFile(const std::string& utf8Path);
