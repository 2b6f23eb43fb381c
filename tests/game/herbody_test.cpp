// Her body in the generated pack holds what the levels put on it: the spots, bubbles, dirt and
// nails that the layouts place at fixed positions land on her skin, not beside it, and what must
// stay inside something (the fingertips in the soaking bowl) does.
//
// Each case names an image, the scene point at its centre (its sprite's position) and the spots
// the level puts over it; a spot is a circle that must be covered by the image, sampled on its
// rim and at its centre.
#include <brio/render.h>
#include <brio_sdl/image_codec.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kPack = LUMIVALE_DEFAULT_ART_DIR;

struct Spot {
    double x, y, r;
};

struct BodyCase {
    const char* what;
    const char* image;
    double cx, cy; // the scene point at the image's centre
    std::vector<Spot> spots;
};

class Placed {
  public:
    Placed(const std::string& name, double cx, double cy) : cx_(cx), cy_(cy) {
        brio::SdlImageCodec codec;
        loaded_ = codec.load((kPack / name).string(), image_);
    }
    bool loaded() const { return loaded_ && image_.valid(); }
    // Opacity at a scene point (y up), 0 outside the image.
    int alphaAt(double x, double y) const {
        const int px = int(std::lround(x - cx_ + image_.width / 2.0));
        const int py = int(std::lround(image_.height / 2.0 - (y - cy_)));
        if (px < 0 || py < 0 || px >= image_.width || py >= image_.height) return 0;
        return image_.at(px, py).a;
    }
    // Calls f(x, y) at the scene point of every pixel at least `alpha` opaque.
    template <class F> void eachOpaque(int alpha, F f) const {
        for (int py = 0; py < image_.height; ++py)
            for (int px = 0; px < image_.width; ++px)
                if (image_.at(px, py).a >= alpha)
                    f(cx_ - image_.width / 2.0 + px, cy_ + image_.height / 2.0 - py);
    }
    template <class F> void eachOpaqueColour(int alpha, F f) const {
        for (int py = 0; py < image_.height; ++py)
            for (int px = 0; px < image_.width; ++px)
                if (image_.at(px, py).a >= alpha)
                    f(cx_ - image_.width / 2.0 + px, cy_ + image_.height / 2.0 - py, image_.at(px, py));
    }
    // The lowest scene y that any opaque pixel of the image reaches.
    double lowestOpaqueY() const {
        for (int py = image_.height - 1; py >= 0; --py)
            for (int px = 0; px < image_.width; ++px)
                if (image_.at(px, py).a > 128) return cy_ + image_.height / 2.0 - py;
        return cy_ + image_.height / 2.0;
    }

  private:
    double cx_, cy_;
    brio::Image image_;
    bool loaded_ = false;
};

