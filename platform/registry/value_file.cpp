#include "platform/registry/value_file.h"

#include <fmt/format.h>

#include "platform/core/text.h"

namespace platform::registry {
namespace {

constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;

void AppendQuoted(std::string& out, std::string_view utf8) {
  out.push_back('"');
  for (char c : utf8) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
}

// Reads a quoted string at text[pos] (pos at the opening quote); pos ends after
// the closing quote.
std::optional<std::string> ReadQuoted(std::string_view text, size_t& pos) {
  if (pos >= text.size() || text[pos] != '"') return std::nullopt;
  std::string out;
  for (++pos; pos < text.size(); ++pos) {
    char c = text[pos];
    if (c == '"') {
      ++pos;
      return out;
    }
    if (c == '\\') {
      if (++pos >= text.size()) return std::nullopt;
      c = text[pos];
    }
    if (c == '\n') return std::nullopt;
    out.push_back(c);
  }
  return std::nullopt;
}

// UTF-16 units of the little-endian bytes; false for an odd byte count.
bool UnitsOf(std::string_view bytes, std::u16string& units) {
  if (bytes.size() % 2 != 0) return false;
  units.resize(bytes.size() / 2);
  for (size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }
  return true;
}

std::string BytesOf(std::u16string_view units) {
  std::string bytes;
  bytes.reserve(units.size() * 2);
  for (char16_t u : units) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  return bytes;
}

// The text of REG_SZ data when a quoted string gives back exactly these bytes:
// one terminator at the end, no other NUL, no control character, well formed.
std::optional<std::string> QuotableText(std::string_view data) {
  std::u16string units;
  if (!UnitsOf(data, units) || units.empty() || units.back() != 0) return std::nullopt;
  units.pop_back();
  for (char16_t u : units) {
    if (u < 0x20) return std::nullopt;
  }
  std::string utf8 = Utf16ToUtf8(units);
  if (Utf8ToUtf16(utf8) != units) return std::nullopt;  // a lone surrogate
  return utf8;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "aa,bb,..." with optional white space and line continuations (a backslash
// at the end of a line), as exported files wrap long values.
std::optional<std::string> ParseHexBytes(std::string_view text) {
  std::string out;
  size_t i = 0;
  auto skip = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\\' ||
                               text[i] == '\r' || text[i] == '\n')) {
      ++i;
    }
  };
  skip();
  while (i < text.size()) {
    if (i + 1 >= text.size()) return std::nullopt;
    const int hi = HexDigit(text[i]);
    const int lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
    skip();
    if (i == text.size()) break;
    if (text[i] != ',') return std::nullopt;
    ++i;
    skip();
  }
  return out;
}

bool ParseHexNumber(std::string_view text, uint32_t& out) {
  if (text.empty() || text.size() > 8) return false;
  out = 0;
  for (char c : text) {
    const int d = HexDigit(c);
    if (d < 0) return false;
    out = out * 16 + static_cast<uint32_t>(d);
  }
  return true;
}

}  // namespace

std::string FormatValueFile(const StoredValue& value) {
  std::string out;
  if (value.name.empty()) {
    out = "@";
  } else {
    AppendQuoted(out, Utf16ToUtf8(value.name));
  }
  out.push_back('=');
  if (value.type == kRegDword && value.data.size() == 4) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(value.data[i]);
    out += fmt::format("dword:{:08x}", v);
  } else if (auto text = value.type == kRegSz ? QuotableText(value.data) : std::nullopt) {
    AppendQuoted(out, *text);
  } else {
    out += value.type == kRegBinary ? std::string("hex:") : fmt::format("hex({:x}):", value.type);
    for (size_t i = 0; i < value.data.size(); ++i) {
      if (i != 0) out.push_back(',');
      out += fmt::format("{:02x}", static_cast<unsigned char>(value.data[i]));
    }
  }
  out.push_back('\n');
  return out;
}

std::optional<StoredValue> ParseValueFile(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  StoredValue value;
  size_t pos = 0;
  if (!text.empty() && text[0] == '@') {
    pos = 1;
  } else {
    auto name = ReadQuoted(text, pos);
    if (!name || name->empty() || !IsValidUtf8(*name)) return std::nullopt;
    value.name = Utf8ToUtf16(*name);
  }
  if (pos >= text.size() || text[pos] != '=') return std::nullopt;
  const std::string_view data = text.substr(pos + 1);
  if (data.starts_with("dword:")) {
    uint32_t v;
    if (!ParseHexNumber(data.substr(6), v)) return std::nullopt;
    value.type = kRegDword;
    for (int i = 0; i < 4; ++i) value.data.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return value;
  }
  if (data.starts_with("\"")) {
    size_t p = 0;
    auto str = ReadQuoted(data, p);
    if (!str || p != data.size() || !IsValidUtf8(*str)) return std::nullopt;
    value.type = kRegSz;
    std::u16string units = Utf8ToUtf16(*str);
    units.push_back(0);
    value.data = BytesOf(units);
    return value;
  }
  std::string_view bytes;
  if (data.starts_with("hex:")) {
    value.type = kRegBinary;
    bytes = data.substr(4);
  } else if (data.starts_with("hex(")) {
    const size_t close = data.find("):");
    if (close == std::string_view::npos || !ParseHexNumber(data.substr(4, close - 4), value.type)) {
      return std::nullopt;
    }
    bytes = data.substr(close + 2);
  } else {
    return std::nullopt;
  }
  auto raw = ParseHexBytes(bytes);
  if (!raw) return std::nullopt;
  value.data = std::move(*raw);
  return value;
}

}  // namespace platform::registry
