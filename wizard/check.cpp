/*
 * Checks a conversion before its file is written and words what it finds for the user.
 * ReadAmountCell sorts each mapped cell into a number or a problem, and PreviewAmount applies it
 * to the cell a template row maps to. HeaderWarnings scans the sheet's top rows for a unit other
 * than 元 and for periods outside the filing period, and UnmatchedFindings turns items without a
 * row into findings. CheckQuestion joins a report's findings, each worded by FindingText, into the
 * yes-or-no question shown before writing.
 */
#include "check.h"

#include "util/amount.h"
#include "util/columns.h"
#include "util/dates.h"
#include "util/labeltext.h"
#include "wizard/messagelist.h"

#include <algorithm>
#include <regex>

// Only the severity is looked at; an empty report has neither problems nor warnings.
bool TCheckReport::HasProblems() const
{
    return std::any_of(Findings.begin(), Findings.end(), [](const TFinding& f) { return f.Severity == TSeverity::Problem; });
}

bool TCheckReport::HasWarnings() const
{
    return std::any_of(Findings.begin(), Findings.end(), [](const TFinding& f) { return f.Severity == TSeverity::Warning; });
}

std::string FindingText(const TFinding& finding)
{
    // The item name is added only together with the line, so a finding for the whole statement
    // reads "资产负债表：…" or, with a cell, "资产负债表 C12：…".
    std::string text = finding.cwbb;
    if (!finding.Line.empty())
        text += " 第" + finding.Line + "行 " + finding.Item;
    if (!finding.Cell.empty())
        text += " " + finding.Cell;
    return text + "：" + finding.Message;
}

std::string CheckQuestion(const TCheckReport& report)
{
    const bool problems = report.HasProblems();
    // A single problem switches both the opening and the closing wording to the stricter one,
    // however many warnings the report also holds.
    std::string question = problems ? "转换前检查发现以下错误，按现在的数据写入的XML文件将不正确："
                                    : "转换前检查发现以下需要核对的地方：";
    std::vector<std::string> lines;
    for (const TFinding& finding : report.Findings)
        lines.push_back((finding.Severity == TSeverity::Problem ? "错误：" : "警告：") + FindingText(finding));
    // The 15 and the counter word 项 go to MessageList, which shapes the list of findings.
    question += MessageList(lines, 15, "", "项");
    return question + (problems ? "\r\n点击“是”，仍然写入XML文件。\r\n点击“否”，不写入，返回修改。"
                                : "\r\n点击“是”，写入XML文件。\r\n点击“否”，不写入，返回修改。");
}

std::string CellName(int col, int row)
{
    // The row is written as given, so callers pass it one-based while the column is zero-based.
    return ColumnLetters(col) + std::to_string(row);
}

