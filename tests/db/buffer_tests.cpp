// Reference data, the taxpayer record and the chosen statements.
#include "dbtest.h"

#include "db/sqltexts.h"

TEST_F(DbTest, TaxpayerRecordFromEmptyToSaved)
{
    EXPECT_EQ(buffer.GetCwbblxDm(), "1");  // never loaded
    EXPECT_EQ(buffer.GetNsrsbh(), "");
    ASSERT_EQ(buffer.LoadNsrxx(), "ok");
    EXPECT_EQ(buffer.GetNsrsbh(), "");
    EXPECT_EQ(buffer.GetNsrmc(), "");
    EXPECT_EQ(buffer.GetCwbblx(), "");
    EXPECT_EQ(buffer.GetCwbblxDm(), "");  // loaded, no row

    ASSERT_EQ(buffer.SaveNsrxx("A1", "甲公司", "小企业会计准则", "1"), "ok");
    EXPECT_EQ(buffer.GetNsrsbh(), "A1");
    EXPECT_EQ(buffer.GetNsrmc(), "甲公司");
    EXPECT_EQ(buffer.GetCwbblx(), "小企业会计准则");
    EXPECT_EQ(buffer.GetCwbblxDm(), "1");

    ASSERT_EQ(buffer.SaveNsrxx("B2", "乙公司", "企业会计准则", "2"), "ok");
    EXPECT_EQ(buffer.NsrxxData.RecordCount(), 1);
    EXPECT_EQ(buffer.GetNsrsbh(), "B2");
    EXPECT_EQ(buffer.GetCwbblxDm(), "2");
}

TEST_F(DbTest, TwoTaxpayerRowsOnlyTheFirstIsUsedAndOverwritten)
{
    Sql("insert into sys_nsrxx values ('first', 'F', '1', 'T1')");
    Sql("insert into sys_nsrxx values ('second', 'S', '2', 'T2')");
    ASSERT_EQ(buffer.LoadNsrxx(), "ok");
    EXPECT_EQ(buffer.GetNsrsbh(), "first");
    ASSERT_EQ(buffer.SaveNsrxx("new", "N", "T2", "2"), "ok");
    ASSERT_EQ(buffer.NsrxxData.RecordCount(), 2);
    EXPECT_EQ(buffer.GetNsrsbh(), "new");
    EXPECT_EQ(ValueToString(buffer.NsrxxData.ValueAt(1, 0)), "second");
}

TEST_F(DbTest, FailedTaxpayerSaveRollsBackAndKeepsMemory)
{
    ASSERT_EQ(buffer.SaveNsrxx("A1", "甲公司", "小企业会计准则", "1"), "ok");
    Sql("create trigger refuse before update on sys_nsrxx begin select raise(abort, 'refused by trigger'); end");
    EXPECT_EQ(buffer.SaveNsrxx("B2", "乙公司", "企业会计准则", "2"), "保存纳税人信息错误。\r\nrefused by trigger");
    EXPECT_EQ(buffer.GetNsrsbh(), "A1");
    ASSERT_EQ(buffer.LoadNsrxx(), "ok");
    EXPECT_EQ(buffer.GetNsrmc(), "甲公司");
    EXPECT_TRUE(sqlite3_get_autocommit(connect.Connection));  // no transaction left open
}

TEST_F(DbTest, ReferenceDataAndXml)
{
    ASSERT_EQ(buffer.LoadCwbblx(), "ok");
    EXPECT_EQ(buffer.CwbblxData.RecordCount(), 2);
    EXPECT_EQ(buffer.GetCwbblxXml("1"), "<r><h>[nsrsbh]</h>[101][102]</r>");
    EXPECT_EQ(buffer.CwbblxData.RecNo(), 0);
    EXPECT_EQ(buffer.GetCwbblxXml("2"), "<r/>");
    EXPECT_EQ(buffer.CwbblxData.RecNo(), 1);
    EXPECT_EQ(buffer.GetCwbblxXml("9"), "");

    EXPECT_EQ(buffer.GetCwbbXml("101"), "");  // statements not loaded yet
    LoadAll();
    EXPECT_EQ(buffer.CwbbData.RecordCount(), 2);
    EXPECT_EQ(buffer.GetCwbbXml("102"), "<lrb>[1,3]</lrb>");
    EXPECT_EQ(buffer.CwbbData.AsString("cwbb"), "利润表");
}

TEST_F(DbTest, CodesAreQuotedInMessagesAndNeverBreakTheSql)
{
    ASSERT_EQ(buffer.LoadCwbblx(), "ok");
    ASSERT_EQ(buffer.SaveNsrxx("X", "Y", "Z", "1' or '1'='1"), "ok");
    ASSERT_EQ(buffer.LoadCwbb(), "ok");
    EXPECT_EQ(buffer.CwbbData.RecordCount(), 0);

    Sql("drop table dm_cwbb");
    EXPECT_EQ(buffer.LoadCwbb(),
              "执行[select cwbb_dm,cwbb,cwbblx_dm,pellor_cwbb_dm,tessik_cwbb_dm, xml from dm_cwbb where cwbblx_dm = "
              "'1'' or ''1''=''1' order by cwbb_dm]错误。\r\nno such table: dm_cwbb");
}

