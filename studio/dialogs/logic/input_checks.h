// Outside input the album editors refuse before it reaches an album: addresses
// that are not web addresses, feeds that do not answer, picture files that do
// not load. The checks that reach the network and the disk sit behind an
// interface so the editors can be driven without either.
#pragma once

#include <optional>
#include <string>

#include "platform/core/hresult.h"
#include "studio/document/dialog_messages.h"

namespace studio::dialogs {

class InputChecks {
 public:
  virtual ~InputChecks() = default;
  // S_OK when the address answers with a feed of at least one article.
  virtual HRESULT CheckFeed(const std::u16string& url) = 0;
  // S_OK when the file holds a picture the player can load.
  virtual HRESULT CheckPicture(const std::u16string& path) = 0;
};

// Fetches feeds with the studio's internet client and reads them with the
// player's feed reader; loads pictures with the picture loader.
class StandardInputChecks : public InputChecks {
 public:
  HRESULT CheckFeed(const std::u16string& url) override;
  HRESULT CheckPicture(const std::u16string& path) override;
};

// The address dialog's OK: an empty address stays empty; any other is made a
// web address ("http://" added when no scheme is given, backslashes before the
// query made slashes). Nothing when the address names another scheme (ftp:,
// file:, mailto: ...) or does not fit in 2083 characters.
std::optional<std::u16string> NormalizeWebAddress(const std::u16string& typed);
// The same with the refusal shown; nothing keeps the address dialog open.
std::optional<std::u16string> AcceptWebAddress(const std::u16string& typed, studio::document::UiPrompts& prompts);

}  // namespace studio::dialogs
