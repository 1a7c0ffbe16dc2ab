/*
 * Reads the stored variant as one kind at a time; each accessor answers nullopt for an alternative
 * it cannot give exactly.
 */
#include "studio/document/property_value.h"

#include <cmath>

namespace studio::document {

std::optional<bool> PropertyValue::Yes() const {
  // Any int16 other than -1, including 1, reads as false.
  if (const auto* b = std::get_if<VariantBool>(&value_)) return b->value == -1;
  return std::nullopt;
}

std::optional<uint32_t> PropertyValue::Unsigned() const {
  if (const auto* u = std::get_if<uint32_t>(&value_)) return *u;
  if (const auto* f = std::get_if<float>(&value_)) {
    // 4294967040 is the largest float below 2^32, so the cast cannot overflow; 3.5 or -1 fall
    // through to nullopt.
    if (std::isfinite(*f) && *f >= 0.0f && *f <= 4294967040.0f && std::floor(*f) == *f)
      return static_cast<uint32_t>(*f);
  }
  return std::nullopt;
}

std::optional<float> PropertyValue::Float() const {
  if (const auto* f = std::get_if<float>(&value_)) {
    if (std::isfinite(*f)) return *f;
    return std::nullopt;
  }
  if (const auto* u = std::get_if<uint32_t>(&value_)) return static_cast<float>(*u);
  return std::nullopt;
}

}  // namespace studio::document
