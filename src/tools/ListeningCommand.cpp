// zidezo-admin listening-export USER BOOK --dir DIR [--explanation] [--synthesis] [--interval S] [--offset S]
#include <charconv>
#include <cstdio>
#include <filesystem>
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

constexpr const char* kUsage =
    "用法：zidezo-admin listening-export USER BOOK --dir DIR [--explanation] [--synthesis] [--interval S] "
    "[--offset S] [--home DIR]\n";

std::optional<int> WholeSeconds(const Arguments& arguments, const char* name, int fallback) {
  if (arguments.options.count(name) == 0) return fallback;
  const std::string text = arguments.Option(name);
  int value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || failure != std::errc() || end != text.data() + text.size()) {
    std::fprintf(stderr, "选项 --%s 须是整数秒：%s\n", name, text.c_str());
    return std::nullopt;
  }
  return value;
}

int ListeningExport(const Arguments& arguments) {
  if (arguments.positional.size() != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string dir = arguments.Option("dir");
  if (dir.empty()) {
    std::fprintf(stderr, "缺少 --dir：听力材料写到哪个文件夹？\n%s", kUsage);
    return 2;
  }
  TListeningOptions options;
  options.explanation = arguments.HasFlag("explanation");
  options.synthesis = arguments.HasFlag("synthesis");
  const std::optional<int> interval = WholeSeconds(arguments, "interval", options.interval_seconds);
  const std::optional<int> offset = WholeSeconds(arguments, "offset", options.offset_seconds);
  if (!interval || !offset) return 2;
  options.interval_seconds = *interval;
  options.offset_seconds = *offset;
  if (const std::string problem = CheckListeningOptions(options); !problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 2;
  }
  std::error_code code;
  if (!std::filesystem::is_directory(dir, code)) {
    std::fprintf(stderr, "--dir 不是一个文件夹：%s\n", dir.c_str());
    return 2;
  }

  auto center = OpenCenterToRead(arguments);
  if (!center) return 1;
  TUserBook* book = FindLearnerBook(*center, arguments.positional[0], arguments.positional[1]);
  if (book == nullptr) return 1;
  if (book->IsSentenceBook()) {
    std::fprintf(stderr, "书本「%s」是句子书本；听力材料由单词书本生成。\n", book->Name().c_str());
    return 2;
  }
  std::string error;
  const auto items = ReadPrintableSet(*book, {}, error);
  if (!items) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::vector<TListeningWord> words;
  for (const TPrintableItem& item : *items) words.push_back({item.name, item.translation});

  TVoices* voices = nullptr;
  if (options.synthesis) {
    center->ApplyVoiceSettings(book->User().Config());
    voices = &center->Voices();
  }
  TListeningExport run(std::move(words), options, dir, center->Paths().Wav(), voices);
  if (!RunListeningExport(run, error)) {
    std::fprintf(stderr, "生成听力材料失败：%s\n", error.c_str());
    return 1;
  }
  const TListeningSummary& summary = run.Summary();
  std::printf("生成听力材料完毕！\n");
  for (const auto* file : {&summary.files.mp3, &summary.files.wav, &summary.files.lrc}) {
    std::printf("%s\n", file->string().c_str());
  }
  std::printf("单词 %d 个，%.1f 秒；未收入 %zu 个\n", summary.words, summary.seconds, summary.skipped.size());
  for (const TListeningSkip& skip : summary.skipped) std::printf("  %s：%s\n", skip.word.c_str(), skip.reason.c_str());
  return 0;
}

const AdminCommand kListeningExport(
    "listening-export",
    "listening-export USER BOOK --dir DIR [--explanation] [--synthesis] [--interval 1..20] [--offset S] [--home DIR]"
    "  把书本的单词生成听力材料（MP3、波形和歌词文件）",
    {"home", "dir", "interval", "offset"}, ListeningExport);

}  // namespace
}  // namespace zidezo::admin
