#include "platform/xml/xml_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>

#include <cerrno>

#include "platform/core/shared_module.h"
#include "platform/core/text.h"

namespace platform::xml {
namespace {

// No DTD loading, attribute defaults, validation or entity substitution; no
// network; errors go to our handler, not to stderr.
constexpr int kOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// libxml2 is loaded when the first reader is made: only news feeds are read
// with it, and with it come ICU's libraries, which every start of the player
// would otherwise map and relocate. The name Debian's libxml2 package gives
// the library this layer is built against.
constexpr char kLibrary[] = "libxml2.so.2";

struct Library {
  decltype(&::xmlInitParser) initParser;
  decltype(&::xmlReaderForFd) readerForFd;
  decltype(&::xmlReaderForMemory) readerForMemory;
  decltype(&::xmlFreeTextReader) freeTextReader;
  decltype(&::xmlTextReaderSetStructuredErrorHandler) setStructuredErrorHandler;
  decltype(&::xmlTextReaderRead) read;
  decltype(&::xmlTextReaderNodeType) nodeType;
  decltype(&::xmlTextReaderConstLocalName) constLocalName;
  decltype(&::xmlTextReaderConstValue) constValue;
};

const Library* Load() {
  void* library = OpenSystemLibrary(kLibrary);
  static Library xml{};
  const bool found = FindFunction(library, "xmlInitParser", xml.initParser) &&
                     FindFunction(library, "xmlReaderForFd", xml.readerForFd) &&
                     FindFunction(library, "xmlReaderForMemory", xml.readerForMemory) &&
                     FindFunction(library, "xmlFreeTextReader", xml.freeTextReader) &&
                     FindFunction(library, "xmlTextReaderSetStructuredErrorHandler", xml.setStructuredErrorHandler) &&
                     FindFunction(library, "xmlTextReaderRead", xml.read) &&
                     FindFunction(library, "xmlTextReaderNodeType", xml.nodeType) &&
                     FindFunction(library, "xmlTextReaderConstLocalName", xml.constLocalName) &&
                     FindFunction(library, "xmlTextReaderConstValue", xml.constValue);
  if (!found) return nullptr;
  xml.initParser();
  return &xml;
}

// The library, loaded and initialised once (thread-safe); null where it is not
// installed or lacks a function.
const Library* Xml() {
  static const Library* const xml = Load();
  return xml;
}

HRESULT FromXmlError(int code) {
  switch (code) {
    case XML_ERR_DOCUMENT_EMPTY:
    case XML_ERR_DOCUMENT_END:
    case XML_ERR_TAG_NOT_FINISHED:
    case XML_ERR_LTSLASH_REQUIRED:
      return MX_E_INPUTEND;
    case XML_ERR_UNKNOWN_ENCODING:
    case XML_ERR_UNSUPPORTED_ENCODING:
    case XML_ERR_INVALID_ENCODING:
      return MX_E_ENCODING;
    default:
      return WC_E_SYNTAX;
  }
}

// True when the document's prolog (what comes before the root element) holds a
// DOCTYPE. Checked before parsing, so that no declaration of it is ever read.
// UTF-16 documents are looked at through their low bytes.
bool PrologHasDoctype(std::string_view head) {
  size_t step = 1, offset = 0;
  const auto b = [&](size_t i) { return i < head.size() ? static_cast<unsigned char>(head[i]) : 0x100u; };
  if (b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) {
    offset = 3;
  } else if ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == 0xFE && b(1) == 0xFF)) {
    step = 2;
    offset = b(0) == 0xFF ? 2 : 3;
  } else if (b(0) == '<' && b(1) == 0) {
    step = 2;
  } else if (b(0) == 0 && b(1) == '<') {
    step = 2;
    offset = 1;
  }
  std::string text;
  for (size_t i = offset; i < head.size(); i += step) text.push_back(head[i]);
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
    } else if (text.compare(i, 2, "<?") == 0) {
      const size_t end = text.find("?>", i + 2);
      if (end == std::string::npos) return false;
      i = end + 2;
    } else if (text.compare(i, 4, "<!--") == 0) {
      const size_t end = text.find("-->", i + 4);
      if (end == std::string::npos) return false;
      i = end + 3;
    } else {
      return text.compare(i, 9, "<!DOCTYPE") == 0;
    }
  }
  return false;
}

