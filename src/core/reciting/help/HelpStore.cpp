/*
 * Reads the manual from the Help table through the channel. Chapters lists the distinct
 * categories, and TopicsOf reads a chapter's topic rows without their content. LoadContent fetches
 * one topic's content by its code and unpacks it with the store's key. A failed query yields an
 * empty list or none rather than an error.
 */
#include "reciting/help/HelpStore.h"

#include <array>

#include "base/Text.h"
#include "crypto/HelpDocument.h"
#include "data/AdoChannel.h"

namespace zidezo {

std::vector<int> THelpStore::Chapters() {
  std::vector<int> chapters;
  auto rows = channel_.Query("select distinct Category from Help order by Category");
  if (!rows) return chapters;
  for (rows->First(); !rows->Eof(); rows->Next()) chapters.push_back(rows->AsInt("Category"));
  return chapters;
}

std::vector<THelp> THelpStore::TopicsOf(int chapter) {
  std::vector<THelp> topics;
  auto rows = channel_.Query(
      "select ID, Category, Tilte, HashCode, Sequence from Help where Category = ? order by Sequence, ID", {Int(chapter)});
  if (!rows) return topics;
  for (rows->First(); !rows->Eof(); rows->Next()) {
    THelp topic;
    topic.id = rows->AsInt("ID");
    topic.chapter = rows->AsInt("Category");
    topic.title = rows->AsText("Tilte");
    topic.code = Trim(rows->AsText("HashCode"));
    topic.sequence = rows->AsInt("Sequence");
    topics.push_back(std::move(topic));
  }
  return topics;
}

std::optional<std::string> THelpStore::LoadContent(const std::string& code) {
  auto row = channel_.Query("select Content from Help where HashCode = ?", {Text(code)});
  // No matching row gives none, the same result as content that cannot be unpacked.
  if (!row || row->Eof()) return std::nullopt;
  return UnpackHelpDocument(row->AsBlob("Content"), key_);
}

std::string THelpStore::ChapterName(int chapter) {
  static constexpr std::array<const char*, 6> kNames = {"第一章 Zidezo软件概况", "第二章 术语和功能介绍",
                                                        "第三章 用户设置介绍",   "第四章 背单词介绍",
                                                        "第五章 其它功能介绍",   "第六章 层快捷键介绍"};
  // Chapters 0 to 5 have names; others get a bare ordinal, so chapter 7 shows as "第8章" and -1 as
  // "第0章".
  if (chapter >= 0 && chapter < static_cast<int>(kNames.size())) return kNames[chapter];
  return "第" + std::to_string(chapter + 1) + "章";
}

}  // namespace zidezo
