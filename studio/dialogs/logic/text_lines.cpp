/*
 * Converts line breaks between the CR LF form texts are stored in and the LF form of text
 * controls, using one shared scan for both directions. It also converts whole title/body/footer
 * triples for the editor and back, swapping the field marker prefix between its long and short
 * forms.
 */
#include "studio/dialogs/logic/text_lines.h"

#include "scene_model/text_fields.h"

using namespace scene_model;

namespace studio::dialogs {
namespace {

std::u16string WithBreaks(std::u16string_view text, std::u16string_view lineBreak) {
  std::u16string out;
  // The extra room covers breaks that grow from one unit to two when LF becomes CR LF.
  out.reserve(text.size() + text.size() / 8);
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r') {
      // A CR LF pair yields one break, not two: "a\r\nb\rc" becomes "a\nb\nc" with LF.
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out += lineBreak;
    } else if (c == u'\n') {
      out += lineBreak;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::u16string ToControlText(std::u16string_view stored) { return WithBreaks(stored, u"\n"); }

std::u16string FromControlText(std::u16string_view control) { return WithBreaks(control, u"\r\n"); }

TextLines LinesForEditing(const TextLines& stored) {
  TextLines out;
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = ToControlText(stored[i]);
    ReplaceFieldMarkerPrefix(out[i], kFieldMarkerPrefix, kShortFieldMarkerPrefix);
  }
  return out;
}

TextLines LinesForStoring(const TextLines& edited) {
  TextLines out;
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = FromControlText(edited[i]);
    ReplaceFieldMarkerPrefix(out[i], kShortFieldMarkerPrefix, kFieldMarkerPrefix);
  }
  return out;
}

}  // namespace studio::dialogs
