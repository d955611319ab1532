/*
 * Finds a gauge by name in one module's table, then a needle in that gauge's element tree by its
 * source variable. Both lookups return references to the modules' own records, not copies, and
 * throw when nothing matches.
 */
#include "module_records.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "module/element_tree.h"

// Exported by the record libraries, one per module.
extern "C" PGAUGEHDR* tarvo_art_tarvo5_gauge_table();
extern "C" PGAUGEHDR* tarvo_art_tarvo1_gauge_table();

namespace art {
namespace {

const ELEMENT_NEEDLE* find_needle(PELEMENT_HEADER root, ID variable) {
    const ELEMENT_NEEDLE* found = nullptr;
    gh::for_each_element(root, [&](PELEMENT_HEADER element, int depth) {
        if (element->element_type == ELEMENT_TYPE_NEEDLE) {
            const auto* needle = reinterpret_cast<const ELEMENT_NEEDLE*>(element);
            if (needle->source_var.id == variable) {
                found = needle;
                // The first match in walk order wins; later needles on the same variable are never
                // reached.
                return gh::ElementWalk::Stop;
            }
        }
        // Bounds the descent: an element at depth 16 is still tested, but its children are not.
        return depth < 16 ? gh::ElementWalk::Descend : gh::ElementWalk::Skip;
    });
    return found;
}

}  // namespace

const GAUGEHDR& module_gauge(int module, const char* gauge_name) {
    // Any number other than 5 selects tarvo1.
    PGAUGEHDR* table = module == 5 ? tarvo_art_tarvo5_gauge_table() : tarvo_art_tarvo1_gauge_table();
    // The table has no count; a null entry must end it.
    for (PGAUGEHDR* gauge = table; *gauge != nullptr; ++gauge)
        if (std::strcmp((*gauge)->gauge_name, gauge_name) == 0) return **gauge;
    throw std::runtime_error(std::string("no gauge ") + gauge_name + " in module " + std::to_string(module));
}

const ELEMENT_NEEDLE& needle_bound_to(const GAUGEHDR& gauge, ID variable) {
    if (const ELEMENT_NEEDLE* needle = find_needle(gauge.elements_list[0], variable)) return *needle;
    throw std::runtime_error(std::string("no needle on variable ") + std::to_string(variable) + " in " +
                             gauge.gauge_name);
}

}  // namespace art
