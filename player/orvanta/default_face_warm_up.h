// The default face opened on another processor while the start-up thread
// opens the window and its OpenGL driver loads (most of a start's wall time,
// on one processor): fontconfig's set-up otherwise held the first frame back
// by a few milliseconds. Finished before the device is made, which uses the
// face.
#pragma once

#include <string>
#include <thread>

namespace player::orvanta {

class DefaultFaceWarmUp {
 public:
  // Looks the face up (at the weight and slant of the runtime's default fonts)
  // on a helper thread.
  explicit DefaultFaceWarmUp(std::u16string face);
  DefaultFaceWarmUp(const DefaultFaceWarmUp&) = delete;
  DefaultFaceWarmUp& operator=(const DefaultFaceWarmUp&) = delete;
  // Waits for the helper; its result is fontconfig's and FreeType's, kept
  // for the next lookup of the face.
  void Finish();
  ~DefaultFaceWarmUp() { Finish(); }

 private:
  std::thread thread_;
};

}  // namespace player::orvanta
