// The callbacks the host makes into the game, as plain functions. They may be called from any
// thread (the host's own); all but callBackOnKeyBack only write the persistent store.
#pragma once

void callSetAppType(int type);
void callScaleMyView(float ratio);
void callCheckFullScreenAdStatus();
void callCheckRewardedVideoAdStatus();
void callSetRewardedVideoCompleted(bool completed);
void callSetRewardedVideoClosed(bool closed);
// Asks the game to quit: the engine is ended and the process exits on the game's thread at the
// start of the next frame, never in the middle of one.
void callBackOnKeyBack();
