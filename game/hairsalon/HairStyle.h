// The salon's hair: 180 strand sprites (120 in front of the face, 60 behind the head), each one's
// look in its own properties (whether the shower has wet it is the salon's). This file holds the starting
// hairstyle as data, one row a strand, and the lookups of style images and dye colours.
#pragma once

#include <brio/base.h>

#include <cstdint>
#include <span>

// A strand's tag: which image family it shows.
enum class StrandStyle : int { Straight = 1, Curl = 2, SoftCurl = 3 };

inline constexpr brio::Color3B kNaturalHairColour{30, 30, 30};

// One strand of the starting hairstyle. Every strand starts straight, dark, opaque and full width;
// only root, direction and length differ from strand to strand.
struct StrandRow {
    brio::Vec2 root; // layer space; no tool ever moves it
    float rotation;  // degrees clockwise from pointing straight up; 180 hangs down
    float scaleY;    // length, the shown fraction of the image's height
    float scaleX = 1.0f;
    uint8_t opacity = 255;
    StrandStyle tag = StrandStyle::Straight;
    brio::Color3B colour = kNaturalHairColour;
};

std::span<const StrandRow> frontHairTable(); // 120 rows, by strand number
std::span<const StrandRow> backHairTable();  // 60 rows

// The image pattern of a style tag ("HV_Curl_Hair_%d.png"), to be formatted with frame 1 (resting)
// or 2 (the blower's flutter); "" for a tag that is no style.
const char* getHairName(int tag);
inline constexpr int kRestingFrame = 1, kFlutterFrame = 2;

// Dye colour numbers: the bottles' 1..12, white 13, the natural colour 14; any other number
// (0 = no colour chosen) is white.
inline constexpr int kNoHairColour = 0, kWhiteHairColour = 13, kNaturalHairColourNo = 14;
brio::Color3B hairColour(int colourNo);

// A strand the shower wets hangs straight down.
inline constexpr float kWetRotation = 180.0f;
// Lengths: strands shorter than kShortStrand are left alone by the combs, curlers and scissor;
// kStubLength is what the trimmer and the razor leave (both axes).
inline constexpr float kShortStrand = 0.2f, kStubLength = 0.05f, kFullLength = 1.0f;
// The root point of every strand image: near its bottom, slightly left of the middle.
inline constexpr brio::Vec2 kStrandAnchor{0.48f, 0.04f};
