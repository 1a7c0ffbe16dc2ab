/*
 * Sets up the picture quality dialog: two 0–10 sliders, two edge-smoothing lists, and a message
 * that depends on both lists. The smoothing choices built at construction map list positions to
 * stored values, so Store depends on them staying as built. Reset only moves the controls to
 * defaults; nothing is written until Store. Store reads the sliders back through ClampLevel and
 * turns each list's selection into the value to write.
 */
#include "options_library/ui_quality_dialog.h"

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include <algorithm>
#include <vector>

#include "options_library/library_state.h"
#include "options_library/ui_app.h"
#include "options_library/ui_dialog_kit.h"

namespace mendrix {

QualityDialog::QualityDialog(wxWindow* parent) {
  LoadLayout(this, parent, "IDD_QUALITY");
  for (const char* name : {"ID_RESOLUTION_GROUP", "ID_MULTIPLIER_GROUP", "ID_SMOOTHING_GROUP"}) SetBoxBold(this, name);
  resolution_ = Control<wxSlider>(this, "ID_RESOLUTION");
  multiplier_ = Control<wxSlider>(this, "ID_MULTIPLIER");
  fullScreenList_ = Control<wxChoice>(this, "ID_SMOOTHING_FS");
  windowedList_ = Control<wxChoice>(this, "ID_SMOOTHING_W");
  for (wxSlider* slider : {resolution_, multiplier_}) {
    // One step per level, and a page step of one, so PageUp and PageDown also move a single level.
    slider->SetRange(0, 10);
    slider->SetTickFreq(1);
    slider->SetPageSize(1);
  }
  // The end labels of both sliders take the widest one's width, so the two
  // sliders have one length and one position.
  std::vector<wxWindow*> ends;
  for (wxSlider* slider : {resolution_, multiplier_}) {
    // The end labels are every other window in the slider's own sizer row.
    if (wxSizer* row = slider->GetContainingSizer()) {
      for (wxSizerItem* item : row->GetChildren()) {
        if (item->GetWindow() && item->GetWindow() != slider) ends.push_back(item->GetWindow());
      }
    }
  }
  int widest = 0;
  for (wxWindow* end : ends) widest = std::max(widest, end->GetBestSize().GetWidth());
  // For example, end labels 40 and 55 pixels wide both become 55 wide, so both sliders start and
  // end at the same x.
  for (wxWindow* end : ends) end->SetMinSize(wxSize(widest, -1));
  // The values read here are kept because Store passes their sample counts back when the smoothing
  // is written.
  values_ = ReadQualityValues(State().info);
  fullScreen_ = SmoothingChoicesFor(values_.maskFullScreen, values_.samplesFullScreen);
  windowed_ = SmoothingChoicesFor(values_.maskWindowed, values_.samplesWindowed);
  const auto fill = [](wxChoice* list, const SmoothingChoices& choices) {
    list->Clear();
    for (const ComboEntry& e : choices.entries) list->Append(ToWx(e.text));
    list->SetSelection(choices.selected);
  };
  fill(fullScreenList_, fullScreen_);
  fill(windowedList_, windowed_);
  Control<wxStaticText>(this, "ID_SMOOTHING_MESSAGE")->SetLabel(ToWx(SmoothingMessage(fullScreen_, windowed_)));
  // The stored level goes through ClampLevel before it becomes the slider position.
  resolution_->SetValue(static_cast<int>(ClampLevel(values_.resolution)));
  multiplier_->SetValue(static_cast<int>(ClampLevel(values_.multiplier)));
  FindWindow("ID_RESET")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ResetDefaults(); });
  BindHelp(this, 10011);
  // Size hints are taken after the end labels are widened, so the window's minimum size includes
  // them.
  GetSizer()->SetSizeHints(this);
  Layout();
  Centre();
}

void QualityDialog::ResetDefaults() {
  resolution_->SetValue(5);
  multiplier_->SetValue(5);
  fullScreenList_->SetSelection(DefaultSmoothingSelection(fullScreen_));
  windowedList_->SetSelection(DefaultSmoothingSelection(windowed_));
}

void QualityDialog::Store() {
  WriteQualityValues(State().info, ClampLevel(resolution_->GetValue()), ClampLevel(multiplier_->GetValue()),
                     SmoothingToStore(fullScreen_, fullScreenList_->GetSelection(), values_.samplesFullScreen),
                     SmoothingToStore(windowed_, windowedList_->GetSelection(), values_.samplesWindowed));
}

}  // namespace mendrix
