/*
 * The ribbon's Movie tab keeps its movie output settings in a private Impl, backed by a store
 * built from the jobs' product info, and copies them into the ribbon's resolution, frame rate,
 * length, quality and smoothing controls. Execute sends each tab command either to a settings
 * choice or to MakeMovie. MakeMovie first applies whatever the length edit shows, then builds
 * fresh player and movie commands over the active document for that one run. Services and prompts
 * fall back to FrameJobs' own unless UseServices gave others. The constructor binds Enter in the
 * length edit and the destructor unbinds it, both reaching the edit through the ribbon.
 */
#include "studio/shell/app/frame_movie.h"

#include <fmt/printf.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "foundation/product_info.h"
#include "platform/core/text.h"
#include "studio/commands/command_ids.h"
#include "studio/dialogs/editors/movie_settings_dialog.h"
#include "studio/document/jobs/movie_making.h"
#include "studio/document/jobs/movie_output_settings.h"
#include "studio/shell/app/frame_jobs.h"
#include "studio/shell/ribbon/ribbon_builder.h"
#include "studio/shell/ribbon/ribbon_controls.h"
#include "studio/shell/ribbon/ribbon_edit_values.h"

using namespace studio::document;

namespace studio::shell {

namespace {

// Handles searches this list linearly; it names the same eight ids that Execute's switch takes.
constexpr uint32_t kHandled[] = {commands::kMovieCreate, commands::kMovieCreateTest, commands::kMovieResolution,
                                 commands::kMovieFrameRate,      commands::kMovieLength,             commands::kMovieQuality,
                                 commands::kMovieSmoothing,      commands::kMovieCustomizeList};
// Device-independent sizes, turned into pixels with FromDIP in ShowResolutions.
constexpr int kResolutionDropDownHeight = 550;
constexpr int kResolutionDropDownWidth = 340;

// The test movie is written on this thread; once its window is up the frame
// repaints where the file prompt was, with input held off, before the frames
// keep it busy.
class RepaintingProgress : public TestMovieProgress {
 public:
  // Holds the inner progress by reference, so the inner one must outlive the wrapper, as both do
  // within one block in MakeMovie.
  explicit RepaintingProgress(TestMovieProgress& inner) : inner_(inner) {}
  void Start(const std::u16string& title, const std::u16string& line1, const std::u16string& line2,
             uint32_t total) override {
    inner_.Start(title, line1, line2, total);
    // Once the inner window has started, pending events such as paints are handled a single time,
    // with input to all windows disabled meanwhile.
    wxSafeYield(nullptr, true);
  }
  bool Cancelled() override { return inner_.Cancelled(); }
  void Report(uint32_t done, uint32_t total) override { inner_.Report(done, total); }
  void Stop() override { inner_.Stop(); }

 private:
  TestMovieProgress& inner_;
};

}  // namespace

// The store is declared before the settings that are built over it, so it is constructed first;
// reordering these members would hand the settings an unbuilt store.
struct FrameMovie::Impl {
  Impl(wxWindow* p, ribbon::StudioRibbon& r, FrameJobs& j, std::function<StudioDocument*()> d)
      : parent(p), ribbon(r), jobs(j), document(std::move(d)), store(j.Info()), settings(store) {}

  // A non-null override set by UseServices wins; otherwise the frame's jobs answer.
  StudioServices& Services() { return services ? *services : jobs.Services(); }
  JobPrompts& Prompts() { return prompts ? *prompts : jobs.Prompts(); }

  void ShowResolutions() {
    ribbon::RibbonImageCombo* combo = ribbon.resolutionCombo();
    if (!combo) return;
    combo->ClearItems();
    // Each item carries its row index, so the selection Execute receives for kMovieResolution maps
    // back to a row of ResolutionRows.
    const auto& rows = settings.ResolutionRows();
    for (size_t i = 0; i < rows.size(); ++i)
      combo->AddItemWithImage(wxString::FromUTF8(rows[i]->label), rows[i]->group, static_cast<intptr_t>(i));
    // Without a selected row, none is set after ClearItems.
    if (settings.SelectedRow()) combo->SetSelection(static_cast<int>(*settings.SelectedRow()));
    combo->SetPopupMaxHeight(combo->FromDIP(kResolutionDropDownHeight));
    // The drop-down shows whole labels, wider than the box itself.
    combo->SetPopupMinWidth(combo->FromDIP(kResolutionDropDownWidth));
  }

