// The pack's sounds: short gentle synthesised effects and a loopable tune, as 16-bit mono PCM.
#pragma once

#include "recipe.h"

#include <cstdint>
#include <string>
#include <vector>

namespace artgen {

constexpr int kSampleRate = 22050;

// Synthesises the recipe's sound; throws RecipeError on an unknown kind or bad parameter.
std::vector<int16_t> synthesise(const Recipe& r);

// A RIFF/WAVE file, mono, 16-bit, kSampleRate.
bool writeWav(const std::string& path, const std::vector<int16_t>& samples);

} // namespace artgen
