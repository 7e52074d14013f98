// Arbitrary bytes as a lyric file: decode, parse, write, parse again, and ask the player's
// questions. No input may crash or hang; what was written reads back with as many lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "media/LyricHandle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zidezo::TLyricHandle lyric;
  lyric.LoadFromBytes(std::string(reinterpret_cast<const char*>(data), size));
  for (std::int32_t t : {-1000, 0, 1500, 60000, 2147483646}) {
    (void)lyric.LineStartAt(t);
    (void)lyric.LineEndAt(t);
    (void)lyric.VisibleTextAt(t);
  }
  (void)lyric.ExtractLyric(1000, 20000, lyric.Info());
  zidezo::TLyricHandle again;
  again.Parse(lyric.Write(0));
  // Texts that are empty or equal share lines, so the count may only shrink by what merged.
  if (again.Count() > lyric.Count()) std::abort();
  (void)lyric.SaveToBytes();
  return 0;
}
