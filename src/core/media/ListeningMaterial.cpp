#include "media/ListeningMaterial.h"

#include <fcntl.h>
#include <samplerate.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "base/Files.h"
#include "base/StaleFiles.h"
#include "base/Text.h"
#include "base/WordFiles.h"
#include "learners/Voices.h"
#include "media/Pronunciation.h"
#include "media/WaveFile.h"

namespace zidezo {

namespace fs = std::filesystem;

namespace {

constexpr std::uint8_t kSilence = 0x80;
constexpr int kWaveHeaderBytes = 44;
constexpr int kMaxNameNumber = 10000;
// A wave file counts its bytes in 32 bits.
constexpr std::int64_t kMaxWaveDataBytes = 0xFFFFFFFFLL - kWaveHeaderBytes;
// libsndfile's scale from the highest bit rate (0) to the lowest (1); this gives 40 kbit/s at
// 22050 Hz mono, plenty for 8-bit speech.
constexpr double kMp3Compression = 0.8;
// The MP3 encoder writes no gapless (LAME/Xing) frame, so decoders play its delay of 576 samples
// and their own of 529 before the first sample: the material would sound 50 ms after its lyric.
// The MP3 is given the material without that much of its leading pause instead.
constexpr std::int64_t kMp3DelayFrames = 576 + 529;
// Below this a synthesised sample is the voice's own leading pause (1% of full scale).
constexpr int kSpeechThreshold = 328;
// A temporary file younger than this may belong to a run that has not locked it yet.
constexpr std::chrono::seconds kStaleAge{60};

std::string PathText(const fs::path& path) { return path.string(); }

std::string SystemError() { return std::strerror(errno); }

constexpr std::string_view kTemporaryPrefix = ".Zidezo-";
// The list of renames that makes a set of temporary files the material: written when all of them
// are complete, removed when all are renamed.
constexpr std::string_view kSetPrefix = ".Zidezo-set-";

// A new, empty file of a name nobody else uses, in the folder the final file goes to, so that the
// final rename stays on one file system. It is held as in use while the descriptor is open.
int CreateTemporary(const fs::path& folder, fs::path& path, std::string_view prefix = kTemporaryPrefix) {
  std::string name = (folder / (std::string(prefix) + "XXXXXX")).string();
  const int fd = mkstemp(name.data());
  if (fd < 0) return -1;
  fchmod(fd, 0644);
  HoldTemporaryFile(fd);
  path = name;
  return fd;
}

bool WriteAll(int fd, std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const ssize_t put = write(fd, bytes.data() + at, bytes.size() - at);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    at += static_cast<std::size_t>(put);
  }
  return true;
}

void SyncFolder(const fs::path& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// A run killed while it renamed its files left a list of renames: the files it names are complete,
// so the renames are finished (a name taken meanwhile keeps its file and the temporary goes).
void FinishInterruptedSet(const fs::path& list) {
  std::string text;
  try {
    text = ReadWholeFile(list);
  } catch (const std::exception&) {
    return;
  }
  const std::vector<std::string> names = Split(text, '\n');
  const fs::path folder = list.parent_path();
  for (std::size_t i = 0; i + 1 < names.size(); i += 2) {
    const std::string& from = names[i];
    const std::string& to = names[i + 1];
    // Only plain names of this folder, the temporary one of ours.
    if (from.rfind(kTemporaryPrefix, 0) != 0 || from.find('/') != std::string::npos || to.empty() ||
        to.find('/') != std::string::npos || to[0] == '.') {
      continue;
    }
    std::error_code code;
    if (!fs::exists(folder / from, code)) continue;
    if (renameat2(AT_FDCWD, (folder / from).c_str(), AT_FDCWD, (folder / to).c_str(), RENAME_NOREPLACE) != 0) {
      fs::remove(folder / from, code);
    }
  }
  SyncFolder(folder);
}

// Gives the temporary file its final name unless something of that name appeared meanwhile.
bool RenameWithoutReplacing(const fs::path& from, const fs::path& to, std::string& error) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EINVAL || errno == ENOSYS) {  // a file system without the flag
    std::error_code code;
    if (!fs::exists(to, code) && std::rename(from.c_str(), to.c_str()) == 0) return true;
  }
  error = "无法把临时文件改名为“" + PathText(to) + "”：" + SystemError();
  return false;
}

