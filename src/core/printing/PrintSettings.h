#pragma once

namespace zidezo {

class TUserConfig;

enum class TPaper { kA4 = 0, kA5 = 1 };

// What both print runs share: the page and its header and footer memos.
struct TPrintLayout {
  TPaper paper = TPaper::kA4;
  int columns = 1;
  bool date = true;
  bool page_number = true;

  // A5 pages take one column; A4 pages one or two.
  int ColumnLimit() const { return paper == TPaper::kA5 ? 1 : 2; }
  // The columns clamped to what the paper takes.
  TPrintLayout Normalised() const;
  // The width, in pixels of the print font, to which the lines of a column are wrapped:
  // 436 for one column on A4, 306 otherwise.
  int WrapWidth() const;
};

// The word-list print settings, kept in the learner's configuration (user keys 101 to 106).
struct TWordPrintSettings {
  bool translation = true;
  bool examples = false;
  TPrintLayout layout;

  // A stored paper that names no item reads as A4; stored columns are clamped to the paper.
  static TWordPrintSettings Load(const TUserConfig& config);
  // Sets the keys in memory; TUserConfig::SavePrintSettings stores them.
  void StoreInto(TUserConfig& config) const;
};

// The sentence print settings: not stored, every print starts from these defaults.
struct TSentencePrintSettings {
  bool explanation = true;
  bool analysis = false;
  TPrintLayout layout{TPaper::kA4, 2, true, true};
};

}  // namespace zidezo
