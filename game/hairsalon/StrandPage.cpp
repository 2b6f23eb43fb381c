#include "hairsalon/StrandPage.h"

#include "scenekit/Helpers.h"

#include <brio/resources.h>

namespace {

// The page's cell of a style's frame: straight 1, 2, curl 1, 2, soft curl 1, 2.
size_t cellOf(int style, int frame) {
    return size_t((style - 1) * 2 + (frame - 1));
}

} // namespace

void StrandPage::load() {
    for (int style : {int(StrandStyle::Straight), int(StrandStyle::Curl), int(StrandStyle::SoftCurl)})
        for (int frame : {kRestingFrame, kFlutterFrame})
            names_[cellOf(style, frame)] = imageName(getHairName(style), frame);
    brio::Texture* page = brio::TextureCache::instance().get(kImage);
    const bool fits = page && page->width() == int(6 * kCellPitch) && page->height() == int(kHeight);
    page_ = fits ? page : nullptr;
    if (fits) return;
    // Each strand shows its own file then; they are loaded now, not in the middle of a blow-dry.
    for (const std::string& name : names_)
        brio::TextureCache::instance().get(name);
}

void StrandPage::show(brio::Sprite* strand, StrandStyle style, int frame) const {
    const size_t cell = cellOf(int(style), frame);
    if (!page_) {
        strand->setImage(names_[cell]);
        return;
    }
    strand->setTexture(page_.get(), names_[cell]);
    strand->setTextureRect({float(cell) * kCellPitch + kGutter, 0, kCellWidth, kHeight});
}
