// The display capabilities the player records under the user's Settings key
// for the options library's quality dialog and the studio's movie settings:
// the back-buffer format and the usable multisample types of the windowed and
// of the full-screen device. Also the write-back of the multisample type a
// device really got, so the next start asks for that.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/settings_keys.h"
#include "platform/core/hresult.h"

namespace nsTolvar {
class ProductInfo;
}

namespace player::app {

struct PlayerAppState;

inline constexpr const auto& kSettingsSection = nsTolvar::settings_keys::kSettings;

// Records format and mask for the windowed or the full-screen device unless the
// stored format already equals `backBufferFormat`. `mask` is asked only when a
// record is written. Failures of the store are ignored; the answer tells
// whether anything was written.
bool RecordDisplayCapabilities(const nsTolvar::ProductInfo& info, bool windowed, uint32_t backBufferFormat,
                               const std::function<uint32_t()>& mask);

// When the device got another multisample type than asked for, keeps it in
// the app's state and stores it as the quality setting of its display mode.
void WriteBackMultiSampleType(const nsTolvar::ProductInfo& info, PlayerAppState& app, uint32_t obtained);

}  // namespace player::app
