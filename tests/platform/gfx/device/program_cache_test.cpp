// Shader programs are kept between runs as the driver's binaries: a program
// linked once loads from its file on the next device and draws the same, and a
// file that does not fit (damaged, cut short, other sources, not a file of
// ours, one that others may write) is compiled again and replaced, never trusted.
#include <epoxy/gl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "gl_fixture.h"

namespace platform::gfx::test {
namespace {

struct Vertex {
  float x, y, z;
  D3DCOLOR colour;
};
constexpr DWORD kFvf = 0x002 | 0x040;  // position, diffuse

const char* kVs = R"(
in vec3 in_Position;
in vec4 in_Colour;
out vec4 v_colour;
void main() {
  gl_Position = gfxFromD3DClip(vec4(in_Position, 1.0));
  v_colour = in_Colour;
}
)";
const char* kFs = R"(
in vec4 v_colour;
uniform vec4 g_tint;
out vec4 o_colour;
void main() { o_colour = v_colour * g_tint; }
)";

namespace fs = std::filesystem;

class ProgramCacheTest : public GlFixture {
 protected:
  void SetUp() override {
    cache_ = fs::temp_directory_path() / ("program-cache-" + std::to_string(getpid()));
    fs::remove_all(cache_);
    setenv("XDG_CACHE_HOME", cache_.c_str(), 1);
    GlFixture::SetUp();
    if (HasFatalFailure()) return;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (formats == 0) GTEST_SKIP() << "the driver offers no program binary format";
  }
  void TearDown() override {
    program_.Reset();
    GlFixture::TearDown();
    unsetenv("XDG_CACHE_HOME");
    fs::remove_all(cache_);
  }
  // A new device on a new context, as the next run of a program has.
  void Restart() {
    program_.Reset();
    GlFixture::TearDown();
    GlFixture::SetUp();
  }
  // Links the program and draws a full-screen quad tinted half grey; true when the frame shows it.
  void DrawWithProgram() {
    std::string prelude(DeviceBackend::ShaderPrelude()), log;
    program_ = Backend(device_.Get())->CreateProgram("cached", prelude + kVs, prelude + kFs, &log);
    ASSERT_TRUE(program_) << log;
    params_.resize(1);
    params_[0].name = "g_tint";
    params_[0].type = ParamType::Float4;
    params_[0].f = {0.5f, 0.5f, 0.5f, 1.0f};
    Backend(device_.Get())->SetProgram(program_.Get(), &params_);
    ASSERT_EQ(device_->SetFVF(kFvf), S_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), S_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), S_OK);
    const Vertex v[4] = {{-1, 1, 0.5f, 0xFFFF8040}, {1, 1, 0.5f, 0xFFFF8040},
                         {-1, -1, 0.5f, 0xFFFF8040}, {1, -1, 0.5f, 0xFFFF8040}};
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex)), S_OK);
    ReadFrame();
    EXPECT_TRUE(Near(10, 10, 0x804020));
  }
  // The file of the test's program (the device keeps programs of its own beside
  // it), with its inode: a replacement gets a new one.
  fs::path ProgramFile(ino_t* inode) {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(cache_ / "Vexmora/Prismadel/Programs")) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      const std::string bytes(std::istreambuf_iterator<char>(in), {});
      if (bytes.find("g_tint") != std::string::npos) files.push_back(e.path());
    }
    EXPECT_EQ(files.size(), 1u);
    if (files.empty()) return {};
    struct stat st {};
    EXPECT_EQ(stat(files[0].c_str(), &st), 0);
    *inode = st.st_ino;
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    return files[0];
  }

  fs::path cache_;
  ComPtr<ShaderProgram> program_;
  std::vector<ProgramParam> params_;
};

TEST_F(ProgramCacheTest, AProgramLinkedOnceLoadsFromItsBinaryAtTheNextStartAndDrawsTheSame) {
  ASSERT_NO_FATAL_FAILURE(DrawWithProgram());
  ino_t first = 0;
  const fs::path file = ProgramFile(&first);
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(fs::status(file.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);

  Restart();
  ASSERT_NO_FATAL_FAILURE(DrawWithProgram());
  ino_t second = 0;
  EXPECT_EQ(ProgramFile(&second), file);
  EXPECT_EQ(second, first) << "the program was compiled again instead of loaded";
}

TEST_F(ProgramCacheTest, AFileThatDoesNotFitIsCompiledAgainAndReplaced) {
  ASSERT_NO_FATAL_FAILURE(DrawWithProgram());
  ino_t inode = 0;
  const fs::path file = ProgramFile(&inode);
  ASSERT_FALSE(file.empty());
  std::string good;
  {
    std::ifstream in(file, std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  struct Case {
    const char* what;
    std::string bytes;
    fs::perms mode = fs::perms::owner_read | fs::perms::owner_write;
  };
  std::string damaged = good, otherSource = good;
  damaged[damaged.size() - 9] ^= 0x5A;  // inside the driver's binary
  otherSource[otherSource.find("g_tint")] = 'G';
  const Case cases[] = {
      {"a damaged binary", damaged},
      {"a file cut short", good.substr(0, good.size() / 2)},
      {"a stored program of other sources", otherSource},
      {"a file of something else", std::string(good.size(), 'x')},
      {"a good file that others may write", good, fs::perms::owner_read | fs::perms::owner_write |
                                                      fs::perms::group_write | fs::perms::others_write},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
    fs::permissions(file, c.mode);
    Restart();
    ASSERT_NO_FATAL_FAILURE(DrawWithProgram());
    ino_t replaced = 0;
    EXPECT_EQ(ProgramFile(&replaced), file);
    EXPECT_NE(replaced, inode) << "the file was kept";
    inode = replaced;
  }
}

TEST_F(ProgramCacheTest, ADriverSeenForTheFirstTimeRemovesTheProgramsOfTheOthers) {
  const fs::path programs = cache_ / "Vexmora/Prismadel/Programs", old = programs / "0123456789abcdef";
  fs::remove_all(programs);
  fs::create_directories(old);
  std::ofstream(old / "fedcba9876543210") << "an old driver's program";
  Restart();
  ASSERT_NO_FATAL_FAILURE(DrawWithProgram());
  EXPECT_FALSE(fs::exists(old));
  ino_t inode = 0;
  EXPECT_FALSE(ProgramFile(&inode).empty());
}

}  // namespace
}  // namespace platform::gfx::test
