#pragma once

#include <string>

namespace KS {

// Texts a field writes into a cell: a copy in the editor's per-frame string
// pool, valid until the next frame's clear, by which time the caller has
// handed the cells to the engine and reads the object's own copy again.
// Without a shell the copies live in a pool of their own, cleared by frame.
const char* CopyFieldText(const std::string& text);

} // namespace KS
