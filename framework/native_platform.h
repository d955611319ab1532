// Declarations of the native stand-ins for Windows functions used by module
// code. On Windows the real functions are used instead.
#pragma once

extern "C" {
// user32's wsprintfA, as far as module code needs it: literal characters,
// "%%", and "%d" with an optional '0' flag and width ("%02d"). Writes the
// text and a NUL; returns the number of characters written, NUL excluded.
// Like the original it takes no buffer size: the caller's format bounds the
// text.
int wsprintfA(char* buffer, const char* format, ...);
}
