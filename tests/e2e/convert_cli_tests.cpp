// vennara-cli run as a user would: taxpayer set, statements, convert; the XML
// it writes is parsed with libxml2 and its figures compared with the samples.
#include "shipped_db.h"

#include "util/paths.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
const char* const CliName = "vennara-cli.exe";

// One argument quoted for CommandLineToArgvW: backslashes are literal except
// before a quote, where they are doubled, and a quote is escaped.
std::wstring Quote(const std::string& utf8)
{
    const fs::path widened = Utf8Path(utf8);
    const std::wstring arg = widened.native();
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

// Runs the program with these arguments, its standard output and error going
// to the two files, and answers its exit code. No shell in between: the
// arguments reach the program as UTF-16, whatever the ANSI code page.
// Under wine, with other tests starting programs at the same time, a start
// now and then fails or never gets going (exit code 255, or no end); the
// program itself never answers 255, so such a run is tried again.
int RunProgram(const fs::path& program, const std::vector<std::string>& args, const fs::path& out, const fs::path& err)
{
    std::wstring commandLine = Quote(PathToUtf8(program));
    for (const std::string& arg : args)
        commandLine += L" " + Quote(arg);
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    auto create = [&](const fs::path& file) {
        return CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    DWORD code = 255;
    for (int attempt = 0; attempt < 3 && code == 255; ++attempt) {
        HANDLE outFile = create(out);
        HANDLE errFile = create(err);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = outFile;
        startup.hStdError = errFile;
        PROCESS_INFORMATION process{};
        if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                           &startup, &process)) {
            if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
                GetExitCodeProcess(process.hProcess, &code);
            else
                TerminateProcess(process.hProcess, 255);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        } else {
            const std::string failure = "CreateProcessW failed: " + std::to_string(GetLastError()) + "\n";
            DWORD written = 0;
            WriteFile(errFile, failure.data(), static_cast<DWORD>(failure.size()), &written, nullptr);
        }
        CloseHandle(outFile);
        CloseHandle(errFile);
    }
    return static_cast<int>(code);
}
#else
const char* const CliName = "vennara-cli";

std::string Quote(const std::string& arg)
{
    std::string quoted = "'";
    for (char c : arg)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs the program through the shell with both outputs redirected.
int RunProgram(const fs::path& program, const std::vector<std::string>& args, const fs::path& out, const fs::path& err)
{
    std::string command = Quote(program.string());
    for (const std::string& arg : args)
        command += " " + Quote(arg);
    command += " >" + Quote(out.string()) + " 2>" + Quote(err.string());
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
#endif

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct TRun {
    int Code;
    std::string Out;
    std::string Err;
};

class CliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() /
              ("vennara-e2e-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        db = (dir / "Tallorin.db").string();
        ASSERT_EQ(CreateDatabaseFromSql(db, shipped::SqlFiles()), "ok");
    }
    void TearDown() override { fs::remove_all(dir); }

    TRun Cli(const std::vector<std::string>& args)
    {
        std::vector<std::string> all{"--db", db};
        all.insert(all.end(), args.begin(), args.end());
        const fs::path program = fs::path(VENNARA_BIN_DIR) / CliName;
        // Files of their own for each run: under wine a finished program's
        // handles may close a moment after it ends, and a file still held
        // could not be made again for the next run.
        const std::string number = std::to_string(++runs);
        const fs::path out = dir / ("out" + number + ".txt"), err = dir / ("err" + number + ".txt");
        const int code = RunProgram(program, all, out, err);
        return {code, ReadAll(out), ReadAll(err)};
    }

    fs::path dir;
    std::string db;
    int runs = 0;
};

std::string Sample(const char* name)
{
    return std::string(VENNARA_SOURCE_DIR "/samples/") + name;
}

// XPath answers on a parsed file.
struct TXml {
    xmlDocPtr Doc;
    xmlXPathContextPtr Context;
    explicit TXml(const std::string& bytes)
        : Doc(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "out.xml", nullptr, XML_PARSE_NONET)),
          Context(Doc ? xmlXPathNewContext(Doc) : nullptr)
    {
    }
    ~TXml()
    {
        xmlXPathFreeContext(Context);
        xmlFreeDoc(Doc);
    }
    std::string String(const std::string& path) const
    {
        xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST("string(" + path + ")").c_str(), Context);
        std::string text = result && result->stringval ? reinterpret_cast<const char*>(result->stringval) : "";
        xmlXPathFreeObject(result);
        return text;
    }
    double Number(const std::string& path) const
    {
        xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST path.c_str(), Context);
        double value = result ? result->floatval : -1;
        xmlXPathFreeObject(result);
        return value;
    }
};

}  // namespace

