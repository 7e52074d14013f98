/*
 * Reads deck archives through libzip while bounding what they may unpack to. Opening checks every
 * directory entry against the TDeckLimits and records each name's declared size. Read then unpacks
 * one named entry into a buffer of exactly that size, refusing an entry that yields more or that
 * pushes the running total past total_bytes. DecompressZstd applies the same bound to zstd data,
 * growing its output in steps capped one byte past the limit.
 */
#include "decks/DeckArchive.h"

#include <zip.h>
#include <zstd.h>

namespace zidezo::decks {

namespace {

// zip_ is stored as void* so the header needs no libzip include; this casts it back.
zip_t* Zip(void* zip) { return static_cast<zip_t*>(zip); }

// Turns a libzip error code, such as the one zip_open reports, into its message text.
std::string ZipError(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

}  // namespace

TDeckArchive::~TDeckArchive() {
  // zip_discard closes the archive without writing anything, which fits an archive opened
  // read-only.
  if (zip_ != nullptr) zip_discard(Zip(zip_));
}

std::unique_ptr<TDeckArchive> TDeckArchive::Open(const std::filesystem::path& file, const TDeckLimits& limits,
                                                 std::string& error) {
  std::error_code failure;
  if (!std::filesystem::is_regular_file(file, failure)) {
    error = "卡组文件不存在或不是普通文件：" + file.string();
    return nullptr;
  }
  std::unique_ptr<TDeckArchive> archive(new TDeckArchive);
  archive->limits_ = limits;
  int code = 0;
  // ZIP_CHECKCONS asks libzip to run its extra consistency checks on the archive while opening it.
  archive->zip_ = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (archive->zip_ == nullptr) {
    error = "卡组文件不是有效的 zip 压缩包：" + file.string() + "（" + ZipError(code) + "）";
    return nullptr;
  }
  if (!archive->Check(error)) return nullptr;
  return archive;
}

std::unique_ptr<TDeckArchive> TDeckArchive::OpenBytes(Bytes bytes, const TDeckLimits& limits, std::string& error) {
  std::unique_ptr<TDeckArchive> archive(new TDeckArchive);
  archive->limits_ = limits;
  // The bytes are moved in before the source is created because the source points into bytes_
  // without copying; a freep of 0 leaves freeing the buffer to the archive.
  archive->bytes_ = std::move(bytes);
  zip_error_t failure;
  zip_error_init(&failure);
  zip_source_t* source = zip_source_buffer_create(archive->bytes_.data(), archive->bytes_.size(), 0, &failure);
  if (source != nullptr) archive->zip_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &failure);
  if (archive->zip_ == nullptr) {
    error = std::string("卡组不是有效的 zip 压缩包（") + zip_error_strerror(&failure) + "）";
    // When opening fails, libzip has not taken over the source, so it is freed here.
    if (source != nullptr) zip_source_free(source);
    zip_error_fini(&failure);
    return nullptr;
  }
  zip_error_fini(&failure);
  if (!archive->Check(error)) return nullptr;
  return archive;
}

bool TDeckArchive::Check(std::string& error) {
  const zip_int64_t count = zip_get_num_entries(Zip(zip_), 0);
  // A negative count, which is libzip's error value, is refused along with a count above the
  // limit.
  if (count < 0 || static_cast<std::uint64_t>(count) > limits_.entries) {
    error = "卡组中的文件太多（" + std::to_string(count) + " 个，最多 " + std::to_string(limits_.entries) + " 个）";
    return false;
  }
  std::uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    if (zip_stat_index(Zip(zip_), static_cast<zip_uint64_t>(i), 0, &stat) != 0 || (stat.valid & ZIP_STAT_NAME) == 0 ||
        (stat.valid & ZIP_STAT_SIZE) == 0 || (stat.valid & ZIP_STAT_COMP_SIZE) == 0) {
      error = "卡组的目录已损坏（第 " + std::to_string(i + 1) + " 项）";
      return false;
    }
    const std::string name = stat.name;
    // Only entries larger than 1 MiB are held to the ratio. With the defaults, 5,000 packed bytes
    // unpacking to 2,097,152 gives 419, which is above 200, so the entry is refused. A packed size
    // of 0 is divided as 1.
    if (stat.size > limits_.ratio_from_bytes && stat.size / std::max<zip_uint64_t>(stat.comp_size, 1) > limits_.ratio) {
      error = "卡组中的 " + name + " 压缩比异常（" + std::to_string(stat.comp_size) + " 字节解压为 " +
              std::to_string(stat.size) + " 字节），疑为压缩炸弹";
      return false;
    }
    total += stat.size;
    // Declared sizes are summed entry by entry, so the deck is refused as soon as its directory
    // claims more than total_bytes in all.
    if (total > limits_.total_bytes) {
      error = "卡组解压后太大（超过 " + std::to_string(limits_.total_bytes >> 20) + " MB）";
      return false;
    }
    // The first of two entries of one name is the one read.
    sizes_.emplace(name, stat.size);
  }
  return true;
}

