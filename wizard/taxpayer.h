// Checks of the taxpayer dialog, in the order the dialog runs them, and the
// rules of the taxpayer number.
//
// A taxpayer number is 15, 17, 18 or 20 letters and digits: the old tax
// registration number (area code and organisation code), a resident
// identity number with two more digits (17 or 20), or, at 18, a unified
// social credit code (GB 32100) or a resident identity number (GB 11643).
// It is compared as the user meant it: blanks around it dropped, full-width
// letters and digits read as ASCII, letters in upper case. Anything else
// is refused. An 18-character number whose check character fits neither
// code is only a warning: the user may know better, and the tax service
// decides.
#pragma once

#include <string>

// The placeholder texts of the two boxes; a box holding its placeholder is empty.
inline const std::string NsrsbhHint = "纳税人识别号";
inline const std::string NsrmcHint = "纳税人名称";

// One number as typed, checked.
struct TNsrsbhCheck {
    // The number to save and to show: trimmed at both ends (every kind of
    // whitespace, U+3000 and U+00A0 too), full-width letters and digits
    // folded to ASCII, ASCII letters upper-cased. Set also when refused.
    std::string Normalized;
    // Non-empty: the number is refused, with the message to show.
    std::string Error;
    // Non-empty (and Error empty): "请核对纳税人识别号：" and the reason; the
    // number may be saved once the user accepts it.
    std::string Warning;
};

// The rules above, for a number typed into the dialog or given on the
// command line. An empty text (or one of blanks) is "请输入纳税人识别号。".
TNsrsbhCheck CheckNsrsbh(const std::string& text);

// "ok" or the first message that refuses the input: number (CheckNsrsbh's
// Error), name, then statement type (a key that is empty or reads as the
// integer 0 is no choice). A warning of CheckNsrsbh does not refuse; ask
// CheckNsrsbh for it and save its Normalized number.
std::string CheckNsrxxInput(const std::string& nsrsbh, const std::string& nsrmc, const std::string& cwbblx_dm);

// "ok", or the message for a taxpayer number that cannot be part of a file
// name. The conversion asks it of the saved number, which may have been
// saved before the rules above.
std::string CheckNsrsbhForFileName(const std::string& nsrsbh);
