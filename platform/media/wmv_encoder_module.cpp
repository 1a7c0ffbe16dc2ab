// The movie module: the WMV encoder over FFmpeg behind the plain-C entries of
// movie_module.h (see wmv_file_writer.h for what the movie holds).
#include "platform/core/atomic_file.h"
#include "platform/media/movie_module.h"
#include "platform/media/wmv_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace platform::media {

namespace {

// Packet times arrive in 100 ns units and are rescaled from this base to the stream's own base
// before writing.
constexpr AVRational kTime100ns{1, 10000000};
constexpr int kIoBufferSize = 64 * 1024;
constexpr double kMaxFramesPerSecond = 1000;  // the file keeps times to the millisecond

// The libraries print every remark on stderr by default (hundreds a movie at
// a low quantiser); only their errors are passed on, to the program's log.
std::atomic<void (*)(const char*)> logSink{nullptr};

// Only messages at AV_LOG_ERROR or more severe pass, since lower level numbers mean worse. Each is
// formatted with its context prefix into 512 bytes, so longer lines are cut. Trailing line ends
// are stripped, and lines left empty are dropped.
void LibraryLog(void* context, int level, const char* format, va_list args) {
  if (level > AV_LOG_ERROR) return;
  void (*sink)(const char*) = logSink.load();
  if (!sink) return;
  char line[512];
  int prefix = 1;
  av_log_format_line2(context, level, format, args, line, sizeof line, &prefix);
  std::string text(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (!text.empty()) sink(text.c_str());
}

// Installs the callback once per process; every later call is a no-op.
void QuietLibraries() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_callback(&LibraryLog); });
}

HRESULT HrFromFileErrno(int err) {
  // A missing folder is what a missing path component means here.
  return HRESULT_FROM_WIN32(err == ENOENT ? ERROR_PATH_NOT_FOUND : Win32FromErrno(err));
}

// The output sides must be even because YUV 4:2:0 halves the chroma in both directions; a
// 641-pixel-wide output, for example, is refused. Every side must also be at most 16384, and the
// quantiser 2 to 31.
bool ValidSettings(const WmvSettings& s) {
  return s.frameWidth > 0 && s.frameHeight > 0 && s.outputWidth > 0 && s.outputHeight > 0 &&
         s.outputWidth % 2 == 0 && s.outputHeight % 2 == 0 && s.frameWidth <= 16384 &&
         s.frameHeight <= 16384 && s.outputWidth <= 16384 && s.outputHeight <= 16384 &&
         std::isfinite(s.framesPerSecond) && s.framesPerSecond > 0 &&
         s.framesPerSecond <= kMaxFramesPerSecond && s.quantiser >= 2 && s.quantiser <= 31;
}

// Per-movie encoder and file state. The custom I/O context is given `this` as its opaque pointer,
// so a State must not move once OpenFile has run.
struct State {
  std::string path;
  platform::AtomicFile file;
  int fd = -1;  // file's descriptor while it is open
  // Set by WriteBytes when a write fails; FromAv and End prefer it over the library's own error
  // code.
  int ioErrno = 0;
  HRESULT failure = S_OK;  // first failure after Open; Finish then discards

  WmvSettings settings;
  AVFormatContext* format = nullptr;
  AVIOContext* io = nullptr;
  AVCodecContext* encoder = nullptr;
  AVStream* stream = nullptr;
  SwsContext* scaler = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  // Counts frames sent; it becomes the encoder-side pts in whole frame periods.
  int64_t frameIndex = 0;
  // One frame's length in 100 ns, rounded: 30 fps gives 333333.
  int64_t framePeriod100ns = 0;
  std::deque<int64_t> pendingTimes;  // times of frames handed to the encoder, oldest first

  ~State() { Release(); }

