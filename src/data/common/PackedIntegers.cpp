#include "PackedIntegers.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

static_assert(std::endian::native == std::endian::little, "residuals are stored as the low bytes of a word");

namespace {

// How an array of values is best packed.
struct TPlan {
    std::int64_t base = 0;
    std::uint8_t width = 0;
    bool stepped = false;
};

std::uint8_t WidthFor(unsigned __int128 range)
{
    if (range == 0)
        return 0;
    if (range < (1u << 8))
        return 1;
    if (range < (1u << 16))
        return 2;
    if (range < (std::uint64_t(1) << 32))
        return 4;
    return 8;
}

// The narrowest plan for the n values get(0) .. get(n - 1): flat or
// counting up by one, whichever needs fewer bytes (flat on a tie, since a
// flat array takes inserts in the middle without re-packing). The base is
// centred in the room the width leaves, so that values a little beyond the
// ones seen so far still fit.
template <typename TGet>
TPlan PlanFor(std::size_t n, TGet get)
{
    if (n == 0)
        return {};
    __int128 lo[2], hi[2];
    for (int s = 0; s < 2; ++s)
        lo[s] = hi[s] = get(0);
    for (std::size_t i = 1; i < n; ++i) {
        const __int128 v = get(i);
        lo[0] = std::min(lo[0], v);
        hi[0] = std::max(hi[0], v);
        const __int128 w = v - __int128(i);
        lo[1] = std::min(lo[1], w);
        hi[1] = std::max(hi[1], w);
    }
    const std::uint8_t flat = WidthFor(static_cast<unsigned __int128>(hi[0] - lo[0]));
    const std::uint8_t stepped = WidthFor(static_cast<unsigned __int128>(hi[1] - lo[1]));
    const int s = stepped < flat ? 1 : 0;
    TPlan plan;
    plan.stepped = s == 1;
    plan.width = plan.stepped ? stepped : flat;
    __int128 base = lo[s];
    if (plan.width > 0 && plan.width < 8) {
        const __int128 room = (__int128(1) << (8 * plan.width)) - 1 - (hi[s] - lo[s]);
        base -= room / 2;
    }
    // Modulo 2^64: residuals are computed the same way.
    plan.base = std::int64_t(static_cast<std::uint64_t>(static_cast<unsigned __int128>(base)));
    return plan;
}

} // namespace

std::uint64_t TPackedIntegers::Residual(std::size_t i) const
{
    const std::uint8_t* p = data_.data() + i * width_;
    switch (width_) {
    case 1: return *p;
    case 2: { std::uint16_t r; std::memcpy(&r, p, 2); return r; }
    case 4: { std::uint32_t r; std::memcpy(&r, p, 4); return r; }
    case 8: { std::uint64_t r; std::memcpy(&r, p, 8); return r; }
    default: return 0;
    }
}

std::int64_t TPackedIntegers::Sum(std::size_t from, std::size_t to) const
{
    const std::uint64_t n = to - from;
    std::uint64_t total = n * std::uint64_t(base_);
    if (stepped_ && n > 0)
        total += (std::uint64_t(from) + std::uint64_t(to - 1)) * n / 2;
    const std::uint8_t* p = data_.data();
    switch (width_) {
    case 1:
        for (std::size_t i = from; i < to; ++i)
            total += p[i];
        break;
    default:
        if (width_ > 0)
            for (std::size_t i = from; i < to; ++i)
                total += Residual(i);
        break;
    }
    return std::int64_t(total);
}

bool TPackedIntegers::Fits(std::size_t i, std::int64_t value) const
{
    const std::uint64_t d = std::uint64_t(value) - std::uint64_t(base_) - (stepped_ ? i : 0);
    if (width_ == 8)
        return true;
    return (d >> (8 * width_)) == 0;
}

void TPackedIntegers::Write(std::size_t i, std::int64_t value)
{
    const std::uint64_t d = std::uint64_t(value) - std::uint64_t(base_) - (stepped_ ? i : 0);
    if (width_ > 0)
        std::memcpy(data_.data() + i * width_, &d, width_);
}

void TPackedIntegers::Reserve(std::size_t bytes)
{
    const std::size_t capacity = data_.capacity();
    if (bytes <= capacity)
        return;
    // While an array fills, doubling keeps appends cheap; once sealed, an
    // edit must not double what a full chunk holds.
    std::size_t grown = sealed_ ? capacity + capacity / 16 + 16 : std::max<std::size_t>(2 * capacity, 16);
    if (!sealed_ && expected_ * width_ >= bytes)
        grown = expected_ * width_;
    data_.reserve(std::max(bytes, grown));
}

