#include "SimPlatform.h"

#include <brio/resources.h>
#include <brio_headless/headless_platform.h>

#include <cstdlib>
#include <string_view>

namespace sim {

struct SimPlatform::Impl {
    std::unique_ptr<brio::HeadlessPlatform> platform;
    int w = 0, h = 0;
    bool render = false;
};

SimPlatform::SimPlatform() : impl_(std::make_unique<Impl>()) {}

SimPlatform::~SimPlatform() {
    if (impl_->platform) {
        // Cached textures must go while their device still exists; the codec is unset because it
        // belongs to the platform.
        brio::TextureCache::instance().clear();
        impl_->platform.reset();
        brio::setImageCodec(nullptr);
    }
}

brio::RenderDevice* SimPlatform::prepare(int w, int h, bool render) {
    Impl& m = *impl_;
    if (!m.platform || m.w != w || m.h != h || m.render != render) {
        // Textures belong to the device they were made on.
        brio::TextureCache::instance().clear();
        m.platform.reset();
        brio::HeadlessPlatform::Options o;
        o.width = w;
        o.height = h;
        o.render = render;
        // On a GPU driver textures are filtered as the desktop window filters them, so that what
        // the stats count (overdraw above all) is what a player's window draws. The software
        // driver, which the scenarios' pixel checks run on, keeps the exact nearest sampling.
        const char* driver = std::getenv("BRIO_RENDER_DRIVER");
        o.smoothScaling = driver && *driver && std::string_view(driver) != "software";
        m.platform = std::make_unique<brio::HeadlessPlatform>(o);
        m.w = w;
        m.h = h;
        m.render = render;
    }
    brio::setImageCodec(&m.platform->codec());
    return &m.platform->device();
}

brio::RenderDevice* SimPlatform::device() const {
    return impl_->platform ? &impl_->platform->device() : nullptr;
}

bool SimPlatform::readScreen(brio::Image& out) {
    // This early exit leaves `out` untouched.
    if (!impl_->platform || !impl_->platform->rendering()) return false;
    out = impl_->platform->readScreen();
    return out.valid();
}

} // namespace sim
