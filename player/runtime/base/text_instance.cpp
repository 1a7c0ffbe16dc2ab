#include "player/runtime/base/text_instance.h"

#include <algorithm>

#include "platform/core/clock.h"
#include "platform/core/text.h"
#include "player/runtime/base/frame_clock.h"

namespace player::runtime {

using namespace scene_model;

namespace {

// wcsftime into a buffer of 128 characters: a longer result gives an empty text.
constexpr size_t kClockUnits = 128;

// The other runtime's "C" locale writes "%c" as "%m/%d/%y %H:%M:%S" and "%x" as
// "%m/%d/%y", where glibc writes names of days and months; documents expect the
// former. ("%#c" and "%#x", the long forms, are left to FormatTime.)
std::string MapClockFormat(const std::u16string& format) {
  std::string out;
  const std::string utf8 = platform::Utf16ToUtf8(format);
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] != '%' || i + 1 >= utf8.size()) {
      out += utf8[i];
      continue;
    }
    const char c = utf8[++i];
    if (c == 'c') {
      out += "%m/%d/%y %H:%M:%S";
    } else if (c == 'x') {
      out += "%m/%d/%y";
    } else {
      out += '%';
      out += c;
    }
  }
  return out;
}

void FormatClock(TextSegment& segment, const std::tm& local) {
  const std::string formatted = platform::FormatTime(MapClockFormat(segment.text), local, 4 * kClockUnits);
  segment.value = platform::Utf8ToUtf16(formatted);
  if (segment.value.size() >= kClockUnits) segment.value.clear();
}

// True when the span format has no unknown conversion.
bool IsValidSpanFormat(std::u16string_view format) {
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != u'%') continue;
    if (++i >= format.size()) return false;
    const bool hash = format[i] == u'#';
    if (hash && ++i >= format.size()) return false;
    const char16_t c = format[i];
    if (c == u'H' || c == u'M' || c == u'S') continue;
    if (!hash && (c == u'D' || c == u'%')) continue;
    return false;
  }
  return true;
}

}  // namespace

const char16_t* CdxTextInstance::BuildLineText(const std::u16string& line, TextSegmentList& list,
                                                std::u16string& display) {
  if (text.FieldFlags() == 0) return line.c_str();
  display.clear();
  const FrameClock& clock = TheFrameClock();
  for (TextSegment& s : list) {
    const uint32_t low = s.kind & 0xFFFFu;
    if (low == kSegmentLiteral) {
      display += (s.kind >> 24) == 0x01 ? s.value : s.text;
    } else if (low == kSegmentClock) {
      if (s.lastFormatTime != clock.now) {
        s.lastFormatTime = clock.now;
        FormatClock(s, clock.localTime);
      }
      display += s.value;
    } else if (low == kSegmentCountdown) {
      // A bad format ends the line here, every frame alike.
      if (!IsValidSpanFormat(s.text)) {
        s.lastFormatTime = clock.now;
        break;
      }
      if (s.lastFormatTime != clock.now) {
        s.lastFormatTime = clock.now;
        s.value.clear();
        const int64_t d = s.targetTime - clock.now;
        if (d >= 0) {
          FormatTimeSpan(s.text, d, s.value);
        } else {
          s.value.push_back(u'-');
          FormatTimeSpan(s.text, clock.now - s.targetTime, s.value);
        }
      }
      display += s.value;
    }
  }
  return display.c_str();
}

void CdxTextInstance::UpdateBlockSize() {
  blockHeight = titleHeight + bodyHeight + footerHeight;
  blockWidth = std::max({titleWidth, bodyWidth, footerWidth});
}

std::vector<std::unique_ptr<CdxTextInstance>>& TextInstances() {
  static std::vector<std::unique_ptr<CdxTextInstance>> list;
  return list;
}

HRESULT CreateTextInstance(CdxTextInstance** out, const CdxDataText* text) {
  if (out) *out = nullptr;
  if (!out || !text) return E_POINTER;
  return HrGuard([&] {
    auto instance = std::make_unique<CdxTextInstance>();
    instance->text = *text;
    for (size_t i = 0; i < 3; ++i) {
      const std::u16string& line = i == 0 ? instance->text.Title() : i == 1 ? instance->text.Body()
                                                                            : instance->text.Footer();
      instance->text.BuildSegments(line, instance->segments[i]);
    }
    TextInstances().push_back(std::move(instance));
    *out = TextInstances().back().get();
  }, E_UNEXPECTED);
}

void ReleaseAllTextInstances() { TextInstances().clear(); }

}  // namespace player::runtime
