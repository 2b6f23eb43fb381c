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

#include <sim/Dump.h>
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
        std::string file;       // the scenario file to write
        uint32_t seed = 1;      // the game's random source, seeded by the app with it
        std::string storePath;  // the store the play begins with
        std::string note;       // a comment for the file's head (the host's settings, say)
        std::string build;      // the app's version and commit, as --version prints them
        bool overwrite = false; // an existing recording and its marks may be written over
    };
    // Opens the file; ok() is false when it cannot be written or is there already (error() says
    // which).
    explicit PlayRecorder(Setup setup);
    ~PlayRecorder() override;
    PlayRecorder(const PlayRecorder&) = delete;
    PlayRecorder& operator=(const PlayRecorder&) = delete;
    bool ok() const { return out_ != nullptr && error_.empty(); }
    // What went wrong first ("cannot write FILE: No space left on device"), "" while all is well.
    const std::string& error() const { return error_; }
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
    void frameStarts();

    // What reached the game, between two frames: a touch (screen design units), the back key
    // released, the app sent to the background and back.
    void touch(brio::EventDispatcher::Phase phase, brio::Vec2 designPoint);
    void backKey();
    void background();
    void foreground();

    // A tester marks the moment (F9): the state dump of now is written next to the recording
    // (FILE-N.json), `screenshot` is asked to write the window's picture (FILE-N.png) and the
    // game's alone at the size and framing of the replay's `shot` (FILE-N-game.png), and the
    // recording gets `expect scene`, `expect store` for each key that differs from a fresh
    // install, `expect member` for the scene's members, `expect node` for what changed since the
    // last mark (or since the scene began), `shot FILE-N-replay.png` and `dump FILE-N-replay.json`
    // lines. N skips numbers whose files are there, unless the recording may overwrite. Returns
    // the dump's path ("" when it could not be written; error() says why).
    using Screenshot = std::function<bool(const std::string& windowPng, const std::string& gamePng)>;
    std::string mark(const Screenshot& screenshot);
    // The state dump of now, as a scenario's `dump` line writes it.
    std::string dump() const;

    // The end of the play: the frames up to now, the end line, and the file is closed. false
    // when anything of the recording could not be written (error() says what).
    bool finish();
    uint64_t frames() const { return frames_; }

    // A number as the scenario reader reads it back, to the last bit: fixed notation, the
    // shortest that round-trips (floats as floats).
    static std::string number(double v);
    static std::string number(float v);
    // A store key as one word of a scenario line (quoted when it has to be); "" when no word can
    // hold it (a quote or a line break in it).
    static std::string word(const std::string& key);

  private:
    void line(const std::string& text);
    void failed(const std::string& what, int err);
    void catchUp(); // `frames N` up to the current frame
    std::string sibling(const std::string& suffix) const;

    Setup setup_;
    int width_ = 0, height_ = 0;
    FILE* out_ = nullptr;
    HostActivity* host_ = nullptr;
    uint64_t frames_ = 0;  // frames the game has run since launch
    uint64_t written_ = 0; // frames the replay will have run at the end of the file
    int marks_ = 0;
    std::string error_;
    std::string scene_;                    // the running scene at the last frame
    std::vector<sim::NodeLook> lastLooks_; // the nodes at the last mark or scene change
    mutable std::mutex callsMutex_;
    std::vector<sim::ScriptedHost::Call> calls_;
    struct Held {
        std::string text; // the callback line
        std::function<void()> call;
    };
    std::mutex heldMutex_;
    std::vector<Held> held_;
};
