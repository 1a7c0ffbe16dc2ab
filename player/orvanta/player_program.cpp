#include "player/orvanta/player_program.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "foundation/movie_writer.h"
#include "platform/media/wmv_file_writer.h"
#include "foundation/progress_dialog_worker.h"
#include "platform/core/clock.h"
#include "platform/core/crt_rand.h"
#include "platform/core/quit_hold.h"
#include "platform/core/text.h"
#include "platform/gfx/device/device.h"
#include "platform/gfx/gl/context.h"
#include "player/app/display_capabilities.h"
#include "player/app/frame_rows.h"
#include "player/app/load_error_texts.h"
#include "player/app/player_app_state.h"
#include "player/app/playlist_item.h"
#include "player/app/quit_signal.h"
#include "player/app/vsync_stand_in.h"
#include "player/orvanta/owned_message_box.h"
#include "player/runtime/base/diagnostic_log.h"
#include "player/runtime/base/frame_clock.h"
#include "player/runtime/base/player_state.h"
#include "player/runtime/drawing/device_lifecycle.h"
#include "player/runtime/scene/material_state.h"
#include "player/runtime/scene/motion_timeline.h"
#include "player/runtime/scene/object_instance.h"
#include "player/runtime/scene/scene_instance.h"
#include "scene_model/object_record.h"
#include "scene_model/record_stream.h"

using namespace player::app;
using namespace player::runtime;
using namespace scene_model;

