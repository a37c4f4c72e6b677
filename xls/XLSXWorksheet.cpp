// The worksheet part; see XLSXWorksheet.h.
#include "xls/XLSXWorksheet.h"

#include "xls/XLSErrors.h"
#include "xls/XLSXSharedStrings.h"

#include <util/columns.h>
#include <util/dates.h>
#include <util/utf.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace {

// The column letters at the front of text, any case and four at the most,
// as a column numbered from 1 (A) on; returns how many there are.
std::size_t ColumnLetters(std::string_view text, unsigned& column) {
    std::size_t count = 0;
    column = 0;
    for (unsigned letter; count < text.size() && count < 4 && (letter = static_cast<unsigned>((text[count] | 0x20) - 'a')) < 26;
         ++count)
        column = column * 26 + letter + 1;
    return count;
}

// An A1 reference, "$" allowed before the column and the row, inside the
// sheet's limits.
bool ParseCellRef(std::string_view text, int& col, int& row) {
    // Three letters and seven digits at the most: longer texts are refused
    // before the runs are read, so that neither number can overflow.
    if (text.size() > 12) return false;
    const char* p = text.data();
    const char* const end = p + text.size();
    if (p < end && *p == '$') ++p;
    unsigned c = 0;
    const std::size_t letterCount = ColumnLetters({p, static_cast<std::size_t>(end - p)}, c);
    p += letterCount;
    if (p < end && *p == '$') ++p;
    const char* const digits = p;
    unsigned r = 0;
    for (unsigned digit; p < end && (digit = static_cast<unsigned>(*p - '0')) < 10; ++p) r = r * 10 + digit;
    const auto digitCount = p - digits;
    if (letterCount == 0 || letterCount > 3 || digitCount == 0 || digitCount > 7 || p != end ||
        c - 1 > static_cast<unsigned>(XLSMaxCol) || r < 1 || r - 1 > static_cast<unsigned>(XLSMaxRow))
        return false;
    col = static_cast<int>(c - 1);
    row = static_cast<int>(r - 1);
    return true;
}

// "A1:C3" or a single cell; corners ordered.
std::optional<TXLSFormulaHelper::TArea> ParseArea(std::string_view text) {
    const std::size_t colon = text.find(':');
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    if (!ParseCellRef(text.substr(0, colon), c1, r1)) return std::nullopt;
    if (colon == std::string_view::npos) {
        c2 = c1;
        r2 = r1;
    } else if (!ParseCellRef(text.substr(colon + 1), c2, r2)) {
        return std::nullopt;
    }
    return TXLSFormulaHelper::TArea{static_cast<std::uint16_t>(std::min(c1, c2)), static_cast<std::uint32_t>(std::min(r1, r2)),
                                    static_cast<std::uint16_t>(std::max(c1, c2)), static_cast<std::uint32_t>(std::max(r1, r2))};
}

bool AreaHolds(const TXLSFormulaHelper::TArea& area, int col, int row) {
    return col >= area.Col1 && col <= area.Col2 && row >= static_cast<int>(area.Row1) && row <= static_cast<int>(area.Row2);
}

// The serial number of an ISO 8601 date cell's text, as Excel stores dates:
// "2024-12-31" 45657, "2024-12-31T13:30:00" 45657.5625, a time alone
// ("13:30", "13:30:00.5") its fraction of a day. Seconds may carry a
// fraction and the text a final "Z". In the 1900 system day 1 is 1900-01-01
// and day 60 the 1900-02-29 that Excel counts although it never was, so
// from March 1900 on the days count from 1899-12-30; in the 1904 system day
// 0 is 1904-01-01. Nothing for any other text, and for a date before the
// system's first day.
std::optional<double> SerialDate(std::string_view text, bool date1904) {
    using namespace std::chrono;
    text = XLSXTrimmed(text);
    std::size_t at = 0;
    // n digits at the cursor; nothing when they are not there.
    const auto digits = [&text, &at](std::size_t n) -> std::optional<unsigned> {
        if (text.size() - at < n) return std::nullopt;
        unsigned value = 0;
        for (const std::size_t end = at + n; at < end; ++at) {
            const unsigned digit = static_cast<unsigned>(text[at] - '0');
            if (digit > 9) return std::nullopt;
            value = value * 10 + digit;
        }
        return value;
    };
    const auto skip = [&text, &at](char c) {
        if (at >= text.size() || text[at] != c) return false;
        ++at;
        return true;
    };
    double days = 0;
    const bool hasDate = text.size() >= 10 && text[4] == '-';
    if (hasDate) {
        const auto y = digits(4);
        const auto m = skip('-') ? digits(2) : std::nullopt;
        const auto d = m && skip('-') ? digits(2) : std::nullopt;
        if (!y || !d) return std::nullopt;
        const year_month_day date{year(static_cast<int>(*y)), month(*m), day(*d)};
        if (!date.ok()) return std::nullopt;
        const std::optional<int> number = WorkbookDayOf(date, date1904);
        if (!number) return std::nullopt;
        days = *number;
        if (at == text.size()) return days;
        if (!skip('T')) return std::nullopt;
    }
    const auto h = digits(2);
    const auto min = h && skip(':') ? digits(2) : std::nullopt;
    if (!min || *h > 23 || *min > 59) return std::nullopt;
    double seconds = *h * 3600.0 + *min * 60.0;
    if (skip(':')) {
        const auto s = digits(2);
        if (!s || *s > 59) return std::nullopt;
        seconds += *s;
        if (skip('.')) {
            const std::size_t first = at;
            double scale = 0.1;
            for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, scale /= 10)
                seconds += (text[at] - '0') * scale;
            if (at == first) return std::nullopt;
        }
    }
    skip('Z');
    if (at != text.size()) return std::nullopt;
    return days + seconds / 86400;
}

