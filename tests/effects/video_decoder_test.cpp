/*
 * Writes short test videos with the video_writer helpers. It checks that VideoDecoder reads back
 * each frame's size, colour and timestamp, and that Open reports the right result for paths it
 * cannot play.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/video.h"
#include "tests/effects/effects_test_folder.h"
#include "video_writer.h"

namespace {

class VideoFiles : public EffectsFolderTest {};

TEST_F(VideoFiles, DecodesEveryFrameInOrderWithItsColour) {
  const std::string path = (dir / "clip.avi").string();
  // Six frames at 10 fps, three reddish and then three bluish, so a frame out of order shows up as
  // the wrong colour.
  std::vector<TestVideoFrame> frames(6, TestVideoFrame{200, 30, 30});
  frames[3] = frames[4] = frames[5] = TestVideoFrame{30, 30, 200};
  std::string error;
  ASSERT_TRUE(WriteTestVideo(path, 64, 48, 10, frames, &error)) << error;

  platform::VideoDecoder decoder;
  ASSERT_EQ(decoder.Open(path.c_str()), platform::VideoOpenResult::kOk);
  EXPECT_EQ(decoder.Width(), 64);
  EXPECT_EQ(decoder.Height(), 48);
  std::vector<uint8_t> rgb;
  double seconds = -1.0, last = -1.0;
  int count = 0;
  // Each call yields a full RGB frame and its time, and the times must strictly increase.
  while (decoder.NextFrame(rgb, seconds)) {
    ASSERT_EQ(rgb.size(), 64u * 48u * 3u);
    EXPECT_GT(seconds, last);
    last = seconds;
    // The centre texel is at row 24, column 32 of a 64-wide frame with three bytes per texel, so
    // its offset is (24 * 64 + 32) * 3 = 4704. The tolerance of 12 absorbs lossy encoding and
    // colour conversion.
    const uint8_t* centre = &rgb[(24 * 64 + 32) * 3];
    if (count < 3) {
      EXPECT_NEAR(centre[0], 200, 12) << count;
      EXPECT_NEAR(centre[2], 30, 12) << count;
    } else {
      EXPECT_NEAR(centre[2], 200, 12) << count;
    }
    ++count;
  }
  EXPECT_EQ(count, 6);
  // The sixth frame at 10 fps is stamped 5 / 10 = 0.5 s.
  EXPECT_NEAR(last, 0.5, 1e-6);
  EXPECT_FALSE(decoder.NextFrame(rgb, seconds));  // stays at the end

  // A film whose stamps do not start at 0 keeps them.
  const std::string late = (dir / "late.mkv").string();
  // The last argument makes the first picture's stamp 30, which at 10 fps is 3.0 s. The same
  // decoder object is reopened on this file.
  ASSERT_TRUE(WriteTestVideo(late, 64, 48, 10, frames, &error, 30)) << error;
  ASSERT_EQ(decoder.Open(late.c_str()), platform::VideoOpenResult::kOk);
  ASSERT_TRUE(decoder.NextFrame(rgb, seconds));
  EXPECT_NEAR(seconds, 3.0, 1e-6);
}

TEST_F(VideoFiles, RefusesWhatItCannotPlay) {
  const std::string wav = (dir / "sound.wav").string();
  ASSERT_TRUE(WriteTestWav(wav));
  const std::string junk = (dir / "junk.avi").string();
  FILE* f = fopen(junk.c_str(), "wb");
  fputs("this is not a video at all", f);
  fclose(f);

  struct Case {
    const char* what;
    std::string path;
    platform::VideoOpenResult expected;
  } cases[] = {
      {"missing", (dir / "none.avi").string(), platform::VideoOpenResult::kNotFound},
      {"a folder", dir.string(), platform::VideoOpenResult::kNotFound},
      {"not media", junk, platform::VideoOpenResult::kUndecodable},
      {"sound only", wav, platform::VideoOpenResult::kNoVideo},
  };
  // Whatever Open returns, a decoder that failed to open must yield no frames.
  for (const Case& c : cases) {
    platform::VideoDecoder decoder;
    EXPECT_EQ(decoder.Open(c.path.c_str()), c.expected) << c.what;
    std::vector<uint8_t> rgb;
    double seconds;
    EXPECT_FALSE(decoder.NextFrame(rgb, seconds)) << c.what;
  }
  platform::VideoDecoder decoder;
  // A null path counts as not found.
  EXPECT_EQ(decoder.Open(nullptr), platform::VideoOpenResult::kNotFound);
}

}  // namespace
