#include "studio/dialogs/logic/input_checks.h"

#include <string_view>
#include <vector>

#include "foundation/internet_client.h"
#include "foundation/paths.h"
#include "platform/core/text.h"
#include "platform/gfx/pictures/picture_loader.h"
#include "player/runtime/feeds/feed_reader.h"
#include "scene_model/value_names_records.h"

using namespace player::runtime;
using namespace scene_model;
using namespace studio::document;

namespace studio::dialogs {
namespace {

constexpr long kFeedConnectSeconds = 10;
constexpr long kFeedTotalSeconds = 30;

bool IsSchemeChar(char16_t c, bool first) {
  const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
  if (first) return letter;
  return letter || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}

// The scheme name of "name:..." at the start; empty when the text starts
// with none, or with "host:port".
std::u16string_view Scheme(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && IsSchemeChar(text[i], i == 0)) ++i;
  if (i == 0 || i >= text.size() || text[i] != u':') return {};
  if (i + 1 < text.size() && text[i + 1] >= u'0' && text[i + 1] <= u'9') return {};
  return text.substr(0, i);
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<std::u16string> NormalizeWebAddress(const std::u16string& typed) {
  if (typed.empty()) return typed;
  const std::u16string_view scheme = Scheme(typed);
  const bool web = (scheme.size() == 4 && StartsWithNoCase(scheme, u"http")) ||
                   (scheme.size() == 5 && StartsWithNoCase(scheme, u"https"));
  if (!scheme.empty() && !web) return std::nullopt;
  std::u16string out = nsTolvar::NormalizeUrl(typed);
  if (out.size() >= kMaxSourceTextLength) return std::nullopt;
  return out;
}

std::optional<std::u16string> AcceptWebAddress(const std::u16string& typed, UiPrompts& prompts) {
  std::optional<std::u16string> address = NormalizeWebAddress(typed);
  if (!address) ShowDialogMessage(prompts, DialogMessage::AddressNotWeb, typed);
  return address;
}

HRESULT StandardInputChecks::CheckFeed(const std::u16string& url) {
  nsTolvar::InternetClient client;
  // The user waits on this answer; a feed that takes longer counts as not answering.
  client.Limits().connectTimeoutSeconds = kFeedConnectSeconds;
  client.Limits().totalTimeoutSeconds = kFeedTotalSeconds;
  const HRESULT got = client.Download(url.c_str());
  if (FAILED(got)) return got;
  const FeedContent feed =
      ReadFeedBytes(std::string_view(reinterpret_cast<const char*>(client.Data()), client.Size()));
  // A feed with articles is usable even when its end is damaged; the player
  // shows what it read. Without any (an error page, a site's front page) the
  // address gives the player nothing to show.
  if (!feed.articles.empty()) return S_OK;
  return FAILED(feed.result) ? feed.result : HRESULT_FROM_WIN32(ERROR_NO_DATA);
}

HRESULT StandardInputChecks::CheckPicture(const std::u16string& path) {
  platform::gfx::PictureSource source(nullptr, 0);
  const HRESULT hr = platform::gfx::PictureSource::Open(path, &source);
  if (FAILED(hr)) return hr;
  platform::gfx::DecodedPicture picture;
  return platform::gfx::DecodePicture(source, &picture, platform::gfx::kLargestDecodedSide,
                                      platform::Utf16ToUtf8(path));
}

}  // namespace studio::dialogs
