// The back spa's pimples are laid out by the game's one random source at every build.
#include "GameTestEnv.h"

#include "backspa/BackSpa.h"

#include <set>
#include <vector>

namespace {

class BackSpaBuild : public GameTestEnv {
  protected:
    std::vector<brio::Vec2> pimplesWithSeed(uint32_t seed) {
        brio::seedRandom(seed);
        brio::Ptr<brio::Scene> scene = BackSpa::createScene();
        BackSpa* spa = layerOf<BackSpa>(scene.get());
        std::vector<brio::Vec2> at;
        if (!spa) return at;
        for (auto& p : spa->pimples)
            at.push_back(p->position());
        return at;
    }
};

TEST_F(BackSpaBuild, SameSeedSameLayoutAndSomeSeedsTheOther) {
    useFrame(768, 1024);
    std::set<float> firstPimpleX;
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        const std::vector<brio::Vec2> once = pimplesWithSeed(seed);
        ASSERT_EQ(once.size(), 8u);
        EXPECT_EQ(once, pimplesWithSeed(seed)) << "seed " << seed;
        firstPimpleX.insert(once[0].x);
    }
    // The two layouts start at (392, 588) and (288, 555).
    EXPECT_EQ(firstPimpleX, (std::set<float>{288, 392}));
}

} // namespace
