// A fast 64-bit hash of bytes given in pieces (the XXH64 algorithm): tells whether a file's
// content is still what it was when its size and times cannot, and checks stored records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

class ContentHash {
public:
    ContentHash();

    void Update(std::string_view bytes);
    // The hash of all bytes given so far; more may follow.
    std::uint64_t Digest() const;

    static std::uint64_t Of(std::string_view bytes);

private:
    static constexpr std::size_t kStripe = 32;

    std::array<std::uint64_t, 4> lanes;
    std::array<unsigned char, kStripe> pending{};
    std::size_t pendingSize = 0;
    std::uint64_t total = 0;
};
