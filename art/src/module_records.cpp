/*
 * Finds a gauge by name in a module's exported table, then a needle by host variable in that
 * gauge's element tree. Both lookups return references into the record libraries' own data and
 * throw when nothing matches.
 */
#include "module_records.h"

#include <cstring>
#include <stdexcept>
#include <string>

// Exported by the record libraries, one per module.
extern "C" PGAUGEHDR* tarvo_art_tarvo5_gauge_table();
extern "C" PGAUGEHDR* tarvo_art_tarvo1_gauge_table();

namespace art {
namespace {

const ELEMENT_NEEDLE* find_needle(PELEMENT_HEADER element, ID variable, int depth) {
    // Searches depth first, a parent before its children, and returns the first match. The limit
    // ends the recursion should the records ever loop; elements more than 16 levels below the root
    // are not looked at.
    if (element == nullptr || depth > 16) return nullptr;
    if (element->element_type == ELEMENT_TYPE_NEEDLE) {
        const auto* needle = reinterpret_cast<const ELEMENT_NEEDLE*>(element);
        if (needle->source_var.id == variable) return needle;
    }
    if (element->next_element != nullptr)
        for (PPELEMENT_HEADER child = element->next_element; *child != nullptr; ++child)
            if (const ELEMENT_NEEDLE* found = find_needle(*child, variable, depth + 1)) return found;
    return nullptr;
}

}  // namespace

const GAUGEHDR& module_gauge(int module, const char* gauge_name) {
    // Any number other than 5 selects tarvo1.
    PGAUGEHDR* table = module == 5 ? tarvo_art_tarvo5_gauge_table() : tarvo_art_tarvo1_gauge_table();
    for (PGAUGEHDR* gauge = table; *gauge != nullptr; ++gauge)
        if (std::strcmp((*gauge)->gauge_name, gauge_name) == 0) return **gauge;
    throw std::runtime_error(std::string("no gauge ") + gauge_name + " in module " + std::to_string(module));
}

const ELEMENT_NEEDLE& needle_bound_to(const GAUGEHDR& gauge, ID variable) {
    if (const ELEMENT_NEEDLE* needle = find_needle(gauge.elements_list[0], variable, 0)) return *needle;
    throw std::runtime_error(std::string("no needle on variable ") + std::to_string(variable) + " in " +
                             gauge.gauge_name);
}

}  // namespace art
