/*
 * Runs two endless opacity loops of equal length, 3.7 s each, so that one layer shows while the
 * other is hidden.
 */
#include "scenekit/EyeBlink.h"

#include "scenekit/Helpers.h"

#include <brio/action.h>

using namespace brio::act;

void startEyeBlink(brio::Sprite* open, brio::Sprite* closed) {
    // Ends earlier loops first; otherwise two would set the same opacity.
    stopEyeBlink(open, closed, true);
    open->runAction(forever(sequence({fadeTo(0, 255), delay(3.5f), fadeTo(0, 0), delay(0.2f)})));
    closed->runAction(forever(sequence({fadeTo(0, 0), delay(3.5f), fadeTo(0, 255), delay(0.2f)})));
}

void stopEyeBlink(brio::Sprite* open, brio::Sprite* closed, bool eyesOpen) {
    open->stopAllActions();
    closed->stopAllActions();
    open->setOpacity(eyesOpen ? kOpacityUsable : kOpacityHidden);
    closed->setOpacity(eyesOpen ? kOpacityHidden : kOpacityUsable);
}
