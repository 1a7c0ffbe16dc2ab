// prismadel-reg: looks at and changes the settings store from the command line,
// in the registry-export syntax the store's files use. Honours
// PRISMADEL_REGISTRY_ROOT like every program of the product.
//
//   prismadel-reg dump [KEY]           every key and value below KEY (default: both roots)
//   prismadel-reg get KEY NAME         one value ("" or @ for the default value)
//   prismadel-reg set KEY NAME DATA    DATA: dword:0000001e, "text", hex:01,02, hex(b):..
//   prismadel-reg delete KEY [NAME]    one value, or without NAME the key and all below it
//   prismadel-reg delete --force ROOT  everything in a whole root
//
// KEY is ROOT\path with ROOT one of HKCU, HKLM, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/hresult.h"
#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "platform/registry/value_file.h"

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;
using platform::registry::FormatValueFile;
using platform::registry::ParseValueFile;
using platform::registry::StoredValue;

namespace {

struct KeyArg {
  HKEY root = nullptr;
  std::string rootName;
  std::u16string path;
};

bool ParseKey(const std::string& text, KeyArg& out) {
  const size_t cut = text.find('\\');
  const std::string root = text.substr(0, cut);
  if (root == "HKCU" || root == "HKEY_CURRENT_USER") {
    out.root = HKEY_CURRENT_USER;
    out.rootName = "HKEY_CURRENT_USER";
  } else if (root == "HKLM" || root == "HKEY_LOCAL_MACHINE") {
    out.root = HKEY_LOCAL_MACHINE;
    out.rootName = "HKEY_LOCAL_MACHINE";
  } else {
    return false;
  }
  out.path = cut == std::string::npos ? u"" : Utf8ToUtf16(text.substr(cut + 1));
  return true;
}

// The store's errors in words, beside their numbers.
const char* Reason(LONG err) {
  struct Entry {
    uint32_t code;
    const char* text;
  };
  static constexpr Entry kReasons[] = {
      {ERROR_FILE_NOT_FOUND, "no such key or value"},
      {ERROR_ACCESS_DENIED, "access denied"},
      {ERROR_INVALID_HANDLE, "invalid key handle"},
      {ERROR_INVALID_PARAMETER, "invalid name or data"},
      {ERROR_MORE_DATA, "more data than the buffer holds"},
      {ERROR_NO_MORE_ITEMS, "no more items"},
      {ERROR_KEY_DELETED, "the key was deleted"},
  };
  for (const auto& e : kReasons) {
    if (e.code == static_cast<uint32_t>(err)) return e.text;
  }
  return "unexpected failure";
}

int Fail(const std::string& what, LONG err) {
  std::fprintf(stderr, "prismadel-reg: %s: %s (error %d)\n", what.c_str(), Reason(err), static_cast<int>(err));
  return 1;
}

std::u16string ValueName(const std::string& arg) { return arg == "@" ? u"" : Utf8ToUtf16(arg); }

// The stored spelling of a value name that may differ in case.
std::u16string StoredName(HKEY key, const std::u16string& name) {
  std::vector<char16_t> buf(16384);
  for (DWORD i = 0;; ++i) {
    DWORD len = static_cast<DWORD>(buf.size());
    if (RegEnumValueW(key, i, buf.data(), &len, nullptr, nullptr, nullptr, nullptr) != 0) break;
    const std::u16string found(buf.data(), len);
    if (platform::AsciiEqualsNoCase(found, name)) return found;
  }
  return name;
}

// Prints one value line; false when it cannot be read.
bool PrintValue(HKEY key, const std::u16string& name) {
  DWORD type = REG_NONE, size = 0;
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) != 0) return false;
  std::string data(size, '\0');
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<uint8_t*>(data.data()),
                       &size) != 0) {
    return false;
  }
  data.resize(size);
  std::fputs(FormatValueFile(StoredValue{name, type, data}).c_str(), stdout);
  return true;
}

