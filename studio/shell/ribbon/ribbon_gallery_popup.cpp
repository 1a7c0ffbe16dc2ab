/*
 * Shows a ribbon gallery as a popup: any label rows and command buttons from the gallery's menu
 * come first, then a scrolling canvas of icons laid out by LayoutGallery. The canvas tracks the
 * hovered cell for its highlight and tooltip. On a click it closes the popup and passes the cell's
 * index to onItem. Popup shows the window and hands outside clicks to a PopupCloser. CloseGallery
 * runs only once: it calls onClosed_ and schedules the window's deletion.
 */
#include "studio/shell/ribbon/ribbon_gallery_popup.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include "foundation/ui/wx_text.h"
#include "scene_model/value_names.h"
#include "studio/shell/ribbon/ribbon_icons.h"
#include "studio/shell/ribbon/ribbon_command_ids.h"
#include "studio/shell/ribbon/ribbon_popup_closer.h"

using namespace scene_model;
using namespace studio::document;

using nsTolvar::ToWx;

namespace studio::shell::ribbon {
namespace {

// kCell, kShapeColumns and kCaption go to LayoutGallery; kCell is also the vertical scroll step,
// and kMaxHeight caps the canvas height in DIPs.
constexpr int kCell = 26;
constexpr int kCaption = 20;
constexpr int kShapeColumns = 12;
constexpr int kMaxHeight = 420;

// Uses the item's own label, otherwise the shape's name from ShapeToText, and no tip when that
// lookup fails.
wxString Tooltip(const GalleryItem& item) {
  if (!item.label.empty()) return wxString::FromUTF8(item.label);
  std::u16string name;
  if (!ShapeToText(item.code, name)) return wxEmptyString;
  return ToWx(name);
}

}  // namespace

// The icons scroll when the gallery is taller than a comfortable popup.
class RibbonGalleryPopup::Canvas : public wxScrolled<wxWindow> {
 public:
  // The canvas shows at most kMaxHeight of the layout, and adds the scrollbar's width only when it
  // must scroll; for example, a 600-high layout at 100% shows 420 and widens by the scrollbar.
  Canvas(RibbonGalleryPopup* popup, const RibbonGallery& gallery, std::function<void(int)> onItem)
      : wxScrolled<wxWindow>(popup, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL),
        popup_(popup),
        onItem_(std::move(onItem)) {
    // Paint-only backgrounds are required by wxAutoBufferedPaintDC and avoid flicker from erasing.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    const GalleryLayout& layout = popup->layout_;
    SetVirtualSize(layout.width, layout.height);
    SetScrollRate(0, kCell);
    const int visible = std::min(layout.height, FromDIP(kMaxHeight));
    const int scrollbar = visible < layout.height ? wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this) : 0;
    SetMinSize(wxSize(layout.width + scrollbar, visible));
    for (const GalleryGroup& group : gallery.groups) {
      for (const GalleryItem& item : group.items) {
        // Icons and tips are stored in group and item order, the order the paint loop and tooltips
        // index them by. The position gallery always draws 20-pixel position icons and ignores
        // imageSize.
        icons_.push_back(gallery.command == commands::kObjectPosition ? MakePositionIcon(static_cast<int>(item.code), 20)
                                                                 : MakeShapeIcon(item.code, gallery.imageSize));
        tips_.push_back(Tooltip(item));
      }
    }
    Bind(wxEVT_PAINT, &Canvas::OnPaint, this);
    Bind(wxEVT_MOTION, &Canvas::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent&) { SetHot(-1); });
    Bind(wxEVT_LEFT_UP, &Canvas::OnClick, this);
  }

 private:
  void SetHot(int index) {
    // Staying in the same cell does not reset the tooltip or repaint.
    if (index == hot_) return;
    hot_ = index;
    SetToolTip(index >= 0 ? tips_[index] : wxString());
    Refresh();
  }

  int HitTest(const wxMouseEvent& event) const {
    // Converts to virtual coordinates, so hits match the layout after scrolling.
    const wxPoint at = CalcUnscrolledPosition(event.GetPosition());
    return popup_->layout_.HitTest(at.x, at.y);
  }

  void OnMotion(wxMouseEvent& event) { SetHot(HitTest(event)); }

  void OnClick(wxMouseEvent& event) {
    const int index = HitTest(event);
    if (index < 0) return;
    // Closes first, so the popup is hidden before the handler runs. Deletion is only scheduled, so
    // onItem_ still exists for the call.
    popup_->CloseGallery();
    onItem_(index);
  }

  void OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    // Shifts drawing by the scroll position, so the layout's virtual rectangles land in place.
    DoPrepareDC(dc);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.Clear();
    const GalleryLayout& layout = popup_->layout_;
    dc.SetFont(GetFont().Bold());
    for (const GalleryLayout::Caption& caption : layout.captions) {
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
      dc.DrawRectangle(caption.rect.x, caption.rect.y, caption.rect.width, caption.rect.height);
      dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
      dc.DrawText(wxString::FromUTF8(caption.text), caption.rect.x + 6,
                  caption.rect.y + (caption.rect.height - dc.GetCharHeight()) / 2);
    }
    // Bounded by both lists, so a layout with more cells than icons draws nothing past the last
    // icon.
    for (size_t i = 0; i < layout.items.size() && i < icons_.size(); ++i) {
      const SwatchRect& r = layout.items[i];
      if (static_cast<int>(i) == hot_) {
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT).ChangeLightness(170)));
        dc.DrawRectangle(r.x + 1, r.y + 1, r.width - 2, r.height - 2);
      }
      const wxBitmap& icon = icons_[i];
      // Centres the icon in its cell; for example, a 20-pixel icon in a 26-pixel cell sits 3
      // pixels in.
      dc.DrawBitmap(icon, r.x + (r.width - icon.GetWidth()) / 2, r.y + (r.height - icon.GetHeight()) / 2, true);
    }
  }

  RibbonGalleryPopup* popup_;
  std::function<void(int)> onItem_;
  std::vector<wxBitmap> icons_;
  std::vector<wxString> tips_;
  int hot_ = -1;
};

