/*
 * Tests the two media map readers: the JSON map of classic packages and the protobuf map of newer
 * ones. Both yield entries that pair an archive entry name with a media file name. The protobuf
 * map is written with WriteProtobufMediaMap, sometimes extended by hand. Both readers must refuse
 * names that could point outside the media folder, empty names and names given twice, and must
 * refuse damaged protobuf with a reason.
 */
#include <gtest/gtest.h>

#include <string>

#include "decks/MediaMap.h"

namespace zidezo::decks {
namespace {

TEST(MediaMapTest, ReadsTheClassicJsonMap) {
  std::string error;
  const auto entries = ParseJsonMediaMap(R"({"0": "apple.mp3", "1": "猫.jpg"})", error);
  ASSERT_TRUE(entries) << error;
  ASSERT_EQ(entries->size(), 2u);
  // Entries keep the map's order, and entry holds the JSON key.
  EXPECT_EQ((*entries)[1].name, "猫.jpg");
  EXPECT_EQ((*entries)[1].entry, "1");
}

TEST(MediaMapTest, ReadsTheNewerProtobufMapWithAndWithoutEntryNumbers) {
  std::string error;
  // Entries written without a number take their position, so the first reads as entry "0".
  Bytes map = WriteProtobufMediaMap({"apple.mp3", "pear.wav"});
  // A third entry: name, size, a checksum (skipped) and archive entry number 7 (field 255).
  const Bytes third = {0x0A, 0x10, 0x0A, 0x05, 'c', '.', 'w', 'a', 'v', 0x10, 0x03, 0x1A, 0x02, 0xAB, 0xCD, 0xF8, 0x0F, 0x07};
  map.insert(map.end(), third.begin(), third.end());
  const auto entries = ParseProtobufMediaMap(map, error);
  ASSERT_TRUE(entries) << error;
  ASSERT_EQ(entries->size(), 3u);
  EXPECT_EQ((*entries)[0].entry, "0");
  EXPECT_EQ((*entries)[1].name, "pear.wav");
  EXPECT_EQ((*entries)[2].name, "c.wav");
  // An explicit number wins over position: the third entry reads "7", not "2".
  EXPECT_EQ((*entries)[2].entry, "7");
}

struct HostileName {
  const char* name;
  std::string file;
};

class HostileMediaNameTest : public testing::TestWithParam<HostileName> {};

TEST_P(HostileMediaNameTest, IsRefusedInBothMaps) {
  std::string error;
  // The same name must be refused by both readers, each with the same marker in its error.
  EXPECT_FALSE(ParseJsonMediaMap("{\"0\": \"" + GetParam().file + "\"}", error));
  EXPECT_NE(error.find("不安全"), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(ParseProtobufMediaMap(WriteProtobufMediaMap({GetParam().file}), error));
  EXPECT_NE(error.find("不安全"), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Names, HostileMediaNameTest,
                         testing::Values(HostileName{"ParentFolder", "../evil.wav"}, HostileName{"Absolute", "/etc/passwd"},
                                         HostileName{"Backslash", "..\\\\evil.wav"}, HostileName{"Drive", "C:evil.wav"},
                                         HostileName{"DotDot", ".."}, HostileName{"Empty", ""}),
                         [](const testing::TestParamInfo<HostileName>& info) { return info.param.name; });

TEST(MediaMapTest, DamagedProtobufIsRefusedWithAReason) {
  // Each damaged buffer must be refused and must leave a non-empty error.
  for (const Bytes& damaged : {Bytes{0x0A, 0x50, 0x0A}, Bytes{0x0A, 0x03, 0x0A, 0x7F, 'a'}, Bytes{0x0F},
                               Bytes{0x0A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}}) {
    std::string error;
    EXPECT_FALSE(ParseProtobufMediaMap(damaged, error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(MediaMapTest, AFileNamedTwiceIsRefused) {
  std::string error;
  EXPECT_FALSE(ParseJsonMediaMap(R"({"0": "a.mp3", "1": "a.mp3"})", error));
  // One file name under two keys is refused, and the error names the repetition.
  EXPECT_NE(error.find("重复"), std::string::npos);
}

}  // namespace
}  // namespace zidezo::decks