// Prints the key and everything below it; false when a value file was
// passed over because it cannot be read.
bool Dump(HKEY key, const std::string& title) {
  bool clean = true;
  std::printf("[%s]\n", title.c_str());
  std::vector<char16_t> name(16384);
  for (DWORD i = 0;; ++i) {
    DWORD len = static_cast<DWORD>(name.size());
    if (RegEnumValueW(key, i, name.data(), &len, nullptr, nullptr, nullptr, nullptr) != 0) break;
    PrintValue(key, std::u16string(name.data(), len));
  }
  std::vector<std::string> damaged;
  platform::registry::DamagedValueFiles(key, damaged);
  for (const auto& path : damaged) {
    std::fprintf(stderr, "prismadel-reg: %s in [%s] cannot be read: damaged value file\n", path.c_str(),
                 title.c_str());
    clean = false;
  }
  std::printf("\n");
  for (DWORD i = 0;; ++i) {
    DWORD len = static_cast<DWORD>(name.size());
    if (RegEnumKeyExW(key, i, name.data(), &len, nullptr, nullptr, nullptr, nullptr) != 0) break;
    const std::u16string sub(name.data(), len);
    HKEY child;
    if (RegOpenKeyExW(key, sub.c_str(), 0, KEY_READ, &child) != 0) continue;
    clean = Dump(child, title + "\\" + Utf16ToUtf8(sub)) && clean;
    RegCloseKey(child);
  }
  return clean;
}

int Usage() {
  std::fputs("usage: prismadel-reg dump [KEY] | get KEY NAME | set KEY NAME DATA | delete KEY [NAME]\n"
             "       prismadel-reg delete --force ROOT\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage();
  const std::string& cmd = args[0];
  if (cmd == "dump" && args.size() <= 2) {
    std::vector<std::string> keys = args.size() == 2 ? std::vector<std::string>{args[1]}
                                                     : std::vector<std::string>{"HKCU", "HKLM"};
    bool clean = true;
    for (const auto& k : keys) {
      KeyArg arg;
      if (!ParseKey(k, arg)) return Usage();
      HKEY key;
      if (LONG e = RegOpenKeyExW(arg.root, arg.path.c_str(), 0, KEY_READ, &key); e != 0) {
        return Fail("cannot open " + k, e);
      }
      clean = Dump(key, arg.rootName + (arg.path.empty() ? "" : "\\" + Utf16ToUtf8(arg.path))) && clean;
      RegCloseKey(key);
    }
    return clean ? 0 : 1;
  }
  // A whole root is deleted only when asked for twice over.
  bool force = false;
  if (cmd == "delete" && args.size() >= 2 && args[1] == "--force") {
    force = true;
    args.erase(args.begin() + 1);
  }
  if (args.size() < 2) return Usage();
  KeyArg arg;
  if (!ParseKey(args[1], arg)) return Usage();
  if (cmd == "get" && args.size() == 3) {
    HKEY key;
    if (LONG e = RegOpenKeyExW(arg.root, arg.path.c_str(), 0, KEY_READ, &key); e != 0) {
      return Fail("cannot open " + args[1], e);
    }
    const bool ok = PrintValue(key, StoredName(key, ValueName(args[2])));
    RegCloseKey(key);
    return ok ? 0 : Fail("no value " + args[2], ERROR_FILE_NOT_FOUND);
  }
  if (cmd == "set" && args.size() == 4) {
    auto value = ParseValueFile("@=" + args[3]);
    if (!value) {
      std::fprintf(stderr, "prismadel-reg: cannot read the data %s\n", args[3].c_str());
      return 2;
    }
    HKEY key;
    if (LONG e = RegCreateKeyExW(arg.root, arg.path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                                 &key, nullptr); e != 0) {
      return Fail("cannot create " + args[1], e);
    }
    const LONG e = RegSetValueExW(key, ValueName(args[2]).c_str(), 0, value->type,
                                  reinterpret_cast<const uint8_t*>(value->data.data()),
                                  static_cast<DWORD>(value->data.size()));
    RegCloseKey(key);
    return e == 0 ? 0 : Fail("cannot set " + args[2], e);
  }
  if (cmd == "delete" && (args.size() == 2 || args.size() == 3)) {
    if (args.size() == 2) {
      if (arg.path.empty() && !force) {
        std::fprintf(stderr, "prismadel-reg: deleting all of %s needs --force\n", arg.rootName.c_str());
        return 2;
      }
      const LONG e = RegDeleteTreeW(arg.root, arg.path.c_str());
      return e == 0 ? 0 : Fail("cannot delete " + args[1], e);
    }
    HKEY key;
    if (LONG e = RegOpenKeyExW(arg.root, arg.path.c_str(), 0, KEY_WRITE, &key); e != 0) {
      return Fail("cannot open " + args[1], e);
    }
    const LONG e = RegDeleteValueW(key, ValueName(args[2]).c_str());
    RegCloseKey(key);
    return e == 0 ? 0 : Fail("cannot delete " + args[2], e);
  }
  return Usage();
}