RibbonGalleryPopup::~RibbonGalleryPopup() = default;

void RibbonGalleryPopup::Popup(wxWindow* owner, wxWindow* from) {
  Show();
  // The weak reference makes a late call from the closer do nothing once the popup is gone.
  closer_ = std::make_unique<PopupCloser>(this, owner, [popup = wxWeakRef<RibbonGalleryPopup>(this)] {
    if (popup) popup->CloseGallery();
  });
  // The control that opened the gallery is passed to Ignore.
  closer_->Ignore(from);
}

void RibbonGalleryPopup::CloseGallery() {
  // Outside clicks, item clicks and menu buttons can all close the popup; only the first call
  // acts.
  if (closed_) return;
  closed_ = true;
  closer_.reset();
  Hide();
  if (onClosed_) onClosed_();
  // Deleted at idle time rather than now, because this is often called from the popup's own event
  // handlers.
  if (wxTheApp) wxTheApp->ScheduleForDestruction(this);
}

RibbonGalleryPopup::RibbonGalleryPopup(wxWindow* parent, const RibbonGallery& gallery,
                                       const std::vector<RibbonElement>& menu, std::function<void(int)> onItem,
                                       std::function<void(uint32_t)> onCommand)
    : wxPopupWindow(parent, wxBORDER_SIMPLE),
      layout_(LayoutGallery(gallery, kShapeColumns, kCell, kCaption)) {
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  // Label elements become bold captions and elements with a command become flat buttons; other
  // elements are skipped.
  for (const RibbonElement& element : menu) {
    if (element.kind == ElementKind::Label) {
      auto* text = new wxStaticText(this, wxID_ANY, wxString::FromUTF8(element.label));
      text->SetFont(text->GetFont().Bold());
      sizer->Add(text, 0, wxALL, 4);
    } else if (element.command != 0) {
      auto* button = new wxButton(this, wxID_ANY, wxString::FromUTF8(element.label),
                                  wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT | wxBU_LEFT | wxBORDER_NONE);
      const uint32_t command = element.command;
      // onCommand is copied into each handler, and the popup is closed before the command runs.
      button->Bind(wxEVT_BUTTON, [this, command, onCommand](wxCommandEvent&) {
        CloseGallery();
        onCommand(command);
      });
      sizer->Add(button, 0, wxEXPAND | wxLEFT | wxRIGHT, 2);
    }
  }
  sizer->Add(new Canvas(this, gallery, std::move(onItem)), 0, wxALL, 1);
  // The popup takes the size of the menu rows plus the canvas.
  SetSizerAndFit(sizer);
}

}  // namespace studio::shell::ribbon