  // Can be called repeatedly, because each pointer is nulled once freed. With custom I/O the
  // format context leaves pb alone, so the I/O context and its buffer are freed here separately.
  void Release() {
    if (format) {
      avformat_free_context(format);
      format = nullptr;
    }
    if (io) {
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
    avcodec_free_context(&encoder);
    sws_freeContext(scaler);
    scaler = nullptr;
    av_frame_free(&frame);
    av_packet_free(&packet);
  }

  // A file error recorded by the callbacks outranks whatever code the library returned.
  // Out-of-memory maps to E_OUTOFMEMORY and anything else to E_FAIL.
  HRESULT FromAv(int err) const {
    if (ioErrno != 0) return HrFromFileErrno(ioErrno);
    if (err == AVERROR(ENOMEM)) return E_OUTOFMEMORY;
    return E_FAIL;
  }

  // Loops until every byte is written, retrying on EINTR and after partial writes. It returns the
  // full size, or a negative AVERROR after storing errno.
  static int WriteBytes(void* opaque, uint8_t* buf, int size) {
    auto* self = static_cast<State*>(opaque);
    int done = 0;
    while (done < size) {
      ssize_t n = ::write(self->fd, buf + done, size_t(size - done));
      if (n < 0) {
        if (errno == EINTR) continue;
        self->ioErrno = errno;
        return AVERROR(errno);
      }
      done += int(n);
    }
    return size;
  }

  // AVSEEK_SIZE asks only for the file's size, answered by fstat. The AVSEEK_FORCE bit is stripped
  // before the remaining whence reaches lseek.
  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<State*>(opaque);
    if (whence & AVSEEK_SIZE) {
      struct stat st {};
      return ::fstat(self->fd, &st) == 0 ? int64_t(st.st_size) : AVERROR(errno);
    }
    off_t at = ::lseek(self->fd, offset, whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
  }

  HRESULT CreateTempFile() {
    // Open has already rejected an empty path, so back() is valid; a trailing slash names a
    // folder, not a file.
    if (path.back() == '/') return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    const HRESULT hr = file.Begin(path);
    if (FAILED(hr)) return FileFailure(hr);
    fd = file.Fd();
    return S_OK;
  }

  // The file's failures as the Win32 errors this writer reports.
  HRESULT FileFailure(HRESULT hr) const {
    const int err = file.LastErrno();
    return err == 0 ? hr : HrFromFileErrno(err);
  }

  // Needs `format` allocated first, since whether a global header is wanted comes from its output
  // format.
  HRESULT OpenEncoder() {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_WMV2);
    if (!codec) return E_FAIL;
    encoder = avcodec_alloc_context3(codec);
    if (!encoder) return E_OUTOFMEMORY;
    encoder->width = int(settings.outputWidth);
    encoder->height = int(settings.outputHeight);
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    // The encoder works in whole frames; exact times are given to the packets.
    AVRational rate = av_d2q(settings.framesPerSecond, 0xFFFF);
    encoder->framerate = rate;
    encoder->time_base = av_inv_q(rate);
    // A fixed quantiser instead of a bit rate: the lambda is the quantiser times FF_QP2LAMBDA.
    encoder->flags |= AV_CODEC_FLAG_QSCALE;
    encoder->global_quality = settings.quantiser * FF_QP2LAMBDA;
    // A zero in either part leaves the sample aspect unset.
    if (settings.pixelAspectX && settings.pixelAspectY) {
      av_reduce(&encoder->sample_aspect_ratio.num, &encoder->sample_aspect_ratio.den,
                settings.pixelAspectX, settings.pixelAspectY, INT32_MAX);
    }
    if (format->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int err = avcodec_open2(encoder, codec, nullptr);
    if (err < 0) return FromAv(err);

    frame = av_frame_alloc();
    packet = av_packet_alloc();
    if (!frame || !packet) return E_OUTOFMEMORY;
    frame->format = encoder->pix_fmt;
    frame->width = encoder->width;
    frame->height = encoder->height;
    if (av_frame_get_buffer(frame, 0) < 0) return E_OUTOFMEMORY;

    // Converts the caller's BGRA frames at frame size into YUV 4:2:0 at output size, using area
    // averaging.
    scaler = sws_getContext(int(settings.frameWidth), int(settings.frameHeight), AV_PIX_FMT_BGRA,
                            encoder->width, encoder->height, AV_PIX_FMT_YUV420P, SWS_AREA, nullptr,
                            nullptr, nullptr);
    return scaler ? S_OK : E_FAIL;
  }

  // The order matters: the encoder must be open before the stream copies its parameters, and
  // metadata must be set before the header is written. On failure the partly built objects are
  // freed by RemoveTemp in Open.
  HRESULT OpenFile() {
    int err = avformat_alloc_output_context2(&format, nullptr, "asf", nullptr);
    if (err < 0 || !format) return FromAv(err);
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    if (!buffer) return E_OUTOFMEMORY;
    io = avio_alloc_context(buffer, kIoBufferSize, 1, this, nullptr, &WriteBytes, &Seek);
    // The buffer is not yet owned by any context, so it is freed here.
    if (!io) {
      av_free(buffer);
      return E_OUTOFMEMORY;
    }
    format->pb = io;
    // Marks pb as the caller's, so the library neither opens nor closes it.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;

    HRESULT hr = OpenEncoder();
    if (FAILED(hr)) return hr;

    stream = avformat_new_stream(format, nullptr);
    if (!stream) return E_OUTOFMEMORY;
    err = avcodec_parameters_from_context(stream->codecpar, encoder);
    if (err < 0) return FromAv(err);
    stream->time_base = encoder->time_base;
    stream->sample_aspect_ratio = encoder->sample_aspect_ratio;

    if (!settings.toolName.empty()) {
      av_dict_set(&format->metadata, "WM/ToolName", settings.toolName.c_str(), 0);
      av_dict_set(&format->metadata, "WM/EncodedBy", settings.toolName.c_str(), 0);
    }
    err = avformat_init_output(format, nullptr);
    if (err < 0) return FromAv(err);
    // The library stamps its own version as the encoding tool; the movie names ours.
    av_dict_set(&format->metadata, "encoder", nullptr, 0);
    err = avformat_write_header(format, nullptr);
    return err < 0 ? FromAv(err) : S_OK;
  }

  // Drains every packet the encoder has ready. Each packet is paired with the oldest pending frame
  // time, so packets must come out in the order frames went in; a packet with no pending time
  // gives E_UNEXPECTED.
  HRESULT WriteReadyPackets() {
    for (;;) {
      int err = avcodec_receive_packet(encoder, packet);
      if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return S_OK;
      if (err < 0) return FromAv(err);
      if (pendingTimes.empty()) {
        av_packet_unref(packet);
        return E_UNEXPECTED;
      }
      packet->pts = packet->dts = pendingTimes.front();
      pendingTimes.pop_front();
      packet->duration = framePeriod100ns;
      packet->stream_index = stream->index;
      av_packet_rescale_ts(packet, kTime100ns, stream->time_base);
      err = av_write_frame(format, packet);
      av_packet_unref(packet);
      if (err < 0) return FromAv(err);
    }
  }

  // The frame is made writable first because the encoder may still hold a reference to its buffer.
  // `pixels` must hold frameHeight rows of frameWidth × 4 bytes.
  HRESULT Encode(const void* pixels, int64_t time100ns) {
    int err = av_frame_make_writable(frame);
    if (err < 0) return FromAv(err);
    // Bottom-up rows: start at the last row and step backwards.
    int stride = int(settings.frameWidth) * 4;
    // For example, a 640-wide frame has a 2560-byte stride, so reading starts 2560 × (height − 1)
    // bytes in and moves back 2560 bytes a row.
    const uint8_t* source[1] = {static_cast<const uint8_t*>(pixels) +
                                size_t(stride) * (settings.frameHeight - 1)};
    int sourceStride[1] = {-stride};
    sws_scale(scaler, source, sourceStride, 0, int(settings.frameHeight), frame->data,
              frame->linesize);
    frame->pts = frameIndex++;
    frame->quality = encoder->global_quality;
    // Queued before sending so WriteReadyPackets can pair the packet; removed again if the encoder
    // refuses the frame.
    pendingTimes.push_back(time100ns);
    err = avcodec_send_frame(encoder, frame);
    if (err < 0) {
      pendingTimes.pop_back();
      return FromAv(err);
    }
    return WriteReadyPackets();
  }

  // A null frame tells the encoder to flush its remaining packets before the trailer is written.
  HRESULT End() {
    int err = avcodec_send_frame(encoder, nullptr);
    if (err < 0) return FromAv(err);
    HRESULT hr = WriteReadyPackets();
    if (FAILED(hr)) return hr;
    err = av_write_trailer(format);
    if (err < 0) return FromAv(err);
    // avio_flush reports nothing itself, so a failed write is seen only through ioErrno.
    avio_flush(io);
    if (ioErrno != 0) return HrFromFileErrno(ioErrno);
    // The descriptor is not used once the file has been committed.
    fd = -1;
    hr = file.Commit();
    return FAILED(hr) ? FileFailure(hr) : S_OK;
  }

  // Frees the library objects before discarding the file, so no callback touches the descriptor
  // afterwards. MovieFinish calls this whether or not End succeeded.
  void RemoveTemp() {
    Release();
    fd = -1;
    file.Discard();
  }
};

// `out` is set only on success. A directory given as the target is reported as access denied, and
// any failure after the temporary file exists removes it again.
HRESULT Open(const std::string& path, const WmvSettings& settings, std::unique_ptr<State>* out) {
  if (!ValidSettings(settings) || path.empty()) return E_INVALIDARG;
  struct stat target {};
  if (::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
    return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
  }
  auto state = std::make_unique<State>();
  state->path = path;
  state->settings = settings;
  state->framePeriod100ns = std::llround(1e7 / settings.framesPerSecond);
  HRESULT hr = state->CreateTempFile();
  if (SUCCEEDED(hr)) hr = state->OpenFile();
  if (FAILED(hr)) {
    state->RemoveTemp();
    return hr;
  }
  *out = std::move(state);
  return S_OK;
}

}  // namespace
}  // namespace platform::media

