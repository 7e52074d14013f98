// zidezo-admin speak TEXT --out FILE.wav [--voice N] [--rate R] [--volume V]
// zidezo-admin lrc FILE
#include <charconv>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "AdminCommand.h"
#include "base/Files.h"
#include "base/Text.h"
#include "learners/Voices.h"
#include "media/LyricHandle.h"
#include "media/Pronunciation.h"

namespace zidezo::admin {
namespace {

std::optional<int> WholeNumber(const std::string& text) {
  int value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || failure != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The voice settings of the options, as user keys 9, 12 and 13 give them; false after saying why.
bool ApplyVoiceOptions(const Arguments& arguments, TVoices& voices) {
  // Each option has an inclusive range and a function that applies it. For example, --rate 11 is
  // rejected because the maximum is 10. Options are applied in table order, and the first bad one
  // stops the loop after the earlier ones have already been applied.
  struct TOption {
    const char* name;
    int minimum, maximum;
    void (*apply)(TVoices&, int);
  };
  static const TOption kOptions[] = {
      {"voice", 0, 1000, [](TVoices& v, int value) { v.Select(value); }},
      {"rate", -10, 10, [](TVoices& v, int value) { v.SetRate(value); }},
      {"volume", 0, 100, [](TVoices& v, int value) { v.SetVolume(value); }},
  };
  for (const TOption& option : kOptions) {
    if (arguments.options.count(option.name) == 0) continue;
    const std::optional<int> value = WholeNumber(arguments.Option(option.name));
    if (!value || *value < option.minimum || *value > option.maximum) {
      std::fprintf(stderr, "选项 --%s 须是 %d 到 %d 的整数：%s\n", option.name, option.minimum, option.maximum,
                   arguments.Option(option.name).c_str());
      return false;
    }
    option.apply(voices, *value);
  }
  return true;
}

int Speak(const Arguments& arguments) {
  // The text must be one non-blank argument, so a sentence has to be quoted as one word of the
  // command line.
  if (arguments.positional.size() != 1 || Trim(arguments.positional[0]).empty()) {
    std::fprintf(stderr, "请给出要读的一个单词或句子。\n");
    return 2;
  }
  const std::string out = arguments.Option("out");
  if (out.empty()) {
    std::fprintf(stderr, "缺少 --out 文件。\n");
    return 2;
  }
  TVoices voices;
  // Availability is checked before the options, so a missing speech engine is reported even when
  // the options are also bad.
  if (!voices.Available()) {
    std::fprintf(stderr, "没有可用的语音（espeak-ng 无法启动）。\n");
    return 1;
  }
  if (!ApplyVoiceOptions(arguments, voices)) return 2;
  std::string problem;
  const TAudioClip clip = SpeechClip(voices, arguments.positional[0], &problem);
  // No samples counts as failure; problem may add a reason or be empty.
  if (clip.samples.empty()) {
    std::fprintf(stderr, "语音没有读出“%s”。%s\n", arguments.positional[0].c_str(), problem.c_str());
    return 1;
  }
  std::string error;
  if (!WriteClipWave(out, clip, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // Duration is the sample count divided by the rate, so 44100 samples at 22050 Hz print as 2.00
  // seconds. The samples are known to be non-empty at this point.
  std::printf("%s：%d Hz，%.2f 秒\n", out.c_str(), clip.sampleRate,
              static_cast<double>(clip.samples.size()) / clip.sampleRate);
  return 0;
}

int Lyric(const Arguments& arguments) {
  if (arguments.positional.size() != 1) {
    std::cerr << "请给出一个歌词文件。\n";
    return 2;
  }
  std::string bytes;
  try {
    // The whole file is read with no size limit, and only runtime_error is caught here.
    bytes = ReadWholeFile(arguments.positional[0]);
  } catch (const std::runtime_error& failure) {
    std::cerr << failure.what() << "\n";
    return 1;
  }
  TLyricHandle lyric;
  // The load result is not checked; the output shows whatever header and lines were parsed.
  lyric.LoadFromBytes(bytes);
  const TLRCInfo& info = lyric.Info();
  // Through the streams, whose filter shows the control characters a lyric file may hold.
  std::cout << "[头]\n标题: " << info.Title << "\n艺术家: " << info.Artist << "\n专辑: " << info.Album << "\n制作: " << info.By
            << "\n语言: " << info.Language << "\n偏移: " << info.Offset << "\n";
  std::cout << "[行] " << lyric.Count() << "\n";
  for (const TLyricItem& item : lyric.Items()) std::cout << item.Time << "\t" << item.EndTime << "\t" << item.Text << "\n";
  // Write(0) output with CRLF turned into LF, so it reads cleanly on the terminal.
  std::cout << "[写出]\n" << ReplaceAll(lyric.Write(0), "\r\n", "\n");
  return 0;
}

const AdminCommand kSpeak("speak", "speak TEXT --out FILE.wav [--voice N] [--rate -10..10] [--volume 0..100]",
                          {"out", "voice", "rate", "volume"}, Speak);
const AdminCommand kLrc("lrc", "lrc FILE", {}, Lyric);

}  // namespace
}  // namespace zidezo::admin
