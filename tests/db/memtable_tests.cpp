// The in-memory table: copying, navigation, editing and view notifications.
#include "db/memtable.h"

#include <gtest/gtest.h>

namespace {

TMemData Source()
{
    TMemData source;
    source.AddField("code", TFieldKind::Text);
    source.AddField("XH", TFieldKind::Integer);
    source.AddField("extra", TFieldKind::Text);
    source.Open();
    const std::pair<const char*, std::int64_t> rows[] = {{"101", 2}, {"102", 1}, {"101", 3}};
    for (auto [code, xh] : rows) {
        source.Append();
        source.SetAsString("code", code);
        source.SetAsInteger("xh", xh);
        source.Post();
    }
    return source;
}

}  // namespace

TEST(MemData, CopyTakesColumnsOnceThenCopiesByName)
{
    TMemData target;
    target.CopyFrom(Source());
    ASSERT_EQ(target.Fields().size(), 3u);
    EXPECT_EQ(target.RecordCount(), 3);
    target.First();
    EXPECT_EQ(target.AsString("CODE"), "101");
    EXPECT_EQ(target.AsInteger("xh"), 2);
    EXPECT_TRUE(target.IsNull("extra"));

    // A table with columns of its own keeps them; values are fitted to their kinds.
    TMemData narrow;
    narrow.AddField("xh", TFieldKind::Text);
    narrow.AddField("code", TFieldKind::Integer);
    narrow.CopyFrom(Source());
    ASSERT_EQ(narrow.Fields().size(), 2u);
    narrow.Last();
    EXPECT_EQ(narrow.AsString("xh"), "3");
    EXPECT_EQ(narrow.AsInteger("code"), 101);

    narrow.Close();
    EXPECT_EQ(narrow.RecordCount(), 0);
    EXPECT_EQ(narrow.Fields().size(), 2u);
}

TEST(MemData, NavigationLocateAndEdits)
{
    TMemData table = Source();
    table.First();
    EXPECT_FALSE(table.Eof());
    table.Next();
    table.Next();
    EXPECT_EQ(table.RecNo(), 2);
    table.Next();
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(table.RecNo(), 2);

    EXPECT_TRUE(table.Locate("code", "102"));
    EXPECT_EQ(table.RecNo(), 1);
    EXPECT_FALSE(table.Locate("code", "10"));
    EXPECT_EQ(table.RecNo(), 1);
    EXPECT_THROW(table.Locate("nope", "1"), std::runtime_error);

    table.Edit();
    table.SetAsString("extra", "changed");
    table.Cancel();
    EXPECT_TRUE(table.IsNull("extra"));
    table.SetAsString("extra", "kept");  // editing starts by itself
    table.Post();
    EXPECT_EQ(table.AsString("extra"), "kept");

    table.Delete();
    EXPECT_EQ(table.RecordCount(), 2);
    EXPECT_EQ(table.AsString("code"), "101");
    EXPECT_EQ(table.AsInteger("xh"), 3);

    EXPECT_THROW(table.AsString("missing"), std::runtime_error);
    table.SetAsString("xh", "abc");
    EXPECT_TRUE(table.IsNull("xh"));  // text that is no integer does not fit the column
    table.Cancel();
}

TEST(MemData, ViewsHearOfChangesUnlessSuspended)
{
    TMemData table = Source();
    std::vector<std::pair<TMemDataChange, int>> heard;
    table.SetListener([&](TMemDataChange change, int row) { heard.emplace_back(change, row); });

    table.SetRecNo(1);
    table.SetAsString("extra", "x");
    table.Post();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], std::make_pair(TMemDataChange::CurrentMoved, 1));
    EXPECT_EQ(heard[1], std::make_pair(TMemDataChange::RowChanged, 1));

    heard.clear();
    {
        TSuspendViews suspended(table);
        table.First();
        table.SetAsString("extra", "y");
        table.Post();
        table.Append();
        table.Post();
        EXPECT_TRUE(heard.empty());
    }
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, TMemDataChange::Reset);
}
