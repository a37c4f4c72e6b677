"""The statements Vennara ships: line items, line numbers, columns and XML names.

One table per statement, one line item a line:

    name | line number | total | "sample"

- A line without a line number is a heading (no amounts).
- A leading ">" marks a sub-item; sample workbooks indent it, the template
  stores the name without the marker.
- The total, when present, tells how the sample workbooks compute the line
  from other lines of the same column: "+1..9 +14" is lines 1 to 9 plus
  line 14, "+18 -19" is line 18 less line 19.
- A total is also a rule that every statement of this kind satisfies in
  every amount column, and goes into the reference data (dm_cwbb_gs) for the
  conversion to check, unless the fourth field says "sample": then only the
  sample workbooks add up that way. A line's "其中：" breakdown need not sum
  to it, nor need a list that the published format leaves open with "……".
  EXTRA_RULES holds the rules that are no line's total.

Balance sheets have two sides (assets; liabilities and equity) set side by
side; the shorter side gets blank rows before its final total so that the two
grand totals share the last row.

Both makesql.py (reference data) and samples/make_samples.py (sample
workbooks) read this module, so an item name is written down once.
"""

import re
from dataclasses import dataclass, field


@dataclass
class Line:
    name: str                 # item name as the published format writes it
    line: int | None          # line number; None for a heading
    total: str = ""           # sample formula over line numbers, "" for an input line
    indent: bool = False      # sub-item, indented in sample workbooks
    sample_only: bool = False  # the total holds in the samples only, it is no rule


@dataclass
class Amount:
    caption: str              # column caption in the header row and the sample sheet
    tag: str                  # XML element of the amount in a row element


@dataclass
class Statement:
    code: str                 # cwbb_dm
    name: str                 # cwbb, also the sheet name of the samples
    type_code: str            # cwbblx_dm
    form: str                 # form number printed under the title
    amounts: list[Amount]     # amount columns of one side, left to right
    left: list[Line]          # single-column statements: every line
    right: list[Line] = field(default_factory=list)  # balance sheets: liabilities and equity
    left_caption: str = "项目"
    right_caption: str = ""
    container: str = ""       # XML element around the statement's rows
    grid: str = ""            # XML element holding the row elements
    row: str = ""             # XML row element, one per line item

    @property
    def two_sided(self) -> bool:
        return bool(self.right)


def parse_lines(table: str) -> list[Line]:
    lines = []
    for raw in table.strip().splitlines():
        parts = [p.strip() for p in raw.split("|")]
        name = parts[0]
        indent = name.startswith(">")
        name = name.lstrip(">").strip()
        number = int(parts[1]) if len(parts) > 1 and parts[1] else None
        total = parts[2] if len(parts) > 2 else ""
        marker = parts[3] if len(parts) > 3 else ""
        if marker not in ("", "sample") or (marker and not total) or len(parts) > 4:
            raise ValueError(f"bad line: {raw}")
        lines.append(Line(name, number, total, indent, marker == "sample"))
    return lines


def grid_rows(st: Statement) -> list[tuple[Line | None, Line | None]]:
    """The statement's rows as (left line, right line) pairs, in sheet order."""
    if not st.two_sided:
        return [(line, None) for line in st.left]
    left, right = list(st.left), list(st.right)
    short, long_ = (left, right) if len(left) < len(right) else (right, left)
    pad = [None] * (len(long_) - len(short))
    short[-1:-1] = pad
    return list(zip(left, right))


# ---------------------------------------------------------------------------
# Type 1: 小企业会计准则 (会小企01表, 会小企02表, 会小企03表)

SMALL_BALANCE_ASSETS = parse_lines("""
流动资产：
货币资金 | 1
短期投资 | 2
应收票据 | 3
应收账款 | 4
预付账款 | 5
应收股利 | 6
应收利息 | 7
其他应收款 | 8
存货 | 9 | +10..13 | sample
>其中：原材料 | 10
>在产品 | 11
>库存商品 | 12
>周转材料 | 13
其他流动资产 | 14
流动资产合计 | 15 | +1..9 +14
非流动资产：
长期债券投资 | 16
长期股权投资 | 17
固定资产原价 | 18
减：累计折旧 | 19
固定资产账面价值 | 20 | +18 -19
在建工程 | 21
工程物资 | 22
固定资产清理 | 23
生产性生物资产 | 24
无形资产 | 25
开发支出 | 26
长期待摊费用 | 27
其他非流动资产 | 28
非流动资产合计 | 29 | +16..17 +20..28
资产总计 | 30 | +15 +29
""")

