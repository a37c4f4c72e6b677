// The conversion end to end on a real workbook: cell texts, placeholders,
// escaping, statements left out, the file name and the written bytes.
#include "wizard/convert.h"
#include "wizard/period.h"

#include "wizardtest.h"

using namespace std::chrono;

namespace {

const char* const TypeTemplate =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><h n=\"[nsrsbh]\" m=\"[nsrmc]\" s=\"[ssqr]\" e=\"[sszr]\" "
    "d=\"[bsrq]\"/>[101][102][103]</r>";

}  // namespace

class ConvertTest : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        Sql(std::string("update dm_cwbblx set xml = '") + TypeTemplate + "' where cwbblx_dm = '1'");
        Sql("update dm_cwbb set xml = '<zcfzb><a>v[2,3]|[2,3]</a><b>v[3,3]</b><c>v[4,3]</c><d>[5,3]</d>"
            "<e>v[5,1]</e><f>v[6,3]|[6,3]</f><g>v[7,3]|[7,3]</g><h>[1,3]</h></zcfzb>' where cwbb_dm = '101'");
        // Rows 5 to 7: a text cell, a row number that is no number, a column letter past AD.
        Sql("insert into dm_cwbbmb (cwbb_dm, flh, xh, rec, sj01, kz01, sj03, kz03) "
            "values ('101', 1, 5, '8', 'x', '2', NULL, '2')");
        Sql("insert into dm_cwbbmb (cwbb_dm, flh, xh, rec, sj03, kz03) values ('101', 1, 6, 'abc', NULL, '2')");
        Sql("insert into dm_cwbbmb (cwbb_dm, flh, xh, rec, sj03, kz03, sj04, kz04) "
            "values ('101', 1, 7, '4', NULL, '2', NULL, '2')");
        // A third statement of the type, filled from the same workbook.
        Sql("insert into dm_cwbb values ('103', '现金流量表', '1', NULL, NULL, '<xjllb>[1,3]</xjllb>')");
        Sql("insert into dm_cwbbmb (cwbb_dm, flh, xh, rec, sj03, kz03) values ('103', 1, 0, NULL, 'C', '4')");
        Sql("insert into dm_cwbbmb (cwbb_dm, flh, xh, rec, sj03, kz03) values ('103', 1, 1, '3', NULL, '2')");
        LoadAll();
        ASSERT_EQ(buffer.SaveNsrxx("91110000123456789X", "A&B \"公司\"", "小企业会计准则", "1"), "ok");
        ASSERT_EQ(SavePeriod(TPeriodKind::Quarterly, "2024", "2", filing.Period), "ok");
        SetRec("101", "2", "4");  // 1234.5
        SetRec("101", "3", "5");  // 0.00005
        SetRec("101", "4", "6");  // TRUE
        SetRec("101", "7", "7");  // #DIV/0!
        folder = (TestFolder() / "out" / "nested").string();
    }

    void Choose(const std::string& file101, const std::string& sheet101)
    {
        filing.Statements = {{"0", "", "", ""},
                       {"101", "资产负债表", file101, sheet101},
                       {"102", "利润表", "", ""},
                       {"103", "现金流量表", StatementsXls, "利润表"}};
    }

    std::string folder;
};

TEST_F(ConvertTest, FillsEveryKindOfCellAndWritesTheFile)
{
    Choose(StatementsXls, "资产负债表");
    TConvert convert(buffer, filing);
    ASSERT_EQ(convert.Convert(folder, 2024y / July / 5), "ok");
    EXPECT_EQ(convert.OutFile, PathToUtf8(Utf8Path(folder) / "91110000123456789X_20240401_20240630_20240705.xml"));
    const std::string expected =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><h n=\"91110000123456789X\" "
        "m=\"A&amp;B &quot;公司&quot;\" s=\"2024-04-01\" e=\"2024-06-30\" d=\"2024-07-05\"/>"
        "<zcfzb><a>1234.5|1234.5</a><b>5E-5</b><c>True</c><d>-2.25E20</d><e>A&amp;B &lt;公司&gt;</e>"
        "<f>|0</f><g>#DIV/0!|#DIV/0!</g><h>[1,3]</h></zcfzb>\r\n"
        "<xjllb>88</xjllb>\r\n</r>";
    EXPECT_EQ(ReadFileBytes(convert.OutFile), expected);
    EXPECT_EQ(convert.CompletionMessage(), "财务报表转换完成。\r\nXML文件：" + convert.OutFile);
}