void PutLittleEndian32(std::FILE* file, long at, std::uint32_t value, bool& ok) {
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                 static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  ok = ok && std::fseek(file, at, SEEK_SET) == 0 && std::fwrite(bytes, 1, 4, file) == 4;
}

}  // namespace

std::string CheckListeningOptions(const TListeningOptions& options) {
  if (options.interval_seconds < kMinListeningInterval || options.interval_seconds > kMaxListeningInterval) {
    return "单词间隔须在 " + std::to_string(kMinListeningInterval) + " 到 " + std::to_string(kMaxListeningInterval) +
           " 秒之间：" + std::to_string(options.interval_seconds);
  }
  const int low = MinListeningOffset(options.interval_seconds), high = MaxListeningOffset(options.interval_seconds);
  if (options.offset_seconds < low || options.offset_seconds > high) {
    return "歌词同步须在 " + std::to_string(low) + " 到 " + std::to_string(high) +
           " 秒之间：" + std::to_string(options.offset_seconds);
  }
  return {};
}

std::string CleanExplanation(std::string_view explanation) {
  std::string text(explanation);
  std::replace(text.begin(), text.end(), '\r', ' ');
  std::replace(text.begin(), text.end(), '\n', ' ');
  return Trim(text);
}

std::optional<TListeningFiles> ChooseListeningFiles(const fs::path& folder, std::string& error) {
  const auto named = [&folder](const std::string& base) {
    return TListeningFiles{folder / (base + ".wav"), folder / (base + ".mp3"), folder / (base + ".lrc")};
  };
  const auto free = [](const TListeningFiles& files) {
    std::error_code code;
    return !fs::exists(files.wav, code) && !fs::exists(files.mp3, code) && !fs::exists(files.lrc, code);
  };
  TListeningFiles files = named("Zidezo");
  for (int n = 1; !free(files); ++n) {
    if (n > kMaxNameNumber) {
      error = "“" + PathText(folder) + "”中 Zidezo(1) 到 Zidezo(" + std::to_string(kMaxNameNumber) + ") 都已存在";
      return std::nullopt;
    }
    files = named("Zidezo(" + std::to_string(n) + ")");
  }
  return files;
}

std::vector<std::uint8_t> MaterialSamples(const TAudioClip& clip) {
  const int channels = std::max(clip.channels, 1);
  TAudioClip mono;
  mono.sampleRate = clip.sampleRate;
  mono.samples.resize(clip.samples.size() / channels);
  for (std::size_t frame = 0; frame < mono.samples.size(); ++frame) {
    int sum = 0;
    for (int c = 0; c < channels; ++c) sum += clip.samples[frame * channels + c];
    mono.samples[frame] = static_cast<std::int16_t>(sum / channels);
  }
  const TAudioClip material = ConvertRate(mono, kMaterialRate);
  std::vector<std::uint8_t> samples(material.samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const int value = (material.samples[i] + 32768 + 128) >> 8;  // rounded to the nearest 8-bit step
    samples[i] = static_cast<std::uint8_t>(std::min(value, 255));
  }
  return samples;
}

TLRCInfo TListeningExport::LyricHeader() {
  TLRCInfo info;
  info.Title = "Zidezo Word Listening";
  info.By = "Korvana";
  info.Artist = "Zidezo Studio";
  info.Album = "Zorbel";
  return info;
}

// The open files of a running export.
struct TListeningExport::TOutput {
  TListeningFiles temporary;
  std::FILE* wave = nullptr;
  SNDFILE* mp3 = nullptr;
  int lyric = -1;  // kept open (and so held) until the files have their names
  SRC_STATE* resampler = nullptr;
  std::vector<float> in, out;
  std::vector<std::int16_t> pcm;
  std::int64_t mp3_lead = kMp3DelayFrames;  // frames still to leave out of the MP3

