/*
 * Two tokenizers turn a .x body into one token stream for the parser: braces, separators, names,
 * strings, GUIDs, integers and floats, with End at the end and Bad on malformed input. The text
 * form scans characters, skipping blanks and comments and telling numbers from names that start
 * with digits. The binary form reads 16-bit token codes and expands counted integer and float
 * lists into single tokens, one Next call each. GUIDs come out as uppercase hex in both forms.
 * Remaining reports unread characters or bytes so the parser can bound counts before reserving.
 */
#include "platform/meshfile/x_tokens.h"

#include <cctype>
#include <charconv>
#include <cstring>

namespace platform::meshfile {

namespace {

// Bytes of 0x80 and above count as name characters, so names in any 8-bit encoding pass unchanged.
bool IsNameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
// '-' and '.' may continue a name but not start one.
bool IsNameChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '-' || c == '.' || c >= 0x80; }

class TextTokenizer final : public XTokenizer {
 public:
  explicit TextTokenizer(std::string_view body) : s_(body) {}

  size_t Remaining() const override { return s_.size() - pos_; }

  void Next(XToken& t) override {
    // Cleared on every call so a token never carries the text of the previous one.
    t.text.clear();
    SkipBlanks();
    if (pos_ >= s_.size()) {
      t.type = XTok::End;
      return;
    }
    const unsigned char c = static_cast<unsigned char>(s_[pos_]);
    switch (c) {
      case '{': ++pos_; t.type = XTok::OBrace; return;
      case '}': ++pos_; t.type = XTok::CBrace; return;
      case ',': case ';': ++pos_; t.type = XTok::Separator; return;
      // Array brackets and parentheses appear only in template definitions, which the parser
      // skips.
      case '[': case ']': case '(': case ')': ++pos_; t.type = XTok::Other; return;
      case '"': ReadString(t); return;
      case '<': ReadGuid(t); return;
      default: break;
    }
    // A leading sign or dot starts a number; ReadNumber decides whether it really is one.
    if (std::isdigit(c) || c == '-' || c == '+' || c == '.') {
      ReadNumber(t);
      return;
    }
    if (IsNameStart(c)) {
      const size_t start = pos_;
      while (pos_ < s_.size() && IsNameChar(static_cast<unsigned char>(s_[pos_]))) ++pos_;
      t.type = XTok::Name;
      t.text.assign(s_.substr(start, pos_ - start));
      return;
    }
    // Any other character ends the stream with Bad.
    Fail(t);
  }

 private:
  void SkipBlanks() {
    while (pos_ < s_.size()) {
      const char c = s_[pos_];
      // NUL counts as blank, so padding inside the body is ignored.
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == '\0') {
        ++pos_;
      } else if (c == '#' || (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/')) {
        // Both # and // comments run to the end of the line.
        const size_t eol = s_.find('\n', pos_);
        pos_ = eol == std::string_view::npos ? s_.size() : eol + 1;
      } else {
        break;
      }
    }
  }

  void Fail(XToken& t) {
    // Moving to the end makes every later call return End.
    pos_ = s_.size();
    t.type = XTok::Bad;
  }

  void ReadString(XToken& t) {
    // There are no escapes: the string is everything up to the next quote.
    const size_t end = s_.find('"', pos_ + 1);
    if (end == std::string_view::npos) return Fail(t);
    t.type = XTok::String;
    t.text.assign(s_.substr(pos_ + 1, end - pos_ - 1));
    pos_ = end + 1;
  }

