// The generated pack's images where the layouts stand them: what lies on her skin stays on it, the
// bowl's water is the bowl's inside, the cream reaches every place the brush is sent to, what
// spans the screen spans it, the drawers' cards stay inside the screen, a gauge's name is clear of
// its bar, panel items stay under the tray's rim and beside each other, the names of lockable
// tools are clear of their Video badge, and strands end round.
// Positions are layer units (y up), as the scenes place the sprites.
#include "brio/render.h"
#include "brio_sdl/image_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path kPack = LUMIVALE_DEFAULT_ART_DIR;

brio::Image load(const std::string& name) {
    brio::Image img;
    brio::SdlImageCodec codec;
    EXPECT_TRUE(codec.load((kPack / name).string(), img)) << name;
    return img;
}

// An image standing with its centre at a layer point, shown at a scale.
struct Placed {
    const char* name;
    double x, y, scale = 1;
};

// The alpha (0..1) of `p` at a layer point; 0 outside it.
double alphaAt(const brio::Image& img, const Placed& p, double lx, double ly) {
    const int x = int(std::floor(img.width / 2.0 + (lx - p.x) / p.scale));
    const int y = int(std::floor(img.height / 2.0 - (ly - p.y) / p.scale));
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return 0;
    return img.at(x, y).a / 255.0;
}

// The share of `top`'s alpha that lies where `base` is (nearly) transparent, or, with `on`, where
// it is (mostly) opaque.
double shareOff(const Placed& top, const Placed& base, bool on = false) {
    const brio::Image t = load(top.name), b = load(base.name);
    double all = 0, off = 0;
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x) {
            const double a = t.at(x, y).a / 255.0;
            if (a <= 0) continue;
            const double lx = top.x + (x + 0.5 - t.width / 2.0) * top.scale;
            const double ly = top.y - (y + 0.5 - t.height / 2.0) * top.scale;
            all += a;
            if ((alphaAt(b, base, lx, ly) < 0.5) != on) off += a;
        }
    return all > 0 ? off / all : 1;
}

TEST(ArtPackLayout, WhatLiesOnAnotherImageStaysOnIt) {
    struct Case {
        Placed top, base;
        double maxOff;
    };
    const Case cases[] = {
        // The leg's dust on the leg.
        {{"LS_dust.png", 394, 785}, {"LS_leg.png", 385, 796}, 0.01},
        // Cream and powder on her back, allowed the gaps by her arms, which they close (the brush
        // is sent into one), and a seam as wide along her outline.
        {{"BS_Cream.png", 421, 413}, {"BS_body.png", 382, 440}, 0.08},
        {{"BS_Powder.png", 372, 480}, {"BS_body.png", 382, 440}, 0.08},
        // The bowl's water, grown to its full 1.09, inside the bowl (both at the nail spa's places).
        {{"HS_water.png", 383, 516, 1.09}, {"HS_BowlUse.png", 384, 512}, 0.005},
    };
    for (const Case& c : cases)
        EXPECT_LE(shareOff(c.top, c.base), c.maxOff) << c.top.name << " on " << c.base.name;
}

TEST(ArtPackLayout, TheBowlsWaterLetsTheSkinShowThrough) {
    const brio::Image w = load("HS_water.png");
    int inside = 0, veiling = 0;
    for (int y = 0; y < w.height; ++y)
        for (int x = 0; x < w.width; ++x) {
            const int a = w.at(x, y).a;
            if (a == 0) continue;
            ++inside;
            if (a > 0.35 * 255) ++veiling;
        }
    ASSERT_GT(inside, 0);
    // Only the waterline and the glints are strong; the body of the water is a light veil.
    EXPECT_LT(double(veiling) / inside, 0.03);
}

TEST(ArtPackLayout, TheCreamReachesEveryPlaceTheBrushIsSentTo) {
    const Placed cream{"BS_Cream.png", 421, 413};
    const brio::Image img = load(cream.name);
    const double checkpoints[][2] = {{290, 495}, {395, 525}, {504, 519}, {569, 487}, {326, 400}, {412, 430},
                                     {517, 418}, {330, 300}, {427, 329}, {520, 325}, {294, 574}};
    for (const auto& p : checkpoints)
        for (double dx : {-8.0, 0.0, 8.0})
            for (double dy : {-8.0, 0.0, 8.0})
                EXPECT_GT(alphaAt(img, cream, p[0] + dx, p[1] + dy), 0.5) << p[0] << "," << p[1];
}

// Screen edges in layer units: portrait shows x 0..768; lying down, the layer squeezed to 0.8
// shows x -128..1152.
TEST(ArtPackLayout, TheTowelRunsPastBothEdgesInEitherOrientation) {
    const Placed towel{"BS_Blencket.png", 382, 140};
    const brio::Image img = load(towel.name);
    for (double x : {-128.0, 0.0, 768.0, 1151.0})
        EXPECT_GT(alphaAt(img, towel, x, 140), 0.9) << x;
}

