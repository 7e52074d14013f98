/*
 * Maps the word-printing options to and from user config keys. The column count is normalised into
 * range both when loading and when storing, so the config never keeps an out-of-range value.
 */
#include "printing/PrintSettings.h"

#include <algorithm>

#include "learners/UserConfig.h"

namespace zidezo {

TPrintLayout TPrintLayout::Normalised() const {
  TPrintLayout layout = *this;
  // std::clamp needs ColumnLimit() to be at least 1.
  layout.columns = std::clamp(columns, 1, ColumnLimit());
  return layout;
}

// Only single-column A4 gets the wider wrap width; every other paper and column combination gets
// 306.
int TPrintLayout::WrapWidth() const { return paper == TPaper::kA4 && columns == 1 ? 436 : 306; }

TWordPrintSettings TWordPrintSettings::Load(const TUserConfig& config) {
  TWordPrintSettings settings;
  settings.translation = config.Flag(UserKey::kPrintTranslation);
  settings.layout.date = config.Flag(UserKey::kPrintDate);
  settings.layout.page_number = config.Flag(UserKey::kPrintPageNumber);
  settings.examples = config.Flag(UserKey::kPrintExamples);
  // Only a stored 1 means A5; any other value, out-of-range ones included, gives A4.
  settings.layout.paper = config.Key(UserKey::kPrintPaper) == 1 ? TPaper::kA5 : TPaper::kA4;
  // The raw key may be 0 or too large; the next line clamps it, so a stored 0 loads as 1 column.
  settings.layout.columns = config.Key(UserKey::kPrintColumns);
  settings.layout = settings.layout.Normalised();
  return settings;
}

void TWordPrintSettings::StoreInto(TUserConfig& config) const {
  config.Set(UserKey::kPrintTranslation, translation ? 1 : 0);
  config.Set(UserKey::kPrintDate, layout.date ? 1 : 0);
  config.Set(UserKey::kPrintPageNumber, layout.page_number ? 1 : 0);
  config.Set(UserKey::kPrintExamples, examples ? 1 : 0);
  config.Set(UserKey::kPrintPaper, static_cast<int>(layout.paper));
  config.Set(UserKey::kPrintColumns, layout.Normalised().columns);
}

}  // namespace zidezo
