/*
 * Tests how TCodeFormat loads and stores the editor's colour scheme and sample text in a Config
 * database. Load falls back to initial colours where rows are missing. Store writes one FormatInfo
 * row per element and one FormatContent row under Class 1, replacing earlier rows.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "data/AdoChannel.h"
#include "data/Catalogue.h"
#include "script/CodeFormat.h"

namespace zidezo {
namespace {

class CodeFormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(channel_.CreateDatabase(folder_.File("Config.db")));
    ASSERT_TRUE(CreateTables(channel_, *FindDatabase("Config")));
  }
  testing::TemporaryFolder folder_;
  TAdoChannel channel_;
};

// The kBack colour set before Load comes back as the initial black, so Load resets elements that
// have no row rather than keeping in-memory values. An empty FormatContent gives an empty sample.
TEST_F(CodeFormatTest, AnEmptyTableGivesTheInitialColours) {
  const struct {
    int element;
    const char* type_name;
    int colour;  // blue-green-red
  } cases[] = {
      {TCodeFormat::kBack, "FBackColor", 0x000000},       {TCodeFormat::kKeyWord, "FKeyWordColor", 0xFFFF00},
      {TCodeFormat::kIdentifier, "FIdentifierColor", 0xFFFFFF}, {TCodeFormat::kNumber, "FNumberColor", 0xFF00FF},
      {TCodeFormat::kSymbol, "FSymbolColor", 0xFFFF00},   {TCodeFormat::kString, "FStringColor", 0x00FFFF},
      {TCodeFormat::kComment, "FCommentColor", 0x808000}, {TCodeFormat::kAsm, "FAsmColor", 0x008080},
      {TCodeFormat::kSpace, "FSpaceColor", 0x008000},
  };
  TCodeFormat format;
  format.SetColour(TCodeFormat::kBack, 0x123456);
  ASSERT_TRUE(format.Load(channel_));
  for (const auto& test : cases) {
    EXPECT_EQ(format.Colour(test.element), test.colour) << test.type_name;
    EXPECT_STREQ(TCodeFormat::TypeName(test.element), test.type_name);
  }
  EXPECT_EQ(format.Sample(), "");
}

TEST_F(CodeFormatTest, StoringAndLoadingGiveTheSameScheme) {
  TCodeFormat format;
  // Each element gets 0x010203 times its index plus one, so element 0 is 0x010203 and element 2 is
  // 0x030609, making every colour distinct.
  for (int element = 0; element < TCodeFormat::kElementCount; ++element) format.SetColour(element, 0x010203 * (element + 1));
  format.SetSample("begin\r\n  Result := 1; { 注释 }\r\nend.");
  ASSERT_TRUE(format.Store(channel_));
  format.SetColour(TCodeFormat::kComment, 0xABCDEF);
  // The second Store changes only the comment colour, and the loaded scheme must carry that newer
  // value.
  ASSERT_TRUE(format.Store(channel_));  // stored twice: still one row per colour and one sample
  EXPECT_EQ(channel_.QueryInteger("select count(*) from FormatInfo where Class = 1"), TCodeFormat::kElementCount);
  EXPECT_EQ(channel_.QueryInteger("select count(*) from FormatContent where Class = 1"), 1);
  // The comment colour is stored under Type 6 with its type name.
  EXPECT_EQ(channel_.QueryText("select TypeName from FormatInfo where Class = 1 and Type = 6"), "FCommentColor");
  TCodeFormat loaded;
  ASSERT_TRUE(loaded.Load(channel_));
  for (int element = 0; element < TCodeFormat::kElementCount; ++element) {
    EXPECT_EQ(loaded.Colour(element), format.Colour(element)) << element;
  }
  EXPECT_EQ(loaded.Colour(TCodeFormat::kComment), 0xABCDEF);
  EXPECT_EQ(loaded.Sample(), format.Sample());
  // A missing row keeps its initial colour.
  ASSERT_TRUE(channel_.ExecSql("delete from FormatInfo where Type = 8"));
  ASSERT_TRUE(loaded.Load(channel_));
  EXPECT_EQ(loaded.Colour(TCodeFormat::kSpace), TCodeFormat::InitialColour(TCodeFormat::kSpace));
}

}  // namespace
}  // namespace zidezo
