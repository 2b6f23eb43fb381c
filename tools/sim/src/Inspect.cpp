/*
 * Reads the running game through brio's director and scene graph and turns what it finds into node
 * pointers, property values, one-line text and JSON. Lookups start at topScene() and go through
 * walk(), whose order decides which node a reference means, which image gets which index and which
 * node lies on top. The same property reads feed the checks (numberProp, textProp), the printed
 * line (describe) and the dump (jsonTree), so a property added to one usually belongs in the
 * others. Nothing is cached between calls, and the pointers and references handed out belong to
 * the scene, so they are for use before the next frame.
 */
#include "Inspect.h"

#include "sim/Dump.h"

#include "scenekit/Inspectable.h"
#include "scenekit/SceneBase.h"

#include <brio/director.h>
#include <brio/progress.h>
#include <cmath>

#include <cstdio>
#include <map>

namespace sim {

namespace {

// imageOf returns a reference, so its "no image" answer needs a string that outlives the call.
const std::string kEmpty;

// Depth first in drawing order: children below z 0 first, then the node, then the rest.
// f returns true to stop; so does walk.
template <class F> bool walk(const brio::Node* n, F& f) {
    // The split relies on children() being sorted by z. With children at z -2, -1, 0 and 3, the
    // first loop visits two, the node itself follows, and the second loop continues from the same
    // i with the other two.
    const auto& children = n->children();
    size_t i = 0;
    for (; i < children.size() && children[i]->localZOrder() < 0; ++i)
        if (walk(children[i], f)) return true;
    if (f(n)) return true;
    for (; i < children.size(); ++i)
        if (walk(children[i], f)) return true;
    return false;
}

// The first node below `from` (not `from` itself unless includeSelf) that the step names.
const brio::Node* findStep(const brio::Node* from, const RefStep& step, bool includeSelf) {
    // Shared by the calls of match during one walk: found is the result, and seen counts the image
    // hits passed over so far.
    const brio::Node* found = nullptr;
    int seen = 0;
    auto match = [&](const brio::Node* n) {
        // Below the first step the start node is excluded, so in A/A the second step looks for
        // another A under the first instead of finding the first again.
        if (n == from && !includeSelf) return false;
        bool hit = step.image ? imageOf(n) == step.text : n->name() == step.text;
        if (!hit) return false;
        // The index counts from 0 in drawing order: with index 2, hits 0 and 1 are skipped and the
        // third is taken. Names have no index, so the first node with the name wins.
        if (step.image && seen++ < step.index) return false;
        found = n;
        return true;
    };
    walk(from, match);
    return found;
}

// The index is written even when it is 0, so an image step reads as "IMAGE"#0 in messages.
std::string stepText(const RefStep& s) {
    if (!s.image) return s.text;
    return "\"" + s.text + "\"#" + std::to_string(s.index);
}

} // namespace

// When the director reports no running scene but has scenes on its stack, the last one stands in.
// The pointer stays the director's.
brio::Scene* topScene() {
    auto& d = brio::Director::instance();
    if (brio::Scene* s = d.runningScene()) return s;
    const auto& stack = d.sceneStack();
    return stack.empty() ? nullptr : stack.back().get();
}

// Looks at the direct children alone; a layer nested deeper is not found. With several that
// qualify, the first in child order is the answer.
InspectableLayer* runningLayer() {
    brio::Scene* s = topScene();
    if (!s) return nullptr;
    for (brio::Node* c : s->children())
        if (auto* l = dynamic_cast<InspectableLayer*>(c)) return l;
    return nullptr;
}

std::string runningClass() {
    InspectableLayer* l = runningLayer();
    return l ? l->className() : std::string();
}

// A progress bar is not a Sprite here, so its picture is reached through the sprite it holds; a
// bar without one counts as having no image.
const std::string& imageOf(const brio::Node* n) {
    if (auto* s = dynamic_cast<const brio::Sprite*>(n)) return s->imageName();
    if (auto* p = dynamic_cast<const brio::ProgressBar*>(n))
        if (p->sprite()) return p->sprite()->imageName();
    return kEmpty;
}

// Takes the steps one by one, each search starting at the node the step before found. There is no
// going back: if the first A has no B below it, A/B fails even when a second A has one. A
// reference without steps gives the scene itself.
brio::Node* resolve(const NodeRef& ref, std::string* why) {
    const brio::Node* at = topScene();
    if (!at) {
        if (why) *why = "no scene is running";
        return nullptr;
    }
    for (size_t i = 0; i < ref.steps.size(); ++i) {
        // Only the first step may match its starting node, which lets a reference name the scene
        // itself.
        const brio::Node* next = findStep(at, ref.steps[i], i == 0);
        if (!next) {
            if (why) {
                *why = "no node " + stepText(ref.steps[i]);
                if (i > 0) *why += " below " + stepText(ref.steps[i - 1]);
            }
            return nullptr;
        }
        at = next;
    }
    // The search works on const nodes, but they were reached from the non-const scene of
    // topScene(), so dropping const here is valid.
    return const_cast<brio::Node*>(at);
}

// Hidden and fully transparent nodes count as well. The visitor returns false throughout, so the
// walk covers the whole tree.
int countImage(const std::string& image) {
    const brio::Scene* s = topScene();
    if (!s) return 0;
    int n = 0;
    auto count = [&](const brio::Node* node) {
        if (imageOf(node) == image) ++n;
        return false;
    };
    walk(s, count);
    return n;
}

brio::Vec2 screenCentre(const brio::Node* n) {
    return n->worldBoundingBox().center();
}

// Writes out only when it returns true. Flags and integers are widened to double so that one
// compare() serves them all.
bool numberProp(const brio::Node* n, Prop p, double& out) {
    switch (p) {
    // X and Y are the node's own position, while SX and SY below are the centre of its world box;
    // the two differ for a node inside a moved parent.
    case Prop::X:
        out = n->position().x;
        return true;
    case Prop::Y:
        out = n->position().y;
        return true;
    case Prop::SX:
        out = screenCentre(n).x;
        return true;
    case Prop::SY:
        out = screenCentre(n).y;
        return true;
    case Prop::ScaleX:
        out = n->scaleX();
        return true;
    case Prop::ScaleY:
        out = n->scaleY();
        return true;
    case Prop::Rotation:
        out = n->rotation();
        return true;
    case Prop::Opacity:
        out = n->opacity();
        return true;
    case Prop::Tag:
        out = n->tag();
        return true;
    case Prop::Z:
        out = n->localZOrder();
        return true;
    case Prop::Visible:
        // Visibility becomes 1 or 0, which the runner turns back into true or false for its
        // messages.
        out = n->isVisible() ? 1 : 0;
        return true;
    case Prop::Actions:
        out = n->numberOfRunningActions();
        return true;
    case Prop::Width:
        out = n->contentSize().width;
        return true;
    case Prop::Height:
        out = n->contentSize().height;
        return true;
    case Prop::R:
        out = n->color().r;
        return true;
    case Prop::G:
        out = n->color().g;
        return true;
    case Prop::B:
        out = n->color().b;
        return true;
    case Prop::Percent:
        if (auto* bar = dynamic_cast<const brio::ProgressBar*>(n)) {
            out = bar->percentage();
            return true;
        }
        return false;
    // These two are text and are read through textProp.
    case Prop::Image:
    case Prop::Name:
        return false;
    }
    return false;
}

// Anything other than Image yields the name, so callers must pass Image or Name.
const std::string& textProp(const brio::Node* n, Prop p) {
    return p == Prop::Image ? imageOf(n) : n->name();
}

std::string describe(const brio::Node* n) {
    std::string s = std::string("class=") + n->className();
    s += " name=";
    jsonString(s, n->name());
    // Left out when there is no image, whereas jsonTree writes an empty string so that its key is
    // present.
    if (!imageOf(n).empty()) {
        s += " image=";
        jsonString(s, imageOf(n));
    }
    brio::Rect box = n->worldBoundingBox();
    auto num = [&](const char* k, double v) {
        s += ' ';
        s += k;
        s += '=';
        s += formatNumber(v);
    };
    num("x", n->position().x);
    num("y", n->position().y);
    num("sx", box.midX());
    num("sy", box.midY());
    num("z", n->localZOrder());
    num("scaleX", n->scaleX());
    num("scaleY", n->scaleY());
    num("rotation", n->rotation());
    num("opacity", n->opacity());
    num("tag", n->tag());
    s += n->isVisible() ? " visible=true" : " visible=false";
    num("actions", n->numberOfRunningActions());
    num("width", n->contentSize().width);
    num("height", n->contentSize().height);
    num("r", n->color().r);
    num("g", n->color().g);
    num("b", n->color().b);
    // Left without a value because it is read only after numberProp says it has written it, which
    // happens for progress bars.
    double percent;
    if (numberProp(n, Prop::Percent, percent)) num("percent", percent);
    num("children", double(n->children().size()));
    return s;
}

void jsonString(std::string& out, std::string_view s) {
    out += '"';
    for (char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

std::string jsonNumber(double v) {
    if (std::isnan(v)) return "\"NaN\"";
    if (std::isinf(v)) return v > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    return formatNumber(v);
}

// Appends one object and recurses into the children. The helper num ends its entry with a comma,
// so the object must finish with an entry that has none: children stays last and new keys go
// before it.
void jsonTree(std::string& out, const brio::Node* n) {
    auto key = [&](const char* k) {
        out += '"';
        out += k;
        out += "\":";
    };
    auto num = [&](const char* k, double v) {
        key(k);
        out += jsonNumber(v);
        out += ',';
    };
    out += '{';
    key("name");
    jsonString(out, n->name());
    out += ',';
    key("class");
    jsonString(out, n->className());
    out += ',';
    key("image");
    jsonString(out, imageOf(n));
    out += ',';
    num("x", n->position().x);
    num("y", n->position().y);
    num("z", n->localZOrder());
    key("anchor");
    out += "[" + jsonNumber(n->anchorPoint().x) + "," + jsonNumber(n->anchorPoint().y) + "],";
    num("scaleX", n->scaleX());
    num("scaleY", n->scaleY());
    num("rotation", n->rotation());
    num("opacity", n->opacity());
    key("colour");
    out += "[" + std::to_string(n->color().r) + "," + std::to_string(n->color().g) + "," +
           std::to_string(n->color().b) + "],";
    num("tag", n->tag());
    key("visible");
    out += n->isVisible() ? "true," : "false,";
    num("actions", n->numberOfRunningActions());
    num("width", n->contentSize().width);
    num("height", n->contentSize().height);
    // The percent key appears for progress bars alone, so a reader of the dump must allow for its
    // absence.
    double percent;
    if (numberProp(n, Prop::Percent, percent)) num("percent", percent);
    brio::Rect box = n->worldBoundingBox();
    key("box");
    out += "{\"x\":" + jsonNumber(box.origin.x) + ",\"y\":" + jsonNumber(box.origin.y) +
           ",\"width\":" + jsonNumber(box.size.width) + ",\"height\":" + jsonNumber(box.size.height) + "},";
    key("children");
    out += '[';
    bool first = true;
    for (const brio::Node* c : n->children()) {
        if (!first) out += ',';
        first = false;
        jsonTree(out, c);
    }
    out += "]}";
}

// A disabled dispatcher or a missing inspectable layer means no. For a SceneBase the answer comes
// from its one listener, and a null listener there gives false without trying the search below.
bool touchReachesScene() {
    auto& events = brio::Director::instance().events();
    if (!events.isEnabled()) return false;
    InspectableLayer* layer = runningLayer();
    if (!layer) return false;
    // The screens keep their one touch listener in the pattern's member; asking it directly keeps a
    // check that runs every frame free of allocations.
    if (auto* scene = dynamic_cast<SceneBase*>(layer))
        return scene->touchListener && events.wouldReceiveTouch(scene->touchListener.get());
    // Layers of another type are asked through the dispatcher, and one willing touch listener is
    // enough.
    for (brio::EventListener* l : events.listenersFor(layer))
        if (auto* t = dynamic_cast<brio::TouchListener*>(l))
            if (events.wouldReceiveTouch(t)) return true;
    return false;
}

} // namespace sim

namespace sim {

namespace {

// Shown: it and every node above it visible, and not fully transparent itself.
bool shown(const brio::Node* n) {
    if (n->opacity() == 0) return false;
    for (const brio::Node* at = n; at; at = at->parent())
        if (!at->isVisible()) return false;
    return true;
}

std::string label(const brio::Node* n) {
    std::string s = n->name();
    if (const std::string& image = imageOf(n); !image.empty()) s += " \"" + image + "\"";
    return s;
}

} // namespace

// The point is compared with world boxes, so it must be in their coordinates. Unnamed nodes and
// the scene itself are passed over: a point on an unnamed picture inside a named button gives the
// button. The result is empty when nothing matches.
std::string nodeUnder(brio::Vec2 p) {
    const brio::Scene* s = topScene();
    if (!s) return "";
    const brio::Node* hit = nullptr;
    // The walk goes in drawing order: the last shown node that holds the point is on top.
    auto look = [&](const brio::Node* n) {
        if (n != s && !n->name().empty() && shown(n) && n->worldBoundingBox().contains(p)) hit = n;
        return false;
    };
    walk(s, look);
    return hit ? label(hit) : std::string();
}

std::vector<NodeLook> namedNodes() {
    std::vector<NodeLook> out;
    const brio::Scene* s = topScene();
    if (!s) return out;
    // Counts names over the whole tree. A duplicate may turn up long after the first was stored,
    // so the removal waits until the walk is over: ok, icon, ok leaves just icon.
    std::map<std::string, int> seen;
    auto take = [&](const brio::Node* n) {
        if (n != s && !n->name().empty()) {
            ++seen[n->name()];
            // Hidden nodes are kept too, with their visibility and opacity, for the caller to
            // judge.
            out.push_back({n->name(), n->isVisible(), n->opacity(), imageOf(n)});
        }
        return false;
    };
    walk(s, take);
    // A name given twice is no reference the runner can resolve by name alone.
    std::erase_if(out, [&](const NodeLook& l) { return seen[l.name] > 1; });
    return out;
}

} // namespace sim

namespace sim {

// Booleans travel as numbers with a flag beside them. The list is empty when no inspectable layer
// runs.
std::vector<MemberValue> runningMembers() {
    std::vector<MemberValue> out;
    if (const InspectableLayer* layer = runningLayer())
        for (const NamedValue& m : layer->members())
            out.push_back({m.name, m.isBool(), m.number()});
    return out;
}

} // namespace sim