namespace player::orvanta {

namespace {

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

constexpr double kErrorSceneSeconds = 15.0;
constexpr DWORD kMaxAnisotropyUsed = 4;

double Seconds() {
  return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
}

void Trace(Program& p, const char* format, auto... args) {
  if (!p.traceFrames) return;
  std::fprintf(stderr, "orvanta: ");
  std::fprintf(stderr, format, args...);
  std::fputc('\n', stderr);
}

bool IsSoftwareRenderer() {
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!renderer) return false;
  return std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe") || std::strstr(renderer, "swrast");
}

// ---- Load error scene ---------------------------------------------------------

void ShowLoadErrorScene(platform::gfx::Device* device) {
  if (!device) return;
  const HRESULT code = LoadErrorSceneCode();
  const bool sceneCurrent = CurrentSceneInstance() != nullptr;
  CreateSceneInstance(nullptr);
  const LoadErrorText text = LoadErrorTexts(code, sceneCurrent);
  AddMessageToScenes(text.message.c_str(), device, text.title.c_str());
  SelectNextSceneInstance();
}

DeviceHooks Hooks(Program& p);

// ---- Device callbacks --------------------------------------------------------

bool IsDeviceAcceptable(const D3DCAPS9& caps, D3DFORMAT, D3DFORMAT, bool, void* context) {
  auto& p = *static_cast<Program*>(context);
  if (caps.PixelShaderVersion < D3DPS_VERSION(2, 0)) {
    ShowPlayerMessage(p, u"Pixel Shader 2.0 not supported", true, u"TITLE");
    return false;
  }
  // Blending after the pixel shader is part of every OpenGL 3.3 device.
  return true;
}

bool ModifyDeviceSettings(platform::gfx::DeviceSettings*, void* context) {
  auto& p = *static_cast<Program*>(context);
  if (!p.softwareWarningGiven) {
    p.softwareWarningGiven = true;
    if (IsSoftwareRenderer()) {
      // Only a note: a screen saver or a movie job has nobody to answer a question.
      if (Player().logOn) WriteLog(S_OK, "The graphics device is a software renderer: frames may be slow");
      if (isatty(STDERR_FILENO)) {
        std::fprintf(stderr, "orvanta: the graphics device is a software renderer; frames may be slow\n");
      }
    }
  }
  return true;
}

HRESULT OnDeviceCreated(platform::gfx::Device* device, const D3DSURFACE_DESC* backBuffer, void* context) {
  auto& p = *static_cast<Program*>(context);
  p.device = device;
  return RuntimeDeviceCreated(device, *backBuffer, Hooks(p));
}

HRESULT CreateCaptureSurfaces(Program& p, platform::gfx::Device* device, const D3DSURFACE_DESC&) {
  p.captureSurface = nullptr;
  // The movie's size: a supersampled back buffer is resolved and scaled down
  // into it on the GPU, so only the movie's pixels are read back.
  const PlayerAppState& app = App();
  return device->CreateRenderTarget(app.movieWidth, app.movieHeight, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0,
                                    true, p.captureSurface.ReleaseAndGetAddressOf());
}

HRESULT OnDeviceReset(platform::gfx::Device* device, const D3DSURFACE_DESC* backBuffer, void* context) {
  auto& p = *static_cast<Program*>(context);
  p.device = device;
  App().reapplyExecutionState = true;
  return RuntimeDeviceReset(device, *backBuffer, Hooks(p));
}

void OnDeviceLost(void* context) { RuntimeDeviceLost(Hooks(*static_cast<Program*>(context))); }

void OnDeviceDestroyed(void* context) {
  auto& p = *static_cast<Program*>(context);
  RuntimeDeviceDestroyed();
  p.device = nullptr;
  Trace(p, "%s", "device released");
}

DeviceHooks Hooks(Program& p) {
  DeviceHooks hooks;
  hooks.showErrorScene = [](platform::gfx::Device* device) {
    ShowLoadErrorScene(device);
    if (!App().playlist) App().endTime = kErrorSceneSeconds;
  };
  hooks.recordDisplay = [&p](platform::gfx::Device* device, const D3DSURFACE_DESC& backBuffer) {
    PlayerAppState& app = App();
    RecordDisplayCapabilities(p.info, app.windowed, backBuffer.Format, [device] {
      D3DCAPS9 caps;
      return SUCCEEDED(device->GetDeviceCaps(&caps)) ? caps.MultiSampleTypes : 0u;
    });
    // The movie job's own smoothing is not a setting to keep.
    if (!app.movieMode) WriteBackMultiSampleType(p.info, app, uint32_t(backBuffer.MultiSampleType));
  };
  hooks.createCaptureSurfaces = [&p](platform::gfx::Device* device, const D3DSURFACE_DESC& backBuffer) {
    PlayerAppState& app = App();
    if (!app.movieMode) return;
    if (Player().logOn) WriteLog(S_OK, "ResetDevice - movie");
    if (FAILED(CreateCaptureSurfaces(p, device, backBuffer))) {
      // Without a way to read frames the run goes on as a plain player.
      app.movieMode = false;
      p.captureHost.CloseWriter();
      p.captureHost.CloseProgress();
    }
  };
  hooks.releaseCaptureSurfaces = [&p] { p.captureSurface = nullptr; };
  return hooks;
}

void OnFrameMove(double, float, void*) {}

// ---- Frame path -------------------------------------------------------------

void OnFrameRender(platform::gfx::Device* device, double time, float, void* context) {
  auto& p = *static_cast<Program*>(context);
  PlayerAppState& app = App();
  // From the second frame on every thread, the GL driver's drawing threads
  // too, runs at idle priority, so the drawing never competes with other
  // programs; start-up and the first frame keep normal priority so a busy
  // machine does not hold the first picture back. The driver starts some
  // threads late and raises them to a class of its own: once a second they
  // are put back.
  if (const double now = Seconds(); p.framesDrawn > 0 && now >= p.nextThreadCheck) {
    LowerAllThreadsToIdle(p.inputWatch.ThreadId());
    p.nextThreadCheck = now + 1.0;
  }
  if (p.vsync) {
    if (const double wait = p.vsync->OnFrameStart(Seconds()); wait > 0.0) {
      std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
  }
  p.frameStartTick = platform::GetTickCount();
  const FrameTimes times = BeginFrame(app, Player(), p.sequencerHost, time, app.movieWriter != nullptr);
  CountMovieFrame(app, app.movieWriter != nullptr);
  RenderSceneFrame(device, times.sceneTime);
  EndFrame(app, p.sequencerHost, times.sceneTime);
  ++p.framesDrawn;
  CountFramesForQuit(p.framesDrawn);
  if (p.framesDrawn == 1) {
    Trace(p, "first frame drawn after %.3f s at %ux%u", Seconds() - p.startSeconds,
          unsigned(device->BackBufferWidth()), unsigned(device->BackBufferHeight()));
  }
  if (p.framesDrawn == 3 || p.framesDrawn % 600 == 0) Trace(p, "%llu frames drawn", static_cast<unsigned long long>(p.framesDrawn));
  const uint32_t sleep = FrameSleepMs(app.frameInterval, p.frameStartTick, platform::GetTickCount());
  if (sleep > 0) SDL_Delay(sleep);
}

// ---- Movie capture -----------------------------------------------------------

// Copies the presented frame, scaled to the movie's size by the device, into
// the bottom-up frame bytes. False when a step of the device failed: the frame
// is drawn again.
bool ReadMovieFrame(Program& p, platform::gfx::Device* device) {
  platform::gfx::ComPtr<platform::gfx::Surface> backBuffer;
  if (!p.captureSurface || FAILED(device->GetRenderTarget(0, backBuffer.ReleaseAndGetAddressOf()))) return false;
  if (FAILED(device->StretchRect(backBuffer.Get(), nullptr, p.captureSurface.Get(), nullptr, D3DTEXF_LINEAR))) {
    return false;
  }
  D3DSURFACE_DESC desc;
  p.captureSurface->GetDesc(&desc);
  D3DLOCKED_RECT locked;
  if (FAILED(p.captureSurface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return false;
  CopyFrameBottomUp(static_cast<const uint8_t*>(locked.pBits), size_t(locked.Pitch), desc.Width, desc.Height,
                    &p.movieBits);
  p.captureSurface->UnlockRect();
  return true;
}

void CaptureMovieFrame(platform::gfx::Device* device, double, float, void* context) {
  auto& p = *static_cast<Program*>(context);
  PlayerAppState& app = App();
  if (!app.movieWriter) return;
  if (!ReadMovieFrame(p, device)) return;
  const bool written = SUCCEEDED(app.movieWriter->WriteSample(p.movieBits.data()));
  AccountMovieFrame(app, written, app.movieProgress != nullptr, p.captureHost);
}

// ---- Messages and input -----------------------------------------------------------

platform::gfx::LRESULT OnMessage(platform::gfx::WindowId window, UINT msg, platform::gfx::WPARAM wParam, platform::gfx::LPARAM lParam,
                       bool* noFurtherProcessing, void* context) {
  auto& p = *static_cast<Program*>(context);
  return OnPlayerMessage(App(), Player(), p.messageHost, App().movieWriter != nullptr, window, msg, wParam, lParam,
                         noFurtherProcessing);
}

void Act(Program& p, InputAction action) {
  switch (action) {
    case InputAction::Quit: p.PostQuit(0); break;
    case InputAction::TogglePause:
      if (p.framework.IsRenderingPaused()) {
        p.framework.Pause(false, false);
      } else {
        p.framework.Pause(true, true);
      }
      break;
    default: break;
  }
}

void OnMouse(bool left, bool right, bool middle, bool side1, bool side2, int wheel, int x, int y, void* context) {
  auto& p = *static_cast<Program*>(context);
  const MouseState m{left, right, middle, side1, side2, wheel, x, y};
  Act(p, p.mouseRule.OnMouse(App(), m));
}

void OnKeyboard(UINT key, bool down, bool, void* context) {
  auto& p = *static_cast<Program*>(context);
  Act(p, OnKeyboardRule(App(), key, down));
}

void BlankWindowProc(platform::gfx::WindowId, UINT msg, platform::gfx::WPARAM wParam, platform::gfx::LPARAM lParam, void* context) {
  auto& p = *static_cast<Program*>(context);
  Act(p, p.blankRule.OnMessage(msg, wParam, lParam));
}

// A run ended by the user or its host (a key, the mouse, the window closed or
// the host's window gone) leaves as a quit signal does: the window, the device
// and the scene go with the process, which at idle priority on a busy machine
// is seconds sooner than taking them down one by one. A movie being written is
// first finished by the ordinary end.
void OnQuit(int exitCode, void* context) {
  auto& p = *static_cast<Program*>(context);
  if (App().movieWriter) return;
  if (p.quitCode == 0) p.quitCode = exitCode;
  ArmQuitForRun(p, false);
  platform::LeaveWhenFree();
}

}  // namespace

// ---- Hosts ------------------------------------------------------------------------

void SequencerHost::SetExecutionState(uint32_t state) { platform::gfx::SetThreadExecutionState(state); }

HRESULT SequencerHost::LoadDocument(const std::u16string& path) {
  const HRESULT hr = LoadPlaylistItem(App().document, path, &App().itemProblem);
  if (FAILED(hr)) Trace(p_, "%s", App().itemProblem.c_str());
  return hr;
}

void SequencerHost::ShowLoadError() {
  App().document.Clear(true);
  ReleaseAllSceneInstances();
  ShowLoadErrorScene(p_.device);
  ::ApplySceneEnvironment(p_.device);
}

void SequencerHost::BuildSceneRuntime() {
  ::BuildSceneRuntime(p_.device);
  SelectNextSceneInstance();
  // An item whose scenes could not be built shows the error scene for its own display time.
  // As at device creation, what was built stays and the error scene is added.
  if (RuntimeWantsErrorScene()) ShowLoadErrorScene(p_.device);
  ::ApplySceneEnvironment(p_.device);
}

void SequencerHost::SetFrameClock(double sceneTime) { ::SetFrameClock(static_cast<float>(sceneTime)); }
void SequencerHost::UpdateFramePacing() { ::UpdateFramePacing(App(), Player(), p_.pacingHost); }
void SequencerHost::PauseAndAllowSleep() { ::PauseAndAllowSleep(App(), p_.pacingHost); }

bool PacingHost::GetPowerStatus(platform::gfx::SystemPowerStatus* status) {
  return !p_.headless && platform::gfx::GetSystemPowerStatus(status);
}

bool PacingHost::CurrentSceneEco(SceneEcoMode* eco) {
  const CdxSceneInstance* scene = CurrentSceneInstance();
  if (!scene) return false;
  eco->firstDelayMs = scene->scene.startRedrawInterval;
  eco->secondDelayMs = scene->scene.laterRedrawInterval;
  eco->ecoTimeSeconds = scene->scene.laterAfterTime;
  return true;
}

double PacingHost::FrameClock() { return TheFrameClock().sceneTime; }

uint32_t PacingHost::StartBatteryTimer() {
  static uint32_t nextId = 102;
  p_.timers.push_back({nextId, 1.0, Seconds() + 1.0});
  return nextId++;
}

void PacingHost::KillBatteryTimer(uint32_t id) {
  std::erase_if(p_.timers, [id](const Program::Timer& t) { return t.id == id; });
}

void PacingHost::PauseTimeAndRendering() { p_.Pause(true, true); }
void PacingHost::SetExecutionState(uint32_t state) { platform::gfx::SetThreadExecutionState(state); }

void MessageHost::FixWindowClientSize(UINT width, UINT height) { p_.framework.SetWindowClientSize(width, height); }
void MessageHost::PauseAndAllowSleep() { ::PauseAndAllowSleep(App(), p_.pacingHost); }
void MessageHost::UpdateFramePacing() { ::UpdateFramePacing(App(), Player(), p_.pacingHost); }

void CaptureHost::CloseWriter() {
  PlayerAppState& app = App();
  if (!app.movieWriter) return;
  // A quit asked while the movie is put in place waits for it and then ends as the run does.
  const platform::QuitHold hold;
  const HRESULT hr = app.movieWriter->Close();
  if (FAILED(hr)) {
    WriteLog(hr, "Movie file could not be finished");
    std::fprintf(stderr, "orvanta: the movie file could not be finished (error 0x%08X)\n", unsigned(hr));
    p_.quitCode = 1;
  }
  app.movieWriter.reset();
  ArmQuitForRun(p_, false);
}

void CaptureHost::CloseProgress() {
  PlayerAppState& app = App();
  // Gone from the screen before the completion box shows, not drawn under it.
  constexpr std::chrono::seconds kWindowGoneLimit{6};
  if (app.movieProgress) app.movieProgress->CloseAndWaitForWindow(kWindowGoneLimit);
  app.movieProgress.reset();
}

bool CaptureHost::ProgressCancelled() { return App().movieProgress && App().movieProgress->IsCancelled(); }

void CaptureHost::SetProgress(uint64_t done, uint64_t total) {
  if (App().movieProgress) App().movieProgress->SetProgress(done, total);
}

void CaptureHost::SetCaption(const std::u16string& caption) {
  if (!p_.headless) p_.framework.SetWindowTitle(Utf16ToUtf8(caption));
  Trace(p_, "%s", Utf16ToUtf8(caption).c_str());
}

void CaptureHost::PauseAndAllowSleep() { ::PauseAndAllowSleep(App(), p_.pacingHost); }
void CaptureHost::HideWindow() {
  // Gone now, not after the shutdown: a window that no longer draws keeps
  // whatever was last on it, the closed progress window's remains among them.
  if (!p_.headless) p_.framework.HideWindow();
}
void CaptureHost::ShowMessage(const std::u16string& text, bool error) { ShowPlayerMessage(p_, text, error); }
void CaptureHost::Quit() { p_.PostQuit(0); }

// ---- Program ---------------------------------------------------------------------------

Program::Program() : startTicks(platform::GetTickCount()), startSeconds(Seconds()) {
  const char* trace = std::getenv("PRISMADEL_PLAYER_TRACE");
  traceFrames = trace && *trace && std::strcmp(trace, "0") != 0;
  // What the graphics layer has to say (a picture refused or shrunk for its
  // size, a shader that did not compile) goes to the log as well as stderr.
  platform::gfx::SetLogSink([](std::string_view line) {
    std::fprintf(stderr, "gfx: %.*s\n", static_cast<int>(line.size()), line.data());
    WriteLogLine(S_OK, line);
  });
}

Program& TheProgram() {
  static Program program;
  return program;
}

bool DownloadShouldEnd() {
  if (g_terminate.load()) return true;
  Program& p = TheProgram();
  if (p.headless || std::this_thread::get_id() != p.loopThread) return p.quitPosted;
  return p.framework.ProcessInputEvents() || p.quitPosted;
}

void Program::PostQuit(int code) {
  if (quitPosted) return;
  quitPosted = true;
  const int exitCode = quitCode != 0 ? quitCode : code;
  if (!headless) framework.PostQuit(exitCode);
}

void Program::Pause(bool time, bool rendering) {
  if (headless) {
    renderingPaused = renderingPaused || rendering;
  } else {
    framework.Pause(time, rendering);
  }
}


void RegisterCallbacks(Program& p) {
  platform::gfx::Framework& f = p.framework;
  f.SetCallbackDeviceAcceptable(IsDeviceAcceptable, &p);
  f.SetCallbackDeviceCreated(OnDeviceCreated, &p);
  f.SetCallbackDeviceReset(OnDeviceReset, &p);
  f.SetCallbackFrameRender(OnFrameRender, &p);
  f.SetCallbackDeviceLost(OnDeviceLost, &p);
  f.SetCallbackDeviceDestroyed(OnDeviceDestroyed, &p);
  f.SetCallbackMsgProc(OnMessage, &p);
  if (p.plan.inputCallbacks) {
    f.SetCallbackMouse(OnMouse, true, &p);
    f.SetCallbackKeyboard(OnKeyboard, &p);
  }
  f.SetCallbackFrameMove(OnFrameMove, &p);
  f.SetCallbackModifyDeviceSettings(ModifyDeviceSettings, &p);
  f.SetCallbackQuit(OnQuit, &p);
}

void TraceRunStart(Program& p, PlayerMode mode) {
  if (ActionOfMode(mode) != StartUpAction::Play) {
    Trace(p, "mode %s", PlayerModeName(mode));
    return;
  }
  Trace(p, "mode %s: loaded \"%s\" (0x%08X)", PlayerModeName(mode), Utf16ToUtf8(App().commandLinePath).c_str(),
        static_cast<unsigned>(Player().lastLoadResult));
  if (!App().itemProblem.empty()) Trace(p, "%s", App().itemProblem.c_str());
}

void TraceRunEnd(Program& p, int exitCode) {
  Trace(p, "ended after %llu frames (exit code %d)", static_cast<unsigned long long>(p.framesDrawn), exitCode);
}

void RegisterMovieCapture(Program& p) { p.framework.SetCallbackFrameCapture(CaptureMovieFrame, &p); }

void ShowPlayerMessage(Program& p, const std::u16string& text, bool error, const char16_t* caption) {
  const std::string utf8 = Utf16ToUtf8(text);
  if (Player().logOn) WriteLog(error ? E_FAIL : S_OK, "%s", utf8);
  std::fprintf(stderr, "orvanta: %s\n", utf8.c_str());
  const char* off = std::getenv("PRISMADEL_NO_MESSAGE_BOXES");
  if (p.headless || (off && *off && std::strcmp(off, "0") != 0)) return;
  const std::string title = Utf16ToUtf8(caption ? std::u16string(caption) : App().windowTitle);
  // Either box is shown from a child process, which must not outlive a quit.
  const ChildrenEndWithPlayer boxEndsWithPlayer;
  // Over the window of the program that started the player, when it named one.
  if (player::ShowOwnedMessageBox(player::OwnerWindowFromEnvironment(), title, utf8)) return;
  SDL_ShowSimpleMessageBox(error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION, title.c_str(), utf8.c_str(),
                           nullptr);
}

void SetUpMovie(Program& p) {
  PlayerAppState& app = App();
  auto writer = std::make_unique<nsTolvar::MovieWriter>(
      app.movieFileName.c_str(), app.movieSizeWidth, app.movieSizeHeight, app.movieWidth, app.movieHeight,
      app.movieAspectX, app.movieAspectY, app.frameRate, app.movieQualityPreset, app.windowTitle.c_str());
  // The encoder's libraries load first and without a hold: on a busy machine
  // loading them takes a while, and a quit meanwhile has nothing on disk to
  // remove. A missing encoder is reported by BeginWriting below.
  platform::media::SetEncoderLog([](const char* line) { WriteLog(E_FAIL, "Movie encoder: %s", line); });
  (void)nsTolvar::MovieWriter::EncoderProblem();
  HRESULT hr = S_OK;
  {
    // A quit waits until the movie's temporary file is known, so it can be removed.
    const platform::QuitHold hold;
    hr = writer->BeginWriting();
    if (SUCCEEDED(hr)) {
      app.movieWriter = std::move(writer);
      ArmQuitForRun(p, true);
    }
  }
  if (FAILED(hr)) {
    app.movieMode = false;
    // No movie was begun, so a quit from now on has none to report.
    ArmQuitForRun(p, false);
    WriteLog(hr, "Movie BeginWriting (FAILED)");
    const std::string encoderProblem = nsTolvar::MovieWriter::EncoderProblem();
    ShowPlayerMessage(p,
                      u"There was a problem creating the movie file:\n\"" + app.movieFileName + u"\"\n\n" +
                          (encoderProblem.empty() ? std::u16string(u"The file or folder may be protected or the "
                                                                   u"file could be locked by another program.")
                                                  : Utf8ToUtf16(encoderProblem)),
                      true);
    return;
  }
  if (p.headless) return;  // nobody to show a progress window to
  auto* state = new nsTolvar::ProgressDialogState();
  app.movieProgress = std::make_unique<nsTolvar::ProgressDialogWorker>(state);
  state->SetLine(1, u"Creating Movie File", false);
  state->SetLine(2, app.movieFileName.c_str(), true);
  state->SetProgress(0, app.movieFrames);
  app.movieProgress->Start(app.windowTitle.c_str(), uintptr_t(app.mainWindow));
}

void ArmQuitForRun(Program& p, bool movieOutstanding) {
  QuitPlan plan;
  plan.traceEnd = p.traceFrames;
  plan.exitCode = p.quitCode;
  if (movieOutstanding) {
    plan.exitCode = 1;
    plan.message = "the movie was interrupted before its end; no movie file was made";
    plan.logPath = Player().logOn ? Player().logPath : std::string();
    plan.logLine = LogLineText(E_ABORT, "Movie interrupted by a quit request: no movie file was made");
    plan.lostDisplayLogLine =
        LogLineText(E_ABORT, "Movie interrupted by the loss of its display: no movie file was made");
    if (App().movieWriter) plan.removeFile = App().movieWriter->TemporaryPath();
  }
  ArmQuickQuit(plan);
}

void StartInputWatch(Program& p) {
  const PlayerAppState& app = App();
  if (!p.framework.GetWindow()) return;
  // Where input ends nothing (a movie, a host's window) the watch hears only its
  // connection's end: the display's loss, which the drawing thread, at idle
  // priority, would find only at its next call to the display.
  InputWatchRules rules;
  if (p.plan.inputCallbacks && !p.plan.childOfParent && !p.plan.movieCapture) {
    rules.exitOnKey = app.exitOnKey;
    rules.pauseKey = app.pauseKey;
    rules.exitOnMouse = app.exitOnMouse;
    rules.escapeCloses = true;  // the framework's Escape hot key
  }
  const bool started = p.inputWatch.Start(p.framework.GetWindow(), rules, [] {
    if (TheProgram().traceFrames) {
      static constexpr char kLine[] = "orvanta: the input ends the run\n";
      (void)!::write(STDERR_FILENO, kLine, sizeof kLine - 1);
    }
    QuitNow();
  });
  if (started && !rules.escapeCloses) {
    Trace(p, "%s", "display watch");
  } else if (started) {
    Trace(p, "input watch on window 0x%lx", static_cast<unsigned long>(p.framework.GetWindow()));
  } else {
    Trace(p, "%s", "input is read between frames only (no watch of the window)");
  }
}

void RunDueTimers(Program& p) {
  const double now = Seconds();
  // Copied: a timer's work may start or stop timers.
  const std::vector<Program::Timer> due = p.timers;
  for (const Program::Timer& t : due) {
    if (now < t.due) continue;
    for (Program::Timer& live : p.timers) {
      if (live.id == t.id) live.due = now + live.period;
    }
    ::UpdateFramePacing(App(), Player(), p.pacingHost);
  }
}

void CreateBlankWindows(Program& p) {
  p.monitors = MonitorRecords(platform::gfx::EnumerateDisplays());
  for (size_t i = 0; i < p.monitors.size(); ++i) {
    MonitorRecord& m = p.monitors[i];
    if (Player().logOn) {
      WriteLog(S_OK, "Monitor %d = [%d], (% 5d,% 5d - % 5d,% 5d)", m.display, int(i), int(m.rect.left),
               int(m.rect.top), int(m.rect.right), int(m.rect.bottom));
    }
    if (!NeedsBlankWindow(p.monitors, i)) continue;
    m.blankWindow = p.framework.CreatePopupWindow(m.rect, BlankWindowProc, &p);
    if (m.blankWindow && Player().logOn) WriteLog(S_OK, "Monitor Blank [%d]", int(i));
  }
}

void DestroyBlankWindows(Program& p) {
  for (MonitorRecord& m : p.monitors) {
    if (m.blankWindow) p.framework.DestroyPopupWindow(m.blankWindow);
    m.blankWindow = 0;
  }
}

int RunHeadlessMovie(Program& p, const std::atomic<bool>& terminate) {
  PlayerAppState& app = App();
  p.headless = true;
  std::string error;
  auto context = platform::gfx::CreateHeadlessContext(&error);
  if (!context) {
    std::fprintf(stderr, "orvanta: no display and no headless OpenGL: %s\n", error.c_str());
    return platform::gfx::kExitNoDisplay;
  }
  platform::gfx::Device::Settings settings;
  settings.width = app.renderWidth;
  settings.height = app.renderHeight;
  settings.samples = app.multiSampleType;
  platform::gfx::ComPtr<platform::gfx::Device> device;
  if (FAILED(platform::gfx::CreateGlDevice(settings, device.ReleaseAndGetAddressOf()))) {
    std::fprintf(stderr, "orvanta: no OpenGL device for %ux%u\n", unsigned(settings.width), unsigned(settings.height));
    return platform::gfx::kExitCreatingDevice;
  }
  D3DCAPS9 caps;
  device->GetDeviceCaps(&caps);
  platform::gfx::DeviceSettings ds;
  ds.width = settings.width;
  ds.height = settings.height;
  if (!IsDeviceAcceptable(caps, ds.adapterFormat, ds.backBufferFormat, true, &p) || !ModifyDeviceSettings(&ds, &p)) {
    return platform::gfx::kExitNoCompatibleDevice;
  }
  D3DSURFACE_DESC desc;
  desc.Format = D3DFMT_X8R8G8B8;
  desc.Type = D3DRTYPE_SURFACE;
  desc.Usage = D3DUSAGE_RENDERTARGET;
  desc.Width = device->BackBufferWidth();
  desc.Height = device->BackBufferHeight();
  desc.MultiSampleType = device->Samples() > 1 ? D3DMULTISAMPLE_TYPE(device->Samples()) : D3DMULTISAMPLE_NONE;
  if (FAILED(OnDeviceCreated(device.Get(), &desc, &p))) {
    OnDeviceDestroyed(&p);
    return platform::gfx::kExitCreatingDeviceObjects;
  }
  if (FAILED(OnDeviceReset(device.Get(), &desc, &p))) {
    OnDeviceLost(&p);
    OnDeviceDestroyed(&p);
    return platform::gfx::kExitResettingDeviceObjects;
  }
  if (!app.movieWriter) {
    // The movie could not be started (said already); without a window there is nothing else to do.
    OnDeviceLost(&p);
    OnDeviceDestroyed(&p);
    return 1;
  }
  // A frame that cannot be read back is drawn again; one that never can would
  // hold the run for ever where nobody can close a window.
  constexpr int kMaxCaptureRetries = 100;
  int retries = 0;
  while (app.movieWriter && !p.quitPosted && !p.renderingPaused && !terminate.load()) {
    const uint32_t before = app.movieFrame;
    OnFrameRender(device.Get(), 0.0, 0.0f, &p);
    CaptureMovieFrame(device.Get(), 0.0, 0.0f, &p);
    retries = app.movieFrame > before || app.movieFrame == 0 ? 0 : retries + 1;
    if (retries > kMaxCaptureRetries) {
      ShowPlayerMessage(p, u"The movie's frames could not be read from the graphics device.", true);
      p.quitCode = 1;
      break;
    }
  }
  OnDeviceLost(&p);
  OnDeviceDestroyed(&p);
  return p.quitCode;
}

}  // namespace player::orvanta
