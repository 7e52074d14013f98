#pragma once

#include <array>
#include <string>

namespace zidezo {

class TAdoChannel;

// The colour scheme of the algorithm editor (tables FormatInfo and FormatContent, class 1): nine
// colours in blue-green-red order and a sample text.
class TCodeFormat {
 public:
  enum Element : int {
    kBack, kKeyWord, kIdentifier, kNumber, kSymbol, kString, kComment, kAsm, kSpace, kElementCount
  };
  static constexpr int kClass = 1;

  TCodeFormat();  // the initial colours, no sample text

  int Colour(int element) const;
  void SetColour(int element, int colour);
  const std::string& Sample() const { return sample_; }
  void SetSample(std::string sample) { sample_ = std::move(sample); }

  // The stored scheme; an element without a row keeps its initial colour. False when reading failed.
  bool Load(TAdoChannel& channel);
  // Replaces the stored scheme in one transaction.
  bool Store(TAdoChannel& channel) const;

  // "FBackColor", "FKeyWordColor", ...: the TypeName of an element's row.
  static const char* TypeName(int element);
  // Black, aqua, white, fuchsia, aqua, yellow, teal, olive, green.
  static int InitialColour(int element);

 private:
  std::array<int, kElementCount> colours_{};
  std::string sample_;
};

}  // namespace zidezo
