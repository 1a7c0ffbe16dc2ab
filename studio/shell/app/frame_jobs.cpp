/*
 * Runs the preview, screen saver and publish commands on a document through PlayerCommands, backed
 * by wx-based services and prompts. Impl is built once with the frame and holds the product info,
 * Services, Prompts and the player hints. Each Execute builds a fresh PlayerCommands over the
 * given document that shares those objects. Prompts keeps references to the callbacks and info
 * stored in Impl, so Impl must outlive every use of it. Handles fixes the ids that the ribbon
 * owners send here before anything else sees them.
 */
#include "studio/shell/app/frame_jobs.h"

#include <gtk/gtk.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <array>

#include "foundation/product_info.h"
#include "foundation/settings_keys.h"
#include "foundation/ui/wx_text.h"
#include "options_library/mendrix.h"
#include "platform/core/process.h"
#include "platform/core/text.h"
#include "scene_model/screen_saver_slots.h"
#include "studio/commands/command_ids.h"
#include "studio/dialogs/effects/wx/slot_dialog.h"
#include "studio/document/jobs/player_commands.h"
#include "studio/document/jobs/studio_services.h"
#include "studio/shell/app/shell_dialogs.h"

using namespace scene_model;
using namespace studio::document;

using nsTolvar::ToWx;

namespace studio::shell {

namespace {

class Services : public StudioServices {
 public:
  explicit Services(wxWindow* owner) : owner_(owner) {}
  int DoOption(int code) override { return ::DoOption(code); }
  void ShowHint(int hintId) override { DoOptionN(1010, hintId); }
  HRESULT GetPreviewFilePath(std::string& out) override {
    // A zeroed fixed buffer; on failure the output string is cleared and the failing result is
    // still returned.
    std::array<char, 4096> path{};
    const HRESULT hr = GetPreviewDatFileName(path.data(), static_cast<int>(path.size()), nullptr);
    out = SUCCEEDED(hr) ? std::string(path.data()) : std::string();
    return hr;
  }
  HRESULT Spawn(const std::vector<std::string>& argv) override {
    // The player starts detached, with its environment taken from the owning window.
    return platform::SpawnDetached(argv, false, PlayerOwnerEnvironment(owner_));
  }
  HRESULT OpenFolder(const std::string& folder) override { return platform::OpenWithDesktop(folder); }
  // The set-up wizard's own action: it checks for XScreenSaver, selects the
  // player, opens the settings and tells the user about any failure itself.
  void InstallScreenSaver(const std::string& playerPath) override { ::SelectScreenSaver(playerPath.c_str()); }

 private:
  wxWindow* owner_;
};

class Prompts : public JobPrompts {
 public:
  Prompts(wxWindow* parent, std::function<void(const wxString&)>& error,
          std::function<int(const wxString&, bool)>& ask, std::function<UiPrompts&()>& dialogPrompts,
          const nsTolvar::ProductInfo& info)
      : parent_(parent), error_(error), ask_(ask), dialogPrompts_(dialogPrompts), info_(info) {}
  std::optional<std::string> PromptForSaveFile(const std::u16string& filter) override {
    std::string folder, name;
    // Only a result of 1 counts as a chosen file; anything else, such as a cancel, gives nullopt.
    if (PromptForFileName(parent_, folder, name, false, platform::Utf16ToUtf8(filter)) != 1) return std::nullopt;
    return folder + name;
  }
  std::optional<SlotChoice> SelectScreenSaverSlot(const std::u16string& title) override {
    // The slots the save writes into, with the titles of the documents in them.
    const std::optional<studio::dialogs::SlotSaveChoice> choice = studio::dialogs::ChooseSlotToSave(
        parent_, ScreenSaverSlotFolder(info_, SlotScope::User), title, dialogPrompts_());
    if (!choice) return std::nullopt;
    return SlotChoice{choice->slot, choice->title};
  }
  PromptAnswer Ask(const std::u16string& text, PromptButtons buttons, bool) override {
    const int answer = ask_(ToWx(text), buttons == PromptButtons::YesNoCancel);
    // The callback's int maps to the answer: above 0 is Yes, 0 is No, below 0 is Cancel. The bool
    // asks for a Cancel button only for YesNoCancel.
    return answer > 0 ? PromptAnswer::Yes : answer == 0 ? PromptAnswer::No : PromptAnswer::Cancel;
  }
  void Show(const std::u16string& text) override { error_(ToWx(text)); }
  void SetWaitCursor(bool on) override {
    // wx busy cursors nest, so each on must be matched by exactly one off.
    if (on) wxBeginBusyCursor();
    else wxEndBusyCursor();
  }

 private:
  wxWindow* parent_;
  std::function<void(const wxString&)>& error_;
  std::function<int(const wxString&, bool)>& ask_;
  std::function<UiPrompts&()>& dialogPrompts_;
  const nsTolvar::ProductInfo& info_;
};

}  // namespace

struct FrameJobs::Impl {
  Impl(wxWindow* parent, std::function<void(const wxString&)> e, std::function<int(const wxString&, bool)> a,
       std::function<UiPrompts&()> d)
      : error(std::move(e)), ask(std::move(a)), dialogPrompts(std::move(d)), services(parent),
        prompts(parent, error, ask, dialogPrompts, info) {
    nsTolvar::ProductInfo::Load(info, nsTolvar::settings_keys::kProduct);
  }
  std::function<void(const wxString&)> error;
  std::function<int(const wxString&, bool)> ask;
  std::function<UiPrompts&()> dialogPrompts;
  nsTolvar::ProductInfo info;
  studio::shell::Services services;
  studio::shell::Prompts prompts;
  PlayerHints hints;  // once per run, not once per command
};

FrameJobs::FrameJobs(wxWindow* parent, std::function<void(const wxString&)> error,
                     std::function<int(const wxString&, bool)> ask, std::function<UiPrompts&()> dialogPrompts)
    : impl_(std::make_unique<Impl>(parent, std::move(error), std::move(ask), std::move(dialogPrompts))) {}

FrameJobs::~FrameJobs() = default;

bool FrameJobs::Handles(uint32_t id) {
  // A fixed list of ids; any id not in it is left to the other handlers.
  for (uint32_t handled : {commands::kPreviewPlay, commands::kPreviewWindowed, commands::kPreviewScreenSaver,
                           commands::kScreenSaverActiveSlots, commands::kScreenSaverQuality, commands::kScreenSaverEco,
                           commands::kScreenSaverUse,
                           commands::kFileSaveAsScreenSaver, commands::kScreenSaverSave, commands::kPublishScreenSaver,
                           commands::kPublishExport}) {
    if (handled == id) return true;
  }
  return false;
}

bool FrameJobs::Execute(StudioDocument& document, uint32_t id, std::optional<std::string>& movedTo) {
  // Cleared first, so only a save into a slot reports a new path.
  movedTo.reset();
  PlayerCommands commands(document, impl_->info, impl_->services, impl_->prompts, &impl_->hints);
  // Save As Screen Saver moves the document into the slot's file.
  if (id == commands::kFileSaveAsScreenSaver || id == commands::kScreenSaverSave) {
    // The slot save counts as handled whatever its outcome; the caller learns where the document
    // went from movedTo.
    movedTo = commands.SaveToScreenSaverSlot(true).newDocumentPath;
    return true;
  }
  return commands.Execute(id);
}

StudioServices& FrameJobs::Services() { return impl_->services; }
JobPrompts& FrameJobs::Prompts() { return impl_->prompts; }
const nsTolvar::ProductInfo& FrameJobs::Info() const { return impl_->info; }

}  // namespace studio::shell