void TPackedIntegers::Repack(const std::vector<std::int64_t>& values)
{
    const TPlan plan = PlanFor(values.size(), [&](std::size_t i) { return values[i]; });
    base_ = plan.base;
    width_ = plan.width;
    stepped_ = plan.stepped;
    size_ = values.size();
    std::vector<std::uint8_t> fresh;
    if (!sealed_ && expected_ > size_)
        fresh.reserve(expected_ * width_);
    fresh.resize(size_ * width_);
    data_.swap(fresh);
    for (std::size_t i = 0; i < size_; ++i)
        Write(i, values[i]);
}

std::vector<std::int64_t> TPackedIntegers::Values() const
{
    std::vector<std::int64_t> values(size_);
    for (std::size_t i = 0; i < size_; ++i)
        values[i] = Get(i);
    return values;
}

void TPackedIntegers::Set(std::size_t i, std::int64_t value)
{
    if (Fits(i, value)) {
        Write(i, value);
        return;
    }
    std::vector<std::int64_t> values = Values();
    values[i] = value;
    Repack(values);
}

void TPackedIntegers::PushBack(std::int64_t value)
{
    if (size_ == 0) {
        // The first value sets the base: a run of it costs nothing.
        base_ = value;
        width_ = 0;
        stepped_ = false;
        data_.clear();
    }
    if (!Fits(size_, value)) {
        std::vector<std::int64_t> values = Values();
        values.push_back(value);
        Repack(values);
        return;
    }
    Reserve((size_ + 1) * width_);
    data_.resize((size_ + 1) * width_);
    Write(size_++, value);
}

void TPackedIntegers::Insert(std::size_t i, std::int64_t value)
{
    if (i == size_) {
        PushBack(value);
        return;
    }
    if (stepped_ || !Fits(i, value)) {
        // Counting up by one depends on the position: re-pack.
        std::vector<std::int64_t> values = Values();
        values.insert(values.begin() + std::ptrdiff_t(i), value);
        Repack(values);
        return;
    }
    Reserve((size_ + 1) * width_);
    data_.insert(data_.begin() + std::ptrdiff_t(i * width_), width_, 0);
    ++size_;
    Write(i, value);
}

void TPackedIntegers::Erase(std::size_t i)
{
    if (i + 1 == size_) {
        Truncate(i);
        return;
    }
    if (stepped_) {
        std::vector<std::int64_t> values = Values();
        values.erase(values.begin() + std::ptrdiff_t(i));
        Repack(values);
        return;
    }
    data_.erase(data_.begin() + std::ptrdiff_t(i * width_), data_.begin() + std::ptrdiff_t((i + 1) * width_));
    --size_;
}

void TPackedIntegers::Truncate(std::size_t size)
{
    if (size >= size_)
        return;
    size_ = size;
    data_.resize(size_ * width_);
}

void TPackedIntegers::AssignSequence(std::int64_t first, std::size_t count)
{
    std::vector<std::uint8_t>().swap(data_);
    base_ = first;
    width_ = 0;
    stepped_ = true;
    size_ = count;
}

std::size_t TPackedIntegers::Find(std::int64_t value) const
{
    if (width_ == 0) {
        const std::uint64_t d = std::uint64_t(value) - std::uint64_t(base_);
        if (stepped_)
            return d < size_ ? std::size_t(d) : size_;
        return d == 0 && size_ > 0 ? 0 : size_;
    }
    for (std::size_t i = 0; i < size_; ++i)
        if (Get(i) == value)
            return i;
    return size_;
}

namespace {

// The spread of the residuals, read in their own width (a loop the compiler
// vectorises: sealing a group must not stall the load).
template <typename T>
std::uint64_t SpreadOf(const std::uint8_t* data, std::size_t n)
{
    T lo = std::numeric_limits<T>::max(), hi = 0;
    for (std::size_t i = 0; i < n; ++i) {
        T v;
        std::memcpy(&v, data + i * sizeof(T), sizeof(T));
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return n == 0 ? 0 : std::uint64_t(hi - lo);
}

} // namespace

void TPackedIntegers::Seal()
{
    sealed_ = true;
    expected_ = 0;
    // Values that once needed more room may all fit a narrower width now
    // (a column whose cells were null until set).
    std::uint64_t spread = 0;
    switch (width_) {
    case 1: spread = SpreadOf<std::uint8_t>(data_.data(), size_); break;
    case 2: spread = SpreadOf<std::uint16_t>(data_.data(), size_); break;
    case 4: spread = SpreadOf<std::uint32_t>(data_.data(), size_); break;
    case 8: spread = SpreadOf<std::uint64_t>(data_.data(), size_); break;
    default: break;
    }
    if (width_ > 0 && WidthFor(spread) < width_)
        Repack(Values());
    // A little slack is not worth a copy of the whole array.
    if (data_.capacity() - data_.size() > data_.size() / 16)
        data_.shrink_to_fit();
}
