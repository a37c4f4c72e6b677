#include "convert.h"

#include "util/columns.h"
#include "util/dates.h"
#include "util/numtext.h"
#include "util/paths.h"
#include "util/textfile.h"
#include "wizard/filing.h"
#include "wizard/fill.h"
#include "wizard/items.h"
#include "wizard/taxpayer.h"
#include "xls/XLSSheetData.h"
#include "xls/XLSSheetView.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <filesystem>

namespace {

// The caption of the half's column-th amount column ("期末余额").
std::string AmountCaption(const TStatementShape& shape, bool right, int column)
{
    for (int n = 1; n <= TemplateColumns; ++n)
        if (shape.Values[n - 1] && shape.RightHalf(n) == right && column-- == 0)
            return shape.Captions[n - 1];
    return "金额";
}

std::string WithoutDashes(std::string date)
{
    ReplaceAll(date, "-", "");
    return date;
}

}  // namespace

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty())
        return;
    std::size_t at = text.find(from);
    if (at == std::string::npos)
        return;
    std::string result;
    result.reserve(text.size());
    std::size_t done = 0;
    for (; at != std::string::npos; at = text.find(from, done)) {
        result.append(text, done, at - done);
        result += to;
        done = at + from.size();
    }
    result.append(text, done, std::string::npos);
    text = std::move(result);
}

void TConvert::ClearConvert()
{
    CWBB = TCWBB();
    Report = TCheckReport();
}

std::string TConvert::PrepareConvert(const std::string& folder, std::chrono::year_month_day today)
{
    try {
        ClearConvert();
        CWBB.cwbblx_dm = Buffer.GetCwbblxDm();
        CWBB.cwbblx = Buffer.GetCwbblx();
        CWBB.nsrsbh = Buffer.GetNsrsbh();
        CWBB.nsrmc = Buffer.GetNsrmc();
        CWBB.StartDate = Filing.Period.StartDate;
        CWBB.EndDate = Filing.Period.EndDate;
        CWBB.ReportDate = FormatDate(today);
        CWBB.Xml = Buffer.GetCwbblxXml(CWBB.cwbblx_dm);
        CWBB.FilledXml = CWBB.Xml;
        if (CWBB.Xml.empty())
            throw std::runtime_error("财务报表类型“" + CWBB.cwbblx + "”（" + CWBB.cwbblx_dm + "）没有XML模板，无法转换。");
        if (std::string check = CheckNsrsbhForFileName(CWBB.nsrsbh); check != "ok")
            throw std::runtime_error(check);

        for (const TSelCWBB& choice : Filing.Statements) {
            if (choice.cwbb_dm == "0")
                continue;
            TConvertCWBB& statement = CWBB.List.emplace_back();
            statement.cwbb_dm = choice.cwbb_dm;
            statement.cwbb = choice.cwbb;
            statement.FileName = choice.FileName;
            statement.SheetName = choice.SheetName;
            if (!choice.SheetName.empty()) {
                statement.Xml = Buffer.GetCwbbXml(choice.cwbb_dm);
                statement.FilledXml = statement.Xml;
            }
        }

        // A folder that cannot be made shows when the file is written.
        std::error_code ignored;
        std::filesystem::create_directories(Utf8Path(folder), ignored);
        OutFile = WithTrailingSeparator(folder) + CWBB.nsrsbh + "_" + WithoutDashes(CWBB.StartDate) + "_" +
                  WithoutDashes(CWBB.EndDate) + "_" + WithoutDashes(CWBB.ReportDate) + ".xml";
        return "ok";
    } catch (const std::exception& e) {
        return std::string("准备转换财务报表出现错误。\r\n") + e.what();
    }
}

