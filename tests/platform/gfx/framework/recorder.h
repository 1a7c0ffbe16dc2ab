// Callbacks that write down what the framework calls, in order, and draw a
// clear of a known colour that the capture hook reads back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/framework/framework.h"

namespace platform::gfx::test {

inline constexpr D3DCOLOR kClearColour = 0xFF204060;  // BGRA bytes 60 40 20 FF

// Each callback gets the Recorder as its context pointer and appends its name to calls, so the
// Recorder must outlive any use of the framework it is attached to; the bool and HRESULT fields
// set what the callbacks return.
struct Recorder {
  // One entry per callback in the order the framework made them; quit is stored with its exit
  // code, as "quit 0".
  std::vector<std::string> calls;
  // A copy of the description each reset callback received, one per "reset" entry and in the same
  // order.
  std::vector<D3DSURFACE_DESC> resets;
  // renderTimes and renderElapsed get one entry per "render" entry, holding that call's time
  // arguments.
  std::vector<double> renderTimes;
  std::vector<float> renderElapsed;
  std::vector<UINT> messages;  // message numbers, and wParam of WM_POWERBROADCAST as 1000 + wParam
  struct Capture {
    UINT width, height;
    uint32_t pixel;  // BGRA bytes of the centre as a little-endian word
  };
  std::vector<Capture> captures;
  bool acceptable = true;
  bool modifyResult = true;
  HRESULT createResult = S_OK;
  HRESULT resetResult = S_OK;
  MINMAXINFO* lastMinMax = nullptr;
  POINT fixedSize{0, 0};  // when set, WM_GETMINMAXINFO fixes the window at this size
  UINT swallow = 0;       // a message the message callback keeps to itself

  // Calls from `from` on, joined with blanks (frame calls folded to "frame").
  std::string Sequence(size_t from = 0) const {
    std::string out;
    for (size_t i = from; i < calls.size(); ++i) {
      // Frame move and capture calls are dropped, so a sequence reads the same whether or not
      // capture is attached.
      if (calls[i] == "move" || calls[i] == "capture") continue;
      // A render right after an emitted "frame" is folded into it, so calls "created reset move
      // render capture move render lost" give "created reset frame lost"; the size check keeps
      // compare from running before the end of a shorter string.
      if (calls[i] == "render" && !out.empty() && out.size() >= 5 && out.compare(out.size() - 5, 5, "frame") == 0) {
        continue;
      }
      if (!out.empty()) out += ' ';
      out += calls[i] == "render" ? "frame" : calls[i];
    }
    return out;
  }

