/*
 * Shows how far a hold has got, using sprites that wait at the parking position between uses.
 * After create, a hold runs from fill through follow to either drop or complete, and filling_ is
 * true just between those ends. The bar is only a display: the scene times the hold itself and
 * calls complete.
 */
#include "facespa/HoldGauge.h"

#include <brio/action.h>

using namespace brio::act;

namespace {
// The gauge's distance from the tool's right edge.
constexpr float kGap = 30;

// A tool ending at x 300 and a gauge 60 wide give a centre of 300 + 30 + 30 = 360, level with the
// tool's middle.
brio::Vec2 besideTool(const brio::Sprite& tool, const brio::Sprite& gauge) {
    const brio::Rect box = tool.boundingBox();
    return {box.maxX() + kGap + gauge.contentSize().width / 2, box.midY()};
}
} // namespace

void HoldGauge::create(brio::Node* layer, int z) {
    holdGauge =
        named(createSprite(layer, "SV_HoldGauge.png", kParkingPosition, unsigned(z), 1, 1), "holdGauge");
    holdBar = addGaugeBar(holdGauge, "SV_HoldBar.png", 1, "holdBar", 0.5f);
    holdDone = named(createSprite(layer, "SV_PageDone.png", kParkingPosition, unsigned(z), 1, 1), "holdDone");
}

void HoldGauge::fill(const brio::Sprite& tool, float seconds) {
    // Ends a fade-out left from the last complete, which would otherwise hide and park the gauge
    // during this hold.
    holdGauge->stopAllActions();
    holdGauge->setOpacity(kOpacityUsable);
    holdGauge->setPosition(besideTool(tool, *holdGauge));
    // A repeated call during a hold only moves the gauge; the bar keeps its progress.
    if (filling_) return;
    filling_ = true;
    holdBar->stopAllActions();
    holdBar->setPercentage(0);
    holdBar->runAction(progressTo(seconds, 100));
}

void HoldGauge::follow(const brio::Sprite& tool) {
    if (filling_) holdGauge->setPosition(besideTool(tool, *holdGauge));
}

void HoldGauge::drop() {
    if (!filling_) return; // never shown, or already complete and on its way out
    filling_ = false;
    holdBar->stopAllActions();
    holdBar->setPercentage(0);
    holdGauge->stopAllActions();
    holdGauge->setPosition(kParkingPosition);
}

void HoldGauge::complete(const brio::Sprite& tool) {
    // Cleared first, so the drop that follows when the tool is put back returns early and the
    // fade-out can finish.
    filling_ = false;
    holdBar->stopAllActions();
    holdBar->setPercentage(100);
    holdGauge->stopAllActions();
    holdGauge->runAction(sequence({delay(0.6f), fadeTo(0.2f, kOpacityHidden), place(kParkingPosition)}));
    holdDone->stopAllActions();
    holdDone->setPosition(tool.position());
    holdDone->setOpacity(kOpacityUsable);
    holdDone->setScale(0.3f);
    holdDone->runAction(
        sequence({scaleTo(0.25f, 2.4f), delay(0.5f), fadeTo(0.3f, kOpacityHidden), place(kParkingPosition)}));
}
