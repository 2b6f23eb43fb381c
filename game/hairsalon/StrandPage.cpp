#include "hairsalon/StrandPage.h"

#include "scenekit/Helpers.h"

#include <brio/resources.h>

void StrandPage::load() {
    brio::Texture* page = brio::TextureCache::instance().get(kImage);
    const bool fits = page && page->width() == int(6 * kCellPitch) && page->height() == int(kHeight);
    page_ = fits ? page : nullptr;
    if (fits) return;
    // Each strand shows its own file then; they are loaded now, not in the middle of a blow-dry.
    for (int style : {int(StrandStyle::Straight), int(StrandStyle::Curl), int(StrandStyle::SoftCurl)})
        for (int frame : {kRestingFrame, kFlutterFrame})
            brio::TextureCache::instance().get(imageName(getHairName(style), frame));
}

void StrandPage::show(brio::Sprite* strand, StrandStyle style, int frame) const {
    const std::string name = imageName(getHairName(int(style)), frame);
    if (!page_) {
        strand->setImage(name);
        return;
    }
    const int cell = (int(style) - 1) * 2 + (frame - 1);
    strand->setTexture(page_.get(), name);
    strand->setTextureRect({cell * kCellPitch + kGutter, 0, kCellWidth, kHeight});
}
