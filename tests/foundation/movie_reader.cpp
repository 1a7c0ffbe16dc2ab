/*
 * Decodes a movie with FFmpeg's demuxer and decoder and gathers what a player would see: container
 * format, stream count and file tags, then the best video stream's codec, FourCC, size, sample
 * aspect and packet times, and two sampled colours from every decoded frame. Resources owns every
 * FFmpeg object, so each early return releases them. ReadMovieFile opens and probes the file,
 * sends each video packet to the decoder and drains ready frames after each one, then flushes with
 * a null packet and drains the rest. A failure sets error and returns with ok false, keeping
 * whatever was filled in so far.
 */
#include "movie_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

// Packet and frame are allocated at construction and the rest is filled in by ReadMovieFile; the
// destructor frees whatever exists, including objects still null after an early return.
struct Resources {
  AVFormatContext* format = nullptr;
  AVCodecContext* decoder = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwsContext* toRgb = nullptr;
  ~Resources() {
    sws_freeContext(toRgb);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
  }
};

// Expects tightly packed RGB24 rows of width*3 bytes, as TakeColours builds them; x and y are not
// bounds-checked.
Rgb PixelAt(const std::vector<uint8_t>& rgb, int width, int x, int y) {
  const uint8_t* p = rgb.data() + (size_t(y) * width + x) * 3;
  return {p[0], p[1], p[2]};
}

void TakeColours(Resources& res, ReadMovie& out) {
  const AVFrame* f = res.frame;
  // Input and output sizes are equal, so only the pixel format changes, to RGB24. The cached
  // context is reused while frame size and format stay the same.
  res.toRgb = sws_getCachedContext(res.toRgb, f->width, f->height, AVPixelFormat(f->format),
                                   f->width, f->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr,
                                   nullptr, nullptr);
  std::vector<uint8_t> rgb(size_t(f->width) * f->height * 3);
  uint8_t* dst[1] = {rgb.data()};
  int dstStride[1] = {f->width * 3};
  sws_scale(res.toRgb, f->data, f->linesize, 0, f->height, dst, dstStride);
  // Example: a 320x240 frame is sampled at x 240, at y 60 for the upper colour and y 180 for the
  // lower.
  int x = f->width * 3 / 4;
  out.upperColours.push_back(PixelAt(rgb, f->width, x, f->height / 4));
  out.lowerColours.push_back(PixelAt(rgb, f->width, x, f->height * 3 / 4));
}

// Pulls every frame the decoder has ready. EAGAIN (it needs more input) and EOF (fully flushed)
// both end the loop normally; any other error ends the read.
bool Drain(Resources& res, ReadMovie& out) {
  for (;;) {
    int err = avcodec_receive_frame(res.decoder, res.frame);
    if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return true;
    if (err < 0) {
      out.error = "decoding failed";
      return false;
    }
    ++out.decodedFrames;
    TakeColours(res, out);
  }
}

}  // namespace

ReadMovie ReadMovieFile(const std::string& path) {
  ReadMovie out;
  Resources res;
  if (avformat_open_input(&res.format, path.c_str(), nullptr, nullptr) < 0) {
    out.error = "cannot open " + path;
    return out;
  }
  if (avformat_find_stream_info(res.format, nullptr) < 0) {
    out.error = "no stream information";
    return out;
  }
  out.formatName = res.format->iformat->name;
  out.streamCount = int(res.format->nb_streams);
  const AVDictionaryEntry* tag = nullptr;
  while ((tag = av_dict_get(res.format->metadata, "", tag, AV_DICT_IGNORE_SUFFIX))) {
    out.tags[tag->key] = tag->value;
  }
  int index = av_find_best_stream(res.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0) {
    out.error = "no video stream";
    return out;
  }
  AVStream* stream = res.format->streams[index];
  const AVCodecParameters* par = stream->codecpar;
  out.codecTag = par->codec_tag;
  out.width = par->width;
  out.height = par->height;
  out.sampleAspectNum = stream->sample_aspect_ratio.num;
  out.sampleAspectDen = stream->sample_aspect_ratio.den;
  const AVCodec* codec = avcodec_find_decoder(par->codec_id);
  if (!codec) {
    out.error = "no decoder";
    return out;
  }
  out.codecName = codec->name;
  res.decoder = avcodec_alloc_context3(codec);
  if (avcodec_parameters_to_context(res.decoder, par) < 0 ||
      avcodec_open2(res.decoder, codec, nullptr) < 0) {
    out.error = "cannot open decoder";
    return out;
  }
  while (av_read_frame(res.format, res.packet) >= 0) {
    if (res.packet->stream_index == index) {
      out.packetTimesMs.push_back(
          av_rescale_q(res.packet->pts, stream->time_base, AVRational{1, 1000}));
      int err = avcodec_send_packet(res.decoder, res.packet);
      // The packet is unreferenced before checking err, so it is empty again before av_read_frame
      // refills it.
      av_packet_unref(res.packet);
      if (err < 0) {
        out.error = "decoder refused a packet";
        return out;
      }
      if (!Drain(res, out)) return out;
    } else {
      // Packets of other streams are dropped unread.
      av_packet_unref(res.packet);
    }
  }
  // A null packet tells the decoder input has ended, so it returns the frames it still holds;
  // Drain then stops on EOF.
  avcodec_send_packet(res.decoder, nullptr);
  if (!Drain(res, out)) return out;
  out.ok = true;
  return out;
}