using platform::media::State;

// The encoder's state stays where it was made: the file callbacks hold its address.
struct PrismadelMovie {
  std::unique_ptr<State> state;
};

namespace {

// `*movie` is nulled before any work so that every failure leaves it null. A null toolName leaves
// the name empty, and then no tool metadata is written.
int32_t MovieOpen(const char* path, const PrismadelMovieSettings* s, PrismadelMovie** movie) {
  if (!path || !s || !movie) return E_POINTER;
  *movie = nullptr;
  return HrGuard([&] {
    platform::media::WmvSettings settings;
    settings.frameWidth = s->frameWidth;
    settings.frameHeight = s->frameHeight;
    settings.outputWidth = s->outputWidth;
    settings.outputHeight = s->outputHeight;
    settings.framesPerSecond = s->framesPerSecond;
    settings.quantiser = s->quantiser;
    settings.pixelAspectX = s->pixelAspectX;
    settings.pixelAspectY = s->pixelAspectY;
    if (s->toolName) settings.toolName = s->toolName;
    std::unique_ptr<State> state;
    HRESULT hr = platform::media::Open(path, settings, &state);
    if (FAILED(hr)) return hr;
    *movie = new PrismadelMovie{std::move(state)};
    return S_OK;
  });
}

// The first failure sticks: later calls return it without encoding anything.
int32_t MovieWriteFrame(PrismadelMovie* movie, const void* pixels, int64_t time100ns) {
  if (!movie) return E_UNEXPECTED;
  if (!pixels) return E_POINTER;
  State& state = *movie->state;
  if (FAILED(state.failure)) return state.failure;
  HRESULT hr = HrGuard([&] { return state.Encode(pixels, time100ns); });
  if (FAILED(hr)) state.failure = hr;
  return hr;
}

// Encodes the ending only if no frame failed. The temporary file is always removed and the movie
// freed, so `movie` is invalid afterwards.
int32_t MovieFinish(PrismadelMovie* movie) {
  if (!movie) return E_UNEXPECTED;
  State& state = *movie->state;
  HRESULT hr = state.failure;
  if (SUCCEEDED(hr)) hr = HrGuard([&] { return state.End(); });
  state.RemoveTemp();
  delete movie;
  return hr;
}

void MovieDiscard(PrismadelMovie* movie) {
  if (!movie) return;
  movie->state->RemoveTemp();
  delete movie;
}

// The string belongs to the movie and lasts until finish or discard; a null movie gives an empty
// string.
const char* MovieTemporaryPath(const PrismadelMovie* movie) {
  return movie ? movie->state->file.TempPath().c_str() : "";
}

// An atomic store, so messages logged on any thread afterwards see the new sink.
void MovieSetLog(void (*sink)(const char* line)) { platform::media::logSink.store(sink); }

}  // namespace

// The initialisers must follow PrismadelMovieEntries' field order. The log callback is installed
// before the table is first handed out.
extern "C" __attribute__((visibility("default"))) const PrismadelMovieEntries* PrismadelMovieModuleEntries() {
  platform::media::QuietLibraries();
  static const PrismadelMovieEntries entries{platform::media::kMovieModuleVersion, MovieOpen, MovieWriteFrame,
                                             MovieFinish, MovieDiscard, MovieTemporaryPath, MovieSetLog};
  return &entries;
}
