#pragma once

#include <memory>
#include <string>
#include <vector>

#include "reciting/engine/QueueStrategy.h"

namespace zidezo {

inline constexpr const char* kExampleTopic = "9F4C3EB15DA06F7C2B8E4D3A1F0C9B54";
inline constexpr const char* kDictionaryTopic = "A05D4FC26EB17A8D3C9F5E4B2A1D0C65";
inline constexpr const char* kWordInfoTopic = "B16E5AD37FC28B9E4DA06F5C3B2E1D76";
inline constexpr const char* kOriginTopic = "C27F6BE48AD39CAF5EB17A6D4C3F2E87";

// One example sentence: its first line, and the lines after it (the translation).
struct TExampleRow {
  std::string sentence;
  std::string translation;
  bool revealed = false;
};

// Key A and the pop-up's "所有例句": the word's example sentences, cut into screens that fit the
// list. Space and D show or hide the selected translation; Enter makes the sentence the word's
// example (for a learner who may edit the dictionary).
class TExampleStrategy : public TQueueStrategy {
 public:
  TExampleStrategy(TQueueWorld& world, TUserBook* book, const TWord& word);
  ~TExampleStrategy() override;

  void Reset() override;
  void Layout() override;
  void Command(int code) override;
  int PageCount() override { return static_cast<int>(screens_.size()); }
  int PartCount(int page) override { return page >= 0 && page < PageCount() ? 1 : 0; }
  bool PartExists(int page, int part) override { return part == 0 && page >= 0 && page < PageCount(); }
  void Display(int page, int part) override;
  TWord* SelectedItem() override { return word_.get(); }

  const std::vector<TExampleRow>& Rows() const { return rows_; }
  // The rows of each screen, by index into Rows().
  const std::vector<std::vector<int>>& Screens() const { return screens_; }
  int SelectedRow() const;

 private:
  void WriteRows();
  void SetRevealed(bool revealed);
  void UseAsExample();
  int RowHeight(const TExampleRow& row) const;

  std::unique_ptr<TWord> word_;
  std::vector<TExampleRow> rows_;
  std::vector<std::vector<int>> screens_;
  bool all_shown_ = false;
};

// Key Q and the pop-up's "综合信息": the word with its answer, and its reciting record in a table
// read fresh from the book.
class TWordInfoStrategy : public TQueueStrategy {
 public:
  TWordInfoStrategy(TQueueWorld& world, TUserBook* book, const TWord& word);

  void Layout() override;
  int PageCount() override { return 1; }
  int PartCount(int /*page*/) override { return 1; }
  bool PartExists(int page, int part) override { return page == 0 && part == 0; }
  void Display(int page, int part) override;
  TWord* SelectedItem() override { return word_.get(); }

  // The information table: label and value, as last displayed.
  const std::vector<std::pair<std::string, std::string>>& Table() const { return table_; }

 private:
  std::unique_ptr<TWord> word_;
  std::vector<std::pair<std::string, std::string>> table_;
};

// The label and value rows of a word's reciting record ("上次时间" to "状态三"); times as
// "YY-MM-DD HH:NN:SS", the next appearance through the due rule's hours ("从未" before the first answer).
std::vector<std::pair<std::string, std::string>> RecordTable(const TWord& record, const TUserBook& book);

// Key E and the pop-up's "英英词典解释": the word's dictionary entry in the reading view. Links to
// words open a further entry; web links open only http and https addresses.
class TDictionarysStrategy : public TQueueStrategy {
 public:
  TDictionarysStrategy(TQueueWorld& world, TUserBook* book, const TWord* word);
  ~TDictionarysStrategy() override;

  void Reset() override;
  void Layout() override;
  void Command(int code) override;
  int PageCount() override { return 1; }
  int PartCount(int /*page*/) override { return 1; }
  bool PartExists(int page, int part) override { return page == 0 && part == 0; }
  void Display(int page, int part) override;
  void FollowLink(const std::string& target) override;
  TWord* SelectedItem() override { return word_.get(); }

  const std::string& Document() const { return document_; }

  static constexpr const char* kWordLinkPrefix = "{Marwendolicastra}///";
  static constexpr const char* kUnreadableText = "无法显示";

 protected:
  // The entry as the reading view shows it.
  virtual std::string LoadDocument();
  std::unique_ptr<TWord> word_;
  std::string document_;
  bool details_shown_ = true;

 private:
  std::unique_ptr<ITimer> push_timer_;
  std::string pending_word_;
};

// An entry of the dictionary as rich text the reading view can show: a damaged blob as
// kUnreadableText, HTML as it is (the colour placeholder replaced), anything else as plain text.
std::string DictionaryDocument(const std::vector<std::uint8_t>& stored, int listColour);

// Key Y: the origin text of the test below, shown like a dictionary entry; its playback keys go
// to the test.
class TOriginStrategy : public TDictionarysStrategy {
 public:
  TOriginStrategy(TQueueWorld& world, TQueueStrategy& below, std::string origin);

  void Command(int code) override;

 protected:
  std::string LoadDocument() override;

 private:
  TQueueStrategy& below_;
  std::string origin_;
};

}  // namespace zidezo
