// PropertyCode: the 32-bit name of one editable property of an object, the item
// data of every pane entry and the argument of every ribbon edit. Bits 28-31
// address an overlay text part, bits 16-27 the family (which fixes the value's
// kind), bits 0-15 the item within the family.
#pragma once

#include <cstdint>

namespace studio::document {

using PropertyCode = uint32_t;

namespace property_code {

inline constexpr uint32_t kFamilyMask = 0x0FFF0000;
inline constexpr uint32_t kItemMask = 0x0FFFFFFF;  // family and item, without the text part
inline constexpr uint32_t kTextPartShift = 28;

inline constexpr uint32_t kText = 0x10000;
inline constexpr uint32_t kYesNo = 0x20000;
inline constexpr uint32_t kUnsigned = 0x40000;
inline constexpr uint32_t kFloat = 0x80000;
inline constexpr uint32_t kNamed = 0x100000;
inline constexpr uint32_t kColour = 0x200000;
inline constexpr uint32_t kFont = 0x400000;
inline constexpr uint32_t kFloatRange = 0x1000000;
inline constexpr uint32_t kUnsignedRange = 0x2000000;

constexpr uint32_t Family(PropertyCode code) { return code & kFamilyMask; }
constexpr uint32_t Item(PropertyCode code) { return code & kItemMask; }
// 0 title, 1 body, 2 footer; higher values address no part.
constexpr uint32_t TextPart(PropertyCode code) { return code >> kTextPartShift; }
constexpr PropertyCode WithTextPart(uint32_t item, uint32_t part) { return item | (part << kTextPartShift); }

// Codes the commands use by name.
inline constexpr PropertyCode kName = 0x10001;
inline constexpr PropertyCode kChildObject = 0x20001;
inline constexpr PropertyCode kVisible = 0x20002;
inline constexpr PropertyCode kLighting = 0x20003;
inline constexpr PropertyCode kAlignment = 0x100011;
inline constexpr PropertyCode kLayer = 0x100002;
inline constexpr PropertyCode kQuantity = 0x2000001;

}  // namespace property_code

}  // namespace studio::document