// The array-formula and data-table areas of the sheet being read, for the
// cells inside them that carry no formula of their own. Rows normally come
// in ascending order, so only the areas that cover the current row are
// searched (Active); areas that start below it wait (Pending). A row above
// the current one rebuilds both lists from all areas.
class TFormulaAreas {
public:
    struct TEntry {
        TXLSFormulaHelper::TArea Area;
        TXLSFormulaHelper::TForm MemberForm;
        TXLSFormulaHelper::TCellPos Anchor;
    };

    void Add(const TEntry& entry) {
        All.push_back(entry);
        Place(All.size() - 1);
    }

    // Inline for the sheets without such areas, as most are.
    const TEntry* Find(int col, int row) { return All.empty() ? nullptr : FindIn(col, row); }

private:
    [[gnu::noinline]] const TEntry* FindIn(int col, int row) {
        if (row != Row) MoveTo(row);
        for (std::size_t i : Active)
            if (AreaHolds(All[i].Area, col, row)) return &All[i];
        return nullptr;
    }

    void Place(std::size_t i) {
        const auto& area = All[i].Area;
        if (static_cast<int>(area.Row1) > Row) Pending.push_back(i);
        else if (static_cast<int>(area.Row2) >= Row) Active.push_back(i);
    }

    void MoveTo(int row) {
        std::vector<std::size_t> candidates;
        if (row > Row) {
            candidates = std::move(Active);
            candidates.insert(candidates.end(), Pending.begin(), Pending.end());
        } else {
            for (std::size_t i = 0; i < All.size(); ++i) candidates.push_back(i);
        }
        Active.clear();
        Pending.clear();
        Row = row;
        for (std::size_t i : candidates) Place(i);
    }

    std::vector<TEntry> All;
    std::vector<std::size_t> Active, Pending;
    int Row = -1;
};

// One worksheet part: each cell stored as its element ends, each row's
// attributes as the row ends.
class TWorksheetHandler : public TXLSXPartHandler {
public:
    TWorksheetHandler(const TXLSXWarning& warning, const TXLSXSheetTarget& target)
        : TXLSXPartHandler(warning), Store(target.Cells), Strings(target.Strings), PartName(target.PartName),
          Date1904(target.Date1904) {}

    // Formula results of the sheet: the number 0, as a writer that computes
    // nothing stores for every formula, and any other result.
    std::size_t ZeroResults = 0;
    std::size_t OtherResults = 0;

private:
    enum TCellType : std::uint8_t { stctB, stctN, stctD, stctE, stctS, stctStr, stctInlineStr };
    enum TFormulaType : std::uint8_t { stcftNormal, stcftArray, stcftDataTable, stcftShared };

    struct TSharedFormula {
        TXLSFormulaHelper::TCellPos Master;
        TXLSFormulaHelper::TArea Area;
    };

    [[noreturn]] void Fail(const std::string& what) const {
        throw EXLSError(what + " in " + PartName + ", cell " + CellA1Name(Col, Row));
    }

    [[noreturn, gnu::noinline]] void FailCellRef(const TXMLAttribute& r) const {
        throw EXLSError("Invalid cell reference \"" + XMLValue(r) + "\" in " + PartName);
    }

