// The SQL texts of the reads. They are shown as they stand in error
// messages, with "%s" replaced by the quoted code; see WithCode.
#pragma once

#include <string>

namespace sql {

inline const std::string Nsrxx = "select nsrsbh,nsrmc,cwbblx_dm,cwbblx from sys_nsrxx";

inline const std::string Cwbblx =
    "select cwbblx_dm,cwbblx,pellor_cwbblx_dm,tessik_cwbblx_dm,xml from dm_cwbblx order by cwbblx_dm";

inline const std::string Cwbb =
    "select cwbb_dm,cwbb,cwbblx_dm,pellor_cwbb_dm,tessik_cwbb_dm, xml from dm_cwbb where cwbblx_dm = %s "
    "order by cwbb_dm";

// The template select, the same text for the default and the saved templates.
inline std::string TemplateSql(const std::string& table)
{
    return "select cwbb_dm,flh,xh,rec,sj01,kz01,sj02,kz02,sj03,kz03,sj04,kz04,sj05,kz05,sj06,kz06,sj07,kz07,"
           "sj08,kz08,sj09,kz09,sj10,kz10,sj11,kz11,sj12,kz12,sj13,kz13,sj14,kz14,sj15,kz15,sj16,kz16,sj17,kz17,"
           "sj18,kz18,sj19,kz19,sj20,kz20, sj21, kz21, sj22, kz22, sj23, kz23, sj24, kz24, sj25, kz25, sj26, kz26, "
           "sj27, kz27, sj28, kz28, sj29, kz29, sj30, kz30, rec2, rec_label, rec2_label from " +
           table + " where cwbb_dm = %s and flh = 1 order by xh";
}

inline const std::string DefaultTemplate = TemplateSql("dm_cwbbmb");
inline const std::string SavedTemplate = TemplateSql("nsr_cwbbmb");

inline const std::string Header =
    "select cwbb_dm,flh,xh,rec,bt01,bt02,bt03,bt04,bt05,bt06,bt07,bt08,bt09,bt10,bt11,bt12,bt13,bt14,bt15,"
    "bt16,bt17,bt18,bt19,bt20, serachstr, bt21, bt22, bt23, bt24, bt25, bt26, bt27, bt28, bt29, bt30 "
    "from dm_cwbbmb_bt where cwbb_dm = %s";

inline const std::string Aliases = "select mc, bm from dm_cwbb_bm where cwbb_dm = %s order by rowid";

inline const std::string Rules = "select hc, gs, sm from dm_cwbb_gs where cwbb_dm = %s order by rowid";
inline const std::string Decimals = "select hc, xsws from dm_cwbb_jd where cwbb_dm = %s";

}  // namespace sql
