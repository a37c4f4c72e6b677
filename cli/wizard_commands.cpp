// Each command reads its arguments first, so that bad usage is told before
// the database is opened; then it opens the database, loads what start-up
// loads and runs the wizard's steps in their order with the answers taken
// from the command line. Messages are the application's own texts; a usage
// message names the option or argument that is wrong.
#include "cli/wizard_commands.h"

#include "db/dbbuffer.h"
#include "util/dates.h"
#include "wizard/convert.h"
#include "wizard/filing.h"
#include "wizard/items.h"
#include "wizard/mapping.h"
#include "wizard/period.h"
#include "wizard/selectstep.h"
#include "wizard/taxpayer.h"

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <stdexcept>

namespace {

// A failure to report with exit code 1, or bad usage with exit code 2.
struct TCliFailure : std::runtime_error {
    int Code;
    TCliFailure(const std::string& message, int code = 1) : std::runtime_error(message), Code(code) {}
};

void Check(const std::string& result)
{
    if (result != "ok")
        throw TCliFailure(result);
}

// Bad usage by an argument that has no place where it stands.
TCliFailure Unexpected(const std::string& arg)
{
    return TCliFailure(arg.starts_with("-") ? "未知的选项“" + arg + "”。" : "多余的参数“" + arg + "”。", 2);
}

// Options "--name value" and flags "--name"; everything must be known. A
// valued option followed by another known option has no value: the other
// option is not taken for it.
struct TOptions {
    std::multimap<std::string, std::string> Values;
    std::vector<std::string> Flags;

    bool Has(const std::string& flag) const { return std::find(Flags.begin(), Flags.end(), flag) != Flags.end(); }
    std::string Get(const std::string& name, const std::string& fallback = {}) const
    {
        auto it = Values.find(name);
        return it == Values.end() ? fallback : it->second;
    }
    std::string Required(const std::string& name) const
    {
        auto it = Values.find(name);
        if (it == Values.end())
            throw TCliFailure("缺少选项 " + name + "。", 2);
        return it->second;
    }
};

TOptions ParseOptions(const std::vector<std::string>& args, std::size_t first, const std::vector<std::string>& valued,
                      const std::vector<std::string>& flags)
{
    const auto isValued = [&](const std::string& arg) {
        return std::find(valued.begin(), valued.end(), arg) != valued.end();
    };
    const auto isFlag = [&](const std::string& arg) { return std::find(flags.begin(), flags.end(), arg) != flags.end(); };
    TOptions options;
    for (std::size_t i = first; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (isValued(arg)) {
            if (i + 1 == args.size() || isValued(args[i + 1]) || isFlag(args[i + 1]))
                throw TCliFailure("选项 " + arg + " 缺少值。", 2);
            options.Values.emplace(arg, args[++i]);
        } else if (isFlag(arg)) {
            options.Flags.push_back(arg);
        } else {
            throw Unexpected(arg);
        }
    }
    return options;
}

// The database opened and loaded as at start-up.
struct TSession {
    TDBConnect Connect;
    TDBBuffer Buffer{&Connect};

    explicit TSession(const std::string& path)
    {
        Check(Connect.OpenDatabase(path));
        Check(Buffer.LoadCwbblx());
        Check(Buffer.LoadNsrxx());
    }

