/*
 * Tests the voice list used for speech. It checks that voices are ordered by language preference,
 * that a selection past the end wraps round, and that synthesis fills a nonempty PCM buffer. It
 * also checks that a list built with Engine::None stays empty and ignores every call, and how rate
 * and volume map. Tests that need a running engine skip when Available() is false.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "learners/Voices.h"

namespace zidezo {
namespace {

TEST(VoicesTest, EnglishVoicesComeFirstAndSynthesisFillsABuffer) {
  TVoices voices;
  if (!voices.Available()) GTEST_SKIP() << "no speech engine could start here";
  ASSERT_GT(voices.Count(), 0);
  EXPECT_EQ(voices.Language(0).substr(0, 2), "en");
  EXPECT_FALSE(voices.Description(0).empty());
  // An index past the end is still accepted and wraps: with 4 voices, Count()+1 = 5 lands on 5 % 4
  // = 1, which is what 1 % Count() gives.
  EXPECT_TRUE(voices.Select(voices.Count() + 1));
  EXPECT_EQ(voices.Selected(), 1 % voices.Count());
  voices.Select(0);
  voices.SetRate(0);
  const TSpeechPcm pcm = voices.Synthesise("hello world");
  EXPECT_GT(pcm.sample_rate, 0);
  // The buffer must hold more than a tenth of a second of sound; at a rate of 22050 Hz that is
  // more than 2205 samples.
  EXPECT_GT(pcm.samples.size(), static_cast<std::size_t>(pcm.sample_rate) / 10);
}

// A new learner's voice is position 0: the alphabetically first English voice (Caribbean) was
// chosen before American and British English.
TEST(VoicesTest, DefaultVoiceIsAmericanThenBritishEnglish) {
  const struct {
    const char* language;
    int place;
  } rows[] = {{"en-us", 0}, {"en-US", 0}, {"en-gb", 1}, {"en", 1}, {"en-029", 2}, {"en-gb-scotland", 2}, {"de", 3}, {"", 3}};
  // Ranks run from 0 for US English in either case, through 1 for British or plain English and 2
  // for other English variants, to 3 for any other tag, the empty one included.
  for (const auto& row : rows) EXPECT_EQ(TVoices::Preference(row.language), row.place) << row.language;

  TVoices voices;
  if (!voices.Available()) GTEST_SKIP() << "no speech engine could start here";
  // Starts at 3, the worst rank, so best ends at the lowest rank of any installed voice; the loop
  // after it also requires the whole list to be sorted by rank.
  int best = 3;
  for (int i = 0; i < voices.Count(); ++i) best = std::min(best, TVoices::Preference(voices.Language(i)));
  EXPECT_EQ(TVoices::Preference(voices.Language(0)), best) << voices.Description(0);
  for (int i = 1; i < voices.Count(); ++i) {
    EXPECT_LE(TVoices::Preference(voices.Language(i - 1)), TVoices::Preference(voices.Language(i)));
  }
}

TEST(VoicesTest, WithoutAnEngineTheListIsEmptyAndNothingFails) {
  TVoices voices(TVoices::Engine::None);
  EXPECT_FALSE(voices.Available());
  EXPECT_EQ(voices.Count(), 0);
  EXPECT_FALSE(voices.Select(2));
  voices.SetRate(5);
  voices.DropQueued();
  EXPECT_TRUE(voices.Synthesise("hello").samples.empty());
}

TEST(VoicesTest, RateAndVolumeMapping) {
  EXPECT_EQ(TVoices::RateToWordsPerMinute(0), 175);
  EXPECT_LT(TVoices::RateToWordsPerMinute(-10), TVoices::RateToWordsPerMinute(0));
  EXPECT_GT(TVoices::RateToWordsPerMinute(10), TVoices::RateToWordsPerMinute(0));
  EXPECT_EQ(TVoices::VolumeFromKey(150), TVoices::VolumeFromKey(100));
}

}  // namespace
}  // namespace zidezo
