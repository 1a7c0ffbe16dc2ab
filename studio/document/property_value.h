// The value an edit carries from a pane, the ribbon or a page into the edit
// engine: nothing, a UTF-16 text, a yes/no in the -1/0 form the panes send, an
// unsigned number or a float. Conversions refuse what does not fit rather than
// reading a value of another kind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace studio::document {

struct VariantBool {
  int16_t value = 0;  // -1 (0xFFFF) is yes, anything else no
  bool operator==(const VariantBool&) const = default;
};

inline constexpr VariantBool kVariantTrue{-1};
inline constexpr VariantBool kVariantFalse{0};

class PropertyValue {
 public:
  PropertyValue() = default;
  PropertyValue(std::u16string text) : value_(std::move(text)) {}
  PropertyValue(const char16_t* text) : value_(std::u16string(text)) {}
  PropertyValue(VariantBool b) : value_(b) {}
  PropertyValue(uint32_t number) : value_(number) {}
  PropertyValue(float number) : value_(number) {}

  bool IsEmpty() const { return std::holds_alternative<std::monostate>(value_); }
  bool IsText() const { return std::holds_alternative<std::u16string>(value_); }

  // The text of a text value.
  const std::u16string* Text() const { return std::get_if<std::u16string>(&value_); }
  // Yes only for a yes/no value of -1; a value of another kind is no answer.
  std::optional<bool> Yes() const;
  // An unsigned value; a float only when it is a finite whole number in range.
  std::optional<uint32_t> Unsigned() const;
  // A finite float; an unsigned value converts.
  std::optional<float> Float() const;

  bool operator==(const PropertyValue&) const = default;

 private:
  std::variant<std::monostate, std::u16string, VariantBool, uint32_t, float> value_;
};

}  // namespace studio::document
