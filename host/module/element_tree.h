// The walk of a gauge's element tree: the host's drawing and mouse rules,
// inspect, the art tool, the tests and the fuzzers all read the tree through
// it. Depth first, each element before its children and the children in the
// order of their list: the order in which the host draws them and inspect
// lists them. The records are the module's, so the walk is bounded: a child
// list is read to its NULL or kMaxElementList entries, and the children of an
// element at depth kMaxElementDepth (the root is at 0) are not visited.
#pragma once

#include <type_traits>

#include "gauges.h"

namespace gh {

inline constexpr int kMaxElementDepth = 32;   // element trees of gauges are a few levels deep
inline constexpr int kMaxElementList = 256;   // child lists are short

// What the visitor wants after seeing an element.
enum class ElementWalk {
    Descend,  // on to its children
    Skip,     // on to its next sibling, passing over its children
    Stop,     // the walk ends here
};

namespace element_tree_detail {

template <typename Visit>
bool walk(PELEMENT_HEADER element, int depth, Visit& visit) {
    if (element == nullptr) return true;
    if constexpr (std::is_void_v<std::invoke_result_t<Visit&, PELEMENT_HEADER, int>>) {
        visit(element, depth);
    } else {
        const ElementWalk next = visit(element, depth);
        if (next == ElementWalk::Stop) return false;
        if (next == ElementWalk::Skip) return true;
    }
    if (element->next_element == nullptr || depth >= kMaxElementDepth) return true;
    for (int i = 0; i < kMaxElementList && element->next_element[i] != nullptr; ++i)
        if (!walk(element->next_element[i], depth + 1, visit)) return false;
    return true;
}

}  // namespace element_tree_detail

// Calls visit(element, depth) for the tree under `root` (nullptr: none), in
// the order above; visit returns an ElementWalk, or nothing to always
// descend. False when the visitor stopped the walk.
template <typename Visit>
bool for_each_element(PELEMENT_HEADER root, Visit&& visit) {
    return element_tree_detail::walk(root, 0, visit);
}

}  // namespace gh