SMALL_BALANCE_LIABILITIES = parse_lines("""
流动负债：
短期借款 | 31
应付票据 | 32
应付账款 | 33
预收账款 | 34
应付职工薪酬 | 35
应交税费 | 36
应付利息 | 37
应付利润 | 38
其他应付款 | 39
其他流动负债 | 40
流动负债合计 | 41 | +31..40
非流动负债：
长期借款 | 42
长期应付款 | 43
递延收益 | 44
其他非流动负债 | 45
非流动负债合计 | 46 | +42..45
负债合计 | 47 | +41 +46
所有者权益（或股东权益）：
实收资本（或股本） | 48
资本公积 | 49
盈余公积 | 50
未分配利润 | 51
所有者权益（或股东权益）合计 | 52 | +48..51
负债和所有者权益（或股东权益）总计 | 53 | +47 +52
""")

SMALL_INCOME = parse_lines("""
一、营业收入 | 1
减：营业成本 | 2
营业税金及附加 | 3 | +4..10 | sample
>其中：消费税 | 4
>营业税 | 5
>城市维护建设税 | 6
>资源税 | 7
>土地增值税 | 8
>城镇土地使用税、房产税、车船税、印花税 | 9
>教育费附加、矿产资源补偿费、排污费 | 10
销售费用 | 11
>其中：商品维修费 | 12
>广告费和业务宣传费 | 13
管理费用 | 14
>其中：开办费 | 15
>业务招待费 | 16
>研究费用 | 17
财务费用 | 18
>其中：利息费用（收入以“-”号填列） | 19
加：投资收益（损失以“-”号填列） | 20
二、营业利润（亏损以“-”号填列） | 21 | +1 -2 -3 -11 -14 -18 +20
加：营业外收入 | 22
>其中：政府补助 | 23
减：营业外支出 | 24
>其中：坏账损失 | 25
>无法收回的长期债券投资损失 | 26
>无法收回的长期股权投资损失 | 27
>自然灾害等不可抗力因素造成的损失 | 28
>税收滞纳金 | 29
三、利润总额（亏损总额以“-”号填列） | 30 | +21 +22 -24
减：所得税费用 | 31
四、净利润（净亏损以“-”号填列） | 32 | +30 -31
""")

SMALL_CASH_FLOW = parse_lines("""
一、经营活动产生的现金流量：
销售产成品、商品、提供劳务收到的现金 | 1
收到其他与经营活动有关的现金 | 2
购买原材料、商品、接受劳务支付的现金 | 3
支付的职工薪酬 | 4
支付的税费 | 5
支付其他与经营活动有关的现金 | 6
经营活动产生的现金流量净额 | 7 | +1 +2 -3 -4 -5 -6
二、投资活动产生的现金流量：
收回短期投资、长期债券投资和长期股权投资收到的现金 | 8
取得投资收益收到的现金 | 9
处置固定资产、无形资产和其他非流动资产收回的现金净额 | 10
短期投资、长期债券投资和长期股权投资支付的现金 | 11
购建固定资产、无形资产和其他非流动资产支付的现金 | 12
投资活动产生的现金流量净额 | 13 | +8 +9 +10 -11 -12
三、筹资活动产生的现金流量：
取得借款收到的现金 | 14
吸收投资者投资收到的现金 | 15
偿还借款本金支付的现金 | 16
偿还借款利息支付的现金 | 17
分配利润支付的现金 | 18
筹资活动产生的现金流量净额 | 19 | +14 +15 -16 -17 -18
四、现金净增加额 | 20 | +7 +13 +19
加：期初现金余额 | 21
五、期末现金余额 | 22 | +20 +21
""")