  // Closes what is open; false when closing the MP3 failed (its last frames are written then).
  bool Close() {
    bool ok = true;
    if (mp3 != nullptr) ok = sf_close(mp3) == 0;
    mp3 = nullptr;
    if (wave != nullptr) ok = std::fclose(wave) == 0 && ok;
    wave = nullptr;
    if (lyric >= 0) ok = close(lyric) == 0 && ok;
    lyric = -1;
    if (resampler != nullptr) src_delete(resampler);
    resampler = nullptr;
    return ok;
  }
  ~TOutput() { Close(); }
};

TListeningExport::TListeningExport(std::vector<TListeningWord> words, TListeningOptions options, fs::path folder,
                                   fs::path wav_folder, TVoices* voices)
    : words_(std::move(words)),
      options_(options),
      folder_(std::move(folder)),
      wav_folder_(std::move(wav_folder)),
      voices_(voices) {}

TListeningExport::~TListeningExport() {
  if (stage_ != TStage::kFinished) RemoveTemporaryFiles();
}

bool TListeningExport::Step() {
  switch (stage_) {
    case TStage::kOpen:
      if (Open()) stage_ = TStage::kWords;
      break;
    case TStage::kWords:
      if (next_ < words_.size()) {
        AddWord(words_[next_++]);
      } else {
        stage_ = TStage::kFinish;
        return true;
      }
      break;
    case TStage::kFinish:
      if (Finish()) stage_ = TStage::kFinished;
      break;
    default:
      return false;
  }
  if (stage_ == TStage::kFailed) return false;
  ++done_;
  return stage_ != TStage::kFinished;
}

void TListeningExport::Cancel() {
  if (stage_ == TStage::kFinished || stage_ == TStage::kFailed) return;
  RemoveTemporaryFiles();
  stage_ = TStage::kCancelled;
}

void TListeningExport::Fail(std::string message) {
  RemoveTemporaryFiles();
  error_ = std::move(message);
  stage_ = TStage::kFailed;
}

void TListeningExport::RemoveTemporaryFiles() {
  if (!out_) return;
  out_->Close();
  std::error_code code;
  for (const fs::path* path : {&out_->temporary.wav, &out_->temporary.mp3, &out_->temporary.lrc}) {
    if (!path->empty()) fs::remove(*path, code);
  }
  out_.reset();
}

