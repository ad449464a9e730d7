// A film's sound decoded and converted to what the mixer plays (16-bit mono at its rate),
// whatever the film carries; and what is not a film's sound refused or cut short safely.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio_decoder.h"
#include "tests/effects/effects_test_folder.h"
#include "tone_meter.h"
#include "video_writer.h"

namespace {

// The rate every test asks the decoder for, and the rate lengths are measured against: 44100
// samples make one second.
constexpr int kMixerRate = 44100;

// Writes films into the suite's folder `dir` and reads each one back through a new decoder.
class FilmSoundFiles : public EffectsFolderTest {
protected:
  // Every piece the decoder gives, joined.
  static std::vector<int16_t> DecodeAll(platform::AudioDecoder& decoder) {
    std::vector<int16_t> all, piece;
    // NextFrames returning false marks the end. Every piece it gives with true must hold samples,
    // so an empty piece counts as a failure, not as a way of ending.
    while (decoder.NextFrames(piece)) {
      EXPECT_FALSE(piece.empty());
      all.insert(all.end(), piece.begin(), piece.end());
    }
    return all;
  }

  // Writes a 64 x 48 film at 10 pictures a second, with `frames` pictures of one colour and the
  // tone. The default of 10 gives one second of pictures, as long as a one-second tone. The path
  // is returned even when writing failed, and that failure is reported.
  std::string Film(const std::string& name, const TestTone& tone, int frames = 10) {
    const std::string path = (dir / name).string();
    std::string error;
    EXPECT_TRUE(
        WriteTestFilm(path, 64, 48, 10, std::vector<TestVideoFrame>(frames, TestVideoFrame{200, 30, 30}), tone, &error))
        << name << ": " << error;
    return path;
  }
};

TEST_F(FilmSoundFiles, EveryFormatBecomesTheToneInMonoAtTheMixerRate) {
  struct Case {
    const char* encoder;  // and so the sample format: its first one
    int channels;
    int rate;
    double frequency;
  } cases[] = {
      {"pcm_s16le", 2, 44100, 440},   // interleaved 16-bit, the mixer's own rate
      {"pcm_s16le", 1, 22050, 660},   // mono at half the rate
      {"pcm_f32le", 2, 96000, 1000},  // interleaved float, a high rate
      {"aac", 6, 48000, 550},         // 5.1, planar float
      {"mp2", 2, 32000, 880},         // 16-bit from a lossy codec
      {"flac", 1, 11025, 330},        // a low rate
  };
  // Each row gets its own file, named by encoder and channels (e.g. aac6.mkv), so the two
  // pcm_s16le rows do not overwrite each other.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.encoder) + " " + std::to_string(c.channels) + " ch " + std::to_string(c.rate) + " Hz");
    TestTone tone;
    tone.encoder = c.encoder;
    tone.channels = c.channels;
    tone.sampleRate = c.rate;
    tone.frequency = c.frequency;
    tone.seconds = 1.0;
    const std::string path = Film(std::string(c.encoder) + std::to_string(c.channels) + ".mkv", tone);

    platform::AudioDecoder decoder;
    // An ASSERT here ends the whole test, so the rows after a failed one are not tried.
    ASSERT_EQ(decoder.Open(path.c_str(), kMixerRate), platform::AudioOpenResult::kOk);
    const std::vector<int16_t> sound = DecodeAll(decoder);
    EXPECT_STREQ(decoder.Problem(), "");
    EXPECT_NEAR(decoder.StartSeconds(), 0.0, 0.05);
    // The length at the mixer's rate: one second, give or take an encoder's frame of padding.
    EXPECT_NEAR(static_cast<double>(sound.size()) / kMixerRate, 1.0, 0.08);
    // The tone must come through at its own frequency within 1% (550 Hz gives 544.5 to 555.5) and
    // stay loud for most of its second, whatever its channel count was.
    const ToneSpan span = FindTone(sound, kMixerRate);
    ASSERT_TRUE(span.Heard());
    EXPECT_NEAR(span.frequency, c.frequency, c.frequency * 0.01);
    EXPECT_GT(span.LoudSeconds(kMixerRate), 0.9);
    EXPECT_GT(span.rms, 3000.0);
  }
}

