// A forward-only XML reader for documents from outside (news feeds). It loads
// no DTD, expands no entity beyond the five predefined ones and character
// references, opens no network or file resource named by the document, and
// refuses a document that has a DOCTYPE, so entity bombs and external entities
// never get as far as being read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/hresult.h"

namespace platform::xml {

// Error results as the feed code reports and logs them.
inline constexpr HRESULT MX_E_INPUTEND = MakeHr(0xC00CEE01u);
inline constexpr HRESULT MX_E_ENCODING = MakeHr(0xC00CEE02u);
inline constexpr HRESULT WC_E_SYNTAX = MakeHr(0xC00CEE2Du);
inline constexpr HRESULT WC_E_DTDPROHIBITED = MakeHr(0xC00CEE4Fu);

enum class NodeType { None, Element, EndElement, Text, CData, Whitespace, Other };

class Reader {
 public:
  Reader();
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) and the like when the file cannot be
  // opened. Both opens give HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND) where libxml2
  // is not installed (it is loaded on first use).
  HRESULT OpenFile(const std::string& path);
  // The bytes must outlive the reader.
  HRESULT OpenMemory(std::string_view bytes);

  // S_OK: positioned on the next node; S_FALSE: the document ended; a failure:
  // the document is malformed (or has a DOCTYPE), and every later call fails too.
  HRESULT Read();

  NodeType Type() const { return type_; }
  // The element's name without its prefix.
  std::u16string LocalName() const;
  // The text of a text, CDATA or white-space node.
  std::u16string Value() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
  NodeType type_ = NodeType::None;
};

}  // namespace platform::xml