std::string TConvert::FillStatement(TConvertCWBB& statement)
{
    const TXLSWorksheet* sheet = nullptr;
    try {
        XLS.SetFilename(statement.FileName);
        XLS.Read();
        sheet = XLS.SheetByName(statement.SheetName);
    } catch (const std::exception& e) {
        return std::string("无法读取工作簿“") + statement.FileName + "”：" + e.what();
    }
    if (!sheet)
        return "工作簿“" + statement.FileName + "”中没有工作表“" + statement.SheetName + "”";

    const TMemData& table = Buffer.GetNsrMb(statement.cwbb_dm);
    if (table.RecordCount() == 0)
        return "没有行列对应模板";
    const int xhField = table.FieldIndex("xh");
    const int columnRow = ColumnRowOf(table);
    if (columnRow < 0)
        return "行列对应模板没有列对应行";

    std::array<int, 30> kzFields{};
    for (int n = 1; n <= TemplateColumns; ++n) {
        ColumnLetters[n - 1] = ValueToString(table.ValueAt(columnRow, table.FieldIndex(NumberedField("sj", n))));
        kzFields[n - 1] = table.FieldIndex(NumberedField("kz", n));
    }

    // Each value cell read as an amount; the right half of a balance sheet reads its own row.
    const TStatementShape shape = ShapeOf(Buffer, statement.cwbb_dm);
    const std::vector<TStatementItem> items = StatementItems(Buffer, statement.cwbb_dm);
    std::map<std::pair<std::int64_t, bool>, const TStatementItem*> itemOf;
    for (const TStatementItem& item : items)
        itemOf.emplace(std::pair{item.xh, item.Right}, &item);
    const std::unordered_set<std::uint64_t> numbers = NumberPlaceholders(statement.Xml);
    TStatementAmounts amounts;
    TPlaceholderValues values = HeaderValues();
    for (int row = 0; row < table.RecordCount(); ++row) {
        const std::int64_t xh = ValueToInteger(table.ValueAt(row, xhField));
        if (xh == 0)
            continue;
        for (int n = 1; n <= TemplateColumns; ++n) {
            if (CellCodeOf(ValueToString(table.ValueAt(row, kzFields[n - 1]))) != TCellCode::Value)
                continue;
            const TCellPos at = MappedCell(table, row, n, shape);
            const auto item = itemOf.find({xh, shape.RightHalf(n)});
            const TStatementItem* owner = item == itemOf.end() ? nullptr : item->second;
            if (!at.Found()) {
                values.SetCell(xh, n, "", "");
                if (owner)
                    amounts[owner->Line].push_back(std::nullopt);
                continue;
            }
            const TAmountCell cell = ReadAmountCell(sheet->GetCellValue(at.Col, at.Row - 1), sheet->CellKind(at.Col, at.Row - 1),
                                                    owner ? owner->Decimals : TDBBuffer::DefaultDecimals, XLS.Date1904());
            values.SetCell(xh, n, cell.Value, cell.Number);
            if (!numbers.contains(CellKey(xh, n)))
                continue;
            const std::string line = owner ? owner->Line : std::to_string(xh);
            const std::string name = owner ? owner->Name : std::string();
            if (cell.Problem)
                Report.Findings.push_back({TSeverity::Problem, statement.cwbb, line, name, CellName(at.Col, at.Row), *cell.Problem});
            else if (cell.Warning)
                Report.Findings.push_back({TSeverity::Warning, statement.cwbb, line, name, CellName(at.Col, at.Row), *cell.Warning});
            if (owner)
                amounts[owner->Line].push_back(cell.Problem ? std::nullopt
                                                            : std::optional(std::strtod(cell.Number.c_str(), nullptr)));
        }
    }
    statement.FilledXml = FillPlaceholders(statement.FilledXml, values);
    CheckStatement(statement, shape, *sheet, items, amounts);
    return {};
}