# ---------------------------------------------------------------------------
# Type 2: 企业会计准则（一般企业）, the 2019 format for companies that apply
# the new financial-instrument, revenue and lease standards (会企01表..04表).
# The published format has no line numbers; the lines are numbered in order,
# headings left out, as the tax service's forms do.

GENERAL_BALANCE_ASSETS = parse_lines("""
流动资产：
货币资金 | 1
交易性金融资产 | 2
衍生金融资产 | 3
应收票据 | 4
应收账款 | 5
应收款项融资 | 6
预付款项 | 7
其他应收款 | 8
存货 | 9
合同资产 | 10
持有待售资产 | 11
一年内到期的非流动资产 | 12
其他流动资产 | 13
流动资产合计 | 14 | +1..13
非流动资产：
债权投资 | 15
其他债权投资 | 16
长期应收款 | 17
长期股权投资 | 18
其他权益工具投资 | 19
其他非流动金融资产 | 20
投资性房地产 | 21
固定资产 | 22
在建工程 | 23
生产性生物资产 | 24
油气资产 | 25
使用权资产 | 26
无形资产 | 27
开发支出 | 28
商誉 | 29
长期待摊费用 | 30
递延所得税资产 | 31
其他非流动资产 | 32
非流动资产合计 | 33 | +15..32
资产总计 | 34 | +14 +33
""")

GENERAL_BALANCE_LIABILITIES = parse_lines("""
流动负债：
短期借款 | 35
交易性金融负债 | 36
衍生金融负债 | 37
应付票据 | 38
应付账款 | 39
预收款项 | 40
合同负债 | 41
应付职工薪酬 | 42
应交税费 | 43
其他应付款 | 44
持有待售负债 | 45
一年内到期的非流动负债 | 46
其他流动负债 | 47
流动负债合计 | 48 | +35..47
非流动负债：
长期借款 | 49
应付债券 | 50
>其中：优先股 | 51
>永续债 | 52
租赁负债 | 53
长期应付款 | 54
预计负债 | 55
递延收益 | 56
递延所得税负债 | 57
其他非流动负债 | 58
非流动负债合计 | 59 | +49..50 +53..58
负债合计 | 60 | +48 +59
所有者权益（或股东权益）：
实收资本（或股本） | 61
其他权益工具 | 62
>其中：优先股 | 63
>永续债 | 64
资本公积 | 65
减：库存股 | 66
其他综合收益 | 67
专项储备 | 68
盈余公积 | 69
未分配利润 | 70
所有者权益（或股东权益）合计 | 71 | +61..62 +65 -66 +67..70
负债和所有者权益（或股东权益）总计 | 72 | +60 +71
""")

GENERAL_INCOME = parse_lines("""
一、营业收入 | 1
减：营业成本 | 2
税金及附加 | 3
销售费用 | 4
管理费用 | 5
研发费用 | 6
财务费用 | 7
>其中：利息费用 | 8
>利息收入 | 9
加：其他收益 | 10
投资收益（损失以“-”号填列） | 11
>其中：对联营企业和合营企业的投资收益 | 12
>以摊余成本计量的金融资产终止确认收益（损失以“-”号填列） | 13
净敞口套期收益（损失以“-”号填列） | 14
公允价值变动收益（损失以“-”号填列） | 15
信用减值损失（损失以“-”号填列） | 16
资产减值损失（损失以“-”号填列） | 17
资产处置收益（损失以“-”号填列） | 18
二、营业利润（亏损以“-”号填列） | 19 | +1 -2 -3 -4 -5 -6 -7 +10 +11 +14..18
加：营业外收入 | 20
减：营业外支出 | 21
三、利润总额（亏损总额以“-”号填列） | 22 | +19 +20 -21
减：所得税费用 | 23
四、净利润（净亏损以“-”号填列） | 24 | +22 -23
（一）持续经营净利润（净亏损以“-”号填列） | 25
（二）终止经营净利润（净亏损以“-”号填列） | 26
五、其他综合收益的税后净额 | 27 | +28 +33
（一）不能重分类进损益的其他综合收益 | 28 | +29..32 | sample
>1.重新计量设定受益计划变动额 | 29
>2.权益法下不能转损益的其他综合收益 | 30
>3.其他权益工具投资公允价值变动 | 31
>4.企业自身信用风险公允价值变动 | 32
（二）将重分类进损益的其他综合收益 | 33 | +34..39 | sample
>1.权益法下可转损益的其他综合收益 | 34
>2.其他债权投资公允价值变动 | 35
>3.金融资产重分类计入其他综合收益的金额 | 36
>4.其他债权投资信用减值准备 | 37
>5.现金流量套期储备 | 38
>6.外币财务报表折算差额 | 39
六、综合收益总额 | 40 | +24 +27
七、每股收益：
（一）基本每股收益 | 41
（二）稀释每股收益 | 42
""")

