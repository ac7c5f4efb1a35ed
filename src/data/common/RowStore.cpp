#include "RowStore.h"

#include <cstring>

namespace {
constexpr std::size_t kBlockSize = 1 << 20;

// A slot for text or bytes: block index in the upper 32 bits, offset inside
// the block in the lower 32.
std::uint64_t MakeRef(std::size_t block, std::size_t offset) { return (std::uint64_t(block) << 32) | offset; }
} // namespace

struct TRowStore::Column {
    TChunkedArray<std::uint8_t> kinds;
    TChunkedArray<std::uint64_t> slots;
    std::vector<std::unique_ptr<char[]>> blocks;
    std::vector<std::size_t> blockSizes;   // capacity of each block
    static constexpr std::size_t kNone = ~std::size_t(0);
    std::size_t current = kNone;           // the shared block being filled
    std::size_t used = 0;                  // bytes used in it
    std::size_t liveBytes = 0;
    std::size_t deadBytes = 0;

    std::string_view Read(std::uint64_t ref) const
    {
        const char* p = blocks[ref >> 32].get() + (ref & 0xffffffffu);
        std::uint32_t len;
        std::memcpy(&len, p, sizeof len);
        return {p + sizeof len, len};
    }

    std::uint64_t Write(std::string_view value)
    {
        const std::size_t need = sizeof(std::uint32_t) + value.size();
        liveBytes += need;
        if (need > kBlockSize / 4) {
            // A large value gets a block of its own; the shared block being
            // filled stays the current one.
            blocks.push_back(std::make_unique_for_overwrite<char[]>(need));
            blockSizes.push_back(need);
            Put(blocks.back().get(), value);
            return MakeRef(blocks.size() - 1, 0);
        }
        if (current == kNone || used + need > kBlockSize) {
            blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
            blockSizes.push_back(kBlockSize);
            current = blocks.size() - 1;
            used = 0;
        }
        const std::size_t offset = used;
        Put(blocks[current].get() + offset, value);
        used += need;
        return MakeRef(current, offset);
    }

    void Forget(std::uint64_t ref)
    {
        const std::size_t len = Read(ref).size() + sizeof(std::uint32_t);
        liveBytes -= len;
        deadBytes += len;
    }

    // Copies every live value into fresh blocks once more than half of the
    // arena is dead.
    void CompactIfWasteful()
    {
        if (deadBytes < kBlockSize || deadBytes < liveBytes)
            return;
        Column fresh;
        for (std::size_t row = 0; row < kinds.Size(); ++row) {
            if (kinds[row] == std::uint8_t(TValueKind::Text) || kinds[row] == std::uint8_t(TValueKind::Blob))
                slots[row] = fresh.Write(Read(slots[row]));
        }
        blocks = std::move(fresh.blocks);
        blockSizes = std::move(fresh.blockSizes);
        current = fresh.current;
        used = fresh.used;
        liveBytes = fresh.liveBytes;
        deadBytes = 0;
    }

private:
    static void Put(char* p, std::string_view value)
    {
        const std::uint32_t len = std::uint32_t(value.size());
        std::memcpy(p, &len, sizeof len);
        if (!value.empty())
            std::memcpy(p + sizeof len, value.data(), value.size());
    }
};

TRowStore::TRowStore(std::size_t columnCount) { Reset(columnCount); }
TRowStore::~TRowStore() = default;
TRowStore::TRowStore(TRowStore&&) noexcept = default;
TRowStore& TRowStore::operator=(TRowStore&&) noexcept = default;

void TRowStore::Reset(std::size_t columnCount)
{
    columns_.clear();
    keys_.Clear();
    for (std::size_t i = 0; i < columnCount; ++i)
        columns_.push_back(std::make_unique<Column>());
}

std::size_t TRowStore::AppendRow(std::int64_t key)
{
    keys_.PushBack(key);
    for (auto& c : columns_) {
        c->kinds.PushBack(std::uint8_t(TValueKind::Null));
        c->slots.PushBack(0);
    }
    return keys_.Size() - 1;
}

void TRowStore::InsertRow(std::size_t row, std::int64_t key)
{
    keys_.Insert(row, key);
    for (auto& c : columns_) {
        c->kinds.Insert(row, std::uint8_t(TValueKind::Null));
        c->slots.Insert(row, 0);
    }
}

