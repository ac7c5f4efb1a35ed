#pragma once
// TChunkedArray: a growable array of plain values (integers, tags) kept in
// fixed chunks of 65,536 elements. Growing never moves the elements already
// there: a std::vector that doubles a ten-million-row column copies 80 MB in
// one go, a pause the user sees while a large table is read. Element access
// is one more indexing step than a vector's. Inserting or erasing in the
// middle shifts the elements after it, a chunk at a time with memmove, as a
// vector would.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

template <typename T>
class TChunkedArray
{
    static_assert(std::is_trivially_copyable_v<T>, "elements are moved with memmove");

public:
    static constexpr std::size_t kShift = 16;
    static constexpr std::size_t kChunk = std::size_t(1) << kShift;
    static constexpr std::size_t kMask = kChunk - 1;

    std::size_t Size() const { return size_; }
    T& operator[](std::size_t i) { return chunks_[i >> kShift][i & kMask]; }
    const T& operator[](std::size_t i) const { return chunks_[i >> kShift][i & kMask]; }

    void PushBack(T value)
    {
        if ((size_ >> kShift) == chunks_.size())
            chunks_.push_back(std::make_unique_for_overwrite<T[]>(kChunk));
        (*this)[size_++] = value;
    }

    // Puts `value` before element `pos` (Size() appends).
    void Insert(std::size_t pos, T value)
    {
        PushBack(value);
        // Moves [pos, Size() - 1) up by one, from the last chunk down.
        std::size_t hi = size_ - 1;   // the highest destination left to fill
        while (hi > pos) {
            const std::size_t start = hi & ~kMask;
            T* chunk = chunks_[hi >> kShift].get();
            if (pos >= start) {
                std::memmove(chunk + (pos & kMask) + 1, chunk + (pos & kMask), (hi - pos) * sizeof(T));
                break;
            }
            std::memmove(chunk + 1, chunk, (hi - start) * sizeof(T));
            chunk[0] = (*this)[start - 1];
            hi = start - 1;
        }
        (*this)[pos] = value;
    }

    // REQUIRES: pos < Size().
    void Erase(std::size_t pos)
    {
        const std::size_t last = size_ - 1;
        std::size_t lo = pos;   // the lowest destination left to fill
        while (lo < last) {
            const std::size_t end = lo | kMask;
            T* chunk = chunks_[lo >> kShift].get();
            if (last <= end) {
                std::memmove(chunk + (lo & kMask), chunk + (lo & kMask) + 1, (last - lo) * sizeof(T));
                break;
            }
            std::memmove(chunk + (lo & kMask), chunk + (lo & kMask) + 1, (end - lo) * sizeof(T));
            chunk[kMask] = (*this)[end + 1];
            lo = end + 1;
        }
        --size_;
        while (chunks_.size() > (size_ + kMask) >> kShift)
            chunks_.pop_back();
    }

    void Clear()
    {
        chunks_.clear();
        size_ = 0;
    }

    // Grows or shrinks to `size` elements; new ones are not initialised.
    void Resize(std::size_t size)
    {
        const std::size_t chunks = (size + kMask) >> kShift;
        while (chunks_.size() < chunks)
            chunks_.push_back(std::make_unique_for_overwrite<T[]>(kChunk));
        chunks_.resize(chunks);
        size_ = size;
    }

    // The index of the first element equal to `value`, or Size().
    std::size_t Find(T value) const
    {
        for (std::size_t c = 0; c < chunks_.size(); ++c) {
            const T* begin = chunks_[c].get();
            const T* end = begin + std::min(kChunk, size_ - (c << kShift));
            const T* it = std::find(begin, end, value);
            if (it != end)
                return (c << kShift) + std::size_t(it - begin);
        }
        return size_;
    }

    // Bytes held by the chunks.
    std::size_t BytesHeld() const { return chunks_.size() * kChunk * sizeof(T); }

private:
    std::vector<std::unique_ptr<T[]>> chunks_;
    std::size_t size_ = 0;
};
