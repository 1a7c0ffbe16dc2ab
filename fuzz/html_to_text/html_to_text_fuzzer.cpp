// Any text (UTF-8 bytes) converts without running past its buffers; a success
// fits the capacity, a failure leaves the destination empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/text.h"
#include "player/runtime/feeds/html_to_text.h"

using namespace player::runtime;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  const std::u16string source =
      platform::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
  // The first byte picks a capacity: the feed reader's (twice the length) or a tight one.
  const size_t capacity = size > 0 && (data[0] & 1) ? source.size() / 2 + 1 : 2 * source.size() + 1;
  std::vector<char16_t> out(capacity, u'?');
  const HRESULT hr = HtmlToText(source.c_str(), out.data(), static_cast<uint32_t>(out.size()));
  if (FAILED(hr) && out[0] != 0) std::abort();
  if (SUCCEEDED(hr) && platform::Utf16Length(out.data()) >= capacity) std::abort();
  std::u16string stripped;
  if (!StripMarkupTags(source.c_str(), stripped) || stripped.size() > source.size()) std::abort();
  return 0;
}