constexpr size_t kPrologScan = 64 * 1024;

std::u16string FromXmlText(const xmlChar* text) {
  return text ? Utf8ToUtf16(reinterpret_cast<const char*>(text)) : std::u16string();
}

}  // namespace

struct Reader::State {
  xmlTextReaderPtr reader = nullptr;
  int fd = -1;
  int firstError = 0;
  HRESULT failure = S_OK;

  ~State() {
    if (reader) Xml()->freeTextReader(reader);
    if (fd >= 0) ::close(fd);
  }
  static void OnError(void* self, xmlErrorPtr error) {
    auto* s = static_cast<State*>(self);
    if (error && error->level >= XML_ERR_ERROR && s->firstError == 0) s->firstError = error->code ? error->code : -1;
  }
  HRESULT Attach(xmlTextReaderPtr r) {
    if (!r) return E_OUTOFMEMORY;
    reader = r;
    Xml()->setStructuredErrorHandler(reader, &State::OnError, this);
    return S_OK;
  }
};

Reader::Reader() : state_(std::make_unique<State>()) {}
Reader::~Reader() = default;

HRESULT Reader::OpenFile(const std::string& path) {
  state_ = std::make_unique<State>();
  type_ = NodeType::None;
  const Library* xml = Xml();
  if (!xml) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
  // Opened here so the path is never read as a URI.
  state_->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (state_->fd < 0) return HrFromErrno(errno);
  std::string head(kPrologScan, '\0');
  const ssize_t n = ::pread(state_->fd, head.data(), head.size(), 0);
  if (n < 0) return HrFromErrno(errno);
  head.resize(static_cast<size_t>(n));
  if (PrologHasDoctype(head)) state_->failure = WC_E_DTDPROHIBITED;
  return state_->Attach(xml->readerForFd(state_->fd, nullptr, nullptr, kOptions));
}

HRESULT Reader::OpenMemory(std::string_view bytes) {
  state_ = std::make_unique<State>();
  type_ = NodeType::None;
  const Library* xml = Xml();
  if (!xml) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
  if (bytes.size() > 0x7FFFFFFF) return E_INVALIDARG;
  if (PrologHasDoctype(bytes.substr(0, kPrologScan))) state_->failure = WC_E_DTDPROHIBITED;
  return state_->Attach(
      xml->readerForMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, kOptions));
}

HRESULT Reader::Read() {
  State& s = *state_;
  if (!s.reader) return E_UNEXPECTED;
  if (FAILED(s.failure)) return s.failure;
  type_ = NodeType::None;
  const int r = Xml()->read(s.reader);
  if (r == 0) return S_FALSE;
  if (r < 0) {
    s.failure = FromXmlError(s.firstError);
    return s.failure;
  }
  switch (Xml()->nodeType(s.reader)) {
    case XML_READER_TYPE_ELEMENT: type_ = NodeType::Element; break;
    case XML_READER_TYPE_END_ELEMENT: type_ = NodeType::EndElement; break;
    case XML_READER_TYPE_TEXT: type_ = NodeType::Text; break;
    case XML_READER_TYPE_CDATA: type_ = NodeType::CData; break;
    case XML_READER_TYPE_WHITESPACE:
    case XML_READER_TYPE_SIGNIFICANT_WHITESPACE: type_ = NodeType::Whitespace; break;
    case XML_READER_TYPE_DOCUMENT_TYPE:  // one the prolog check could not see
      s.failure = WC_E_DTDPROHIBITED;
      return s.failure;
    case XML_READER_TYPE_ENTITY_REFERENCE:
      // Only a declared entity yields a reference node, and declarations need a DOCTYPE.
      s.failure = WC_E_SYNTAX;
      return s.failure;
    default: type_ = NodeType::Other; break;
  }
  return S_OK;
}

std::u16string Reader::LocalName() const {
  return state_->reader ? FromXmlText(Xml()->constLocalName(state_->reader)) : std::u16string();
}

std::u16string Reader::Value() const {
  return state_->reader ? FromXmlText(Xml()->constValue(state_->reader)) : std::u16string();
}

}  // namespace platform::xml
