#pragma once
// TPackedTexts: a growable array of byte strings (texts and blobs of one
// chunk of a column; "" where a row holds no bytes), kept in one of two
// forms:
//
//   - a dictionary while the chunk holds at most 256 distinct strings: each
//     string once, and per element its code in a TPackedIntegers (one byte,
//     or none at all when every element is the same string). A column of
//     country names or of one repeated value costs a byte or nothing a row.
//   - plain, once a 257th distinct string arrives: the bytes of every
//     element one after the other, the lengths in a TPackedIntegers (one
//     byte for lengths that differ by less than 256), and the offset of
//     every 64th element, from which an element's offset is the sum of at
//     most 63 lengths.
//
// Elements are returned as views into the array, valid until it changes.

#include "PackedIntegers.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class TPackedTexts
{
public:
    std::size_t Size() const { return dictionary_ ? codes_.Size() : lengths_.Size(); }
    std::string_view Get(std::size_t i) const;

    void Set(std::size_t i, std::string_view value);
    void PushBack(std::string_view value);
    // Puts `value` before element i (Size() appends).
    void Insert(std::size_t i, std::string_view value);
    void Erase(std::size_t i);
    // Keeps the first `size` elements.
    void Truncate(std::size_t size);

    // The array will likely grow to `size` elements of `bytes` bytes in all
    // (TPackedIntegers::Expect).
    void Expect(std::size_t size, std::size_t bytes);
    // Done growing for now: gives back spare capacity (TPackedIntegers::Seal).
    void Seal();
    // The bytes of the plain form (0 for a dictionary).
    std::size_t PlainBytes() const { return bytes_.size(); }

    std::size_t BytesHeld() const;
    bool IsDictionary() const { return dictionary_; }

    static constexpr std::size_t kMaxEntries = 256;

private:
    static constexpr std::size_t kBlockShift = 6;   // an offset kept every 64 elements
    static constexpr std::size_t kNoEntry = ~std::size_t(0);

    // Dictionary form.
    std::string_view Entry(std::size_t code) const;
    // The code of `value`, added when new; kNoEntry when the dictionary is full.
    std::size_t Code(std::string_view value);
    void ToPlain();

    // Plain form.
    std::size_t Offset(std::size_t i) const;
    void RebuildOffsets(std::size_t fromBlock);
    void ReserveBytes(std::size_t bytes);

    bool dictionary_ = true;
    bool sealed_ = false;
    std::size_t expectedSize_ = 0;
    std::size_t expectedBytes_ = 0;
    // Dictionary: the entries' bytes one after the other, where each ends,
    // a small open-addressing table from hash to code + 1.
    TPackedIntegers codes_;
    std::vector<char> entryBytes_;
    std::vector<std::size_t> entryEnds_;
    std::vector<std::uint16_t> slots_;
    // Plain.
    TPackedIntegers lengths_;
    std::vector<char> bytes_;
    std::vector<std::uint64_t> blockOffsets_;
};
