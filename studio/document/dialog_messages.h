// The message texts the studio's editors and dialogs show, by string id, each
// with its buttons and icon, in one table (the document core's own messages
// are StudioMessage of studio_host.h). They are asked through the studio's
// one prompt interface, UiPrompts (the wx one in the windows, a scripted one in
// tests).
#pragma once

#include <cstdint>
#include <string>

#include "studio/document/ui_prompts.h"

namespace studio::document {

enum class DialogMessage : uint32_t {
  NoTemplateItems = 1600,
  DeleteAlbum = 3000,
  AlbumNameMissing = 3001,
  DeleteItem = 3002,
  FolderAlbumTooShort = 3005,  // %d = the number of material references
  PictureAlbumEmpty = 3006,
  FolderWithoutPictures = 3007,
  StoryAlbumEmpty = 3010,
  // Bad input the album editors refuse (a feed not answering is a Yes/No
  // question: it may be added anyway); %s = the address or the file.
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

const std::u16string& DialogMessageText(DialogMessage id);

// The message with its buttons and icon; `argument` fills its one %d or %s.
PromptAnswer ShowDialogMessage(UiPrompts& prompts, DialogMessage id, const std::u16string& argument = {});

}  // namespace studio::document
