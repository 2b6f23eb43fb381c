/*
 * Runs the three washing tools in turn without storing a stage: the tool number picks the branch,
 * and the checkpoints' tags and opacities tell when that tool is done. moved() passes the work to
 * the functions of Washing, then asks about the checkpoints as a whole; a finished first tool or
 * shower goes through handOver(). attach() must come first, since the other calls work through the
 * pointers it keeps.
 */
#include "scenekit/WashChain.h"

#include "scenekit/SceneBase.h"

#include <algorithm>

const WashChainRow* chainOf(std::span<const WashChainRow> rows, int tool) {
    // An unset tool in a row is kNoTool as well, so without the check an empty hand would match
    // such a row.
    for (const WashChainRow& row : rows)
        if (tool != kNoTool && (tool == row.first || tool == row.shower || tool == row.towel)) return &row;
    return nullptr;
}

void WashChain::attach(SceneBase& scene, ToolPanel& panel, Checkpoints& checkpoints, SoundThrottle& sounds,
                       WaterSpray& spray, std::function<void()> putBack, Parts parts) {
    scene_ = &scene;
    panel_ = &panel;
    checkpoints_ = &checkpoints;
    sounds_ = &sounds;
    spray_ = &spray;
    putBack_ = std::move(putBack);
    parts_ = std::move(parts);
}

std::vector<brio::Sprite*> WashChain::partSprites(int part) const {
    if (part == kNoPart || !parts_) return {};
    return parts_(part);
}

void WashChain::taken(const WashChainRow& row, int tool, brio::Vec2 at) {
    if (!spray_ || tool != row.shower) return;
    // The shower's sound loops while the finger is down; the next playSFX stops it.
    loopSFX("Shower.mp3");
    spray_->start(at);
}

WashLink WashChain::moved(const WashChainRow& row, int tool, brio::Vec2 at, const brio::Rect& area) {
    if (!checkpoints_) return WashLink::None;
    Checkpoints& cps = *checkpoints_;
    if (tool == row.first) {
        const int reached =
            row.how == FirstTool::Lather ? latherUnder(cps, area) : cps.mark(area, kCheckpointReached);
        if (reached > 0) sounds_->play(row.rubSound, row.rubEvery);
        if (!cps.allTagged(kCheckpointReached)) return WashLink::None;
        handOver(row, WashLink::First);
        return WashLink::First;
    }
    if (tool == row.shower) {
        if (row.showerSoundEvery > 0) sounds_->play("Shower.mp3", row.showerSoundEvery);
        spray_->follow(at);
        const std::vector<brio::Sprite*> rinsed = partSprites(row.rinses);
        rinseUnder(cps, at, rinsed.empty() ? nullptr : rinsed.front());
        if (!cps.allTagged(kCheckpointWet)) return WashLink::None;
        handOver(row, WashLink::Shower);
        return WashLink::Shower;
    }
    if (tool == row.towel) {
        if (const int dried = dryUnder(cps, at); dried > 0) {
            // The subtraction is done in int and held at 0: opacity 20, wipeStep 15 and two drops
            // give -10, which as a uint8_t would wrap to 246.
            for (brio::Sprite* wiped : partSprites(row.wipes))
                wiped->setOpacity(uint8_t(std::max(0, int(wiped->opacity()) - row.wipeStep * dried)));
            sounds_->play(row.towelSound, row.towelEvery);
        }
        if (!cps.noneWithOpacity(kOpacityUsable)) return WashLink::None;
        playSFX("");
        // The steps taken need not add up to the full opacity, so what is left is cleared here.
        for (brio::Sprite* wiped : partSprites(row.wipes))
            wiped->setOpacity(kOpacityHidden);
        return WashLink::Towel;
    }
    return WashLink::None;
}

void WashChain::handOver(const WashChainRow& row, WashLink done) {
    if (!scene_ || (done != WashLink::First && done != WashLink::Shower)) return;
    playSFX("");
    if (done == WashLink::Shower)
        for (brio::Sprite* rinsed : partSprites(row.rinses))
            rinsed->setOpacity(kOpacityHidden);
    setParticle(scene_, screenCenter(), false);
    if (putBack_) putBack_();
    scene_->holdTouchOff(kRest);
    const bool first = done == WashLink::First;
    // With PutBack's default times the tool's panel item reappears after 0.5 s, so dimming it at
    // 0.6 s comes after that and is not undone.
    panel_->handOver(scene_, kHandOverDelay, first ? row.first : row.shower, first ? row.shower : row.towel);
}

void WashChain::released() {
    if (spray_) spray_->stop();
}