    void LoadTaxpayerData()
    {
        if (Buffer.NsrxxData.RecordCount() == 0)
            throw TCliFailure("没有纳税人信息，请先用 taxpayer set 录入。");
        Check(Buffer.LoadCwbbAll());
    }
};

int Run(const TCliContext& context, const std::function<void()>& body)
{
    try {
        body();
        return 0;
    } catch (const TCliFailure& failure) {
        if (*failure.what())  // a check's findings have been printed already
            context.Err << failure.what() << '\n';
        return failure.Code;
    } catch (const std::exception& e) {
        context.Err << e.what() << '\n';
        return 1;
    }
}

struct TPeriodText {
    TPeriodKind Kind = TPeriodKind::Monthly;
    std::string Year;
    std::string Number;
};

// "YYYY-MM" monthly or "YYYYQn" quarterly; whether the year and the number
// are a period the wizard's own check tells.
TPeriodText SplitPeriod(const std::string& text)
{
    TPeriodText period;
    if (text.size() == 7 && text[4] == '-') {
        period.Year = text.substr(0, 4);
        period.Number = text.substr(5);
        if (period.Number.size() == 2 && period.Number[0] == '0')
            period.Number.erase(0, 1);
    } else if (text.size() == 6 && (text[4] == 'Q' || text[4] == 'q')) {
        period.Kind = TPeriodKind::Quarterly;
        period.Year = text.substr(0, 4);
        period.Number = text.substr(5);
    } else {
        throw TCliFailure("--period 应为 YYYY-MM（月）或 YYYYQn（季度），现在是“" + text + "”。", 2);
    }
    return period;
}

void ChoosePeriod(const std::string& text, TSelSKSSQ& chosen)
{
    const TPeriodText period = SplitPeriod(text);
    Check(CheckPeriod(period.Kind, period.Year, period.Number));
    Check(SavePeriod(period.Kind, period.Year, period.Number, chosen));
}

struct TStatementText {
    std::string Code;
    std::string File;
    std::string Sheet;
};

// CODE=FILE:SHEET; the sheet follows the last colon, as sheet names cannot hold one.
TStatementText SplitStatement(const std::string& text)
{
    const std::size_t equals = text.find('=');
    const std::size_t colon = text.rfind(':');
    if (equals == std::string::npos || colon == std::string::npos || colon < equals)
        throw TCliFailure("--statement 应为 CODE=FILE:SHEET，现在是“" + text + "”。", 2);
    return {text.substr(0, equals), text.substr(equals + 1, colon - equals - 1), text.substr(colon + 1)};
}

void ChooseStatement(TSelectStep& step, const std::string& text)
{
    const auto [code, file, sheet] = SplitStatement(text);
    const int row = step.IndexOfRow(code);
    if (row == 0)
        throw TCliFailure("纳税人的财务报表类型中没有财务报表“" + code + "”。");
    const std::string chosen = step.ChooseFile(row, file);
    if (chosen != "ok" && chosen != "same")
        throw TCliFailure(chosen);
    const std::vector<std::string>& sheets = step.Sheets[row];
    if (sheet.empty() || std::find(sheets.begin(), sheets.end(), sheet) == sheets.end())
        throw TCliFailure("工作簿“" + file + "”中没有工作表“" + sheet + "”。");
    step.PickSheet(row, sheet);
}

// "1（小企业会计准则）、2（……）": the statement types as --type takes them.
std::string TypeChoices(const TMemData& types)
{
    std::string choices;
    for (int row = 0; row < types.RecordCount(); ++row)
        choices += (row ? "、" : "") + ValueToString(types.ValueAt(row, types.FieldIndex("cwbblx_dm"))) + "（" +
                   ValueToString(types.ValueAt(row, types.FieldIndex("cwbblx"))) + "）";
    return choices;
}

}  // namespace

int TaxpayerCommand(const TCliContext& context, const std::vector<std::string>& args)
{
    return Run(context, [&] {
        if (args.empty()) {
            TSession session(context.DatabasePath);
            TDBBuffer& buffer = session.Buffer;
            context.Out << "nsrsbh=" << buffer.GetNsrsbh() << "\nnsrmc=" << buffer.GetNsrmc()
                        << "\ncwbblx_dm=" << buffer.GetCwbblxDm() << "\ncwbblx=" << buffer.GetCwbblx() << '\n';
            return;
        }
        if (args[0] != "set")
            throw args[0].starts_with("-") ? Unexpected(args[0])
                                           : TCliFailure("taxpayer 后只能是 set，现在是“" + args[0] + "”。", 2);
        TOptions options = ParseOptions(args, 1, {"--nsrsbh", "--nsrmc", "--type"}, {});
        const std::string nsrsbh = options.Get("--nsrsbh");
        const std::string nsrmc = options.Get("--nsrmc");
        const std::string type = options.Get("--type");
        Check(CheckNsrxxInput(nsrsbh, nsrmc, type));
        TSession session(context.DatabasePath);
        TDBBuffer& buffer = session.Buffer;
        if (!buffer.CwbblxData.Locate("cwbblx_dm", type))
            throw TCliFailure("没有财务报表类型“" + type + "”，--type 可以是" + TypeChoices(buffer.CwbblxData) + "。");
        // A number that fits neither code is saved all the same: the user may know better.
        const TNsrsbhCheck number = CheckNsrsbh(nsrsbh);
        if (!number.Warning.empty())
            context.Err << "警告：" << number.Warning << '\n';
        Check(buffer.SaveNsrxx(number.Normalized, nsrmc, buffer.CwbblxData.AsString("cwbblx"), type));
    });
}

int StatementsCommand(const TCliContext& context, const std::vector<std::string>& args)
{
    return Run(context, [&] {
        if (!args.empty())
            throw Unexpected(args[0]);
        TSession session(context.DatabasePath);
        session.LoadTaxpayerData();
        const TMemData& statements = session.Buffer.CwbbData;
        for (int row = 0; row < statements.RecordCount(); ++row)
            context.Out << ValueToString(statements.ValueAt(row, statements.FieldIndex("cwbb_dm"))) << '\t'
                        << ValueToString(statements.ValueAt(row, statements.FieldIndex("cwbb"))) << '\n';
    });
}

namespace {

// A conversion up to the point of writing: the period, the statements, the
// matching (unless --no-match), the saved templates (--save-templates) and
// the filled file with its check. Notes go to Err as they arise. The options
// are read, and their forms checked, before the database is opened.
struct TConversion {
    std::chrono::year_month_day ReportDate = Today();  // before Options, which may set it
    TOptions Options;
    TSession Session;
    TFiling Filing;
    TConvert Convert;

