-- Schema of Tallorin.db, version 4 (the file's user_version; the program
-- upgrades an older file as it opens it, see db/dbupgrade.h). The program
-- reads xh as an integer and every other column as text; it writes only
-- sys_nsrxx, nsr_cwbbmb, sys_sz and nsr_cwbbwj, and the reference tables
-- when it upgrades.

-- The taxpayer record; the program uses the first row.
CREATE TABLE sys_nsrxx (
  nsrsbh TEXT,
  nsrmc TEXT,
  cwbblx_dm TEXT,
  cwbblx TEXT
);

-- The program's settings remembered across runs: mc the setting's name, z its value.
CREATE TABLE sys_sz (
  mc TEXT PRIMARY KEY,
  z TEXT
);

-- The workbook (wjm, its path) and sheet (gzb) last chosen for each statement.
CREATE TABLE nsr_cwbbwj (
  cwbb_dm TEXT PRIMARY KEY,
  wjm TEXT,
  gzb TEXT
);

-- Statement types, each with the XML template of its import file.
CREATE TABLE dm_cwbblx (
  cwbblx_dm TEXT PRIMARY KEY,
  cwbblx TEXT,
  pellor_cwbblx_dm TEXT,
  tessik_cwbblx_dm TEXT,
  xml TEXT
);

-- The statements of each type, each with its XML fragment.
CREATE TABLE dm_cwbb (
  cwbb_dm TEXT PRIMARY KEY,
  cwbb TEXT,
  cwbblx_dm TEXT,
  pellor_cwbb_dm TEXT,
  tessik_cwbb_dm TEXT,
  xml TEXT
);

-- Default mapping templates: xh 0 is the column row, xh > 0 the data rows.
-- rec is the workbook row of a data row; for a two-sided statement (serachstr
-- names two label columns) rec2 is the row of the right half. rec_label and
-- rec2_label keep the text of the workbook's label cell at those rows when
-- the mapping was saved, so that a moved row can be noticed.
CREATE TABLE dm_cwbbmb (
  cwbb_dm TEXT,
  flh INTEGER,
  xh INTEGER,
  rec TEXT,
  sj01 TEXT, kz01 TEXT,
  sj02 TEXT, kz02 TEXT,
  sj03 TEXT, kz03 TEXT,
  sj04 TEXT, kz04 TEXT,
  sj05 TEXT, kz05 TEXT,
  sj06 TEXT, kz06 TEXT,
  sj07 TEXT, kz07 TEXT,
  sj08 TEXT, kz08 TEXT,
  sj09 TEXT, kz09 TEXT,
  sj10 TEXT, kz10 TEXT,
  sj11 TEXT, kz11 TEXT,
  sj12 TEXT, kz12 TEXT,
  sj13 TEXT, kz13 TEXT,
  sj14 TEXT, kz14 TEXT,
  sj15 TEXT, kz15 TEXT,
  sj16 TEXT, kz16 TEXT,
  sj17 TEXT, kz17 TEXT,
  sj18 TEXT, kz18 TEXT,
  sj19 TEXT, kz19 TEXT,
  sj20 TEXT, kz20 TEXT,
  sj21 TEXT, kz21 TEXT,
  sj22 TEXT, kz22 TEXT,
  sj23 TEXT, kz23 TEXT,
  sj24 TEXT, kz24 TEXT,
  sj25 TEXT, kz25 TEXT,
  sj26 TEXT, kz26 TEXT,
  sj27 TEXT, kz27 TEXT,
  sj28 TEXT, kz28 TEXT,
  sj29 TEXT, kz29 TEXT,
  sj30 TEXT, kz30 TEXT,
  rec2 TEXT,
  rec_label TEXT,
  rec2_label TEXT,
  PRIMARY KEY (cwbb_dm, flh, xh)
);

