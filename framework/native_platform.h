// Declarations of the native stand-ins for Windows functions used by module
// code. On Windows the real functions are used instead.
#pragma once
