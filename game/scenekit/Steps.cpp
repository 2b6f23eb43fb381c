/*
 * Moves a level through its steps: finish advances the number, the scene's rebuild callback
 * follows at once or after a delay, and offer shows the row for the new number. attach must come
 * first, since without it offer and finish do nothing.
 */
#include "scenekit/Steps.h"

#include "scenekit/SceneBase.h"

#include <brio/action.h>

using namespace brio::act;

void Steps::attach(SceneBase& scene, ToolPanel& panel, std::vector<StepOffer> offers,
                   std::function<void()> rebuild, std::function<void()> putBack) {
    scene_ = &scene;
    panel_ = &panel;
    offers_ = std::move(offers);
    rebuild_ = std::move(rebuild);
    putBack_ = std::move(putBack);
}

void Steps::offer() {
    if (!panel_) return;
    // Past the last row, as after the final step, the panel is left empty.
    if (step < 0 || step >= int(offers_.size())) {
        panel_->hideAll();
        return;
    }
    const StepOffer& row = offers_[size_t(step)];
    panel_->show(row.items, row.extras);
}

void Steps::finish(const StepEnd& end) {
    if (!scene_ || !panel_ || ending_) return;
    if (end.sparkle) setParticle(scene_, screenCenter(), false);
    if (end.putBack) {
        if (putBack_)
            putBack_();
        else
            panel_->putBack();
    }
    if (end.hold > 0) scene_->holdTouchOff(end.hold);
    ++step;
    if (end.delay <= 0) {
        rebuild();
        return;
    }
    ending_ = true;
    scene_->runAction(sequence({delay(end.delay), call([this] { rebuild(); })}));
}

void Steps::rebuild() {
    // Cleared before the callback, so that a finish made from within it counts.
    ending_ = false;
    if (rebuild_) rebuild_();
}
