// A play of the desktop app written down as a scenario file, which the scenario runner replays to
// the same state, frame for frame: the window, the seed, the store the play began with, every
// touch and back key that reached the game with its frame, backgrounds and foregrounds, and the
// host's callbacks as they came. The host's own answers are the recorded callbacks, so the
// replay's scripted host is told to answer nothing itself.
//
// The app steps on the runner's fixed 1/60 s and gives the game at most one input event before
// each frame (SdlPlatform's oneInputAFrame); the recorder is told where each frame starts.
#pragma once

#include "DesktopHost.h"
#include "bridge/HostActivity.h"

#include <sim/ScriptedHost.h>

#include <brio/base.h>
#include <brio/event.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class PlayRecorder : public HostActivity {
  public:
    struct Setup {
        std::string file;      // the scenario file to write
        uint32_t seed = 1;     // the game's random source, seeded by the app with it
        std::string storePath; // the store the play begins with
        std::string note;      // a comment for the file's head (the host's settings, say)
    };
    // Opens the file; ok() is false when it cannot be written.
    explicit PlayRecorder(Setup setup);
    ~PlayRecorder() override;
    PlayRecorder(const PlayRecorder&) = delete;
    PlayRecorder& operator=(const PlayRecorder&) = delete;
    bool ok() const { return out_ != nullptr; }
    const std::string& file() const { return setup_.file; }

    // The game launches now, in a frame of width x height: the head of the file (the window, the
    // seed, the store as it is now, the scripted host's settings) and `launch`. The host the game
    // calls is `host`, which this recorder stands in front of, writing down each call's time.
    void launched(HostActivity* host, int width, int height);
    void callStaticVoid(const char* classPath, const char* method) override;

    // The host's callbacks, held back until the next frame starts: the recorder writes each
    // down and makes it, from a thread of its own as the host would, while the game waits.
    DesktopHostCallbacks hold(DesktopHostCallbacks native);
    // Before the frame's input: the callbacks that came since the last frame.
    void beforeInput();
    // Right before the director's frame.
    void frameStarts() { ++frames_; }

    // What reached the game, between two frames: a touch (screen design units), the back key
    // released, the app sent to the background and back.
    void touch(brio::EventDispatcher::Phase phase, brio::Vec2 designPoint);
    void backKey();
    void background();
    void foreground();

    // A tester marks the moment (F9): the state dump of now is written next to the recording
    // (FILE-N.json), `screenshot` is asked to write the window's picture (FILE-N.png), and the
    // recording gets `expect scene`, `expect store` for every stored key, `shot FILE-N-replay.png`
    // and `dump FILE-N-replay.json` lines, so that the replay checks the screen and the store and
    // shows, and dumps, the same moment. Returns the dump's path.
    std::string mark(const std::function<bool(const std::string& pngPath)>& screenshot);
    // The state dump of now, as a scenario's `dump` line writes it.
    std::string dump() const;

    // The end of the play: the frames up to now, and the file is closed.
    void finish();
    uint64_t frames() const { return frames_; }

  private:
    void line(const std::string& text);
    void catchUp(); // `frames N` up to the current frame
    std::string sibling(const std::string& suffix) const;

    Setup setup_;
    int width_ = 0, height_ = 0;
    FILE* out_ = nullptr;
    HostActivity* host_ = nullptr;
    uint64_t frames_ = 0;  // frames the game has run since launch
    uint64_t written_ = 0; // frames the replay will have run at the end of the file
    int marks_ = 0;
    mutable std::mutex callsMutex_;
    std::vector<sim::ScriptedHost::Call> calls_;
    struct Held {
        std::string text; // the callback line
        std::function<void()> call;
    };
    std::mutex heldMutex_;
    std::vector<Held> held_;
};