    [[noreturn, gnu::noinline]] void FailCellBeyondLastColumn() const {
        throw EXLSError("Cell without reference right of the last column in " + PartName + ", row " + std::to_string(Row + 1));
    }

    [[noreturn, gnu::noinline]] void FailCellType(const TXMLAttribute& t) const {
        Fail("Unknown cell type \"" + XMLValue(t) + "\"");
    }

    // The elements of every cell take a short path; the rest of the schema
    // is read out of line, so that the hot path saves few registers.
    std::optional<TXLSXNode> Opened(TXLSXNode parent, const TXMLElement& e) override {
        const std::string_view name = e.Local;
        if (name.size() == 1) {
            if (parent == TXLSXNode::Row && name[0] == 'c') {
                BeginCell(e);
                return TXLSXNode::Cell;
            }
            if (parent == TXLSXNode::Cell && name[0] == 'v') {
                HasValue = true;
                return TXLSXNode::Value;
            }
        }
        return OpenedOther(parent, e);
    }

    [[gnu::noinline]] std::optional<TXLSXNode> OpenedOther(TXLSXNode parent, const TXMLElement& e) {
        const std::string_view name = e.Local;
        switch (parent) {
        case TXLSXNode::Document:
            if (XMLNameIs(name, "worksheet")) return TXLSXNode::Worksheet;
            break;
        case TXLSXNode::Worksheet:
            if (XMLNameIs(name, "sheetData")) return TXLSXNode::SheetData;
            if (XLSXNameIn(name, {"sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetCalcPr",
                               "sheetProtection", "protectedRanges", "scenarios", "autoFilter", "sortState",
                               "dataConsolidate", "customSheetViews", "mergeCells", "phoneticPr",
                               "conditionalFormatting", "dataValidations", "hyperlinks", "printOptions", "pageMargins",
                               "pageSetup", "headerFooter", "rowBreaks", "colBreaks", "customProperties", "cellWatches",
                               "ignoredErrors", "smartTags", "drawing", "legacyDrawing", "legacyDrawingHF", "drawingHF",
                               "picture", "oleObjects", "controls", "webPublishItems", "tableParts", "extLst",
                               "AlternateContent"}))
                return std::nullopt;
            break;
        case TXLSXNode::SheetData:
            if (XMLNameIs(name, "row")) {
                BeginRow(e);
                return TXLSXNode::Row;
            }
            break;
        case TXLSXNode::Row:
            if (XMLNameIs(name, "c")) {
                BeginCell(e);
                return TXLSXNode::Cell;
            }
            if (XMLNameIs(name, "extLst")) return std::nullopt;
            break;
        case TXLSXNode::Cell:
            if (XMLNameIs(name, "v")) {
                HasValue = true;
                return TXLSXNode::Value;
            }
            if (XMLNameIs(name, "f")) {
                BeginFormula(e);
                return TXLSXNode::Formula;
            }
            if (XMLNameIs(name, "is")) {
                HasInline = true;
                return TXLSXNode::RichItem;
            }
            if (XMLNameIs(name, "extLst")) return std::nullopt;
            break;
        case TXLSXNode::RichItem:
        case TXLSXNode::RichRun:
        case TXLSXNode::RichRunProps:
            return Inline.Opened(parent, e, *this);
        default:
            break;
        }
        return Unknown(e);
    }

    // A cell with a value alone, as nearly all are, goes straight to the store.
    bool TextChildRead(TXLSXNode parent, const TXMLElement& e, const TXMLElement& child, const TXMLText& text) override {
        if (parent != TXLSXNode::Row || e.Local.size() != 1 || e.Local[0] != 'c' || child.Local.size() != 1 ||
            child.Local[0] != 'v')
            return false;
        BeginCell(e);
        TakeValue(text);
        StoreCell();
        return true;
    }

    // Cells written in the plainest form, as nearly all are, read straight
    // from the document's bytes: <c ...>, then <f ...>formula</f> or
    // <f .../>, then <v>value</v>, each optional, and </c>; <c .../>; or
    // <c ...><is><t>text</t></is></c>. A cell written any other way ends the
    // run and is left to the reader.
    std::size_t RawRead(TXLSXNode parent, std::string_view bytes) override {
        if (parent != TXLSXNode::Row) return 0;
        const char* const end = bytes.data() + bytes.size();
        const char* read = bytes.data();
        for (;;) {
            const char* p = read;
            while (p < end && XMLBlanks[static_cast<std::uint8_t>(*p)]) ++p;
            if (PlainCell(p, end)) {
                read = p;
                continue;
            }
            TXMLRawCursor cursor({p, static_cast<std::size_t>(end - p)});
            if (!RawCell(cursor)) break;
            read = cursor.Position();
        }
        return static_cast<std::size_t>(read - bytes.data());
    }

