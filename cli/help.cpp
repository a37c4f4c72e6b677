// The help texts; see help.h. Option names and placeholders (FILE, CODE)
// stay as they are typed, everything else is in Chinese.
#include "cli/help.h"

const char* const Usage =
    "用法：vennara-cli [--db PATH] [--verbose] COMMAND [参数...]\n"
    "\n"
    "查看工作簿（不用数据库）：\n"
    "  sheets FILE             列出工作簿的工作表\n"
    "  cells FILE SHEET        列出工作表的每个单元格\n"
    "  stat FILE               统计全部工作表的单元格数和数值之和\n"
    "\n"
    "纳税人与转换（数据库为程序旁的 Tallorin.db，程序文件夹不可写时为用户数据文件夹中的；\n"
    "  --db PATH 指定其他文件，--verbose 在标准错误上显示所用的数据库）：\n"
    "  taxpayer                显示纳税人信息\n"
    "  taxpayer set --nsrsbh X --nsrmc Y --type CODE\n"
    "                          录入纳税人信息\n"
    "  statements              列出纳税人财务报表类型的报表及其代码\n"
    "  convert --period YYYY-MM|YYYYQn --statement CODE=FILE:SHEET...\n"
    "          [--out DIR] [--report-date YYYY-MM-DD] [--no-match] [--save-templates]\n"
    "          [--force] [--strict]\n"
    "                          核对并转换为XML文件\n"
    "  check   （convert 的选项，--save-templates 和 --force 除外）\n"
    "                          只核对，不写文件\n"
    "\n"
    "  vennara-cli help COMMAND 或 vennara-cli COMMAND --help   一个命令的说明和示例\n"
    "  vennara-cli --help | -h | help                           本说明\n"
    "  vennara-cli --version                                    版本\n";

namespace {

struct TPage {
    const char* Command;
    const char* Text;
};

const TPage Pages[] = {
    {"sheets",
     "用法：vennara-cli sheets FILE\n"
     "\n"
     "按工作簿中的顺序列出 FILE（.xls 或 .xlsx）的工作表名，每行一个。\n"
     "读不了的文件：错误信息在标准错误上，退出码 1。\n"
     "\n"
     "示例：\n"
     "  vennara-cli sheets 报表.xls\n"},
    {"cells",
     "用法：vennara-cli cells FILE SHEET\n"
     "\n"
     "列出工作表 SHEET 的每个单元格，每行“单元格<TAB>类型<TAB>内容”，先行后列；\n"
     "日期单元格和没有计算结果的公式另有第四栏 date 或 uncached。\n"
     "类型：number、text、bool、error、empty。内容中的 \\、TAB 和换行写作 \\\\、\\t、\\r、\\n。\n"
     "\n"
     "示例：\n"
     "  vennara-cli cells 报表.xls 利润表\n"},
    {"stat",
     "用法：vennara-cli stat FILE\n"
     "\n"
     "全部工作表非空单元格的个数和数值之和：cells=N sum=S。\n"
     "\n"
     "示例：\n"
     "  vennara-cli stat 报表.xlsx\n"},
    {"taxpayer",
     "用法：vennara-cli [--db PATH] taxpayer\n"
     "      vennara-cli [--db PATH] taxpayer set --nsrsbh X --nsrmc Y --type CODE\n"
     "\n"
     "不带参数时显示纳税人信息（nsrsbh、nsrmc、cwbblx_dm、cwbblx 各一行）；set 录入或替换它。\n"
     "\n"
     "  --nsrsbh X     纳税人识别号：15、17、18或20位字母和数字。首尾空白去掉，全角转为半角，\n"
     "                 字母转为大写后保存。18位的号码按统一社会信用代码和身份证号码核对校验码，\n"
     "                 都不符时在标准错误上警告，仍然保存。\n"
     "  --nsrmc Y      纳税人名称\n"
     "  --type CODE    财务报表类型：1 小企业会计准则，2 企业会计准则（一般企业）\n"
     "\n"
     "退出码：0 已保存；1 没有保存（原因在标准错误上）；2 用法错误。\n"
     "\n"
     "示例：\n"
     "  vennara-cli taxpayer set --nsrsbh 91320500MA1XXXXX0J --nsrmc 某公司 --type 1\n"},
    {"statements",
     "用法：vennara-cli [--db PATH] statements\n"
     "\n"
     "列出纳税人财务报表类型中的报表，每行“代码<TAB>名称”；代码用于 convert 的 --statement。\n"
     "\n"
     "示例：\n"
     "  vennara-cli statements\n"},
    {"convert",
     "用法：vennara-cli [--db PATH] convert --period YYYY-MM|YYYYQn --statement CODE=FILE:SHEET...\n"
     "          [--out DIR] [--report-date YYYY-MM-DD] [--no-match] [--save-templates]\n"
     "          [--force] [--strict]\n"
     "\n"
     "把各报表所选的工作表转换为一个XML文件，写入前先核对。写出的文件名打印在标准输出上，\n"
     "提示、警告和错误打印在标准错误上。\n"
     "\n"
     "  --period YYYY-MM|YYYYQn       所属期：月（2024-12）或季度（2024Q4）\n"
     "  --statement CODE=FILE:SHEET   报表 CODE 取自工作簿 FILE 的工作表 SHEET；每张报表一个，\n"
     "                                CODE 见 statements\n"
     "  --out DIR                     XML文件写入的文件夹，默认为数据库旁的 XML 文件夹\n"
     "  --report-date YYYY-MM-DD      报送日期，默认今天；也是文件名的一部分\n"
     "  --no-match                    不按项目名称查找行，用已保存的或默认的对应关系\n"
     "  --save-templates              保存这次的对应关系，下次转换沿用\n"
     "  --force                       核对有错误时仍然写入\n"
     "  --strict                      核对有警告时也不写入\n"
     "\n"
     "退出码：0 已写入；1 失败或按核对结果没有写入；2 用法错误。\n"
     "\n"
     "示例：\n"
     "  vennara-cli convert --period 2024-12 \\\n"
     "      --statement 101=报表.xls:资产负债表 --statement 102=报表.xls:利润表\n"},
    {"check",
     "用法：vennara-cli [--db PATH] check --period YYYY-MM|YYYYQn --statement CODE=FILE:SHEET...\n"
     "          [--out DIR] [--report-date YYYY-MM-DD] [--no-match] [--strict]\n"
     "\n"
     "做 convert 写入前的核对，把每条警告和错误打印在标准输出上，不写文件。\n"
     "选项同 convert。\n"
     "\n"
     "退出码：0 没有错误；1 有错误（加 --strict 时有警告也是 1）或失败；2 用法错误。\n"
     "\n"
     "示例：\n"
     "  vennara-cli check --period 2024Q4 --statement 101=报表.xlsx:资产负债表\n"},
};

}  // namespace

const char* CommandHelp(std::string_view command)
{
    for (const TPage& page : Pages)
        if (command == page.Command)
            return page.Text;
    return nullptr;
}

std::string UsageHint(std::string_view command)
{
    if (command.empty())
        return "请运行 vennara-cli --help 查看用法。";
    return "请运行 vennara-cli " + std::string(command) + " --help 查看用法。";
}
