#include "media/AudioDecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "media/WaveFile.h"

namespace zidezo {

struct TAudioDecoder::TMemory {
  const Bytes* bytes = nullptr;
  sf_count_t at = 0;
};

namespace {

using Memory = TAudioDecoder::TMemory;

sf_count_t Length(void* user) { return static_cast<sf_count_t>(static_cast<Memory*>(user)->bytes->size()); }

sf_count_t SeekTo(sf_count_t offset, int whence, void* user) {
  auto* memory = static_cast<Memory*>(user);
  const sf_count_t size = static_cast<sf_count_t>(memory->bytes->size());
  sf_count_t target = offset;
  if (whence == SEEK_CUR) target = memory->at + offset;
  if (whence == SEEK_END) target = size + offset;
  if (target < 0 || target > size) return -1;
  memory->at = target;
  return memory->at;
}

sf_count_t ReadBytes(void* out, sf_count_t count, void* user) {
  auto* memory = static_cast<Memory*>(user);
  const sf_count_t size = static_cast<sf_count_t>(memory->bytes->size());
  const sf_count_t taken = std::clamp<sf_count_t>(size - memory->at, 0, count);
  if (taken > 0) std::memcpy(out, memory->bytes->data() + memory->at, static_cast<std::size_t>(taken));
  memory->at += taken;
  return taken;
}

sf_count_t WriteNothing(const void*, sf_count_t, void*) { return 0; }

sf_count_t Tell(void* user) { return static_cast<Memory*>(user)->at; }

}  // namespace

TAudioDecoder::TAudioDecoder(std::shared_ptr<const Bytes> bytes)
    : bytes_(std::move(bytes)), memory_(std::make_unique<TMemory>()) {
  memory_->bytes = bytes_.get();
}

TAudioDecoder::~TAudioDecoder() {
  if (file_ != nullptr) sf_close(static_cast<SNDFILE*>(file_));
}

bool TAudioDecoder::Open(std::string& error) {
  if (file_ != nullptr) return true;
  if (!bytes_ || bytes_->empty()) {
    error = "没有声音数据";
    return false;
  }
  // A RIFF wave is read by our own defensive reader first: libsndfile gets only its format and
  // data in a clean file of the two chunks (a damaged chunk list can hang its parser).
  const std::string_view raw(reinterpret_cast<const char*>(bytes_->data()), bytes_->size());
  if (raw.size() >= 12 && raw.substr(0, 4) == "RIFF" && raw.substr(8, 4) == "WAVE") {
    TWaveFormat format;
    Bytes data;
    if (!ReadWave(raw, format, data, error)) return false;
    if (format.formatTag == 1 || format.formatTag == 3) {
      bytes_ = std::make_shared<const Bytes>(WaveBytes(format, data));
      memory_->bytes = bytes_.get();
    }
  }
  static SF_VIRTUAL_IO io{Length, SeekTo, ReadBytes, WriteNothing, Tell};
  SF_INFO info{};
  memory_->at = 0;
  SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, memory_.get());
  if (file == nullptr) {
    error = std::string("无法解码声音：") + sf_strerror(nullptr);
    return false;
  }
  if (info.channels <= 0 || info.samplerate <= 0) {
    sf_close(file);
    error = "声音文件没有声道或采样率";
    return false;
  }
  // A rate no recording has is a damaged header; converting from it would need gigabytes.
  if (info.samplerate < kMinSampleRate || info.samplerate > kMaxSampleRate) {
    sf_close(file);
    error = "声音文件已损坏：采样率 " + std::to_string(info.samplerate) + " Hz 不在 " + std::to_string(kMinSampleRate) +
            " 到 " + std::to_string(kMaxSampleRate) + " Hz 之间";
    return false;
  }
  const int subtype = info.format & SF_FORMAT_SUBMASK;
  float_data_ = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
  file_ = file;
  channels_ = info.channels;
  sample_rate_ = info.samplerate;
  frames_ = std::max<sf_count_t>(info.frames, 0);
  eight_bit_ = subtype == SF_FORMAT_PCM_U8 || subtype == SF_FORMAT_PCM_S8;
  position_ = 0;
  return true;
}

bool TAudioDecoder::Seek(std::int64_t frame) {
  if (file_ == nullptr) return false;
  frame = std::clamp<std::int64_t>(frame, 0, frames_);
  if (sf_seek(static_cast<SNDFILE*>(file_), frame, SEEK_SET) < 0) return false;
  position_ = frame;
  return true;
}

std::int64_t TAudioDecoder::Read(std::int16_t* out, std::int64_t frames) {
  if (file_ == nullptr || frames <= 0) return 0;
  SNDFILE* file = static_cast<SNDFILE*>(file_);
  sf_count_t got = 0;
  if (float_data_) {
    // Floating-point data read as shorts unscaled turns every sample into 0 or ±1 (silence), and
    // libsndfile's own scaling stretches the file's peak to full scale: read the values as they
    // are and scale them here, clipping what lies beyond ±1.
    floats_.resize(static_cast<std::size_t>(frames * channels_));
    got = sf_readf_float(file, floats_.data(), frames);
    for (sf_count_t i = 0; i < got * channels_; ++i) {
      const float value = std::clamp(floats_[static_cast<std::size_t>(i)], -1.0f, 1.0f);
      out[i] = static_cast<std::int16_t>(std::lround(value * 32767.0f));
    }
  } else {
    got = sf_readf_short(file, out, frames);
  }
  if (got <= 0) return 0;
  position_ += got;
  return got;
}

}  // namespace zidezo
