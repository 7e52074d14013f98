#pragma once

#include <array>
#include <string>

namespace zidezo::screen {

// Every element of the standard screen is registered under this prefix and its role.
inline constexpr const char* kLayoutPrefix = "标准界面(排队打分)";
inline constexpr const char* kMainWindow = "主界面";
inline constexpr const char* kWordList = "单词列表";
inline constexpr const char* kWebView = "英英词典";
inline constexpr const char* kReading = "阅读";
inline constexpr const char* kCharts = "统计图";
inline constexpr const char* kDecoration1 = "装饰线1";
inline constexpr const char* kDecoration2 = "装饰线2";
inline constexpr const char* kStatusRole = "提示";

// The twelve status names, in the order of the status labels 1 to 12.
inline constexpr const char* kBookName = "书本名称";
inline constexpr const char* kBookState = "书本状态";
inline constexpr const char* kPageNumber = "页数";
inline constexpr const char* kPageCount = "总页数";
inline constexpr const char* kMemoryState = "记忆状态";
inline constexpr const char* kShowState = "显示状态";
inline constexpr const char* kMemoryScore = "记忆分值";
inline constexpr const char* kItemsOnScreen = "每页词数";
inline constexpr const char* kLearnedToday = "今天背记词数";
inline constexpr const char* kStudyTime = "背记时间";
inline constexpr const char* kCurrentTime = "当前时间";
inline constexpr const char* kWordMarkers = "单词关联";
inline constexpr std::array<const char*, 12> kStatusNames = {
    kBookName,   kBookState,     kPageNumber,    kPageCount, kMemoryState,  kShowState,
    kMemoryScore, kItemsOnScreen, kLearnedToday, kStudyTime, kCurrentTime, kWordMarkers};

// How a status label is told from its neighbours: the words before and after its value.
struct TStatusCaption {
  const char* name;
  const char* before;
  const char* after;
};
inline constexpr std::array<TStatusCaption, 8> kStatusCaptions = {{{kPageNumber, "第", "页"},
                                                                   {kPageCount, "共", "页"},
                                                                   {kMemoryState, "｜", ""},
                                                                   {kShowState, "｜", ""},
                                                                   {kMemoryScore, "｜", ""},
                                                                   {kItemsOnScreen, "本屏", ""},
                                                                   {kLearnedToday, "今天", ""},
                                                                   {kStudyTime, "用时", ""}}};

// The example labels keep their own names.
inline constexpr const char* kExampleWord = "lblExampleWord";
inline constexpr const char* kExampleTranslation = "lblExampleTrans";
inline constexpr const char* kExampleDecoration = "lblExampleDecorate1";
// Word pictures of the list rows: "WordPic" + row.
inline constexpr const char* kWordPicture = "WordPic";

inline std::string Element(const char* role) { return std::string(kLayoutPrefix) + role; }
inline std::string Status(const std::string& name) { return std::string(kLayoutPrefix) + kStatusRole + name; }

}  // namespace zidezo::screen