// Each path must be refused with its own result. A refused decoder must then give nothing:
// NextFrames returns false and leaves the vector empty.
TEST_F(FilmSoundFiles, RefusesWhatHasNoSoundItCanPlay) {
  const std::string silent = (dir / "silent.avi").string();
  std::string error;
  ASSERT_TRUE(WriteTestVideo(silent, 64, 48, 10, std::vector<TestVideoFrame>(3, TestVideoFrame{1, 2, 3}), &error))
      << error;
  // Text under a film's extension, so the name alone must not make it decodable.
  const std::string junk = (dir / "junk.mkv").string();
  FILE* f = fopen(junk.c_str(), "wb");
  fputs("this is not a film at all", f);
  fclose(f);
  struct Case {
    const char* what;
    std::string path;
    platform::AudioOpenResult expected;
  } cases[] = {
      {"missing", (dir / "none.mkv").string(), platform::AudioOpenResult::kNotFound},
      {"a folder", dir.string(), platform::AudioOpenResult::kNotFound},
      {"not media", junk, platform::AudioOpenResult::kUndecodable},
      {"pictures only", silent, platform::AudioOpenResult::kNoSound},
  };
  for (const Case& c : cases) {
    platform::AudioDecoder decoder;
    EXPECT_EQ(decoder.Open(c.path.c_str(), kMixerRate), c.expected) << c.what;
    std::vector<int16_t> frames;
    EXPECT_FALSE(decoder.NextFrames(frames)) << c.what;
    EXPECT_TRUE(frames.empty()) << c.what;
  }
  // A null path is refused as not found, like a missing file.
  platform::AudioDecoder decoder;
  EXPECT_EQ(decoder.Open(nullptr, kMixerRate), platform::AudioOpenResult::kNotFound);
}

// Twenty pictures at 10 a second and a 2 s tone, so the whole film holds two seconds of each.
TEST_F(FilmSoundFiles, ACutOrDamagedFilmGivesWhatItHoldsAndEnds) {
  TestTone tone;
  tone.encoder = "aac";
  tone.seconds = 2.0;
  const std::string whole = Film("whole.mkv", tone, 20);
  const auto size = std::filesystem::file_size(whole);
  std::vector<char> bytes(size);
  FILE* in = fopen(whole.c_str(), "rb");
  ASSERT_EQ(fread(bytes.data(), 1, size, in), size);
  fclose(in);

  auto write = [&](const std::string& name, const std::vector<char>& content) {
    const std::string path = (dir / name).string();
    FILE* out = fopen(path.c_str(), "wb");
    fwrite(content.data(), 1, content.size(), out);
    fclose(out);
    return path;
  };
  const std::string cut = write("cut.mkv", std::vector<char>(bytes.begin(), bytes.begin() + size / 2));
  std::vector<char> damaged = bytes;
  // Leaves the first third as written, then flips bits with XOR 0x5A in every 97th byte. A
  // 30000-byte file is changed at 10000, 10097, 10194 and so on.
  for (size_t i = size / 3; i < size; i += 97) damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
  const std::string scrambled = write("scrambled.mkv", damaged);

  for (const std::string& path : {cut, scrambled}) {
    platform::AudioDecoder decoder;
    if (decoder.Open(path.c_str(), kMixerRate) != platform::AudioOpenResult::kOk) continue;  // refused: fine too
    const std::vector<int16_t> sound = DecodeAll(decoder);
    // What opens may give less than was written but never more than the 2 s plus 0.2 s, that is,
    // under 97020 samples at 44100.
    EXPECT_LT(static_cast<double>(sound.size()) / kMixerRate, 2.2) << path;
    std::vector<int16_t> frames;
    EXPECT_FALSE(decoder.NextFrames(frames)) << path;  // stays at the end
  }
}

}  // namespace
