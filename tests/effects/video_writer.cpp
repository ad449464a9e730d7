/*
 * Builds test media files with FFmpeg: a film of solid-colour pictures, optionally with a sine
 * tone, and a one-second WAV written by hand. WriteFilm sets up an Output holding every FFmpeg
 * object and opens an MPEG-4 video encoder. When a tone is asked for, it also opens an audio
 * encoder chosen by name. It then writes the header, hands pictures and pieces of sound to Encode
 * in the order of their times, flushes both encoders and writes the trailer. Output's destructor
 * frees whatever was allocated, so an early failure only has to name the failed step through the
 * error string.
 */
#include "video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// Uses the studio-range coefficients, and the added .5 rounds because the cast truncates. For
// (200, 30, 30) this gives Y 85, U 103 and V 203.
void RgbToYuv(TestVideoFrame c, int& y, int& u, int& v) {
  y = static_cast<int>(0.257 * c.r + 0.504 * c.g + 0.098 * c.b + 16.5);
  u = static_cast<int>(-0.148 * c.r - 0.291 * c.g + 0.439 * c.b + 128.5);
  v = static_cast<int>(0.439 * c.r - 0.368 * c.g - 0.071 * c.b + 128.5);
}

// Sends one frame, or nullptr to flush, and then drains every packet the encoder has ready. EAGAIN
// (more input needed) and EOF (fully flushed) both end the loop successfully; any other error
// returns false.
bool Encode(AVCodecContext* codec, AVFrame* frame, AVPacket* packet, AVFormatContext* format, AVStream* stream) {
  if (avcodec_send_frame(codec, frame) < 0) return false;
  for (;;) {
    const int got = avcodec_receive_packet(codec, packet);
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
    if (got < 0) return false;
    // Packet stamps are in the codec's time base, but the muxer may set a different stream time
    // base when it writes the header, so they are rescaled.
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    if (av_interleaved_write_frame(format, packet) < 0) return false;
  }
}

void FillPicture(AVFrame* frame, TestVideoFrame colour) {
  int y, u, v;
  RgbToYuv(colour, y, u, v);
  // The luma plane is full size, and its rows are reached through linesize because a row may be
  // padded beyond the width.
  for (int row = 0; row < frame->height; ++row) {
    for (int col = 0; col < frame->width; ++col)
      frame->data[0][row * frame->linesize[0] + col] = static_cast<uint8_t>(y);
  }
  // YUV 4:2:0 keeps one U and one V sample per 2 by 2 block, so these planes are half the width
  // and height.
  for (int row = 0; row < frame->height / 2; ++row) {
    for (int col = 0; col < frame->width / 2; ++col) {
      frame->data[1][row * frame->linesize[1] + col] = static_cast<uint8_t>(u);
      frame->data[2][row * frame->linesize[2] + col] = static_cast<uint8_t>(v);
    }
  }
}

// Stores one sample value (-1..1) in the frame's own format at (sample, channel).
void PutSample(AVFrame* frame, int channels, int sample, int channel, double value) {
  const AVSampleFormat format = static_cast<AVSampleFormat>(frame->format);
  const bool planar = av_sample_fmt_is_planar(format) != 0;
  const int size = av_get_bytes_per_sample(format);
  // Planar formats keep one plane per channel, while packed formats interleave channels in
  // data[0]. In packed stereo, sample 2 of channel 1 sits at element 2 * 2 + 1 = 5.
  uint8_t* at = planar ? frame->data[channel] + sample * size : frame->data[0] + (sample * channels + channel) * size;
  // Switching on the packed equivalent lets planar formats share the store code; unsigned 8-bit
  // centres silence at 128.
  switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8: *at = static_cast<uint8_t>(128 + std::lround(value * 127)); break;
    case AV_SAMPLE_FMT_S16: *reinterpret_cast<int16_t*>(at) = static_cast<int16_t>(std::lround(value * 32767)); break;
    case AV_SAMPLE_FMT_S32:
      *reinterpret_cast<int32_t*>(at) = static_cast<int32_t>(std::llround(value * 2147483647.0));
      break;
    case AV_SAMPLE_FMT_FLT: *reinterpret_cast<float*>(at) = static_cast<float>(value); break;
    case AV_SAMPLE_FMT_DBL: *reinterpret_cast<double*>(at) = value; break;
    default: break;
  }
}

// Owns every FFmpeg object of one output. Its pointers start null, and the free calls accept null,
// so the destructor may run after a failure at any step.
struct Output {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  AVFrame* picture = nullptr;
  AVFrame* sound = nullptr;
  AVPacket* packet = nullptr;