GENERAL_CASH_FLOW = parse_lines("""
一、经营活动产生的现金流量：
销售商品、提供劳务收到的现金 | 1
收到的税费返还 | 2
收到其他与经营活动有关的现金 | 3
经营活动现金流入小计 | 4 | +1..3
购买商品、接受劳务支付的现金 | 5
支付给职工以及为职工支付的现金 | 6
支付的各项税费 | 7
支付其他与经营活动有关的现金 | 8
经营活动现金流出小计 | 9 | +5..8
经营活动产生的现金流量净额 | 10 | +4 -9
二、投资活动产生的现金流量：
收回投资收到的现金 | 11
取得投资收益收到的现金 | 12
处置固定资产、无形资产和其他长期资产收回的现金净额 | 13
处置子公司及其他营业单位收到的现金净额 | 14
收到其他与投资活动有关的现金 | 15
投资活动现金流入小计 | 16 | +11..15
购建固定资产、无形资产和其他长期资产支付的现金 | 17
投资支付的现金 | 18
取得子公司及其他营业单位支付的现金净额 | 19
支付其他与投资活动有关的现金 | 20
投资活动现金流出小计 | 21 | +17..20
投资活动产生的现金流量净额 | 22 | +16 -21
三、筹资活动产生的现金流量：
吸收投资收到的现金 | 23
取得借款收到的现金 | 24
收到其他与筹资活动有关的现金 | 25
筹资活动现金流入小计 | 26 | +23..25
偿还债务支付的现金 | 27
分配股利、利润或偿付利息支付的现金 | 28
支付其他与筹资活动有关的现金 | 29
筹资活动现金流出小计 | 30 | +27..29
筹资活动产生的现金流量净额 | 31 | +26 -30
四、汇率变动对现金及现金等价物的影响 | 32
五、现金及现金等价物净增加额 | 33 | +10 +22 +31 +32
加：期初现金及现金等价物余额 | 34
六、期末现金及现金等价物余额 | 35 | +33 +34
""")

# Rows of the statement of changes in equity; every row carries amounts.
GENERAL_EQUITY = parse_lines("""
一、上年年末余额 | 1
加：会计政策变更 | 2
前期差错更正 | 3
其他 | 4
二、本年年初余额 | 5 | +1..4
三、本年增减变动金额（减少以“-”号填列） | 6 | +7..8 +13 +17
（一）综合收益总额 | 7
（二）所有者投入和减少资本 | 8 | +9..12
>1.所有者投入的普通股 | 9
>2.其他权益工具持有者投入资本 | 10
>3.股份支付计入所有者权益的金额 | 11
>4.其他 | 12
（三）利润分配 | 13 | +14..16
>1.提取盈余公积 | 14
>2.对所有者（或股东）的分配 | 15
>3.其他 | 16
（四）所有者权益内部结转 | 17 | +18..23
>1.资本公积转增资本（或股本） | 18
>2.盈余公积转增资本（或股本） | 19
>3.盈余公积弥补亏损 | 20
>4.设定受益计划变动额结转留存收益 | 21
>5.其他综合收益结转留存收益 | 22
>6.其他 | 23
四、本年年末余额 | 24 | +5..6
""")

