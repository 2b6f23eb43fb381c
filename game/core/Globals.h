// The program-wide globals that every screen reads.
#pragma once

#include <atomic>
#include <string>
#include <vector>

extern bool squeezeForTallScreens;
// Written by the host's callSetAppType on the host's own thread, so it is atomic.
extern std::atomic<bool> isAmazonApp;
extern int Music;
extern unsigned int SFX;
extern int whichLevel;
extern const char* AppActivityClassName;

extern int WhichHairTouch, WhichBlushTouch, WhichEyeShadowTouch, WhichEyeLashTouch, WhichLipstickTouch,
    WhichEyeBallTouch, WhichBagTouch, WhichShoesTouch, WhichDressTouch, WhichCrownTouch, WhichEaringTouch,
    WhichNecklaceTouch, WhichSunGlassTouch, WhichBraceletTouch;

// One flag of a set of flags kept as bits: true when any bit of `mask` is set in `*bits` (a mask of
// 0 reads false for ever).
struct BitRef {
    const unsigned* bits;
    unsigned mask;
};

// A named view of one global or member, for tools that read state by name (the scenario runner,
// dumps). Reading through it never changes the game.
struct NamedValue {
    // Enum: an enumeration whose underlying type is int, read as its number. Bit: one flag of a
    // set kept as bits (ptr is a BitRef).
    enum class Type { Bool, AtomicBool, Int, UInt, Float, Enum, Bit } type;
    const char* name;
    void* ptr;
    double number() const;
    bool isBool() const { return type == Type::Bool || type == Type::AtomicBool || type == Type::Bit; }
};

const std::vector<NamedValue>& programGlobals();
// Puts every global back to its initial value (a fresh process in the scenario runner).
void resetProgramGlobals();
