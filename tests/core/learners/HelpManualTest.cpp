/*
 * Checks the shipped user manual and its copy in the Help table of Config.db. The first test reads
 * the manual's index and documents straight from the reference data. It checks chapters, sequence
 * numbers and topic links. The HelpContent tests run on an installed fixture. They dump every
 * Config table as sorted text to see exactly what opening changes, and reopen the data center to
 * see what it restores. A missing manual is reported by CheckInstallationContent and put back on
 * opening, together with the Tips and PressCount rows of layer 13. CheckHelpContent names any
 * topic whose stored content cannot be read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>

#include "InstalledFixture.h"
#include "base/Text.h"
#include "crypto/HelpDocument.h"
#include "data/Catalogue.h"
#include "learners/HelpManual.h"

namespace zidezo::testing {
namespace {

TEST(ShippedManual, HasSixChaptersAndEveryLinkLeadsToATopicOfIt) {
  const auto entries = ReadManualIndex(ReferenceDataDir());
  std::set<int> chapters;
  std::set<std::string> codes;
  std::set<std::pair<int, int>> places;
  for (const TManualEntry& entry : entries) {
    chapters.insert(entry.chapter);
    codes.insert(entry.code);
    // Each (chapter, sequence) pair may occur once; insert yields false in .second on a repeat.
    EXPECT_TRUE(places.insert({entry.chapter, entry.sequence}).second) << "sequence used twice: " << entry.title;
  }
  EXPECT_EQ(chapters, (std::set<int>{0, 1, 2, 3, 4, 5}));
  // A link is $ReciteHelp$: followed by 32 upper-case hex digits, and capture group 1 must equal
  // the code of some index entry.
  const std::regex link(R"(\$ReciteHelp\$:([0-9A-F]{32}))");
  for (const TManualEntry& entry : entries) {
    const std::string document = ReadManualDocument(entry);
    // No shipped document may still hold an include directive or the name Zorbel.
    EXPECT_EQ(document.find("<!--#include"), std::string::npos) << entry.file;
    EXPECT_EQ(document.find("Zorbel"), std::string::npos) << entry.file;
    for (std::sregex_iterator it(document.begin(), document.end(), link), end; it != end; ++it) {
      EXPECT_TRUE(codes.count((*it)[1])) << entry.file << " links to " << (*it)[1];
    }
  }
  EXPECT_NE(ReadManualDocument(entries.front()).find("Zidezo"), std::string::npos)
      << "the first topic names the program";
}

class HelpContent : public InstalledFixture {
 protected:
  // Every row of every table of Config.db but the skipped ones, as text.
  std::map<std::string, std::string> Dump(const std::set<std::string>& skipped) {
    std::map<std::string, std::string> tables;
    for (const TableDefinition& table : FindDatabase("Config")->tables) {
      if (skipped.count(table.name)) continue;
      // Tables come from the catalogue's definition of Config, so a table added there is compared
      // without changing this test.
      auto rows = center->Channel().Query("select * from " + table.name);
      std::vector<std::string> lines;
      for (rows->First(); !rows->Eof(); rows->Next()) {
        std::string line;
        // Every field, the last one included, is followed by a tab, so an empty final field still
        // changes the line.
        for (int field = 0; field < rows->FieldCount(); ++field) line += rows->TextAt(field) + "\t";
        lines.push_back(line);
      }
      // Rows added again come at the end: the order of rows is not compared.
      std::sort(lines.begin(), lines.end());
      tables[table.name] = Join(lines, "\n");
    }
    return tables;
  }

  void Reopen() {
    // Resetting first means the old and new centers never exist at the same time over the same
    // installation.
    center.reset();
    center = std::make_unique<TDataCenter>(paths);
    std::string error;
    ASSERT_TRUE(center->Open(error)) << error;
  }

  std::size_t ShippedTopics() { return ReadManualIndex(ReferenceDataDir()).size(); }
};

TEST_F(HelpContent, ANewInstallationHasEveryTopicReadableUnderItsKey) {
  // There is one Help row per entry of the shipped manual index.
  EXPECT_EQ(Count("select count(*) from Help"), static_cast<int>(ShippedTopics()));
  EXPECT_TRUE(CheckHelpContent(center->Channel(), center->Keys().help).empty());
  EXPECT_TRUE(CheckInstallationContent(paths).Healthy());
}

TEST_F(HelpContent, AnInstallationWithoutHelpGetsItOnOpeningAndNothingElseChanges) {
  // The snapshot leaves out only Help, so after reopening every other table, Tips and PressCount
  // included, must match it row for row.
  const auto before = Dump({"Help"});
  ASSERT_TRUE(center->Channel().ExecSql("delete from Help"));
  ASSERT_TRUE(center->Channel().ExecSql("delete from Tips where LayerID = 13"));
  ASSERT_TRUE(center->Channel().ExecSql("delete from PressCount where LayerID = 13"));
  const auto report = CheckInstallationContent(paths);
  ASSERT_FALSE(report.Healthy());
  EXPECT_NE(report.problems.front().find("缺少使用手册"), std::string::npos) << report.problems.front();

  Reopen();
  EXPECT_EQ(Count("select count(*) from Help"), static_cast<int>(ShippedTopics()));
  EXPECT_EQ(Dump({"Help"}), before) << "the tips and press counts came back; nothing else moved";
  EXPECT_TRUE(CheckInstallationContent(paths).Healthy());

  // This snapshot includes Help and is taken after the repair. The reopening that follows must
  // leave every table as it was.
  const auto complete = Dump({});
  Reopen();
  EXPECT_EQ(Dump({}), complete) << "a complete installation is opened without a write";
}

TEST_F(HelpContent, CheckNamesAnUnreadableTopic) {
  // Plain bytes of "damaged" replace the content of one topic, so that topic no longer reads under
  // the help key.
  ASSERT_TRUE(center->Channel().ExecSql("update Help set Content = ? where Tilte = ?",
                                        {Blob(ToBytes("damaged")), Text("锁定书本")}));
  const auto problems = CheckHelpContent(center->Channel(), center->Keys().help);
  ASSERT_EQ(problems.size(), 1u);
  // The problem names the topic by its title, in 《》.
  EXPECT_EQ(problems.front(), "帮助主题《锁定书本》无法读取");
  EXPECT_FALSE(CheckInstallationContent(paths).Healthy());
}

}  // namespace
}  // namespace zidezo::testing