bool TListeningExport::Open() {
  if (std::string problem = CheckListeningOptions(options_); !problem.empty()) {
    Fail(problem);
    return false;
  }
  std::error_code code;
  if (!fs::is_directory(folder_, code)) {
    Fail("保存路径“" + PathText(folder_) + "”不是一个文件夹");
    return false;
  }
  // What an export killed midway left here: its renames are finished, its temporary files go.
  SweepStaleFiles(folder_, kSetPrefix, "", {}, kStaleAge, FinishInterruptedSet);
  SweepStaleFiles(folder_, kTemporaryPrefix, "", {}, kStaleAge);
  std::string error;
  const std::optional<TListeningFiles> files = ChooseListeningFiles(folder_, error);
  if (!files) {
    Fail(error);
    return false;
  }
  summary_.files = *files;
  out_ = std::make_unique<TOutput>();

  const int wave_fd = CreateTemporary(folder_, out_->temporary.wav);
  if (wave_fd < 0 || (out_->wave = fdopen(wave_fd, "wb")) == nullptr) {
    if (wave_fd >= 0) close(wave_fd);
    Fail("无法在“" + PathText(folder_) + "”中写波形文件：" + SystemError());
    return false;
  }
  const Bytes header = WaveBytes(TWaveFormat::Pcm(1, kMaterialRate, 8), {});
  if (std::fwrite(header.data(), 1, header.size(), out_->wave) != header.size()) {
    Fail("无法写波形文件：" + SystemError());
    return false;
  }

  const int mp3_fd = CreateTemporary(folder_, out_->temporary.mp3);
  if (mp3_fd < 0) {
    Fail("无法在“" + PathText(folder_) + "”中写 MP3 文件：" + SystemError());
    return false;
  }
  SF_INFO info{};
  info.samplerate = kMaterialMp3Rate;
  info.channels = 1;
  info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  out_->mp3 = sf_open_fd(mp3_fd, SFM_WRITE, &info, SF_TRUE);
  if (out_->mp3 == nullptr) {
    close(mp3_fd);
    Fail(std::string("无法开始写 MP3 文件：") + sf_strerror(nullptr));
    return false;
  }
  // Constant bit rate: portable players show the right length and seek without a table.
  int bitrate_mode = SF_BITRATE_MODE_CONSTANT;
  double compression = kMp3Compression;
  sf_command(out_->mp3, SFC_SET_BITRATE_MODE, &bitrate_mode, sizeof bitrate_mode);  // its result varies by version
  if (sf_command(out_->mp3, SFC_GET_BITRATE_MODE, nullptr, 0) != SF_BITRATE_MODE_CONSTANT ||
      sf_command(out_->mp3, SFC_SET_COMPRESSION_LEVEL, &compression, sizeof compression) != SF_TRUE) {
    Fail(std::string("无法设置 MP3 的码率：") + sf_strerror(out_->mp3));
    return false;
  }
  const TLRCInfo header_info = LyricHeader();
  if (sf_set_string(out_->mp3, SF_STR_TITLE, header_info.Title.c_str()) != 0 ||
      sf_set_string(out_->mp3, SF_STR_ARTIST, header_info.Artist.c_str()) != 0 ||
      sf_set_string(out_->mp3, SF_STR_ALBUM, header_info.Album.c_str()) != 0) {
    Fail(std::string("无法写 MP3 文件的标题：") + sf_strerror(out_->mp3));
    return false;
  }
  // Doubling the rate of 8-bit material needs no band-limited filter (the encoder low-passes far
  // below the new band), and the sinc filter would cost most of the export.
  int src_error = 0;
  out_->resampler = src_new(SRC_LINEAR, 1, &src_error);
  if (out_->resampler == nullptr) {
    Fail(std::string("无法转换 MP3 的采样率：") + src_strerror(src_error));
    return false;
  }

  lyric_.Clear();
  lyric_.Info() = header_info;
  TLyricItem first;
  first.Time = std::max(0, options_.offset_seconds * 1000);
  lyric_.AddItem(first);
  return AppendPause();
}

std::optional<TAudioClip> TListeningExport::WordClip(const std::string& word, std::string& reason) {
  if (const std::optional<fs::path> recording = FindWordRecording(wav_folder_, word)) {
    std::string error;
    std::optional<TAudioClip> clip;
    try {
      clip = DecodeClip(ToBytes(ReadWholeFile(*recording, kRecordingFileBytes)), error);
    } catch (const std::exception& failure) {  // one bad recording never ends the export
      error = failure.what();
    }
    if (!clip) {
      reason = "录音“" + PathText(*recording) + "”无法转换：" + error;
    } else if (clip->samples.empty()) {
      reason = "录音“" + PathText(*recording) + "”没有声音";
      clip.reset();
    }
    return clip;
  }
  if (!options_.synthesis) {
    reason = "没有真人发音";
    return std::nullopt;
  }
  if (voices_ == nullptr || !voices_->Available()) {
    reason = "没有真人发音，也没有可用的语音";
    return std::nullopt;
  }
  std::string problem;
  TAudioClip clip = SpeechClip(*voices_, word, &problem);
  if (clip.samples.empty()) {
    reason = problem.empty() ? "语音没有读出这个单词" : problem;
    return std::nullopt;
  }
  // The voice begins with a pause of its own; the word's line is stamped where it starts sounding.
  const auto first = std::find_if(clip.samples.begin(), clip.samples.end(),
                                  [](std::int16_t sample) { return std::abs(sample) > kSpeechThreshold; });
  const std::ptrdiff_t lead = std::max<std::ptrdiff_t>(0, (first - clip.samples.begin()) - clip.sampleRate / 200);
  clip.samples.erase(clip.samples.begin(), clip.samples.begin() + lead);
  return clip;
}