    TConversion(const TCliContext& context, const std::vector<std::string>& args, std::vector<std::string> flags)
        : Options(ReadOptions(args, flags, ReportDate)), Session(context.DatabasePath), Convert(Session.Buffer, Filing)
    {
        const std::string period = Options.Required("--period");
        Session.LoadTaxpayerData();
        TDBBuffer& buffer = Session.Buffer;
        ChoosePeriod(period, Filing.Period);
        TSelectStep step;
        step.BuildRows(buffer.CwbbData);
        auto [first, last] = Options.Values.equal_range("--statement");
        for (auto it = first; it != last; ++it)
            ChooseStatement(step, it->second);
        if (Options.Has("--no-match")) {
            Check(step.CheckRows());
            Filing.Statements = step.Rows;
            Check(buffer.LoadSelCwbb(Filing.ChosenCodes()));
        } else {
            TStepOutcome outcome = step.Confirm(buffer, Filing);
            if (outcome.Kind != TStepOutcome::Done)
                throw TCliFailure(outcome.Text);
            for (const std::string& note : outcome.Notes)
                context.Err << "提示：" << note << "\n";
        }
        WarnIncompleteColumns(context);
        if (Options.Has("--save-templates")) {
            TXLSBook book;
            Check(SaveAll(buffer, book, Filing));
        }
        Check(Convert.Prepare(Options.Get("--out", context.OutFolder), ReportDate));
    }

    // The options, each in its form; the report date into reportDate when given.
    static TOptions ReadOptions(const std::vector<std::string>& args, const std::vector<std::string>& flags,
                                std::chrono::year_month_day& reportDate)
    {
        TOptions options = ParseOptions(args, 0, {"--period", "--statement", "--out", "--report-date"}, flags);
        SplitPeriod(options.Required("--period"));
        if (!options.Values.count("--statement"))
            throw TCliFailure("缺少选项 --statement。", 2);
        auto [first, last] = options.Values.equal_range("--statement");
        for (auto it = first; it != last; ++it)
            SplitStatement(it->second);
        if (options.Values.count("--report-date") && !ParseDate(options.Get("--report-date"), reportDate))
            throw TCliFailure("--report-date 应为 YYYY-MM-DD，现在是“" + options.Get("--report-date") + "”。", 2);
        return options;
    }

    // A statement whose mapping is incomplete although every item has its
    // row (a column to confirm) is named as a whole.
    void WarnIncompleteColumns(const TCliContext& context)
    {
        TDBBuffer& buffer = Session.Buffer;
        TMemData& chosen = buffer.SelCwbbData;
        for (int row = 0; row < chosen.RecordCount(); ++row) {
            const std::string code = ValueToString(chosen.ValueAt(row, chosen.FieldIndex("cwbb_dm")));
            const std::vector<TStatementItem> items = StatementItems(buffer, code);
            const bool named = std::any_of(items.begin(), items.end(), [](const auto& i) { return i.Row.empty(); });
            if (!named && buffer.CheckNsrMb(code) == "Check")
                context.Err << "警告：财务报表“" << ValueToString(chosen.ValueAt(row, chosen.FieldIndex("cwbb")))
                            << "”（" << code << "）存在尚未对应的行列。\n";
        }
    }

    // Every finding of the check, one line each.
    void PrintReport(std::ostream& out) const
    {
        for (const TFinding& finding : Convert.Report.Findings)
            out << (finding.Severity == TSeverity::Problem ? "错误：" : "警告：") << FindingText(finding) << '\n';
        for (const TConvertCWBB& statement : Convert.CWBB.List)
            if (!statement.Skipped.empty())
                out << "警告：财务报表“" << statement.cwbb << "”（" << statement.cwbb_dm
                    << "）未能转换：" << statement.Skipped << "。\n";
    }
};

}  // namespace

int ConvertCommand(const TCliContext& context, const std::vector<std::string>& args)
{
    return Run(context, [&] {
        TConversion conversion(context, args, {"--no-match", "--save-templates", "--force", "--strict"});
        conversion.PrintReport(context.Err);
        const TCheckReport& report = conversion.Convert.Report;
        if (report.HasProblems() && !conversion.Options.Has("--force"))
            throw TCliFailure("存在错误，没有写入XML文件；核对无误后可加 --force 仍然写入。");
        if (report.HasWarnings() && conversion.Options.Has("--strict"))
            throw TCliFailure("存在警告，按 --strict 没有写入XML文件。");
        Check(conversion.Convert.WriteFile());
        context.Out << conversion.Convert.OutFile << '\n';
    });
}

int CheckCommand(const TCliContext& context, const std::vector<std::string>& args)
{
    return Run(context, [&] {
        TConversion conversion(context, args, {"--no-match", "--strict"});
        conversion.PrintReport(context.Out);
        const TCheckReport& report = conversion.Convert.Report;
        if (report.HasProblems() || (report.HasWarnings() && conversion.Options.Has("--strict")))
            throw TCliFailure("");
    });
}