-- The taxpayer's saved mapping templates; same columns as the defaults.
CREATE TABLE nsr_cwbbmb (
  cwbb_dm TEXT,
  flh INTEGER,
  xh INTEGER,
  rec TEXT,
  sj01 TEXT, kz01 TEXT,
  sj02 TEXT, kz02 TEXT,
  sj03 TEXT, kz03 TEXT,
  sj04 TEXT, kz04 TEXT,
  sj05 TEXT, kz05 TEXT,
  sj06 TEXT, kz06 TEXT,
  sj07 TEXT, kz07 TEXT,
  sj08 TEXT, kz08 TEXT,
  sj09 TEXT, kz09 TEXT,
  sj10 TEXT, kz10 TEXT,
  sj11 TEXT, kz11 TEXT,
  sj12 TEXT, kz12 TEXT,
  sj13 TEXT, kz13 TEXT,
  sj14 TEXT, kz14 TEXT,
  sj15 TEXT, kz15 TEXT,
  sj16 TEXT, kz16 TEXT,
  sj17 TEXT, kz17 TEXT,
  sj18 TEXT, kz18 TEXT,
  sj19 TEXT, kz19 TEXT,
  sj20 TEXT, kz20 TEXT,
  sj21 TEXT, kz21 TEXT,
  sj22 TEXT, kz22 TEXT,
  sj23 TEXT, kz23 TEXT,
  sj24 TEXT, kz24 TEXT,
  sj25 TEXT, kz25 TEXT,
  sj26 TEXT, kz26 TEXT,
  sj27 TEXT, kz27 TEXT,
  sj28 TEXT, kz28 TEXT,
  sj29 TEXT, kz29 TEXT,
  sj30 TEXT, kz30 TEXT,
  rec2 TEXT,
  rec_label TEXT,
  rec2_label TEXT,
  PRIMARY KEY (cwbb_dm, flh, xh)
);

-- Header rows: "caption$align$width" per template column, and the label
-- columns of the automatic row matching in serachstr ("1" or "1$5").
CREATE TABLE dm_cwbbmb_bt (
  cwbb_dm TEXT,
  flh INTEGER,
  xh INTEGER,
  rec TEXT,
  bt01 TEXT,
  bt02 TEXT,
  bt03 TEXT,
  bt04 TEXT,
  bt05 TEXT,
  bt06 TEXT,
  bt07 TEXT,
  bt08 TEXT,
  bt09 TEXT,
  bt10 TEXT,
  bt11 TEXT,
  bt12 TEXT,
  bt13 TEXT,
  bt14 TEXT,
  bt15 TEXT,
  bt16 TEXT,
  bt17 TEXT,
  bt18 TEXT,
  bt19 TEXT,
  bt20 TEXT,
  bt21 TEXT,
  bt22 TEXT,
  bt23 TEXT,
  bt24 TEXT,
  bt25 TEXT,
  bt26 TEXT,
  bt27 TEXT,
  bt28 TEXT,
  bt29 TEXT,
  bt30 TEXT,
  serachstr TEXT
);

-- Other names of a statement's lines and columns: mc is an item name as the
-- default template's label columns hold it, or a column caption as the first
-- "$" item of a header cell holds it; bm is a name the same line or column
-- goes by in real workbooks.
CREATE TABLE dm_cwbb_bm (
  cwbb_dm TEXT,
  mc TEXT,
  bm TEXT
);

-- Rules among a statement's lines that every amount column satisfies: the
-- figure of line hc equals gs, a sum over line numbers of the same statement
-- ("+1..9 +14" is lines 1 to 9 plus line 14, "+18 -19" line 18 less line 19);
-- sm describes the rule. Line numbers are those of the XML's ewbhxh.
CREATE TABLE dm_cwbb_gs (
  cwbb_dm TEXT,
  hc TEXT,
  gs TEXT,
  sm TEXT
);

-- The lines of a statement whose amounts are written with xsws decimals
-- instead of two (earnings per share); hc is the XML's ewbhxh.
CREATE TABLE dm_cwbb_jd (
  cwbb_dm TEXT,
  hc TEXT,
  xsws INTEGER
);