  void ShowFrameRate() {
    if (auto* edit = dynamic_cast<wxTextCtrl*>(ribbon.FindControl(commands::kMovieFrameRate)))
      edit->ChangeValue(wxString::FromUTF8(settings.FrameRate()));
  }

  void ShowLength() {
    if (ribbon::RibbonTimeEdit* edit = ribbon.movieLength())
      edit->SetTime(static_cast<uint16_t>(settings.Length() / 60), static_cast<uint8_t>(settings.Length() % 60));
  }

  void ShowList(uint32_t id, const std::vector<MovieListItem>& items, size_t selected) {
    auto* combo = dynamic_cast<wxComboBox*>(ribbon.FindControl(id));
    if (!combo) return;
    combo->Clear();
    for (const MovieListItem& item : items) combo->Append(wxString::FromUTF8(item.text));
    // A selected index at or past the end leaves the box with no selection.
    if (selected < items.size()) combo->SetSelection(static_cast<int>(selected));
  }

  void ShowAll() {
    ShowResolutions();
    ShowFrameRate();
    ShowLength();
    ShowList(commands::kMovieQuality, settings.QualityItems(), settings.SelectedQuality());
    ShowList(commands::kMovieSmoothing, settings.SmoothingItems(), settings.SelectedSmoothing());
  }

  // Typed text that is no length is refused with a message; the length kept
  // before shows again.
  bool RefuseLength(const std::string& typed) {
    // Accepted text returns false, meaning not refused; the message quotes the typed text back.
    if (IsMovieLengthText(typed)) return false;
    Prompts().Show(platform::Utf8ToUtf16(fmt::sprintf(
        "\"%s\" is not a movie length.\nType minutes and seconds, such as 1:30, or a number of seconds.", typed)));
    ShowLength();
    return true;
  }

  // Enter in the length edit: refused text never reaches the edit's own
  // correction (which would make it one second).
  void OnLengthEnter(wxCommandEvent& event) {
    auto* edit = dynamic_cast<wxTextCtrl*>(event.GetEventObject());
    // A refused Enter is not skipped, so the edit's own Enter handling never runs; any other
    // source is passed on.
    if (edit && RefuseLength(edit->GetValue().utf8_string())) return;
    event.Skip();
  }

  bool ApplyLength(const std::string& typed) {
    if (RefuseLength(typed)) return false;
    // The length edit's own reading: 0 is one second, 60 seconds and more count as 60.
    ribbon::TimeEditValue value;
    // 0 reads as one second, and 60 seconds or more count as 60.
    value.ReadSeconds(typed);
    settings.SetLength(value.seconds());
    ShowLength();
    return true;
  }

  // What the length edit shows counts even when Enter was not pressed.
  bool ApplyShownLength() {
    ribbon::RibbonTimeEdit* edit = ribbon.movieLength();
    if (!edit || !edit->edit()) return true;
    const std::string shown = edit->edit()->GetValue().utf8_string();
    // Unchanged text is accepted without reparsing. A missing edit counts as accepted, and a
    // refusal returns false.
    return shown == settings.LengthText() || ApplyLength(shown);
  }

  std::optional<int> RunCustomizeDialog(int current) {
    studio::dialogs::CdlgMovieSettings dialog(parent);
    int format = current;
    // The dialog starts from the current format; Cancel yields nothing.
    if (!dialog.Run(format)) return std::nullopt;
    return format;
  }

  void MakeMovie(bool test) {
    StudioDocument* doc = document();
    // Without a document nothing happens, and a refused length stops before any movie is made.
    if (!doc || !ApplyShownLength()) return;
    PlayerCommands player(*doc, jobs.Info(), Services(), Prompts());
    MovieCommands movies(player, *doc, jobs.Info(), Services(), Prompts(), settings);
    if (!test) {
      movies.MakeMovie();
      return;
    }
    {
      ProgressDialogTestMovieProgress window;
      RepaintingProgress shown(window);
      movies.MakeTestMovie(shown);
    }
    // The progress window is gone: the frame is drawn again whole, so no
    // window under it (the property grid's labels) keeps a stale strip of
    // what it showed while the frames kept the thread busy.
    parent->Refresh();
  }

