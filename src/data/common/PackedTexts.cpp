/*
 * Stores a chunk's byte strings first as a dictionary: codes in a TPackedIntegers, plus a
 * half-full open-addressing table of uint16 slots holding code + 1. It converts for good to plain
 * form once Code reports 256 entries. Each mutator tries the dictionary first, then falls through
 * to the plain path after ToPlain, so the call that overflows the dictionary completes as a plain
 * edit. Plain form keeps contiguous bytes, per-element lengths and an offset per 64-element block,
 * which Set shifts and Insert and Erase rebuild.
 */
#include "PackedTexts.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace {

// Twice the entries keeps the table at most half full, so probing always reaches an empty slot;
// the & masks need a power of two.
constexpr std::size_t kSlots = 2 * TPackedTexts::kMaxEntries;   // half full at most

bool Inside(std::string_view value, const std::vector<char>& bytes)
{
    // A pointer test: a view into the vector would dangle once the vector reallocates, so callers
    // copy such values first.
    return !value.empty() && !bytes.empty() && value.data() >= bytes.data()
           && value.data() < bytes.data() + bytes.size();
}

} // namespace

// ---------------------------------------------------------------- dictionary

std::string_view TPackedTexts::Entry(std::size_t code) const
{
    if (code >= entryEnds_.size())
        return {};
    // Entry k spans from the end of entry k - 1 to entryEnds_[k]: with "ab" and "xyz", code 1
    // spans [2, 5).
    const std::size_t begin = code == 0 ? 0 : entryEnds_[code - 1];
    return {entryBytes_.data() + begin, entryEnds_[code] - begin};
}

std::size_t TPackedTexts::Code(std::string_view value)
{
    if (slots_.empty())
        slots_.assign(kSlots, 0);
    std::size_t slot = std::hash<std::string_view>{}(value) & (kSlots - 1);
    // Linear probing: a match returns its code; an empty slot ends the search and is where a new
    // entry goes.
    for (; slots_[slot] != 0; slot = (slot + 1) & (kSlots - 1))
        if (Entry(slots_[slot] - 1u) == value)
            return slots_[slot] - 1u;
    // kNoEntry tells the caller to switch to plain form.
    if (entryEnds_.size() == kMaxEntries)
        return kNoEntry;
    if (Inside(value, entryBytes_)) {
        const std::string copy(value);
        return Code(copy);
    }
    entryBytes_.insert(entryBytes_.end(), value.begin(), value.end());
    entryEnds_.push_back(entryBytes_.size());
    // Code + 1, so that 0 can mark an empty slot.
    slots_[slot] = std::uint16_t(entryEnds_.size());
    return entryEnds_.size() - 1;
}

void TPackedTexts::ToPlain()
{
    TPackedTexts plain;
    plain.dictionary_ = false;
    std::size_t total = 0;
    for (std::size_t i = 0; i < codes_.Size(); ++i)
        total += Get(i).size();
    // While filling, the expectations carry over; a sealed array is sealed again after the copy.
    if (!sealed_)
        plain.Expect(expectedSize_, expectedBytes_);
    plain.bytes_.reserve(std::max(total, sealed_ ? 0 : expectedBytes_));
    for (std::size_t i = 0; i < codes_.Size(); ++i)
        plain.PushBack(Get(i));
    if (sealed_)
        plain.Seal();
    *this = std::move(plain);
}

// ---------------------------------------------------------------- plain

std::size_t TPackedTexts::Offset(std::size_t i) const
{
    // When Size() is a multiple of 64, block i >> 6 does not exist yet.
    if (i == lengths_.Size())
        return bytes_.size();
    const std::size_t block = i >> kBlockShift;
    // For i = 130: blockOffsets_[2] plus the lengths of elements 128 and 129.
    return std::size_t(blockOffsets_[block]) + std::size_t(lengths_.Sum(block << kBlockShift, i));
}

void TPackedTexts::RebuildOffsets(std::size_t fromBlock)
{
    const std::size_t size = lengths_.Size();
    const std::size_t blocks = (size + (std::size_t(1) << kBlockShift) - 1) >> kBlockShift;
    blockOffsets_.resize(blocks);
    // The offset of block fromBlock stays: no element before it changed.
    for (std::size_t b = fromBlock + 1; b < blocks; ++b)
        blockOffsets_[b] = blockOffsets_[b - 1]
                           + std::uint64_t(lengths_.Sum((b - 1) << kBlockShift, b << kBlockShift));
}

void TPackedTexts::ReserveBytes(std::size_t bytes)
{
    const std::size_t capacity = bytes_.capacity();
    if (bytes <= capacity)
        return;
    // Filling doubles capacity, to at least 64 bytes; once sealed, growth is a sixteenth plus 64.
    std::size_t grown = sealed_ ? capacity + capacity / 16 + 64 : std::max<std::size_t>(2 * capacity, 64);
    if (!sealed_ && expectedBytes_ >= bytes)
        grown = expectedBytes_;
    bytes_.reserve(std::max(bytes, grown));
}

// ---------------------------------------------------------------- both

std::string_view TPackedTexts::Get(std::size_t i) const
{
    if (dictionary_)
        return Entry(std::size_t(codes_.Get(i)));
    return {bytes_.data() + Offset(i), std::size_t(lengths_.Get(i))};
}

