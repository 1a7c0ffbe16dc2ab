#include "options_library/message_format.h"

#include "platform/core/resources.h"

namespace mendrix {

std::u16string FormatMessageText(std::u16string_view format, const std::vector<std::u16string>& inserts) {
  std::u16string out;
  for (size_t i = 0; i < format.size(); ++i) {
    const char16_t c = format[i];
    if (c != u'%' || i + 1 >= format.size()) {
      out += c;
      continue;
    }
    const char16_t next = format[i + 1];
    if (next >= u'1' && next <= u'9') {
      const size_t index = static_cast<size_t>(next - u'1');
      i += 1;
      // A printf type between exclamation marks: the inserts are already text.
      if (i + 1 < format.size() && format[i + 1] == u'!') {
        const size_t close = format.find(u'!', i + 2);
        if (close != std::u16string_view::npos) i = close;
      }
      if (index < inserts.size()) out += inserts[index];
    } else {
      out += next == u'%' ? u'%' : next;
      i += 1;
    }
  }
  return out;
}

std::u16string FormatString(uint32_t id, const std::vector<std::u16string>& inserts) {
  return FormatMessageText(platform::LoadString(id).value_or(u""), inserts);
}

}  // namespace mendrix
