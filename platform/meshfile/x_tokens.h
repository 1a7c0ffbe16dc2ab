// Token streams of the two .x encodings. Both give the same tokens, so one
// parser reads either: the binary lists of integers and floats arrive as single
// number tokens, and a binary GUID arrives in its text form.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform::meshfile {

enum class XTok : uint8_t {
  End,        // no more data
  Name,       // identifier
  String,     // quoted text
  Integer,
  Float,
  Guid,       // upper-case text between the angle brackets
  OBrace,
  CBrace,
  Separator,  // , or ;
  Other,      // any other punctuation or a template member type
  Bad,        // data that is no token
};

struct XToken {
  XTok type = XTok::End;
  uint32_t integer = 0;
  double number = 0;
  std::string text;
};

class XTokenizer {
 public:
  virtual ~XTokenizer() = default;
  // The next token; after End or Bad it keeps returning the same.
  virtual void Next(XToken& token) = 0;
  // Bytes not yet read: an upper bound on how many more values can follow.
  virtual size_t Remaining() const = 0;
};

// `body` is the data after the 16-byte file header; it must outlive the tokenizer.
std::unique_ptr<XTokenizer> MakeTextTokenizer(std::string_view body);
std::unique_ptr<XTokenizer> MakeBinaryTokenizer(std::string_view body, bool doubles);

}  // namespace platform::meshfile
