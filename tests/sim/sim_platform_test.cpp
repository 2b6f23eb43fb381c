// The runner's renderer draws as the desktop window does: on a GPU driver textures are filtered,
// so that the overdraw its stats count is the window's; the software driver, which the scenarios'
// pixel checks run on, keeps the exact nearest sampling.
#include "SimPlatform.h"

#include <brio_sdl/render_device.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

TEST(SimPlatform, GpuDriversFilterTexturesAsTheWindowDoes) {
    const char* before = std::getenv("BRIO_RENDER_DRIVER");
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    struct Case {
        const char* driver;
        bool filtered;
    };
    const Case cases[] = {{"software", false}, {"opengl", true}, {"opengles2", true}};
    int ran = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        setenv("BRIO_RENDER_DRIVER", c.driver, 1);
        sim::SimPlatform platform;
        auto* device = dynamic_cast<brio::SdlRenderDevice*>(platform.prepare(64, 48, true));
        if (!device || device->rendererName() != c.driver) continue; // not on this machine
        ++ran;
        EXPECT_EQ(device->samplesLinear(), c.filtered);
        EXPECT_EQ(device->samplesNearest(), !c.filtered);
    }
    if (saved)
        setenv("BRIO_RENDER_DRIVER", saved->c_str(), 1);
    else
        unsetenv("BRIO_RENDER_DRIVER");
    if (ran == 0) GTEST_SKIP() << "no offscreen renderer on this machine";
}

} // namespace