    // The commonest cell of all, a value alone under attributes r, s and t,
    // each once and written ␣x="..." (<c r="B2" s="1" t="n"><v>12.5</v></c>),
    // read and stored in one pass; false, with nothing read, for any other
    // cell and for a reference or type that the long way must report.
    [[gnu::always_inline]] bool PlainCell(const char*& at, const char* const end) {
        // The slot of each attribute's name: r, s, t; 3 for any other.
        static constexpr auto slots = [] {
            std::array<std::uint8_t, 256> table{};
            table.fill(3);
            table['r'] = 0;
            table['s'] = 1;
            table['t'] = 2;
            return table;
        }();
        constexpr std::string_view valueStart = "><v>", valueEnd = "</v></c>";
        const char* p = at;
        if (end - p < 3 || !XMLBytesAre(p, "<c ")) return false;
        p += 2;
        std::string_view given[3]; // r, s and t; a null data() when not given
        while (p < end && *p == ' ') {
            if (end - p < 5 || !XMLBytesAre(p + 2, "=\"")) return false;
            const std::uint8_t slot = slots[static_cast<std::uint8_t>(p[1])];
            const char* const close = XMLFindNear(p + 4, end, '"');
            if (slot > 2 || given[slot].data() || !close) return false;
            given[slot] = std::string_view(p + 4, static_cast<std::size_t>(close - p - 4));
            p = close + 1;
        }
        if (end - p < 4 || !XMLBytesAre(p, valueStart)) return false;
        const char* const text = p + 4;
        const char* const lt = XMLFindNear(text, end, '<');
        if (!lt || static_cast<std::size_t>(end - lt) < valueEnd.size() || !XMLBytesAre(lt, valueEnd)) return false;
        const std::string_view value(text, static_cast<std::size_t>(lt - text));
        const std::string_view r = given[0], s = given[1], t = given[2];
        TCellType type = stctN;
        if (!r.data() || (t.data() && !CellTypeOf(t, type)) || !ParseCellRefInRow(r)) return false;
        // A text that reads as a number holds no reference, and CRs only in
        // the blanks around it: it is the number its decoded text is.
        double number = 0;
        const bool isNumber = type == stctN && XLSXTryParseNumber(value, number);
        if (!isNumber && !XMLIsLiteral(value)) return false;
        LastCol = Col;
        Format = s.data() ? XLSXParseStyle(s) : 0;
        Type = type;
        ValueText = value;
        HasValue = true;
        HasFormula = false;
        HasInline = false;
        if (isNumber && !Areas.Find(Col, Row)) Store.StoreNumber(Col, Row, number, Format);
        else StoreCell();
        at = lt + valueEnd.size();
        return true;
    }

    // One cell, stored once all of it has been read. The cursor moves past it
    // then, and only then; read through a copy, which stays in registers.
    [[gnu::always_inline]] bool RawCell(TXMLRawCursor& at) {
        TXMLRawCursor cursor = at;
        if (!cursor.Open("c")) return false;
        RawCellTag.Name = "c";
        cursor.Attributes(RawCellTag);
        TRawContent content;
        if (!cursor.Close(RawCellTag.Empty) || !(RawCellTag.Empty || RawCellContent(cursor, content))) return false;
        BeginCell(RawCellTag.Element());
        if (content.Formula) {
            BeginFormula(RawFormulaTag.Element());
            XMLAppendText({*content.Formula, true}, FormulaText);
        }
        if (content.Value) TakeValue({*content.Value, true});
        if (content.Inline) {
            HasInline = true;
            Inline.TakeText(RawValueTag.Element(), {*content.Inline, true});
        }
        StoreCell();
        at = cursor;
        return true;
    }

    // The texts of a cell read from the bytes, as they stand there.
    struct TRawContent {
        std::optional<std::string_view> Formula, Value, Inline;
    };