std::optional<Bytes> TDeckArchive::Read(std::string_view name, std::uint64_t limit, std::string& error) {
  // Only names the directory listed can be read.
  const auto found = sizes_.find(std::string(name));
  if (found == sizes_.end()) {
    error = "卡组中没有 " + std::string(name);
    return std::nullopt;
  }
  const std::uint64_t declared = found->second;
  if (declared > limit) {
    error = "卡组中的 " + std::string(name) + " 太大（" + std::to_string(declared) + " 字节，最多 " + std::to_string(limit) + " 字节）";
    return std::nullopt;
  }
  zip_file_t* file = zip_fopen(Zip(zip_), std::string(name).c_str(), 0);
  if (file == nullptr) {
    error = "无法读取卡组中的 " + std::string(name) + "：" + zip_strerror(Zip(zip_));
    return std::nullopt;
  }
  // The buffer is sized from the directory value, already checked against limit, so an entry that
  // yields more cannot make it grow.
  Bytes bytes(static_cast<std::size_t>(declared));
  std::uint64_t got = 0;
  bool ok = true;
  while (got < declared) {
    const zip_int64_t n = zip_fread(file, bytes.data() + got, declared - got);
    // A read returning 0 before the declared size is reached means the entry is shorter than
    // declared; it counts as damage, like an error.
    if (n <= 0) {
      ok = false;
      break;
    }
    got += static_cast<std::uint64_t>(n);
  }
  // An entry that yields more than its directory says is damaged or hostile.
  std::uint8_t extra = 0;
  if (ok && zip_fread(file, &extra, 1) != 0) ok = false;
  if (!ok) error = "卡组中的 " + std::string(name) + " 已损坏：" + zip_file_strerror(file);
  zip_fclose(file);
  if (!ok) return std::nullopt;
  // The total is counted per read, so reading one entry twice counts it twice against total_bytes.
  unpacked_ += declared;
  if (unpacked_ > limits_.total_bytes) {
    error = "卡组解压后太大（超过 " + std::to_string(limits_.total_bytes >> 20) + " MB）";
    return std::nullopt;
  }
  return bytes;
}

bool IsZstd(const Bytes& bytes) {
  return bytes.size() >= 4 && bytes[0] == 0x28 && bytes[1] == 0xB5 && bytes[2] == 0x2F && bytes[3] == 0xFD;
}

std::optional<Bytes> DecompressZstd(const Bytes& packed, std::uint64_t limit, std::string& error) {
  ZSTD_DCtx* context = ZSTD_createDCtx();
  if (context == nullptr) {
    error = "无法解压（内存不足）";
    return std::nullopt;
  }
  // Streamed, so that a frame claiming a small size cannot write past what is allowed, and one
  // claiming none is bounded all the same.
  Bytes out;
  ZSTD_inBuffer input{packed.data(), packed.size(), 0};
  std::size_t last = 1;
  bool ok = true;
  // The loop continues while input remains or while the decoder reports an unfinished frame; last
  // is non-zero until a frame ends with its output flushed.
  while (input.pos < input.size || last != 0) {
    if (out.size() > limit) break;
    const std::size_t before = out.size();
    // Each step may grow out to at most limit + 1 bytes, one past what is allowed, which the size
    // checks then detect. With a limit of 10, a step gets 11 bytes of room, and filling all 11
    // ends the loop as too large.
    const std::size_t block = std::min<std::uint64_t>(ZSTD_DStreamOutSize(), limit + 1 - before);
    out.resize(before + block);
    ZSTD_outBuffer output{out.data() + before, block, 0};
    last = ZSTD_decompressStream(context, &output, &input);
    // Shrinks back to what was actually produced, so out holds only decoded bytes.
    out.resize(before + output.pos);
    if (ZSTD_isError(last)) {
      error = std::string("zstd 数据已损坏：") + ZSTD_getErrorName(last);
      ok = false;
      break;
    }
    // No input left, nothing produced and an unfinished frame mean the data stops mid-frame;
    // without this check the loop would not end.
    if (input.pos == input.size && output.pos == 0 && last != 0) {
      error = "zstd 数据不完整";
      ok = false;
      break;
    }
  }
  ZSTD_freeDCtx(context);
  if (!ok) return std::nullopt;
  if (out.size() > limit) {
    error = "解压后超过 " + std::to_string(limit) + " 字节";
    return std::nullopt;
  }
  return out;
}

}  // namespace zidezo::decks
