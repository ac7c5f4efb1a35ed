#pragma once
// TPackedIntegers: a growable array of 64-bit integers, each kept in the
// fewest bytes that hold the array's spread. Element i holds
//
//     base + (stepped ? i : 0) + residual[i]
//
// with every residual in 0, 1, 2, 4 or 8 bytes (the same width for all),
// computed modulo 2^64 so that any int64 round-trips exactly. A column of
// one repeated value, or of values that count up by one (row ids, keys,
// autonumbers), takes no bytes per element at all; small integers take one
// or two. A value that does not fit re-packs the whole array with a wider
// or re-centred residual, so arrays are meant to be small (one chunk of a
// column, up to some hundred thousand elements).

#include <cstddef>
#include <cstdint>
#include <vector>

class TPackedIntegers
{
public:
    std::size_t Size() const { return size_; }
    std::int64_t Get(std::size_t i) const
    {
        return std::int64_t(std::uint64_t(base_) + (stepped_ ? i : 0) + Residual(i));
    }
    // Sum of the elements [from, to), modulo 2^64.
    std::int64_t Sum(std::size_t from, std::size_t to) const;
    // The value element i can hold at no cost (its residual zero): what a
    // row with no number keeps, so that it never widens the array.
    std::int64_t Neutral(std::size_t i) const { return std::int64_t(std::uint64_t(base_) + (stepped_ ? i : 0)); }

    void Set(std::size_t i, std::int64_t value);
    void PushBack(std::int64_t value);
    // Puts `value` before element i (Size() appends).
    void Insert(std::size_t i, std::int64_t value);
    void Erase(std::size_t i);
    // Keeps the first `size` elements.
    void Truncate(std::size_t size);
    // Becomes first, first + 1, ..., `count` elements (no bytes).
    void AssignSequence(std::int64_t first, std::size_t count);
    // The first index holding `value`, or Size().
    std::size_t Find(std::int64_t value) const;
    std::vector<std::int64_t> Values() const;

    // The array will likely grow to `size` elements: room for them is taken
    // at once (what is never written costs no memory), so that filling it
    // copies nothing.
    void Expect(std::size_t size) { expected_ = size; }
    // Done growing for now: packs as narrow as the values allow and gives
    // back spare capacity. Later growth adds little slack instead of doubling.
    void Seal();

    std::size_t BytesHeld() const { return data_.capacity(); }
    int Width() const { return width_; }

private:
    std::uint64_t Residual(std::size_t i) const;
    bool Fits(std::size_t i, std::int64_t value) const;
    void Write(std::size_t i, std::int64_t value);
    // Stores `values` in the narrowest form.
    void Repack(const std::vector<std::int64_t>& values);
    void Reserve(std::size_t bytes);

    std::vector<std::uint8_t> data_;
    std::int64_t base_ = 0;
    std::size_t size_ = 0;
    std::size_t expected_ = 0;
    std::uint8_t width_ = 0;   // 0, 1, 2, 4 or 8 bytes per element
    bool stepped_ = false;
    bool sealed_ = false;
};