    // What follows a cell's start tag up to its end tag: a value, a formula
    // and its value, or an inline string of one text. The start tags of the
    // formula and of the value or text are kept in RawFormulaTag and
    // RawValueTag.
    bool RawCellContent(TXMLRawCursor& cursor, TRawContent& content) {
        std::string_view text;
        if (cursor.Plain("is")) {
            if (!cursor.StartTag(RawValueTag) || !XMLNameIs(RawValueTag.Name, "t") ||
                !(RawValueTag.Empty || (cursor.Text(text) && cursor.EndTag("t"))) || !cursor.EndTag("is") ||
                !cursor.EndTag("c"))
                return false;
            content.Inline = text;
            return true;
        }
        if (!cursor.Plain("v")) {
            if (cursor.EndTag("c")) return true;
            if (!cursor.StartTag(RawFormulaTag) || !XMLNameIs(RawFormulaTag.Name, "f") ||
                !(RawFormulaTag.Empty || (cursor.Text(text) && cursor.EndTag("f"))))
                return false;
            content.Formula = text;
            if (cursor.EndTag("c")) return true;
            if (!cursor.StartTag(RawValueTag) || !XMLNameIs(RawValueTag.Name, "v") || RawValueTag.Empty) return false;
        }
        if (!cursor.Text(text) || !cursor.EndTag("v") || !cursor.EndTag("c")) return false;
        content.Value = text;
        return true;
    }

    // The whole text of the cell's v element. One without references or
    // CRs, as nearly all are, is read where it stands.
    void TakeValue(const TXMLText& text) {
        HasValue = true;
        if (text.Escaped && XMLIsLiteral(text.Bytes)) ValueText = text.Bytes;
        else AppendValue(text);
    }

    void AppendValue(const TXMLText& text) {
        XMLAppendText(text, Value);
        ValueText = Value;
    }

    void Text(TXLSXNode node, const TXMLText& text) override {
        if (node == TXLSXNode::Value) AppendValue(text);
        else if (node == TXLSXNode::Formula) XMLAppendText(text, FormulaText);
        else Inline.Characters(node, text);
    }

    void Closed(TXLSXNode node) override {
        if (node == TXLSXNode::Cell) StoreCell();
        else if (node == TXLSXNode::Row) EndRow();
        else Inline.Closed(node);
    }

    // A row without r follows the previous one.
    [[gnu::noinline]] void BeginRow(const TXMLElement& e) {
        if (const TXMLAttribute* r = e.Attribute("r")) {
            const auto number = XLSXParseUnsigned(r->Raw);
            if (!number || *number < 1 || *number > XLSMaxRow + 1u)
                throw EXLSError("Invalid row number \"" + XMLValue(*r) + "\" in " + PartName);
            RowIndex = static_cast<int>(*number - 1);
        } else {
            if (RowIndex >= XLSMaxRow) throw EXLSError("Row without number after the last row in " + PartName);
            ++RowIndex;
        }
        LastCol = -1;
        const auto [digitsEnd, ec] = std::to_chars(RowDigits, RowDigits + sizeof RowDigits, RowIndex + 1);
        RowDigitCount = static_cast<std::size_t>(digitsEnd - RowDigits);
        RowAttributes = TXLSRowAttributes();
        RowAttributes.Format = XLSXParseStyle(e.Attribute("s"));
        const auto flag = [&e](std::string_view name, std::uint8_t bit) -> std::uint8_t {
            const TXMLAttribute* a = e.Attribute(name);
            return a && XLSXParseBool(a->Raw) ? bit : 0;
        };
        RowAttributes.Options = flag("hidden", 1) | flag("customHeight", 2) | flag("collapsed", 4) |
                                flag("thickTop", 8) | flag("thickBot", 16) | flag("ph", 32);
        const TXMLAttribute* height = e.Attribute("ht");
        const double points = height ? XLSXParseNumber(height->Raw) : 0;
        RowAttributes.Height =
            points != 0 ? static_cast<std::uint16_t>(std::clamp(std::lround(points * 20), 0l, 65535l)) : 65535;
        const TXMLAttribute* level = e.Attribute("outlineLevel");
        const auto outline = level ? XLSXParseUnsigned(level->Raw) : std::nullopt;
        RowAttributes.OutlineLevel = static_cast<std::uint8_t>(outline ? std::min<std::uint64_t>(*outline, 7) : 0);
    }

    // The cell type a t attribute names; false for one the schema does not know.
    static bool CellTypeOf(std::string_view text, TCellType& type) {
        if (text.size() == 1) {
            switch (text[0]) {
            case 's': type = stctS; return true;
            case 'n': type = stctN; return true;
            case 'b': type = stctB; return true;
            case 'e': type = stctE; return true;
            case 'd': type = stctD; return true;
            default: return false;
            }
        }
        if (text == "str") type = stctStr;
        else if (text == "inlineStr") type = stctInlineStr;
        else return false;
        return true;
    }

