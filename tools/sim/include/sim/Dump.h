// The state dump of a running game as JSON: what a scenario's `dump` line writes, and what the
// desktop app writes when a tester marks a moment of a recorded play, so that the two compare.
#pragma once

#include "sim/ScriptedHost.h"

#include <brio/base.h>
#include <brio/render.h>
#include <brio/store.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sim {

struct DumpInput {
    double time = 0;    // seconds since launch: frames / 60
    uint64_t frame = 0; // frames since launch
    bool landscape = false;
    // The store as a later launch would read it from its file.
    std::vector<std::pair<std::string, brio::Store::Value>> store;
    // The calls of the host activity's methods, with their times.
    std::vector<ScriptedHost::Call> host;
};

// The scenario format's state dump: time, frame, orientation, scene, depth, globals, members,
// store, host, audio (effects and events when the audio is recorded), touch and tree.
std::string stateDump(const DumpInput& in);

// The class of the topmost scene's layer ("" when there is none), as `expect scene` reads it.
std::string runningClass();

// The topmost shown node with a name whose box holds the screen point (design units): its name and
// its image in quotes (`panelItems[2] "SV_PanelTowel.png"`), "" when there is none.
std::string nodeUnder(brio::Vec2 screenPoint);

// What a scenario can check of each node of the running scene whose name is its own.
struct NodeLook {
    std::string name;
    bool visible = true;
    int opacity = 255;
    std::string image;
    bool operator==(const NodeLook&) const = default;
};
std::vector<NodeLook> namedNodes();

// The members the running scene exposes to `expect member`, with their values now.
struct MemberValue {
    std::string name;
    bool isBool = false;
    double number = 0;
};
std::vector<MemberValue> runningMembers();

// Bilinear resampling, as `shot` brings the screen to the design size.
brio::Image resample(const brio::Image& src, int w, int h);

} // namespace sim
