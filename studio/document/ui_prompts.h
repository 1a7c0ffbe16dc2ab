// Every modal prompt of the studio goes through one interface: message boxes and
// questions, file and folder prompts, the colour and font choosers. The wx
// implementation lives with the dialog kit; ScriptedUiPrompts answers from a
// script and records what was asked, for tests without a display.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/logfont.h"

namespace studio::document {

enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class PromptIcon { None, Information, Question, Warning, Error };
enum class PromptAnswer { Ok, Cancel, Yes, No };

// A file filter in the studio's resource form "Name|*.a;*.b|Other|*.c||".
struct FilePromptRequest {
  bool open = true;
  std::u16string filter;
  std::u16string defaultExtension;
  std::string startPath;  // UTF-8; empty: the current folder
};

class UiPrompts {
 public:
  virtual ~UiPrompts() = default;
  virtual PromptAnswer Ask(const std::u16string& text, PromptButtons buttons, PromptIcon icon) = 0;
  // UTF-8 paths, nothing when cancelled.
  virtual std::optional<std::string> PromptForFile(const FilePromptRequest& request) = 0;
  // Several files at once; a single-file prompt by default. Empty when cancelled.
  virtual std::vector<std::string> PromptForFiles(const FilePromptRequest& request) {
    std::optional<std::string> one = PromptForFile(request);
    return one ? std::vector<std::string>{std::move(*one)} : std::vector<std::string>{};
  }
  virtual std::optional<std::string> PromptForFolder(const std::string& start) = 0;
  // Colours in Windows byte order (0x00BBGGRR); `fullOpen` shows the custom part.
  virtual std::optional<uint32_t> ChooseColour(uint32_t colorref, bool fullOpen) = 0;
  // Scalable screen fonts only.
  virtual std::optional<platform::LogFont> ChooseFont(const platform::LogFont& start) = 0;
};

class ScriptedUiPrompts : public UiPrompts {
 public:
  PromptAnswer Ask(const std::u16string& text, PromptButtons buttons, PromptIcon icon) override {
    asked.push_back(text);
    icons.push_back(icon);
    if (!answers.empty()) {
      const PromptAnswer a = answers.front();
      answers.pop_front();
      return a;
    }
    return buttons == PromptButtons::YesNo || buttons == PromptButtons::YesNoCancel ? PromptAnswer::No
                                                                                  : PromptAnswer::Ok;
  }
  std::optional<std::string> PromptForFile(const FilePromptRequest& request) override {
    fileRequests.push_back(request);
    return Next(files);
  }
  std::optional<std::string> PromptForFolder(const std::string&) override { return Next(folders); }
  std::optional<uint32_t> ChooseColour(uint32_t, bool) override { return Next(colours); }
  std::optional<platform::LogFont> ChooseFont(const platform::LogFont& start) override {
    fontStarts.push_back(start);
    return Next(fonts);
  }

  std::deque<PromptAnswer> answers;
  std::deque<std::optional<std::string>> files;
  std::deque<std::optional<std::string>> folders;
  std::deque<std::optional<uint32_t>> colours;
  std::deque<std::optional<platform::LogFont>> fonts;
  std::vector<std::u16string> asked;
  std::vector<PromptIcon> icons;
  std::vector<FilePromptRequest> fileRequests;
  std::vector<platform::LogFont> fontStarts;

 private:
  template <typename T>
  static std::optional<T> Next(std::deque<std::optional<T>>& q) {
    if (q.empty()) return std::nullopt;
    std::optional<T> v = std::move(q.front());
    q.pop_front();
    return v;
  }
};

}  // namespace studio::document