    // A cell reference into Col and Row; most name the row being read,
    // whose number is then matched as text.
    bool ParseCellRefInRow(std::string_view text) {
        unsigned c = 0;
        const std::size_t letters = ColumnLetters(text, c);
        bool inRow = letters > 0 && letters <= 3 && c - 1 <= static_cast<unsigned>(XLSMaxCol) &&
                     text.size() - letters == RowDigitCount;
        // By hand: the digits are too few for a library call.
        for (std::size_t i = 0; inRow && i < RowDigitCount; ++i) inRow = text[letters + i] == RowDigits[i];
        if (!inRow) return ParseCellRef(text, Col, Row);
        Col = static_cast<int>(c - 1);
        Row = RowIndex;
        return true;
    }

    void EndRow() { Store.SetRowAttributes(RowIndex, RowAttributes); }

    // A cell of the given start tag.
    [[gnu::always_inline]] void BeginCell(const TXMLElement& e) {
        // r, s and t in one pass: this runs for every cell of the sheet.
        const TXMLAttribute *r = nullptr, *s = nullptr, *t = nullptr;
        for (const TXMLAttribute& a : e.Attributes) {
            if (a.Local.size() != 1 || !a.Prefix.empty()) continue;
            switch (a.Local[0]) {
            case 'r': r = r ? r : &a; break;
            case 's': s = s ? s : &a; break;
            case 't': t = t ? t : &a; break;
            default: break;
            }
        }
        BeginCell(r, s, t);
    }

    // A cell of the given reference, style and type attributes. A cell
    // without r takes the column after the row's previous cell.
    void BeginCell(const TXMLAttribute* r, const TXMLAttribute* s, const TXMLAttribute* t) {
        if (r) {
            if (!ParseCellRefInRow(r->Raw)) FailCellRef(*r);
        } else {
            Row = std::max(RowIndex, 0);
            if (LastCol >= XLSMaxCol) FailCellBeyondLastColumn();
            Col = LastCol + 1;
        }
        LastCol = Col;
        Format = XLSXParseStyle(s);
        Type = stctN;
        if (t && !CellTypeOf(t->Raw, Type)) FailCellType(*t);
        Value.clear();
        ValueText = {};
        HasValue = false;
        HasFormula = false;
        HasInline = false;
        Inline.Clear();
    }

    [[gnu::noinline]] void BeginFormula(const TXMLElement& e) {
        HasFormula = true;
        FormulaText.clear();
        FormulaType = stcftNormal;
        if (e.Attributes.empty()) { // a plain formula, as most are
            FormulaRef.clear();
            SharedIndex.reset();
            TableOptions = 0;
            Input1.clear();
            Input2.clear();
            return;
        }
        if (const TXMLAttribute* t = e.Attribute("t")) {
            const std::string type = XMLValue(*t);
            FormulaType = type == "array" ? stcftArray : type == "dataTable" ? stcftDataTable
                        : type == "shared" ? stcftShared : stcftNormal;
        }
        const auto text = [&e](std::string_view name) {
            const TXMLAttribute* a = e.Attribute(name);
            return a ? XMLValue(*a) : std::string();
        };
        FormulaRef = text("ref");
        SharedIndex = XLSXParseUnsigned(text("si"));
        TableOptions = static_cast<std::uint8_t>((XLSXParseBool(text("dt2D")) ? 4 : 0) | (XLSXParseBool(text("dtr")) ? 8 : 0) |
                                                 (XLSXParseBool(text("del1")) ? 1 : 0) | (XLSXParseBool(text("del2")) ? 2 : 0));
        Input1 = text("r1");
        Input2 = text("r2");
    }

    // The area of an array or table formula, the cell itself without ref.
    TXLSFormulaHelper::TArea FormulaArea() const {
        if (FormulaRef.empty()) return {static_cast<std::uint16_t>(Col), static_cast<std::uint32_t>(Row),
                                        static_cast<std::uint16_t>(Col), static_cast<std::uint32_t>(Row)};
        const auto area = ParseArea(FormulaRef);
        if (!area) Fail("Invalid formula range \"" + FormulaRef + "\"");
        return *area;
    }

