// Stand-ins for the few Windows functions that module code calls, for the
// native build. Each produces what the Windows function produces.
#include "native_platform.h"
