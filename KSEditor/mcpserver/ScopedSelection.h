#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace KS {

// The user's selection lent to a variable tool for the one object its
// commands of source 3 address, given back on every road out of the call:
// a later refusal, a failing command or an exception alike.
class ScopedSelection {
public:
    ScopedSelection() = default;
    ScopedSelection(const ScopedSelection&) = delete;
    ScopedSelection& operator=(const ScopedSelection&) = delete;
    ~ScopedSelection();

    // Selects the object alone (PrepareGameObjectSelection), throwing before
    // the selection is touched when the identifier names none. Once per guard.
    void Borrow(const std::string& persistentIdentifier);

private:
    std::vector<uint64_t> mSaved;
    bool mBorrowed = false;
};

} // namespace KS
