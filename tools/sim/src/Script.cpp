/*
 * Turns the text of a scenario script into a Script, a list of Line records, and holds the small
 * helpers that deal with its host method names, numbers and comparisons. parseScript takes the
 * text line by line, tokenize splits a line into words, and parseLine picks the command by its
 * first word, handing conditions to parseCheck and operands to the static readers of LineParser.
 * Those readers report trouble by throwing ParseError, which parseScript alone catches and turns
 * into a message with file and line number. Needs that span the whole script, such as a renderer
 * for pixel checks, are settled after the last line has been read.
 */
#include "sim/Script.h"

#include "core/Globals.h"
#include "scenekit/Helpers.h"
#include "screens/SceneRouter.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace sim {

namespace {

// A word as written: quotes are kept so that `"A.png"#2` stays one REF.
struct Token {
    std::string text;
    bool quoted = false; // the whole word is one quoted string
};

// Thrown from deep inside the readers so that they need no error returns. It carries only the
// reason, because the file name and line number are known to parseScript, which adds them where it
// catches this.
struct ParseError {
    std::string reason;
};

// Splits one line into words at spaces and tabs, reusing `out` after clearing it. Returns false
// with `reason` set only for a quote left open; the words found before it then remain in `out`.
bool tokenize(std::string_view line, std::vector<Token>& out, std::string& reason) {
    out.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        // A word that begins with '#' begins a comment to the end of the line (the recorder
        // names what a touch began on that way).
        if (i >= line.size() || line[i] == '#') break;
        Token t;
        bool inQuote = false;
        size_t start = i;
        // Blanks end a word only outside quotes, so `"my file.png"#2` is one word. A '#' inside a
        // word is kept as well, since the test for a comment is made only where a word begins.
        while (i < line.size() && (inQuote || (line[i] != ' ' && line[i] != '\t'))) {
            if (line[i] == '"') inQuote = !inQuote;
            t.text += line[i];
            ++i;
        }
        if (inQuote) {
            reason = "unterminated quote";
            return false;
        }
        // True only if the first quote closes at the very last character. `"A.png"` and `""`
        // qualify, while `"A.png"#2` does not end in a quote and `"a""b"` has its second quote at
        // index 2 instead of 5.
        t.quoted = t.text.size() >= 2 && t.text.front() == '"' && t.text.back() == '"' &&
                   t.text.find('"', 1) == t.text.size() - 1;
        (void)start;
        out.push_back(std::move(t));
    }
    return true;
}

// Takes the quotes off a wholly quoted word and returns any other word unchanged, so a mixed word
// such as `"A.png"#2` keeps its quotes.
std::string unquote(const Token& t) {
    return t.quoted ? t.text.substr(1, t.text.size() - 2) : t.text;
}

// Accepts a word only if all of it is a finite decimal number. The fixed format stops at an
// exponent, so `1e3` leaves `e3` unread and is refused, and isfinite refuses the `inf` and `nan`
// that from_chars would take.
bool parseDouble(std::string_view s, double& v) {
    if (s.empty()) return false;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    // from_chars knows a leading minus but no leading plus, so the plus is stepped over here.
    if (*b == '+') ++b;
    auto r = std::from_chars(b, e, v, std::chars_format::fixed);
    return r.ec == std::errc() && r.ptr == e && std::isfinite(v);
}

