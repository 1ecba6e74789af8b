#pragma once

#include <string>

namespace KS::detail {

// A pane's title, built before the pane (a base listed first) so that the
// pane's title can point into it.
struct OwnedTitle {
    std::string text;
};

} // namespace KS::detail
