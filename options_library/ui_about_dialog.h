// The About box: the product's version line, or a caller's caption, text and
// link (the studio's upgrade notice), with the links in the text clickable.
#pragma once

#include <wx/dialog.h>

#include <string>
#include <vector>

namespace mendrix {

// Splits a text with anchors (<a href="...">text</a>) into lines of plain and link parts.
struct LinkSegment {
  std::u16string text;
  bool link = false;
};
std::vector<std::vector<LinkSegment>> SplitLinkText(const std::u16string& body);

class AboutDialog : public wxDialog {
 public:
  explicit AboutDialog(wxWindow* parent);
  // A null text keeps the default.
  void SetTexts(const char16_t* caption, const char16_t* body, const char16_t* link);
  // Builds the controls; ShowModal calls it once.
  void Prepare();
  int ShowModal() override;

 private:
  void OpenLink();

  std::u16string caption_;
  std::u16string body_;
  std::u16string link_;
  // The caller gave the link (the studio's upgrade notice): OK opens it.
  bool givenLink_ = false;
  bool prepared_ = false;
};

}  // namespace mendrix
