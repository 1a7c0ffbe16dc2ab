// What the dialogs' logic asks of the user: one message box call, and the
// studio's message texts by string id. The wx windows pass their prompt object
// in through a small adapter; tests pass a scripted one.
#pragma once

#include <cstdint>
#include <string>

namespace dialog_logic {

enum class Buttons { Ok, YesNo, YesNoCancel };
enum class Icon { Information, Question, Warning };
enum class Answer { Ok, Yes, No, Cancel };

class Prompts {
 public:
  virtual ~Prompts() = default;
  virtual Answer Ask(const std::u16string& text, Buttons buttons, Icon icon) = 0;
};

// The studio's message strings the dialogs show.
enum class Message : uint32_t {
  DeleteAlbum = 3000,
  AlbumNameMissing = 3001,
  DeleteItem = 3002,
  FolderAlbumTooShort = 3005,  // %d = the number of material references
  PictureAlbumEmpty = 3006,
  FolderWithoutPictures = 3007,
  StoryAlbumEmpty = 3010,
  // Bad input the album editors refuse; %s = the address or the file.
  AddressNotWeb = 3011,
  FeedNotAnswering = 3012,
  PictureNotLoading = 3013,
  AppearanceConditionError = 3401,
  DisappearanceConditionError = 3402,
  ConditionFormat = 3410,
  ConditionYear = 3420,
  ConditionMonth = 3421,
  ConditionDay = 3422,
  ConditionHour = 3423,
  ConditionMinutes = 3424,
  ConditionSeconds = 3425,
};

const std::u16string& MessageText(Message id);

// The message with its buttons and icon; `argument` fills its one %d or %s.
Answer Show(Prompts& prompts, Message id, const std::u16string& argument = {});

}  // namespace dialog_logic
