#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/TextMetrics.h"
#include "exercises/composition/PaperTree.h"

namespace zidezo {
class TAdoChannel;
}

namespace zidezo::exercises {

// A grammar article as the reading mode shows it.
struct TGrammarArticle {
  int id = 0;
  std::string title;
  std::string html;  // the article's rich text as HTML
};

// The grammar tables of a bank for one learner: articles, the categories questions point to, and
// the learner's grade and last reading of each article. Other learners' rows are never touched.
class TGrammarBook {
 public:
  TGrammarBook(TAdoChannel& bank, int learner) : bank_(bank), learner_(learner) {}

  // Nothing, with error, when the article is missing or its text cannot be read.
  std::optional<TGrammarArticle> Article(int id, std::string& error);
  // The article a question's category points to.
  std::optional<int> ArticleOfCategory(int category);
  // A reading: the learner's row gets today's date; a first reading creates it with grade 0.
  bool RecordReading(int id, int today);
  // Grade 1 to 5 of the article; a new row carries the date given.
  bool SetGrade(int id, int grade, int today);
  int Grade(int id);
  // The paper a link names: the learner's own first, then the template learner's.
  std::optional<int> PaperOfHash(const std::string& hash);
  // The learner's own sheets of the paper a link names.
  bool SheetsOfHash(const std::string& hash, std::vector<TSheetRow>& sheets, std::string& error);

 private:
  TAdoChannel& bank_;
  int learner_;
};

// The links of an article: "$GrammarSuite$:" (take the paper), "$GrammarAnswers$:" (its earlier
// sheets) and, made by the reading mode itself, "$GrammarSheet$:" (review a sheet) and
// "$GrammarBack$" (back to the article).
struct TGrammarLink {
  enum class TKind { None, Suite, Answers, Sheet, Back };
  TKind kind = TKind::None;
  std::string hash;  // 32 hexadecimal digits (Suite, Answers)
  int sheet = 0;     // Sheet
};
// Decodes "%hh" escapes first (a malformed escape stays as it is); a hash that is not 32
// hexadecimal digits gives no link.
TGrammarLink ParseGrammarLink(std::string_view target);
std::string PercentDecode(std::string_view text);

// The article cut into pages that fit the view: at paragraph ends, each page at most height pixels
// as the text wraps in width (a paragraph taller than a page is a page of its own). A blank article
// is one page.
std::vector<std::string> PaginateArticle(const std::string& html, const ITextMetrics& metrics, const TFontSpec& font, int width,
                                         int height);

}  // namespace zidezo::exercises
