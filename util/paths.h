// File-system paths from the application's UTF-8 texts, and the folder of
// the running program (where Tallorin.db and the default output folder live).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

std::filesystem::path Utf8Path(const std::string& utf8);
std::string PathToUtf8(const std::filesystem::path& path);

// The program's arguments after its name, in UTF-8. Windows hands main() its
// arguments in the ANSI code page, where a Chinese sheet name or path that
// the code page lacks is lost; there they come from the wide command line.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The folder of the running executable, with a trailing separator.
std::string ExecutableFolder();

// The user's own data folder for this program, with a trailing separator; it
// may not exist yet. The folder Qt names the application data location for an
// application called "vennara": $XDG_DATA_HOME/vennara (by default
// ~/.local/share/vennara) on Linux, %APPDATA%\vennara on Windows.
std::string UserDataFolder();

// The text with a trailing path separator added when it has none.
std::string WithTrailingSeparator(const std::string& folder);

// The whole content of a file, read with one call; throws std::runtime_error
// with the system's reason when the file cannot be opened or read.
std::vector<std::uint8_t> ReadWholeFile(const std::string& utf8Path);
