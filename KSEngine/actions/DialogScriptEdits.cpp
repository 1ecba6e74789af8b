/*
 * Splices replacements into a new copy of the source in one pass, sorted by offset, and hands it
 * over only once every span fits.
 */
#include "actions/DialogScriptEdits.h"

#include <algorithm>

namespace KS {

bool DialogScriptEdits::Apply(std::string_view source, std::vector<Replacement> edits, std::string& out)
{
    std::sort(edits.begin(), edits.end(), [](const Replacement& a, const Replacement& b) { return a.at < b.at; });
    std::string result;
    size_t copied = 0;
    for (const Replacement& edit : edits) {
        const size_t end = size_t(edit.at) + edit.length;
        // Spans that touch pass: after [2, 5), one starting at 5 is fine, one at 4 overlaps.
        if (edit.at < copied || end > source.size()) {
            return false;
        }
        result.append(source.substr(copied, edit.at - copied));
        result.append(edit.text);
        copied = end;
    }
    result.append(source.substr(copied));
    out = std::move(result);
    return true;
}

} // namespace KS
