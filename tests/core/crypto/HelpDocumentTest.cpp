/*
 * Tests PackHelpDocument and UnpackHelpDocument. Packing enciphers the UTF-8 text in ECB mode
 * under a 16-character key, zero-pads the last block and wraps the cipher text in a blob.
 * Unpacking reverses both steps and returns nullopt rather than garbled text when the input is
 * damaged or the key is wrong.
 */
#include <gtest/gtest.h>

#include <string>

#include "crypto/Cipher.h"
#include "crypto/CompressedBlob.h"
#include "crypto/HelpDocument.h"
#include "crypto/MemoryStream.h"

namespace zidezo {
namespace {

constexpr const char* kKey = "vR7q2LmWx9TcKe4N";

TEST(HelpDocument, RoundTripEnciphersThenPacksAndDropsOnlyThePadding) {
  // 23 bytes of UTF-8: two cipher blocks, nine padding zeros.
  const std::string document = "<p>记忆状态</p>ok";
  const Bytes stored = PackHelpDocument(document, kKey);

  // The layers, peeled by hand: a blob whose payload is whole blocks of cipher text.
  const Bytes enciphered = UnpackBlob(stored);
  ASSERT_EQ(enciphered.size(), 32u);
  EXPECT_EQ(ToText(enciphered).find("记忆"), std::string::npos) << "the payload is enciphered";
  TMemoryStream source(enciphered), plain;
  // The key bytes are the 16 characters of kKey, copied as they are.
  Bytes key(16, 0);
  std::copy(kKey, kKey + 16, key.begin());
  DecipherStreamEcb(source, 0, key, plain);
  EXPECT_EQ(ToText(plain.Data()).substr(0, document.size()), document);
  // The text does not fill its second block, so the deciphered stream ends in a padding zero.
  EXPECT_EQ(plain.Data().back(), 0) << "the last block is zero-padded";

  EXPECT_EQ(UnpackHelpDocument(stored, kKey), document);
}

TEST(HelpDocument, AWholeBlockDocumentKeepsEveryByte) {
  const std::string document(32, 'a');
  // At an exact multiple of 16 bytes, and at zero bytes, no byte of the text may be taken for
  // padding and lost.
  EXPECT_EQ(UnpackHelpDocument(PackHelpDocument(document, kKey), kKey), document);
  EXPECT_EQ(UnpackHelpDocument(PackHelpDocument("", kKey), kKey), "");
}

struct DamagedCase {
  const char* name;
  Bytes (*make)(const Bytes& good);
};

class DamagedHelpDocument : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedHelpDocument, IsUnreadableInsteadOfGarbage) {
  const Bytes good = PackHelpDocument("<p>帮助的内容，足够长，占好几个块。</p>", kKey);
  EXPECT_EQ(UnpackHelpDocument(GetParam().make(good), kKey), std::nullopt);
}

// Each case yields input that Unpack must refuse: half the packed bytes, one byte flipped in the
// middle, a well-formed blob carrying 17 bytes (no whole number of cipher blocks), and nothing at
// all.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedHelpDocument,
    ::testing::Values(
        DamagedCase{"Truncated", [](const Bytes& good) { return Bytes(good.begin(), good.begin() + good.size() / 2); }},
        DamagedCase{"FlippedStreamByte",
                    [](const Bytes& good) {
                      Bytes bad = good;
                      bad[bad.size() / 2] ^= 0x5A;
                      return bad;
                    }},
        DamagedCase{"NotWholeBlocks", [](const Bytes&) { return PackBlob(ToBytes("seventeen bytes!!")); }},
        DamagedCase{"Empty", [](const Bytes&) { return Bytes{}; }}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

TEST(HelpDocument, AnotherKeyGivesNoText) {
  const Bytes stored = PackHelpDocument("<p>只有正确的密钥才能读出这段帮助内容。</p>", kKey);
  EXPECT_EQ(UnpackHelpDocument(stored, "ANOTHER-KEY-1234"), std::nullopt);
}

}  // namespace
}  // namespace zidezo
