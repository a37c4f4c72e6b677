// One-pass placeholder filling: the forms, values that look like
// placeholders, and agreement with replacing one placeholder after another.
#include "wizard/convert.h"
#include "wizard/fill.h"

#include <gtest/gtest.h>

#include <random>

TEST(FillPlaceholders, Forms)
{
    TPlaceholderValues values;
    values.SetCell(1, 2, "12.5");
    values.SetCell(1, 3, "");
    values.SetCell(1, 2, "second");  // the first value of a cell stays
    values.SetCell(10, 30, "A&B<");
    values.SetNamed("[nsrmc]", "甲&amp;乙");
    values.SetNamed("[101]", "<x/>\r\n");
    struct Case { const char* text; const char* filled; };
    const Case cases[] = {
        {"v[1,2]|[1,2]", "12.5|12.5"},
        {"v[1,3]|[1,3]", "|0"},
        {"vv[1,2]", "v12.5"},
        {"[10,30]", "A&amp;B&lt;"},
        {"[1,4]v[2,2][01,2][1,02][1,2", "[1,4]v[2,2][01,2][1,02][1,2"},  // unknown or not "%d" written
        {"[[1,2]]", "[12.5]"},
        {"<n>[nsrmc]</n>[101][102]", "<n>甲&amp;乙</n><x/>\r\n[102]"},
        {"", ""},
        {"[", "["},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FillPlaceholders(c.text, values), c.filled) << c.text;
}

TEST(FillPlaceholders, InsertedValuesAreNeverExpandedAgain)
{
    TPlaceholderValues values;
    values.SetCell(1, 1, "[3,4]");
    values.SetCell(1, 2, "[nsrmc]");
    values.SetCell(3, 4, "boom");
    values.SetNamed("[nsrmc]", "name");
    EXPECT_EQ(FillPlaceholders("<a>v[1,1]</a><b>[1,2]</b><c>[3,4]</c><d>[nsrmc]</d>", values),
              "<a>[3,4]</a><b>[nsrmc]</b><c>boom</c><d>name</d>");
}

// The plain way: every cell of every row in order, its value placeholder
// then its number placeholder, each replaced throughout the text.
TEST(FillPlaceholders, AgreesWithReplacingOnePlaceholderAfterAnother)
{
    std::mt19937 random(2024);
    const std::string alphabet = "0123456789.-Eab &<>\"中文";
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int marks = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < marks; ++i) {
            const std::string mark = "[" + std::to_string(1 + random() % 8) + "," + std::to_string(1 + random() % 30) + "]";
            text += (random() % 2 ? "<x>v" : "<y>") + mark + (random() % 3 ? "</x>" : "[bogus]");
        }
        TPlaceholderValues values;
        std::string expected = text;
        const int rows = static_cast<int>(random() % 12);
        for (int row = 0; row < rows; ++row) {
            const std::int64_t xh = 1 + random() % 8;
            for (int n = 1; n <= 30; ++n) {
                if (random() % 3)
                    continue;
                std::string value;
                for (unsigned length = random() % 6; length > 0; --length)
                    value += alphabet[random() % 20];
                values.SetCell(xh, n, value);
                const std::string mark = "[" + std::to_string(xh) + "," + std::to_string(n) + "]";
                ReplaceAll(expected, "v" + mark, XmlEscape(value));
                ReplaceAll(expected, mark, XmlEscape(value.empty() ? "0" : value));
            }
        }
        ASSERT_EQ(FillPlaceholders(text, values), expected) << "round " << round << "\n" << text;
    }
}
