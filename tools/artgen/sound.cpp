/*
 * Turns a sound recipe into 16-bit samples and writes them out as a WAV file. The recipe's kind
 * selects one branch of synthesise, which fills a buffer of doubles from oscillators and seeded
 * noise, shaped by the filters and envelope above it. Branches may mix at any level, because a
 * shared last step scales the buffer to the requested peak and converts it to integers. Filters
 * and noise generators carry state from sample to sample, so samples must be computed in time
 * order, with a separate filter for each stage.
 */
#include "sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace artgen {

namespace {

// A double, so that dividing a sample index by it gives fractional seconds rather than an integer
// quotient.
constexpr double kSr = kSampleRate;
constexpr double kTau = 2 * M_PI;

using Buf = std::vector<double>;

Buf make(double seconds) {
    // Rounds to the nearest sample, so 0.25 s (5512.5 samples) becomes 5513; a negative length
    // gives an empty buffer.
    return Buf(size_t(std::max(0.0, seconds) * kSr + 0.5), 0.0);
}

struct Noise {
    uint32_t s;
    // The shifts and xors below would leave a zero state at zero for ever, so the lowest bit is
    // forced on. An even seed therefore gives the same noise as the odd one after it: 6 and 7
    // match.
    explicit Noise(uint32_t seed) : s(seed | 1) {}
    double next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // The top 24 bits divided by 2^23 lie in [0, 2), so the result lies in [-1, 1).
        return (s >> 8) / double(1u << 23) - 1.0;
    }
};

// One-pole filters, cutoff in Hz.
struct LowPass {
    double a, y = 0;
    explicit LowPass(double fc) : a(1 - std::exp(-kTau * fc / kSr)) {}
    // Changes only the coefficient and keeps y, so the cutoff can move on every sample without a
    // jump in the output. The 10 Hz floor keeps a above zero; at zero the output would freeze.
    void set(double fc) { a = 1 - std::exp(-kTau * std::max(10.0, fc) / kSr); }
    double operator()(double x) { return y += a * (x - y); }
};

struct HighPass {
    LowPass lp;
    explicit HighPass(double fc) : lp(fc) {}
    // What the low-pass lets through is subtracted, leaving the part above the cutoff.
    double operator()(double x) { return x - lp(x); }
};

