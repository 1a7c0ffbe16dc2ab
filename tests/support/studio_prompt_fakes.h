// The studio's two prompt interfaces answered for tests of the running frame:
// the frame's own questions (StudioPrompts) and the editors' (UiPrompts). What
// they were asked, and how they answer, live in a log the test owns, since the
// frame that owns the prompts may be gone before the test looks.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "studio/document/ui_prompts.h"
#include "studio/shell/app/frame_prompts.h"

namespace test_support {

struct FramePromptLog {
  std::vector<std::string> errors;
  std::vector<std::string> infos;
  std::vector<std::string> messages;   // errors and notes alike, in the order shown
  std::vector<std::string> questions;  // yes/no questions
  int saveQuestions = 0;
  int calls = 0;  // every prompt: errors, notes, questions, open prompts

  studio::shell::StudioPrompts::SaveAnswer saveAnswer = studio::shell::StudioPrompts::SaveAnswer::Discard;
  std::deque<bool> yesAnswers;  // the next yes/no questions' answers
  bool yes = false;             // the answer once yesAnswers is used up
};

class FakeStudioPrompts : public studio::shell::StudioPrompts {
 public:
  explicit FakeStudioPrompts(FramePromptLog& log) : log_(log) {}
  void Error(const wxString& text) override {
    ++log_.calls;
    log_.errors.push_back(text.utf8_string());
    log_.messages.push_back(text.utf8_string());
  }
  void Info(const wxString& text) override {
    ++log_.calls;
    log_.infos.push_back(text.utf8_string());
    log_.messages.push_back(text.utf8_string());
  }
  SaveAnswer AskSave(const wxString&) override {
    ++log_.calls;
    ++log_.saveQuestions;
    return log_.saveAnswer;
  }
  bool AskYesNo(const wxString& text) override {
    ++log_.calls;
    log_.questions.push_back(text.utf8_string());
    if (log_.yesAnswers.empty()) return log_.yes;
    const bool answer = log_.yesAnswers.front();
    log_.yesAnswers.pop_front();
    return answer;
  }
  wxString AskOpenPath(const wxString&) override {
    ++log_.calls;
    return {};
  }

 private:
  FramePromptLog& log_;
};

struct EditorPromptLog {
  std::vector<std::u16string> asked;  // the questions' texts
  int calls = 0;  // questions and file, folder, colour and font prompts

  bool yes = false;  // the answer to yes/no questions
  studio::document::PromptAnswer okCancel = studio::document::PromptAnswer::Cancel;
  // Unset: a yes/no/cancel question is answered as a yes/no one.
  std::optional<studio::document::PromptAnswer> yesNoCancel;
};

// Every prompt for a file, folder, colour or font is cancelled.
class FakeUiPrompts : public studio::document::UiPrompts {
 public:
  explicit FakeUiPrompts(EditorPromptLog& log) : log_(log) {}
  studio::document::PromptAnswer Ask(const std::u16string& text, studio::document::PromptButtons buttons, studio::document::PromptIcon) override {
    ++log_.calls;
    log_.asked.push_back(text);
    const studio::document::PromptAnswer yesNo = log_.yes ? studio::document::PromptAnswer::Yes : studio::document::PromptAnswer::No;
    switch (buttons) {
      case studio::document::PromptButtons::Ok: return studio::document::PromptAnswer::Ok;
      case studio::document::PromptButtons::OkCancel: return log_.okCancel;
      case studio::document::PromptButtons::YesNo: return yesNo;
      case studio::document::PromptButtons::YesNoCancel: return log_.yesNoCancel.value_or(yesNo);
    }
    return studio::document::PromptAnswer::Cancel;
  }
  std::optional<std::string> PromptForFile(const studio::document::FilePromptRequest&) override {
    ++log_.calls;
    return std::nullopt;
  }
  std::optional<std::string> PromptForFolder(const std::string&) override {
    ++log_.calls;
    return std::nullopt;
  }
  std::optional<uint32_t> ChooseColour(uint32_t, bool) override {
    ++log_.calls;
    return std::nullopt;
  }
  std::optional<platform::LogFont> ChooseFont(const platform::LogFont&) override {
    ++log_.calls;
    return std::nullopt;
  }

 private:
  EditorPromptLog& log_;
};

}  // namespace test_support