void TRowStore::EraseRow(std::size_t row)
{
    for (std::size_t col = 0; col < columns_.size(); ++col)
        SetNull(row, col);
    keys_.Erase(row);
    for (auto& c : columns_) {
        c->kinds.Erase(row);
        c->slots.Erase(row);
    }
}

TValueKind TRowStore::Kind(std::size_t row, std::size_t column) const
{
    return TValueKind(columns_[column]->kinds[row]);
}

std::int64_t TRowStore::Integer(std::size_t row, std::size_t column) const
{
    return std::int64_t(columns_[column]->slots[row]);
}

double TRowStore::Float(std::size_t row, std::size_t column) const
{
    double d;
    std::memcpy(&d, &columns_[column]->slots[row], sizeof d);
    return d;
}

std::string_view TRowStore::Bytes(std::size_t row, std::size_t column) const
{
    return columns_[column]->Read(columns_[column]->slots[row]);
}

TValue TRowStore::Get(std::size_t row, std::size_t column) const
{
    switch (Kind(row, column)) {
    case TValueKind::Null: return {};
    case TValueKind::Integer: return TValue::Integer(Integer(row, column));
    case TValueKind::Float: return TValue::Float(Float(row, column));
    case TValueKind::Text: return TValue::Text(Bytes(row, column));
    case TValueKind::Blob: return TValue::Blob(Bytes(row, column));
    }
    return {};
}

void TRowStore::Set(std::size_t row, std::size_t column, const TValue& value)
{
    switch (value.Kind()) {
    case TValueKind::Null: SetNull(row, column); break;
    case TValueKind::Integer: SetInteger(row, column, value.AsInteger()); break;
    case TValueKind::Float: SetFloat(row, column, value.AsFloat()); break;
    case TValueKind::Text: SetText(row, column, value.AsBytes()); break;
    case TValueKind::Blob: SetBlob(row, column, value.AsBytes()); break;
    }
}

void TRowStore::SetNull(std::size_t row, std::size_t column)
{
    Column& c = *columns_[column];
    const auto kind = TValueKind(c.kinds[row]);
    if (kind == TValueKind::Text || kind == TValueKind::Blob)
        c.Forget(c.slots[row]);
    c.kinds[row] = std::uint8_t(TValueKind::Null);
    c.slots[row] = 0;
}

void TRowStore::SetInteger(std::size_t row, std::size_t column, std::int64_t value)
{
    SetNull(row, column);
    columns_[column]->kinds[row] = std::uint8_t(TValueKind::Integer);
    columns_[column]->slots[row] = std::uint64_t(value);
}

void TRowStore::SetFloat(std::size_t row, std::size_t column, double value)
{
    SetNull(row, column);
    columns_[column]->kinds[row] = std::uint8_t(TValueKind::Float);
    std::memcpy(&columns_[column]->slots[row], &value, sizeof value);
}

void TRowStore::SetText(std::size_t row, std::size_t column, std::string_view value)
{
    SetBytes(row, column, TValueKind::Text, value);
}

void TRowStore::SetBlob(std::size_t row, std::size_t column, std::string_view value)
{
    SetBytes(row, column, TValueKind::Blob, value);
}

void TRowStore::SetBytes(std::size_t row, std::size_t column, TValueKind kind, std::string_view value)
{
    SetNull(row, column);
    Column& c = *columns_[column];
    c.slots[row] = c.Write(value);
    c.kinds[row] = std::uint8_t(kind);
    c.CompactIfWasteful();
}

std::vector<TValue> TRowStore::GetRow(std::size_t row) const
{
    std::vector<TValue> values;
    values.reserve(columns_.size());
    for (std::size_t col = 0; col < columns_.size(); ++col)
        values.push_back(Get(row, col));
    return values;
}

void TRowStore::SetRow(std::size_t row, const std::vector<TValue>& values)
{
    for (std::size_t col = 0; col < columns_.size(); ++col)
        Set(row, col, values[col]);
}

std::size_t TRowStore::MemoryUsed() const
{
    std::size_t total = keys_.BytesHeld();
    for (const auto& c : columns_) {
        total += c->kinds.BytesHeld() + c->slots.BytesHeld();
        for (std::size_t size : c->blockSizes)
            total += size;
    }
    return total;
}
