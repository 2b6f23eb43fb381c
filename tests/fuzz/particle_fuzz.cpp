// The particle description reader, fed anything: it must never crash, and what it reads must stay
// within what a particle system can draw, however long the system runs.
#include "brio/base.h"
#include "brio/particle.h"
#include "brio/render.h"

#include "ScratchFile.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brio::setLogQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = writeScratch("particle", ".plist", data, size);
    if (path.empty()) return 0;
    brio::ParticleConfig c;
    if (!c.loadPlist(path)) return 0;
    if (c.totalParticles < 0 || c.totalParticles > 2000) __builtin_trap();
    c.textureFile.clear(); // no image lookups: the reader is under test
    brio::seedRandom(uint32_t(size));
    // The device outlives the system, whose glow texture it made.
    auto device = brio::makeNullDevice(64, 64);
    brio::Renderer renderer(device.get());
    auto ps = brio::ParticleSystem::createWithConfig(c);
    for (int i = 0; i < 8; ++i) {
        ps->update(0.25f);
        ps->draw(renderer, brio::Affine{});
        renderer.flush();
    }
    if (ps->particleCount() > c.totalParticles) __builtin_trap();
    return 0;
}