namespace {

// The texts the reader gives for error values.
bool IsErrorText(const std::string& text)
{
    // Matching is exact and case-sensitive, so only the reader's own spellings count.
    for (const char* error : {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A", "#GETTING_DATA"})
        if (text == error)
            return true;
    return false;
}

// "2024-12-31" for the workbook's day number 45657 (util/dates.h), and
// "1900-02-29", as Excel shows it, for day 60 of the 1900 system; "" outside
// years 1900 (1904) to 9999.
std::string DateText(double serial, bool date1904)
{
    // The negated form also rejects NaN, since every comparison with NaN is false; the bounds keep
    // the year between 1900 (1904) and 9999.
    if (!(serial >= (date1904 ? 0 : 1) && serial < (date1904 ? 2957004 : 2958466)))
        return {};
    // The fraction, the time of day, is dropped, so 45657.75 still names 2024-12-31.
    const int day = static_cast<int>(serial);
    // The 1900 system counts a 29 February 1900 the calendar lacks, so day 60 is named here rather
    // than converted.
    if (!date1904 && day == 60)
        return "1900-02-29";
    return FormatDate(*WorkbookDateOf(day, date1904));
}

}  // namespace

TAmountCell ReadAmountCell(const TCellValue& value, TCellKind kind, int decimals, bool date1904)
{
    TAmountCell cell;
    // Value is always filled, whatever the cell turns out to be, so Shown has the cell as it
    // stands to fall back on.
    cell.Value = CellValueText(value);
    // An uncached formula is a problem whatever value the reader returns for it, so this is tested
    // before the value's type.
    if (kind == TCellKind::UncachedFormula) {
        cell.Number = cell.Value;
        cell.Display = "（公式未计算）";
        cell.Problem = "单元格是没有计算结果的公式，请在Excel中打开、重新计算并保存后再转换";
        return cell;
    }
    if (kind == TCellKind::Date) {
        cell.Number = cell.Value;
        // A date cell whose value is not a number keeps Display empty and gets the shorter
        // message.
        if (const auto* serial = std::get_if<double>(&value))
            cell.Display = DateText(*serial, date1904);
        cell.Problem = cell.Display.empty() ? "单元格是日期，不是金额" : "单元格是日期“" + cell.Display + "”，不是金额";
        return cell;
    }
    if (const auto* number = std::get_if<double>(&value)) {
        const TRoundedAmount rounded = RoundAmount(*number, decimals);
        cell.Number = rounded.Text;
        // Only numeric cells warn when decimals are cut; decimals is written out, e.g. "超过3位",
        // except for two, which reads "两".
        if (rounded.Cut)
            cell.Warning = "金额" + cell.Value + "的小数超过" + (decimals == 2 ? std::string("两") : std::to_string(decimals)) +
                           "位，按" + rounded.Text + "写入";
        return cell;
    }
    // Null and empty cells leave Number empty, which the file takes as 0, with no problem or
    // warning.
    if (std::holds_alternative<TCellNull>(value) || std::holds_alternative<TCellEmpty>(value))
        return cell;
    cell.Number = cell.Value;
    if (std::holds_alternative<bool>(value)) {
        cell.Problem = "单元格是逻辑值“" + cell.Value + "”，不是金额";
    } else if (IsErrorText(cell.Value)) {
        cell.Problem = "单元格是错误值“" + cell.Value + "”，不是金额";
    } else if (const auto amount = ParseAmountText(cell.Value)) {
        cell.Number = RoundAmount(*amount, decimals).Text;
    } else if (FoldLabel(cell.Value).empty()) {
        cell.Number.clear();  // only blanks: an empty cell
    } else {
        cell.Problem = "单元格是文字“" + cell.Value + "”，不是金额";
    }
    return cell;
}

std::string TAmountCell::Shown() const
{
    // E.g. a date cell shows "2024-12-31" rather than its day number; a problem without a Display,
    // or a cell with no Number, shows Value.
    if (Problem && !Display.empty())
        return Display;
    return Problem || Number.empty() ? Value : Number;
}

std::optional<TAmountCell> PreviewAmount(const TMemData& table, int row, int n, const TStatementShape& shape,
                                         const TXLSWorksheet& sheet, int decimals, bool date1904)
{
    // MappedCell gives a one-based row, hence the minus one for the sheet's zero-based rows.
    const TCellPos at = MappedCell(table, row, n, shape);
    if (!at.Found())
        return std::nullopt;
    return ReadAmountCell(sheet.GetCellValue(at.Col, at.Row - 1), sheet.CellKind(at.Col, at.Row - 1), decimals,
                          date1904);
}

namespace {

using namespace std::chrono;

// First and Last bound the period inclusively; Text is the matched header text quoted in the
// warning.
struct TPeriod {
    year_month_day First;
    year_month_day Last;
    std::string Text;
};

year_month_day LastDay(year y, month m)
{
    // E.g. 2024 and February give 2024-02-29.
    return year_month_day(year_month_day_last(y, month_day_last(m)));
}

// The dates and periods a header text names: "2024年12月31日", "2024-12-31",
// "2024年12月", "2024年第4季度", "2024年度".
std::vector<TPeriod> PeriodsIn(const std::string& text)
{
    static const std::regex pattern(
        // UTF-8 bytes: alternatives rather than classes or "?" on a Chinese character.
        "(\\d{4})(?:年(\\d{1,2})月(?:(\\d{1,2})日)?|[-/.](\\d{1,2})[-/.](\\d{1,2})|"
        "年(?:第)?(1|2|3|4|一|二|三|四)(?:季度|季)|年度)");
    std::vector<TPeriod> periods;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
        const std::smatch& m = *it;
        const year y{std::stoi(m[1])};
        const auto number = [&](int i) { return static_cast<unsigned>(std::stoi(m[i])); };
        // Starts as the whole year, which is what a bare "2024年度" match keeps, since it fills none
        // of groups 2 to 6.
        TPeriod period{y / January / 1, y / December / 31, m[0]};
        if (m[2].matched && m[3].matched) {
            period.First = period.Last = y / month{number(2)} / day{number(3)};
        } else if (m[2].matched) {
            // The month is checked before LastDay, which needs a valid month; an impossible day is
            // caught by the ok() test below instead.
            if (!month{number(2)}.ok())
                continue;
            period.First = y / month{number(2)} / 1;
            period.Last = LastDay(y, month{number(2)});
        } else if (m[4].matched) {
            period.First = period.Last = y / month{number(4)} / day{number(5)};
        } else if (m[6].matched) {
            const std::string q = m[6];
            // E.g. "2024年第4季度": quarter 4 gives 2024-10-01 to 2024-12-31.
            const unsigned quarter = q == "一" ? 1 : q == "二" ? 2 : q == "三" ? 3 : q == "四" ? 4 : number(6);
            period.First = y / month{quarter * 3 - 2} / 1;
            period.Last = LastDay(y, month{quarter * 3});
        }
        if (period.First.ok() && period.Last.ok())
            periods.push_back(period);
    }
    return periods;
}

}  // namespace

std::vector<std::string> HeaderWarnings(const TSheetView& view, int sheet, int lastRow, year_month_day start,
                                        year_month_day end)
{
    std::vector<std::string> warnings;
    // Rows 0 to rows-1 are the header's rows 1 to lastRow; a sheet shorter than lastRow stops at
    // its end.
    const int rows = std::min(lastRow, view.RowCount(sheet));
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < view.ColCount(sheet); ++col) {
            const std::string text = FoldLabel(view.CellText(sheet, col, row));
            if (text.find("单位") != std::string::npos)
                for (const char* unit : {"百万元", "万元", "千元"})
                    if (text.find(unit) != std::string::npos) {
                        warnings.push_back("表头注明金额单位为“" + std::string(unit) + "”，导入文件的金额以元为单位");
                        break;
                    }
            for (const TPeriod& period : PeriodsIn(text))
                if (sys_days(period.Last) < sys_days(start) || sys_days(period.First) > sys_days(end))
                    warnings.push_back("表头的“" + period.Text + "”不在所属期内");
        }
    return warnings;
}

std::vector<TFinding> UnmatchedFindings(const std::string& cwbb, const std::string& sheet,
                                        const std::vector<TStatementItem>& items)
{
    std::vector<TFinding> findings;
    const auto missing = std::count_if(items.begin(), items.end(), [](const TStatementItem& i) { return i.Row.empty(); });
    if (missing == 0)
        return findings;
    // More than half missing is a problem: with 10 items, 6 missing gives 12 > 10, one problem and
    // no item warnings, while 5 missing gives 10, five warnings.
    if (2 * static_cast<std::size_t>(missing) > items.size()) {
        findings.push_back({TSeverity::Problem, cwbb, "", "", "",
                            "工作表“" + sheet + "”看起来不是" + cwbb + "：" + std::to_string(items.size()) + "项中" +
                                std::to_string(missing) + "项未找到"});
        return findings;
    }
    for (const TStatementItem& item : items)
        if (item.Row.empty())
            findings.push_back({TSeverity::Warning, cwbb, item.Line, item.Name, "", "未找到对应的工作表行，按0写入"});
    return findings;
}
