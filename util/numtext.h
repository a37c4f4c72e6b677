// The general decimal form of a number, as cell values are written out.
#pragma once

#include <string>

// Rounded to 15 significant digits, without trailing zeros, "." as the
// decimal separator whatever the locale. Magnitudes from 0.0001 up to (not
// including) 1E15 after rounding are written plainly ("1234.5", "0.0001"),
// all others in scientific notation ("1E15", "1.5E-5", "-2.25E20"). Zero
// (also -0) is "0"; not-a-number and infinities are "NAN", "INF", "-INF".
std::string FormatGeneral(double value);