const std::vector<BodyCase>& cases() {
    static const std::vector<BodyCase> all = {
        // The leg spa: the dirt cloud round (409,775) and the lather's bubbles.
        {"leg: dirt", "LS_leg.png", 385, 796, {{409, 775, 195}}},
        {"leg: bubbles",
         "LS_leg.png",
         385,
         796,
         {{476, 566, 28},
          {345, 787, 28},
          {435, 796, 28},
          {523, 790, 28},
          {596, 758, 28},
          {541, 694, 28},
          {455, 713, 28},
          {374, 693, 28},
          {318, 706, 28},
          {298, 613, 28},
          {375, 632, 28},
          {450, 627, 28},
          {509, 619, 28},
          {271, 547, 28},
          {349, 552, 28},
          {393, 523, 28},
          {453, 520, 28}}},
        // Toes point forward, short: between each two the foot is there just above their nails,
        // not a gap between long toes hanging down like fingers.
        {"leg: toes join the foot",
         "LS_leg.png",
         385,
         796,
         {{108, 457, 6}, {167.5, 419, 6}, {221.5, 407, 6}, {284, 410, 6}}},
        {"leg: toe nails",
         "LS_leg.png",
         385,
         796,
         {{75, 425, 8}, {141, 387, 9}, {194, 375, 10}, {249, 370, 11}, {319, 378, 18}}},
        // The hand spa's first hand: its dirt, its bubbles and its nails.
        {"hand: dirt", "HS_hand.png", 564, 730, {{603, 757, 85}}},
        {"hand: bubbles",
         "HS_hand.png",
         564,
         730,
         {{590, 773, 28}, {652, 752, 28}, {551, 685, 28}, {656, 671, 28}, {579, 594, 28}, {659, 587, 28}}},
        {"hand: nails",
         "HS_hand.png",
         564,
         730,
         {{399, 553, 16}, {532, 344, 14}, {586, 315, 14}, {648, 338, 13}, {725, 403, 11}}},
        // The back spa: the wax spots (90x70 patches), both pimple layouts, the stones' places.
        {"back: wax",
         "BS_body.png",
         382,
         440,
         {{324, 550, 40}, {339, 417, 40}, {348, 289, 40}, {520, 536, 40}, {504, 404, 40}, {492, 275, 40}}},
        {"back: pimples",
         "BS_body.png",
         382,
         440,
         {{392, 588, 18},
          {430, 520, 18},
          {316, 461, 18},
          {563, 474, 18},
          {497, 404, 18},
          {422, 342, 18},
          {498, 253, 18},
          {325, 277, 18},
          {288, 555, 18},
          {498, 571, 18},
          {424, 447, 18},
          {325, 354, 18},
          {532, 331, 18},
          {422, 282, 18},
          {556, 567, 18},
          {293, 433, 18}}},
        {"back: stones",
         "BS_body.png",
         382,
         440,
         {{423, 595, 40}, {423, 474, 40}, {423, 370, 40}, {423, 267, 40}}},
    };
    return all;
}

} // namespace

TEST(HerBody, HoldsWhatTheLevelsPutOnIt) {
    for (const BodyCase& c : cases()) {
        SCOPED_TRACE(c.what);
        const Placed img(c.image, c.cx, c.cy);
        ASSERT_TRUE(img.loaded()) << c.image;
        for (const Spot& s : c.spots) {
            for (int k = 0; k <= 16; ++k) {
                const double a = k * M_PI / 8;
                const double x = k == 16 ? s.x : s.x + s.r * std::cos(a);
                const double y = k == 16 ? s.y : s.y + s.r * std::sin(a);
                EXPECT_GT(img.alphaAt(x, y), 200) << "the spot at (" << s.x << "," << s.y << ") r " << s.r
                                                  << " leaves her at (" << x << "," << y << ")";
            }
        }
    }
}

// The soaking bowl stands at the screen's middle, its flat bottom at layer y 286 (its image 460
// high round y 512, drawn 4 above its lower edge): the hanging fingertips end above it.
TEST(HerBody, FingertipsStayAboveTheBowlsBottom) {
    const Placed hand("HS_hand.png", 564, 730);
    ASSERT_TRUE(hand.loaded());
    EXPECT_GE(hand.lowestOpaqueY(), 286.0);
}

// What the full figure wears is drawn where her body is: each bracelet round her wrist, each
// bag's handle over her forearm (its highest point on her), each pair of shoes over her feet.
TEST(HerBody, WornItemsSitOnHer) {
    const Placed body("DV_bodyLower.png", 380, 400);
    ASSERT_TRUE(body.loaded());
    struct Worn {
        const char* format;
        double cx, cy;
        int first;
    };
    const Worn worn[] = {
        {"DV_Bracelet%d.png", 221, 538, 1}, {"DV_Bag%d.png", 523, 610, 1}, {"DV_Shoes%d.png", 377, 54, 0}};
    for (const Worn& w : worn)
        for (int n = w.first; n <= 10; ++n) {
            char name[64];
            std::snprintf(name, sizeof name, w.format, n);
            SCOPED_TRACE(name);
            const Placed item(name, w.cx, w.cy);
            ASSERT_TRUE(item.loaded());
            // Per side of her middle (x 380) for a pair, the whole item otherwise.
            const bool bag = std::string(w.format).starts_with("DV_Bag");
            const bool pair = std::string(w.format).starts_with("DV_Shoes");
            for (int side = 0; side < (pair ? 2 : 1); ++side) {
                double sx = 0, sy = 0, count = 0, topX = 0, topY = -1e9;
                item.eachOpaque(200, [&](double x, double y) {
                    if (pair && (x < 380) != (side == 0)) return;
                    sx += x;
                    sy += y;
                    ++count;
                    if (y > topY) {
                        topY = y;
                        topX = x;
                    }
                });
                ASSERT_GT(count, 0);
                const double x = bag ? topX : sx / count, y = bag ? topY - 3 : sy / count;
                EXPECT_GT(body.alphaAt(x, y), 200) << "at (" << x << "," << y << ")";
            }
        }
}

