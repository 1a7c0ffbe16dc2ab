#include "platform/registry/key_names.h"

#include <fmt/format.h>

#include <cstdint>
#include <cstring>

#include "platform/core/text.h"

namespace platform::registry {
namespace {

constexpr size_t kFileNameLimit = 255;  // NAME_MAX of the usual file systems

bool IsSafe(char16_t u) {
  if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')) return true;
  return u < 0x80 && std::strchr(" !#$&'()+,-.;=@[]^_`{}", static_cast<char>(u)) != nullptr;
}

bool IsValidName(std::u16string_view name, size_t limit) {
  if (name.size() > limit || name == u"." || name == u"..") return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char16_t u = name[i];
    if (u < 0x20 || u == u'/') return false;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 >= name.size() || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

std::string Escape(std::u16string_view name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    const char16_t u = AsciiToLower(name[i]);
    if (IsSafe(u) && !(i == 0 && u == u'.')) {
      out.push_back(static_cast<char>(u));
    } else if (u < 0x80) {
      out += fmt::format("%{:02X}", static_cast<unsigned>(u));
    } else {
      out += fmt::format("%u{:04X}", static_cast<unsigned>(u));
    }
  }
  return out;
}

std::string Hashed(std::u16string_view name) {
  uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
  for (char16_t u : name) {
    u = AsciiToLower(u);
    h = (h ^ (u & 0xFF)) * 0x100000001b3ull;
    h = (h ^ (u >> 8)) * 0x100000001b3ull;
  }
  return fmt::format("~{:016x}", h);
}

}  // namespace

bool IsValidKeyName(std::u16string_view name) {
  return !name.empty() && name.find(u'\\') == std::u16string_view::npos &&
         IsValidName(name, kMaxKeyNameLength);
}

bool IsValidValueName(std::u16string_view name) { return IsValidName(name, kMaxValueNameLength); }

std::string KeyFileName(std::u16string_view name) {
  std::string out = Escape(name);
  if (out.size() >= 2 && out.ends_with(".v")) out.replace(out.size() - 2, 1, "%2E");
  return out.size() > kFileNameLimit ? Hashed(name) : out;
}

std::string ValueFileName(std::u16string_view name) {
  std::string out = Escape(name);
  if (out.size() + 2 > kFileNameLimit) out = Hashed(name);
  return out + kValueSuffix;
}

std::u16string UnescapeFileName(std::string_view fileName) {
  std::u16string out;
  auto hex = [](std::string_view s, size_t n, unsigned& v) {
    if (s.size() < n) return false;
    v = 0;
    for (size_t i = 0; i < n; ++i) {
      const char c = s[i];
      const int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                     : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
      if (d < 0) return false;
      v = v * 16 + static_cast<unsigned>(d);
    }
    return true;
  };
  std::string raw;  // unescaped bytes, UTF-8 as a person typed them
  auto flush = [&] {
    out += Utf8ToUtf16(raw);
    raw.clear();
  };
  for (size_t i = 0; i < fileName.size(); ++i) {
    unsigned v;
    if (fileName[i] == '%' && i + 1 < fileName.size() && fileName[i + 1] == 'u' &&
        hex(fileName.substr(i + 2), 4, v)) {
      flush();
      out.push_back(static_cast<char16_t>(v));
      i += 5;
    } else if (fileName[i] == '%' && hex(fileName.substr(i + 1), 2, v)) {
      flush();
      out.push_back(static_cast<char16_t>(v));
      i += 2;
    } else {
      raw.push_back(fileName[i]);
    }
  }
  flush();
  return out;
}

}  // namespace platform::registry
