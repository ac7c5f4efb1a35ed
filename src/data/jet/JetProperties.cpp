// The properties blob (see JetProperties.h). Numbers are little-endian.
//
//   mark      4 bytes: "MR2\0" (Jet 4) or "KKD\0" (Jet 3)
//   chunks    to the end of the blob, each:
//     u32 length (the whole chunk, these 6 bytes counted), u16 kind
//     kind 0x80: the name list: entries of u16 length + name, to the end
//                of the chunk; properties name their entry by its index
//     kind 0x00 (the table's properties) or 0x01 (a column's):
//                u32 length of the name block (these 4 bytes counted),
//                u16 length + the object's name (empty for the table),
//                then properties to the end of the chunk, each:
//                u16 length (the whole property), u8 flags, u8 type (a
//                column type code), u16 name index, u16 value length,
//                the value
//
// Names and text values are UCS-2 in Jet 4 and code-page bytes in Jet 3.
// A blob holds one name list before the value chunks that use it.

#include "JetProperties.h"

#include "JetCatalog.h"
#include "JetValue.h"

#include <algorithm>

namespace {

// A reader over the blob that turns every overrun into EJetDamaged.
struct TCursor {
    TJetBytes bytes;
    std::size_t at = 0;

    void Need(std::size_t n, const char* what) const
    {
        if (n > bytes.size() || at > bytes.size() - n)
            throw EJetDamaged(std::string("the table's properties end inside ") + what);
    }
    std::uint16_t U16(const char* what) { Need(2, what); at += 2; return JetU16(bytes, at - 2); }
    std::uint32_t U32(const char* what) { Need(4, what); at += 4; return JetU32(bytes, at - 4); }
    TJetBytes Take(std::size_t n, const char* what) { Need(n, what); at += n; return bytes.subspan(at - n, n); }
};

std::string Text(TJetBytes b, TJetVersion version, const TJetTextDecoder& jet3Text)
{
    return version == TJetVersion::Jet4 ? JetUcs2Text(b) : jet3Text(b);
}

std::int64_t Signed(TJetBytes b)
{
    switch (b.size()) {
    case 1: return b[0];
    case 2: return std::int16_t(JetU16(b, 0));
    case 4: return std::int32_t(JetU32(b, 0));
    default: throw EJetDamaged("a number in the table's properties has " + std::to_string(b.size()) + " bytes");
    }
}

TValue Decode(std::uint8_t type, TJetBytes b, TJetVersion version, const TJetTextDecoder& jet3Text)
{
    switch (type) {
    case kJetBool: return TValue::Integer(std::any_of(b.begin(), b.end(), [](std::uint8_t x) { return x != 0; }));
    case kJetByte: case kJetInt: case kJetLong: return TValue::Integer(Signed(b));
    case kJetFloat:
        if (b.size() == 4)
            return TValue::Float(JetSingle(b, 0));
        break;
    case kJetDouble:
        if (b.size() == 8)
            return TValue::Float(JetDouble(b, 0));
        break;
    case kJetText: case kJetMemo: return TValue::Text(Text(b, version, jet3Text));
    default: break;
    }
    return TValue::Blob(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

} // namespace

const TJetProperty* TJetPropertyGroup::Find(std::string_view wanted) const
{
    for (const TJetProperty& p : properties)
        if (SameJetName(p.name, wanted))
            return &p;
    return nullptr;
}

std::vector<TJetPropertyGroup> ParseJetProperties(TJetBytes blob, TJetVersion version, const TJetTextDecoder& jet3Text)
{
    std::vector<TJetPropertyGroup> groups;
    if (blob.empty())
        return groups;
    const std::string_view mark = version == TJetVersion::Jet4 ? std::string_view("MR2\0", 4)
                                                               : std::string_view("KKD\0", 4);
    if (blob.size() < 4 || std::string_view(reinterpret_cast<const char*>(blob.data()), 4) != mark)
        throw EJetDamaged("the table's properties do not start with their mark");
    std::vector<std::string> names;
    TCursor blobCursor{blob, 4};
    while (blobCursor.at < blob.size()) {
        const std::size_t start = blobCursor.at;
        const std::uint32_t length = blobCursor.U32("a chunk's header");
        const std::uint16_t kind = blobCursor.U16("a chunk's header");
        if (length < 6)
            throw EJetDamaged("a chunk of the table's properties is " + std::to_string(length) + " bytes long");
        blobCursor.at = start;
        TCursor chunk{blobCursor.Take(length, "a chunk"), 6};
        if (kind == 0x80) {
            names.clear();
            while (chunk.at < chunk.bytes.size()) {
                const std::uint16_t n = chunk.U16("the list of names");
                names.push_back(Text(chunk.Take(n, "the list of names"), version, jet3Text));
            }
            continue;
        }
        if (kind != kJetTablePropertyGroup && kind != kJetColumnPropertyGroup)
            throw EJetDamaged("the table's properties hold a chunk of unknown kind " + std::to_string(kind));
        TJetPropertyGroup group;
        group.kind = kind;
        const std::size_t blockStart = chunk.at;
        const std::uint32_t block = chunk.U32("an object's name");
        const std::uint16_t nameLength = chunk.U16("an object's name");
        if (block < 6 + std::size_t(nameLength))
            throw EJetDamaged("an object's name in the table's properties is longer than its block");
        group.name = Text(chunk.Take(nameLength, "an object's name"), version, jet3Text);
        chunk.at = blockStart;
        chunk.Take(block, "an object's name");
        while (chunk.at < chunk.bytes.size()) {
            const std::size_t propertyStart = chunk.at;
            const std::uint16_t size = chunk.U16("a property");
            if (size < 8)
                throw EJetDamaged("a property in the table's properties is " + std::to_string(size) + " bytes long");
            chunk.at = propertyStart;
            TCursor p{chunk.Take(size, "a property"), 2};
            TJetProperty property;
            property.flags = p.Take(1, "a property")[0];
            property.type = p.Take(1, "a property")[0];
            const std::uint16_t nameIndex = p.U16("a property");
            const std::uint16_t valueLength = p.U16("a property");
            const TJetBytes value = p.Take(valueLength, "a property's value");
            if (nameIndex >= names.size())
                throw EJetDamaged("a property in the table's properties names entry " + std::to_string(nameIndex) +
                                  " of " + std::to_string(names.size()) + " names");
            property.name = names[nameIndex];
            property.value = Decode(property.type, value, version, jet3Text);
            property.bytes.assign(reinterpret_cast<const char*>(value.data()), value.size());
            group.properties.push_back(std::move(property));
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

TJetTableProperties JetTablePropertiesOf(const std::vector<TJetPropertyGroup>& groups,
                                         const std::vector<std::string>& columns)
{
    TJetTableProperties out;
    out.columns.resize(columns.size());
    const auto flag = [](const TJetPropertyGroup& g, const char* name, bool absent) {
        const TJetProperty* p = g.Find(name);
        return p && p->value.Kind() == TValueKind::Integer ? p->value.AsInteger() != 0 : absent;
    };
    // A rule or default of another type is not left out silently: the
    // writes it would govern are refused.
    const auto text = [&](const TJetPropertyGroup& g, const char* name, std::string& into) {
        const TJetProperty* p = g.Find(name);
        if (!p)
            return false;
        if (p->value.Kind() != TValueKind::Text) {
            if (out.problem.empty())
                out.problem = std::string("the property ") + name + " of " +
                              (g.name.empty() ? std::string("the table") : "the column '" + g.name + "'") +
                              " is not a text";
            return false;
        }
        into = std::string(p->value.AsBytes());
        return true;
    };
    for (const TJetPropertyGroup& g : groups) {
        if (g.kind == kJetTablePropertyGroup) {
            text(g, "ValidationRule", out.validationRule);
            text(g, "ValidationText", out.validationText);
            continue;
        }
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (!SameJetName(columns[c], g.name))
                continue;
            TJetColumnProperties& column = out.columns[c];
            column.required = flag(g, "Required", false);
            column.allowZeroLength = flag(g, "AllowZeroLength", true);
            std::string value;
            if (text(g, "DefaultValue", value))
                column.defaultValue = value;
            text(g, "ValidationRule", column.validationRule);
            text(g, "ValidationText", column.validationText);
        }
    }
    return out;
}
