#pragma once

#include <memory>
#include <string>
#include <vector>

#include "exercises/grammar/GrammarBook.h"
#include "reciting/engine/QueueStrategy.h"

namespace zidezo {
class TAdoChannel;
}

namespace zidezo::exercises {

class ITestAudio;

inline constexpr const char* kGrammarTopic = "693EFB69D636C715CA1CA3193660AA3E";
inline constexpr int kGrammarLayer = 20;

// The grammar reading mode: articles of a bank page by page in the reading view. Each article is
// one page of the framework and its pages the parts; they are cut at the view's size, again when
// the size changes. Showing a page records the reading; Ctrl+1..5 grade the article. Links start
// the article's paper or list the learner's earlier sheets of it, from which a review opens.
class TGrammarStrategy : public TQueueStrategy {
 public:
  // The mode owns the bank's channel; ids is the comma list of articles; the key deciphers the
  // questions of the papers it starts, the audio plays them (may be null).
  TGrammarStrategy(TQueueWorld& world, std::unique_ptr<TAdoChannel> bank, std::string key, ITestAudio* audio,
                   const std::string& ids);
  ~TGrammarStrategy() override;

  void Command(int code) override;
  void Reset() override;
  void Layout() override;
  void TakeLink(const std::shared_ptr<TNoteBookLink>& /*link*/) override {}
  int PageCount() override { return static_cast<int>(articles_.size()); }
  int PartCount(int page) override;
  bool PartExists(int page, int part) override { return part >= 0 && part < PartCount(page); }
  void Display(int page, int part) override;
  void FollowLink(const std::string& target) override;

  // The HTML the reading view shows now.
  std::string Shown() const;
  TAdoChannel& Bank() { return *bank_; }

 private:
  struct TEntry {
    int id = 0;
    std::string title;
    std::string html;
    std::vector<std::string> pages;  // cut at the view's size; empty until first shown
  };
  bool Cut(TEntry& entry);
  void ShowSheets(const std::string& hash);
  void StartPaper(const std::string& hash);
  void ReviewSheet(int sheet);
  void SetGrade(int grade);
  void ShowHtml(const std::string& html);

  std::unique_ptr<TAdoChannel> bank_;
  std::string key_;
  ITestAudio* audio_;
  TGrammarBook book_;
  std::vector<TEntry> articles_;
  int cut_width_ = 0, cut_height_ = 0;
};

// The grammar jump of a test question: pushes the reading mode on a new channel to the bank when
// the question's category points to an article; false (and nothing pushed) otherwise.
bool JumpToGrammar(TQueueWorld& world, const std::string& bank_file, const std::string& key, ITestAudio* audio, int category);

}  // namespace zidezo::exercises
