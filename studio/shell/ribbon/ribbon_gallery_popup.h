// The captioned gallery popup: the gallery's own drop-down items on top, then
// each group's caption and its icons in rows.
#pragma once

#include <functional>
#include <memory>

#include <wx/popupwin.h>

#include "studio/shell/ribbon/gallery_layout.h"
#include "studio/shell/ribbon/ribbon_definition.h"

namespace studio::shell::ribbon {

class PopupCloser;

// It holds no grab on the pointer (PopupCloser closes it): a press outside it
// closes it and still does its own work.
class RibbonGalleryPopup : public wxPopupWindow {
 public:
  // onItem gets the picked item index; onCommand a drop-down item's command.
  RibbonGalleryPopup(wxWindow* parent, const RibbonGallery& gallery, const std::vector<RibbonElement>& menu,
                     std::function<void(int)> onItem, std::function<void(uint32_t)> onCommand);

  ~RibbonGalleryPopup() override;

  const GalleryLayout& layout() const { return layout_; }
  // Shows the popup, closed by a press outside it on owner's frame or by
  // Escape; presses on `from` (the bar that opened it) are left to the bar.
  void Popup(wxWindow* owner, wxWindow* from = nullptr);
  // Closes the popup as a pick, Escape or a press outside does; it is
  // unmapped at once and destroyed soon after. A popup is made for each opening.
  void CloseGallery();
  // Runs once the popup has closed, however it closed.
  void SetOnClosed(std::function<void()> onClosed) { onClosed_ = std::move(onClosed); }

 private:
  class Canvas;
  GalleryLayout layout_;
  std::function<void()> onClosed_;
  std::unique_ptr<PopupCloser> closer_;
  bool closed_ = false;
};

}  // namespace studio::shell::ribbon
