#pragma once
// The database header on page 0 of a Jet file.
//
// Bytes 4..19 name the engine ("Standard Jet DB" or, for Access 2007 and
// later, "Standard ACE DB") and byte 0x14 its version: 0 is Jet 3 (Access 97),
// 1 is Jet 4 (Access 2000-2003). From 0x18 on the header is masked with a
// fixed RC4 key stream (126 bytes for Jet 3, 128 for Jet 4). Inside it:
// 0x3C the code page, 0x3E the key of an encoded ("encrypted") database, zero
// when the pages are plain, and 0x42 the database password (20 bytes for
// Jet 3, 40 for Jet 4). Jet 4 masks the password once more with the four
// bytes of the integer part of the creation date stored at 0x72; an empty
// password reads as all zeros after both masks.

#include "JetFormat.h"

#include <span>
#include <string_view>

enum class TJetHeaderKind : std::uint8_t { NotJet, Jet, Ace };

// What the first 20 bytes of a file say about its engine. Needs no more than
// `first.size()` bytes; fewer than 20 give NotJet.
TJetHeaderKind JetHeaderKind(std::string_view first);

struct TJetHeader {
    TJetVersion version = TJetVersion::Jet4;
    std::uint16_t codePage = 0;
    bool encrypted = false;     // the pages are encoded with a key
    bool hasPassword = false;   // a database password is set
};

// Reads the header of a Jet file. REQUIRES: JetHeaderKind(page0) is Jet and
// page0 holds at least kJetHeaderBytes bytes. Throws EJetDamaged when the
// version byte names no version this engine knows.
TJetHeader ReadJetHeader(TJetBytes page0);

inline constexpr std::size_t kJetHeaderBytes = 0x18 + 128;

// Applies (or removes: the mask is its own inverse) the header's RC4 mask
// to a copy of page 0 in place. REQUIRES: page0.size() >= kJetHeaderBytes.
void ToggleJetHeaderMask(std::span<std::uint8_t> page0, TJetVersion version);

// Offsets inside the unmasked header, for the encryption and password checks.
inline constexpr std::size_t kJetHeaderVersion = 0x14;
inline constexpr std::size_t kJetHeaderCodePage = 0x3C;
inline constexpr std::size_t kJetHeaderKey = 0x3E;
inline constexpr std::size_t kJetHeaderPassword = 0x42;
inline constexpr std::size_t kJetHeaderCreated = 0x72;