  void ReadGuid(XToken& t) {
    const size_t end = s_.find('>', pos_ + 1);
    // A GUID spans at most 64 characters from its '<'. Spaces and tabs inside are dropped and
    // letters uppercased, so copies written with different casing or spacing compare equal.
    if (end == std::string_view::npos || end - pos_ > 64) return Fail(t);
    t.type = XTok::Guid;
    for (char c : s_.substr(pos_ + 1, end - pos_ - 1)) {
      if (c != ' ' && c != '\t') t.text.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    pos_ = end + 1;
  }

  void ReadNumber(XToken& t) {
    // A "." before anything but a digit is punctuation (the "..." of
    // template definitions).
    if (s_[pos_] == '.' && (pos_ + 1 >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[pos_ + 1])))) {
      ++pos_;
      t.type = XTok::Other;
      return;
    }
    size_t end = pos_;
    // A sign is allowed only first or right after an exponent letter, so "-1.5e-3" is scanned
    // whole as one float.
    bool isFloat = false;
    while (end < s_.size()) {
      const char c = s_[end];
      if (std::isdigit(static_cast<unsigned char>(c))) {
      } else if (c == '.' || c == 'e' || c == 'E') {
        isFloat = true;
      } else if ((c == '-' || c == '+') && (end == pos_ || s_[end - 1] == 'e' || s_[end - 1] == 'E')) {
      } else {
        break;
      }
      ++end;
    }
    // Object names may start with a digit ("1_Box"): a number that runs on
    // into name characters is a name.
    if (std::isdigit(static_cast<unsigned char>(s_[pos_])) && end < s_.size() &&
        IsNameChar(static_cast<unsigned char>(s_[end]))) {
      while (end < s_.size() && IsNameChar(static_cast<unsigned char>(s_[end]))) ++end;
      t.type = XTok::Name;
      t.text.assign(s_.substr(pos_, end - pos_));
      pos_ = end;
      return;
    }
    const char* first = s_.data() + pos_;
    const char* last = s_.data() + end;
    // std::from_chars accepts no leading '+', so it is dropped first.
    if (*first == '+') ++first;
    if (isFloat) {
      double v = 0;
      const auto r = std::from_chars(first, last, v);
      // The whole scanned text must parse, so "1.2.3" or a lone "-" gives Bad.
      if (r.ec != std::errc() || r.ptr != last) return Fail(t);
      t.type = XTok::Float;
      t.number = v;
    } else {
      bool negative = false;
      if (first < last && *first == '-') {
        negative = true;
        ++first;
      }
      uint64_t v = 0;
      const auto r = std::from_chars(first, last, v);
      // Values past 32 bits give Bad instead of wrapping.
      if (r.ec != std::errc() || r.ptr != last || v > 0xFFFFFFFFu) return Fail(t);
      // A negative integer only makes sense where a float is read.
      t.type = negative ? XTok::Float : XTok::Integer;
      // For a negative value, integer keeps the magnitude and number the signed value: "-12" gives
      // integer 12 and number −12.
      t.integer = static_cast<uint32_t>(v);
      t.number = negative ? -static_cast<double>(v) : static_cast<double>(v);
    }
    pos_ = end;
  }

  std::string_view s_;
  size_t pos_ = 0;
};

enum BinaryToken : uint16_t {
  kName = 1,
  kString = 2,
  kInteger = 3,
  kGuid = 5,
  kIntegerList = 6,
  kFloatList = 7,
  kOBrace = 10,
  kCBrace = 11,
  kComma = 19,
  kSemicolon = 20,
  kTemplate = 31,
};

class BinaryTokenizer final : public XTokenizer {
 public:
  // floatSize_ is the width of list floats only; integers are always 4 bytes.
  BinaryTokenizer(std::string_view body, bool doubles) : s_(body), floatSize_(doubles ? 8 : 4) {}

  size_t Remaining() const override { return s_.size() - pos_; }

  void Next(XToken& t) override {
    t.text.clear();
    // Once a read has failed, every later call returns Bad.
    if (bad_) return Fail(t);
    // While a list is open, each call yields its next element without reading a token code.
    if (listLeft_ > 0) {
      --listLeft_;
      return listIsFloat_ ? ReadFloat(t) : ReadInteger(t);
    }
    if (pos_ >= s_.size()) {
      t.type = XTok::End;
      return;
    }
    uint16_t code;
    if (!Read16(code)) return Fail(t);
    switch (code) {
      case kName:
        return ReadCounted(t, XTok::Name);
      case kString:
        ReadCounted(t, XTok::String);
        // The string's terminator is a separator token stored as a u32.
        if (t.type == XTok::String && s_.size() - pos_ >= 4) {
          const uint32_t term = U32At(pos_);
          if (term == kComma || term == kSemicolon) pos_ += 4;
        }
        return;
      case kInteger:
        return ReadInteger(t);
      case kGuid:
        return ReadGuid(t);
      case kIntegerList:
      case kFloatList: {
        uint32_t count;
        if (!Read32(count)) return Fail(t);
        const size_t size = code == kFloatList ? floatSize_ : 4;
        // The count is bounded by the bytes left, so listLeft_ never promises more values than
        // remain.
        if (count > (s_.size() - pos_) / size) return Fail(t);
        listLeft_ = count;
        listIsFloat_ = code == kFloatList;
        t.type = XTok::Separator;  // an empty list reads as nothing
        return;
      }
      case kOBrace: t.type = XTok::OBrace; return;
      case kCBrace: t.type = XTok::CBrace; return;
      case kComma:
      case kSemicolon: t.type = XTok::Separator; return;
      // Returned as a name so the parser's template branch serves both forms.
      case kTemplate: t.type = XTok::Name; t.text = "template"; return;
      default:
        // Punctuation and the member types of template definitions.
        if ((code >= 12 && code <= 18) || (code >= 40 && code <= 53)) {
          t.type = XTok::Other;
          return;
        }
        return Fail(t);
    }
  }

