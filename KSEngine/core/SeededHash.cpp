/*
 * Mixes a text, 16 bytes a round, into a 64-bit hash keyed by a per-process secret, so a hash must
 * not be saved or compared across runs.
 */
#include "core/SeededHash.h"

#include <cstring>
#include <random>

namespace KS {

namespace {

struct Secret {
    uint64_t seed;
    uint64_t first;
    uint64_t second;
};

Secret DrawSecret()
{
    std::random_device device;
    const auto draw = [&device] { return (uint64_t(device()) << 32) ^ uint64_t(device()); };
    // The low bit is set so that neither mixing word can be zero.
    return Secret{draw(), draw() | 1, draw() | 1};
}

const Secret& TheSecret()
{
    static const Secret secret = DrawSecret();
    return secret;
}

// Both halves of the full product folded together.
uint64_t Fold(uint64_t a, uint64_t b)
{
    const unsigned __int128 product = (unsigned __int128)a * b;
    return uint64_t(product) ^ uint64_t(product >> 64);
}

// count is at most 8; bytes not read stay zero.
uint64_t Read(const char* at, size_t count)
{
    uint64_t word = 0;
    std::memcpy(&word, at, count);
    return word;
}

} // namespace

uint64_t SeededHash::Of(std::string_view bytes)
{
    const Secret& secret = TheSecret();
    const char* at = bytes.data();
    size_t left = bytes.size();
    // The length goes in first, so trailing zero bytes still change the hash.
    uint64_t hash = secret.seed ^ uint64_t(bytes.size());
    for (; left >= 16; at += 16, left -= 16) {
        hash = Fold(Read(at, 8) ^ secret.first, Read(at + 8, 8) ^ hash);
    }
    // Fewer than 16 bytes are left here: a 20-byte text took one round, skips this step and reads
    // its last 4 below.
    if (left >= 8) {
        hash = Fold(Read(at, 8) ^ secret.first, hash ^ secret.second);
        at += 8;
        left -= 8;
    }
    hash = Fold(Read(at, left) ^ secret.first, hash ^ secret.second);
    return Fold(hash ^ secret.second, secret.first ^ uint64_t(bytes.size()));
}

} // namespace KS
