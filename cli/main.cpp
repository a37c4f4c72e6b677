// vennara-cli: command-line entry to the workbook reader. main() only picks
// the command by name and checks its argument count; a failure prints the
// reader's message on standard error and exits 1, bad usage exits 2.
#include "cli/inspect.h"

#include <exception>
#include <iostream>
#include <string>

namespace {

constexpr const char* Usage =
    "usage: vennara-cli sheets FILE\n"
    "       vennara-cli cells FILE SHEET\n"
    "       vennara-cli stat FILE\n";

struct TCommand {
    const char* Name;
    int ArgCount;
    int (*Run)(char** args);
};

const TCommand Commands[] = {
    {"sheets", 1, [](char** args) { return ListSheets(args[0], std::cout); }},
    {"cells", 2, [](char** args) { return ListCells(args[0], args[1], std::cout, std::cerr); }},
    {"stat", 1, [](char** args) { return SheetStatistics(args[0], std::cout); }},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2) {
        const std::string name = argv[1];
        for (const TCommand& command : Commands) {
            if (name != command.Name || argc - 2 != command.ArgCount) continue;
            try {
                return command.Run(argv + 2);
            } catch (const std::exception& e) {
                std::cerr << e.what() << '\n';
                return 1;
            }
        }
    }
    std::cerr << Usage;
    return 2;
}