 private:
  // Reads in host byte order through memcpy, which needs no alignment.
  uint32_t U32At(size_t p) const {
    uint32_t v;
    std::memcpy(&v, s_.data() + p, 4);
    return v;
  }
  bool Read16(uint16_t& v) {
    if (s_.size() - pos_ < 2) return false;
    std::memcpy(&v, s_.data() + pos_, 2);
    pos_ += 2;
    return true;
  }
  bool Read32(uint32_t& v) {
    if (s_.size() - pos_ < 4) return false;
    v = U32At(pos_);
    pos_ += 4;
    return true;
  }
  void Fail(XToken& t) {
    bad_ = true;
    t.type = XTok::Bad;
  }
  void ReadCounted(XToken& t, XTok type) {
    uint32_t count;
    // The count must fit in the remaining bytes before the text is copied.
    if (!Read32(count) || count > s_.size() - pos_) return Fail(t);
    t.type = type;
    t.text.assign(s_.substr(pos_, count));
    pos_ += count;
  }
  void ReadInteger(XToken& t) {
    uint32_t v;
    if (!Read32(v)) return Fail(t);
    t.type = XTok::Integer;
    t.integer = v;
    t.number = v;
  }
  void ReadFloat(XToken& t) {
    if (s_.size() - pos_ < floatSize_) return Fail(t);
    if (floatSize_ == 8) {
      double d;
      std::memcpy(&d, s_.data() + pos_, 8);
      t.number = d;
    } else {
      float f;
      std::memcpy(&f, s_.data() + pos_, 4);
      t.number = f;
    }
    pos_ += floatSize_;
    t.type = XTok::Float;
  }
  void ReadGuid(XToken& t) {
    if (s_.size() - pos_ < 16) return Fail(t);
    const auto* b = reinterpret_cast<const unsigned char*>(s_.data() + pos_);
    static const char kHex[] = "0123456789ABCDEF";
    auto hex = [&](unsigned v) {
      t.text.push_back(kHex[(v >> 4) & 15]);
      t.text.push_back(kHex[v & 15]);
    };
    // Data1 (u32), Data2 and Data3 (u16) little-endian, then 8 bytes as stored.
    for (int i = 3; i >= 0; --i) hex(b[i]);
    t.text.push_back('-');
    hex(b[5]), hex(b[4]);
    t.text.push_back('-');
    hex(b[7]), hex(b[6]);
    t.text.push_back('-');
    hex(b[8]), hex(b[9]);
    t.text.push_back('-');
    for (int i = 10; i < 16; ++i) hex(b[i]);
    pos_ += 16;
    t.type = XTok::Guid;
  }

  std::string_view s_;
  size_t pos_ = 0;
  size_t floatSize_;
  // Elements of the open list still to be returned.
  uint32_t listLeft_ = 0;
  bool listIsFloat_ = false;
  bool bad_ = false;
};

}  // namespace

std::unique_ptr<XTokenizer> MakeTextTokenizer(std::string_view body) {
  return std::make_unique<TextTokenizer>(body);
}

std::unique_ptr<XTokenizer> MakeBinaryTokenizer(std::string_view body, bool doubles) {
  return std::make_unique<BinaryTokenizer>(body, doubles);
}

}  // namespace platform::meshfile
