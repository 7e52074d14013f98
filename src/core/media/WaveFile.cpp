/*
 * Reads and writes RIFF/WAVE files. ReadWave walks the chunks after the 12-byte header with the
 * little-endian readers, keeps the last "fmt " and "data" seen until both are found, then checks
 * channels, rate and block align. WaveBytes writes the canonical 44-byte header with the Put
 * helpers. WriteWave and EnsureSilenceFile both go through WriteBytes.
 */
#include "media/WaveFile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <system_error>

#include "base/Files.h"
#include "base/WordFiles.h"

namespace zidezo {
namespace {

// The value is assembled from byte at+3 down to at, so bytes 01 00 00 00 give 1. The caller must
// have 4 bytes from at; ReadWave's loop condition at + 8 <= size guarantees this.
std::uint32_t Le32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

std::uint16_t Le16(const std::uint8_t* bytes) { return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)); }

void Put16(Bytes& out, std::uint32_t value) {
  out.push_back(value & 0xFF);
  out.push_back((value >> 8) & 0xFF);
}

// The low half is written first, so 0x12345678 becomes 78 56 34 12.
void Put32(Bytes& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

void PutTag(Bytes& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

// For example, stereo 16-bit at 44100 Hz gives a block align of 4 and 176400 bytes per second;
// mono 8-bit at 11025 Hz gives 1 and 11025.
TWaveFormat TWaveFormat::Pcm(int channels, int sample_rate, int bits) {
  TWaveFormat format;
  format.channels = static_cast<std::uint16_t>(channels);
  format.samplesPerSecond = static_cast<std::uint32_t>(sample_rate);
  format.bitsPerSample = static_cast<std::uint16_t>(bits);
  format.blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
  format.averageBytesPerSecond = format.samplesPerSecond * format.blockAlign;
  return format;
}

bool ReadWave(std::string_view file, TWaveFormat& format, Bytes& data, std::string& error) {
  if (file.size() < 12 || file.substr(0, 4) != "RIFF" || file.substr(8, 4) != "WAVE") {
    error = "不是 RIFF/WAVE 文件";
    return false;
  }
  bool have_format = false;
  bool have_data = false;
  std::size_t at = 12;
  while (at + 8 <= file.size() && !(have_format && have_data)) {
    const std::string_view id = file.substr(at, 4);
    // body is at most the file size here, so the subtraction below cannot wrap.
    const std::uint64_t declared = Le32(file, at + 4);
    const std::size_t body = at + 8;
    const std::size_t present = static_cast<std::size_t>(std::min<std::uint64_t>(declared, file.size() - body));
    if (id == "fmt ") {
      // The record starts zeroed, so a 16-byte chunk leaves extraSize 0. The copy is limited to
      // the bytes present, even before the short-chunk check.
      std::uint8_t record[18] = {};
      std::memcpy(record, file.data() + body, std::min<std::size_t>(present, sizeof record));
      if (present < 16) {
        error = "格式块太短（" + std::to_string(present) + " 字节）";
        return false;
      }
      format.formatTag = Le16(record);
      format.channels = Le16(record + 2);
      // The 32-bit fields are joined from two 16-bit halves, low half first.
      format.samplesPerSecond = Le16(record + 4) | (static_cast<std::uint32_t>(Le16(record + 6)) << 16);
      format.averageBytesPerSecond = Le16(record + 8) | (static_cast<std::uint32_t>(Le16(record + 10)) << 16);
      format.blockAlign = Le16(record + 12);
      format.bitsPerSample = Le16(record + 14);
      format.extraSize = Le16(record + 16);
      have_format = true;
    } else if (id == "data") {
      data.assign(file.begin() + body, file.begin() + body + present);
      have_data = true;
    }
    // Chunks are padded to an even size; a size past the end ends the walk.
    if (declared > file.size() - body) break;
    // An odd size skips a pad byte; for example, declared 7 makes the next chunk start at body +
    // 8. The break above keeps this sum within the file size.
    at = body + declared + (declared & 1);
  }
  if (!have_format) {
    error = "缺少格式块（fmt）";
    return false;
  }
  if (!have_data) {
    error = "缺少数据块（data）";
    return false;
  }
  if (format.channels == 0) {
    error = "声道数为 0";
    return false;
  }
  if (format.samplesPerSecond == 0) {
    error = "采样率为 0";
    return false;
  }
  // For tags 1 and 3, block align must equal channels times whole bytes per sample: 12-bit mono
  // needs (12 + 7) / 8 = 2, and 24-bit stereo needs 6. Other tags only need a nonzero block align.
  const bool pcm = format.formatTag == 1 || format.formatTag == 3;
  if (format.blockAlign == 0 ||
      (pcm && format.blockAlign != format.channels * ((format.bitsPerSample + 7) / 8))) {
    error = "块对齐 " + std::to_string(format.blockAlign) + " 与声道数和采样位数不符";
    return false;
  }
  return true;
}

bool ReadWaveFile(const std::filesystem::path& path, TWaveFormat& format, Bytes& data, std::string& error) {
  std::string bytes;
  try {
    bytes = ReadWholeFile(path);
  } catch (const std::exception&) {
    error = "无法读取 " + path.string();
    return false;
  }
  if (!ReadWave(bytes, format, data, error)) {
    error = path.string() + "：" + error;
    return false;
  }
  return true;
}

// The RIFF size is 36 plus the padded data: 4 for "WAVE", 24 for the fmt chunk and 8 for the data
// header. The data size field holds the unpadded length, and extraSize is never written.
Bytes WaveBytes(const TWaveFormat& format, const Bytes& data) {
  const std::uint32_t padded = static_cast<std::uint32_t>(data.size() + (data.size() & 1));
  Bytes out;
  out.reserve(44 + padded);
  PutTag(out, "RIFF");
  Put32(out, 36 + padded);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, format.formatTag);
  Put16(out, format.channels);
  Put32(out, format.samplesPerSecond);
  Put32(out, format.averageBytesPerSecond);
  Put16(out, format.blockAlign);
  Put16(out, format.bitsPerSample);
  PutTag(out, "data");
  Put32(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  if (data.size() & 1) out.push_back(0);
  return out;
}

namespace {

// The stream is closed before it is checked, so a failure while flushing also shows as an error.
bool WriteBytes(const std::filesystem::path& path, const Bytes& bytes, std::string& error) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) {
    error = "无法写入 " + path.string();
    return false;
  }
  return true;
}

}  // namespace

bool WriteWave(const std::filesystem::path& path, const TWaveFormat& format, const Bytes& data, std::string& error) {
  return WriteBytes(path, WaveBytes(format, data), error);
}

// 8-bit PCM is unsigned, so 128 is its zero level. 11026 is even, so no pad byte is added.
Bytes SilenceWave() { return WaveBytes(TWaveFormat::Pcm(1, 11025, 8), Bytes(11026, 128)); }

// An existing file is left as it is. A directory that cannot be created shows up as WriteBytes
// failing.
bool EnsureSilenceFile(const std::filesystem::path& wav_folder) {
  const std::filesystem::path path = wav_folder / "New1.wav";
  if (IsFile(path)) return true;
  std::error_code ignored;
  std::filesystem::create_directories(wav_folder, ignored);
  std::string error;
  return WriteBytes(path, SilenceWave(), error);
}

}  // namespace zidezo
