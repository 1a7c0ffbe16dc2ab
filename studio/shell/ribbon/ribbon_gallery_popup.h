// The captioned gallery popup: the gallery's own drop-down items on top, then
// each group's caption and its icons in rows.
#pragma once

#include <functional>

#include <wx/popupwin.h>

#include "studio/shell/ribbon/gallery_layout.h"
#include "studio/shell/ribbon/ribbon_definition.h"

namespace studio::shell::ribbon {

class RibbonGalleryPopup : public wxPopupTransientWindow {
 public:
  // onItem gets the picked item index; onCommand a drop-down item's command.
  RibbonGalleryPopup(wxWindow* parent, const RibbonGallery& gallery, const std::vector<RibbonElement>& menu,
                     std::function<void(int)> onItem, std::function<void(uint32_t)> onCommand);

  const GalleryLayout& layout() const { return layout_; }
  // Closes the popup as a pick or a click outside does; it is destroyed soon after.
  void CloseGallery() { DismissAndNotify(); }
  // Runs once the popup has closed, however it closed.
  void SetOnClosed(std::function<void()> onClosed) { onClosed_ = std::move(onClosed); }

 protected:
  // A popup is made for each opening and goes when it closes.
  void OnDismiss() override;

 private:
  class Canvas;
  GalleryLayout layout_;
  std::function<void()> onClosed_;
};

}  // namespace studio::shell::ribbon
