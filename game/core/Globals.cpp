/*
 * Holds the program-wide state and lets tools read it by name. The table pairs each name with a
 * variable's address and a type tag, and number() uses the tag to turn the value there into a
 * double. A new global that tools should see needs its definition, a table entry and a line in the
 * reset.
 */
#include "core/Globals.h"

#include <cstring>

#ifndef LUMIVALE_HOST_ACTIVITY_CLASS
// The Java class path of the host activity; the Android build may override it.
#define LUMIVALE_HOST_ACTIVITY_CLASS "org/lumivale/game/AppActivity"
#endif

bool squeezeForTallScreens = false;
std::atomic<bool> isAmazonApp = false;
int Music = 1;
unsigned int SFX = 0;
int whichLevel = 1;
// Fixed at build time by the macro; BridgeClass passes it with every host call.
const char* AppActivityClassName = LUMIVALE_HOST_ACTIVITY_CLASS;

int WhichHairTouch = 0, WhichBlushTouch = 0, WhichEyeShadowTouch = 0, WhichEyeLashTouch = 0,
    WhichLipstickTouch = 0, WhichEyeBallTouch = 0, WhichBagTouch = 0, WhichShoesTouch = 0,
    WhichDressTouch = 0, WhichCrownTouch = 0, WhichEaringTouch = 0, WhichNecklaceTouch = 0,
    WhichSunGlassTouch = 0, WhichBraceletTouch = 0;

// The tag alone decides how ptr is cast, so it must match the object behind it. A double holds
// every 32-bit int or unsigned value exactly.
double NamedValue::number() const {
    switch (type) {
    case Type::Bool:
        return *static_cast<const bool*>(ptr) ? 1.0 : 0.0;
    case Type::AtomicBool:
        return static_cast<const std::atomic<bool>*>(ptr)->load() ? 1.0 : 0.0;
    case Type::Int:
        return *static_cast<const int*>(ptr);
    case Type::UInt:
        return *static_cast<const unsigned*>(ptr);
    case Type::Float:
        return *static_cast<const float*>(ptr);
    case Type::Enum: {
        int n = 0;
        // The enumeration's own type is unknown here, and reading it through an int pointer would
        // break the aliasing rules, so its bytes are copied. This needs an enumeration exactly as
        // large as an int.
        std::memcpy(&n, ptr, sizeof n);
        return n;
    }
    case Type::Bit: {
        const auto* ref = static_cast<const BitRef*>(ptr);
        // With bits 6 (binary 110), mask 4 gives 1 and mask 8 gives 0.
        return (*ref->bits & ref->mask) != 0 ? 1.0 : 0.0;
    }
    }
    return 0;
}

namespace {

// The overloads pick the tag from the variable's type, so the two cannot disagree. A non-const
// reference refuses a variable of another type instead of binding to a converted copy.
NamedValue entry(const char* name, bool& v) {
    return {NamedValue::Type::Bool, name, &v};
}
NamedValue entry(const char* name, std::atomic<bool>& v) {
    return {NamedValue::Type::AtomicBool, name, &v};
}
NamedValue entry(const char* name, int& v) {
    return {NamedValue::Type::Int, name, &v};
}
NamedValue entry(const char* name, unsigned& v) {
    return {NamedValue::Type::UInt, name, &v};
}

} // namespace

// AppActivityClassName is a string that never changes, so it has no place among the numbers.
const std::vector<NamedValue>& programGlobals() {
    // Built on the first call only. It stores addresses, not values, so later reads see the
    // current state, also after a reset. The strings are what readers look up and need not match
    // the variable's name.
    static const std::vector<NamedValue> table = {
        entry("isIphone5", squeezeForTallScreens),
        entry("isAmazonApp", isAmazonApp),
        entry("Music", Music),
        entry("SFX", SFX),
        entry("whichLevel", whichLevel),
        entry("WhichHairTouch", WhichHairTouch),
        entry("WhichBlushTouch", WhichBlushTouch),
        entry("WhichEyeShadowTouch", WhichEyeShadowTouch),
        entry("WhichEyeLashTouch", WhichEyeLashTouch),
        entry("WhichLipstickTouch", WhichLipstickTouch),
        entry("WhichEyeBallTouch", WhichEyeBallTouch),
        entry("WhichBagTouch", WhichBagTouch),
        entry("WhichShoesTouch", WhichShoesTouch),
        entry("WhichDressTouch", WhichDressTouch),
        entry("WhichCrownTouch", WhichCrownTouch),
        entry("WhichEaringTouch", WhichEaringTouch),
        entry("WhichNecklaceTouch", WhichNecklaceTouch),
        entry("WhichSunGlassTouch", WhichSunGlassTouch),
        entry("WhichBraceletTouch", WhichBraceletTouch),
    };
    return table;
}

// These values repeat the initialisers above; change both together, or a reset will differ from a
// fresh start.
void resetProgramGlobals() {
    squeezeForTallScreens = false;
    isAmazonApp = false;
    Music = 1;
    SFX = 0;
    whichLevel = 1;
    for (int* look :
         {&WhichHairTouch, &WhichBlushTouch, &WhichEyeShadowTouch, &WhichEyeLashTouch, &WhichLipstickTouch,
          &WhichEyeBallTouch, &WhichBagTouch, &WhichShoesTouch, &WhichDressTouch, &WhichCrownTouch,
          &WhichEaringTouch, &WhichNecklaceTouch, &WhichSunGlassTouch, &WhichBraceletTouch})
        *look = 0;
}
