/*
 * Tests TIni, which reads and writes INI files. Its Section field selects the section, reads fall
 * back to DefaultText or DefaultInteger, and every write rewrites the whole file while keeping all
 * other lines. The same kind of file stores recent-file lists through AddRecentFile and
 * RecentFiles. Each list lives in a section named from a number and a name, and reading it drops
 * files that no longer exist.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "DecimalCommaLocale.h"
#include "TestSupport.h"
#include "data/Ini.h"

namespace zidezo {
namespace {

TEST(IniTest, ReadsWithDefaultsAndWithoutCase) {
  testing::TemporaryFolder folder;
  // Sections and keys match without case; the blanks round "=" and the CR before the newline are
  // not part of the value.
  testing::WriteFile(folder.File("z.ini"), "; comment\n[Company]\nName = 学习软件社\r\nWebSite=example.test\n[Other]\nCount=7\nBad=7x\n");
  TIni ini(folder.File("z.ini"));
  ini.Section = "company";
  EXPECT_EQ(ini.ReadString("NAME"), "学习软件社");
  EXPECT_EQ(ini.ReadString("Missing"), "");
  ini.DefaultText = "none";
  EXPECT_EQ(ini.ReadString("Missing"), "none");
  ini.Section = "OTHER";
  EXPECT_EQ(ini.ReadInteger("count"), 7);
  ini.DefaultInteger = -1;
  // "7x" is not a whole number, so ReadInteger gives the default; so does a key in a missing
  // section.
  EXPECT_EQ(ini.ReadInteger("Bad"), -1);
  ini.Section = "NoSection";
  EXPECT_EQ(ini.ReadInteger("Count"), -1);
  TIni missing(folder.File("absent.ini"));
  missing.Section = "Company";
  EXPECT_EQ(missing.ReadString("Name"), "");
  EXPECT_TRUE(missing.ReadSection().empty());
}

TEST(IniTest, WritingKeepsEveryOtherLineAndReplacesTheFileWhole) {
  testing::TemporaryFolder folder;
  const std::string original = "; keep me\n[A]\nx=1\n\n[B]\n# also me\ny=2\n";
  testing::WriteFile(folder.File("z.ini"), original);
  TIni ini(folder.File("z.ini"));
  ini.Section = "a";
  ASSERT_TRUE(ini.WriteString("X", "10"));
  ASSERT_TRUE(ini.WriteInteger("z", 3));
  ini.Section = "C";
  ASSERT_TRUE(ini.WriteString("w", "new"));
  ini.Section = "B";
  ASSERT_TRUE(ini.DeleteKey("Y"));
  // X=10 replaces x=1 in place under the new spelling, z=3 is added after it before the blank
  // line, y=2 is removed, and the new section C is appended after a blank line.
  EXPECT_EQ(testing::ReadFile(folder.File("z.ini")), "; keep me\n[A]\nX=10\nz=3\n\n[B]\n# also me\n\n[C]\nw=new\n");
  // Only z.ini may remain in the folder, so any temporary file used to replace it must be gone.
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    EXPECT_EQ(entry.path().filename(), "z.ini") << "a temporary file was left behind";
  }
}

TEST(IniTest, PathsAreKeysAndSectionsKeepFileOrder) {
  testing::TemporaryFolder folder;
  TIni ini(folder.File("z.ini"));
  ini.Section = "7_Exercise";
  ini.WriteInteger("/home/a/b=c/x.db", 1);
  ini.WriteInteger("/home/a/y.db", 1);
  ini.WriteInteger("/home/a/x2.db", 1);
  ini.WriteInteger("/home/a/y.db", 1);  // writing again keeps the order
  auto entries = ini.ReadSection();
  ASSERT_EQ(entries.size(), 3u);
  // A path holding "=" written through TIni therefore keeps only its part before the "=", yet
  // RecentFiles below gets such paths back whole.
  EXPECT_EQ(entries[0].first, "/home/a/b");  // a key ends at its first '='
  EXPECT_EQ(entries[1].first, "/home/a/y.db");
  EXPECT_EQ(entries[2].first, "/home/a/x2.db");
}

TEST(IniTest, ABlankFileNameAddressesTheInstallationsSettingsFile) {
  testing::TemporaryFolder folder;
  // The default settings file is process-wide state, so it is set back at the end for the other
  // tests.
  SetDefaultSettingsFile(folder.File("zidezo.ini"));
  EXPECT_EQ(TIni("").FileName(), folder.File("zidezo.ini"));
  EXPECT_EQ(TIni("   ").FileName(), folder.File("zidezo.ini"));
  SetDefaultSettingsFile("zidezo.ini");
}

TEST(IniTest, RecentFilesDropEntriesWhoseFileIsGone) {
  testing::TemporaryFolder folder;
  const std::string settings = folder.File("zidezo.ini");
  const std::string first = folder.File("first.db"), second = folder.File("second.db"), third = folder.File("third.db");
  for (const auto& file : {first, second, third}) {
    testing::WriteFile(file, "x");
    // The entries go to the section "7_Exercise", built from the number and name given.
    AddRecentFile(settings, 7, "Exercise", file);
  }
  std::filesystem::remove(first);
  // first.db is gone, so it is left out and its entry is removed from the file, which leaves two.
  EXPECT_EQ(RecentFiles(settings, 7, "Exercise"), (std::vector<std::string>{second, third}));
  TIni ini(settings);
  ini.Section = "7_Exercise";
  EXPECT_EQ(ini.ReadSection().size(), 2u);
  EXPECT_TRUE(RecentFiles(settings, 8, "Exercise").empty());
}

// Paths on Linux are case-sensitive and may hold "=": two files whose names differ in letter case
// shared one entry, and a path with "=" came back cut at its "=" and was dropped as missing.
TEST(IniTest, RecentFilesKeepEveryPathExactly) {
  testing::TemporaryFolder folder;
  const std::string settings = folder.File("zidezo.ini");
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"lower case", "paper.db"},
      {"upper case", "Paper.db"},
      {"an equals sign", "a=b.db"},
      {"a percent sign", "100%25.db"},
      {"a blank at the end", "end .db "},
      {"a blank at the start", " start.db"},
  };
  std::vector<std::string> expected;
  // Each name holds one trait an INI key could lose: letter case, an "=", a "%", or a blank at
  // either end.
  for (const auto& test : cases) {
    const std::string path = folder.File(test.file);
    testing::WriteFile(path, "x");
    AddRecentFile(settings, 7, "Exercise", path);
    expected.push_back(path);
  }
  AddRecentFile(settings, 7, "Exercise", folder.File("paper.db"));  // again: no second entry
  const auto paths = RecentFiles(settings, 7, "Exercise");
  ASSERT_EQ(paths.size(), expected.size()) << testing::ReadFile(settings);
  for (std::size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(paths[i], expected[i]) << cases[i].name;

  std::filesystem::remove(folder.File("Paper.db"));
  std::filesystem::remove(folder.File("a=b.db"));
  // Indices 1 and 2 hold Paper.db and a=b.db, the two removed files; the lower-case paper.db
  // stays.
  expected.erase(expected.begin() + 1, expected.begin() + 3);
  EXPECT_EQ(RecentFiles(settings, 7, "Exercise"), expected) << "only the missing files' entries go";
  EXPECT_EQ(RecentFiles(settings, 7, "Exercise"), expected);
}

TEST(IniTest, NumbersRoundTripUnderADecimalCommaLocale) {
  testing::DecimalCommaLocale locale;
  if (locale.Name().empty()) GTEST_SKIP() << testing::DecimalCommaLocale::kMissing;
  testing::TemporaryFolder folder;
  TIni ini(folder.File("z.ini"));
  ini.Section = "Numbers";
  ASSERT_TRUE(ini.WriteInteger("Large", 1234567));
  ASSERT_TRUE(ini.WriteInteger("Negative", -42));
  ASSERT_TRUE(ini.WriteString("Text", "1.5"));
  // Numbers are written without grouping or a decimal comma, as the exact file text shows.
  EXPECT_EQ(testing::ReadFile(folder.File("z.ini")), "[Numbers]\nLarge=1234567\nNegative=-42\nText=1.5\n");
  EXPECT_EQ(ini.ReadInteger("Large"), 1234567);
  EXPECT_EQ(ini.ReadInteger("Negative"), -42);
  EXPECT_EQ(ini.ReadString("Text"), "1.5");
}

}  // namespace
}  // namespace zidezo
