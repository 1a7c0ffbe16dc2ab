// The window a message box of the player's belongs to: the program that
// started the player names it (PRISMADEL_OWNER_WINDOW, an X window number),
// as the studio does for the movie it has the player write.
#pragma once

#include <memory>
#include <string>

namespace player {

// The X window named by PRISMADEL_OWNER_WINDOW; 0 when none is named.
unsigned long OwnerWindowFromEnvironment();

// While it lives, the message box titled `title` that this program shows next
// is made the owner's (WM_TRANSIENT_FOR) and, once the window manager has
// framed it, centred over the owner's whole window, frames included, as every
// dialog is: the toolkit's box opens a third of the way down the screen
// otherwise. Does nothing without an owner or a display.
class MessageBoxOwner {
 public:
  MessageBoxOwner(unsigned long owner, std::string title);
  ~MessageBoxOwner();
  MessageBoxOwner(const MessageBoxOwner&) = delete;
  MessageBoxOwner& operator=(const MessageBoxOwner&) = delete;

 private:
  struct Watch;
  std::unique_ptr<Watch> watch_;
};

}  // namespace player
