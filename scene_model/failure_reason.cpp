/*
 * Turns a load or save HRESULT into one sentence for the user. It does a linear search of a fixed
 * table of codes and texts, and any code not in the table is printed in hexadecimal instead.
 */
#include "scene_model/failure_reason.h"

#include <fmt/format.h>

#include "platform/core/text.h"
#include "scene_model/format_constants.h"

namespace scene_model {

std::u16string FailureReason(HRESULT hr) {
  struct Reason {
    HRESULT hr;
    const char16_t* text;
  };
  // Several format codes share one sentence; if a code were listed twice, the first entry would
  // win because the search stops at the first match.
  static const Reason kReasons[] = {
      {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), u"The file does not exist."},
      {HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), u"The folder does not exist."},
      {E_ACCESSDENIED, u"Access is denied."},
      {HRESULT_FROM_WIN32(112), u"There is not enough space on the disk."},
      {HRESULT_FROM_WIN32(ERROR_INVALID_DATA), u"The file is damaged or is not a document."},
      {TYPE_E_TYPEMISMATCH, u"The file is not a document."},
      {HR_INTEGRITY_MISMATCH, u"The file is damaged: its contents do not match their check sums."},
      {TYPE_E_UNSUPFORMAT, u"The file is damaged or is not a document."},
      {TYPE_E_OUTOFBOUNDS, u"The file is damaged or is not a document."},
      {TYPE_E_SIZETOOBIG, u"The file is damaged or is not a document."},
      {TYPE_E_BUFFERTOOSMALL, u"The file is damaged or is not a document."},
      {E_HANDLE, u"The file could not be read or written."},
      {HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE), u"The file name is too long."},
      {E_INVALIDARG, u"The file name is not valid."},
      {E_OUTOFMEMORY, u"There is not enough memory."},
      {HR_NEWER_VERSION, u"The document was created using a newer version of this product."},
      {HR_CANNOT_EMBED, u"A file the document uses could not be embedded."},
  };
  for (const Reason& r : kReasons) {
    if (r.hr == hr) return r.text;
  }
  // Example: a code of 0x1234ABCD gives "Error 0x1234ABCD."; the cast to uint32_t prints a
  // negative HRESULT as eight hex digits instead of with a sign.
  return platform::Utf8ToUtf16(fmt::format("Error 0x{:08X}.", static_cast<uint32_t>(hr)));
}

}  // namespace scene_model