void TListeningExport::AddWord(const TListeningWord& entry) {
  const std::string word = Trim(entry.word);
  if (word.empty()) {
    summary_.skipped.push_back({entry.word, "单词是空的"});
    return;
  }
  std::string reason;
  const std::optional<TAudioClip> clip = WordClip(word, reason);
  const std::vector<std::uint8_t> samples = clip ? MaterialSamples(*clip) : std::vector<std::uint8_t>{};
  if (samples.empty()) {
    summary_.skipped.push_back({word, reason.empty() ? "录音没有声音" : reason});
    return;
  }
  // A word nobody would hear (a recording of silence, a voice at volume 0) is no word of the material.
  const bool audible = std::any_of(samples.begin(), samples.end(),
                                   [](std::uint8_t sample) { return std::abs(sample - kSilence) > 1; });
  if (!audible) {
    summary_.skipped.push_back(
        {word, FindWordRecording(wav_folder_, word) ? "录音全是静音" : "语音读出的全是静音（语音的音量是 0？）"});
    return;
  }
  // The stamp comes from the frames written, so the lyric never drifts from the audio.
  TLyricItem line;
  const std::int64_t start = (frames_ * 1000 + kMaterialRate / 2) / kMaterialRate;
  line.Time = static_cast<std::int32_t>(std::max<std::int64_t>(0, start + options_.offset_seconds * 1000));
  const std::string explanation = CleanExplanation(entry.explanation);
  line.Text = options_.explanation && !explanation.empty() ? word + "    " + explanation : word;
  lyric_.AddItem(line);
  if (Append(samples) && AppendPause()) ++summary_.words;
}

bool TListeningExport::AppendPause() {
  return Append(std::vector<std::uint8_t>(static_cast<std::size_t>(options_.interval_seconds) * kMaterialRate,
                                          kSilence));
}

bool TListeningExport::Append(const std::vector<std::uint8_t>& samples) {
  if (frames_ + static_cast<std::int64_t>(samples.size()) > kMaxWaveDataBytes) {
    Fail("听力材料超过了波形文件能容纳的长度（约 108 小时）");
    return false;
  }
  if (!samples.empty() && std::fwrite(samples.data(), 1, samples.size(), out_->wave) != samples.size()) {
    Fail("无法写波形文件：" + SystemError());
    return false;
  }
  frames_ += static_cast<std::int64_t>(samples.size());
  // The MP3 gets the same samples at twice the rate, resampled as a stream so blocks join smoothly.
  out_->in.resize(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) out_->in[i] = (samples[i] - 128) / 128.0f;
  const bool end = samples.empty();
  SRC_DATA data{};
  data.data_in = out_->in.data();
  data.input_frames = static_cast<long>(out_->in.size());
  data.src_ratio = static_cast<double>(kMaterialMp3Rate) / kMaterialRate;
  data.end_of_input = end ? 1 : 0;
  out_->out.resize(out_->in.size() * 2 + 256);
  do {
    data.data_out = out_->out.data();
    data.output_frames = static_cast<long>(out_->out.size());
    if (const int failure = src_process(out_->resampler, &data); failure != 0) {
      Fail(std::string("无法转换 MP3 的采样率：") + src_strerror(failure));
      return false;
    }
    const long left_out = static_cast<long>(std::min<std::int64_t>(out_->mp3_lead, data.output_frames_gen));
    out_->mp3_lead -= left_out;
    out_->pcm.resize(static_cast<std::size_t>(data.output_frames_gen - left_out));
    src_float_to_short_array(out_->out.data() + left_out, out_->pcm.data(), static_cast<int>(out_->pcm.size()));
    if (sf_write_short(out_->mp3, out_->pcm.data(), static_cast<sf_count_t>(out_->pcm.size())) !=
        static_cast<sf_count_t>(out_->pcm.size())) {
      Fail(std::string("无法写 MP3 文件：") + sf_strerror(out_->mp3));
      return false;
    }
    data.data_in += data.input_frames_used;
    data.input_frames -= data.input_frames_used;
  } while (data.input_frames > 0 || (end && data.output_frames_gen > 0));
  return true;
}

