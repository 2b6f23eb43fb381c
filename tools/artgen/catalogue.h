// Reading the catalogue (format documented at the top of art/catalogue.txt) into expanded recipes.
#pragma once

#include "recipe.h"

#include <string>
#include <vector>

namespace artgen {

struct CatalogueResult {
    std::vector<Recipe> recipes;
    std::vector<std::string> errors; // "catalogue.txt:LINE: message"
};

CatalogueResult parseCatalogue(const std::string& text, const std::string& fileLabel);

// Splits a line into words; double quotes group a word (also after "key="), '#' outside quotes
// starts a comment. Exposed for the tests of the format.
std::vector<std::string> splitWords(const std::string& line, std::string& error);

} // namespace artgen
