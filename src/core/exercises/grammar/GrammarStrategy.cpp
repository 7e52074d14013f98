/*
 * Runs the grammar reading mode: a queue mode whose pages are the articles named by a
 * comma-separated id list, each article cut into parts that fit the reading element. Cut loads and
 * cuts articles only when they are needed. The cuts are dropped when the view's size changes, and
 * Reset makes the next layout cut again. Display shows one part, then records the reading and
 * shows the grade through TGrammarBook. Ctrl with 1 to 5 sets a grade. Links in an article start a
 * paper, list earlier sheets, review one of them, or go back. JumpToGrammar opens the bank itself
 * and pushes this mode for a question category's article.
 */
#include "exercises/grammar/GrammarStrategy.h"

#include <algorithm>

#include "base/Clock.h"
#include "base/Text.h"
#include "data/AdoChannel.h"
#include "exercises/bank/ExerciseBank.h"
#include "exercises/bank/Vocabulary.h"
#include "exercises/session/NewTestStrategy.h"
#include "learners/ScreenNames.h"
#include "learners/User.h"
#include "learners/UserConfig.h"
#include "reciting/VirtualKeys.h"
#include "reciting/engine/QueueWorld.h"

namespace zidezo::exercises {
namespace {

// The caption of every message box this mode shows.
constexpr const char* kCaption = "提醒";
// A new layout or reading font cuts the articles again.
constexpr int kGrammarFlags = ModeFlag::kFirstUse | ModeFlag::kLayoutChanged | ModeFlag::kReadingChanged;

// The reading font of the learner's settings, for cutting pages as the view shows them.
TFontSpec ReadingFont(const TUser& user) {
  const int size = user.Config().Key(UserKey::kReadingFontSize);
  // Sizes outside 8 to 32 fall back to 12. Reading font 1 picks 宋体, and any other value picks
  // Tahoma.
  return TFontSpec{user.Config().Key(UserKey::kReadingFont) == 1 ? "宋体" : "Tahoma", size >= 8 && size <= 32 ? size : 12, false};
}

std::string DocumentStyle(const TFontSpec& font) {
  // Only the opening div is written here; ShowHtml closes it after the page.
  return "<div style=\"font-family:'" + font.name + "'; font-size:" + std::to_string(font.size) + "pt\">";
}

}  // namespace

TGrammarStrategy::TGrammarStrategy(TQueueWorld& world, std::unique_ptr<TAdoChannel> bank, std::string key, ITestAudio* audio,
                                   const std::string& ids)
    : TQueueStrategy(world, nullptr), bank_(std::move(bank)), key_(std::move(key)), audio_(audio), book_(*bank_, User().Number()) {
  title_ = "语法";
  layer_ = kGrammarLayer;
  flags_ = kGrammarFlags;
  help_topic_ = kGrammarTopic;
  link_->todayCounter = 59;
  link_->totalCounter = 60;
  // Each comma-separated item becomes one page, in list order. Items that std::stoi rejects,
  // whether not numeric or out of range, become id 0, and Cut then shows that article's error.
  for (const std::string& item : Split(ids, ',')) {
    TEntry entry;
    try {
      entry.id = std::stoi(Trim(item));
    } catch (const std::exception&) {
      entry.id = 0;  // not a number: an article that is not there
    }
    articles_.push_back(std::move(entry));
  }
}

TGrammarStrategy::~TGrammarStrategy() {
  // Leaves the reading element hidden, emptied and no longer HTML once this mode is gone.
  if (TScreenElement* reading = Screen().Find(screen::Element(screen::kReading))) {
    reading->visible = false;
    reading->text.clear();
    reading->html = false;
  }
}

void TGrammarStrategy::Layout() {
  TQueueStrategy::Layout();
  Screen().rowControls.clear();
  ShowReadingOverList();
  const TScreenElement* reading = Screen().Find(screen::Element(screen::kReading));
  const int width = reading ? reading->width : 0, height = reading ? reading->height : 0;
  // At the same size as the last cut, the pages stay. Otherwise every article's pages are dropped
  // and recut when next needed.
  if (width == cut_width_ && height == cut_height_) return;
  // A new size cuts the articles again; the reader stays in his article, on its first page.
  cut_width_ = width;
  cut_height_ = height;
  for (TEntry& entry : articles_) entry.pages.clear();
  part_ = 0;
}

void TGrammarStrategy::Reset() {
  TQueueStrategy::Reset();
  // The next layout cuts again, in the font the settings now name; the reader stays in his article.
  cut_width_ = 0;
  cut_height_ = 0;
}

bool TGrammarStrategy::Cut(TEntry& entry) {
  // Non-empty pages mean the entry is already cut. A failed load also leaves a page, so it is not
  // retried until a resize or Reset clears the pages.
  if (!entry.pages.empty()) return true;
  if (entry.html.empty()) {
    std::string error;
    const auto article = book_.Article(entry.id, error);
    if (!article) {
      // The error becomes the article's only page, escaped for HTML. The false result tells
      // Display not to record a reading.
      entry.pages = {"<p>" + EscapeHtml(error) + "</p>"};
      return false;
    }
    // Title and HTML are kept, so a recut after a resize needs no bank query.
    entry.title = article->title;
    entry.html = article->html;
  }
  // A margin inside the view, so that the last line of a page is not cut by the frame.
  entry.pages = PaginateArticle(entry.html, world_.Metrics(), ReadingFont(User()), std::max(1, cut_width_ - 24),
                                std::max(1, cut_height_ - 24));
  return true;
}

int TGrammarStrategy::PartCount(int page) {
  // Pages out of range have no parts. Otherwise the article is cut first, so the count matches the
  // current size.
  if (page < 0 || page >= PageCount()) return 0;
  Cut(articles_[page]);
  return static_cast<int>(articles_[page].pages.size());
}

void TGrammarStrategy::ShowHtml(const std::string& html) {
  if (TScreenElement* reading = Screen().Find(screen::Element(screen::kReading))) {
    reading->text = DocumentStyle(ReadingFont(User())) + html + "</div>";
    reading->html = true;
  }
}

std::string TGrammarStrategy::Shown() const {
  const TScreenElement* reading = Screen().Find(screen::Element(screen::kReading));
  return reading ? reading->text : std::string();
}

void TGrammarStrategy::Display(int page, int part) {
  if (page < 0 || page >= PageCount()) return;
  TEntry& entry = articles_[page];
  const bool found = Cut(entry);
  // Clamps part to the article's pages, so a part kept from before a recut cannot index past them.
  // Cut always leaves at least one page.
  const int shown = std::clamp(part, 0, static_cast<int>(entry.pages.size()) - 1);
  ShowHtml(entry.pages[shown]);
  // The title field gets at most five sixths of the window width.
  SetStatus(screen::kBookName, "[" + User().Name() + "]" + Trim(entry.title), world_.WindowWidth() * 5 / 6);
  SetStatus(screen::kPageNumber, std::to_string(shown + 1));
  SetStatus(screen::kPageCount, std::to_string(entry.pages.size()));
  // A missing article is shown, but its reading is not recorded and no grade is shown.
  if (!found) return;
  // Every display records the reading, so turning parts or coming back from a link updates
  // LastDate again.
  if (!book_.RecordReading(entry.id, DayOf(Now()))) {
    world_.Dialogs().Message("阅读记录没有保存：" + bank_->LastError(), kCaption);
  }
  SetStatus(screen::kMemoryScore, HardnessTitle(book_.Grade(entry.id)));
}

void TGrammarStrategy::Command(int code) {
  // Commands arrive offset by vk::kCommandBase. The digits 1 to 5 with Ctrl held set a grade;
  // everything else goes to the queue mode.
  const int key = code - vk::kCommandBase;
  if (key >= '1' && key <= '5' && CtrlHeld()) {
    SetGrade(key - '0');
    return;
  }
  TQueueStrategy::Command(code);
}

void TGrammarStrategy::SetGrade(int grade) {
  // No grade is set for an out-of-range page or an item whose id is 0 or below.
  if (page_ < 0 || page_ >= PageCount() || articles_[page_].id <= 0) return;
  const int id = articles_[page_].id;
  if (!book_.SetGrade(id, grade, DayOf(Now()))) {
    world_.Dialogs().Message("难度没有保存：" + bank_->LastError(), kCaption);
    return;
  }
  // The status shows the grade read back from the bank.
  SetStatus(screen::kMemoryScore, HardnessTitle(book_.Grade(id)));
}

void TGrammarStrategy::FollowLink(const std::string& target) {
  const TGrammarLink link = ParseGrammarLink(target);
  switch (link.kind) {
    case TGrammarLink::TKind::Suite: StartPaper(link.hash); return;
    case TGrammarLink::TKind::Answers: ShowSheets(link.hash); return;
    case TGrammarLink::TKind::Sheet: ReviewSheet(link.sheet); return;
    // Back redraws the current part, replacing whatever ShowSheets put in the reading element.
    case TGrammarLink::TKind::Back: Display(page_, part_); return;
    // Any other target, including a hash that is not 32 hex digits, is reported with the target as
    // given.
    case TGrammarLink::TKind::None: world_.Dialogs().Message("这个链接不能打开：" + target, kCaption); return;
  }
}

void TGrammarStrategy::StartPaper(const std::string& hash) {
  // The learner's own paper is preferred over the shared learner's paper with the same hash.
  const auto paper = book_.PaperOfHash(hash);
  if (!paper) {
    world_.Dialogs().Message("题库中没有这一节的试卷。", kCaption);
    return;
  }
  TTestStart start;
  start.bankFile = bank_->FileName();
  start.source.kind = TSourceKind::Paper;
  start.source.id = *paper;
  StartTest(world_, std::move(start), audio_);
}

void TGrammarStrategy::ShowSheets(const std::string& hash) {
  std::vector<TSheetRow> sheets;
  std::string error;
  if (!book_.SheetsOfHash(hash, sheets, error)) {
    world_.Dialogs().Message(error, kCaption);
    return;
  }
  // The learner's earlier sheets as a table; a sheet's number opens its review.
  std::string html = "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\"><tr style=\"font-family:Arial; font-size:12pt; font-weight:bold\">"
                     "<td>答卷编号</td><td>题目数量</td><td>正确数量</td><td>得分</td><td>答题用时</td><td>答题日期</td></tr>";
  for (const TSheetRow& sheet : sheets) {
    // Each sheet number is a $GrammarSheet$ link, which FollowLink sends to ReviewSheet.
    html += "<tr><td><a href=\"$GrammarSheet$:" + std::to_string(sheet.ID) + "\">" + std::to_string(sheet.ID) + "</a></td><td>" +
            std::to_string(sheet.QuestionCount) + "</td><td>" + std::to_string(sheet.CorrectCount) + "</td><td>" +
            std::to_string(sheet.Score()) + "</td><td>" + std::to_string(sheet.Minutes()) + "分钟</td><td>" + DateText(sheet.FinishDate) +
            "</td></tr>";
  }
  html += "</table>";
  // The header row stays even with no sheets, followed by a note.
  if (sheets.empty()) html += "<p>还没有这一节的答卷。</p>";
  // The back link returns through FollowLink to the article part that was shown before.
  html += "<p><a href=\"$GrammarBack$\">返回</a></p>";
  ShowHtml(html);
}

void TGrammarStrategy::ReviewSheet(int sheet) {
  TTestStart start;
  start.bankFile = bank_->FileName();
  start.source.kind = TSourceKind::Sheet;
  start.source.id = sheet;
  StartTest(world_, std::move(start), audio_);
}

bool JumpToGrammar(TQueueWorld& world, const std::string& bank_file, const std::string& key, ITestAudio* audio, int category) {
  // Without a category there is no jump, and the bank is not opened.
  if (category <= 0) return false;
  auto channel = std::make_unique<TAdoChannel>();
  std::string error;
  // The channel is opened here and, on success, moves into the new mode, which owns it from then
  // on.
  if (!OpenBank(*channel, bank_file, error)) {
    world.Dialogs().Message(bank_file + "：" + error, kCaption);
    return false;
  }
  const auto article = TGrammarBook(*channel, world.User().Number()).ArticleOfCategory(category);
  // A category without an article returns false with no message, and the channel is released as
  // the function returns.
  if (!article) return false;
  // The single article id becomes the mode's id list, so the pushed mode has exactly one page.
  world.PushMode(std::make_unique<TGrammarStrategy>(world, std::move(channel), key, audio, std::to_string(*article)));
  return true;
}

}  // namespace zidezo::exercises