# The equity components, the columns of 会企04表 within each year; the
# sample's total column adds them, treasury shares subtracted.
EQUITY_COMPONENTS = [
    # (caption, group caption or "", XML tag suffix)
    ("实收资本（或股本）", "", "Sszb"),
    ("优先股", "其他权益工具", "Yxg"),
    ("永续债", "其他权益工具", "Yxz"),
    ("其他", "其他权益工具", "Qtqygj"),
    ("资本公积", "", "Zbgj"),
    ("减：库存股", "", "Kcg"),
    ("其他综合收益", "", "Qtzhsy"),
    ("专项储备", "", "Zxcb"),
    ("盈余公积", "", "Yygj"),
    ("未分配利润", "", "Wfplr"),
    ("所有者权益合计", "", "Syzqyhj"),
]
EQUITY_YEARS = [("本年金额", "bn"), ("上年金额", "sn")]


def _equity_amounts() -> list[Amount]:
    amounts = []
    for year, prefix in EQUITY_YEARS:
        for caption, group, suffix in EQUITY_COMPONENTS:
            short = year[:2] + (group if group else "") + caption
            amounts.append(Amount(short, prefix + suffix))
    return amounts


STATEMENT_TYPES = [
    # (cwbblx_dm, cwbblx, root element of the import file)
    ("1", "小企业会计准则", "xqykjzzCwbb"),
    ("2", "企业会计准则（一般企业）", "ybqykjzzCwbb"),
]

STATEMENTS = [
    Statement("101", "资产负债表", "1", "会小企01表",
              [Amount("期末余额", "qmye"), Amount("年初余额", "ncye")],
              SMALL_BALANCE_ASSETS, SMALL_BALANCE_LIABILITIES,
              left_caption="资产", right_caption="负债和所有者权益（或股东权益）",
              container="xqyZcfzb", grid="zcfzbGrid", row="zcfzbGridlbVO"),
    Statement("102", "利润表", "1", "会小企02表",
              [Amount("本年累计金额", "bnljje"), Amount("本月金额", "byje")],
              SMALL_INCOME,
              container="xqyLrb", grid="lrbGrid", row="lrbGridlbVO"),
    Statement("103", "现金流量表", "1", "会小企03表",
              [Amount("本年累计金额", "bnljje"), Amount("本月金额", "byje")],
              SMALL_CASH_FLOW,
              container="xqyXjllb", grid="xjllbGrid", row="xjllbGridlbVO"),
    Statement("201", "资产负债表", "2", "会企01表",
              [Amount("期末余额", "qmye"), Amount("上年年末余额", "snnmye")],
              GENERAL_BALANCE_ASSETS, GENERAL_BALANCE_LIABILITIES,
              left_caption="资产", right_caption="负债和所有者权益（或股东权益）",
              container="ybqyZcfzb", grid="zcfzbGrid", row="zcfzbGridlbVO"),
    Statement("202", "利润表", "2", "会企02表",
              [Amount("本期金额", "bqje"), Amount("上期金额", "sqje")],
              GENERAL_INCOME,
              container="ybqyLrb", grid="lrbGrid", row="lrbGridlbVO"),
    Statement("203", "现金流量表", "2", "会企03表",
              [Amount("本期金额", "bqje"), Amount("上期金额", "sqje")],
              GENERAL_CASH_FLOW,
              container="ybqyXjllb", grid="xjllbGrid", row="xjllbGridlbVO"),
    Statement("204", "所有者权益变动表", "2", "会企04表",
              _equity_amounts(), GENERAL_EQUITY,
              container="ybqySyzqybdb", grid="syzqybdbGrid", row="syzqybdbGridlbVO"),
]


# ---------------------------------------------------------------------------
# Other names: {cwbb_dm: {name: [alias, ...]}}. A name is an item name as the
# template holds it or an amount column's caption; an alias is what the same
# line or column is called in workbooks made to older or looser versions of
# the format. No alias is another name of its statement.

# The notes on how to write a negative amount, which many workbooks leave out.
SIGN_NOTES = ("（损失以“-”号填列）", "（亏损以“-”号填列）",
              "（亏损总额以“-”号填列）", "（净亏损以“-”号填列）")
ORDER_PREFIX = re.compile(r"^(?:[一二三四五六七八九十]+、|（[一二三四五六七八九十]+）|加：|减：|其中：)")


