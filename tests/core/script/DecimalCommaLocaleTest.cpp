#include <gtest/gtest.h>

#include <cstdio>

#include "DecimalCommaLocale.h"
#include "ScriptTestSupport.h"
#include "script/KorvanaProgram.h"

namespace zidezo {
namespace {

// Numbers in scripts used to follow the C locale: "2.5" read as 2 and 2.5 was shown as "2,5".
TEST(ScriptNumbersUnderADecimalCommaLocale, ReadAndWriteWithADecimalPoint) {
  testing::DecimalCommaLocale locale;
  ASSERT_FALSE(locale.Name().empty()) << testing::DecimalCommaLocale::kMissing;
  char written[16];
  std::snprintf(written, sizeof written, "%.1f", 2.5);
  ASSERT_STREQ(written, "2,5");  // the locale is in force

  EXPECT_EQ(testing::RunScript("function Korvana: Integer; begin Result := Round(2.5 * 10); end;"), 25);
  EXPECT_EQ(testing::RunScript("function Korvana: Integer; begin Result := Round(0.125 * 1000); end;"), 125);

  TKorvanaProgram program("function Korvana: Integer; begin ShowMessage(2.5); ShowMessage(0.1 + 0.2); end;");
  program.Compile();
  testing::ScriptedHost host;
  program.SetHost(&host);
  program.Run();
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0], "2.5");
  EXPECT_EQ(host.messages[1], "0.3");
}

}  // namespace
}  // namespace zidezo
