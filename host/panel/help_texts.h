// What each tooltip id that these modules use means, in the host's words:
// the text a pilot's tooltip would show, for the live preview and tools.
#pragma once

#include <vector>

#include "gauges.h"

namespace gh {

struct HelpText {
    ID id;
    const char* text;
};

const std::vector<HelpText>& help_texts();
const char* help_text(ID id);  // nullptr for an id the host has no text for

}  // namespace gh
