#pragma once

#include <string>

namespace KS {

// The decimal number the whole text spells, when it is finite: "nan", "inf"
// and "1e999" leave value as it was and give false.
bool ParseFiniteFloat(const std::string& text, float& value);

} // namespace KS
