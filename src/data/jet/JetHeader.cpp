// Page 0 of a Jet file: engine name, version, the masked block with code
// page, encoding key and database password (layout in JetHeader.h).
//
// The mask is the key stream of RC4 under the fixed key C7 DA 39 6B, the same
// for every file, so unmasking is XOR with that stream. A file is refused
// when its encoding key is set (every page but the header is then RC4
// encoded) or when, after unmasking, any password byte is non-zero.

#include "JetHeader.h"

#include <array>
#include <cstring>

namespace {

constexpr char kJetName[] = "Standard Jet DB";
constexpr char kAceName[] = "Standard ACE DB";

std::size_t MaskLength(TJetVersion version) { return version == TJetVersion::Jet3 ? 126 : 128; }

void Rc4Xor(std::span<const std::uint8_t> key, std::span<std::uint8_t> data)
{
    std::array<std::uint8_t, 256> s;
    for (int i = 0; i < 256; ++i)
        s[i] = std::uint8_t(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % key.size()]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    int i = 0, j = 0;
    for (std::uint8_t& b : data) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        b ^= s[(s[i] + s[j]) & 0xFF];
    }
}

} // namespace

TJetHeaderKind JetHeaderKind(std::string_view first)
{
    if (first.size() < 20 || first.substr(0, 4) != std::string_view("\x00\x01\x00\x00", 4))
        return TJetHeaderKind::NotJet;
    const std::string_view name = first.substr(4, 16);
    if (name == std::string_view(kJetName, 16))
        return TJetHeaderKind::Jet;
    if (name == std::string_view(kAceName, 16))
        return TJetHeaderKind::Ace;
    return TJetHeaderKind::NotJet;
}

void ToggleJetHeaderMask(std::span<std::uint8_t> page0, TJetVersion version)
{
    static constexpr std::uint8_t key[] = {0xC7, 0xDA, 0x39, 0x6B};
    Rc4Xor(key, page0.subspan(0x18, MaskLength(version)));
}

TJetHeader ReadJetHeader(TJetBytes page0)
{
    TJetHeader header;
    switch (page0[kJetHeaderVersion]) {
    case 0: header.version = TJetVersion::Jet3; break;
    case 1: header.version = TJetVersion::Jet4; break;
    default:
        throw EJetDamaged("the header names an unknown Jet version " +
                          std::to_string(int(page0[kJetHeaderVersion])));
    }
    std::array<std::uint8_t, kJetHeaderBytes> plain;
    std::memcpy(plain.data(), page0.data(), plain.size());
    ToggleJetHeaderMask(plain, header.version);
    const TJetBytes h(plain);

    header.codePage = JetU16(h, kJetHeaderCodePage);
    header.encrypted = JetU32(h, kJetHeaderKey) != 0;

    const std::size_t passwordLength = header.version == TJetVersion::Jet3 ? 20 : 40;
    std::array<std::uint8_t, 4> extraMask = {0, 0, 0, 0};
    if (header.version == TJetVersion::Jet4) {
        const double created = JetDouble(h, kJetHeaderCreated);
        // The creation date's whole days, as a 32-bit integer (a garbage date
        // gives some mask; the password check then simply fails safe).
        const std::int32_t days = (created > -2147483648.0 && created < 2147483648.0) ? std::int32_t(created) : 0;
        const std::uint32_t bits = std::uint32_t(days);
        extraMask = {std::uint8_t(bits), std::uint8_t(bits >> 8), std::uint8_t(bits >> 16), std::uint8_t(bits >> 24)};
    }
    for (std::size_t i = 0; i < passwordLength; ++i) {
        if ((h[kJetHeaderPassword + i] ^ extraMask[i % 4]) != 0) {
            header.hasPassword = true;
            break;
        }
    }
    return header;
}
