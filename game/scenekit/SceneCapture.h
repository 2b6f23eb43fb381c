// The picture the share sheet offers: the running scene drawn at the design size.
#pragma once

#include <string>

// Draws the running scene, without its vertical squeeze, into a render target of the design size
// and saves it as "imageNameToSave.png" in the writable directory, overwriting an earlier one; the
// path is logged. Returns the path, or "" when no render target could be made.
std::string captureRunningScene();
