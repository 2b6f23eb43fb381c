// Engine-internal glue between the scene graph and the director; not part of the public API.
#pragma once

#include "brio/node.h"

namespace brio {

class Director;

namespace detail {

// The director while its services (scheduler, actions, events) exist; nullptr before the first
// Director::instance() call and while it is being torn down. Node destructors use this so that a
// node that outlives the director does not build a new one.
Director* liveDirector();

// Visits `root` with `parentToTarget`, then draws everything it collected, lower global z first.
// Nests: a tree drawn while another is being collected is drawn on its own, at once.
void drawTree(Node* root, Renderer& r, const Affine& parentToTarget);

// Calls fn(node) for every node under (and including) `root` in drawing order before global z is
// applied: children of negative z, the node, the other children. Invisible nodes are included.
template <class F> void forEachInDrawOrder(Node* root, F& fn) {
    const auto& kids = root->children();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->localZOrder() < 0; ++i)
        forEachInDrawOrder(kids[i], fn);
    fn(root);
    for (; i < kids.size(); ++i)
        forEachInDrawOrder(kids[i], fn);
}

} // namespace detail
} // namespace brio
