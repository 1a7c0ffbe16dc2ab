/*
 * Turns an RSS or Atom document into articles by driving a small state machine from the XML
 * reader's node stream. ReadFeed hands each start tag, end tag, text and CDATA node to FeedState,
 * which remembers the field the latest start tag selected, gathers its text, and on that field's
 * end tag stores it in the current article; an item or entry end tag appends the article. The file
 * and byte entry points only open the reader and record its result.
 */
#include "player/runtime/feeds/feed_reader.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "platform/core/blanks.h"
#include "platform/core/clock.h"
#include "platform/core/text.h"
#include "platform/xml/xml_reader.h"
#include "player/runtime/media/feed_date.h"
#include "player/runtime/feeds/html_to_text.h"

namespace player::runtime {

namespace {

enum class Field { None, Title, Description, Date, TimeToLive };

// Names are compared ASCII case-insensitively, so "pubDate" and "PUBDATE" both count.
bool Is(const std::u16string& name, std::u16string_view what) { return platform::AsciiEqualsNoCase(name, what); }
bool IsContent(const std::u16string& name) { return platform::AsciiStartsWithNoCase(name, u"content"); }

std::u16string Stripped(const std::u16string& markup) {
  std::u16string out;
  StripMarkupTags(markup.c_str(), out);
  return out;
}

// The buffer holds twice the markup's length; when the conversion fails, for instance because the
// text would not fit, the raw markup is kept. The size check keeps the doubled length within
// uint32_t.
std::u16string Converted(const std::u16string& html) {
  if (html.size() > 0x7FFFFFFF) return html;
  std::vector<char16_t> buffer(2 * html.size());
  if (buffer.empty() ||
      FAILED(HtmlToText(html.c_str(), buffer.data(), static_cast<uint32_t>(buffer.size())))) {
    return html;
  }
  return buffer.data();
}

class FeedState {
 public:
  explicit FeedState(FeedContent& content) : content_(content) {}

  void StartElement(const std::u16string& name) {
    // Text is gathered from the latest start tag only, so text before a nested element is dropped.
    text_.clear();
    cdata_.clear();
    if (Is(name, u"item") || Is(name, u"entry")) {
      article_ = FeedArticle();
      field_ = Field::None;
    } else if (Is(name, u"title")) {
      field_ = Field::Title;
    } else if (Is(name, u"description") || IsContent(name) || Is(name, u"summary")) {
      field_ = Field::Description;
    } else if (Is(name, u"pubdate") || Is(name, u"published") || Is(name, u"updated")) {
      field_ = Field::Date;
    } else if (Is(name, u"ttl")) {
      field_ = Field::TimeToLive;
    }
  }

  void Text(const std::u16string& value) { text_ += value; }
  void CData(const std::u16string& value) { cdata_ += value; }

  void EndElement(const std::u16string& name) {
    if (Is(name, u"item") || Is(name, u"entry")) {
      // An item with no title, description or date is dropped; the article is cleared not here but
      // at the next item's start tag.
      if (!article_.title.empty() || !article_.description.empty() || !article_.dateText.empty()) {
        content_.articles.push_back(article_);
      }
      return;
    }
    if (text_.empty() && cdata_.empty()) return;
    switch (field_) {
      case Field::Title:
        // The field stays set after its end tag, so this name check keeps an unrelated later
        // element from overwriting it.
        if (Is(name, u"title")) article_.title = cdata_.empty() ? text_ : Stripped(cdata_);
        break;
      case Field::Description:
        // A description always wins; summary or content only fill an empty one, so a description
        // beats a summary whichever comes first.
        if (Is(name, u"description") ||
            ((Is(name, u"summary") || IsContent(name)) && article_.description.empty())) {
          article_.description = cdata_.empty() ? Converted(text_) : Stripped(cdata_);
        }
        break;
      case Field::Date:
        // Likewise, updated only dates an article that has no pubdate or published date yet.
        if (Is(name, u"pubdate") || Is(name, u"published") || (Is(name, u"updated") && article_.dateText.empty())) {
          Date();
        }
        break;
      case Field::TimeToLive:
        if (Is(name, u"ttl")) TimeToLive();
        break;
      case Field::None:
        break;
    }
  }

 private:
  void Date() {
    article_.dateText = platform::Trim(text_);
    int64_t time = 0;
    // An unreadable date keeps its trimmed text and time 0; a readable one is replaced by its
    // local form.
    if (ParseFeedDate(article_.dateText.c_str(), &time)) {
      article_.time = time;
      const std::u16string shown = FormatFeedTime(time);
      if (!shown.empty()) article_.dateText = shown;
    }
  }

  void TimeToLive() {
    const std::u16string trimmed(platform::Trim(text_));
    int64_t minutes = platform::ParseLong(trimmed);
    // ParseLong gives 0 for text it cannot read, so only a literal "0" means zero; "abc" gives 60
    // minutes, -5 gives 0 and 20000 is cut to 10080.
    if (minutes == 0 && trimmed != u"0") minutes = FeedContent::kDefaultTimeToLive;
    content_.timeToLive = std::clamp<int64_t>(minutes, 0, FeedContent::kMaxTimeToLive);
  }

  FeedContent& content_;
  FeedArticle article_;
  Field field_ = Field::None;
  std::u16string text_;
  std::u16string cdata_;
};

}  // namespace

void ReadFeed(platform::xml::Reader& reader, FeedContent& content) {
  using platform::xml::NodeType;
  FeedState state(content);
  HRESULT hr;
  // Read gives S_OK per node; the first other result, S_FALSE at the end or an error, ends the
  // loop and becomes the feed's result.
  while ((hr = reader.Read()) == S_OK) {
    switch (reader.Type()) {
      case NodeType::Element:
        state.StartElement(reader.LocalName());
        break;
      case NodeType::EndElement:
        state.EndElement(reader.LocalName());
        break;
      case NodeType::Text:
        state.Text(reader.Value());
        break;
      case NodeType::CData:
        state.CData(reader.Value());
        break;
      default:
        break;
    }
  }
  content.result = hr;
}

FeedContent ReadFeedFile(const std::string& path) {
  FeedContent content;
  platform::xml::Reader reader;
  content.result = reader.OpenFile(path);
  if (SUCCEEDED(content.result)) ReadFeed(reader, content);
  return content;
}

FeedContent ReadFeedBytes(std::string_view bytes) {
  FeedContent content;
  platform::xml::Reader reader;
  content.result = reader.OpenMemory(bytes);
  if (SUCCEEDED(content.result)) ReadFeed(reader, content);
  return content;
}

void SortArticlesNewestFirst(std::vector<FeedArticle>& articles) {
  std::stable_sort(articles.begin(), articles.end(),
                   [](const FeedArticle& a, const FeedArticle& b) { return a.time > b.time; });
}

std::u16string FormatFeedTime(int64_t time) {
  std::tm tm{};
  // A time that cannot be converted gives the empty string, which Date treats as keeping the raw
  // date text.
  if (!platform::LocalTime64(time, tm)) return {};
  return platform::Utf8ToUtf16(platform::FormatTime("%#x, %X", tm, 128));
}

}  // namespace player::runtime
