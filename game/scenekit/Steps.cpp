/*
 * Moves a level through its table of steps. The scene calls finish, which raises the step number
 * and runs the rebuild callback, at once or after a delay; the callback in turn calls offer to
 * fill the panel. Before attach, both do nothing.
 */
#include "scenekit/Steps.h"

#include "scenekit/SceneBase.h"

#include <brio/action.h>

using namespace brio::act;

void Steps::attach(SceneBase& scene, ToolPanel& panel, std::vector<StepOffer> offers,
                   std::function<void()> rebuild) {
    scene_ = &scene;
    panel_ = &panel;
    offers_ = std::move(offers);
    rebuild_ = std::move(rebuild);
}

void Steps::offer() {
    if (!panel_) return;
    // Past the last row the panel stays empty, so finishing the final step is harmless.
    if (step < 0 || step >= int(offers_.size())) {
        panel_->hideAll();
        return;
    }
    const StepOffer& row = offers_[size_t(step)];
    panel_->show(row.items, row.extras);
}

void Steps::finish(const StepEnd& end) {
    if (!scene_ || !panel_) return;
    if (end.sparkle) setParticle(scene_, screenCenter(), false);
    if (end.putBack) panel_->putBack(end.how);
    if (end.hold > 0) scene_->HoldTouchOFF(end.hold);
    if (!end.advance) return;
    // Raised before the delay, so code running meanwhile already sees the new step.
    ++step;
    if (end.delay <= 0) {
        if (rebuild_) rebuild_();
        return;
    }
    brio::Node* timer = end.timer ? end.timer : scene_;
    timer->runAction(sequence({delay(end.delay), call([this] {
                                   if (rebuild_) rebuild_();
                               })}));
}