    void StoreCell() {
        if (HasFormula) StoreFormulaCell();
        else if (const TFormulaAreas::TEntry* area = Areas.Find(Col, Row)) StoreAreaMember(*area);
        else if (!ValueText.empty()) StoreValue();
        else if (Type == stctInlineStr) Store.StoreText(Col, Row, InlineText(), Format);
        else Store.StoreBlank(Col, Row, Format);
    }

    // An inline string cell's text: its is element, else its value.
    std::u16string InlineText() const { return HasInline ? Inline.Joined() : Utf8ToUtf16(ValueText); }

    void StoreValue() {
        switch (Type) {
        case stctB:
            Store.StoreBoolean(Col, Row, XLSXParseBool(ValueText) ? 1 : 0, Format);
            break;
        case stctN:
            Store.StoreNumber(Col, Row, XLSXParseNumber(ValueText), Format);
            break;
        case stctE:
            Store.StoreError(Col, Row, XLSErrorCodeOfText(Utf8ToUtf16(ValueText)), Format);
            break;
        case stctS:
            Store.StoreSharedString(Col, Row, SharedStringIndex(), Format);
            break;
        case stctStr:
            throw EXLSError("Illegal use of formula string");
        case stctD:
            if (const auto serial = SerialDate(ValueText, Date1904)) Store.StoreDateNumber(Col, Row, *serial, Format);
            else Store.StoreDateText(Col, Row, Utf8ToUtf16(ValueText), Format);
            break;
        case stctInlineStr:
            Store.StoreText(Col, Row, InlineText(), Format);
            break;
        }
    }

    // The shared string that v names, checked against the table.
    int SharedStringIndex() const {
        const auto index = XLSXParseUnsigned(ValueText);
        if (!index || *index >= static_cast<std::uint64_t>(Strings.Count())) FailSharedStringIndex(index.has_value());
        return static_cast<int>(*index);
    }

    [[noreturn, gnu::noinline]] void FailSharedStringIndex(bool isNumber) const {
        if (!isNumber) Fail("Invalid shared string index \"" + std::string(ValueText) + "\"");
        Fail("Shared string index " + std::string(ValueText) + " outside the table of " + std::to_string(Strings.Count()) + " strings");
    }

    // The cached result of a formula by the cell's type. Some writers give a
    // text result as a shared string (t="s") or an inline string; both are
    // taken as the text they name; a date (t="d") as a date cell's value is.
    void SetResult() {
        if (ValueText.empty() && !(Type == stctStr && HasValue) && !(Type == stctInlineStr && HasInline))
            return SetMissingResult();
        ++OtherResults;
        switch (Type) {
        case stctB:
            Formula.SetResultBoolean(XLSXParseBool(ValueText));
            break;
        case stctN:
            Formula.SetResultNumber(XLSXParseNumber(ValueText));
            if (Formula.ResultNumber == 0) {
                // Kept as a blank result: it stands for none when the whole
                // workbook has no other (TXLSCellHints::BlankResultsUncomputed).
                Formula.ResultNotes |= TXLSFormulaHelper::rnBlank;
                --OtherResults;
                ++ZeroResults;
            }
            break;
        case stctE:
            Formula.SetResultError(Utf8ToUtf16(ValueText));
            break;
        case stctStr:
            Formula.SetResultText(Utf8ToUtf16(ValueText));
            break;
        case stctD:
            if (const auto serial = SerialDate(ValueText, Date1904)) Formula.SetResultNumber(*serial);
            else Formula.SetResultText(Utf8ToUtf16(ValueText));
            Formula.ResultNotes |= TXLSFormulaHelper::rnDate;
            break;
        case stctS:
            Formula.SetResultText(std::u16string(Strings.GetString(SharedStringIndex())));
            break;
        case stctInlineStr:
            Formula.SetResultText(InlineText());
            break;
        }
    }

    // A formula whose cell holds no result (no value, or an empty one where
    // the result is no text), as writers leave the formulas they do not
    // compute: a stand-in of the cell's type (0, false or an empty text),
    // noted as missing.
    [[gnu::noinline]] void SetMissingResult() {
        if (Type == stctN) Formula.SetResultNumber(0);
        else if (Type == stctB) Formula.SetResultBoolean(false);
        else Formula.SetResultText(u"");
        Formula.ResultNotes |= TXLSFormulaHelper::rnMissing;
    }

    void StartFormula() {
        Formula.Reset();
        Formula.Col = Col;
        Formula.Row = Row;
        Formula.Format = Format;
    }

