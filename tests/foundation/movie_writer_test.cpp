/*
 * Exercises MovieWriter end to end. Movies it writes are read back with the FFmpeg-based
 * ReadMovieFile and checked for container, codec, size, packet times, tags, aspect and colours.
 * Its static helpers for sample times, aspect values and quantiser presets are checked directly.
 * Refused arguments, unwritable or protected places, file limits, unfit pictures and a write
 * failure like a full disk are each checked for the returned code and for the files left behind.
 * MovieFolder gives each test a fresh temporary folder and lists what ends up in it, and the last
 * test routes the encoder libraries' log through SetEncoderLog and checks that nothing reaches
 * stderr.
 */
#include "foundation/movie_writer.h"

#include <signal.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>
#include <gtest/gtest.h>

#include "movie_reader.h"
#include "platform/core/text.h"
#include "platform/media/wmv_file_writer.h"

extern "C" {
#include <libavutil/log.h>
}
#include "support/other_user.h"

namespace fs = std::filesystem;
using nsTolvar::MovieBitmap;
using nsTolvar::MovieWriter;

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;   // ARGB; stored little-endian as B, G, R, A
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr int kFrames = 10;
// The é makes the tag checks also cover the UTF-16 to UTF-8 conversion of non-ASCII text.
const char16_t* const kTool = u"Prismadel Studio 2 \u00e9dition";

