// Reading the running game: nodes by reference, their properties, and the JSON state dump.
#pragma once

#include "sim/Script.h"

#include <brio/node.h>

#include <string>

class InspectableLayer;

namespace sim {

// The topmost scene of the stack (nullptr before the first scene runs).
brio::Scene* topScene();
// The running scene's first child layer that exposes its members.
InspectableLayer* runningLayer();
// Its class, "" when there is none.
std::string runningClass();

// The image a node shows ("" for none): a sprite's image, a progress bar's sprite's image.
const std::string& imageOf(const brio::Node* n);

// The node a reference names in the topmost scene, or nullptr with `why` saying which step failed.
brio::Node* resolve(const NodeRef& ref, std::string* why = nullptr);
// Nodes of the topmost scene that show an image.
int countImage(const std::string& image);

// The centre of a node's box on screen, in design units.
brio::Vec2 screenCentre(const brio::Node* n);

// A numeric property; false when the node has no such property (percent of a plain node).
bool numberProp(const brio::Node* n, Prop p, double& out);
const std::string& textProp(const brio::Node* n, Prop p); // image, name
// One node's properties on one line, for `print`.
std::string describe(const brio::Node* n);

// A number as JSON: a value that is no finite number (a fault's NaN) becomes the string "NaN",
// "Infinity" or "-Infinity", since JSON has no such numbers.
std::string jsonNumber(double v);
// Appends a JSON string literal.
void jsonString(std::string& out, std::string_view s);
// The scene graph below n as JSON.
void jsonTree(std::string& out, const brio::Node* n);

// Whether a touch beginning now would reach the running layer's touch handler.
bool touchReachesScene();

} // namespace sim
