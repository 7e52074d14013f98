#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zidezo {

class TAdoChannel;

// One topic of the manual. The content is read on first use.
struct THelp {
  int id = 0;
  int chapter = 0;
  std::string title;
  std::string code;  // 32 hexadecimal digits
  int sequence = 0;
  bool loaded = false;
  std::optional<std::string> content;  // none when it cannot be read
};

// The manual in the Help table: chapters, the topics of a chapter, the document of a topic.
class THelpStore {
 public:
  THelpStore(TAdoChannel& channel, std::string key) : channel_(channel), key_(std::move(key)) {}

  // The chapter numbers that have topics, in order; empty when the table is empty or unreadable.
  std::vector<int> Chapters();
  // The topics of a chapter by their sequence.
  std::vector<THelp> TopicsOf(int chapter);
  // The document of the topic with the code; none when no topic has it or its content is damaged.
  std::optional<std::string> LoadContent(const std::string& code);

  // The chapter's name as the status line shows it ("第一章 ..."); a plain number beyond the six.
  static std::string ChapterName(int chapter);

 private:
  TAdoChannel& channel_;
  std::string key_;
};

}  // namespace zidezo
