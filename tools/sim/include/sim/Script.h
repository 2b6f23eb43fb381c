// A scenario file, parsed once into lines that the executor runs without looking at text again.
#pragma once

#include <brio/base.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

enum class Op : uint8_t { Eq, Ne, Lt, Le, Gt, Ge };

// One step of a node reference: a name, or the index-th node that shows an image.
struct RefStep {
    bool image = false;
    std::string text;
    int index = 0;
};

// NAME, "IMAGE", "IMAGE"#K, and REF/NAME chains of them.
struct NodeRef {
    std::vector<RefStep> steps;
    std::string text; // as written, for messages
};

// A screen position in design units (origin bottom-left), or the centre of a node plus an offset.
struct Point {
    bool isRef = false;
    brio::Vec2 at;
    NodeRef ref;
    brio::Vec2 offset;
};

enum class Prop : uint8_t {
    X,
    Y,
    SX,
    SY,
    ScaleX,
    ScaleY,
    Rotation,
    Opacity,
    Tag,
    Z,
    Visible,
    Actions,
    Width,
    Height,
    Image,
    Name,
    R,
    G,
    B,
    Percent,
};

// What a check compares against.
struct Expected {
    enum class Kind : uint8_t { Number, Bool, Text } kind = Kind::Number;
    double number = 0;
    std::string text;
};

enum class CheckKind : uint8_t {
    Scene,
    Depth,
    Global,
    Member,
    Store,
    StoreAbsent,
    Node,
    Exists,
    Missing,
    Count,
    Host,
    Sound,
    Playing,
    Music,
    Volume,
    Touch,
    File,
    Time,
    Pixel,
};

struct Check {
    CheckKind kind = CheckKind::Scene;
    Op op = Op::Eq;
    std::string name; // class, global, member, store key, image, host method, sound, file
    int index = 0;    // the global's slot, the music state, 0 music / 1 effects, the pixel channel
    NodeRef ref;
    Prop prop = Prop::X;
    Point point;
    Expected value;
};

enum class Cmd : uint8_t {
    Window,
    Seed,
    StoreValue,
    Persist,
    Render,
    HostInterstitial,
    HostRewarded,
    HostVideo,
    HostExit,
    Launch,
    Relaunch,
    Wait,
    Frames,
    Until,
    Tap,
    Down,
    Move,
    Up,
    Cancel,
    Drag,
    Path,
    KeyBack,
    Goto,
    Background,
    Foreground,
    Callback,
    Dump,
    Shot,
    Print,
    Expect,
};

// The host's answers.
enum class VideoMode : uint8_t { None, Complete, Close };

// The native callbacks a `callback` line can make.
enum class Callback : uint8_t {
    SetAppType,
    ScaleMyView,
    CheckFullScreenAdStatus,
    CheckRewardedVideoAdStatus,
    SetRewardedVideoCompleted,
    SetRewardedVideoClosed,
    BackOnKeyBack,
};

struct Line {
    Cmd cmd = Cmd::Launch;
    int number = 0;   // 1-based line in the file
    std::string text; // trimmed, for messages
    // Arguments, by command.
    int width = 0, height = 0; // window
    int sceneId = 0;           // goto
    uint32_t seed = 1;         // seed
    std::string word;          // store key, persist/dump/shot file
    char storeType = 0;        // 'b', 'i', 'f'
    double number2 = 0;        // store value, callback argument
    double seconds = 0;        // wait, until timeout, host delays (-1 = never)
    long frames = 0;           // frames, drag steps
    VideoMode video = VideoMode::None;
    bool flag = false; // host exit confirm
    Callback callback = Callback::SetAppType;
    std::vector<Point> points; // tap ... path
    NodeRef ref;               // print
    Check check;               // expect, until
};

struct Script {
    std::string file;
    std::vector<Line> lines;
    bool render = false; // a `render` or `shot` line: the real renderer from the start
};

// Parses a whole file. On failure, `error` is "FILE:LINE: reason" and the script is unusable.
bool parseScript(const std::string& file, std::string_view text, Script& out, std::string& error);

// The ten host methods the game may call, in a fixed order (indexes of host call counts).
const std::vector<std::string>& hostMethods();
int hostMethodIndex(std::string_view name); // -1 when not one of them

// Number formatting shared by messages, prints and dumps: at most three decimals, no trailing zeros.
std::string formatNumber(double v);
bool compare(double actual, Op op, double expected);
const char* opText(Op op);

} // namespace sim
