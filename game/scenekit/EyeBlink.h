// The blink of a face drawn with an open-eyes and a closed-eyes layer: the eyes stay open 3.5 s
// and shut for 0.2 s, forever, until the blink is stopped with the eyes either way. Both layers are
// the face's own sprites, never null.
#pragma once

#include <brio/node.h>

void startEyeBlink(brio::Sprite* open, brio::Sprite* closed);
void stopEyeBlink(brio::Sprite* open, brio::Sprite* closed, bool eyesOpen);
