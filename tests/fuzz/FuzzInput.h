#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Fuzz inputs as the texts the engine reads: the bytes up to the first NUL,
// which is where a C-string reader would stop anyway.
inline std::string InputText(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    return text.substr(0, text.find('\0'));
}