TEST_F(CliTest, TaxpayerAndStatements)
{
    TRun run = Cli({"taxpayer"});
    EXPECT_EQ(run.Code, 0);
    EXPECT_EQ(run.Out, "nsrsbh=\nnsrmc=\ncwbblx_dm=\ncwbblx=\n");
    EXPECT_EQ(Cli({"statements"}).Code, 1);

    run = Cli({"taxpayer", "set", "--nsrsbh", "纳税人识别号", "--nsrmc", "X", "--type", "1"});
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Err, "请输入纳税人识别号。\n");
    run = Cli({"taxpayer", "set", "--nsrsbh", "91350100M000100Y43", "--nsrmc", "X", "--type", "7"});
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Err, "没有财务报表类型“7”，--type 可以是1（小企业会计准则）、2（企业会计准则（一般企业））。\n");
    EXPECT_EQ(Cli({"taxpayer", "set", "--nsrsbh", "91350100M000100Y43", "--bogus"}).Code, 2);

    ASSERT_EQ(Cli({"taxpayer", "set", "--nsrsbh", "91350100M000100Y43", "--nsrmc", "甲公司", "--type", "1"}).Code, 0);
    EXPECT_EQ(Cli({"taxpayer"}).Out, "nsrsbh=91350100M000100Y43\nnsrmc=甲公司\ncwbblx_dm=1\ncwbblx=小企业会计准则\n");
    EXPECT_EQ(Cli({"statements"}).Out, "101\t资产负债表\n102\t利润表\n103\t现金流量表\n");
}