TEST(ArtPackLayout, TheDrawersAndTheirCardsStayInsideThePortraitScreen) {
    // Each image's opaque columns, where the drawer scenes stand it, inside x 2..766.
    const Placed placed[] = {
        {"DV_Panel.png", 80, 512},
        {"DV_Panel.png", 688, 512},
        {"MV_panelItem_1_1.png", 60, 652, 0.9},
        {"MV_panelItem_3_2.png", 708, 512, 0.9},
        {"DV_SidePanel2_Item1.png", 708, 612},
        {"DV_SidePanel4_Item3.png", 708, 372},
    };
    for (const Placed& p : placed) {
        const brio::Image img = load(p.name);
        double lo = 1e9, hi = -1e9;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if (img.at(x, y).a > 32) {
                    lo = std::min(lo, p.x + (x - img.width / 2.0) * p.scale);
                    hi = std::max(hi, p.x + (x + 1 - img.width / 2.0) * p.scale);
                }
        EXPECT_GE(lo, 2) << p.name << " at " << p.x;
        EXPECT_LE(hi, 766) << p.name << " at " << p.x;
    }
}

TEST(ArtPackLayout, TheGaugesNameIsClearOfItsBar) {
    const brio::Image back = load("BS_Progressback.png"), bar = load("BS_Progress.png");
    // The bar stands at the back's centre and fills it from the bottom: under it the back is one
    // plain colour, with no letter of the name.
    const int x0 = (back.width - bar.width) / 2, y0 = (back.height - bar.height) / 2;
    const brio::Color4B plain = back.at(back.width / 2, back.height / 2);
    int marked = 0;
    for (int y = y0 + 4; y < y0 + bar.height - 4; ++y)
        for (int x = x0 + 4; x < x0 + bar.width - 4; ++x) {
            const brio::Color4B c = back.at(x, y);
            if (std::abs(c.r - plain.r) + std::abs(c.g - plain.g) + std::abs(c.b - plain.b) > 40) ++marked;
        }
    EXPECT_EQ(marked, 0);
}

// Whether a pixel is the ink of a name's pill (#3F2E48, a little see-through).
bool isInk(brio::Color4B c) {
    return c.a >= 200 && std::abs(c.r - 0x3F) + std::abs(c.g - 0x2E) + std::abs(c.b - 0x48) <= 24;
}

// The bottom panel's tray: its rim runs from layer y 202 to its top at 220.
TEST(ArtPackLayout, PanelItemsStayUnderTheTraysRimAndBesideEachOther) {
    // Nothing of a brush above the rim, where the panels stand it (its image's top at 220).
    for (const char* name : {"SV_SpaBrush1_Panel.png", "SV_SpaBrush2_Panel.png"}) {
        const brio::Image img = load(name);
        int top = 0;
        for (bool found = false; top < img.height && !found; ++top)
            for (int x = 0; x < img.width && !found; ++x)
                found = img.at(x, top).a > 64;
        EXPECT_GE(top - 1, 20) << name;
    }
    // The powders' names (compacts at y 160, tops at 210) under the rim.
    for (const char* name : {"SV_PowderPanel.png", "SV_Shinerpanel.png"}) {
        const brio::Image img = load(name);
        int inked = 0, onRim = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if (isInk(img.at(x, y))) {
                    ++inked;
                    if (y < 12) ++onRim;
                }
        EXPECT_GT(inked, 40) << name << " carries its name";
        EXPECT_EQ(onRim, 0) << name;
    }
    // The back spa's cream brush beside its bottle (both children of the panel), so that the brush,
    // dimmed once used, does not lie over the bottle.
    EXPECT_LT(shareOff({"SV_MaskBottle1.png", 140, 120}, {"SV_SpaBrush1_Panel.png", 168, 145}, true), 0.02);
}

TEST(ArtPackLayout, ALockableToolsNameIsClearOfItsVideoBadge) {
    // The badge (84x34) is centred 20 above an item's bottom edge; the name is a pill in "ink"
    // (#3F2E48, a little see-through) with white letters.
    const brio::Image badge = load("VideoLock.png");
    for (const char* name :
         {"HV_PanelShampoo.png", "HV_Scissor.png", "HV_Razor.png", "HV_Comb.png", "SV_PanelStimmer.png"}) {
        const brio::Image img = load(name);
        int ink = 0, anywhere = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                if (!isInk(img.at(x, y))) continue;
                ++anywhere;
                if (y >= img.height - 20 - badge.height / 2 && std::abs(x - img.width / 2) <= badge.width / 2)
                    ++ink;
            }
        EXPECT_GT(anywhere, 40) << name << " carries its name";
        EXPECT_EQ(ink, 0) << name;
    }
}

TEST(ArtPackLayout, AStrandEndsRoundAndItsRootCapsTheCrown) {
    for (const char* name : {"HV_Straight_Hair_1.png", "HV_Soft_Curl_Hair_1.png"}) {
        const brio::Image s = load(name);
        const int rootX = int(s.width * 0.48), rootY = int(s.height * 0.96);
        auto rowWidth = [&](int y) {
            int n = 0;
            for (int x = 0; x < s.width; ++x)
                if (s.at(x, y).a > 128) ++n;
            return n;
        };
        int top = 0;
        while (top < s.height && rowWidth(top) == 0)
            ++top;
        // The tip narrows to a round end rather than stopping square: it widens fast below its
        // top row, where a square end keeps its width.
        EXPECT_GE(rowWidth(top + 4) - rowWidth(top), 3) << name;
        // The root's cap reaches below the root point, so neighbouring roots overlap.
        EXPECT_GT(s.at(rootX, rootY + 8).a, 128) << name;
    }
}

} // namespace