  wxWindow* parent;
  ribbon::StudioRibbon& ribbon;
  FrameJobs& jobs;
  std::function<StudioDocument*()> document;
  RegistryMovieSettingsStore store;
  MovieOutputSettings settings;
  StudioServices* services = nullptr;
  JobPrompts* prompts = nullptr;
};

FrameMovie::FrameMovie(wxWindow* parent, ribbon::StudioRibbon& ribbon, FrameJobs& jobs,
                       std::function<StudioDocument*()> document)
    : impl_(std::make_unique<Impl>(parent, ribbon, jobs, std::move(document))) {
  // The same handler, method and Impl pointer are passed to Unbind in the destructor, which
  // requires the ribbon's length edit to still exist then.
  if (wxTextCtrl* length = LengthEdit()) length->Bind(wxEVT_TEXT_ENTER, &Impl::OnLengthEnter, impl_.get());
}

FrameMovie::~FrameMovie() {
  // The frame lets go of its movie tab before its windows go.
  if (wxTextCtrl* length = LengthEdit()) length->Unbind(wxEVT_TEXT_ENTER, &Impl::OnLengthEnter, impl_.get());
}

wxTextCtrl* FrameMovie::LengthEdit() const {
  ribbon::RibbonTimeEdit* length = impl_->ribbon.movieLength();
  return length ? length->edit() : nullptr;
}

void FrameMovie::Init(const std::string& country) {
  impl_->settings.Init(country);
  impl_->ShowAll();
}

void FrameMovie::Init() { Init(UserCountry()); }

bool FrameMovie::Handles(uint32_t id) { return std::find(std::begin(kHandled), std::end(kHandled), id) != std::end(kHandled); }

bool FrameMovie::Execute(const ribbon::RibbonCommand& command) {
  MovieOutputSettings& settings = impl_->settings;
  // A negative selection means nothing was chosen; the row is used only when one was, so the cast
  // of -1 is never used.
  const bool chosen = command.selection >= 0;
  const auto row = static_cast<size_t>(command.selection);
  switch (command.id) {
    case commands::kMovieCreate:
      impl_->MakeMovie(false);
      return true;
    case commands::kMovieCreateTest:
      impl_->MakeMovie(true);
      return true;
    case commands::kMovieResolution:
      if (chosen) settings.ChooseResolution(row);
      // The rate shown follows the resolution row, so it is shown again even when nothing was
      // chosen.
      impl_->ShowFrameRate();
      return true;
    case commands::kMovieFrameRate:
      return true;  // shows the row's rate only
    case commands::kMovieLength:
      // The result is ignored: refused text has already shown its message and restored the kept
      // length.
      impl_->ApplyLength(command.text);
      return true;
    case commands::kMovieQuality:
      if (chosen) settings.ChooseQuality(row);
      return true;
    case commands::kMovieSmoothing:
      if (chosen) settings.ChooseSmoothing(row);
      return true;
    case commands::kMovieCustomizeList: {
      const int current = settings.VideoFormat();
      // A set chooseVideoFormat replaces the dialog.
      const std::optional<int> format =
          chooseVideoFormat ? chooseVideoFormat(current) : impl_->RunCustomizeDialog(current);
      if (!format) return true;
      settings.Customize(*format);
      // Customizing can change every list, so all the controls are refilled.
      impl_->ShowAll();
      return true;
    }
    default:
      return false;
  }
}

ribbon::RibbonCommandState FrameMovie::State(uint32_t id, bool hasDocument) const {
  switch (id) {
    case commands::kMovieCreate:
    case commands::kMovieCreateTest:
      // Both make commands need a document and a current settings row.
      return {hasDocument && impl_->settings.Current() != nullptr, std::nullopt};
    case commands::kMovieFrameRate:
      // The frame rate box only displays the resolution's rate and stays disabled.
      return {false, std::nullopt};
    default:
      return {};
  }
}

void FrameMovie::PlayerSettingsChanged() {
  // The settings are refilled, but only the smoothing list is shown again.
  impl_->settings.Fill(true);
  impl_->ShowList(commands::kMovieSmoothing, impl_->settings.SmoothingItems(), impl_->settings.SelectedSmoothing());
}

MovieOutputSettings& FrameMovie::Settings() { return impl_->settings; }

// Passing null for either one restores the fallback to the frame's jobs.
void FrameMovie::UseServices(StudioServices* services, JobPrompts* prompts) {
  impl_->services = services;
  impl_->prompts = prompts;
}

}  // namespace studio::shell