  ~Output() {
    av_frame_free(&picture);
    av_frame_free(&sound);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    // The file is closed only if avio_open succeeded and set pb.
    if (format && format->pb) avio_closep(&format->pb);
    avformat_free_context(format);
  }
};

bool OpenVideo(Output& out, int width, int height, int fps) {
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!encoder) return false;
  out.videoStream = avformat_new_stream(out.format, nullptr);
  out.video = avcodec_alloc_context3(encoder);
  AVCodecContext* codec = out.video;
  codec->width = width;
  codec->height = height;
  // With a time base of 1/fps, a picture's pts is its frame number.
  codec->time_base = AVRational{1, fps};
  codec->framerate = AVRational{fps, 1};
  codec->pix_fmt = AV_PIX_FMT_YUV420P;
  // A group size of 1 makes every picture a key frame.
  codec->gop_size = 1;
  codec->bit_rate = 2000000;
  // Containers that store codec headers globally need the encoder to put them in extradata.
  if (out.format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(codec, encoder, nullptr) < 0 ||
      avcodec_parameters_from_context(out.videoStream->codecpar, codec) < 0) {
    return false;
  }
  // Asks for the codec's time base on the stream; the muxer may still replace it, which is why
  // Encode rescales.
  out.videoStream->time_base = codec->time_base;
  out.picture = av_frame_alloc();
  out.picture->format = codec->pix_fmt;
  out.picture->width = width;
  out.picture->height = height;
  // Allocates the planes for the encoder's pixel format and size, with alignment 0 leaving the
  // choice to FFmpeg.
  return av_frame_get_buffer(out.picture, 0) >= 0;
}

bool OpenAudio(Output& out, const TestTone& tone) {
  const AVCodec* encoder = avcodec_find_encoder_by_name(tone.encoder);
  if (!encoder) return false;
  out.audioStream = avformat_new_stream(out.format, nullptr);
  out.audio = avcodec_alloc_context3(encoder);
  AVCodecContext* codec = out.audio;
  codec->sample_rate = tone.sampleRate;
  av_channel_layout_default(&codec->ch_layout, tone.channels);
  // Takes the encoder's first listed sample format, or S16 when none is listed; PutSample stores
  // in whichever format results.
  codec->sample_fmt = encoder->sample_fmts ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  // With a time base of 1/sampleRate, an audio pts counts samples.
  codec->time_base = AVRational{1, tone.sampleRate};
  codec->bit_rate = 192000;
  if (out.format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(codec, encoder, nullptr) < 0 ||
      avcodec_parameters_from_context(out.audioStream->codecpar, codec) < 0) {
    return false;
  }
  out.audioStream->time_base = codec->time_base;
  out.sound = av_frame_alloc();
  out.sound->format = codec->sample_fmt;
  out.sound->sample_rate = codec->sample_rate;
  // A frame_size of 0 means the encoder accepts pieces of any length, in which case 1024 samples
  // are used.
  out.sound->nb_samples = codec->frame_size > 0 ? codec->frame_size : 1024;
  return av_channel_layout_copy(&out.sound->ch_layout, &codec->ch_layout) >= 0 &&
         av_frame_get_buffer(out.sound, 0) >= 0;
}

// The next piece of the tone from sample `first`; a last piece shorter than the encoder's
// frame is padded with silence.
bool EncodeTone(Output& out, const TestTone& tone, int64_t first, int64_t total) {
  // The delay in samples: startSeconds 0.5 at 32000 Hz gives 16000. It is added to every pts, so
  // the sound begins after the pictures.
  const int64_t lead = static_cast<int64_t>(tone.startSeconds * tone.sampleRate);
  AVFrame* frame = out.sound;
  if (av_frame_make_writable(frame) < 0) return false;
  const int channels = tone.channels;
  for (int i = 0; i < frame->nb_samples; ++i) {
    const int64_t n = first + i;
    // The phase comes from the absolute sample number n, so the sine continues smoothly across
    // pieces. Samples at or past total are silence.
    const double value = n < total ? tone.amplitude * std::sin(2.0 * M_PI * tone.frequency * n / tone.sampleRate) : 0.0;
    for (int c = 0; c < channels; ++c) PutSample(frame, channels, i, c, value);
  }
  frame->pts = lead + first;
  return Encode(out.audio, frame, out.packet, out.format, out.audioStream);
}

