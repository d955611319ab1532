// The one walk of a gauge's element tree: its order, what the visitor's
// answers do, and where it stops reading a tree that does not end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/element_tree.h"
#include "panel/display.h"

namespace {

// A tree of plain elements named by their resource ids:
//   1 ( 2 ( 3, 4 ), 5 ( 6 ) ), 7 is never reached (after the terminator).
struct SmallTree {
    ELEMENT_HEADER e[8] = {};
    PELEMENT_HEADER root_list[3] = {&e[2], &e[5], nullptr};
    PELEMENT_HEADER two_list[3] = {&e[3], &e[4], nullptr};
    PELEMENT_HEADER five_list[3] = {&e[6], nullptr, &e[7]};
    SmallTree() {
        for (int i = 0; i < 8; ++i) e[i].resource_id = i;
        e[1].next_element = root_list;
        e[2].next_element = two_list;
        e[5].next_element = five_list;
    }
    PELEMENT_HEADER root() { return &e[1]; }
};

// "id@depth" of each element visited, with the visitor's answer for some ids.
std::string walked(PELEMENT_HEADER root, int skip_id = 0, int stop_id = 0, bool* finished = nullptr) {
    std::string out;
    const bool whole = gh::for_each_element(root, [&](PELEMENT_HEADER e, int depth) {
        out += (out.empty() ? "" : " ") + std::to_string(e->resource_id) + "@" + std::to_string(depth);
        if (e->resource_id == stop_id) return gh::ElementWalk::Stop;
        if (e->resource_id == skip_id) return gh::ElementWalk::Skip;
        return gh::ElementWalk::Descend;
    });
    if (finished) *finished = whole;
    return out;
}

TEST(ElementTree, WalksDepthFirstParentsBeforeChildrenInListOrder) {
    SmallTree t;
    struct Case {
        const char* id;
        int skip, stop;
        const char* order;
        bool finished;
    } cases[] = {
        {"whole tree", 0, 0, "1@0 2@1 3@2 4@2 5@1 6@2", true},
        {"skip passes over the children only", 2, 0, "1@0 2@1 5@1 6@2", true},
        {"skip at the root", 1, 0, "1@0", true},
        {"stop ends the whole walk", 0, 3, "1@0 2@1 3@2", false},
    };
    for (const Case& c : cases) {
        bool finished = !c.finished;
        EXPECT_EQ(walked(t.root(), c.skip, c.stop, &finished), c.order) << c.id;
        EXPECT_EQ(finished, c.finished) << c.id;
    }
    EXPECT_EQ(walked(nullptr), "");
}

TEST(ElementTree, AVisitorWithoutAnAnswerAlwaysDescends) {
    SmallTree t;
    std::vector<int> ids;
    EXPECT_TRUE(gh::for_each_element(t.root(), [&](PELEMENT_HEADER e, int) { ids.push_back(e->resource_id); }));
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST(ElementTree, ATreeThatDoesNotEndIsReadToItsBounds) {
    // A list that is its own child: each level the same element again.
    ELEMENT_HEADER looped{};
    PELEMENT_HEADER self[] = {&looped, nullptr};
    looped.next_element = self;
    int deepest = -1, count = 0;
    gh::for_each_element(&looped, [&](PELEMENT_HEADER, int depth) { deepest = depth, ++count; });
    EXPECT_EQ(deepest, gh::kMaxElementDepth);
    EXPECT_EQ(count, gh::kMaxElementDepth + 1);

    // A child list without its terminator.
    ELEMENT_HEADER leaf{}, parent{};
    std::vector<PELEMENT_HEADER> endless(gh::kMaxElementList + 10, &leaf);
    parent.next_element = endless.data();
    count = 0;
    gh::for_each_element(&parent, [&](PELEMENT_HEADER, int) { ++count; });
    EXPECT_EQ(count, 1 + gh::kMaxElementList);
}

TEST(ElementTree, DisplayRulesKeepEachElementsParent) {
    SmallTree t;
    const std::vector<gh::ElementState> states = gh::collect_elements(t.root());
    std::vector<int> parents, ids;
    for (const gh::ElementState& s : states) {
        ids.push_back(s.element->resource_id);
        parents.push_back(s.parent);
    }
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(parents, (std::vector<int>{-1, 0, 1, 1, 0, 4}));
}

}  // namespace
