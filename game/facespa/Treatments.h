// The face spa's eight treatments, done in any order, and the set of those done. The level is
// complete when the set holds every treatment.
#pragma once

#include <initializer_list>

enum class Treatment : unsigned {
    SoapWash,
    MaskA,
    MaskB,
    Steamer,
    NoseStrip,
    Cucumbers,
    YellowPowder,
    PinkPowder,
    Count
};

class TreatmentSet {
  public:
    static constexpr unsigned bit(Treatment t) { return 1u << unsigned(t); }
    static constexpr unsigned kAll = (1u << unsigned(Treatment::Count)) - 1;

    constexpr TreatmentSet() = default;
    constexpr TreatmentSet(std::initializer_list<Treatment> ts) {
        for (Treatment t : ts)
            bits |= bit(t);
    }

    void add(Treatment t) { bits |= bit(t); }
    bool has(Treatment t) const { return (bits & bit(t)) != 0; }
    // Whether every treatment of `other` is in this set (true for an empty `other`).
    bool covers(TreatmentSet other) const { return (bits & other.bits) == other.bits; }
    bool complete() const { return bits == kAll; }

    unsigned bits = 0;
};