    // A shared formula's master keeps its text; a dependant inside the
    // master's area is stored with the compiled form of a reference to its
    // master (token 0x01, the master's row in 32 and its column in 16 bits),
    // from which its own formula follows by the offset between the two.
    [[gnu::noinline]] void StoreFormulaCell() {
        StartFormula();
        const TXLSFormulaHelper::TCellPos self{static_cast<std::uint16_t>(Col), static_cast<std::uint32_t>(Row)};
        switch (FormulaType) {
        case stcftNormal:
            Formula.SetText(Utf8ToUtf16(FormulaText));
            break;
        case stcftArray:
            Formula.Area = FormulaArea();
            Areas.Add({*Formula.Area, TXLSFormulaHelper::ffArrayMember, self});
            Formula.Form = TXLSFormulaHelper::ffArray;
            Formula.SetText(Utf8ToUtf16(FormulaText));
            break;
        case stcftDataTable: {
            Areas.Add({FormulaArea(), TXLSFormulaHelper::ffTableMember, self});
            int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
            ParseCellRef(Input1, c1, r1);
            ParseCellRef(Input2, c2, r2);
            Formula.Table = TXLSFormulaHelper::TTable{TableOptions, static_cast<std::uint16_t>(c1), static_cast<std::uint32_t>(r1),
                                                      static_cast<std::uint16_t>(c2), static_cast<std::uint32_t>(r2)};
            Formula.Form = TXLSFormulaHelper::ffTable;
            break;
        }
        case stcftShared:
            if (!SharedIndex) Fail("Shared formula without index");
            if (!FormulaText.empty()) {
                Formula.SetText(Utf8ToUtf16(FormulaText));
                Shared.insert_or_assign(*SharedIndex, TSharedFormula{self, FormulaArea()});
            } else {
                const auto master = Shared.find(*SharedIndex);
                if (master == Shared.end()) Fail("Shared formula " + std::to_string(*SharedIndex) + " has no master cell");
                if (AreaHolds(master->second.Area, Col, Row)) {
                    const auto& m = master->second.Master;
                    const std::uint8_t exp[] = {0x01,
                                                static_cast<std::uint8_t>(m.Row), static_cast<std::uint8_t>(m.Row >> 8),
                                                static_cast<std::uint8_t>(m.Row >> 16), static_cast<std::uint8_t>(m.Row >> 24),
                                                static_cast<std::uint8_t>(m.Col), static_cast<std::uint8_t>(m.Col >> 8)};
                    Formula.SetCompiled(exp);
                }
            }
            break;
        }
        SetResult();
        Store.StoreFormula(Formula);
    }

    [[gnu::noinline]] void StoreAreaMember(const TFormulaAreas::TEntry& area) {
        StartFormula();
        Formula.Form = area.MemberForm;
        Formula.Anchor = area.Anchor;
        SetResult();
        Store.StoreFormula(Formula);
    }

    TXLSCellStore& Store;
    const TXLSSharedStrings& Strings;
    const std::string& PartName;
    const bool Date1904;

    // The row being read.
    int RowIndex = -1;
    int LastCol = -1;
    char RowDigits[8] = {}; // RowIndex + 1 as text
    std::size_t RowDigitCount = 0;
    TXLSRowAttributes RowAttributes;

    // The cell being read.
    int Col = 0, Row = 0;
    std::uint16_t Format = 0;
    TCellType Type = stctN;
    std::string Value;          // the value's text when it had to be decoded or came in pieces
    std::string_view ValueText; // the value's text: Value or the bytes of the document
    bool HasValue = false;      // a v element, be it empty
    bool HasInline = false;
    TXLSXStringItem Inline;

    // Its formula.
    bool HasFormula = false;
    TFormulaType FormulaType = stcftNormal;
    std::string FormulaText, FormulaRef, Input1, Input2;
    std::optional<std::uint64_t> SharedIndex;
    std::uint8_t TableOptions = 0;

    TXLSFormulaHelper Formula;
    TXMLRawTag RawCellTag, RawFormulaTag, RawValueTag; // of a cell read from the bytes
    TFormulaAreas Areas;
    std::unordered_map<std::uint64_t, TSharedFormula> Shared;
};

}  // namespace

void XLSXReadWorksheet(TXLSZipStream& part, const TXLSXSheetTarget& target, const TXLSXWarning& warning,
                       TXLSXFormulaResults& results) {
    TWorksheetHandler handler(warning, target);
    XLSXParsePart(part, handler);
    results.Zero += handler.ZeroResults;
    results.Other += handler.OtherResults;
}