TEST_F(ConvertTest, UnusableMappingsGiveEmptyAndZero)
{
    Sql("update nsr_cwbbmb set sj03 = NULL");
    TMemData& working = buffer.GetNsrMb("101");
    ASSERT_TRUE(working.Locate("xh", "0"));
    working.SetAsString("sj03", "AE");  // past the last template column
    working.Post();
    SetRec("101", "3", "");
    Choose(StatementsXls, "资产负债表");
    TConvert convert(buffer, filing);
    ASSERT_EQ(convert.Convert(folder, 2024y / July / 5), "ok");
    const std::string xml = ReadFileBytes(convert.OutFile);
    EXPECT_NE(xml.find("<a>|0</a><b></b><c></c><d>0</d><e>A&amp;B &lt;公司&gt;</e>"), std::string::npos) << xml;

    working.SetAsString("sj03", "");  // a column row without the letter
    working.Post();
    ASSERT_EQ(convert.Convert(folder, 2024y / July / 5), "ok");
    EXPECT_NE(ReadFileBytes(convert.OutFile).find("<a>|0</a>"), std::string::npos);
}

TEST_F(ConvertTest, StatementsThatCannotBeFilledAreLeftOutAndNamed)
{
    Choose(StatementsXls, "没有这张表");
    TConvert convert(buffer, filing);
    ASSERT_EQ(convert.Convert(folder, 2024y / July / 5), "ok");
    std::string xml = ReadFileBytes(convert.OutFile);
    EXPECT_EQ(xml.find("zcfzb"), std::string::npos);
    EXPECT_NE(xml.find("<xjllb>88</xjllb>"), std::string::npos);
    EXPECT_EQ(convert.CompletionMessage(),
              "财务报表转换完成。\r\nXML文件：" + convert.OutFile +
                  "\r\n\r\n以下财务报表未能转换，没有写入XML文件：\r\n资产负债表（101）：工作簿“" + StatementsXls +
                  "”中没有工作表“没有这张表”。");

    const std::string bogus = (TestFolder() / "bogus.xls").string();
    std::ofstream(bogus) << "not a workbook";
    Choose(bogus, "资产负债表");
    Sql("delete from dm_cwbbmb where cwbb_dm = '103' and xh = 0");
    ASSERT_EQ(buffer.LoadCwbbAll(), "ok");
    ASSERT_EQ(convert.Convert(folder, 2024y / July / 5), "ok");
    std::string message = convert.CompletionMessage();
    EXPECT_NE(message.find("资产负债表（101）：无法读取工作簿“" + bogus + "”："), std::string::npos) << message;
    EXPECT_NE(message.find("现金流量表（103）：行列对应模板没有列对应行。"), std::string::npos) << message;
}

TEST_F(ConvertTest, RefusesWhatWouldWriteNothingOrEscapeTheFolder)
{
    Choose(StatementsXls, "资产负债表");
    TConvert convert(buffer, filing);
    ASSERT_EQ(buffer.SaveNsrxx("../../evil", "X", "小企业会计准则", "1"), "ok");
    std::string result = convert.Convert(folder, 2024y / July / 5);
    EXPECT_EQ(result.rfind("准备转换财务报表出现错误。\r\n纳税人识别号不能含有", 0), 0u) << result;

    ASSERT_EQ(buffer.SaveNsrxx("X1", "X", "未知类型", "9"), "ok");
    result = convert.Convert(folder, 2024y / July / 5);
    EXPECT_EQ(result, "准备转换财务报表出现错误。\r\n财务报表类型“未知类型”（9）没有XML模板，无法转换。");
    EXPECT_FALSE(fs::exists(Utf8Path(folder)) && !fs::is_empty(Utf8Path(folder)));
}

TEST_F(ConvertTest, WriteFailureIsReportedAndKeepsTheOldFile)
{
    Choose(StatementsXls, "资产负债表");
    TConvert convert(buffer, filing);
    ASSERT_EQ(convert.Convert(folder, 2024y / July / 5), "ok");
    const std::string before = ReadFileBytes(convert.OutFile);

    // A folder of the output file's name stands in the way of the rename.
    const std::string blocked = (TestFolder() / "blocked").string();
    fs::create_directories(Utf8Path(blocked + "/91110000123456789X_20240401_20240630_20240705.xml/x"));
    std::string result = convert.Convert(blocked, 2024y / July / 5);
    EXPECT_EQ(result.rfind("保存财务报表XML文件错误。\r\n", 0), 0u) << result;
    EXPECT_EQ(ReadFileBytes(convert.OutFile.substr(0, 0) + folder +
                            "/91110000123456789X_20240401_20240630_20240705.xml"),
              before);
}
