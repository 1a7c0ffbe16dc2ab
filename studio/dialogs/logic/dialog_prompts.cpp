#include "studio/dialogs/logic/dialog_prompts.h"

#include <array>
#include <iterator>
#include <string_view>

namespace dialog_logic {
namespace {

struct MessageRow {
  Message id;
  const char16_t* text;
  Buttons buttons;
  Icon icon;
};

constexpr MessageRow kMessages[] = {
    {Message::DeleteAlbum,
     u"Are you sure you wish to delete the selected album?\nDoing so will also modify any objects referencing "
     u"this album.",
     Buttons::YesNo, Icon::Question},
    {Message::AlbumNameMissing, u"You need to supply a name for this album.", Buttons::Ok, Icon::Information},
    {Message::DeleteItem, u"Are you sure you wish to delete the selected item?", Buttons::YesNo, Icon::Question},
    {Message::FolderAlbumTooShort,
     u"This album has dynamic pictures chosen from a folder and has fewer items than the %d object materials "
     u"referencing it.  This may cause undesirable effects.\n\nDo you want this automatically corrected?",
     Buttons::YesNoCancel, Icon::Warning},
    {Message::PictureAlbumEmpty, u"This album is empty.\nAre you sure you want to finish editing it?",
     Buttons::YesNo, Icon::Warning},
    {Message::FolderWithoutPictures,
     u"The folder you have selected does not contain any supported picture files.\nDo you want to select a "
     u"different folder?",
     Buttons::YesNo, Icon::Warning},
    {Message::StoryAlbumEmpty, u"This album is empty.\nAre you sure you want to finish editing it?",
     Buttons::YesNo, Icon::Warning},
    {Message::AddressNotWeb, u"The address must start with http:// or https://.\n\n%s", Buttons::Ok,
     Icon::Warning},
    {Message::FeedNotAnswering, u"The news feed at this address did not answer or could not be read.\n\n%s",
     Buttons::Ok, Icon::Warning},
    {Message::PictureNotLoading, u"The picture file could not be loaded.\n\n%s", Buttons::Ok, Icon::Warning},
    {Message::AppearanceConditionError, u"Appearance Condition Error.", Buttons::Ok, Icon::Warning},
    {Message::DisappearanceConditionError, u"Disappearance Condition Error.", Buttons::Ok, Icon::Warning},
    {Message::ConditionFormat, u"There is a problem accepting its format.", Buttons::Ok, Icon::Warning},
    {Message::ConditionYear, u"The specified year is not valid.", Buttons::Ok, Icon::Warning},
    {Message::ConditionMonth, u"The specified month is not valid.", Buttons::Ok, Icon::Warning},
    {Message::ConditionDay, u"The specified day is not valid.", Buttons::Ok, Icon::Warning},
    {Message::ConditionHour, u"The specified hour is not valid.", Buttons::Ok, Icon::Warning},
    {Message::ConditionMinutes, u"The specified minutes are not valid.", Buttons::Ok, Icon::Warning},
    {Message::ConditionSeconds, u"The specified seconds are not valid.", Buttons::Ok, Icon::Warning},
};
constexpr size_t kMessageCount = std::size(kMessages);

const MessageRow& Row(Message id) {
  for (const MessageRow& row : kMessages) {
    if (row.id == id) return row;
  }
  return kMessages[0];  // every enumerator has a row
}

// Fills the first %d or %s; the texts hold at most one.
std::u16string Fill(std::u16string text, const std::u16string& argument) {
  for (const std::u16string_view mark : {std::u16string_view(u"%d"), std::u16string_view(u"%s")}) {
    const size_t at = text.find(mark);
    if (at != std::u16string::npos) return text.replace(at, mark.size(), argument);
  }
  return text;
}

}  // namespace

const std::u16string& MessageText(Message id) {
  static const std::array<std::u16string, kMessageCount> texts = [] {
    std::array<std::u16string, kMessageCount> out;
    for (size_t i = 0; i < kMessageCount; ++i) out[i] = kMessages[i].text;
    return out;
  }();
  const MessageRow& row = Row(id);
  return texts[static_cast<size_t>(&row - kMessages)];
}

Answer Show(Prompts& prompts, Message id, const std::u16string& argument) {
  const MessageRow& row = Row(id);
  return prompts.Ask(Fill(MessageText(id), argument), row.buttons, row.icon);
}

}  // namespace dialog_logic
