/*
 * Hashes bytes given in pieces: whole 32-byte stripes are mixed into four 64-bit lanes, a partial
 * stripe waits in pending until later bytes complete it, and total counts every byte. Digest folds
 * the lanes, then the waiting bytes, into one value without changing the state, so Update may go
 * on afterwards. Since stripes are cut by position in the whole input, the same bytes split any
 * way give the same hash.
 */
#include "platform/ContentHash.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr std::uint64_t kPrime1 = 11400714785074694791ULL;
constexpr std::uint64_t kPrime2 = 14029467366897019727ULL;
constexpr std::uint64_t kPrime3 = 1609587929392839161ULL;
constexpr std::uint64_t kPrime4 = 9650029242287828579ULL;
constexpr std::uint64_t kPrime5 = 2870177450012600261ULL;

// Little-endian whatever the machine, so a stored hash means the same everywhere.
std::uint64_t Read64(const unsigned char* p) {
    std::uint64_t value = 0;
    // On little-endian machines the bytes are already in order; memcpy also avoids an unaligned
    // load.
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&value, p, sizeof value);
        return value;
    }
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | p[i];
    }
    return value;
}

// Read byte by byte, and only for the tail in Digest.
std::uint32_t Read32(const unsigned char* p) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | p[i];
    }
    return value;
}

std::uint64_t Round(std::uint64_t lane, std::uint64_t input) {
    lane += input * kPrime2;
    lane = std::rotl(lane, 31);
    return lane * kPrime1;
}

std::uint64_t Merge(std::uint64_t hash, std::uint64_t lane) {
    hash ^= Round(0, lane);
    return hash * kPrime1 + kPrime4;
}

} // namespace

ContentHash::ContentHash() : lanes{kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1} {}

void ContentHash::Update(std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t size = bytes.size();
    total += size;
    // The lanes in locals: stores through this would alias the bytes read.
    std::uint64_t lane0 = lanes[0];
    std::uint64_t lane1 = lanes[1];
    std::uint64_t lane2 = lanes[2];
    std::uint64_t lane3 = lanes[3];
    auto consume = [&](const unsigned char* stripe) {
        lane0 = Round(lane0, Read64(stripe));
        lane1 = Round(lane1, Read64(stripe + 8));
        lane2 = Round(lane2, Read64(stripe + 16));
        lane3 = Round(lane3, Read64(stripe + 24));
    };
    // Bytes held from an earlier call come first. Example: 20 waiting and 5 given make 25 and
    // return; 20 waiting and 40 given take 12, consume that stripe and leave 28, too few for the
    // loop, which then wait.
    if (pendingSize > 0) {
        const std::size_t take = std::min(size, kStripe - pendingSize);
        std::memcpy(pending.data() + pendingSize, data, take);
        pendingSize += take;
        data += take;
        size -= take;
        if (pendingSize < kStripe) {
            // The lanes are not written back here, as no stripe was consumed.
            return;
        }
        consume(pending.data());
        pendingSize = 0;
    }
    for (; size >= kStripe; data += kStripe, size -= kStripe) {
        consume(data);
    }
    lanes = {lane0, lane1, lane2, lane3};
    std::memcpy(pending.data(), data, size);
    pendingSize = size;
}

std::uint64_t ContentHash::Digest() const {
    std::uint64_t hash = 0;
    // Under 32 bytes in all no stripe was consumed, so lanes[2] still holds its start value 0 and
    // only kPrime5 is added to it.
    if (total >= kStripe) {
        hash = std::rotl(lanes[0], 1) + std::rotl(lanes[1], 7) + std::rotl(lanes[2], 12) +
               std::rotl(lanes[3], 18);
        for (const std::uint64_t lane : lanes) {
            hash = Merge(hash, lane);
        }
    } else {
        hash = lanes[2] + kPrime5;
    }
    hash += total;
    const unsigned char* p = pending.data();
    std::size_t left = pendingSize;
    // The waiting bytes, fewer than 32, go in as 8-byte words, then one 4-byte word, then single
    // bytes: 13 bytes make one of each.
    for (; left >= 8; p += 8, left -= 8) {
        hash ^= Round(0, Read64(p));
        hash = std::rotl(hash, 27) * kPrime1 + kPrime4;
    }
    if (left >= 4) {
        hash ^= std::uint64_t{Read32(p)} * kPrime1;
        hash = std::rotl(hash, 23) * kPrime2 + kPrime3;
        p += 4;
        left -= 4;
    }
    for (; left > 0; ++p, --left) {
        hash ^= *p * kPrime5;
        hash = std::rotl(hash, 11) * kPrime1;
    }
    // These shifts and multiplies spread every bit over the result.
    hash ^= hash >> 33;
    hash *= kPrime2;
    hash ^= hash >> 29;
    hash *= kPrime3;
    hash ^= hash >> 32;
    return hash;
}

std::uint64_t ContentHash::Of(std::string_view bytes) {
    ContentHash hash;
    hash.Update(bytes);
    return hash.Digest();
}
