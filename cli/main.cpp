// vennara-cli: the headless front end. main() takes the global options
// (--db PATH, --verbose, --help, --version) and picks the command by name; "help
// COMMAND", and --help or -h anywhere after the command, print the
// command's page from cli/help.
// Exit codes: the command's own (0 done, 1 failed with the message on
// standard error); 2 on bad usage, with a message that names the wrong
// argument and one line saying where to read the usage. Only a missing
// command prints the whole usage on standard error.
#include "cli/help.h"
#include "cli/inspect.h"
#include "cli/wizard_commands.h"
#include "db/dblocation.h"
#include "util/paths.h"

#ifdef _WIN32
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#endif

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#ifndef VENNARA_VERSION
#define VENNARA_VERSION "unknown"
#endif

namespace {

using TArgs = std::vector<std::string>;

// A workbook inspection with fixed arguments, named as its usage names them.
struct TInspection {
    const char* Name;
    const char* Arguments;
    std::size_t ArgCount;
    int (*Run)(const TArgs& args);
};

const TInspection Inspections[] = {
    {"sheets", "FILE", 1, [](const TArgs& args) { return ListSheets(args[0], std::cout); }},
    {"cells", "FILE SHEET", 2, [](const TArgs& args) { return ListCells(args[0], args[1], std::cout, std::cerr); }},
    {"stat", "FILE", 1, [](const TArgs& args) { return SheetStatistics(args[0], std::cout); }},
};

// A wizard command over the database.
struct TWizardCommand {
    const char* Name;
    int (*Run)(const TCliContext& context, const TArgs& args);
};

const TWizardCommand WizardCommands[] = {
    {"taxpayer", TaxpayerCommand},
    {"statements", StatementsCommand},
    {"convert", ConvertCommand},
    {"check", CheckCommand},
};

// The message and the hint on standard error; the exit code of bad usage.
int UsageError(const std::string& message, const std::string& command = {})
{
    std::cerr << message << '\n' << UsageHint(command) << '\n';
    return 2;
}

bool AsksForHelp(const std::string& arg)
{
    return arg == "--help" || arg == "-h";
}

int RunInspection(const TInspection& command, const TArgs& args, bool databaseGiven)
{
    if (databaseGiven)
        return UsageError(std::string("命令 ") + command.Name + " 只读工作簿，不接受 --db。", command.Name);
    if (args.size() != command.ArgCount)
        return UsageError(std::string("命令 ") + command.Name + " 需要参数 " + command.Arguments + "，现在给了" +
                              std::to_string(args.size()) + "个。",
                          command.Name);
    try {
        return command.Run(args);
    } catch (const std::exception& e) {
        // The reader names the file only when it cannot open it.
        const std::string message = e.what();
        if (message.find(args[0]) == std::string::npos)
            std::cerr << "工作簿“" << args[0] << "”：";
        std::cerr << message << '\n';
        return 1;
    }
}

// The database of a wizard command: --db when given, otherwise the program's
// database, found or made as the desktop program does; the XML files go
// beside it unless --out says where. With --verbose, says which database on
// standard error.
int RunWizardCommand(const TWizardCommand& command, const TArgs& args, std::string database, bool verbose)
{
    std::string where = "--db 指定";
    if (database.empty()) {
        TDatabasePlace place;
        const std::string result = LocateDatabase(RunningProgramFolders(), place);
        if (result != "ok") {
            std::cerr << result << '\n';
            return 1;
        }
        database = place.Path;
        where = place.Portable ? "程序旁，便携方式" : "用户数据文件夹";
    }
    if (verbose)
        std::cerr << "数据库：" << database << "（" << where << "）\n";
    const std::string outFolder = PathToUtf8(Utf8Path(database).parent_path() / "XML");
    const int code = command.Run(TCliContext{database, outFolder, std::cout, std::cerr}, args);
    if (code == 2)
        std::cerr << UsageHint(command.Name) << '\n';
    return code;
}

int Dispatch(const TArgs& all)
{
    std::size_t at = 0;
    std::string database;  // empty: the program's own, found when a command needs it
    bool verbose = false;
    for (; at < all.size() && all[at].starts_with("-"); ++at) {
        const std::string& option = all[at];
        if (AsksForHelp(option)) {
            std::cout << Usage;
            return 0;
        }
        if (option == "--version") {
            std::cout << "vennara-cli " VENNARA_VERSION "\n";
            return 0;
        }
        if (option == "--verbose") {
            verbose = true;
            continue;
        }
        if (option != "--db")
            return UsageError("未知的选项“" + option + "”。");
        if (at + 1 >= all.size() || all[at + 1].empty() || all[at + 1].starts_with("-"))
            return UsageError("选项 --db 缺少值：数据库文件的路径。");
        database = all[++at];
    }
    if (at >= all.size()) {
        std::cerr << Usage;
        return 2;
    }

    const std::string& name = all[at];
    const TArgs args(all.begin() + static_cast<std::ptrdiff_t>(at) + 1, all.end());
    if (name == "help") {
        if (args.empty()) {
            std::cout << Usage;
            return 0;
        }
        if (args.size() > 1)
            return UsageError("help 只接受一个命令名，多余的参数“" + args[1] + "”。");
        if (const char* page = CommandHelp(args[0])) {
            std::cout << page;
            return 0;
        }
        return UsageError("没有命令“" + args[0] + "”。");
    }
    if (!CommandHelp(name))
        return UsageError("没有命令“" + name + "”。");
    if (std::any_of(args.begin(), args.end(), AsksForHelp)) {
        std::cout << CommandHelp(name);
        return 0;
    }

    for (const TInspection& command : Inspections)
        if (name == command.Name)
            return RunInspection(command, args, !database.empty());
    for (const TWizardCommand& command : WizardCommands)
        if (name == command.Name)
            return RunWizardCommand(command, args, database, verbose);
    return UsageError("没有命令“" + name + "”。");
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    // The output is UTF-8 with "\n" line ends on every system: no "\r" added,
    // so a listing or a redirected file is the same bytes as on Linux. A
    // console window shows it in UTF-8 while the program runs, and gets its
    // own code page back afterwards.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    const UINT consolePage = GetConsoleOutputCP();
    if (consolePage != 0)
        SetConsoleOutputCP(CP_UTF8);
    const int code = Dispatch(ProgramArguments(argc, argv));
    if (consolePage != 0)
        SetConsoleOutputCP(consolePage);
    return code;
#else
    return Dispatch(ProgramArguments(argc, argv));
#endif
}
