// The system's error codes said in Chinese. The C library describes errno
// values in English (or in the language of the C locale); a message for the
// accountant gives a Chinese explanation first and keeps the system's own
// text after it for whoever has to look further.
#pragma once

#include <string>

// "磁盘空间不足（No space left on device）" for ENOSPC; the system's text
// alone for codes without an explanation of their own.
std::string SystemErrorText(int error);
