#include "options_library/ui_about_dialog.h"

#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "options_library/launch.h"
#include "options_library/message_format.h"
#include "options_library/ui_app.h"
#include "options_library/ui_dialog_kit.h"
#include "options_library/ui_header_band.h"
#include "platform/core/version.h"

namespace mendrix {

std::vector<std::vector<LinkSegment>> SplitLinkText(const std::u16string& body) {
  std::vector<std::vector<LinkSegment>> lines(1);
  size_t i = 0;
  const auto addText = [&](std::u16string_view text, bool link) {
    size_t start = 0;
    for (size_t k = 0; k <= text.size(); ++k) {
      if (k == text.size() || text[k] == u'\n') {
        if (k > start) lines.back().push_back({std::u16string(text.substr(start, k - start)), link});
        if (k < text.size()) lines.emplace_back();
        start = k + 1;
      }
    }
  };
  while (i < body.size()) {
    const size_t open = body.find(u"<a", i);
    const size_t openEnd = open == std::u16string::npos ? open : body.find(u'>', open);
    const size_t close = openEnd == std::u16string::npos ? openEnd : body.find(u"</a>", openEnd);
    if (close == std::u16string::npos) {
      addText(std::u16string_view(body).substr(i), false);
      break;
    }
    addText(std::u16string_view(body).substr(i, open - i), false);
    addText(std::u16string_view(body).substr(openEnd + 1, close - openEnd - 1), true);
    i = close + 4;
  }
  return lines;
}

AboutDialog::AboutDialog(wxWindow* parent) : link_(kMakerWebAddress) { LoadLayout(this, parent, "IDD_ABOUT"); }

void AboutDialog::SetTexts(const char16_t* caption, const char16_t* body, const char16_t* link) {
  if (caption) caption_ = caption;
  if (body) body_ = body;
  if (link) {
    link_ = link;
    givenLink_ = !link_.empty();
  }
}

void AboutDialog::OpenLink() {
  // A given link comes from the network: it must name a web page itself.
  if (givenLink_) OpenWebLink(link_);
  else OpenUrl(link_.c_str());
}

void AboutDialog::Prepare() {
  if (prepared_) return;
  prepared_ = true;
  std::u16string body = body_;
  if (body.empty()) {
    body = FormatString(41100, {platform::kProductVersionText, u"Copyright (C) Vexmora. All rights reserved."});
  }
  if (!caption_.empty()) SetTitle(ToWx(caption_));
  auto* message = Control<wxPanel>(this, "ID_MESSAGE");
  // The layout gives the text's width; long lines wrap to it and the panel grows downwards.
  const wxSize least = message->GetMinSize();
  const int width = least.GetWidth();
  auto* column = new wxBoxSizer(wxVERTICAL);
  for (const std::vector<LinkSegment>& line : SplitLinkText(body)) {
    std::vector<wxWindow*> parts;
    int lineWidth = 0;
    for (const LinkSegment& segment : line) {
      wxWindow* part = nullptr;
      if (segment.link) {
        auto* link = new wxHyperlinkCtrl(message, wxID_ANY, ToWx(segment.text), ToWx(link_), wxDefaultPosition,
                                         wxDefaultSize, wxHL_DEFAULT_STYLE, "ID_LINK");
        // Every anchor opens the dialog's link address, also when the text names another.
        link->Bind(wxEVT_HYPERLINK, [this](wxHyperlinkEvent&) { OpenLink(); });
        part = link;
      } else {
        auto* plain = new wxStaticText(message, wxID_ANY, wxString());
        plain->SetLabelText(ToWx(segment.text));
        plain->Wrap(width);
        part = plain;
      }
      parts.push_back(part);
      lineWidth += part->GetBestSize().GetWidth();
    }
    // A line too wide for the panel puts its parts below each other.
    auto* row = new wxBoxSizer(lineWidth > width ? wxVERTICAL : wxHORIZONTAL);
    if (parts.empty()) AddBlankLine(row, message);
    for (wxWindow* part : parts) row->Add(part, 0, row->GetOrientation() == wxHORIZONTAL ? wxALIGN_CENTER_VERTICAL : 0);
    column->Add(row, 0);
  }
  message->SetSizer(column);
  // A single word wider than the text (a long address) widens the dialog instead of being cut.
  const wxSize needed = column->CalcMin();
  message->SetMinSize(wxSize(std::max(width, needed.GetWidth()), std::max(least.GetHeight(), needed.GetHeight())));
  if (givenLink_) {
    // The notice's text asks for OK to reach the page; Close leaves without it.
    auto* ok = dynamic_cast<wxButton*>(FindWindow(wxID_OK));
    auto* close = dynamic_cast<wxButton*>(FindWindow(wxID_CANCEL));
    if (!ok || !close) ThrowHr(E_FAIL);
    ok->SetLabel("OK");
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
      OpenLink();
      EndModal(wxID_OK);
    });
    close->Show();
  }
  HeaderBand::Attach(this, true);
  EscapeCancels(this);
  Layout();
  GetSizer()->SetSizeHints(this);
  Centre();
}

int AboutDialog::ShowModal() {
  Prepare();
  return wxDialog::ShowModal();
}

}  // namespace mendrix
