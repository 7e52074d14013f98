/*
 * Runs the manual as a queue mode. The chapter numbers read at reset become pages, each page's
 * topics are read from the store on first need and cached, and a topic's document is loaded once
 * and shown in the reading view. Moving to another topic pushes the previous code onto a back
 * history, unless GoBack is replaying it. Links are dispatched by kind to topics, back, setup
 * dialogs, a format trial on the example notebook, or the browser.
 */
#include "reciting/help/HelpStrategy.h"

#include <algorithm>

#include "base/Text.h"
#include "learners/DataCenter.h"
#include "learners/User.h"
#include "learners/UserBook.h"
#include "reciting/engine/QueueWorld.h"
#include "learners/ScreenNames.h"
#include "reciting/help/HelpLinks.h"
#include "reciting/modes/BookModes.h"

namespace zidezo {

namespace {

constexpr int kHelpModeFlags = 16;
constexpr const char* kCaption = "提醒";

std::string Paragraph(const std::string& text, const char* colour = nullptr) {
  // With a colour, the paragraph gets an inline style, so Paragraph("x", "#B00000") gives <p
  // style="color:#B00000">x</p>; the text is escaped, the colour is not.
  const std::string style = colour ? std::string(" style=\"color:") + colour + "\"" : std::string();
  return "<p" + style + ">" + EscapeHtml(text) + "</p>";
}

}  // namespace

THelpStrategy::THelpStrategy(TQueueWorld& world, std::string code)
    : TQueueStrategy(world, nullptr),
      store_(world.User().Channel(), world.Center().Keys().help),
      start_code_(std::move(code)) {
  title_ = "帮助";
  layer_ = kHelpLayer;
  flags_ = kHelpModeFlags;
  help_topic_ = kHelpModeTopic;
  // Sets the notebook number on this mode's own link, since TakeLink ignores any link handed to
  // it.
  link_->noteBook = 1;
}

THelpStrategy::~THelpStrategy() {
  // On leaving, the shared reading view is hidden and emptied, so the mode below does not show the
  // manual's last topic.
  if (TScreenElement* reading = Screen().Find(screen::Element(screen::kReading))) {
    reading->visible = false;
    reading->text.clear();
    reading->html = false;
  }
}

void THelpStrategy::Reset() {
  TQueueStrategy::Reset();
  // Chapters are reread and the topic cache dropped, so a reset sees table changes. Page and part
  // stay 0 when the wanted code is not found.
  chapters_ = store_.Chapters();
  topics_.clear();
  // After a reset the same topic shows again; the first time, the topic asked for.
  const std::string wanted = shown_code_.empty() ? start_code_ : shown_code_;
  page_ = 0;
  part_ = 0;
  if (!wanted.empty()) Locate(wanted, page_, part_);
}

std::vector<THelp>& THelpStrategy::Topics(int page) {
  auto found = topics_.find(page);
  if (found == topics_.end()) {
    std::vector<THelp> topics;
    // A page out of range caches an empty list, so Topics never fails; it relies on chapters_
    // having been read by Reset.
    if (page >= 0 && page < PageCount()) topics = store_.TopicsOf(chapters_[page]);
    found = topics_.emplace(page, std::move(topics)).first;
  }
  return found->second;
}

int THelpStrategy::PartCount(int page) { return static_cast<int>(Topics(page).size()); }

bool THelpStrategy::PartExists(int page, int part) {
  return page >= 0 && page < PageCount() && part >= 0 && part < PartCount(page);
}

// Scans every page in order, reading uncached chapters from the store, and returns the first
// match. Page and part are left untouched when nothing matches.
bool THelpStrategy::Locate(const std::string& code, int& page, int& part) {
  for (int p = 0; p < PageCount(); ++p) {
    const std::vector<THelp>& topics = Topics(p);
    for (std::size_t q = 0; q < topics.size(); ++q) {
      if (topics[q].code == code) {
        page = p;
        part = static_cast<int>(q);
        return true;
      }
    }
  }
  return false;
}

const THelp* THelpStrategy::ShownTopic() {
  if (!PartExists(page_, part_)) return nullptr;
  return &Topics(page_)[part_];
}

void THelpStrategy::Layout() {
  TQueueStrategy::Layout();
  ShowReadingOverList();
}

std::string THelpStrategy::Document(THelp& topic) {
  if (!topic.loaded) {
    topic.content = store_.LoadContent(topic.code);
    topic.loaded = true;
  }
  std::string document;
  // The help mode alone on the stack stands for a learner without an open book.
  if (world_.ModeCount() == 1) document += Paragraph(TQueueWorld::kNoBookText, "#B00000");
  document += "<h3>" + EscapeHtml(topic.title) + "</h3>";
  // Content that failed to load shows a red notice instead. Because loaded is set either way, the
  // store is not asked again until a reset clears the cache.
  document += topic.content ? *topic.content : Paragraph(kUnreadableText, "#B00000");
  return document;
}

void THelpStrategy::Display(int page, int part) {
  // Reading the manual is not study time.
  link_->Timer().Stop();
  TScreenElement* reading = Screen().Find(screen::Element(screen::kReading));
  book_status_ = "[" + User().Name() + "]";
  if (PageCount() == 0) {
    if (reading) reading->text = Paragraph(kMissingManualText, "#B00000");
    SetStatus(screen::kBookName, book_status_, world_.WindowWidth() / 2);
    SetStatus(screen::kBookState, "");
    return;
  }
  // Out-of-range requests clamp: part 9 of a chapter with 4 topics shows part 3.
  page_ = std::clamp(page, 0, PageCount() - 1);
  std::vector<THelp>& topics = Topics(page_);
  if (topics.empty()) return;
  part_ = std::clamp(part, 0, static_cast<int>(topics.size()) - 1);
  THelp& topic = topics[part_];
  // The old code goes into history only when the topic really changes and GoBack is not replaying,
  // so going back never pushes the topic it leaves.
  if (!shown_code_.empty() && shown_code_ != topic.code && !going_back_) history_.push_back(shown_code_);
  shown_code_ = topic.code;
  if (reading) reading->text = Document(topic);
  book_status_ += THelpStore::ChapterName(topic.chapter);
  SetStatus(screen::kBookName, book_status_, world_.WindowWidth() / 2);
  // The chapter's name is long: the mode's state would be written over.
  SetStatus(screen::kBookState, "");
  SetStatus(screen::kWordMarkers, "");
}

bool THelpStrategy::ShowTopic(const std::string& code) {
  int page = 0, part = 0;
  if (code.empty() || !Locate(code, page, part)) return false;
  GoTo(page, part);
  return true;
}

void THelpStrategy::GoBack() {
  // going_back_ is set only around the replay, and every entry tried is removed from the history
  // whether or not it shows.
  while (!history_.empty()) {
    const std::string code = history_.back();
    history_.pop_back();
    going_back_ = true;
    const bool shown = ShowTopic(code);
    going_back_ = false;
    if (shown) return;  // a topic that is gone is passed over
  }
}

void THelpStrategy::Command(int code) {
  switch (code - vk::kCommandBase) {
    case vk::kBack: GoBack(); return;
    case 'L':
      if (PageCount() == 0) return;  // no chapter to go to
      break;
    default: break;
  }
  TQueueStrategy::Command(code);
}

void THelpStrategy::FollowLink(const std::string& target) {
  const THelpLink link = ParseHelpLink(target);
  switch (link.kind) {
    case THelpLinkKind::kHelp: ShowTopic(link.target); break;
    case THelpLinkKind::kUpPage: GoBack(); break;
    case THelpLinkKind::kBookSetup:
      // Setup links carry a group number, 1 when the target is not one. A host that cannot open
      // the group gets a notice instead.
      if (!world_.Host().OpenBookSetup(HelpLinkNumber(link.target))) world_.Dialogs().Message(kNotYetText, kCaption);
      break;
    case THelpLinkKind::kUserSetup:
      if (!world_.Host().OpenUserSetup(HelpLinkNumber(link.target))) world_.Dialogs().Message(kNotYetText, kCaption);
      break;
    case THelpLinkKind::kUserBook: TryFormat(HelpLinkNumber(link.target)); break;
    case THelpLinkKind::kWeb:
      if (IsWebAddress(link.target)) {
        world_.Host().OpenWebAddress(link.target);
      } else {
        world_.Dialogs().Message("只能打开 http 或 https 网址，而不是“" + link.target + "”。", kCaption);
      }
      break;
    case THelpLinkKind::kNone: break;
  }
}

void THelpStrategy::TryFormat(int format) {
  // Opening a book that a mode already shows would close the modes above that one, this included.
  for (int i = 0; i < world_.ModeCount(); ++i) {
    const TUserBook* open = world_.ModeAt(i)->CurrentBook();
    // Only a book mode holding the example notebook blocks the trial; another mode showing that
    // book does not.
    if (open && open->Number() == kHelpBook && AsBookMode(world_.ModeAt(i))) {
      world_.Dialogs().Message("例子笔记本正在背记中，请先退出它再试用这种背记方式。", kCaption);
      return;
    }
  }
  auto book = User().LoadHelpBook();
  if (!book) {
    world_.Dialogs().Message("没有找到例子笔记本，无法试用这种背记方式。", kCaption);
    return;
  }
  // In memory only: the stored key keeps the learner's choice.
  book->Config().Set(BookKey::kReciteFormat, format);
  // Held here so the book outlives this call while the mode opened on it sits above this one.
  trial_book_ = std::move(book);
  // A trial is not the learner's choice of book: the next start does not open it.
  world_.OpenBook(*trial_book_, false);
}

void OpenHelp(TQueueWorld& world, const std::string& code) {
  // Only the top mode is checked, so a help mode lower in the stack is not reused. A code that is
  // not found leaves the top help mode where it is.
  if (auto* help = dynamic_cast<THelpStrategy*>(world.TopMode())) {
    help->ShowTopic(code);
    return;
  }
  world.PushMode(std::make_unique<THelpStrategy>(world, code));
}

}  // namespace zidezo