// The face spa draws her brows over the masks, so the masks leave them on bare skin.
TEST(HerBody, BrowsLieOnSkinNotOnTheMasks) {
    const Placed brows("SV_Character7.png", 371, 650);
    ASSERT_TRUE(brows.loaded());
    for (const char* name : {"SV_FaceMask1.png", "SV_FaceMask2.png"}) {
        SCOPED_TRACE(name);
        const Placed mask(name, 375, 550);
        ASSERT_TRUE(mask.loaded());
        int covered = 0;
        brows.eachOpaque(128, [&](double x, double y) { covered += mask.alphaAt(x, y) > 60; });
        EXPECT_EQ(covered, 0) << "brow pixels over the mask";
    }
}

// In the make-up close-up the head, the body and the hair stand a few units apart: beside her jaw
// and her neck the hair still covers what the skin leaves, so the background never shows through
// a gap between them. The long hairdos are the ones that fall there.
TEST(HerBody, LongHairLeavesNoGapBesideJawOrNeck) {
    const Placed head("SV_Character2.png", 371, 610), body("SV_Character1.png", 376, 147);
    ASSERT_TRUE(head.loaded() && body.loaded());
    for (const char* name : {"MV_Hair1.png", "MV_Hair2.png", "MV_Hair7.png"}) {
        SCOPED_TRACE(name);
        const Placed hair(name, 364, 392);
        ASSERT_TRUE(hair.loaded());
        for (double y = 350; y <= 560; y += 10)
            for (int side = -1; side <= 1; side += 2) {
                // Out from her middle to where her skin ends.
                double x = 373;
                while (std::abs(x - 373) < 300 && (head.alphaAt(x, y) > 128 || body.alphaAt(x, y) > 128))
                    x += side;
                for (int k = 0; k < 3; ++k)
                    EXPECT_GT(hair.alphaAt(x + side * k, y), 128)
                        << "a gap at (" << x + side * k << "," << y << ")";
            }
    }
}

// Her own hair is one hair wherever she wears it: long, down to her shoulders, and of one colour,
// asleep, under the headband (brushing, face spa) and as the make-up's first hairdo. Each image is
// drawn in the face frame round its anchor.
TEST(HerBody, HerOwnHairIsLongAndOneColourAllDay) {
    struct OwnHair {
        const char* image;
        double ax, ay; // the face-frame point at the image's centre
    };
    const OwnHair images[] = {
        {"Sleep_Hair.png", 378, 395}, {"SV_Character13.png", 367, 767}, {"MV_Hair1.png", 364, 392}};
    double first[3] = {-1, -1, -1};
    for (const OwnHair& h : images) {
        SCOPED_TRACE(h.image);
        const Placed img(h.image, h.ax, h.ay);
        ASSERT_TRUE(img.loaded());
        // Beside her neck, down at the shoulders' height.
        for (double x : {373.0 - 190, 373.0 + 190})
            EXPECT_GT(img.alphaAt(x, 250), 200) << "no hair at (" << x << ",250)";
        // The hair's mean colour over a patch of it beside her face.
        double sum[3] = {0, 0, 0}, n = 0;
        img.eachOpaqueColour(250, [&](double x, double y, const brio::Color4B& c) {
            if (x < 373 - 200 || x > 373 - 175 || y < 400 || y > 600) return;
            sum[0] += c.r;
            sum[1] += c.g;
            sum[2] += c.b;
            ++n;
        });
        ASSERT_GT(n, 0);
        for (int k = 0; k < 3; ++k) {
            const double mean = sum[k] / n;
            if (first[k] < 0)
                first[k] = mean;
            else
                EXPECT_NEAR(mean, first[k], 24) << "channel " << k;
        }
    }
}
