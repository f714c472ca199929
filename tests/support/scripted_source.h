#pragma once

#include "generator/dice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

namespace kelvoran::testing {

// One scripted die: which die the rule must roll and the face it shows.
struct ScriptedDie {
    std::uint32_t sides;
    std::uint32_t draw; // the source's draw, 0..sides-1
};

inline ScriptedDie D6(int face) {
    return {6, static_cast<std::uint32_t>(face - 1)};
}
// Zero-based, as the die itself: D10(0) is a 0.
inline ScriptedDie D10(int face) {
    return {10, static_cast<std::uint32_t>(face)};
}
inline ScriptedDie D20(int face) {
    return {20, static_cast<std::uint32_t>(face - 1)};
}
inline ScriptedDie D100(int face) {
    return {100, static_cast<std::uint32_t>(face - 1)};
}

// A source that plays back exact die results and fails the test when a rule
// rolls another die than scripted, or more dice than scripted. Check
// AllUsed() at the end to see that no scripted die was left over.
class ScriptedSource final : public RandomSource {
public:
    ScriptedSource() = default;
    ScriptedSource(std::initializer_list<ScriptedDie> dice) : queue_(dice) {}

    void Add(ScriptedDie die) { queue_.push_back(die); }
    void Add(std::initializer_list<ScriptedDie> dice) {
        for (const auto& d : dice)
            queue_.push_back(d);
    }

    std::uint32_t Draw(std::uint32_t n) override {
        ++drawn_;
        if (queue_.empty()) {
            ADD_FAILURE() << "die with " << n << " sides rolled (roll " << drawn_
                          << ") but the script is used up";
            return 0;
        }
        const ScriptedDie die = queue_.front();
        queue_.pop_front();
        if (die.sides != n) {
            ADD_FAILURE() << "roll " << drawn_ << ": expected a die with " << die.sides
                          << " sides, the rule rolled one with " << n;
            return die.draw % n;
        }
        return die.draw;
    }

    void Seed(std::uint64_t seed) override { seeds.push_back(seed); }

    bool AllUsed() const { return queue_.empty(); }
    std::size_t Remaining() const { return queue_.size(); }
    int Drawn() const { return drawn_; }

    std::vector<std::uint64_t> seeds;

private:
    std::deque<ScriptedDie> queue_;
    int drawn_ = 0;
};

} // namespace kelvoran::testing