  // Registers every callback on fw with this Recorder as context; with capture false, no frame
  // capture callback is set.
  void Attach(Framework& fw, bool capture = true) {
    fw.SetCallbackDeviceAcceptable(
        [](const D3DCAPS9& caps, D3DFORMAT adapter, D3DFORMAT backBuffer, bool, void* c) {
          auto* r = static_cast<Recorder*>(c);
          r->calls.push_back("acceptable");
          // A wrong format records a test failure, but the callback still returns its answer.
          EXPECT_EQ(adapter, D3DFMT_X8R8G8B8);
          EXPECT_EQ(backBuffer, D3DFMT_X8R8G8B8);
          // Rejects the device when acceptable is cleared or when the caps report a pixel shader
          // version below 2.0.
          return r->acceptable && caps.PixelShaderVersion >= D3DPS_VERSION(2, 0);
        },
        this);
    fw.SetCallbackModifyDeviceSettings(
        [](DeviceSettings*, void* c) {
          auto* r = static_cast<Recorder*>(c);
          r->calls.push_back("modify");
          return r->modifyResult;
        },
        this);
    fw.SetCallbackDeviceCreated(
        [](Device*, const D3DSURFACE_DESC*, void* c) {
          auto* r = static_cast<Recorder*>(c);
          r->calls.push_back("created");
          return r->createResult;
        },
        this);
    fw.SetCallbackDeviceReset(
        [](Device*, const D3DSURFACE_DESC* desc, void* c) {
          auto* r = static_cast<Recorder*>(c);
          r->calls.push_back("reset");
          // The description is copied, so the framework's pointer is not kept past the call.
          r->resets.push_back(*desc);
          return r->resetResult;
        },
        this);
    fw.SetCallbackQuit(
        [](int exitCode, void* c) { static_cast<Recorder*>(c)->calls.push_back("quit " + std::to_string(exitCode)); },
        this);
    fw.SetCallbackDeviceLost([](void* c) { static_cast<Recorder*>(c)->calls.push_back("lost"); }, this);
    fw.SetCallbackDeviceDestroyed([](void* c) { static_cast<Recorder*>(c)->calls.push_back("destroyed"); }, this);
    fw.SetCallbackFrameMove([](double, float, void* c) { static_cast<Recorder*>(c)->calls.push_back("move"); },
                            this);
    fw.SetCallbackFrameRender(
        [](Device* d, double time, float elapsed, void* c) {
          auto* r = static_cast<Recorder*>(c);
          r->calls.push_back("render");
          r->renderTimes.push_back(time);
          r->renderElapsed.push_back(elapsed);
          EXPECT_EQ(d->BeginScene(), S_OK);
          d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearColour, 1.0f, 0);
          EXPECT_EQ(d->EndScene(), S_OK);
        },
        this);
    fw.SetCallbackMsgProc(
        [](WindowId, UINT msg, WPARAM wParam, LPARAM lParam, bool* handled, void* c) -> LRESULT {
          auto* r = static_cast<Recorder*>(c);
          // Power broadcasts are stored as 1000 + wParam, so each broadcast kind shows up as its
          // own number in the list.
          r->messages.push_back(msg == WM_POWERBROADCAST ? UINT(1000 + wParam) : msg);
          // Only fixedSize.x is tested, so a zero x turns the fixed size off whatever y holds.
          if (msg == WM_GETMINMAXINFO && r->fixedSize.x) {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            // Max size and both tracking limits are set to one size, so the window can be neither
            // grown nor shrunk.
            info->ptMaxSize = info->ptMaxTrackSize = info->ptMinTrackSize = r->fixedSize;
            *handled = true;
          }
          if (msg == r->swallow) *handled = true;
          return 0;
        },
        this);
    if (capture) {
      fw.SetCallbackFrameCapture(
          [](Device* d, double, float, void* c) {
            auto* r = static_cast<Recorder*>(c);
            r->calls.push_back("capture");
            ComPtr<Surface> target, copy;
            // A failed ASSERT returns from this lambda, so no Capture is pushed for that frame.
            ASSERT_EQ(d->GetRenderTarget(0, target.ReleaseAndGetAddressOf()), S_OK);
            D3DSURFACE_DESC desc;
            target->GetDesc(&desc);
            // GetRenderTargetData copies into a system-memory surface, which LockRect can then
            // read; X8R8G8B8 gives four bytes per pixel.
            ASSERT_EQ(d->CreateOffscreenPlainSurface(desc.Width, desc.Height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                     copy.ReleaseAndGetAddressOf()),
                      S_OK);
            ASSERT_EQ(d->GetRenderTargetData(target.Get(), copy.Get()), S_OK);
            D3DLOCKED_RECT locked;
            ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), S_OK);
            // The row is found through Pitch, since a row may hold more bytes than Width * 4; a
            // 640 x 480 target reads row 240, bytes 1280 to 1283 within it.
            const auto* row = static_cast<const uint8_t*>(locked.pBits) + locked.Pitch * int(desc.Height / 2);
            uint32_t pixel;
            // memcpy reads the four bytes without an aligned load; on a little-endian machine the
            // word then has the byte order of a D3DCOLOR such as kClearColour.
            std::memcpy(&pixel, row + 4 * (desc.Width / 2), 4);
            copy->UnlockRect();
            r->captures.push_back({desc.Width, desc.Height, pixel});
          },
          this);
    }
  }

  // Counts exact matches only: "quit" does not match "quit 0".
  size_t Count(const std::string& name) const {
    size_t n = 0;
    for (const auto& c : calls) n += c == name;
    return n;
  }
};

// Turns the loop until the run ends, as the player does; the run's exit code.
inline int RunToEnd(Framework& fw) {
  // Step is called with an empty body until it returns false; nothing bounds the number of turns.
  while (fw.Step()) {
  }
  return fw.ExitCode();
}

}  // namespace platform::gfx::test