// The number is checked as the desktop checks it and saved normalised: a
// refused one leaves the record as it was, a wrong check character only warns.
TEST_F(CliTest, TaxpayerSetRefusesWarnsAndNormalises)
{
    const std::string expected = "纳税人识别号应为15、17、18或20位字母和数字，现在";
    struct Case { std::string nsrsbh; int code; std::string err; std::string saved; };
    const Case cases[] = {
        {" 91350100m000100y43\u3000", 0, "", "91350100M000100Y43"},
        {"12345abc", 1, expected + "是8位。\n", "91350100M000100Y43"},
        {"1 2", 1, expected + "中间有空格。\n", "91350100M000100Y43"},
        {std::string(30, 'A') + " " + std::string(29, '1'), 1, expected + "中间有空格。\n", "91350100M000100Y43"},
        {"91350100M000100Y4Z", 0, "警告：请核对纳税人识别号：第18位校验码应为“3”。\n", "91350100M000100Y4Z"},
        {"11010519491231002x", 0, "", "11010519491231002X"},
        {"91320500MA1TEST01", 0, "", "91320500MA1TEST01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nsrsbh);
        TRun run = Cli({"taxpayer", "set", "--nsrsbh", c.nsrsbh, "--nsrmc", "甲公司", "--type", "1"});
        EXPECT_EQ(run.Code, c.code);
        EXPECT_EQ(run.Err, c.err);
        EXPECT_EQ(Cli({"taxpayer"}).Out.substr(0, 8 + c.saved.size()), "nsrsbh=" + c.saved + "\n");
    }
}

// Help on stdout with exit 0; bad usage names the wrong argument on stderr,
// with one line saying where to read the usage, and exits 2 before the
// database is looked at (this one holds no taxpayer).
TEST_F(CliTest, HelpVersionAndUsageErrors)
{
    const std::string hint = "请运行 vennara-cli --help 查看用法。\n";
    auto hintOf = [](const std::string& command) { return "请运行 vennara-cli " + command + " --help 查看用法。\n"; };
    const std::string usage = "用法：vennara-cli [--db PATH] [--verbose] COMMAND";
    const std::string period = "--period 应为 YYYY-MM（月）或 YYYYQn（季度），现在是";
    struct Case { std::vector<std::string> args; int code; std::string outStart; std::string err; };
    const Case cases[] = {
        {{"--help"}, 0, usage, ""},
        {{"-h"}, 0, usage, ""},
        {{"help"}, 0, usage, ""},
        {{"help", "convert"}, 0, "用法：vennara-cli [--db PATH] convert --period", ""},
        {{"convert", "--period", "2024-12", "--help"}, 0, "用法：vennara-cli [--db PATH] convert --period", ""},
        {{"taxpayer", "set", "-h"}, 0, "用法：vennara-cli [--db PATH] taxpayer\n", ""},
        {{"--bogus"}, 2, "", "未知的选项“--bogus”。\n" + hint},
        {{"nope"}, 2, "", "没有命令“nope”。\n" + hint},
        {{"help", "nope"}, 2, "", "没有命令“nope”。\n" + hint},
        {{"sheets", "a.xls"}, 2, "", "命令 sheets 只读工作簿，不接受 --db。\n" + hintOf("sheets")},
        {{"taxpayer", "sett"}, 2, "", "taxpayer 后只能是 set，现在是“sett”。\n" + hintOf("taxpayer")},
        {{"taxpayer", "set", "--nsrsbh"}, 2, "", "选项 --nsrsbh 缺少值。\n" + hintOf("taxpayer")},
        {{"statements", "x"}, 2, "", "多余的参数“x”。\n" + hintOf("statements")},
        {{"--verbose", "statements", "x"}, 2, "", "数据库：" + db + "（--db 指定）\n多余的参数“x”。\n" + hintOf("statements")},
        {{"convert", "--period", "--statement", "101=a.xls:S"}, 2, "", "选项 --period 缺少值。\n" + hintOf("convert")},
        {{"convert", "--period", "2024-12"}, 2, "", "缺少选项 --statement。\n" + hintOf("convert")},
        {{"convert", "--statement", "101=a.xls:S"}, 2, "", "缺少选项 --period。\n" + hintOf("convert")},
        {{"convert", "--period", "2024/12", "--statement", "101=a.xls:S"}, 2, "", period + "“2024/12”。\n" + hintOf("convert")},
        {{"convert", "--period", "2024-12", "--statement", "101"},
         2, "", "--statement 应为 CODE=FILE:SHEET，现在是“101”。\n" + hintOf("convert")},
        {{"convert", "--period", "2024-12", "--statement", "101=a.xls:S", "--report-date", "20250115"},
         2, "", "--report-date 应为 YYYY-MM-DD，现在是“20250115”。\n" + hintOf("convert")},
        {{"check", "--period", "2024-12", "--statement", "101=a.xls:S", "--force"},
         2, "", "未知的选项“--force”。\n" + hintOf("check")},
        {{"check", "--period", "2024-12", "--statement", "101=a.xls:S", "extra"},
         2, "", "多余的参数“extra”。\n" + hintOf("check")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        TRun run = Cli(c.args);
        EXPECT_EQ(run.Code, c.code);
        EXPECT_TRUE(run.Out.starts_with(c.outStart)) << run.Out;
        EXPECT_EQ(c.outStart.empty(), run.Out.empty()) << run.Out;
        EXPECT_EQ(run.Err, c.err);
    }
    // Every command has its page with an example of itself.
    for (const char* command : {"sheets", "cells", "stat", "taxpayer", "statements", "convert", "check"}) {
        TRun run = Cli({"help", command});
        EXPECT_EQ(run.Code, 0) << command;
        EXPECT_NE(run.Out.find(std::string("示例：\n  vennara-cli ") + command), std::string::npos) << run.Out;
        EXPECT_EQ(Cli({command, "--help"}).Out, run.Out);
    }
    TRun version = Cli({"--version"});
    EXPECT_EQ(version.Code, 0);
    EXPECT_TRUE(std::regex_match(version.Out, std::regex("vennara-cli [0-9]+(\\.[0-9]+)+\n"))) << version.Out;
}

TEST_F(CliTest, ConvertUsageAndChoiceErrors)
{
    ASSERT_EQ(Cli({"taxpayer", "set", "--nsrsbh", "91350100M000100Y43", "--nsrmc", "甲公司", "--type", "1"}).Code, 0);
    const std::string book = Sample("small_enterprise.xls");
    EXPECT_EQ(Cli({"convert", "--statement", "101=" + book + ":资产负债表"}).Code, 2);  // no period
    EXPECT_EQ(Cli({"convert", "--period", "2024-13", "--statement", "101=" + book + ":资产负债表"}).Err,
              "请选择月份。\n");
    EXPECT_EQ(Cli({"convert", "--period", "2017-01", "--statement", "101=" + book + ":资产负债表"}).Err,
              "请正确输入年。\n");
    EXPECT_EQ(Cli({"convert", "--period", "2024Q1", "--statement", "101=/nonexistent.xls:S"}).Err,
              "\"/nonexistent.xls\"不是财务报表文件。\n");
    EXPECT_EQ(Cli({"convert", "--period", "2024Q1", "--statement", "101=" + book + ":没有"}).Err,
              "工作簿“" + book + "”中没有工作表“没有”。\n");
    EXPECT_EQ(Cli({"convert", "--period", "2024Q1", "--statement", "999=" + book + ":资产负债表"}).Code, 1);
}

// Both statement types from the samples in both formats: every amount filled, totals that agree.
TEST_F(CliTest, ConvertsTheSamplesCompletely)
{
    struct Case {
        const char* type;
        const char* book;
        std::vector<std::pair<const char*, const char*>> statements;
        const char* assets;       // line of total assets
        const char* liabilities;  // line of total liabilities and equity
    };
    const Case cases[] = {
        {"1", "small_enterprise.xls", {{"101", "资产负债表"}, {"102", "利润表"}, {"103", "现金流量表"}}, "30", "53"},
        {"2",
         "general_enterprise.xls",
         {{"201", "资产负债表"}, {"202", "利润表"}, {"203", "现金流量表"}, {"204", "所有者权益变动表"}},
         "34",
         "72"},
        {"1", "small_enterprise.xlsx", {{"101", "资产负债表"}, {"102", "利润表"}, {"103", "现金流量表"}}, "30", "53"},
        {"2", "general_enterprise.xlsx", {{"201", "资产负债表"}, {"204", "所有者权益变动表"}}, "34", "72"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.book);
        ASSERT_EQ(Cli({"taxpayer", "set", "--nsrsbh", "91320500MA1TEST0" + std::string(c.type), "--nsrmc",
                       "禾川&澄远 <测试>", "--type", c.type})
                      .Code,
                  0);
        std::vector<std::string> args{"convert", "--period", "2024Q4", "--report-date", "2025-01-15", "--out",
                                      (dir / "XML").string()};
        for (auto [code, sheet] : c.statements) {
            args.push_back("--statement");
            args.push_back(std::string(code) + "=" + Sample(c.book) + ":" + sheet);
        }
        TRun run = Cli(args);
        ASSERT_EQ(run.Code, 0) << run.Err;
        EXPECT_EQ(run.Err, "");  // every row matched, nothing left out
        const fs::path file = dir / "XML" / ("91320500MA1TEST0" + std::string(c.type) + "_20241001_20241231_20250115.xml");
        EXPECT_EQ(run.Out, file.string() + "\n");

        const std::string bytes = ReadAll(file);
        ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
        EXPECT_FALSE(std::regex_search(bytes, std::regex(R"(\[(\w+|\d+,\d+)\])"))) << "a placeholder is left";
        TXml xml(bytes.substr(3));
        ASSERT_NE(xml.Doc, nullptr);
        EXPECT_EQ(xml.String("/*/*/nsrmc"), "禾川&澄远 <测试>");
        EXPECT_EQ(xml.String("/*/*/skssqq"), "2024-10-01");
        // Every amount is a number, and the balance sheet balances.
        EXPECT_EQ(xml.Number("count(//*[ewbhxh]/*[not(self::ewbhxh)][string(number(.)) = 'NaN'])"), 0);
        const std::string row = "(//*[ewbhxh='";
        for (int column : {2, 3}) {
            std::string assets = xml.String(row + c.assets + "'])[1]/*[" + std::to_string(column) + "]");
            EXPECT_NE(assets, "0");
            EXPECT_EQ(assets, xml.String(row + c.liabilities + "'])[1]/*[" + std::to_string(column) + "]"));
        }
    }
}

namespace {

// One line of a layout workbook as tests/wizard/fixtures/layouts/expected.tsv gives it.
struct TLayoutLine {
    std::string File;
    std::string Sheet;
    std::string Line;
};

std::vector<TLayoutLine> LayoutLines()
{
    std::ifstream in(VENNARA_SOURCE_DIR "/tests/wizard/fixtures/layouts/expected.tsv");
    std::vector<TLayoutLine> lines;
    for (std::string text; std::getline(in, text);) {
        if (text.empty() || text[0] == '#')
            continue;
        std::stringstream fields(text);
        TLayoutLine line;
        std::getline(fields, line.File, '\t');
        std::getline(fields, line.Sheet, '\t');
        std::getline(fields, line.Line, '\t');
        lines.push_back(line);
    }
    return lines;
}

// Stderr without the warnings about sums that do not add up.
std::string WithoutSumWarnings(const std::string& err)
{
    std::stringstream lines(err);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.find("的算法应为") == std::string::npos)
            kept += line + "\n";
    return kept;
}

std::string Layout(const std::string& file)
{
    return VENNARA_SOURCE_DIR "/tests/wizard/fixtures/layouts/" + file;
}

}  // namespace

// Workbooks laid out as people and accounting packages lay them out: every
// line's two amounts reach its element (first 1000 + line, second 2000 +
// line), and what cannot be found is named on stderr.
TEST_F(CliTest, RealLayoutsConvertEveryLineFromItsOwnCells)
{
    ASSERT_EQ(Cli({"taxpayer", "set", "--nsrsbh", "91320500MA1TEST01", "--nsrmc", "甲公司", "--type", "1"}).Code, 0);
    std::map<std::string, std::vector<TLayoutLine>> files;
    for (const TLayoutLine& line : LayoutLines())
        files[line.File].push_back(line);
    ASSERT_EQ(files.size(), 8u);
    for (const auto& [file, lines] : files) {
        SCOPED_TRACE(file);
        const std::string code = lines[0].Sheet == "资产负债表" ? "101" : "102";
        fs::remove_all(dir / "XML");
        TRun run = Cli({"convert", "--period", "2024-12", "--report-date", "2025-01-15", "--out", (dir / "XML").string(),
                        "--statement", code + "=" + Layout(file) + ":" + lines[0].Sheet});
        ASSERT_EQ(run.Code, 0) << run.Err;
        // The two income statements name their line 9 as the user wrote it,
        // which only a hand mapping finds. (The figures 1000 + line do not
        // add up, so the sums are not looked at here.)
        const bool ownWording = file.starts_with("is_plain") || file.starts_with("is_extra");
        EXPECT_EQ(WithoutSumWarnings(run.Err), ownWording ? "警告：利润表 第9行 城镇土地使用税、房产税、车船税、印花税：未找到对应的工作表行，按0写入\n" : "");
        TXml xml(ReadAll(run.Out.substr(0, run.Out.size() - 1)).substr(3));
        ASSERT_NE(xml.Doc, nullptr);
        for (const TLayoutLine& line : lines) {
            const std::string row = "(//*[ewbhxh='" + line.Line + "'])[1]/*";
            const int number = std::stoi(line.Line);
            const bool missing = ownWording && number == 9;
            EXPECT_EQ(xml.String(row + "[2]"), missing ? "0" : std::to_string(1000 + number)) << "line " << line.Line;
            EXPECT_EQ(xml.String(row + "[3]"), missing ? "0" : std::to_string(2000 + number)) << "line " << line.Line;
        }
    }
}

// A saved mapping meets next month's workbook with one more title row: every
// row is found again one lower and reported, and the figures stay right.
TEST_F(CliTest, SavedMappingFollowsMovedRows)
{
    ASSERT_EQ(Cli({"taxpayer", "set", "--nsrsbh", "91320500MA1TEST01", "--nsrmc", "甲公司", "--type", "1"}).Code, 0);
    const std::vector<std::string> convert{"convert", "--period", "2024-12", "--out", (dir / "XML").string()};
    std::vector<std::string> first = convert;
    first.insert(first.end(), {"--save-templates", "--statement", "102=" + Layout("is_plain.xls") + ":利润表"});
    ASSERT_EQ(Cli(first).Code, 0);

    std::vector<std::string> next = convert;
    next.insert(next.end(), {"--statement", "102=" + Layout("is_extra_title.xls") + ":利润表"});
    TRun run = Cli(next);
    ASSERT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(WithoutSumWarnings(run.Err), "提示：利润表：31项均下移1行\n"
                       "警告：利润表 第9行 城镇土地使用税、房产税、车船税、印花税：未找到对应的工作表行，按0写入\n");
    TXml xml(ReadAll(run.Out.substr(0, run.Out.size() - 1)).substr(3));
    ASSERT_NE(xml.Doc, nullptr);
    EXPECT_EQ(xml.String("(//*[ewbhxh='1'])[1]/*[2]"), "1001");
    EXPECT_EQ(xml.String("(//*[ewbhxh='32'])[1]/*[3]"), "2032");
}

namespace {

std::string Problem(const std::string& file)
{
    return VENNARA_SOURCE_DIR "/tests/wizard/fixtures/problems/" + file;
}

}  // namespace

// Each fault of tests/wizard/fixtures/problems is named by `check` with its
// statement, line, item and cell; problems fail the check, warnings do not.
TEST_F(CliTest, CheckNamesEveryFaultOfItsWorkbook)
{
    ASSERT_EQ(Cli({"taxpayer", "set", "--nsrsbh", "91320500MA1TEST01", "--nsrmc", "甲公司", "--type", "1"}).Code, 0);
    struct Case {
        const char* statement;
        int code;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"102=is_bad_cells.xlsx:利润表",
         1,
         {"错误：利润表 第1行 一、营业收入 C5：单元格是错误值“#REF!”，不是金额",
          "错误：利润表 第2行 减：营业成本 C6：单元格是文字“见附注”，不是金额",
          "错误：利润表 第3行 营业税金及附加 C7：单元格是没有计算结果的公式，请在Excel中打开、重新计算并保存后再转换",
          "错误：利润表 第4行 其中：消费税 C8：单元格是日期“2024-12-31”，不是金额"}},
        {"102=is_formulas.xls:利润表",
         1,
         {"错误：利润表 第1行 一、营业收入 C5：单元格是没有计算结果的公式，请在Excel中打开、重新计算并保存后再转换"}},
        {"101=notes.xlsx:附注", 1, {"错误：资产负债表：工作表“附注”看起来不是资产负债表：53项中51项未找到"}},
        {"101=bs_unbalanced.xlsx:资产负债表",
         0,
         {"警告：资产负债表 第30行 资产总计：期末余额为5000，按资产总计等于负债和所有者权益（或股东权益）总计的算法应为5100"}},
        {"102=is_wan_yuan.xls:利润表", 0, {"警告：利润表：表头注明金额单位为“万元”，导入文件的金额以元为单位"}},
        {"102=is_november.xlsx:利润表", 0, {"警告：利润表：表头的“2024年11月”不在所属期内"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        const std::string statement = c.statement;
        const std::size_t equals = statement.find('=') + 1;
        TRun run = Cli({"check", "--period", "2024-12", "--statement",
                        statement.substr(0, equals) + Problem(statement.substr(equals))});
        EXPECT_EQ(run.Code, c.code) << run.Err;
        for (const std::string& line : c.lines)
            EXPECT_NE(run.Out.find(line + "\n"), std::string::npos) << line << "\n" << run.Out;
    }
}

// convert writes nothing over a problem unless --force, and nothing over a
// warning under --strict; formatted text amounts reach the file as numbers.
TEST_F(CliTest, ConvertWritesOnlyWhatTheCheckAllows)
{
    ASSERT_EQ(Cli({"taxpayer", "set", "--nsrsbh", "91320500MA1TEST01", "--nsrmc", "甲公司", "--type", "1"}).Code, 0);
    const std::vector<std::string> convert{"convert", "--period", "2024-12", "--out", (dir / "XML").string(),
                                           "--statement"};
    auto run = [&](const std::string& statement, std::vector<std::string> flags = {}) {
        fs::remove_all(dir / "XML");
        std::vector<std::string> args = convert;
        args.push_back(statement);
        args.insert(args.end(), flags.begin(), flags.end());
        return Cli(args);
    };
    TRun bad = run("102=" + Problem("is_bad_cells.xlsx") + ":利润表");
    EXPECT_EQ(bad.Code, 1);
    EXPECT_NE(bad.Err.find("存在错误，没有写入XML文件；核对无误后可加 --force 仍然写入。\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "XML") && !fs::is_empty(dir / "XML"));
    EXPECT_EQ(run("102=" + Problem("is_bad_cells.xlsx") + ":利润表", {"--force"}).Code, 0);

    const std::string unbalanced = "101=" + Problem("bs_unbalanced.xlsx") + ":资产负债表";
    EXPECT_EQ(run(unbalanced).Code, 0);
    TRun strict = run(unbalanced, {"--strict"});
    EXPECT_EQ(strict.Code, 1);
    EXPECT_FALSE(fs::exists(dir / "XML") && !fs::is_empty(dir / "XML"));

    TRun texts = run("102=" + Problem("is_texts.xlsx") + ":利润表");
    ASSERT_EQ(texts.Code, 0) << texts.Err;
    TXml xml(ReadAll(texts.Out.substr(0, texts.Out.size() - 1)).substr(3));
    ASSERT_NE(xml.Doc, nullptr);
    const char* const amounts[] = {"1001", "-1002", "0", "1004", "1005", "1006", "-1007"};
    for (int line = 1; line <= 7; ++line)
        EXPECT_EQ(xml.String("(//*[ewbhxh='" + std::to_string(line) + "'])[1]/*[2]"), amounts[line - 1]) << line;
}

// Earnings per share keep the four decimals the reference data gives them;
// more are rounded with a warning, as two-decimal amounts are.
TEST_F(CliTest, EarningsPerShareKeepFourDecimals)
{
    ASSERT_EQ(Cli({"taxpayer", "set", "--nsrsbh", "91320500MA1TEST01", "--nsrmc", "甲公司", "--type", "2"}).Code, 0);
    TRun run = Cli({"convert", "--period", "2024-12", "--out", (dir / "XML").string(), "--statement",
                    "202=" + Problem("is_eps.xlsx") + ":利润表"});
    ASSERT_EQ(run.Code, 0) << run.Err;
    EXPECT_NE(run.Err.find("警告：利润表 第42行 （二）稀释每股收益 C47：金额0.123456的小数超过4位，按0.1235写入\n"),
              std::string::npos)
        << run.Err;
    TXml xml(ReadAll(run.Out.substr(0, run.Out.size() - 1)).substr(3));
    ASSERT_NE(xml.Doc, nullptr);
    EXPECT_EQ(xml.String("(//*[ewbhxh='41'])[1]/*[2]"), "0.3456");
    EXPECT_EQ(xml.String("(//*[ewbhxh='42'])[1]/*[2]"), "0.1235");
    EXPECT_EQ(xml.String("(//*[ewbhxh='40'])[1]/*[2]"), "1040");
}