class MovieFolder : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "movie-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The writer takes char16_t names, so UTF-8 paths are converted here.
  std::u16string Path16(const std::string& name) const {
    return platform::Utf8ToUtf16((dir_ / name).string());
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    // Sorted so comparisons with expected lists do not depend on directory iteration order.
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

// Pixels of a frame with a red upper and a blue lower half, in 32-bit words.
// Bottom-up (as WriteSample takes them) or top-down (as a MovieBitmap holds them).
std::vector<uint32_t> RedOverBlue(uint32_t width, uint32_t height, bool bottomUp) {
  std::vector<uint32_t> pixels(size_t(width) * height);
  for (uint32_t row = 0; row < height; ++row) {
    // Example: height 48 bottom-up makes rows 24..47 red, the rows stored last and shown on top.
    // Top-down, rows 0..23 are red. Both show red over blue.
    bool upper = bottomUp ? row >= height / 2 : row < height / 2;
    std::fill_n(pixels.begin() + size_t(row) * width, width, upper ? kRed : kBlue);
  }
  return pixels;
}

// Loose thresholds leave room for lossy compression and YUV round-trip error.
bool IsRed(const Rgb& c) { return c.r > 200 && c.g < 60 && c.b < 60; }
bool IsBlue(const Rgb& c) { return c.b > 200 && c.r < 60 && c.g < 60; }

// ---------------------------------------------------------------------------
// Writing and reading back

struct EncodeCase {
  const char* name;
  uint16_t outputWidth, outputHeight, frameWidth, frameHeight;
  uint16_t aspectX, aspectY;
  double fps;
  int preset;
  bool throughBitmap;  // WriteFrame with a top-down picture instead of WriteSample
  std::vector<int64_t> packetMs;  // the file's time of each frame, in whole milliseconds
};

// Lets gtest print the case's name in failure messages instead of its raw bytes.
void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

class MovieEncode : public MovieFolder, public testing::WithParamInterface<EncodeCase> {};

TEST_P(MovieEncode, ReadsBackAsWrittenWithColoursInPlace) {
  const EncodeCase& c = GetParam();
  std::u16string file = Path16("out.wmv");
  {
    MovieWriter writer(file.c_str(), c.outputWidth, c.outputHeight, c.frameWidth, c.frameHeight,
                       c.aspectX, c.aspectY, c.fps, c.preset, kTool);
    ASSERT_EQ(writer.Result(), S_OK);
    ASSERT_EQ(writer.BeginWriting(), S_OK);
    // The sample path gets bottom-up pixels and the bitmap path top-down ones, so both are
    // expected to read back red on top.
    auto pixels = RedOverBlue(c.frameWidth, c.frameHeight, !c.throughBitmap);
    // Rows are packed at frameWidth*4 bytes with no padding.
    MovieBitmap bitmap{c.frameWidth, c.frameHeight, 32, size_t(c.frameWidth) * 4, pixels.data()};
    for (int i = 0; i < kFrames; ++i) {
      ASSERT_EQ(c.throughBitmap ? writer.WriteFrame(bitmap) : writer.WriteSample(pixels.data()),
                S_OK);
    }
    ASSERT_EQ(writer.Close(), S_OK);
  }
  // The writer was destroyed at the end of the block above, so any temporary file would already be
  // gone.
  EXPECT_EQ(Entries(), std::vector<std::string>{"out.wmv"});  // no temporary left over

  ReadMovie movie = ReadMovieFile((dir_ / "out.wmv").string());
  ASSERT_TRUE(movie.ok) << movie.error;
  EXPECT_EQ(movie.formatName, "asf");
  EXPECT_EQ(movie.codecName, "wmv2");
  // The FourCC packs its characters little-endian, with 'W' in the lowest byte.
  EXPECT_EQ(movie.codecTag, uint32_t('W' | 'M' << 8 | 'V' << 16 | '2' << 24));
  EXPECT_EQ(movie.streamCount, 1);  // no sound track
  EXPECT_EQ(movie.width, c.outputWidth);
  EXPECT_EQ(movie.height, c.outputHeight);
  EXPECT_EQ(movie.decodedFrames, kFrames);

  // Each frame ends one period after the start (the writer's sample times), rounded to milliseconds.
  EXPECT_EQ(movie.packetTimesMs, c.packetMs);

  EXPECT_EQ(movie.tags["WM/ToolName"], platform::Utf16ToUtf8(kTool));
  EXPECT_EQ(movie.tags["encoded_by"], platform::Utf16ToUtf8(kTool));
  for (const auto& [key, value] : movie.tags) {
    // No tag may carry FFmpeg's library signature "Lavf".
    EXPECT_EQ(value.find("Lavf"), std::string::npos) << key << " names the library";
  }

  // The pixel aspect ratio that shows the picture at aspectX:aspectY.
  int64_t sarNum = movie.sampleAspectNum, sarDen = movie.sampleAspectDen;
  ASSERT_GT(sarNum, 0);
  ASSERT_GT(sarDen, 0);
  // Cross-multiplied form of sar*width/height = aspectX/aspectY. Example: 720x576 at 4:3 requires
  // num*2160 = den*2304, so 16:15.
  EXPECT_EQ(sarNum * c.outputWidth * c.aspectY, sarDen * c.outputHeight * c.aspectX);

  for (int i = 0; i < movie.decodedFrames; ++i) {
    const Rgb& up = movie.upperColours[i];
    const Rgb& low = movie.lowerColours[i];
    EXPECT_TRUE(IsRed(up)) << "frame " << i << " upper " << up.r << "," << up.g << "," << up.b;
    EXPECT_TRUE(IsBlue(low)) << "frame " << i << " lower " << low.r << "," << low.g << "," << low.b;
  }
}

// Expected times are sample ends rounded to milliseconds. At 30 fps frame 1 ends at 33.33 ms,
// giving 33, and frame 2 at 66.67 ms, giving 67. At 29.97 fps frame 7 ends at 233.57 ms, giving
// 234 where 30 fps gives 233. OddFrameSize takes an odd 101x75 frame into an even 100x74 output.
INSTANTIATE_TEST_SUITE_P(
    Cases, MovieEncode,
    testing::Values(
        EncodeCase{"SameSize30", 320, 240, 320, 240, 4, 3, 30.0, 0, false,
                   {33, 67, 100, 133, 167, 200, 233, 267, 300, 333}},
        EncodeCase{"Scaled25Pal", 720, 576, 640, 360, 4, 3, 25.0, 1, false,
                   {40, 80, 120, 160, 200, 240, 280, 320, 360, 400}},
        EncodeCase{"Bitmap2997", 320, 180, 640, 360, 16, 9, 29.97, 2, true,
                   {33, 67, 100, 133, 167, 200, 234, 267, 300, 334}},
        EncodeCase{"OddFrameSize", 100, 74, 101, 75, 3, 2, 15.0, 1, true,
                   {67, 133, 200, 267, 333, 400, 467, 533, 600, 667}}),
    [](const testing::TestParamInfo<EncodeCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Times, aspect values and presets

TEST(MovieWriterValues, SampleTimesTruncateFromTheFirstFramePeriod) {
  // Times are in units of 10^7 per second, truncated. Example: frame 1 at 30 fps is 10^7/30 =
  // 333333.3, stored as 333333. The last case is 4294967295*10^7/30 = 1431655765000000 exactly.
  struct Case {
    double fps;
    uint32_t counter;
    int64_t time;
  } cases[] = {
      {30, 1, 333333},   {30, 2, 666666},   {30, 3, 1000000},
      {25, 1, 400000},   {25, 2, 800000},   {25, 3, 1200000},
      // Long movies keep exact times (no 32-bit wrap of counter x 10^7).
      {25, 100000, 40000000000}, {30, 0xFFFFFFFFu, 1431655765000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MovieWriter::SampleTime(c.counter, c.fps), c.time) << c.fps << " fps, frame " << c.counter;
  }
}

// The expected values are unreduced: x = height*aspectX and y = width*aspectY. Example: 720x576 at
// 4:3 gives x 576*4 = 2304 and y 720*3 = 2160, and 1280x720 at 16:9 gives 11520 for both, meaning
// square pixels.
TEST(MovieWriterValues, AspectValuesGivePixelShapeForTheDisplayRatio) {
  struct Case {
    uint16_t width, height, aspectX, aspectY;
    uint32_t x, y;
  } cases[] = {
      {1280, 720, 16, 9, 11520, 11520},  // square pixels
      {720, 576, 4, 3, 2304, 2160},
      {720, 576, 0, 3, 0, 0},  // a zero value stores none
      {720, 576, 4, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // BeginWriting is never called here; only the values set in the constructor are read.
    MovieWriter writer(u"unused.wmv", c.width, c.height, 64, 64, c.aspectX, c.aspectY, 30, 0, nullptr);
    ASSERT_EQ(writer.Result(), S_OK);
    EXPECT_EQ(writer.AspectRatioX(), c.x) << c.width << "x" << c.height;
    EXPECT_EQ(writer.AspectRatioY(), c.y) << c.width << "x" << c.height;
  }
}

TEST(MovieWriterValues, PresetsRunFromFairToBest) {
  // Presets 0, 1 and 2 give falling quantisers. Presets below 0 or above 2 give the same value as
  // preset 2.
  int fair = MovieWriter::QuantiserForPreset(0);
  int high = MovieWriter::QuantiserForPreset(1);
  int best = MovieWriter::QuantiserForPreset(2);
  EXPECT_GT(fair, high);
  EXPECT_GT(high, best);
  EXPECT_EQ(MovieWriter::QuantiserForPreset(-1), best);
  EXPECT_EQ(MovieWriter::QuantiserForPreset(7), best);
}

// Without aspect values or a tool name the movie carries neither.
TEST_F(MovieFolder, NoAspectAndNoToolStoreNothing) {
  std::u16string file = Path16("plain.wmv");
  {
    // Aspect 0:0 and a null tool name should leave no aspect and no tags in the file.
    MovieWriter writer(file.c_str(), 64, 48, 64, 48, 0, 0, 30, 0, nullptr);
    ASSERT_EQ(writer.BeginWriting(), S_OK);
    auto pixels = RedOverBlue(64, 48, true);
    ASSERT_EQ(writer.WriteSample(pixels.data()), S_OK);
  }  // destroying the writer closes the movie
  ReadMovie movie = ReadMovieFile((dir_ / "plain.wmv").string());
  ASSERT_TRUE(movie.ok) << movie.error;
  EXPECT_EQ(movie.decodedFrames, 1);
  // gtest streams the message only when the check fails, so begin() is dereferenced only when a
  // tag exists.
  EXPECT_TRUE(movie.tags.empty()) << movie.tags.begin()->first;
  // Either no aspect is stored or a square 1:1 one.
  EXPECT_TRUE(movie.sampleAspectNum == 0 || movie.sampleAspectNum == movie.sampleAspectDen);
}

// ---------------------------------------------------------------------------
// Refused input

TEST(MovieWriterErrors, BadArgumentsAreKeptAndEveryCallAborts) {
  // A constructor failure is kept in Result, a null file takes precedence over zero sizes, and
  // every later call returns E_ABORT except Close, which returns S_OK. Only odd output sizes are
  // refused; odd frame sizes are accepted elsewhere.
  struct Case {
    const char* what;
    const char16_t* file;
    uint16_t outputWidth, outputHeight, frameWidth, frameHeight;
    double fps;
    HRESULT result;
  } cases[] = {
      {"null file", nullptr, 64, 48, 64, 48, 30, E_POINTER},
      {"null file wins over zero sizes", nullptr, 0, 0, 0, 0, 0, E_POINTER},
      {"output width 0", u"a.wmv", 0, 48, 64, 48, 30, E_INVALIDARG},
      {"output height 0", u"a.wmv", 64, 0, 64, 48, 30, E_INVALIDARG},
      {"frame width 0", u"a.wmv", 64, 48, 0, 48, 30, E_INVALIDARG},
      {"frame height 0", u"a.wmv", 64, 48, 64, 0, 30, E_INVALIDARG},
      {"rate 0", u"a.wmv", 64, 48, 64, 48, 0, E_INVALIDARG},
      {"negative rate", u"a.wmv", 64, 48, 64, 48, -30, E_INVALIDARG},
      {"rate not a number", u"a.wmv", 64, 48, 64, 48, std::nan(""), E_INVALIDARG},
      {"odd output width", u"a.wmv", 65, 48, 64, 48, 30, E_INVALIDARG},
      {"odd output height", u"a.wmv", 64, 47, 64, 48, 30, E_INVALIDARG},
  };
  std::vector<uint8_t> frame(64 * 48 * 4);
  for (const Case& c : cases) {
    MovieWriter writer(c.file, c.outputWidth, c.outputHeight, c.frameWidth, c.frameHeight, 4, 3,
                       c.fps, 0, nullptr);
    EXPECT_EQ(writer.Result(), c.result) << c.what;
    EXPECT_EQ(writer.BeginWriting(), E_ABORT) << c.what;
    EXPECT_EQ(writer.WriteSample(frame.data()), E_ABORT) << c.what;
    MovieBitmap bitmap{64, 48, 32, 64 * 4, frame.data()};
    EXPECT_EQ(writer.WriteFrame(bitmap), E_ABORT) << c.what;
    EXPECT_EQ(writer.Close(), S_OK) << c.what;
  }
}

// A folder that does not exist and a file used as a folder both give path-not-found, while a
// folder's own name gives access denied. Because the constructor succeeded, a WriteSample after
// the failed BeginWriting returns E_UNEXPECTED rather than E_ABORT.
TEST_F(MovieFolder, UnwritablePlacesFailBeginWriting) {
  std::ofstream(dir_ / "plain-file") << "not a folder";
  fs::create_directory(dir_ / "a-folder");
  struct Case {
    const char* what;
    std::string name;
    HRESULT result;
  } cases[] = {
      {"missing folder", "no-such-folder/out.wmv", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
      {"file used as folder", "plain-file/out.wmv", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
      {"name of a folder", "a-folder", E_ACCESSDENIED},
  };
  for (const Case& c : cases) {
    std::u16string file = Path16(c.name);
    MovieWriter writer(file.c_str(), 64, 48, 64, 48, 4, 3, 30, 0, nullptr);
    ASSERT_EQ(writer.Result(), S_OK);
    EXPECT_EQ(writer.BeginWriting(), c.result) << c.what;
    std::vector<uint8_t> frame(64 * 48 * 4);
    EXPECT_EQ(writer.WriteSample(frame.data()), E_UNEXPECTED) << c.what;
  }
  // Only the two entries the test made remain, so no failed attempt leaves a file.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"a-folder", "plain-file"}));
}

TEST_F(MovieFolder, ProtectedOutputsAreRefusedAndTheLongestNamesWritten) {
  // An existing movie the user may not write stays as it was.
  ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
  std::ofstream(dir_ / "theirs.wmv") << "old movie";
  std::u16string theirs = Path16("theirs.wmv");
  EXPECT_EQ(test_support::RunAsOtherUser([&] {
              MovieWriter writer(theirs.c_str(), 64, 48, 64, 48, 4, 3, 30, 0, nullptr);
              return writer.BeginWriting();
            }),
            E_ACCESSDENIED);

  // 251 'm's plus ".wmv" makes 255 bytes, the usual per-name limit on Linux file systems; the
  // Entries check shows no other name is left beside it.
  const std::string longest = std::string(251, 'm') + ".wmv";  // 255 bytes
  std::u16string file = Path16(longest);
  MovieWriter writer(file.c_str(), 64, 48, 64, 48, 4, 3, 30, 0, nullptr);
  ASSERT_EQ(writer.BeginWriting(), S_OK);
  std::vector<uint8_t> frame(64 * 48 * 4);
  ASSERT_EQ(writer.WriteSample(frame.data()), S_OK);
  ASSERT_EQ(writer.Close(), S_OK);
  EXPECT_EQ(Entries(), (std::vector<std::string>{longest, "theirs.wmv"}));
  std::ifstream in(dir_ / "theirs.wmv");
  std::string old;
  std::getline(in, old);
  EXPECT_EQ(old, "old movie");
}

// Values the constructor accepts but the file cannot hold.
TEST_F(MovieFolder, BeginWritingRefusesRatesAndSizesBeyondTheFile) {
  // Both width cases use values the constructor accepts. 16386 is the output case because odd
  // output widths are already refused there, while frame widths may be odd, so 16385 works. 1001
  // fps gives a frame period under one millisecond.
  struct Case {
    const char* what;
    uint16_t outputWidth, frameWidth;
    double fps;
  } cases[] = {
      {"more than one frame per millisecond", 64, 64, 1001},
      {"output wider than 16384", 16386, 64, 30},
      {"frame wider than 16384", 64, 16385, 30},
  };
  std::u16string file = Path16("out.wmv");
  for (const Case& c : cases) {
    MovieWriter writer(file.c_str(), c.outputWidth, 48, c.frameWidth, 48, 4, 3, c.fps, 0, nullptr);
    ASSERT_EQ(writer.Result(), S_OK) << c.what;
    EXPECT_EQ(writer.BeginWriting(), E_INVALIDARG) << c.what;
  }
  // A refused BeginWriting creates nothing under the name.
  EXPECT_TRUE(Entries().empty());
}

TEST_F(MovieFolder, OnlyPicturesOfTheFrameSizeAreTaken) {
  std::u16string file = Path16("out.wmv");
  MovieWriter writer(file.c_str(), 64, 48, 32, 24, 4, 3, 30, 0, nullptr);
  ASSERT_EQ(writer.BeginWriting(), S_OK);
  // Large enough for the largest picture below, 33x25 at 4 bytes.
  std::vector<uint8_t> pixels(33 * 25 * 4);
  struct Case {
    const char* what;
    MovieBitmap bitmap;
    HRESULT result;
  } cases[] = {
      {"wider", {33, 24, 32, 33 * 4, pixels.data()}, E_INVALIDARG},
      {"taller", {32, 25, 32, 32 * 4, pixels.data()}, E_INVALIDARG},
      {"smaller", {31, 23, 32, 31 * 4, pixels.data()}, E_INVALIDARG},
      {"24 bits", {32, 24, 24, 32 * 3, pixels.data()}, E_INVALIDARG},
      {"rows too short", {32, 24, 32, 32 * 4 - 4, pixels.data()}, E_INVALIDARG},
      {"no bits", {32, 24, 32, 32 * 4, nullptr}, E_POINTER},
      {"padded rows", {32, 24, 32, 33 * 4, pixels.data()}, S_OK},
  };
  // Only "padded rows" is accepted: a stride above width*4 is allowed, a shorter one is not, and
  // size and bit depth must match the 32x24 frame exactly.
  for (const Case& c : cases) EXPECT_EQ(writer.WriteFrame(c.bitmap), c.result) << c.what;
  EXPECT_EQ(writer.WriteSample(nullptr), E_POINTER);
  // A second BeginWriting on a writer already writing is refused.
  EXPECT_EQ(writer.BeginWriting(), E_UNEXPECTED);  // already writing
  EXPECT_EQ(writer.Close(), S_OK);
  ReadMovie movie = ReadMovieFile((dir_ / "out.wmv").string());
  ASSERT_TRUE(movie.ok) << movie.error;
  EXPECT_EQ(movie.decodedFrames, 1);  // only the accepted picture
}

// ---------------------------------------------------------------------------
// The file under the movie's name is replaced only by a complete movie.

TEST_F(MovieFolder, ExistingFileStaysUntilTheMovieIsComplete) {
  fs::path target = dir_ / "movie.wmv";
  std::ofstream(target) << "the previous movie";
  std::u16string file = Path16("movie.wmv");
  MovieWriter writer(file.c_str(), 64, 48, 64, 48, 4, 3, 30, 0, nullptr);
  ASSERT_EQ(writer.BeginWriting(), S_OK);
  auto pixels = RedOverBlue(64, 48, true);
  ASSERT_EQ(writer.WriteSample(pixels.data()), S_OK);
  // 18 bytes is the length of "the previous movie".
  EXPECT_EQ(fs::file_size(target), 18u);  // still the previous movie while writing
  ASSERT_EQ(writer.Close(), S_OK);
  EXPECT_EQ(Entries(), std::vector<std::string>{"movie.wmv"});
  ReadMovie movie = ReadMovieFile(target.string());
  ASSERT_TRUE(movie.ok) << movie.error;
  EXPECT_EQ(movie.decodedFrames, 1);
}

// Limits the size of files this process may write, so writing fails part-way
// as on a full disk (works for root too).
class FileSizeLimit {
 public:
  // Lowers only the soft RLIMIT_FSIZE limit and ignores SIGXFSZ, so a write past the limit fails
  // with an error instead of killing the process. The destructor restores the saved limit and the
  // previous handler.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit saved_{};
  sighandler_t previousHandler_;
};

// A 200 KiB limit with random 256x256 frames at preset 2 makes a write fail part-way. The loop
// stops at the first failed WriteSample, up to 40 frames. Close must fail either way, and with the
// same code when a write already failed, since the failure may show only when Close writes out
// what is left.
TEST_F(MovieFolder, FailedWriteKeepsThePreviousFileAndLeavesNoPart) {
  fs::path target = dir_ / "movie.wmv";
  std::ofstream(target) << "the previous movie";
  std::u16string file = Path16("movie.wmv");
  constexpr uint16_t kSize = 256;
  // A fixed seed makes the noise, and so the file sizes, the same on every run.
  std::mt19937 random(7);  // noise compresses badly, so the file grows fast
  std::vector<uint32_t> noise(size_t(kSize) * kSize);
  HRESULT firstFailure = S_OK;
  {
    FileSizeLimit limit(200 * 1024);
    MovieWriter writer(file.c_str(), kSize, kSize, kSize, kSize, 1, 1, 30, 2, nullptr);
    ASSERT_EQ(writer.BeginWriting(), S_OK);
    for (int i = 0; i < 40 && SUCCEEDED(firstFailure); ++i) {
      for (uint32_t& p : noise) p = random();
      firstFailure = writer.WriteSample(noise.data());
    }
    HRESULT closed = writer.Close();
    EXPECT_TRUE(FAILED(closed));
    if (FAILED(firstFailure)) {
      EXPECT_EQ(closed, firstFailure);
    }
  }
  std::string kept;
  std::getline(std::ifstream(target), kept);
  EXPECT_EQ(kept, "the previous movie");
  EXPECT_EQ(Entries(), std::vector<std::string>{"movie.wmv"});
}

// The encoder's libraries talk on stderr by default (hundreds of remarks a
// movie at the best quality); once the movie module is loaded their remarks go
// nowhere and their errors to the program's log only.
std::vector<std::string> encoderLines;
// Collects every line the encoder log callback passes on, in order.
void KeepEncoderLine(const char* line) { encoderLines.emplace_back(line); }

TEST_F(MovieFolder, TheEncodersRemarksStayOffStderr) {
  // The callback is set before the writer is made, so it is in place before any encoding starts.
  platform::media::SetEncoderLog(&KeepEncoderLine);
  encoderLines.clear();
  std::u16string file = Path16("noise.wmv");
  constexpr uint16_t kSize = 128;
  std::mt19937 random(11);
  std::vector<uint32_t> noise(size_t(kSize) * kSize);
  testing::internal::CaptureStderr();
  {
    MovieWriter writer(file.c_str(), kSize, kSize, kSize, kSize, 1, 1, 30, 2, nullptr);
    EXPECT_EQ(writer.BeginWriting(), S_OK);
    for (int i = 0; i < 10; ++i) {
      // The top byte is forced to FF so every pixel is opaque.
      for (uint32_t& p : noise) p = random() | 0xFF000000u;
      EXPECT_EQ(writer.WriteSample(noise.data()), S_OK);
    }
    EXPECT_EQ(writer.Close(), S_OK);
  }
  // The libraries' own log, as the encoder writes to it.
  av_log(nullptr, AV_LOG_INFO, "warning, clipping %d dct coefficients to %d..%d\n", 3, -127, 127);
  av_log(nullptr, AV_LOG_WARNING, "a warning\n");
  av_log(nullptr, AV_LOG_ERROR, "an error %d\n", 7);
  const std::string printed = testing::internal::GetCapturedStderr();
  platform::media::SetEncoderLog(nullptr);
  // Once the callback is cleared, this error must not be added to encoderLines, so the vector
  // holds exactly one line.
  av_log(nullptr, AV_LOG_ERROR, "an error nobody keeps\n");
  EXPECT_EQ(printed, "");
  EXPECT_EQ(encoderLines, std::vector<std::string>{"an error 7"});
  EXPECT_TRUE(fs::exists(dir_ / "noise.wmv"));
}

}  // namespace
