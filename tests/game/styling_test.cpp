#include "core/Globals.h"
#include "styling/LookReset.h"
#include "styling/StylingLocks.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Which (category, item) carries each lock number.
std::map<int, int> lockCounts(int (*lockNumber)(int, int), int categories) {
    std::map<int, int> counts;
    for (int d = 1; d <= categories; ++d)
        for (int i = 1; i <= 10; ++i)
            if (const int n = lockNumber(d, i)) ++counts[n];
    return counts;
}

} // namespace

// The first launch seeds makeup keys 1..28 and dress-up keys 1..11: each must lock exactly one
// item, or a seeded lock could never be opened (or an item would share another's video).
TEST(StylingLocks, EverySeededLockLocksOneItem) {
    const std::map<int, int> makeup = lockCounts(makeupLockNumber, 10);
    const int makeupSeeded = lockedSceneKeys(LockedScene::MakeupView).count;
    const int dressupSeeded = lockedSceneKeys(LockedScene::DressupView).count;
    ASSERT_EQ(int(makeup.size()), makeupSeeded);
    EXPECT_EQ(makeup.begin()->first, 1);
    EXPECT_EQ(makeup.rbegin()->first, makeupSeeded);
    for (const auto& [n, count] : makeup)
        EXPECT_EQ(count, 1) << "makeup lock " << n;

    const std::map<int, int> dressup = lockCounts(dressupLockNumber, 5);
    ASSERT_EQ(int(dressup.size()), dressupSeeded + 5);
    for (const auto& [n, count] : dressup) {
        EXPECT_EQ(count, 1) << "dress-up lock " << n;
        EXPECT_TRUE((n >= 1 && n <= dressupSeeded) || (n > kSharedLocksAbove && n <= kSharedLocksAbove + 5))
            << n;
    }
}

// A salon visit clears the hair, the make-up it redoes and what she carries and wears on her feet;
// what she puts on last (sunglasses, crown, jewellery, dress, bracelet) survives it.
TEST(LookReset, ASalonVisitClearsEightElementsAndKeepsSix) {
    struct Row {
        int* global;
        bool cleared;
    };
    const Row rows[] = {
        {&WhichHairTouch, true},      {&WhichShoesTouch, true},     {&WhichBagTouch, true},
        {&WhichEyeShadowTouch, true}, {&WhichEyeLashTouch, true},   {&WhichBlushTouch, true},
        {&WhichEyeBallTouch, true},   {&WhichLipstickTouch, true},  {&WhichSunGlassTouch, false},
        {&WhichCrownTouch, false},    {&WhichEaringTouch, false},   {&WhichNecklaceTouch, false},
        {&WhichDressTouch, false},    {&WhichBraceletTouch, false},
    };
    for (const Row& row : rows)
        *row.global = 4;
    startLookAfterSalon();
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(*rows[i].global, rows[i].cleared ? 0 : 4) << "row " << i;
    for (const Row& row : rows)
        *row.global = 0;
}
