#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "ScriptTestSupport.h"
#include "script/KorvanaProgram.h"

namespace zidezo {
namespace {

// Sets the C locale of the whole program for the life of the object, as Qt does from the
// environment; a German locale writes and reads numbers with a decimal comma.
class DecimalCommaLocale {
 public:
  DecimalCommaLocale() {
    const char* current = std::setlocale(LC_ALL, nullptr);
    saved_ = current != nullptr ? current : "C";
    active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  }
  ~DecimalCommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
  bool Active() const { return active_; }

 private:
  std::string saved_;
  bool active_ = false;
};

// Numbers in scripts used to follow the C locale: "2.5" read as 2 and 2.5 was shown as "2,5".
TEST(ScriptNumbersUnderADecimalCommaLocale, ReadAndWriteWithADecimalPoint) {
  DecimalCommaLocale locale;
  ASSERT_TRUE(locale.Active()) << "the locale de_DE.UTF-8 is missing; scripts/install-deps generates it";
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
