/*
 * Reads and updates one learner's grammar data in the bank, and prepares article text for the
 * reading view. TGrammarBook loads an article's stored rich text as HTML and maps a question
 * category to its article. It keeps one UserHardness row per learner and article: the first
 * reading or grade creates it, and later calls update it. It also resolves the 32-digit hash codes
 * of article links to papers and sheets. ParseGrammarLink turns a link target into a kind plus its
 * hash or sheet number. PaginateArticle splits the HTML at paragraph boundaries by measured
 * height.
 */
#include "exercises/grammar/GrammarBook.h"

#include <cctype>

#include "base/RichText.h"
#include "base/Text.h"
#include "data/AdoChannel.h"
#include "exercises/bank/Vocabulary.h"

namespace zidezo::exercises {
namespace {

// The prefixes are compared after percent decoding and trimming. The back link must match the
// whole text.
constexpr std::string_view kSuiteLink = "$GrammarSuite$:";
constexpr std::string_view kAnswersLink = "$GrammarAnswers$:";
constexpr std::string_view kSheetLink = "$GrammarSheet$:";
constexpr std::string_view kBackLink = "$GrammarBack$";

bool IsHash(std::string_view text) {
  // The length is tested first. Hex letters of either case pass, and ParseGrammarLink upper-cases
  // them afterwards.
  if (text.size() != 32) return false;
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

std::optional<TGrammarArticle> TGrammarBook::Article(int id, std::string& error) {
  auto row = bank_.Query("select Title, Article from Content where ID = ?", {Int(id)});
  // A failed query and an empty result are reported differently: the first gives the bank's error,
  // the second a missing id.
  if (!row) {
    error = "无法读取语法条目 " + std::to_string(id) + "：" + bank_.LastError();
    return std::nullopt;
  }
  if (row->IsEmpty()) {
    error = "没有语法条目 " + std::to_string(id);
    return std::nullopt;
  }
  // The Article column is read as raw bytes and handed whole to RichTextToHtml.
  const Bytes stored = row->AsBlob("Article");
  const std::string document(stored.begin(), stored.end());
  auto html = RichTextToHtml(document, error);
  // On failure RichTextToHtml has already set error, which is then prefixed with the article id.
  if (!html) {
    error = "语法条目 " + std::to_string(id) + " 无法显示：" + error;
    return std::nullopt;
  }
  return TGrammarArticle{id, Trim(row->AsText("Title")), std::move(*html)};
}

std::optional<int> TGrammarBook::ArticleOfCategory(int category) {
  // Categories numbered 0 or below point to no article, and the query is skipped.
  if (category <= 0) return std::nullopt;
  // The outer query also requires the article to exist in Content, so a category that points at a
  // removed article gives nothing.
  const auto id = bank_.QueryInteger("select ID from Content where ID in (select GrammarID from Category where ID = ?)", {Int(category)});
  if (!id) return std::nullopt;
  return static_cast<int>(*id);
}

bool TGrammarBook::RecordReading(int id, int today) {
  // The count and the write share one transaction. The lambda returns false when either the count
  // or the write fails.
  return bank_.InTransaction([&] {
    const auto found = bank_.QueryInteger("select count(*) from UserHardness where UserID = ? and ContentID = ?", {Int(learner_), Int(id)});
    if (!found) return false;
    if (*found > 0) {
      // An existing row keeps its grade; only the date changes.
      return bank_.RunSql("update UserHardness set LastDate = ? where UserID = ? and ContentID = ?", {Int(today), Int(learner_), Int(id)});
    }
    // A first reading inserts grade 0, the same value Grade returns when there is no row.
    return bank_.RunSql("insert into UserHardness (UserID, ContentID, Hardness, LastDate) values (?, ?, 0, ?)",
                        {Int(learner_), Int(id), Int(today)});
  });
}

bool TGrammarBook::SetGrade(int id, int grade, int today) {
  // Grades outside 1 to 5 return false before the bank is touched.
  if (grade < 1 || grade > 5) return false;
  return bank_.InTransaction([&] {
    const auto found = bank_.QueryInteger("select count(*) from UserHardness where UserID = ? and ContentID = ?", {Int(learner_), Int(id)});
    if (!found) return false;
    if (*found > 0) {
      // An existing row keeps its LastDate; only a new row takes today.
      return bank_.RunSql("update UserHardness set Hardness = ? where UserID = ? and ContentID = ?", {Int(grade), Int(learner_), Int(id)});
    }
    return bank_.RunSql("insert into UserHardness (UserID, ContentID, Hardness, LastDate) values (?, ?, ?, ?)",
                        {Int(learner_), Int(id), Int(grade), Int(today)});
  });
}

int TGrammarBook::Grade(int id) {
  // A missing row and a failed query both read as 0, the same as an article that was read but
  // never graded.
  return static_cast<int>(
      bank_.QueryInteger("select Hardness from UserHardness where UserID = ? and ContentID = ?", {Int(learner_), Int(id)}).value_or(0));
}

std::optional<int> TGrammarBook::PaperOfHash(const std::string& hash) {
  // The ordering puts the learner's own paper ahead of kSharedLearner's. Among papers with the
  // same hash, the lowest SuiteID wins.
  const auto paper = bank_.QueryInteger(
      "select SuiteID from Suite where HashCode = ? and UserID in (?, ?) order by case when UserID = ? then 0 else 1 end, SuiteID limit 1",
      {Text(hash), Int(learner_), Int(kSharedLearner), Int(learner_)});
  if (!paper) return std::nullopt;
  return static_cast<int>(*paper);
}

bool TGrammarBook::SheetsOfHash(const std::string& hash, std::vector<TSheetRow>& sheets, std::string& error) {
  sheets.clear();
  // Sheets of any paper with that hash, whoever owns the paper, but only the sheets this learner
  // wrote, in ID order.
  auto rows = bank_.Query(
      "select * from AnswerSuite where UserID = ? and SuiteID in (select SuiteID from Suite where HashCode = ?) order by ID",
      {Int(learner_), Text(hash)});
  if (!rows) {
    error = "无法读取答卷：" + bank_.LastError();
    return false;
  }
  for (rows->First(); !rows->Eof(); rows->Next()) sheets.push_back(SheetRowOf(*rows));
  return true;
}

std::string PercentDecode(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs two hex digits after '%'. "%41" becomes "A", while "%4" at the end of the
    // text or "%zz" stays as written.
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) && std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      decoded += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

TGrammarLink ParseGrammarLink(std::string_view target) {
  // Decoding comes before trimming, so encoded spaces around the target are trimmed as well.
  const std::string text = Trim(PercentDecode(target));
  TGrammarLink link;
  if (StartsWith(text, kSuiteLink) || StartsWith(text, kAnswersLink)) {
    const bool suite = StartsWith(text, kSuiteLink);
    // The part after the prefix is trimmed again, so a space after the colon still parses.
    const std::string hash = Trim(text.substr((suite ? kSuiteLink : kAnswersLink).size()));
    if (!IsHash(hash)) return link;
    link.kind = suite ? TGrammarLink::TKind::Suite : TGrammarLink::TKind::Answers;
    // Upper-cased, so links written in either letter case give the same hash.
    link.hash = ToUpperAscii(hash);
  } else if (StartsWith(text, kSheetLink)) {
    const std::string number = text.substr(kSheetLink.size());
    // At most nine digits keeps std::stoi within int range. No sign, space or empty number is
    // accepted.
    if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos) return link;
    link.kind = TGrammarLink::TKind::Sheet;
    link.sheet = std::stoi(number);
  } else if (text == kBackLink) {
    link.kind = TGrammarLink::TKind::Back;
  }
  return link;
}

std::vector<std::string> PaginateArticle(const std::string& html, const ITextMetrics& metrics, const TFontSpec& font, int width,
                                         int height) {
  std::vector<std::string> pages;
  std::string page;
  int used = 0;
  // At least 1, so a metrics object that reports 0 still gives each line some height.
  const int line = std::max(1, metrics.LineHeight(font));
  for (const std::string& paragraph : HtmlParagraphs(html)) {
    // A paragraph's height is its wrapped lines times the line height, plus kRichTextPictureHeight
    // per picture. For example, 3 lines at 18 px and one picture give 54 plus
    // kRichTextPictureHeight.
    const int needed =
        metrics.LineCount(font, std::max(1, width), HtmlVisibleText(paragraph)) * line + HtmlPictureCount(paragraph) * kRichTextPictureHeight;
    // A break comes only before a paragraph that would overflow a page already holding something.
    // So a paragraph taller than a page still gets a page of its own.
    if (!page.empty() && used + needed > height) {
      pages.push_back(std::move(page));
      page.clear();
      used = 0;
    }
    page += paragraph;
    used += needed;
  }
  // The last page is kept if it shows text or a picture, or if no page exists yet. A trailing run
  // of blank paragraphs after earlier pages is dropped.
  if (!Trim(HtmlVisibleText(page)).empty() || HtmlPictureCount(page) > 0 || pages.empty()) pages.push_back(std::move(page));
  return pages;
}

}  // namespace zidezo::exercises