bool WriteFilm(const std::string& path, int width, int height, int fps, const std::vector<TestVideoFrame>& frames,
               const TestTone* tone, int firstFrame, std::string* error) {
  auto fail = [&](const char* what) {
    if (error) *error = what;
    return false;
  };
  Output out;
  // With no format given, the container is chosen from the path's extension.
  if (avformat_alloc_output_context2(&out.format, nullptr, nullptr, path.c_str()) < 0 || !out.format) {
    return fail("output context");
  }
  // The streams must exist and their encoders be open before the header is written.
  if (!OpenVideo(out, width, height, fps)) return fail("video encoder");
  if (tone && !OpenAudio(out, *tone)) return fail("audio encoder");
  out.packet = av_packet_alloc();
  if (avio_open(&out.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return fail("open");
  if (avformat_write_header(out.format, nullptr) < 0) return fail("header");

  // Pictures and sound go out in the order of their times, as a film's are stored.
  const int64_t toneSamples = tone ? static_cast<int64_t>(tone->seconds * tone->sampleRate) : 0;
  int64_t toneWritten = 0;
  size_t picture = 0;
  // Each turn writes whichever is due first, a picture or a piece of tone, and 1e30 marks a stream
  // with nothing left. Take 10 fps and 1024-sample pieces at 32000 Hz from time 0: picture 0 goes
  // first on the tie, then pieces at 0, 0.032, 0.064 and 0.096 s, then picture 1 at 0.1 s.
  while (picture < frames.size() || toneWritten < toneSamples) {
    const double pictureTime = picture < frames.size() ? static_cast<double>(picture) / fps : 1e30;
    const double toneTime =
        toneWritten < toneSamples ? tone->startSeconds + static_cast<double>(toneWritten) / tone->sampleRate : 1e30;
    if (pictureTime <= toneTime) {
      if (av_frame_make_writable(out.picture) < 0) return fail("picture");
      FillPicture(out.picture, frames[picture]);
      // firstFrame offsets the stamps, so a stamp of 30 at 10 fps starts the video at 3.0 s.
      out.picture->pts = static_cast<int64_t>(firstFrame) + static_cast<int64_t>(picture);
      if (!Encode(out.video, out.picture, out.packet, out.format, out.videoStream)) return fail("encoding");
      ++picture;
    } else {
      if (!EncodeTone(out, *tone, toneWritten, toneSamples)) return fail("encoding sound");
      // The count advances by a whole piece, so the padded last piece can pass toneSamples. With
      // 1024-sample pieces, 1.5 s at 32000 Hz is 48000 samples, written as 47 pieces with the last
      // 128 samples silent.
      toneWritten += out.sound->nb_samples;
    }
  }
  // A null frame makes each encoder release the packets it still holds before the trailer.
  if (!Encode(out.video, nullptr, out.packet, out.format, out.videoStream)) return fail("encoding");
  if (tone && !Encode(out.audio, nullptr, out.packet, out.format, out.audioStream)) return fail("encoding sound");
  if (av_write_trailer(out.format) < 0) return fail("trailer");
  return true;
}

}  // namespace

bool WriteTestVideo(const std::string& path, int width, int height, int fps, const std::vector<TestVideoFrame>& frames,
                    std::string* error, int firstFrame) {
  // No tone, so the result is a picture-only film whose stamps start at firstFrame.
  return WriteFilm(path, width, height, fps, frames, nullptr, firstFrame, error);
}

bool WriteTestFilm(const std::string& path, int width, int height, int fps, const std::vector<TestVideoFrame>& frames,
                   const TestTone& tone, std::string* error) {
  // A tone of zero or negative length gives a film with no audio stream at all, and its pictures
  // always start at stamp 0.
  return WriteFilm(path, width, height, fps, frames, tone.seconds > 0.0 ? &tone : nullptr, 0, error);
}

bool WriteTestWav(const std::string& path) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  // One second of 16-bit mono at 8000 Hz: 8000 samples and 16000 data bytes.
  const uint32_t samples = 8000, rate = 8000, bytes = samples * 2;
  auto u32 = [&](uint32_t v) { fwrite(&v, 4, 1, file); };
  auto u16 = [&](uint16_t v) { fwrite(&v, 2, 1, file); };
  fwrite("RIFF", 1, 4, file);
  // The RIFF size counts everything after its own field: the remaining 36 header bytes plus the
  // data.
  u32(36 + bytes);
  fwrite("WAVEfmt ", 1, 8, file);
  // A 16-byte fmt chunk: format 1 (PCM), 1 channel, the rate, a byte rate of rate * 2, a block
  // size of 2 and 16 bits per sample.
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  fwrite("data", 1, 4, file);
  u32(bytes);
  // A square wave of 20 samples at +3000 and then 20 at -3000, a period of 40 samples or 200 Hz.
  // The cast keeps -3000's 16-bit two's complement pattern.
  for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>((i % 40) < 20 ? 3000 : -3000));
  // Success depends on the final flush and close.
  return fclose(file) == 0;
}
