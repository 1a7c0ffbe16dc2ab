// What the studio's player, slot, package and movie commands need beyond the
// document: the options library, starting programs, and the prompts they show.
// The studio implements these over libmendrix and its dialogs; tests answer
// them from scripts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/hresult.h"
#include "studio/document/ui_prompts.h"

namespace studio::document {

class StudioServices {
 public:
  virtual ~StudioServices() = default;
  // The options library's entry points (DoOption, DoOptionN with code 1010 for hints).
  virtual int DoOption(int code) = 0;
  virtual void ShowHint(int hintId) = 0;
  // The preview document's path (UTF-8).
  virtual HRESULT GetPreviewFilePath(std::string& out) = 0;
  // Starts a program on its own; its failure when it cannot start.
  virtual HRESULT Spawn(const std::vector<std::string>& argv) = 0;
  // Shows a folder in the desktop's file manager.
  virtual HRESULT OpenFolder(const std::string& folder) = 0;
  // Makes the player the system's screen saver (the library's installation,
  // with its own messages), given the player program's path.
  virtual void InstallScreenSaver(const std::string& playerPath) = 0;
};

struct SlotChoice {
  int slot = 1;  // 1..3
  std::u16string title;
};

class JobPrompts {
 public:
  virtual ~JobPrompts() = default;
  // The save-file prompt with a filter of the string table ("Name|*.ext||"); a
  // UTF-8 path, or nothing when cancelled.
  virtual std::optional<std::string> PromptForSaveFile(const std::u16string& filter) = 0;
  // The slot dialog in save mode with the document's title; nothing when cancelled.
  virtual std::optional<SlotChoice> SelectScreenSaverSlot(const std::u16string& title) = 0;
  virtual PromptAnswer Ask(const std::u16string& text, PromptButtons buttons, bool warning) = 0;
  // An error or notice with an OK button.
  virtual void Show(const std::u16string& text) = 0;
  virtual void SetWaitCursor(bool) {}
};

}  // namespace studio::document