void TConvert::CheckStatement(const TConvertCWBB& statement, const TStatementShape& shape,
                              const TXLSWorksheet& sheet, const std::vector<TStatementItem>& items,
                              const TStatementAmounts& amounts)
{
    for (TFinding& finding : UnmatchedFindings(statement.cwbb, statement.SheetName, items))
        Report.Findings.push_back(std::move(finding));
    for (const TRuleBreak& broken : CheckRules(Buffer.RulesOf(statement.cwbb_dm), amounts)) {
        const auto item = std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.Line == broken.Line; });
        const std::string caption = item == items.end() ? std::string() : AmountCaption(shape, item->Right, broken.Column);
        Report.Findings.push_back({TSeverity::Warning, statement.cwbb, broken.Line,
                                   item == items.end() ? broken.Name : item->Name, "",
                                   caption + "为" + FormatGeneral(broken.Actual) + "，按" + broken.Name + "的算法应为" +
                                       FormatGeneral(broken.Expected)});
    }

    // The header is what stands above the first item found.
    int firstRow = 0;
    for (const TStatementItem& item : items)
        if (const int row = RowNumber(item.Row); row > 0 && (firstRow == 0 || row < firstRow))
            firstRow = row;
    const TXLSSheetView view(XLS.SheetList());
    std::chrono::year_month_day start{};
    std::chrono::year_month_day end{};
    if (ParseDate(CWBB.StartDate, start) && ParseDate(CWBB.EndDate, end)) {
        std::vector<std::string> warnings =
            HeaderWarnings(view, sheet.Index(), firstRow > 0 ? firstRow - 1 : 8, start, end);
        std::sort(warnings.begin(), warnings.end());
        warnings.erase(std::unique(warnings.begin(), warnings.end()), warnings.end());
        for (std::string& warning : warnings)
            Report.Findings.push_back({TSeverity::Warning, statement.cwbb, "", "", "", std::move(warning)});
    }
}

std::string TConvert::FillTemplates()
{
    try {
        for (TConvertCWBB& statement : CWBB.List) {
            if (statement.FilledXml.empty())
                continue;
            statement.Skipped = FillStatement(statement);
            if (!statement.Skipped.empty())
                statement.FilledXml.clear();
        }
        TPlaceholderValues values = HeaderValues();
        for (const TConvertCWBB& statement : CWBB.List)
            values.SetNamed("[" + statement.cwbb_dm + "]",
                            statement.FilledXml.empty() ? std::string() : statement.FilledXml + "\r\n");
        CWBB.FilledXml = FillPlaceholders(CWBB.FilledXml, values);
        return "ok";
    } catch (const std::exception& e) {
        return std::string("转换财务报表出现错误。\r\n") + e.what();
    }
}

std::string TConvert::WriteFile()
{
    const std::string saved = SaveTextToFile(OutFile, CWBB.FilledXml, true);
    return saved == "ok" ? saved : "保存财务报表XML文件错误。\r\n" + saved;
}

TPlaceholderValues TConvert::HeaderValues() const
{
    TPlaceholderValues values;
    values.SetNamed("[nsrsbh]", XmlEscape(Buffer.GetNsrsbh()));
    values.SetNamed("[nsrmc]", XmlEscape(Buffer.GetNsrmc()));
    values.SetNamed("[ssqr]", XmlEscape(CWBB.StartDate));
    values.SetNamed("[sszr]", XmlEscape(CWBB.EndDate));
    values.SetNamed("[bsrq]", XmlEscape(CWBB.ReportDate));
    return values;
}

std::string TConvert::Prepare(const std::string& folder, std::chrono::year_month_day today)
{
    std::string result = PrepareConvert(folder, today);
    return result == "ok" ? FillTemplates() : result;
}

std::string TConvert::Convert(const std::string& folder, std::chrono::year_month_day today)
{
    std::string result = Prepare(folder, today);
    return result == "ok" ? WriteFile() : result;
}

std::string TConvert::CompletionMessage() const
{
    std::string message = "财务报表转换完成。\r\nXML文件：" + OutFile;
    bool first = true;
    for (const TConvertCWBB& statement : CWBB.List) {
        if (statement.Skipped.empty())
            continue;
        if (first)
            message += "\r\n\r\n以下财务报表未能转换，没有写入XML文件：";
        first = false;
        message += "\r\n" + statement.cwbb + "（" + statement.cwbb_dm + "）：" + statement.Skipped + "。";
    }
    return message;
}
