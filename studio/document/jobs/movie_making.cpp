/*
 * Stores movie jobs for the player and writes test movies directly. MakeMovie first checks that
 * the chosen location can be written. It then stores the job in the user's movie-job settings
 * through WriteMovieJob, saves the document to the preview path and launches the player.
 * MakeTestMovie calls WriteTestMovie instead, which draws the badge picture at a random spot on
 * one shared frame buffer for every frame and hands that frame to MovieWriter. Progress and
 * cancellation go through TestMovieProgress, which ProgressDialogTestMovieProgress implements with
 * a progress window, and TestMovieErrorText turns a failed result into the message shown.
 */
#include "studio/document/jobs/movie_making.h"

#include <fmt/printf.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <vector>

#include <unistd.h>

#include "foundation/movie_writer.h"
#include "foundation/product_info.h"
#include "foundation/progress_dialog_worker.h"
#include "foundation/settings.h"
#include "platform/core/crt_rand.h"
#include "platform/core/file_checks.h"
#include "platform/core/text.h"
#include "scene_model/data_file.h"
#include "studio/document/studio_document.h"

namespace studio::document {

namespace {

// The save dialog's filter: a single entry for *.wmv files.
constexpr char16_t kMovieFilter[] = u"Windows Video Files|*.wmv|WMV|*.wmv||";
constexpr int kPictureSize = kTestMoviePictureSize;

// A round badge: a light rim around a blue-to-orange face, transparent corners
// drawn black like the frame behind them.
std::array<uint32_t, kPictureSize * kPictureSize> MakePicture() {
  // Opaque black is the default, so pixels outside the circle match the black frame behind the
  // badge.
  std::array<uint32_t, kPictureSize * kPictureSize> pixels{};
  // The centre of an n-pixel grid is (n - 1) / 2, which makes the badge symmetric.
  const double centre = (kPictureSize - 1) / 2.0;
  for (int y = 0; y < kPictureSize; ++y) {
    for (int x = 0; x < kPictureSize; ++x) {
      const double d = std::hypot(x - centre, y - centre);
      uint32_t argb = 0xFF000000u;
      // Pixels within 3 of the edge form the rim. Inside it, t runs from 0 at the top row to 255
      // at the bottom: the top row is 0xFF0080FF and the bottom row 0xFFFFFF00.
      if (d <= centre - 3) {
        const uint32_t t = static_cast<uint32_t>(255 * y / (kPictureSize - 1));
        argb = 0xFF000000u | (t << 16) | ((128 + t / 2) << 8) | (255 - t);
      } else if (d <= centre) {
        argb = 0xFFF0F0F0u;
      }
      pixels[y * kPictureSize + x] = argb;
    }
  }
  return pixels;
}

// Copies the picture onto the frame with its top left corner at (x, y),
// clipped at the frame's edges.
void DrawPicture(std::vector<uint32_t>& frame, uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
  // Rows stop at the frame's bottom, and columns are clipped to width - x, which needs x < width;
  // the modulo in WriteTestMovie provides that.
  const uint32_t* picture = TestMoviePicture();
  for (uint32_t row = 0; row < static_cast<uint32_t>(kPictureSize) && y + row < height; ++row) {
    const uint32_t columns = std::min<uint32_t>(kPictureSize, width - x);
    std::copy_n(picture + row * kPictureSize, columns, frame.begin() + (y + row) * width + x);
  }
}

// A movie file can be made there: an existing writable regular file, or a
// writable folder for a new one.
bool CanWriteMovieFile(const std::string& path) {
  // An existing path must be a regular file this process may write, so folders and special files
  // are refused.
  if (platform::Exists(path)) return platform::IsRegularFile(path) && ::access(path.c_str(), W_OK) == 0;
  // A bare file name has an empty parent and is checked against the current folder.
  const std::string folder = std::filesystem::path(path).parent_path().empty()
                                 ? std::string(".")
                                 : std::filesystem::path(path).parent_path().string();
  // Search permission (X_OK) is needed as well as write permission to create a file inside the
  // folder.
  return platform::IsFolder(folder) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::u16string FileNameOf(const std::u16string& path) {
  // Splits at the last '/' or '\\'; a path with neither is returned whole.
  const size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Writes the file name, the six sizes, the rate, the length, the quality and the smoothing in that
// order, stopping at the first failure; values already written stay.
HRESULT WriteMovieJob(const nsTolvar::ProductInfo& info, const MovieJob& job) {
  namespace mj = nsTolvar::movie_job;
  const std::u16string makerText = info.RegistryMakerName(), productText = info.RegistryProductName();
  const char16_t* maker = makerText.c_str();
  const char16_t* product = productText.c_str();
  auto dword = [&](const char16_t* name, uint32_t value) {
    return nsTolvar::WriteSettingDword(HKEY_CURRENT_USER, maker, product, kMovieJobSection, name, value);
  };
  const MovieResolutionEntry& e = job.entry;
  HRESULT hr = nsTolvar::WriteSettingString(job.fileName.c_str(), HKEY_CURRENT_USER, maker, product,
                                            kMovieJobSection, mj::kFileName);
  const std::pair<const char16_t*, uint32_t> sizes[] = {
      {mj::kSizeWidth, e.width},         {mj::kSizeHeight, e.height}, {mj::kRenderWidth, e.renderWidth},
      {mj::kRenderHeight, e.renderHeight}, {mj::kAspectX, e.aspectX},  {mj::kAspectY, e.aspectY},
  };
  for (const auto& [name, value] : sizes)
    if (SUCCEEDED(hr)) hr = dword(name, value);
  // The rate as the 8 bytes of a little-endian double.
  const double rate = e.framesPerSecond;
  if (SUCCEEDED(hr))
    hr = nsTolvar::WriteSetting64(&rate, HKEY_CURRENT_USER, maker, product, kMovieJobSection, mj::kFrameRate);
  if (SUCCEEDED(hr)) hr = dword(mj::kLength, job.length);
  if (SUCCEEDED(hr)) hr = dword(mj::kQualityPreset, static_cast<uint32_t>(job.qualityPreset));
  if (SUCCEEDED(hr)) hr = dword(mj::kSmoothing, static_cast<uint32_t>(job.smoothing));
  return hr;
}

// The number of frames between progress checks, about one per second of movie. NaN and rates below
// 1 give 1, very large rates saturate, and fractional rates truncate (29.97 gives 29). The result
// is never 0, which the modulo in WriteTestMovie relies on.
uint32_t TestMovieCheckInterval(double framesPerSecond) {
  if (!(framesPerSecond >= 1.0)) return 1;
  return framesPerSecond >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(framesPerSecond);
}

const uint32_t* TestMoviePicture() {
  // Built on the first call and kept for the rest of the program.
  static const auto picture = MakePicture();
  return picture.data();
}

TestMovieOutcome WriteTestMovie(const std::u16string& path, const MovieResolutionEntry& entry, uint16_t length,
                                int32_t qualityPreset, const std::u16string& toolName, TestMovieProgress& progress) {
  TestMovieOutcome out;
  const double fps = entry.framesPerSecond;
  // Zero sizes and non-finite or non-positive rates are refused before any file is touched.
  if (entry.width == 0 || entry.height == 0 || entry.renderWidth == 0 || entry.renderHeight == 0 ||
      !std::isfinite(fps) || fps <= 0) {
    out.hr = E_INVALIDARG;
    return out;
  }
  const uint32_t count = MovieFrameCount(fps, length);
  const uint32_t width = entry.renderWidth, height = entry.renderHeight;

  nsTolvar::MovieWriter writer(path.c_str(), entry.width, entry.height, entry.renderWidth, entry.renderHeight,
                               entry.aspectX, entry.aspectY, fps, qualityPreset, toolName.c_str());
  // A writer that failed to set itself up is reported as E_ABORT rather than with its own result.
  if (FAILED(writer.Result())) {
    out.hr = E_ABORT;
    return out;
  }
  out.hr = writer.BeginWriting();
  if (FAILED(out.hr)) return out;
  // Tells the caller that a file may now exist, even if a later step fails.
  out.writerStarted = true;

  progress.Start(toolName, u"Creating Test Movie File", FileNameOf(path), count);
  // One buffer is reused, so the pictures pile up from frame to frame on the black background;
  // bitmap points into it with a stride of width * 4 bytes.
  std::vector<uint32_t> frame(size_t{width} * height, 0xFF000000u);
  const nsTolvar::MovieBitmap bitmap{width, height, 32, size_t{width} * 4, frame.data()};
  const uint32_t interval = TestMovieCheckInterval(fps);
  // Progress is checked when i % interval is 0, starting with the first frame; a cancel takes
  // effect after that frame has been written.
  for (uint32_t i = 0; i < count; ++i) {
    // The picture's top left corner is random within the frame, and its right and bottom parts are
    // clipped.
    const uint32_t x = static_cast<uint32_t>(platform::CrtRand()) % width;
    const uint32_t y = static_cast<uint32_t>(platform::CrtRand()) % height;
    DrawPicture(frame, width, height, x, y);
    out.hr = writer.WriteFrame(bitmap);
    if (FAILED(out.hr)) break;
    ++out.framesWritten;
    if (i % interval == 0) {
      if (progress.Cancelled()) {
        out.cancelled = true;
        break;
      }
      progress.Report(i, count);
    }
  }
  // Close runs on every path after BeginWriting, including failure and cancel. Its result replaces
  // only a success, so the first failure is kept, and a cancelled run can still report success.
  const HRESULT closed = writer.Close();
  if (SUCCEEDED(out.hr)) out.hr = closed;
  progress.Stop();
  return out;
}

std::u16string TestMovieErrorText(HRESULT hr, const std::u16string& path) {
  // Access denied names the path; any other result shows its code in hex, followed by the
  // encoder's problem text when there is one.
  std::string text =
      hr == E_ACCESSDENIED
          ? fmt::sprintf("Failed to create movie file.\nWrite access was prevented to the file or folder location "
                         "of:\n%s",
                         platform::Utf16ToUtf8(path))
          : fmt::sprintf("Failed to create movie file.\nError Code = 0x%08X", static_cast<uint32_t>(hr));
  if (const std::string problem = nsTolvar::MovieWriter::EncoderProblem(); hr != E_ACCESSDENIED && !problem.empty()) {
    text += "\n" + problem;
  }
  return platform::Utf8ToUtf16(text);
}

// ---- the progress window -----------------------------------------------------------

struct ProgressDialogTestMovieProgress::Impl {
  nsTolvar::ProgressDialogState* state = new nsTolvar::ProgressDialogState();
  nsTolvar::ProgressDialogWorker worker{state};
};

ProgressDialogTestMovieProgress::ProgressDialogTestMovieProgress() : impl_(new Impl) {}
ProgressDialogTestMovieProgress::~ProgressDialogTestMovieProgress() { delete impl_; }

void ProgressDialogTestMovieProgress::Start(const std::u16string& title, const std::u16string& line1,
                                            const std::u16string& line2, uint32_t total) {
  // The lines and the range are set only when the worker has a state, and always before its window
  // starts.
  if (auto* state = impl_->worker.State()) {
    state->SetLine(1, line1.c_str(), false);
    state->SetLine(2, line2.c_str(), true);
    state->SetProgress(0, total);
  }
  impl_->worker.Start(title.c_str(), 0);
}

bool ProgressDialogTestMovieProgress::Cancelled() { return impl_->worker.IsCancelled(); }
void ProgressDialogTestMovieProgress::Report(uint32_t done, uint32_t total) { impl_->worker.SetProgress(done, total); }
void ProgressDialogTestMovieProgress::Stop() { impl_->worker.Close(); }

// ---- the commands -------------------------------------------------------------------

HRESULT MovieCommands::MakeMovie() {
  const MovieResolutionEntry* entry = settings_.Current();
  // With no current resolution entry, S_FALSE is returned and nothing is shown.
  if (!entry) return S_FALSE;
  services_.ShowHint(static_cast<int>(kHintMovie));
  const std::optional<std::string> path = prompts_.PromptForSaveFile(kMovieFilter);
  // Cancelling the save dialog also returns S_FALSE.
  if (!path) return S_FALSE;

  // The player writes the file much later and on its own; a place it cannot
  // write is reported now, before a job is left for it.
  const std::u16string path16 = platform::Utf8ToUtf16(*path);
  if (!CanWriteMovieFile(*path)) {
    prompts_.Show(TestMovieErrorText(E_ACCESSDENIED, path16));
    return E_ACCESSDENIED;
  }
  // The job captures the current settings at this moment.
  MovieJob job{path16, *entry, settings_.Length(), settings_.Quality(), settings_.Smoothing()};
  HRESULT hr = WriteMovieJob(info_, job);
  if (FAILED(hr)) {
    prompts_.Show(TestMovieErrorText(hr, path16));
    return hr;
  }

  std::string preview;
  // The document is saved to the preview path before the player starts; a failure to get the path
  // or to save shows its own message and skips the launch.
  hr = services_.GetPreviewFilePath(preview);
  if (SUCCEEDED(hr)) hr = document_.Record().Save(preview.c_str(), 0);
  if (FAILED(hr)) {
    prompts_.Show(PreviewSaveFailedText(hr));
    return hr;
  }
  // The player's launch result becomes the command's result.
  return player_.LaunchPlayer(PlayerLaunchMode::Movie);
}

HRESULT MovieCommands::MakeTestMovie(TestMovieProgress& progress) {
  const MovieResolutionEntry* entry = settings_.Current();
  if (!entry) return S_FALSE;
  // Unlike MakeMovie, no hint is shown and no write check is made; WriteTestMovie's own failures
  // are shown afterwards.
  const std::optional<std::string> path = prompts_.PromptForSaveFile(kMovieFilter);
  if (!path) return S_FALSE;
  const std::u16string path16 = platform::Utf8ToUtf16(*path);

  // The wait cursor covers the whole write and is cleared before any message appears.
  prompts_.SetWaitCursor(true);
  const TestMovieOutcome outcome =
      WriteTestMovie(path16, *entry, settings_.Length(), settings_.Quality(), info_.FullProductName(), progress);
  // The folder is opened whenever writing began, even if the run was later cancelled or failed.
  if (outcome.writerStarted) {
    const std::filesystem::path folder = std::filesystem::path(*path).parent_path();
    services_.OpenFolder(folder.empty() ? std::string(".") : folder.string());
  }
  prompts_.SetWaitCursor(false);
  if (FAILED(outcome.hr)) prompts_.Show(TestMovieErrorText(outcome.hr, path16));
  return outcome.hr;
}

}  // namespace studio::document