void TPackedTexts::Set(std::size_t i, std::string_view value)
{
    if (dictionary_) {
        const std::size_t code = Code(value);
        if (code != kNoEntry) {
            codes_.Set(i, std::int64_t(code));
            return;
        }
        ToPlain();
    }
    // The value may view these bytes, which the edit below moves, so a copy is made and the call
    // repeats.
    if (Inside(value, bytes_)) {
        const std::string copy(value);
        Set(i, copy);
        return;
    }
    const std::size_t offset = Offset(i);
    const std::size_t old = std::size_t(lengths_.Get(i));
    if (value.size() == old) {
        if (old > 0)
            std::memcpy(bytes_.data() + offset, value.data(), old);
        return;
    }
    // Growing: the value's tail goes in after the old bytes, then the old span is overwritten with
    // its head.
    if (value.size() > old) {
        ReserveBytes(bytes_.size() + value.size() - old);
        bytes_.insert(bytes_.begin() + std::ptrdiff_t(offset + old), value.begin() + std::ptrdiff_t(old), value.end());
        if (old > 0)
            std::memcpy(bytes_.data() + offset, value.data(), old);
    } else {
        if (!value.empty())
            std::memcpy(bytes_.data() + offset, value.data(), value.size());
        bytes_.erase(bytes_.begin() + std::ptrdiff_t(offset + value.size()), bytes_.begin() + std::ptrdiff_t(offset + old));
    }
    lengths_.Set(i, std::int64_t(value.size()));
    // A shorter value wraps: going from 5 to 3 bytes adds 2^64 - 2, which subtracts 2.
    const std::uint64_t delta = std::uint64_t(value.size()) - std::uint64_t(old);   // modulo 2^64
    // Only later blocks move; the offset of element i's own block stays.
    for (std::size_t b = (i >> kBlockShift) + 1; b < blockOffsets_.size(); ++b)
        blockOffsets_[b] += delta;
}

void TPackedTexts::PushBack(std::string_view value)
{
    if (dictionary_) {
        const std::size_t code = Code(value);
        if (code != kNoEntry) {
            codes_.PushBack(std::int64_t(code));
            return;
        }
        ToPlain();
    }
    if (Inside(value, bytes_)) {
        const std::string copy(value);
        PushBack(copy);
        return;
    }
    // Elements 0, 64, 128 ... each start a block, whose offset is the byte size before appending.
    if ((lengths_.Size() & ((std::size_t(1) << kBlockShift) - 1)) == 0)
        blockOffsets_.push_back(bytes_.size());
    ReserveBytes(bytes_.size() + value.size());
    bytes_.insert(bytes_.end(), value.begin(), value.end());
    lengths_.PushBack(std::int64_t(value.size()));
}

void TPackedTexts::Insert(std::size_t i, std::string_view value)
{
    if (i == Size()) {
        PushBack(value);
        return;
    }
    if (dictionary_) {
        const std::size_t code = Code(value);
        if (code != kNoEntry) {
            codes_.Insert(i, std::int64_t(code));
            return;
        }
        ToPlain();
    }
    if (Inside(value, bytes_)) {
        const std::string copy(value);
        Insert(i, copy);
        return;
    }
    const std::size_t offset = Offset(i);
    ReserveBytes(bytes_.size() + value.size());
    bytes_.insert(bytes_.begin() + std::ptrdiff_t(offset), value.begin(), value.end());
    lengths_.Insert(i, std::int64_t(value.size()));
    RebuildOffsets(i >> kBlockShift);
}

void TPackedTexts::Erase(std::size_t i)
{
    if (dictionary_) {
        // Entries that no element uses any more stay in the dictionary; only the code goes.
        codes_.Erase(i);
        return;
    }
    const std::size_t offset = Offset(i);
    const std::size_t length = std::size_t(lengths_.Get(i));
    bytes_.erase(bytes_.begin() + std::ptrdiff_t(offset), bytes_.begin() + std::ptrdiff_t(offset + length));
    lengths_.Erase(i);
    RebuildOffsets(i >> kBlockShift);
}

void TPackedTexts::Truncate(std::size_t size)
{
    if (size >= Size())
        return;
    if (dictionary_) {
        codes_.Truncate(size);
        return;
    }
    // Offset(size) is where element size begins, so every kept element's bytes remain.
    bytes_.resize(Offset(size));
    lengths_.Truncate(size);
    blockOffsets_.resize((size + (std::size_t(1) << kBlockShift) - 1) >> kBlockShift);
}

void TPackedTexts::Expect(std::size_t size, std::size_t bytes)
{
    expectedSize_ = size;
    expectedBytes_ = bytes;
    codes_.Expect(size);
    lengths_.Expect(size);
    if (!dictionary_)
        blockOffsets_.reserve((size >> kBlockShift) + 1);
}

void TPackedTexts::Seal()
{
    sealed_ = true;
    expectedSize_ = expectedBytes_ = 0;
    codes_.Seal();
    lengths_.Seal();
    // The slot table is kept as is, since Code still looks values up after sealing.
    entryBytes_.shrink_to_fit();
    entryEnds_.shrink_to_fit();
    // A little slack is not worth a copy of the whole array.
    if (bytes_.capacity() - bytes_.size() > bytes_.size() / 16)
        bytes_.shrink_to_fit();
    blockOffsets_.shrink_to_fit();
}

std::size_t TPackedTexts::BytesHeld() const
{
    // Capacities, not sizes: reserved but unused room counts.
    return codes_.BytesHeld() + entryBytes_.capacity() + entryEnds_.capacity() * sizeof(std::size_t)
           + slots_.capacity() * sizeof(std::uint16_t) + lengths_.BytesHeld() + bytes_.capacity()
           + blockOffsets_.capacity() * sizeof(std::uint64_t);
}
