// zidezo-admin listening-export USER BOOK --dir DIR [--explanation] [--synthesis] [--interval S] [--offset S]
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "AdminCommand.h"
#include "AdminLookup.h"
#include "learners/DataCenter.h"
#include "learners/User.h"
#include "learners/UserBook.h"
#include "media/ListeningMaterial.h"
#include "printing/PrintableSet.h"

namespace zidezo::admin {
namespace {

// Usage text printed on standard error for a wrong argument count, and appended after the message
// about a missing --dir.
constexpr const char* kUsage =
    "用法：zidezo-admin listening-export USER BOOK --dir DIR [--explanation] [--synthesis] [--interval S] "
    "[--offset S] [--home DIR]\n";

// Returns the fallback when the option is absent. Otherwise the whole text must parse as an int:
// "5" gives 5, while "", "5s" (parsing stops at 's') and values outside int range give nullopt
// after a message. A leading '-' is accepted, so "-3" passes here and any range check is left to
// CheckListeningOptions.
std::optional<int> WholeSeconds(const Arguments& arguments, const char* name, int fallback) {
  if (arguments.options.count(name) == 0) return fallback;
  const std::string text = arguments.Option(name);
  int value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || failure != std::errc() || end != text.data() + text.size()) {
    std::cerr << "选项 --" << name << " 须是整数秒：" << text << "\n";
    return std::nullopt;
  }
  return value;
}

// Exit code 2 means bad arguments or options and 1 means a data or export failure. All cheap
// argument checks run before the data center is opened.
int ListeningExport(const Arguments& arguments) {
  if (arguments.positional.size() != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string dir = arguments.Option("dir");
  if (dir.empty()) {
    std::cerr << "缺少 --dir：听力材料写到哪个文件夹？\n" << kUsage;
    return 2;
  }
  TListeningOptions options;
  options.explanation = arguments.HasFlag("explanation");
  options.synthesis = arguments.HasFlag("synthesis");
  // The defaults already in TListeningOptions serve as fallbacks, so an option that is not given
  // keeps its default. Both options are parsed before the check, so each bad one prints its own
  // message.
  const std::optional<int> interval = WholeSeconds(arguments, "interval", options.interval_seconds);
  const std::optional<int> offset = WholeSeconds(arguments, "offset", options.offset_seconds);
  if (!interval || !offset) return 2;
  options.interval_seconds = *interval;
  options.offset_seconds = *offset;
  // An empty string from CheckListeningOptions means the combination is accepted; any other text
  // is the message to show.
  if (const std::string problem = CheckListeningOptions(options); !problem.empty()) {
    std::cerr << problem << "\n";
    return 2;
  }
  std::error_code code;
  // The error_code overload makes a missing or unreachable path read as "not a folder" instead of
  // throwing.
  if (!std::filesystem::is_directory(dir, code)) {
    std::cerr << "--dir 不是一个文件夹：" << dir << "\n";
    return 2;
  }

  auto center = OpenCenterToRead(arguments);
  if (!center) return 1;
  TUserBook* book = FindLearnerBook(*center, arguments.positional[0], arguments.positional[1]);
  if (book == nullptr) return 1;
  if (book->IsSentenceBook()) {
    std::cerr << "书本「" << book->Name() << "」是句子书本；听力材料由单词书本生成。\n";
    return 2;
  }
  std::string error;
  // On failure ReadPrintableSet leaves its reason in error and returns an empty result.
  const auto items = ReadPrintableSet(*book, {}, error);
  if (!items) {
    std::cerr << error << "\n";
    return 1;
  }
  std::vector<TListeningWord> words;
  // Each printable item becomes one word with its translation, in the order of the set.
  for (const TPrintableItem& item : *items) words.push_back({item.name, item.translation});

  // voices stays null unless --synthesis is given. The book owner's voice settings are applied to
  // the center before its voices are handed to the export.
  TVoices* voices = nullptr;
  if (options.synthesis) {
    center->ApplyVoiceSettings(book->User().Config());
    voices = &center->Voices();
  }
  TListeningExport run(std::move(words), options, dir, center->Paths().Wav(), voices);
  if (!RunListeningExport(run, error)) {
    std::cerr << "生成听力材料失败：" << error << "\n";
    return 1;
  }
  const TListeningSummary& summary = run.Summary();
  std::cout << "生成听力材料完毕！\n";
  // Prints the paths of the three outputs in a fixed order: MP3, wave, then lyric.
  for (const auto* file : {&summary.files.mp3, &summary.files.wav, &summary.files.lrc}) {
    std::cout << file->string() << "\n";
  }
  char seconds[32];
  // Formats with one decimal, so 12.34 seconds prints as "12.3".
  std::snprintf(seconds, sizeof seconds, "%.1f", summary.seconds);
  std::cout << "单词 " << summary.words << " 个，" << seconds << " 秒；未收入 " << summary.skipped.size() << " 个\n";
  for (const TListeningSkip& skip : summary.skipped) std::cout << "  " << skip.word << "：" << skip.reason << "\n";
  return 0;
}

const AdminCommand kListeningExport(
    "listening-export",
    "listening-export USER BOOK --dir DIR [--explanation] [--synthesis] [--interval 1..20] [--offset S] [--home DIR]"
    "  把书本的单词生成听力材料（MP3、波形和歌词文件）",
    {"home", "dir", "interval", "offset"}, ListeningExport);

}  // namespace
}  // namespace zidezo::admin
