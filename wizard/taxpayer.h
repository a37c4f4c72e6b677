// Checks of the taxpayer dialog, in the order the dialog runs them.
#pragma once

#include <string>

// The placeholder texts of the two boxes; a box holding its placeholder is empty.
inline const std::string NsrsbhHint = "纳税人识别号";
inline const std::string NsrmcHint = "纳税人名称";

// "ok" or the first message: number, name, then statement type (a key that
// is empty or reads as the integer 0 is no choice). The number becomes part
// of the output file's name, so one that a file name cannot hold is refused.
std::string CheckNsrxxInput(const std::string& nsrsbh, const std::string& nsrmc, const std::string& cwbblx_dm);

// "ok", or the message for a taxpayer number that cannot be part of a file name.
std::string CheckNsrsbhForFileName(const std::string& nsrsbh);
