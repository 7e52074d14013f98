#include "exercises/session/TableTextStrategy.h"

#include "learners/User.h"
#include "reciting/engine/QueueWorld.h"
#include "learners/ScreenNames.h"

namespace zidezo::exercises {
namespace {

constexpr int kTableTextFlags = 16;

std::string EscapeHtml(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '\r': break;
      default: escaped += c; break;
    }
  }
  return escaped;
}

}  // namespace

TTableTextStrategy::TTableTextStrategy(TQueueWorld& world, std::string content)
    : TQueueStrategy(world, nullptr), content_(std::move(content)) {
  title_ = "原译";
  layer_ = kTableTextLayer;
  flags_ = kTableTextFlags;
  help_topic_ = kTableTextTopic;
  link_->todayCounter = 55;
  link_->totalCounter = 56;
}

TTableTextStrategy::~TTableTextStrategy() {
  if (TScreenElement* reading = Screen().Find(screen::Element(screen::kReading))) {
    reading->visible = false;
    reading->text.clear();
    reading->html = false;
  }
}

std::string TTableTextStrategy::Document() const {
  // Tables of the material are laid out with spaces: the text keeps every space and line.
  return "<pre style=\"font-family:Tahoma; font-size:12pt; white-space:pre-wrap\">" + EscapeHtml(content_) + "</pre>";
}

void TTableTextStrategy::Layout() {
  TQueueStrategy::Layout();
  TScreenElement* list = Screen().Find(screen::Element(screen::kWordList));
  TScreenElement* reading = Screen().Find(screen::Element(screen::kReading));
  if (list == nullptr || reading == nullptr) return;
  reading->left = list->left;
  reading->top = list->top;
  reading->width = list->width;
  reading->height = list->height;
  reading->colour = Grid().Colour;
  reading->transparent = false;
  reading->html = true;
  reading->visible = true;
  list->visible = false;
  Screen().rowControls.clear();
  Screen().gridFocused = false;
  Screen().BringToFront(*reading);
}

void TTableTextStrategy::Display(int /*page*/, int /*part*/) {
  if (TScreenElement* reading = Screen().Find(screen::Element(screen::kReading))) reading->text = Document();
  SetStatus(screen::kBookName, "[" + User().Name() + "]" + title_, world_.WindowWidth() / 2);
}

}  // namespace zidezo::exercises