// A resonant band-pass (biquad), for snips and rings.
struct BandPass {
    double b0, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    BandPass(double fc, double q) {
        // Everything is divided by a0 here so that the per-sample step needs no division. The x1
        // coefficient of this band-pass is zero, which is why there is no b1, yet x1 must still be
        // kept to become x2.
        double w = kTau * fc / kSr, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2 * std::cos(w) / a0;
        a2 = (1 - alpha) / a0;
    }
    double operator()(double x) {
        double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Attack, then an exponential decay to -60 dB over `decay` seconds, with a short fade at the end.
double envelope(double t, double len, double attack, double decay) {
    double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    // exp(-6.9) is about 0.001, which is -60 dB. The decay is counted from the end of the attack,
    // and a decay of 0 means the level holds until the final fade.
    double d = decay > 0 ? std::exp(-6.9 * std::max(0.0, t - attack) / decay) : 1.0;
    // The last 10 ms run linearly to zero, so the sound does not end in a click.
    double tail = std::min(1.0, std::max(0.0, (len - t) / 0.01));
    return a * d * tail;
}

// Scales up as well as down, so the loudest sample lands on peak whatever the mix came to. An
// empty or silent buffer returns early, which avoids dividing by zero.
void normalise(Buf& b, double peak) {
    double m = 0;
    for (double v : b)
        m = std::max(m, std::fabs(v));
    if (m <= 0) return;
    for (double& v : b)
        v *= peak / m;
}

// Mixes src into dst and never lengthens it: whatever runs past the end is dropped. The start time
// must not be negative, since it is converted to an unsigned index.
void addAt(Buf& dst, const Buf& src, double at, double gain = 1.0) {
    size_t off = size_t(at * kSr);
    for (size_t i = 0; i < src.size() && off + i < dst.size(); ++i)
        dst[off + i] += src[i] * gain;
}

// A bell: inharmonic partials with their own decays.
Buf bell(double f, double len, double bright) {
    Buf b = make(len);
    // Columns are frequency ratio, level and decay as a share of len. With f = 1046.5 and len =
    // 1.2, the second row is 2093 Hz at 0.45, decaying over 0.72 s. Only the upper three rows
    // follow bright.
    const double partials[][3] = {{1.0, 1.0, 1.0},
                                  {2.0, 0.45, 0.6},
                                  {2.76, 0.3 * bright, 0.45},
                                  {4.07, 0.18 * bright, 0.3},
                                  {5.4, 0.1 * bright, 0.2}};
    for (size_t i = 0; i < b.size(); ++i) {
        double t = i / kSr, v = 0;
        for (const auto& p : partials)
            v += p[1] * std::sin(kTau * f * p[0] * t) * envelope(t, len, 0.004, len * p[2]);
        b[i] = v;
    }
    return b;
}

Buf pluck(double f, double len, double soft) {
    Buf b = make(len);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = i / kSr;
        // The two overtones have extra decays of their own, so the note starts bright and mellows
        // to its fundamental. In the envelope, soft stretches the attack from 6 ms at 0 to 16 ms
        // at 1.
        double v = std::sin(kTau * f * t) + 0.3 * std::sin(kTau * 2 * f * t) * std::exp(-t * 8) +
                   0.12 * std::sin(kTau * 3 * f * t) * std::exp(-t * 14);
        b[i] = v * envelope(t, len, 0.006 + soft * 0.01, len * 0.9);
    }
    return b;
}

Buf filteredNoise(double len, double lp, double hp, uint32_t seed) {
    Buf b = make(len);
    Noise n(seed);
    // Two equal low-passes in series cut more steeply than one. The result has no envelope;
    // callers shape it or mix it in as a steady bed.
    LowPass l(lp), l2(lp);
    HighPass h(hp);
    for (double& v : b)
        v = h(l2(l(n.next())));
    return b;
}

double midi(double note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// A short loop in C major pentatonic: a melody over a soft bass, whole bars, ending where it began.
Buf tune(double seconds, double bpm) {
    const double beat = 60.0 / bpm;
    // Rounds to whole bars of four beats, at least one, so the length may differ from the request:
    // 7 s at 120 bpm is 14 beats, or 3.5 bars, and becomes 16 beats, 8 s.
    const int beats = std::max(4, int(std::round(seconds / beat / 4)) * 4);
    // Rendered with room to ring on; what rings past the loop's end is folded onto its start.
    Buf b = make(beats * beat + 2.0);
    // Melody, in beats: (start, length, midi note); sixteen beats, repeated to fill the loop.
    const double melody[][3] = {{0, 1, 72},    {1, 0.5, 74},    {1.5, 0.5, 76}, {2, 1, 79},  {3, 1, 76},
                                {4, 1, 74},    {5, 0.5, 72},    {5.5, 0.5, 74}, {6, 2, 76},  {8, 1, 79},
                                {9, 0.5, 81},  {9.5, 0.5, 79},  {10, 1, 76},    {11, 1, 74}, {12, 1, 72},
                                {13, 0.5, 74}, {13.5, 0.5, 76}, {14, 2, 72}};
    const double bass[] = {48, 45, 41, 43}; // one root a bar
    // The last repeat may be partial: with 20 beats, the second pass plays only the notes that
    // start in its first four. Notes sound for 1.6 times their written length, so they overlap.
    for (int rep = 0; rep * 16 < beats; ++rep) {
        for (const auto& n : melody)
            if (rep * 16 + n[0] < beats)
                addAt(b, pluck(midi(n[2]), n[1] * beat * 1.6, 0), (rep * 16 + n[0]) * beat, 0.5);
    }
    for (int bar = 0; bar * 4 < beats; ++bar)
        for (int k = 0; k < 4; ++k)
            addAt(b, pluck(midi(bass[bar % 4]), beat * 0.9, 1), (bar * 4 + k) * beat, k == 0 ? 0.35 : 0.2);
    // Adding the overhang to the start makes the loop's opening sound as if the previous pass were
    // still ringing. The resize must come after the fold, which reads the samples it removes.
    const size_t loop = size_t(beats * beat * kSr);
    for (size_t i = loop; i < b.size(); ++i)
        b[i - loop] += b[i];
    b.resize(loop);
    return b;
}

} // namespace

std::vector<int16_t> synthesise(const Recipe& r) {
    const std::string& k = r.kind;
    const double gain = r.num("gain", 0.5);
    // The default is fixed, so the same recipe gives the same noise on each run.
    const uint32_t seed = uint32_t(r.integer("seed", 7));
    Buf b;
    if (k == "click") {
        // A soft tap: a short damped tone with a breath of noise.
        double f = r.num("freq", 1400), len = r.num("len", 0.07);
        b = make(len);
        Noise n(seed);
        LowPass lp(3500);
        for (size_t i = 0; i < b.size(); ++i) {
            double t = i / kSr;
            // The phase f * t * (1 - 2t) has a momentary frequency of f * (1 - 4t), so 1400 Hz
            // sinks to 1008 Hz by 0.07 s.
            b[i] = std::sin(kTau * f * t * (1 - t * 2)) * envelope(t, len, 0.001, len * 0.6) +
                   0.25 * lp(n.next()) * envelope(t, len, 0.0005, 0.015);
        }
    } else if (k == "pop") {
        // A bubble pop: a fast falling (or rising) sweep.
        double f0 = r.num("from", 900), f1 = r.num("to", 300), len = r.num("len", 0.09);
        b = make(len);
        double ph = 0;
        for (size_t i = 0; i < b.size(); ++i) {
            double t = i / kSr, f = f0 + (f1 - f0) * std::min(1.0, t / len);
            // The phase is summed step by step because the frequency moves; sin(kTau * f * t) with
            // a changing f would sweep twice as far as asked.
            ph += kTau * f / kSr;
            b[i] = std::sin(ph) * envelope(t, len, 0.002, len * 0.8);
        }
    } else if (k == "chime") {
        double f = r.num("freq", 1046.5), len = r.num("len", 1.2), bright = r.num("bright", 1.0);
        b = bell(f, len, bright);
        if (r.num("sparkle", 0) > 0) {
            // A brighter chime: a second bell a fifth up and a shimmer of quick high notes.
            addAt(b, bell(f * 1.5, len * 0.8, bright), 0.06, 0.6);
            for (int i = 0; i < 5; ++i)
                addAt(b, bell(f * (2 + 0.25 * i), 0.35, 0.5), 0.1 + 0.07 * i, 0.25);
        }
    } else if (k == "noise") {
        // Filtered noise shaped by attack/decay and an optional tremolo (rubbing strokes, water).
        double len = r.num("len", 0.8), lp = r.num("lp", 3000), hp = r.num("hp", 200);
        double lpTo = r.num("lp_to", lp), am = r.num("am", 0), depth = r.num("depth", 0.6);
        double attack = r.num("attack", 0.02), decay = r.num("decay", 0), grain = r.num("grain", 0);
        b = make(len);
        // The crackle has its own generator, so turning grain on leaves the underlying hiss
        // unchanged.
        Noise n(seed), g(seed * 31 + 5);
        LowPass l1(lp), l2(lp);
        HighPass h(hp);
        for (size_t i = 0; i < b.size(); ++i) {
            double t = i / kSr;
            double fc = lp + (lpTo - lp) * (t / len);
            l1.set(fc);
            l2.set(fc);
            double v = h(l2(l1(n.next())));
            // next() is uniform over a span of 2, so the chance per sample is grain * 0.01: a
            // grain of 1 gives about 220 crackles a second.
            if (grain > 0 && g.next() > 1 - grain * 0.02) v += 0.8 * g.next(); // crackle
            // Swings between 1 - depth and 1, starting at the quiet end; a depth of 0.6 gives 0.4
            // to 1.
            double trem = am > 0 ? 1 - depth * 0.5 * (1 + std::cos(kTau * am * t)) : 1;
            b[i] = v * trem * envelope(t, len, attack, decay);
        }
        if (r.num("loop", 0) > 0) {
            // Cross-fade the end into the start so that a looping effect has no seam.
            size_t x = std::min(b.size() / 4, size_t(0.08 * kSr));
            for (size_t i = 0; i < x; ++i) {
                double t = double(i) / x;
                // At i = 0 this is purely the first sample of the tail, which directly follows the
                // last sample kept, so the wrap is continuous. The tail is then cut off, making
                // the loop x samples shorter than len.
                b[i] = b[i] * t + b[b.size() - x + i] * (1 - t);
            }
            b.resize(b.size() - x);
        }
    } else if (k == "buzz") {
        // A small motor: a soft saw hum with a touch of noise (trimmer, razor, blower, steamer).
        double f = r.num("freq", 120), len = r.num("len", 0.8), nmix = r.num("noise", 0.3);
        double lp = r.num("lp", 1800);
        b = make(len);
        Noise n(seed);
        LowPass l(lp), ln(r.num("noise_lp", 4000));
        double ph = 0;
        for (size_t i = 0; i < b.size(); ++i) {
            double t = i / kSr;
            // Here ph counts cycles, not radians, and its fractional part makes the saw. The pitch
            // wavers by 1% five times a second: 118.8 to 121.2 Hz around 120.
            ph += f * (1 + 0.01 * std::sin(kTau * 5 * t)) / kSr;
            double saw = 2 * (ph - std::floor(ph)) - 1;
            b[i] = (l(saw) + nmix * ln(n.next())) * envelope(t, len, 0.03, 0);
        }
        if (r.num("loop", 0) > 0) {
            size_t x = std::min(b.size() / 4, size_t(0.06 * kSr));
            for (size_t i = 0; i < x; ++i) {
                double t = double(i) / x;
                b[i] = b[i] * t + b[b.size() - x + i] * (1 - t);
            }
            b.resize(b.size() - x);
        }
    } else if (k == "ring") {
        // An alarm clock: bursts of a bright two-tone trill, with a pause before the next start.
        double len = r.num("len", 1.6), f = r.num("freq", 1320);
        b = make(len);
        for (size_t i = 0; i < b.size(); ++i) {
            double t = i / kSr;
            // Each half second has 0.34 s of sound and 0.16 s of silence. The trill switches the
            // level between 1 and 0.55, 24 times a second.
            double burst = std::fmod(t, 0.5) < 0.34 ? 1.0 : 0.0;
            double trill = std::fmod(t * 24, 1.0) < 0.5 ? 1.0 : 0.0;
            double v = std::sin(kTau * f * t) * 0.6 + std::sin(kTau * f * 1.5 * t) * 0.25 +
                       std::sin(kTau * f * 2.01 * t) * 0.15;
            b[i] = v * burst * (0.55 + 0.45 * trill) * envelope(t, len, 0.005, 0);
        }
        // Filtering after the gating also rounds off the hard edges of the bursts and the trill.
        LowPass lp(5000);
        for (double& v : b)
            v = lp(v);
    } else if (k == "thud") {
        // A smooth stone laid down or lifted: a low knock with a little click.
        double f = r.num("freq", 140), len = r.num("len", 0.25);
        b = make(len);
        Noise n(seed);
        LowPass l(1200);
        for (size_t i = 0; i < b.size(); ++i) {
            double t = i / kSr;
            // The momentary frequency is f * (1 - 2t), so a 140 Hz knock drops to 70 Hz by 0.25 s.
            b[i] = std::sin(kTau * f * t * (1 - t)) * envelope(t, len, 0.002, len * 0.7) +
                   0.4 * l(n.next()) * envelope(t, len, 0.001, 0.03);
        }
    } else if (k == "snip") {
        // Scissors: two bright resonant snips.
        double len = r.num("len", 0.3);
        b = make(len);
        for (double at : {0.0, len * 0.45}) {
            Buf s = make(0.06);
            // The start time shifts the seed so that the second snip is not a copy of the first.
            // The filter is also new for each snip, so no ringing carries over.
            Noise n(seed + uint32_t(at * 1000));
            BandPass bp(r.num("freq", 4200), 6);
            for (size_t i = 0; i < s.size(); ++i)
                s[i] = bp(n.next()) * envelope(i / kSr, 0.06, 0.001, 0.04);
            addAt(b, s, at);
        }
    } else if (k == "shutter") {
        // A camera: click, a short whirr of noise, click.
        double len = r.num("len", 0.35);
        b = make(len);
        for (double at : {0.0, len * 0.55}) {
            Buf c = make(0.03);
            Noise n(seed + uint32_t(at * 100));
            BandPass bp(2500, 3);
            for (size_t i = 0; i < c.size(); ++i)
                c[i] = bp(n.next()) * 3 * envelope(i / kSr, 0.03, 0.0005, 0.02);
            addAt(b, c, at);
        }
        // At the default length the whirr runs from 0.02 s to 0.195 s, bridging the gap up to the
        // second click at about 0.19 s.
        Buf w = filteredNoise(len * 0.5, 3000, 800, seed + 9);
        for (size_t i = 0; i < w.size(); ++i)
            w[i] *= 0.3 * envelope(i / kSr, len * 0.5, 0.01, len * 0.4);
        addAt(b, w, 0.02);
    } else if (k == "gulp") {
        // Drinking or gargling: a run of low bubbly pops.
        double len = r.num("len", 1.2), rate = r.num("rate", 3), f = r.num("freq", 220);
        b = make(len);
        Noise n(seed);
        // With the defaults, gulps fall at 0, 1/3, 2/3 and 1 s, each moved by up to 15% of the
        // interval, or 0.05 s.
        for (double at = 0; at < len - 0.1; at += 1.0 / rate) {
            double jitter = 0.15 * n.next() / rate;
            Buf p = make(0.12);
            double ph = 0, f0 = f * (1 + 0.2 * n.next());
            for (size_t i = 0; i < p.size(); ++i) {
                double t = i / kSr;
                ph += kTau * f0 * (1 + 2.5 * t) / kSr;
                p[i] = std::sin(ph) * envelope(t, 0.12, 0.004, 0.09);
            }
            // Jitter can put the first gulp before zero, which addAt cannot take.
            addAt(b, p, std::max(0.0, at + jitter));
        }
        if (r.num("water", 0) > 0) addAt(b, filteredNoise(len, 900, 150, seed + 3), 0, 0.25);
    } else if (k == "splash") {
        // Water poured or spat: a burst of noise whose brightness falls away.
        double len = r.num("len", 0.6);
        b = make(len);
        Noise n(seed);
        LowPass l(6000), l2(6000);
        HighPass h(180);
        for (size_t i = 0; i < b.size(); ++i) {
            double t = i / kSr;
            // The cutoff falls from 6400 Hz at the start to about 944 Hz at 0.6 s, and the added
            // 400 keeps it from closing entirely.
            l.set(6000 * std::exp(-t * 4) + 400);
            l2.set(6000 * std::exp(-t * 4) + 400);
            b[i] = h(l2(l(n.next()))) * envelope(t, len, 0.005, len * 0.8);
        }
    } else if (k == "tune") {
        b = tune(r.num("len", 8.0), r.num("bpm", 120));
    } else {
        throw RecipeError("unknown sound kind '" + k + "'");
    }
    // The recipe's gain is thus the final peak, not a multiplier: 0.5 gives a largest sample of
    // about 16384.
    normalise(b, std::clamp(gain, 0.05, 0.9));
    std::vector<int16_t> out(b.size());
    for (size_t i = 0; i < b.size(); ++i)
        out[i] = int16_t(std::lround(std::clamp(b[i], -1.0, 1.0) * 32767));
    return out;
}

// Writes to a temporary name and renames it only when everything has succeeded, so a failed write
// does not leave a partial file at path.
bool writeWav(const std::string& path, const std::vector<int16_t>& s) {
    std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    // Bytes are written lowest first by shifting, so the file is the same whatever the host's byte
    // order.
    auto u32 = [&](uint32_t v) {
        unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        std::fwrite(b, 1, 4, f);
    };
    auto u16 = [&](uint16_t v) {
        unsigned char b[2] = {uint8_t(v), uint8_t(v >> 8)};
        std::fwrite(b, 1, 2, f);
    };
    const uint32_t data = uint32_t(s.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // The size counts what follows this field: 4 bytes of form name, 24 of format chunk, 8 of data
    // header, then the samples.
    u32(36 + data);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(kSampleRate);
    u32(kSampleRate * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(data);
    for (int16_t v : s)
        u16(uint16_t(v));
    bool ok = std::ferror(f) == 0;
    // fclose flushes the remaining bytes and can itself fail, so its result counts too. It stands
    // first in the condition so that the file is closed even after an earlier error.
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
    return ok;
}

} // namespace artgen