TEST_F(DbTest, MissingTableGivesTheReadFailure)
{
    Sql("drop table dm_cwbblx");
    EXPECT_EQ(buffer.LoadCwbblx(), "执行[" + sql::Cwbblx + "]错误。\r\nno such table: dm_cwbblx");
}

// A per-statement select that fails is named with its own text, and the
// statement it was for is not in the list.
TEST_F(DbTest, FailedStatementSelectNamesItselfAndAddsNoEntry)
{
    LoadAll();
    const auto shown = [](std::string sql) { return sql.replace(sql.find("%s"), 2, "'101'"); };
    Sql("drop table dm_cwbbmb_bt");
    EXPECT_EQ(buffer.LoadBtList(), "执行[" + shown(sql::Header) + "]错误。\r\nno such table: dm_cwbbmb_bt");
    EXPECT_EQ(buffer.BtList.size(), 1u);
    Sql("drop table dm_cwbbmb");
    EXPECT_EQ(buffer.LoadMbList(), "执行[" + shown(sql::DefaultTemplate) + "]错误。\r\nno such table: dm_cwbbmb");
    EXPECT_EQ(buffer.MbList.size(), 1u);
}

TEST_F(DbTest, ReloadAfterTypeChangeReplacesRowsAndKeepsColumns)
{
    LoadAll();
    ASSERT_EQ(buffer.SaveNsrxx("X", "Y", "企业会计准则", "2"), "ok");
    ASSERT_EQ(buffer.LoadCwbblx(), "ok");
    ASSERT_EQ(buffer.LoadCwbbAll(), "ok");
    EXPECT_EQ(buffer.CwbblxData.RecordCount(), 2);
    EXPECT_EQ(buffer.CwbbData.RecordCount(), 0);
    EXPECT_EQ(buffer.CwbbData.Fields().size(), 6u);
    EXPECT_EQ(buffer.MbList.size(), 1u);
    EXPECT_EQ(buffer.NsrMbList.size(), 1u);
    EXPECT_EQ(buffer.BtList.size(), 1u);
    EXPECT_EQ(buffer.MbBtList.size(), 1u);
    EXPECT_EQ(buffer.SerachStrList.size(), 1u);
}

TEST_F(DbTest, SelectedStatementsAreTheKnownCodesInTheirOrder)
{
    LoadAll();
    ASSERT_EQ(buffer.LoadSelCwbb({"102", "999", "101"}), "ok");
    ASSERT_EQ(buffer.SelCwbbData.RecordCount(), 2);
    EXPECT_EQ(ValueToString(buffer.SelCwbbData.ValueAt(0, 0)), "102");
    buffer.SelCwbbData.Last();
    EXPECT_EQ(buffer.SelCwbbData.AsString("cwbb_dm"), "101");
    EXPECT_EQ(buffer.SelCwbbData.AsString("cwbb"), "资产负债表");
    EXPECT_TRUE(buffer.SelCwbbData.IsNull("xml"));

    ASSERT_EQ(buffer.LoadSelCwbb({}), "ok");
    EXPECT_EQ(buffer.SelCwbbData.RecordCount(), 0);
}

TEST_F(DbTest, RulesPerStatementOfTheTypeInTableOrder)
{
    LoadAll();
    const std::vector<TRule> balance{{"30", "+15 +29", "资产总计"}, {"30", "+53", "资产总计等于负债和所有者权益总计"}};
    EXPECT_EQ(buffer.RulesOf("101"), balance);
    EXPECT_TRUE(buffer.RulesOf("102").empty());
    EXPECT_TRUE(buffer.RulesOf("201").empty());  // not a statement of the taxpayer's type
    ASSERT_EQ(buffer.LoadCwbbAll(), "ok");       // loaded again, not added to
    EXPECT_EQ(buffer.RulesOf("101"), balance);

    // Another type's statements replace them.
    ASSERT_EQ(buffer.SaveNsrxx("X", "Y", "企业会计准则", "2"), "ok");
    ASSERT_EQ(buffer.LoadCwbbAll(), "ok");
    EXPECT_TRUE(buffer.RulesOf("101").empty());

    ASSERT_EQ(buffer.SaveNsrxx("X", "Y", "小企业会计准则", "1"), "ok");
    Sql("drop table dm_cwbb_gs");
    EXPECT_EQ(buffer.LoadCwbbAll(), "执行[select hc, gs, sm from dm_cwbb_gs where cwbb_dm = '101' order by rowid]错误。"
                                    "\r\nno such table: dm_cwbb_gs");
    EXPECT_TRUE(buffer.RulesOf("101").empty());
}
