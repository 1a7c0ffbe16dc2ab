// The fixed numbers of the document format. Every deliverable that reads or
// writes documents compiles this one header, so a document written by one reads
// in every other. Changing any value here makes every existing document
// unreadable: a golden-bytes test pins them.
#pragma once

#include <cstdint>

#include "platform/core/hresult.h"

namespace scene_model {

namespace format {

// Key of the scrambler applied to every stored string (never 0).
inline constexpr uint32_t kDocumentStringKey = 0x6C2B93D5u;
// Seed of both halves of the 64-bit string hash behind the integrity value.
inline constexpr uint32_t kStringHashSeed = 0x3A71C4E9u;
// The document's reserved marker is stored XOR-ed with this mask.
inline constexpr uint32_t kMarkerMask = 0x5E0D27B4u;
// The integrity value's low and high halves are XOR-ed with these masks.
inline constexpr uint32_t kIntegrityMaskLow = 0x91F3A60Cu;
inline constexpr uint32_t kIntegrityMaskHigh = 0x2D8E5B17u;
// Scramble constant of embedded ".PMDLX" mesh data (both halves of the 64-bit mask).
inline constexpr uint32_t kMeshScrambleConstant = 0xB4697E23u;

// One embedded file holds at most this many bytes.
inline constexpr uint32_t kMaxEmbeddedFileSize = 0x6400000u;
// A stored string holds at most this many UTF-16 units.
inline constexpr uint32_t kMaxStringUnits = 0xFFFFu;

// Bit 0 of the save flags: embed the files of file sources while writing.
inline constexpr uint32_t kSaveEmbedFiles = 0x1u;
// Bit 12 of the save flags: the document is a package.
inline constexpr uint32_t kSavePackage = 0x1000u;

// The u32 whose four bytes, in file order, are the tag's four characters.
constexpr uint32_t MakeTag(const char (&text)[5]) {
  return static_cast<uint32_t>(static_cast<unsigned char>(text[0])) |
         static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(text[3])) << 24;
}

// Record tags and the version each class writes (the highest it reads).
inline constexpr uint32_t kTagDocument = MakeTag("C(c)");
inline constexpr uint32_t kTagScene = MakeTag("[sc]");
inline constexpr uint32_t kTagTexture = MakeTag("[tx]");  // pictures and reflection cubes
inline constexpr uint32_t kTagMaterial = MakeTag("[ma]");
inline constexpr uint32_t kTagTextureAlbum = MakeTag("[TX]");
inline constexpr uint32_t kTagTextAlbum = MakeTag("[SZ]");
inline constexpr uint32_t kTagFont = MakeTag("[fo]");
inline constexpr uint32_t kTagObject = MakeTag("[ob]");
inline constexpr uint32_t kTagMesh = MakeTag("[me]");
inline constexpr uint32_t kTagText = MakeTag("[sz]");

inline constexpr uint32_t kVersionDocument = 4;
inline constexpr uint32_t kVersionScene = 4;
inline constexpr uint32_t kVersionTextureCube = 2;
inline constexpr uint32_t kVersionTexture = 2;
inline constexpr uint32_t kVersionMaterial = 4;
inline constexpr uint32_t kVersionTextureAlbum = 2;
inline constexpr uint32_t kVersionTextAlbum = 2;
inline constexpr uint32_t kVersionFont = 2;
inline constexpr uint32_t kVersionObject = 5;
inline constexpr uint32_t kVersionMesh = 3;
inline constexpr uint32_t kVersionText = 2;

}  // namespace format

// Data error codes of the document format beside the shared ones of hresult.h.
inline constexpr HRESULT HR_EMBEDDED_ENTRY_MISSING = MakeHr(0x800700E8u);  // kind-1 source without entry, at save
inline constexpr HRESULT HR_CANNOT_EMBED = MakeHr(0x80041001u);            // a file that cannot be embedded
inline constexpr HRESULT HR_EMBED_TOO_LARGE = MakeHr(0x80080011u);         // a file above kMaxEmbeddedFileSize
inline constexpr HRESULT HR_ALBUM_IDS_IN_USE = MakeHr(0x80070489u);        // every album id of a kind taken

}  // namespace scene_model