def _bare_names(lines: list[Line]) -> dict[str, list[str]]:
    """Items with a sign note: the name without the note and without its
    order number or 加：/减：/其中：, as workbooks often print it."""
    aliases = {}
    for line in lines:
        for note in SIGN_NOTES:
            if line.name.endswith(note):
                aliases[line.name] = [ORDER_PREFIX.sub("", line.name[:-len(note)])]
    return aliases


_EQUITY_NAMES = {
    "实收资本（或股本）": ["实收资本", "股本"],
    "所有者权益（或股东权益）合计": ["所有者权益合计", "股东权益合计"],
    "负债和所有者权益（或股东权益）总计": ["负债和所有者权益总计", "负债和股东权益总计"],
}
_MONTH_CAPTIONS = {"本年累计金额": ["本年累计数", "本年累计"], "本月金额": ["本月数"]}
_PERIOD_CAPTIONS = {"本期金额": ["本期数"], "上期金额": ["上期数"]}

ALIASES = {
    "101": {
        "预付账款": ["预付款项"],
        "预收账款": ["预收款项"],
        **_EQUITY_NAMES,
        "期末余额": ["期末数", "期末金额"],
        "年初余额": ["年初数", "年初金额"],
    },
    "102": {
        "营业税金及附加": ["税金及附加"],
        "其中：利息费用（收入以“-”号填列）": ["利息费用"],
        **_bare_names(SMALL_INCOME),
        **_MONTH_CAPTIONS,
    },
    "103": _MONTH_CAPTIONS,
    "201": {
        "预付款项": ["预付账款"],
        "预收款项": ["预收账款"],
        **_EQUITY_NAMES,
        "期末余额": ["期末数"],
        "上年年末余额": ["年初余额", "年初数"],
    },
    "202": {
        "税金及附加": ["营业税金及附加"],
        **_bare_names(GENERAL_INCOME),
        **_PERIOD_CAPTIONS,
    },
    "203": _PERIOD_CAPTIONS,
}


# ---------------------------------------------------------------------------
# Rules: {cwbb_dm: [(line, expression, description), ...]} beyond the lines'
# totals, in the total syntax. Both balance sheets balance.

EXTRA_RULES = {
    "101": [(30, "+53", "资产总计等于负债和所有者权益（或股东权益）总计")],
    "201": [(34, "+72", "资产总计等于负债和所有者权益（或股东权益）总计")],
}

# ---------------------------------------------------------------------------
# Precision: {cwbb_dm: {line: decimals}} for the lines whose amounts are not
# 元 with two decimals. Earnings per share are 元 per share, published to
# four decimals; two would round a published figure away.

DECIMALS = {
    "202": {41: 4, 42: 4},
}

FILL_NOTE = re.compile(r"（[^（）]*填列）$")


def rule_name(line: Line) -> str:
    """The line's name as a rule describes it: without order number,
    加：/减：, and the note on how to write a negative amount."""
    return ORDER_PREFIX.sub("", FILL_NOTE.sub("", line.name))


def rules(st: Statement) -> list[tuple[int, str, str]]:
    """The statement's rules in line order, then EXTRA_RULES."""
    found = [(line.line, line.total, rule_name(line))
             for line in sorted(st.left + st.right, key=lambda l: l.line or 0)
             if line.total and not line.sample_only]
    return found + EXTRA_RULES.get(st.code, [])


def column_letter(n: int) -> str:
    """1 -> "A", 27 -> "AA"."""
    letters = ""
    while n > 0:
        n, rem = divmod(n - 1, 26)
        letters = chr(ord("A") + rem) + letters
    return letters


def layout(st: Statement) -> dict:
    """Template columns (1-based) of the statement's sheet layout.

    Single-column statements: item, line number, amounts.
    Balance sheets: asset item, line number, amounts, then the same for
    liabilities and equity.
    """
    n = len(st.amounts)
    left = {"item": 1, "line": 2, "amounts": list(range(3, 3 + n))}
    if not st.two_sided:
        return {"sides": [left], "width": 2 + n}
    base = 2 + n
    right = {"item": base + 1, "line": base + 2,
             "amounts": list(range(base + 3, base + 3 + n))}
    return {"sides": [left, right], "width": 2 * (2 + n)}
