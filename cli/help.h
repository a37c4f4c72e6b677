// The texts vennara-cli prints about itself: the usage of every command
// (--help, help, or no command at all) and one page per command (help
// COMMAND, COMMAND --help) with its options, its exit codes and an example.
#pragma once

#include <string>
#include <string_view>

// Every command on one screen.
extern const char* const Usage;

// The page of one command; nullptr when there is no such command.
const char* CommandHelp(std::string_view command);

// The line after a usage error: where to read the usage, of the command
// when one is named.
std::string UsageHint(std::string_view command = {});
