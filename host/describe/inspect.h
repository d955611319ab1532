// What a module declares, as data: the linkage, the gauge table, each gauge's
// element tree, failure and highlight lists, mouse list, bitmaps and version.
#pragma once

#include <string>

#include "base/json.h"
#include "module/module_loader.h"

namespace gh {

const char* element_kind_name(ENUM element_type);
const char* mouse_rect_type_name(ENUM rect_type);
const char* failure_action_name(ENUM action);

Json describe_module(const Module& module);
Json describe_gauge(const Module& module, const GAUGEHDR& gauge);
// The same data as indented text, for people.
std::string describe_as_text(const Json& value);

}  // namespace gh
