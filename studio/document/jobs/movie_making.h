// Making movies: the movie job the player renders (written under
// Settings\Movie, then the player starts with "/movie"), and the short test
// movie the studio writes itself to try the chosen movie settings.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/movie_job_names.h"
#include "platform/core/hresult.h"
#include "studio/document/jobs/movie_output_settings.h"
#include "studio/document/jobs/player_commands.h"

namespace nsTolvar {
class ProductInfo;
}

namespace studio::document {

struct MovieJob {
  std::u16string fileName;
  MovieResolutionEntry entry;
  uint16_t length = 60;
  int32_t qualityPreset = 2;
  int32_t smoothing = 0;
};

inline constexpr const char16_t* kMovieJobSection = nsTolvar::movie_job::kSection;

// Writes every value of the job in its fixed order; the first failure.
HRESULT WriteMovieJob(const nsTolvar::ProductInfo& info, const MovieJob& job);

// The progress window of the test movie.
class TestMovieProgress {
 public:
  virtual ~TestMovieProgress() = default;
  virtual void Start(const std::u16string& title, const std::u16string& line1, const std::u16string& line2,
                     uint32_t total) = 0;
  virtual bool Cancelled() = 0;
  virtual void Report(uint32_t done, uint32_t total) = 0;
  virtual void Stop() = 0;
};

// The progress window on its own thread (the foundation's progress dialog).
class ProgressDialogTestMovieProgress : public TestMovieProgress {
 public:
  ProgressDialogTestMovieProgress();
  ~ProgressDialogTestMovieProgress() override;
  void Start(const std::u16string& title, const std::u16string& line1, const std::u16string& line2,
             uint32_t total) override;
  bool Cancelled() override;
  void Report(uint32_t done, uint32_t total) override;
  void Stop() override;

 private:
  struct Impl;
  Impl* impl_;
};

// How often the test movie looks at Cancel and reports progress: once per
// movie second, at least every frame.
uint32_t TestMovieCheckInterval(double framesPerSecond);

// The picture the test movie scatters: 49 x 49 BGRA pixels, top row first.
inline constexpr int kTestMoviePictureSize = 49;
const uint32_t* TestMoviePicture();

struct TestMovieOutcome {
  HRESULT hr = S_OK;
  uint32_t framesWritten = 0;
  bool cancelled = false;
  bool writerStarted = false;  // the folder is shown only for a movie that was started
};

// Writes the test movie: frames of the render size filling up with the picture
// at random places, encoded at the entry's size and rate with the preset's
// quality. E_INVALIDARG for a size or rate that cannot make a movie.
TestMovieOutcome WriteTestMovie(const std::u16string& path, const MovieResolutionEntry& entry, uint16_t length,
                                int32_t qualityPreset, const std::u16string& toolName, TestMovieProgress& progress);

// The error text of a failed test movie.
std::u16string TestMovieErrorText(HRESULT hr, const std::u16string& path);

// The two movie commands. Both do nothing without a current resolution row.
class MovieCommands {
 public:
  static constexpr uint32_t kHintMovie = 49400;

  MovieCommands(PlayerCommands& player, StudioDocument& document, const nsTolvar::ProductInfo& info,
                StudioServices& services, JobPrompts& prompts, const MovieOutputSettings& settings)
      : player_(player), document_(document), info_(info), services_(services), prompts_(prompts),
        settings_(settings) {}

  // Hint, file prompt, the job, the preview document, the player with "/movie".
  HRESULT MakeMovie();
  HRESULT MakeTestMovie(TestMovieProgress& progress);

 private:
  PlayerCommands& player_;
  StudioDocument& document_;
  const nsTolvar::ProductInfo& info_;
  StudioServices& services_;
  JobPrompts& prompts_;
  const MovieOutputSettings& settings_;
};

}  // namespace studio::document
