/*
 * Holds one table of dialog messages, each with its text, buttons and icon, and shows them through
 * UiPrompts. Row finds a message's entry by a linear search of the table. DialogMessageText
 * returns that entry's text, converted once to std::u16string. ShowDialogMessage puts an optional
 * argument into the text's %d or %s mark and asks the prompt interface with the entry's buttons
 * and icon.
 */
#include "studio/document/dialog_messages.h"

#include <array>
#include <iterator>
#include <string_view>

namespace studio::document {

namespace {

// One table entry; `id` is the key that Row searches by, and the entry's position in kMessages is
// also its position in DialogMessageText's array.
struct MessageRow {
  DialogMessage id;
  const char16_t* text;
  PromptButtons buttons;
  PromptIcon icon;
};

// Texts hold at most one %d or %s mark, for Fill to replace.
constexpr MessageRow kMessages[] = {
    {DialogMessage::NoTemplateItems, u"The current document does not contain any template customizable items.",
     PromptButtons::Ok, PromptIcon::Information},
    {DialogMessage::DeleteAlbum,
     u"Are you sure you wish to delete the selected album?\nDoing so will also modify any objects referencing "
     u"this album.",
     PromptButtons::YesNo, PromptIcon::Question},
    {DialogMessage::AlbumNameMissing, u"You need to supply a name for this album.",
     PromptButtons::Ok, PromptIcon::Information},
    {DialogMessage::DeleteItem, u"Are you sure you wish to delete the selected item?",
     PromptButtons::YesNo, PromptIcon::Question},
    {DialogMessage::FolderAlbumTooShort,
     u"This album has dynamic pictures chosen from a folder and has fewer items than the %d object materials "
     u"referencing it.  This may cause undesirable effects.\n\nDo you want this automatically corrected?",
     PromptButtons::YesNoCancel, PromptIcon::Warning},
    {DialogMessage::PictureAlbumEmpty, u"This album is empty.\nAre you sure you want to finish editing it?",
     PromptButtons::YesNo, PromptIcon::Warning},
    {DialogMessage::FolderWithoutPictures,
     u"The folder you have selected does not contain any supported picture files.\nDo you want to select a "
     u"different folder?",
     PromptButtons::YesNo, PromptIcon::Warning},
    {DialogMessage::StoryAlbumEmpty, u"This album is empty.\nAre you sure you want to finish editing it?",
     PromptButtons::YesNo, PromptIcon::Warning},
    {DialogMessage::AddressNotWeb, u"The address must start with http:// or https://.\n\n%s", PromptButtons::Ok,
     PromptIcon::Warning},
    {DialogMessage::FeedNotAnswering,
     u"The news feed at this address did not answer or could not be read now.\n\n%s\n\nAdd it anyway? The show "
     u"reads it again when it plays.",
     PromptButtons::YesNo, PromptIcon::Warning},
    {DialogMessage::PictureNotLoading, u"The picture file could not be loaded.\n\n%s",
     PromptButtons::Ok, PromptIcon::Warning},
    {DialogMessage::AppearanceConditionError, u"Appearance Condition Error.", PromptButtons::Ok, PromptIcon::Warning},
    {DialogMessage::DisappearanceConditionError, u"Disappearance Condition Error.", PromptButtons::Ok, PromptIcon::Warning},
    {DialogMessage::ConditionFormat, u"There is a problem accepting its format.", PromptButtons::Ok, PromptIcon::Warning},
    {DialogMessage::ConditionYear, u"The specified year is not valid.", PromptButtons::Ok, PromptIcon::Warning},
    {DialogMessage::ConditionMonth, u"The specified month is not valid.", PromptButtons::Ok, PromptIcon::Warning},
    {DialogMessage::ConditionDay, u"The specified day is not valid.", PromptButtons::Ok, PromptIcon::Warning},
    {DialogMessage::ConditionHour, u"The specified hour is not valid.", PromptButtons::Ok, PromptIcon::Warning},
    {DialogMessage::ConditionMinutes, u"The specified minutes are not valid.", PromptButtons::Ok, PromptIcon::Warning},
    {DialogMessage::ConditionSeconds, u"The specified seconds are not valid.", PromptButtons::Ok, PromptIcon::Warning},
};
// Sets the size of DialogMessageText's cached array, so that array stays the same length as the
// table.
constexpr size_t kMessageCount = std::size(kMessages);

// Returns the first entry whose id matches, checking each entry in table order.
const MessageRow& Row(DialogMessage id) {
  for (const MessageRow& row : kMessages) {
    if (row.id == id) return row;
  }
  return kMessages[0];  // every enumerator has a row
}

// Fills the first %d or %s; the texts hold at most one.
std::u16string Fill(std::u16string text, const std::u16string& argument) {
  // %d is tried before %s, and only the first mark found is replaced. For FolderAlbumTooShort with
  // argument u"4", the text becomes "...fewer items than the 4 object materials...". An empty
  // argument simply removes the mark.
  for (const std::u16string_view mark : {std::u16string_view(u"%d"), std::u16string_view(u"%s")}) {
    const size_t at = text.find(mark);
    // Returns at once, so the inserted argument is never searched for marks.
    if (at != std::u16string::npos) return text.replace(at, mark.size(), argument);
  }
  return text;
}

}  // namespace

const std::u16string& DialogMessageText(DialogMessage id) {
  // A function-local static is built only on the first call, so the returned references stay valid
  // for the rest of the program.
  static const std::array<std::u16string, kMessageCount> texts = [] {
    std::array<std::u16string, kMessageCount> out;
    for (size_t i = 0; i < kMessageCount; ++i) out[i] = kMessages[i].text;
    return out;
  }();
  const MessageRow& row = Row(id);
  // Row returns a reference into kMessages, so the pointer difference gives the entry's index into
  // `texts`.
  return texts[static_cast<size_t>(&row - kMessages)];
}

PromptAnswer ShowDialogMessage(UiPrompts& prompts, DialogMessage id, const std::u16string& argument) {
  const MessageRow& row = Row(id);
  // Fill works on a copy, so the cached text keeps its mark. A text without a mark ignores
  // `argument`.
  return prompts.Ask(Fill(DialogMessageText(id), argument), row.buttons, row.icon);
}

}  // namespace studio::document
