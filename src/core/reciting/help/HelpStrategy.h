#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "reciting/engine/QueueStrategy.h"
#include "reciting/help/HelpStore.h"

namespace zidezo {

// The help topic of the help mode itself, and its layer of shortcut tips.
inline constexpr const char* kHelpModeTopic = "B05B79B2B0591B7D326DC40ED3FBDD4E";
inline constexpr int kHelpLayer = 13;

// The manual: chapters are its pages and their topics its screen parts. A topic shows in the
// reading view over the list's area; its links lead to other topics, back, to dialogs, to a trial
// of a reciting format and to web pages. The mode keeps its own notebook link: the notebook list
// number becomes the shown topic's ID, and the link of the mode below is never touched.
class THelpStrategy : public TQueueStrategy {
 public:
  // Opens at the topic with the code; at the first topic when the code is empty or not found.
  explicit THelpStrategy(TQueueWorld& world, std::string code = {});
  ~THelpStrategy() override;

  void Command(int code) override;
  void Reset() override;
  void Layout() override;
  void TakeLink(const std::shared_ptr<TNoteBookLink>& /*link*/) override {}
  int PageCount() override { return static_cast<int>(chapters_.size()); }
  int PartCount(int page) override;
  bool PartExists(int page, int part) override;
  void Display(int page, int part) override;
  void FollowLink(const std::string& target) override;

  // Shows the topic with the code; false (nothing changes) when no topic has it.
  bool ShowTopic(const std::string& code);
  // The topic shown before the current one; nothing when there is none.
  void GoBack();

  const THelp* ShownTopic();
  const std::vector<std::string>& BackHistory() const { return history_; }

  static constexpr const char* kUnreadableText = "帮助内容无法读取";
  static constexpr const char* kMissingManualText = "使用手册不见了：帮助表中没有任何主题。";
  static constexpr const char* kNotYetText = "此功能尚未提供";

 private:
  std::vector<THelp>& Topics(int page);
  bool Locate(const std::string& code, int& page, int& part);
  void TryFormat(int format);
  std::string Document(THelp& topic);

  THelpStore store_;
  std::vector<int> chapters_;
  std::map<int, std::vector<THelp>> topics_;  // by page, read on first need
  std::vector<std::string> history_;
  std::string start_code_;
  std::string shown_code_;
  bool going_back_ = false;
  // The example note book a link opened in a reciting format; its mode is above this one.
  std::unique_ptr<TUserBook> trial_book_;
};

// F1, a Ctrl-click on a tip and the tool bar: a help mode on top moves to the topic, else a new
// help mode opens at it.
void OpenHelp(TQueueWorld& world, const std::string& code);

}  // namespace zidezo
