#pragma once

#include <string>

#include "explain/Explain.h"

namespace explain {

// In the unit's own terms: its values, words, flags and engines.
using namespace x87;

// `digits`: significant digits of each exact decimal, 0 for all of them.
// Aligned text for people.
std::string RenderText(const Explanation& explanation, int digits);
// The same content as JSON, for scripts and tests.
std::string RenderJson(const Explanation& explanation, int digits);

}  // namespace explain
