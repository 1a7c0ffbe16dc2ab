// Screen-saver slots: three documents per user and three shared by all users,
// each with an active flag in the current user's settings. The studio saves
// into slots, the options library lists them, the player picks an active one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/hresult.h"

namespace nsTolvar {
class ProductInfo;
}

namespace scene_model {

inline constexpr int kScreenSaverSlotCount = 3;

enum class SlotScope { User, Common };

// What a slot shows for its document: "Unused" when it holds none that loads,
// "Untitled" for one without a title.
inline constexpr char16_t kSlotUnusedTitle[] = u"Unused";
inline constexpr char16_t kSlotUntitledTitle[] = u"Untitled";
// The title a slot shows: the document's own, or one of the two above.
std::u16string ScreenSaverSlotTitle(bool loaded, const std::u16string& documentTitle);

// The settings section that holds the active flags.
inline constexpr char16_t kScreenSaverActiveSection[] = u"Settings\\ScreenSaver\\Active";

// The slot folder of a scope (ending with a separator); creates the user's
// (private) where it is missing, never the all-users one.
std::u16string ScreenSaverSlotFolder(const nsTolvar::ProductInfo& info, SlotScope scope);
// slot folder + "ScreenSaver" + n + ".pmdli", for n = 1..3.
std::u16string ScreenSaverSlotPath(const std::u16string& slotFolder, int n);
// "Slot-U001".."Slot-U003", "Slot-G001".."Slot-G003".
std::u16string ScreenSaverSlotFlagName(SlotScope scope, int n);
// A slot in use is active unless its flag exists as a REG_DWORD equal to 0.
bool IsScreenSaverSlotActive(const nsTolvar::ProductInfo& info, SlotScope scope, int n);

// Counts the slots in use (their document exists) by their active flag: user
// slots 1-3, then the common ones when includeCommon. `activePaths`, when
// given, receives the path of every active slot document in that order.
HRESULT CountScreenSaverSlots(const nsTolvar::ProductInfo& info, uint32_t* active, bool includeCommon,
                              uint32_t* inactive, std::vector<std::u16string>* activePaths = nullptr);

}  // namespace scene_model
