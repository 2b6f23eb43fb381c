// The strands' images come from one texture page ("HV_Hair_Strands.png", the six images side by
// side), so that the whole head is drawn in one batch whatever styles its strands have. A strand
// keeps the name of its own image ("HV_Curl_Hair_1.png"), by which scenarios and dumps know it.
// Without a page of the expected size, each strand shows its own image file instead.
#pragma once

#include "hairsalon/HairStyle.h"

#include <brio/node.h>

#include <array>
#include <string>

class StrandPage {
  public:
    static constexpr const char* kImage = "HV_Hair_Strands.png";
    // The page's cells: 44 x 380 strands, 48 apart (a gutter of 2 either side), in the order
    // straight 1, 2, curl 1, 2, soft curl 1, 2.
    static constexpr float kCellWidth = 44, kCellPitch = 48, kGutter = 2, kHeight = 380;

    void load();
    // The strand (or a cut-off piece) shows `style` at `frame` (kRestingFrame or kFlutterFrame).
    void show(brio::Sprite* strand, StrandStyle style, int frame) const;
    bool loaded() const { return page_ != nullptr; }

  private:
    brio::Ptr<brio::Texture> page_;
    // The strands' image names by cell, made once: a blow-dry shows a few hundred a second.
    std::array<std::string, 6> names_;
};
