// Answers the dialogs' questions from a script and records what was asked.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "studio/dialogs/logic/dialog_prompts.h"
#include "studio/dialogs/logic/input_checks.h"

namespace dialog_logic {

class ScriptedPrompts : public Prompts {
 public:
  Answer Ask(const std::u16string& text, Buttons buttons, Icon) override {
    asked.push_back(text);
    if (!answers.empty()) {
      const Answer a = answers.front();
      answers.pop_front();
      return a;
    }
    return buttons == Buttons::Ok ? Answer::Ok : Answer::No;
  }
  std::deque<Answer> answers;
  std::vector<std::u16string> asked;
};

// Feeds and pictures judged by name: anything containing "bad" fails.
class NamedChecks : public InputChecks {
 public:
  HRESULT CheckFeed(const std::u16string& url) override { return Judge(url); }
  HRESULT CheckPicture(const std::u16string& path) override { return Judge(path); }

 private:
  static HRESULT Judge(const std::u16string& s) { return s.find(u"bad") == std::u16string::npos ? S_OK : E_FAIL; }
};

}  // namespace dialog_logic
