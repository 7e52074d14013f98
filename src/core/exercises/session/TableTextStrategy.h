#pragma once

#include <string>

#include "reciting/engine/QueueStrategy.h"

namespace zidezo::exercises {

inline constexpr const char* kTableTextTopic = "0E50BF83D6D73D82EB3147E939973D34";
inline constexpr int kTableTextLayer = 14;

// The table reader: one page showing a material that holds tables or pictures, read-only and
// scrolled, in the reading view over the list's place. Presses on its words look them up as in
// every reading view. Leaving it frees the content.
class TTableTextStrategy : public TQueueStrategy {
 public:
  TTableTextStrategy(TQueueWorld& world, std::string content);
  ~TTableTextStrategy() override;

  void Layout() override;
  void TakeLink(const std::shared_ptr<TNoteBookLink>& /*link*/) override {}
  int PageCount() override { return 1; }
  int PartCount(int /*page*/) override { return 1; }
  bool PartExists(int page, int part) override { return page == 0 && part == 0; }
  void Display(int page, int part) override;

  // The document the reading view shows in Tahoma 12: rich text or HTML through the bounded
  // reader, plain text with every space and line kept.
  std::string Document() const;

 private:
  std::string content_;
};

}  // namespace zidezo::exercises