// Whole base-10 integers only: `12x` leaves a rest, `+5` is not accepted by from_chars, and a
// value too big for long comes back as an error code, so each of them gives false.
bool parseLong(std::string_view s, long& v) {
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// About eleven and a half days of game time: any longer is a mistake, not a scenario.
constexpr double kMaxSeconds = 1e6;
// Far beyond any screen in design units; a point further off is a mistake, and its pixel would
// be no integer.
constexpr double kMaxCoordinate = 1e6;
// The largest window the renderer makes, as the desktop app allows.
constexpr int kMaxRenderSide = 8192;

// Gives indexed access to the words of one line, plus static readers that each turn one word into
// a checked value or throw. It holds a reference to the vector, so the tokens must outlive the
// parser and must not be resized while references from at() are in use.
class LineParser {
  public:
    LineParser(std::vector<Token>& tokens) : t_(tokens) {}

    size_t size() const { return t_.size(); }
    const Token& at(size_t i) const { return t_[i]; }

    // Being noreturn, this lets readers such as boolean() and op() end in a call to it without a
    // return value.
    [[noreturn]] static void fail(std::string reason) { throw ParseError{std::move(reason)}; }

    // The count includes the command word itself, so `wait S` needs 2. Call this before at(),
    // which does no bounds check of its own.
    void need(size_t n, const char* usage) const {
        if (t_.size() != n) fail(std::string("expected: ") + usage);
    }
    void needAtLeast(size_t n, const char* usage) const {
        if (t_.size() < n) fail(std::string("expected: ") + usage);
    }

    // A quoted word is refused even when its content is numeric, so `"5"` is text and never a
    // number.
    static double number(const Token& t) {
        double v = 0;
        if (t.quoted || !parseDouble(t.text, v)) fail("malformed number '" + t.text + "'");
        return v;
    }
    // Times run from 0 to kMaxSeconds inclusive. Because negative input is refused here, parseLine
    // can use -1 in the same field to mean "never".
    static double seconds(const Token& t) {
        double v = number(t);
        if (v < 0) fail("negative time '" + t.text + "'");
        if (v > kMaxSeconds) fail("time out of range '" + t.text + "' (at most 1000000 s)");
        return v;
    }
    // Both limits are inclusive. Callers pass limits that fit the type they cast the result to, so
    // the casts to int lose nothing.
    static long integer(const Token& t, long min, long max) {
        long v = 0;
        if (t.quoted || !parseLong(t.text, v)) fail("malformed number '" + t.text + "'");
        if (v < min || v > max) fail("number out of range '" + t.text + "'");
        return v;
    }
    static bool boolean(const Token& t) {
        if (t.text == "true") return true;
        if (t.text == "false") return false;
        fail("expected true or false, not '" + t.text + "'");
    }
    // The whole word has to match, so the order of the table does not matter: `<=` cannot be taken
    // for `<`.
    static Op op(const Token& t) {
        static const std::pair<const char*, Op> ops[] = {{"==", Op::Eq}, {"!=", Op::Ne}, {"<=", Op::Le},
                                                         {">=", Op::Ge}, {"<", Op::Lt},  {">", Op::Gt}};
        for (auto& [s, o] : ops)
            if (t.text == s) return o;
        fail("unknown comparison '" + t.text + "'");
    }

    // NAME, "IMAGE", "IMAGE"#K, REF/NAME.
    static NodeRef ref(std::string_view s) {
        NodeRef r;
        r.text = std::string(s);
        size_t i = 0;
        if (s.empty()) fail("empty node reference");
        while (true) {
            RefStep step;
            if (i < s.size() && s[i] == '"') {
                // The closing quote is looked for before any '/', so an image name may contain
                // slashes without being split.
                size_t close = s.find('"', i + 1);
                if (close == std::string_view::npos) fail("bad node reference '" + r.text + "'");
                step.image = true;
                step.text = std::string(s.substr(i + 1, close - i - 1));
                if (step.text.empty()) fail("bad node reference '" + r.text + "'");
                i = close + 1;
                // Without a '#' the index stays as RefStep sets it up. With one, the digits run to
                // the next '/' or the end, so `"A.png"#` fails on an empty number.
                if (i < s.size() && s[i] == '#') {
                    size_t end = s.find('/', i);
                    if (end == std::string_view::npos) end = s.size();
                    long k = 0;
                    if (!parseLong(s.substr(i + 1, end - i - 1), k) || k < 0 || k > 1000000)
                        fail("bad node reference '" + r.text + "' (the index after # is a number from 0)");
                    step.index = int(k);
                    i = end;
                }
            } else {
                size_t end = s.find('/', i);
                if (end == std::string_view::npos) end = s.size();
                step.text = std::string(s.substr(i, end - i));
                // Quotes, '#' and '@' have a meaning of their own in references, so a plain name
                // may not hold them. Brackets are allowed, which levelWalk relies on for
                // `levelCards[2]`. An empty name, as in `a//b`, is refused too.
                if (step.text.empty() || step.text.find_first_of("\"#@") != std::string::npos)
                    fail("bad node reference '" + r.text + "'");
                i = end;
            }
            r.steps.push_back(std::move(step));
            if (i == s.size()) break;
            // After a step only a '/' with something behind it may follow. This refuses a trailing
            // slash as in `menu/`, and stray text after a closing quote as in `"A.png"x`.
            if (s[i] != '/' || i + 1 == s.size()) fail("bad node reference '" + r.text + "'");
            ++i;
        }
        return r;
    }

    // X,Y or @REF, @REF+DX,DY, @REF-DX,DY.
    static Point point(const Token& t) {
        Point p;
        const std::string& s = t.text;
        if (!s.empty() && s[0] == '@') {
            p.isRef = true;
            // The offset starts at the first + or - after the last quote that leaves "DX,DY" behind.
            size_t lastQuote = s.rfind('"');
            // Signs inside an image name must not be taken for an offset, so the search begins
            // behind the last quote. With no quote it begins at 1, just past the '@'.
            size_t from = lastQuote == std::string::npos ? 1 : lastQuote + 1;
            size_t cut = std::string::npos;
            for (size_t i = from; i < s.size(); ++i) {
                if (s[i] != '+' && s[i] != '-') continue;
                std::string_view rest(s.data() + i + 1, s.size() - i - 1);
                // A minus belongs to the number and a plus does not. In `@my-node+10,-5` the first
                // candidate `-node+10` is no number, so the loop goes on to the plus and reads 10
                // and -5. In `@node-10,5` the rest starts at the minus and gives -10 and 5.
                if (s[i] == '-') rest = std::string_view(s.data() + i, s.size() - i);
                size_t comma = rest.find(',');
                double dx, dy;
                if (comma != std::string_view::npos && parseDouble(rest.substr(0, comma), dx) &&
                    parseDouble(rest.substr(comma + 1), dy)) {
                    if (std::fabs(dx) > kMaxCoordinate || std::fabs(dy) > kMaxCoordinate)
                        fail("point out of range '" + s + "' (at most 1000000 from the node each way)");
                    cut = i;
                    p.offset = {float(dx), float(dy)};
                    break;
                }
            }
            // The reference is what lies between the '@' and the offset, hence a length of cut -
            // 1. For `@node+10,5` cut is 5 and the four characters `node` remain. If no offset was
            // found, the whole rest is the reference, odd signs included.
            p.ref =
                ref(std::string_view(s).substr(1, cut == std::string::npos ? std::string::npos : cut - 1));
            return p;
        }
        size_t comma = s.find(',');
        double x, y;
        // The split is at the first comma, so `1,2,3` fails because `2,3` is not a number.
        if (t.quoted || comma == std::string::npos || !parseDouble(std::string_view(s).substr(0, comma), x) ||
            !parseDouble(std::string_view(s).substr(comma + 1), y))
            fail("malformed point '" + s + "' (X,Y or @REF)");
        if (std::fabs(x) > kMaxCoordinate || std::fabs(y) > kMaxCoordinate)
            fail("point out of range '" + s + "' (at most 1000000 from the origin each way)");
        // The range is checked on the doubles, before they are narrowed to float.
        p.at = {float(x), float(y)};
        return p;
    }

    // A value for ==, <, ...: a number or true/false.
    static Expected numberOrBool(const Token& t) {
        Expected e;
        if (t.text == "true" || t.text == "false") {
            e.kind = Expected::Kind::Bool;
            e.number = t.text == "true" ? 1 : 0;
        } else {
            e.number = number(t);
        }
        return e;
    }

  private:
    std::vector<Token>& t_;
};

struct PropName {
    const char* name;
    Prop prop;
};
// Script spellings of the node properties, matched exactly and with regard to case. parseCheck
// treats Image and Name as text, gives Opacity its named values, and reads the others as a number
// or true/false.
constexpr PropName kProps[] = {
    {"x", Prop::X},
    {"y", Prop::Y},
    {"sx", Prop::SX},
    {"sy", Prop::SY},
    {"scaleX", Prop::ScaleX},
    {"scaleY", Prop::ScaleY},
    {"rotation", Prop::Rotation},
    {"opacity", Prop::Opacity},
    {"tag", Prop::Tag},
    {"z", Prop::Z},
    {"visible", Prop::Visible},
    {"actions", Prop::Actions},
    {"width", Prop::Width},
    {"height", Prop::Height},
    {"image", Prop::Image},
    {"name", Prop::Name},
    {"r", Prop::R},
    {"g", Prop::G},
    {"b", Prop::B},
    {"percent", Prop::Percent},
};

// The kit's named opacities of a panel item, a button or an arrow, for `opacity OP NAME`.
struct OpacityName {
    const char* name;
    ItemOpacity value;
};
constexpr OpacityName kOpacities[] = {
    {"dimmed", kOpacityDimmed},
    {"usable", kOpacityUsable},
    {"pressed", kOpacityPressed},
    // A used item keeps the look of a usable one, one step short of full.
    {"used", kOpacityPressed},
};

// Reads the right-hand side of an opacity check: first the names in kOpacities, then whatever
// numberOrBool accepts. `node REF opacity == dimmed` thus ends up as a plain number in the check.
Expected opacityValue(const Token& t) {
    for (const OpacityName& o : kOpacities)
        if (t.text == o.name) {
            Expected e;
            e.number = double(o.value);
            return e;
        }
    // A misspelt name such as `dimed` would otherwise be reported as a malformed number; this
    // answers with the list of names instead. true and false are let through because numberOrBool
    // accepts them.
    if (!t.quoted && !t.text.empty() && std::isalpha(static_cast<unsigned char>(t.text[0])) &&
        t.text != "true" && t.text != "false")
        LineParser::fail("unknown opacity '" + t.text + "' (a number, dimmed, usable, pressed or used)");
    return LineParser::numberOrBool(t);
}

// `tokens[first..]` is a check without the word `expect`.
Check parseCheck(const LineParser& p, size_t first, bool& needsRender) {
    using LP = LineParser;
    Check c;
    // `expect` passes its own words with first = 1, `until` a cut-down copy with first = 0. All
    // counts below are therefore relative to `first` and include the word that names the check.
    size_t n = p.size() - first;
    auto tok = [&](size_t i) -> const Token& { return p.at(first + i); };
    if (n == 0) LP::fail("expected a check");
    const std::string& what = tok(0).text;
    // Every branch calls this before it reads its operands, because tok() does not check the
    // index.
    auto needN = [&](size_t k, const char* usage) {
        if (n != k) LP::fail(std::string("expected: ") + usage);
    };
    if (what == "scene") {
        needN(2, "scene CLASS");
        c.kind = CheckKind::Scene;
        c.name = unquote(tok(1));
    } else if (what == "depth") {
        needN(3, "depth OP N");
        c.kind = CheckKind::Depth;
        c.op = LP::op(tok(1));
        c.value.number = double(LP::integer(tok(2), 0, 1000000));
    } else if (what == "global") {
        needN(4, "global NAME OP VALUE");
        c.kind = CheckKind::Global;
        c.name = tok(1).text;
        const auto& globals = programGlobals();
        // The global is looked up while parsing, so a wrong name fails before anything runs. -1
        // stands for not found; on success the check keeps the position within programGlobals(). A
        // `member` name, by contrast, is only stored here.
        c.index = -1;
        for (size_t i = 0; i < globals.size(); ++i)
            if (c.name == globals[i].name) c.index = int(i);
        if (c.index < 0) LP::fail("unknown global '" + c.name + "'");
        c.op = LP::op(tok(2));
        c.value = LP::numberOrBool(tok(3));
    } else if (what == "member") {
        needN(4, "member NAME OP VALUE");
        c.kind = CheckKind::Member;
        c.name = tok(1).text;
        c.op = LP::op(tok(2));
        c.value = LP::numberOrBool(tok(3));
    } else if (what == "store") {
        // The absent form has one word less than a comparison, so it is recognised by both its
        // length and its last word. Anything else has to match the four-word form.
        if (n == 3 && tok(2).text == "absent") {
            c.kind = CheckKind::StoreAbsent;
            c.name = unquote(tok(1));
        } else {
            needN(4, "store KEY OP VALUE or store KEY absent");
            c.kind = CheckKind::Store;
            c.name = unquote(tok(1));
            c.op = LP::op(tok(2));
            c.value = LP::numberOrBool(tok(3));
        }
    } else if (what == "node") {
        needN(5, "node REF PROP OP VALUE");
        c.kind = CheckKind::Node;
        c.ref = LP::ref(tok(1).text);
        bool known = false;
        for (auto& pn : kProps)
            if (tok(2).text == pn.name) {
                c.prop = pn.prop;
                known = true;
            }
        if (!known) LP::fail("unknown property '" + tok(2).text + "'");
        c.op = LP::op(tok(3));
        if (c.prop == Prop::Image || c.prop == Prop::Name) {
            // Text has no order here, so `<` and its kin are refused while parsing rather than
            // given a meaning.
            if (c.op != Op::Eq && c.op != Op::Ne) LP::fail("text properties compare with == or != only");
            c.value.kind = Expected::Kind::Text;
            c.value.text = unquote(tok(4));
        } else if (c.prop == Prop::Opacity) {
            c.value = opacityValue(tok(4));
        } else {
            c.value = LP::numberOrBool(tok(4));
        }
    } else if (what == "exists" || what == "missing") {
        needN(2, "exists REF or missing REF");
        c.kind = what == "exists" ? CheckKind::Exists : CheckKind::Missing;
        c.ref = LP::ref(tok(1).text);
    } else if (what == "count") {
        needN(4, "count \"IMAGE\" OP N");
        c.kind = CheckKind::Count;
        c.name = unquote(tok(1));
        c.op = LP::op(tok(2));
        c.value.number = LP::number(tok(3));
    } else if (what == "host") {
        needN(4, "host METHOD OP N");
        c.kind = CheckKind::Host;
        c.name = tok(1).text;
        // Stores the position in hostMethods(), so a misspelt method is an error here rather than
        // a count that stays at 0.
        c.index = hostMethodIndex(c.name);
        if (c.index < 0) LP::fail("unknown host method '" + c.name + "'");
        c.op = LP::op(tok(2));
        c.value.number = LP::number(tok(3));
    } else if (what == "sound") {
        needN(4, "sound \"FILE\" OP N");
        c.kind = CheckKind::Sound;
        c.name = unquote(tok(1));
        c.op = LP::op(tok(2));
        c.value.number = LP::number(tok(3));
    } else if (what == "playing") {
        needN(3, "playing \"FILE\" true|false");
        c.kind = CheckKind::Playing;
        c.name = unquote(tok(1));
        c.value.kind = Expected::Kind::Bool;
        c.value.number = LP::boolean(tok(2)) ? 1 : 0;
    } else if (what == "music") {
        needN(2, "music playing|paused|stopped");
        c.kind = CheckKind::Music;
        const std::string& s = tok(1).text;
        // The state is kept as a number: 0 stopped, 1 playing, 2 paused. Code that evaluates the
        // check has to use the same numbers.
        if (s == "stopped")
            c.index = 0;
        else if (s == "playing")
            c.index = 1;
        else if (s == "paused")
            c.index = 2;
        else
            LP::fail("expected playing, paused or stopped, not '" + s + "'");
    } else if (what == "volume") {
        needN(4, "volume music|effects OP VALUE");
        c.kind = CheckKind::Volume;
        // Selects the channel by index: 0 for music, 1 for effects.
        if (tok(1).text == "music")
            c.index = 0;
        else if (tok(1).text == "effects")
            c.index = 1;
        else
            LP::fail("expected music or effects, not '" + tok(1).text + "'");
        c.op = LP::op(tok(2));
        c.value.number = LP::number(tok(3));
    } else if (what == "touch") {
        needN(2, "touch true|false");
        c.kind = CheckKind::Touch;
        c.value.kind = Expected::Kind::Bool;
        c.value.number = LP::boolean(tok(1)) ? 1 : 0;
    } else if (what == "file") {
        needN(3, "file NAME true|false");
        c.kind = CheckKind::File;
        c.name = unquote(tok(1));
        c.value.kind = Expected::Kind::Bool;
        c.value.number = LP::boolean(tok(2)) ? 1 : 0;
    } else if (what == "time") {
        needN(3, "time OP S");
        c.kind = CheckKind::Time;
        c.op = LP::op(tok(1));
        c.value.number = LP::number(tok(2));
    } else if (what == "pixel") {
        needN(5, "pixel POINT r|g|b|a OP VALUE");
        c.kind = CheckKind::Pixel;
        c.point = LP::point(tok(1));
        static const char* channels[] = {"r", "g", "b", "a"};
        c.index = -1;
        // The index follows the table above: r is 0, g is 1, b is 2 and a is 3.
        for (int i = 0; i < 4; ++i)
            if (tok(2).text == channels[i]) c.index = i;
        if (c.index < 0) LP::fail("expected r, g, b or a, not '" + tok(2).text + "'");
        c.op = LP::op(tok(3));
        c.value.number = LP::number(tok(4));
        // The flag is only ever raised, never cleared, so the caller must start it at false.
        // parseScript uses it to insist on a renderer somewhere in the script.
        needsRender = true;
    } else {
        LP::fail("unknown check '" + what + "'");
    }
    return c;
}

// One callback a script may trigger. `arg` decides in parseLine both how many words the line must
// have and how its argument is read.
struct CallbackName {
    const char* name;
    Callback cb;
    char arg; // 0 none, 'i' int, 'f' float, 'b' bool
};
constexpr CallbackName kCallbacks[] = {
    {"callSetAppType", Callback::SetAppType, 'i'},
    {"callScaleMyView", Callback::ScaleMyView, 'f'},
    {"callCheckFullScreenAdStatus", Callback::CheckFullScreenAdStatus, 0},
    {"callCheckRewardedVideoAdStatus", Callback::CheckRewardedVideoAdStatus, 0},
    {"callSetRewardedVideoCompleted", Callback::SetRewardedVideoCompleted, 'b'},
    {"callSetRewardedVideoClosed", Callback::SetRewardedVideoClosed, 'b'},
    {"callBackOnKeyBack", Callback::BackOnKeyBack, 0},
};

// Commands that need a running game.
bool needsGame(Cmd c) {
    switch (c) {
    case Cmd::Window:
    case Cmd::Seed:
    case Cmd::StoreValue:
    case Cmd::Persist:
    case Cmd::Render:
    case Cmd::HostInterstitial:
    case Cmd::HostRewarded:
    case Cmd::HostVideo:
    case Cmd::HostExit:
    case Cmd::Launch:
        return false;
    default:
        return true;
    }
}

// Reads one command from words that tokenize produced. There must be at least one word, since
// at(0) is read straight away; parseScript ensures that by skipping blank and comment lines.
// `level` is not known here, because parseScript expands it first.
Line parseLine(std::vector<Token>& tokens, bool& needsRender) {
    using LP = LineParser;
    LineParser p(tokens);
    Line l;
    const std::string& cmd = p.at(0).text;
    if (cmd == "window") {
        p.need(3, "window W H");
        l.cmd = Cmd::Window;
        // Sizes up to 16384 are accepted at this point. The smaller limit of the renderer is
        // applied at the end of parseScript, and only when the script renders.
        l.width = int(LP::integer(p.at(1), 1, 16384));
        l.height = int(LP::integer(p.at(2), 1, 16384));
    } else if (cmd == "seed") {
        p.need(2, "seed N");
        l.cmd = Cmd::Seed;
        l.seed = uint32_t(LP::integer(p.at(1), 0, long(std::numeric_limits<uint32_t>::max())));
    } else if (cmd == "store") {
        p.need(4, "store KEY bool|int|float VALUE");
        l.cmd = Cmd::StoreValue;
        l.word = unquote(p.at(1));
        const std::string& type = p.at(2).text;
        if (type == "bool") {
            l.storeType = 'b';
            l.number2 = LP::boolean(p.at(3)) ? 1 : 0;
        } else if (type == "int") {
            l.storeType = 'i';
            // The value travels as a double, which holds every 32-bit int exactly; storeType
            // records what type it was.
            l.number2 = double(
                LP::integer(p.at(3), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        } else if (type == "float") {
            l.storeType = 'f';
            l.number2 = LP::number(p.at(3));
        } else {
            LP::fail("expected bool, int or float, not '" + type + "'");
        }
    } else if (cmd == "persist") {
        p.need(2, "persist DIR");
        l.cmd = Cmd::Persist;
        l.word = unquote(p.at(1));
    } else if (cmd == "render") {
        p.need(1, "render");
        l.cmd = Cmd::Render;
        needsRender = true;
    } else if (cmd == "host") {
        p.needAtLeast(3, "host interstitial|rewarded|video|exit ...");
        const std::string& what = p.at(1).text;
        if (what == "interstitial" || what == "rewarded") {
            l.cmd = what == "interstitial" ? Cmd::HostInterstitial : Cmd::HostRewarded;
            if (p.size() == 3 && p.at(2).text == "never") {
                // -1 marks "never"; it cannot clash with a given time, because seconds() refuses
                // negatives.
                l.seconds = -1;
            } else {
                p.need(4, "host interstitial|rewarded after S, or never");
                if (p.at(2).text != "after") LP::fail("expected 'after S' or 'never'");
                l.seconds = LP::seconds(p.at(3));
            }
        } else if (what == "video") {
            l.cmd = Cmd::HostVideo;
            const std::string& mode = p.at(2).text;
            if (mode == "none") {
                p.need(3, "host video none");
                l.video = VideoMode::None;
            } else if (mode == "complete" || mode == "close") {
                p.need(4, "host video complete|close S");
                l.video = mode == "complete" ? VideoMode::Complete : VideoMode::Close;
                l.seconds = LP::seconds(p.at(3));
            } else {
                LP::fail("expected complete, close or none, not '" + mode + "'");
            }
        } else if (what == "exit") {
            p.need(3, "host exit confirm|cancel");
            l.cmd = Cmd::HostExit;
            if (p.at(2).text == "confirm")
                l.flag = true;
            else if (p.at(2).text == "cancel")
                l.flag = false;
            else
                LP::fail("expected confirm or cancel, not '" + p.at(2).text + "'");
        } else {
            LP::fail("unknown host setting '" + what + "'");
        }
    } else if (cmd == "launch") {
        p.need(1, "launch");
        l.cmd = Cmd::Launch;
    } else if (cmd == "relaunch") {
        p.need(1, "relaunch");
        l.cmd = Cmd::Relaunch;
    } else if (cmd == "wait") {
        p.need(2, "wait S");
        l.cmd = Cmd::Wait;
        l.seconds = LP::seconds(p.at(1));
    } else if (cmd == "frames") {
        p.need(2, "frames N");
        l.cmd = Cmd::Frames;
        l.frames = LP::integer(p.at(1), 0, 100000000);
    } else if (cmd == "until") {
        l.cmd = Cmd::Until;
        // Without a timeout of its own, `until` carries a limit of 30 seconds.
        l.seconds = 30;
        size_t end = p.size();
        // Four words are the least that can hold `until`, a check word, `timeout` and a time. For
        // `until depth == 2 timeout 5` there are 6 words: word 4 is `timeout`, seconds becomes 5,
        // end drops to 4, and words 1 to 3 are left as the check.
        if (end >= 4 && p.at(end - 2).text == "timeout") {
            l.seconds = LP::seconds(p.at(end - 1));
            end -= 2;
        }
        // The check must not see the timeout words, since parseCheck demands exact word counts.
        // The copy lives until the check has been parsed, as LineParser only refers to it.
        std::vector<Token> cond(tokens.begin() + 1, tokens.begin() + long(end));
        LineParser cp(cond);
        l.check = parseCheck(cp, 0, needsRender);
    } else if (cmd == "expect") {
        l.cmd = Cmd::Expect;
        l.check = parseCheck(p, 1, needsRender);
    } else if (cmd == "tap" || cmd == "down" || cmd == "move" || cmd == "up" || cmd == "cancel") {
        p.need(2, "tap|down|move|up|cancel POINT");
        l.cmd = cmd == "tap"    ? Cmd::Tap
                : cmd == "down" ? Cmd::Down
                : cmd == "move" ? Cmd::Move
                : cmd == "up"   ? Cmd::Up
                                : Cmd::Cancel;
        l.points.push_back(LP::point(p.at(1)));
    } else if (cmd == "drag") {
        if (p.size() != 3 && p.size() != 4) LP::fail("expected: drag POINT POINT [STEPS]");
        l.cmd = Cmd::Drag;
        l.points.push_back(LP::point(p.at(1)));
        l.points.push_back(LP::point(p.at(2)));
        // The step count shares the `frames` field with the `frames` command; a drag without one
        // gets 20.
        l.frames = p.size() == 4 ? LP::integer(p.at(3), 1, 1000000) : 20;
    } else if (cmd == "path") {
        p.needAtLeast(3, "path POINT POINT ...");
        l.cmd = Cmd::Path;
        for (size_t i = 1; i < p.size(); ++i)
            l.points.push_back(LP::point(p.at(i)));
    } else if (cmd == "key") {
        p.need(2, "key back");
        if (p.at(1).text != "back") LP::fail("unknown key '" + p.at(1).text + "'");
        l.cmd = Cmd::KeyBack;
    } else if (cmd == "goto") {
        if (p.size() != 2 && p.size() != 3) LP::fail("expected: goto SCENEID [ad]");
        l.cmd = Cmd::Goto;
        l.sceneId = int(LP::integer(p.at(1), 0, 1000));
        if (p.size() == 3 && p.at(2).text != "ad") LP::fail("expected: goto SCENEID [ad]");
        // The length alone is enough here, as the line above has refused any third word other than
        // `ad`.
        l.flag = p.size() == 3;
    } else if (cmd == "background" || cmd == "foreground") {
        p.need(1, "background or foreground");
        l.cmd = cmd == "background" ? Cmd::Background : Cmd::Foreground;
    } else if (cmd == "callback") {
        p.needAtLeast(2, "callback NAME [ARG]");
        l.cmd = Cmd::Callback;
        const CallbackName* found = nullptr;
        for (auto& c : kCallbacks)
            if (p.at(1).text == c.name) found = &c;
        if (!found) LP::fail("unknown callback '" + p.at(1).text + "'");
        l.callback = found->cb;
        // The exact count is checked only after the callback is known, because it depends on the
        // table: 2 words without an argument, 3 with one. Each kind of argument is then stored as
        // a double in number2.
        if (found->arg == 0) {
            p.need(2, "callback NAME (this one takes no argument)");
        } else {
            p.need(3, "callback NAME ARG");
            if (found->arg == 'b')
                l.number2 = LP::boolean(p.at(2)) ? 1 : 0;
            else if (found->arg == 'i')
                l.number2 = double(
                    LP::integer(p.at(2), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
            else
                l.number2 = LP::number(p.at(2));
        }
    } else if (cmd == "dump" || cmd == "shot") {
        p.need(2, "dump FILE or shot FILE");
        l.cmd = cmd == "dump" ? Cmd::Dump : Cmd::Shot;
        l.word = unquote(p.at(1));
        if (l.word.empty()) LP::fail("empty file name");
        // A shot asks for the renderer and a dump does not, so dumps also work in a script that
        // never renders.
        if (l.cmd == Cmd::Shot) needsRender = true;
    } else if (cmd == "print") {
        p.need(2, "print REF");
        l.cmd = Cmd::Print;
        l.ref = LP::ref(p.at(1).text);
    } else {
        LP::fail("unknown command '" + cmd + "'");
    }
    return l;
}

// `level N`: the walk a player makes from launch to level N's scene: the menu (its input comes on
// after its intro), Play with its advertisement and loading screen, the map's right arrow until
// the level's card shows, the card, its loading screen, until the level's scene is up.
// The lines it stands for, as text, parsed like any other.
std::vector<std::string> levelWalk(int level) {
    std::vector<std::string> walk = {"launch",          "until scene MainScreen",  "wait 2.1",
                                     "tap @playButton", "until scene LevelScreen", "wait 0.2"};
    // One tap per card to the left of the wanted one: level 1 needs none, level 3 needs two and
    // then taps `@levelCards[2]`, as the cards count from 0.
    for (int page = 1; page < level; ++page) {
        walk.push_back("tap @nextArrow");
        walk.push_back("wait 1.05");
    }
    walk.push_back("tap @levelCards[" + std::to_string(level - 1) + "]");
    walk.push_back(std::string("until scene ") + sceneNameFor(sceneOfLevel(level)));
    return walk;
}

// Strips carriage returns along with blanks, so files with Windows line endings parse like others.
std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return std::string(s.substr(b, e - b));
}

} // namespace

// Returns true with `out` filled, or false with `error` as `file:line: reason`, stopping at the
// first error. `out` is reset at the start but may hold the lines read so far after a failure, so
// use it only on success. Empty text gives an empty script and true.
bool parseScript(const std::string& file, std::string_view text, Script& out, std::string& error) {
    out = Script{};
    out.file = file;
    std::vector<Token> tokens;
    bool launched = false, pixelCheck = false;
    // Line numbers start at 1, so 0 means that no such line has been seen.
    int pixelLine = 0, largeWindowLine = 0;
    size_t pos = 0;
    int number = 0;
    // A byte-order mark, as some editors write at the start of a UTF-8 file, is no command.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        std::string line = trim(text.substr(pos, nl - pos));
        pos = nl + 1;
        // Counted before blank and comment lines are skipped, so that the numbers agree with what
        // an editor shows.
        ++number;
        if (line.empty() || line[0] == '#') {
            if (nl == text.size()) break;
            continue;
        }
        std::string reason;
        try {
            if (!tokenize(line, tokens, reason)) throw ParseError{reason};
            if (tokens[0].text == "level") {
                if (tokens.size() != 2) throw ParseError{"expected: level N"};
                long level = 0;
                // The limits come from the constants but the message spells them out, so both have
                // to change together.
                if (tokens[1].quoted || !parseLong(tokens[1].text, level) || level < kFirstLevel ||
                    level > kLastLevel)
                    throw ParseError{"expected: level N, with N from 1 to 10, not '" + tokens[1].text + "'"};
                // The walk contains its own `launch`, so a script that starts with `level 3` needs
                // none, and commands after it may assume a running game.
                launched = true;
                for (const std::string& step : levelWalk(int(level))) {
                    std::vector<Token> stepTokens;
                    tokenize(step, stepTokens, reason);
                    bool unusedRender = false;
                    Line l = parseLine(stepTokens, unusedRender);
                    l.number = number;
                    // Each step carries the number of the `level` line and shows both texts, for
                    // example `level 3 (tap @nextArrow)`, so a later message can name the step as
                    // well as the line.
                    l.text = line + " (" + step + ")";
                    out.lines.push_back(std::move(l));
                }
                if (nl == text.size()) break;
                continue;
            }
            bool render = false;
            Line l = parseLine(tokens, render);
            l.number = number;
            l.text = line;
            if (l.cmd == Cmd::Launch) launched = true;
            if (l.cmd == Cmd::Window && (l.width > kMaxRenderSide || l.height > kMaxRenderSide) &&
                !largeWindowLine)
                largeWindowLine = number;
            // This follows the order of the lines in the script. `seed` may come first, while a
            // `tap` above the launch line is refused.
            if (!launched && needsGame(l.cmd)) throw ParseError{"'" + tokens[0].text + "' before launch"};
            if (render) {
                // `render` and `shot` turn the renderer on for the whole script. A pixel check
                // only notes that it needs one, and the first such line is kept for the message.
                if (l.cmd == Cmd::Render || l.cmd == Cmd::Shot)
                    out.render = true;
                else if (!pixelCheck) {
                    pixelCheck = true;
                    pixelLine = number;
                }
            }
            out.lines.push_back(std::move(l));
        } catch (const ParseError& e) {
            error = file + ":" + std::to_string(number) + ": " + e.reason;
            return false;
        }
        if (nl == text.size()) break;
    }
    // Left until the end because a `render` or `shot` may come after the `window` line. The first
    // window that was too large is the one reported.
    if (largeWindowLine && out.render) {
        error = file + ":" + std::to_string(largeWindowLine) +
                ": the renderer makes windows of at most 8192 pixels a side";
        return false;
    }
    if (pixelCheck && !out.render) {
        error = file + ":" + std::to_string(pixelLine) +
                ": pixel checks need the renderer: add a 'render' line before launch";
        return false;
    }
    return true;
}

// The host methods a script may count with `host METHOD OP N`. The position in this list is the
// index stored in a check, so code that keeps counts by that index depends on the order. The list
// is built once, and callers share it by reference.
const std::vector<std::string>& hostMethods() {
    static const std::vector<std::string> methods = {
        "requestBannerAd",
        "showBannerAd",
        "requestNewInterstitial",
        "ShowFullScreenAd",
        "requestNewRewardedVideo",
        "ShowRewardedVideo",
        "openShare",
        "moreApps",
        "RateUs",
        "exitGameAdPopup",
        "levelComingSoon",
        "unlockNotSaved",
    };
    return methods;
}

// Exact match with regard to case; -1 if the name is unknown, which parseCheck turns into an
// error.
int hostMethodIndex(std::string_view name) {
    const auto& m = hostMethods();
    for (size_t i = 0; i < m.size(); ++i)
        if (m[i] == name) return int(i);
    return -1;
}

// Prints at most three decimals without trailing zeros: 2.5 becomes "2.500" and then "2.5", and 10
// becomes "10.000" and then "10".
std::string formatNumber(double v) {
    if (!std::isfinite(v)) return v != v ? "nan" : (v > 0 ? "inf" : "-inf");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    // This always stops at the decimal point at the latest, so the zeros of a whole number like
    // 100 survive.
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative such as -0.0004 rounds to "-0.000" and is cut to "-0", which would look like
    // a different value from 0.
    if (s == "-0") s = "0";
    return s;
}

// Numbers closer than about 0.001 count as equal for every operator, which absorbs rounding from
// float values. 1.9995 against 2 is therefore equal: `<=` holds and `<` does not. With NaN on
// either side only `!=` holds.
bool compare(double a, Op op, double b) {
    bool eq = std::fabs(a - b) <= 0.001;
    switch (op) {
    case Op::Eq:
        return eq;
    case Op::Ne:
        return !eq;
    case Op::Lt:
        return a < b && !eq;
    case Op::Le:
        return a < b || eq;
    case Op::Gt:
        return a > b && !eq;
    case Op::Ge:
        return a > b || eq;
    }
    return false;
}

// The inverse of LineParser::op, for messages. It returns string literals, so the caller has
// nothing to free; "?" is for a value outside the enum.
const char* opText(Op op) {
    switch (op) {
    case Op::Eq:
        return "==";
    case Op::Ne:
        return "!=";
    case Op::Lt:
        return "<";
    case Op::Le:
        return "<=";
    case Op::Gt:
        return ">";
    case Op::Ge:
        return ">=";
    }
    return "?";
}

} // namespace sim
