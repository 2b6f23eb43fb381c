#include "scenekit/ScrubCanvas.h"

#include <cmath>

namespace {
constexpr brio::Color4B kTransparent{0, 0, 0, 0};
}

void ScrubCanvas::create(brio::Node* layer, int z, const char* stampImage) {
    const brio::Size size = designSize();
    brio::Ptr<brio::RenderTarget> cover =
        brio::RenderTarget::create(int(std::lround(size.width)), int(std::lround(size.height)));
    coverTexture = named(cover.get(), "coverTexture");
    coverTexture->setPosition(screenCenter());
    layer->addChild(coverTexture, z);
    coverTexture->clear(kTransparent);

    eraserStamp = named(createSprite(layer, stampImage, kParkingPosition, 0, 1, 1), "eraserStamp");
    layer->reorderChild(eraserStamp, -100);
    eraserStamp->setBlendFunc(brio::BlendFunc::erase());
}

void ScrubCanvas::bakeCover(std::span<brio::Node* const> nodes) {
    coverTexture->beginWithClear(kTransparent);
    for (brio::Node* node : nodes)
        coverTexture->drawNode(node);
    coverTexture->end(); // ends with a flush: the cover is complete before the next frame
}

bool ScrubCanvas::eraseStroke(brio::Vec2 previous, brio::Vec2 current, brio::Vec2 offset) {
    lastStamps_ = 0;
    const brio::Vec2 along = previous - current;
    const float d = std::sqrt(along.x * along.x + along.y * along.y);
    if (!(d > 1)) return false;
    // Every stamp is the same sprite moved on: consecutive quads of one texture and one blend
    // function, so the whole stroke goes to the device as one batch however long it is.
    coverTexture->begin();
    for (int k = 0; float(k) < d; ++k) {
        const float t = float(k) / d;
        eraserStamp->setPosition(current + along * t + offset);
        coverTexture->drawNode(eraserStamp);
        ++lastStamps_;
    }
    coverTexture->end();
    return true;
}

void ScrubCanvas::clear() {
    coverTexture->clear(kTransparent);
}

brio::Rect ScrubCanvas::stampBox() const {
    return eraserStamp->boundingBox();
}

brio::Vec2 eraserOffset(brio::Size toolImage, float inset) {
    return {inset - toolImage.width, toolImage.height - 25};
}
