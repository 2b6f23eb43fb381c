/*
 * Finds an item's lock number by scanning a small table for its category and item; a pair without
 * a row gets 0. The makeup lookup reads its own table. The dress-up lookup sends category 1 to the
 * makeup lookup and raises the result, and reads its own table for the other categories.
 */
#include "styling/StylingLocks.h"

#include <span>

namespace {

struct LockedItem {
    int category, item, lock;
};

constexpr int kHair = 1;

const LockedItem kMakeupLocks[] = {
    {1, 1, 1},   {1, 3, 2},   {1, 4, 3},   {1, 7, 4},    {1, 9, 5}, // hair
    {2, 3, 6},   {2, 4, 7},   {2, 7, 8},   {2, 9, 9},               // sunglasses
    {3, 3, 10},  {3, 6, 11},  {3, 7, 12},                           // blush
    {4, 1, 13},  {4, 3, 14},  {4, 6, 15},  {4, 9, 16},              // crown
    {8, 2, 17},  {8, 6, 18},  {8, 9, 19},  {8, 10, 20},             // lipstick
    {9, 3, 21},  {9, 6, 22},  {9, 7, 23},  {9, 9, 24},              // earrings
    {10, 2, 25}, {10, 5, 26}, {10, 9, 27}, {10, 10, 28},            // necklace
};

const LockedItem kDressupLocks[] = {
    {2, 2, 1}, {2, 3, 2}, {2, 6, 3},  {2, 7, 4},  // dresses
    {4, 2, 5}, {4, 5, 6}, {4, 7, 7},              // bags
    {5, 2, 8}, {5, 5, 9}, {5, 7, 10}, {5, 9, 11}, // shoes
};

int lockIn(std::span<const LockedItem> table, int category, int item) {
    for (const LockedItem& l : table)
        if (l.category == category && l.item == item) return l.lock;
    return 0;
}

} // namespace

int makeupLockNumber(int category, int item) {
    return lockIn(kMakeupLocks, category, item);
}

int dressupLockNumber(int category, int item) {
    if (category == kHair) {
        const int n = makeupLockNumber(kHair, item);
        // Hair item 4 has makeup number 3 and becomes 103 here. A free item has to stay 0, as
        // adding the base would turn it into lock 100.
        return n ? kSharedLocksAbove + n : 0;
    }
    return lockIn(kDressupLocks, category, item);
}