bool TListeningExport::Finish() {
  if (summary_.words == 0) {
    Fail(words_.empty() ? "列表中没有单词" : "列表中没有一个单词有声音（" + summary_.skipped.front().reason + "）");
    return false;
  }
  if (!Append({})) return false;  // the resampler's last samples
  // The wave file's sizes are known only now.
  const std::uint32_t data_bytes = static_cast<std::uint32_t>(frames_);
  bool ok = true;
  if (data_bytes % 2 != 0) ok = std::fputc(0, out_->wave) != EOF;
  PutLittleEndian32(out_->wave, 4, 36 + data_bytes + data_bytes % 2, ok);
  PutLittleEndian32(out_->wave, kWaveHeaderBytes - 4, data_bytes, ok);
  ok = ok && std::fflush(out_->wave) == 0 && fsync(fileno(out_->wave)) == 0;
  if (!ok) {
    Fail("无法写完波形文件：" + SystemError());
    return false;
  }
  if (sf_close(out_->mp3) != 0) {
    out_->mp3 = nullptr;
    Fail(std::string("无法写完 MP3 文件：") + sf_strerror(nullptr));
    return false;
  }
  out_->mp3 = nullptr;
  if (!out_->Close()) {
    Fail("无法写完波形文件：" + SystemError());
    return false;
  }

  const std::string bytes = lyric_.SaveToBytes();
  out_->lyric = CreateTemporary(folder_, out_->temporary.lrc);
  if (out_->lyric < 0 || !WriteAll(out_->lyric, bytes) || fsync(out_->lyric) != 0) {
    Fail("无法写歌词文件：" + SystemError());
    return false;
  }

  // All three are complete: only now do they take their names. The list of renames is written
  // first, so that a run killed between two renames is finished by the next export.
  const std::pair<const fs::path*, const fs::path*> renames[] = {{&out_->temporary.wav, &summary_.files.wav},
                                                                 {&out_->temporary.mp3, &summary_.files.mp3},
                                                                 {&out_->temporary.lrc, &summary_.files.lrc}};
  std::string list;
  for (const auto& [from, to] : renames) list += from->filename().string() + "\n" + to->filename().string() + "\n";
  fs::path list_path;
  const int list_fd = CreateTemporary(folder_, list_path, kSetPrefix);
  const bool listed = list_fd >= 0 && WriteAll(list_fd, list) && fsync(list_fd) == 0;
  if (!listed) {
    if (list_fd >= 0) close(list_fd);
    std::error_code code;
    if (!list_path.empty()) fs::remove(list_path, code);
    Fail("无法在“" + PathText(folder_) + "”中写文件：" + SystemError());
    return false;
  }
  SyncFolder(folder_);
  std::string error;
  for (std::size_t i = 0; i < std::size(renames); ++i) {
    if (!RenameWithoutReplacing(*renames[i].first, *renames[i].second, error)) {
      std::error_code code;
      for (std::size_t j = 0; j < i; ++j) fs::remove(*renames[j].second, code);
      fs::remove(list_path, code);
      close(list_fd);
      Fail(error);
      return false;
    }
  }
  SyncFolder(folder_);
  std::error_code code;
  fs::remove(list_path, code);
  close(list_fd);
  out_.reset();
  summary_.seconds = static_cast<double>(frames_) / kMaterialRate;
  return true;
}

bool RunListeningExport(TListeningExport& run, std::string& error) {
  while (run.Step()) {
  }
  if (!run.Finished()) error = run.Error();
  return run.Finished();
}

}  // namespace zidezo
