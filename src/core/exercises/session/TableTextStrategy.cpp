/*
 * Shows one read-only material in the reading view: the constructor fixes the mode's title, layer,
 * flags and help topic, Layout drops the row controls and places the view over the list, and
 * Display fills it with the converted document and names the learner and title on the status line.
 */
#include "exercises/session/TableTextStrategy.h"

#include "base/RichText.h"
#include "base/Text.h"
#include "learners/User.h"
#include "reciting/engine/QueueWorld.h"
#include "learners/ScreenNames.h"

namespace zidezo::exercises {
namespace {

constexpr int kTableTextFlags = 16;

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

// Hides the reading view and drops its text and HTML flag, so no later mode shows this material.
TTableTextStrategy::~TTableTextStrategy() {
  if (TScreenElement* reading = Screen().Find(screen::Element(screen::kReading))) {
    reading->visible = false;
    reading->text.clear();
    reading->html = false;
  }
}

std::string TTableTextStrategy::Document() const { return ReadingViewHtml(content_, "font-family:Tahoma; font-size:12pt"); }

void TTableTextStrategy::Layout() {
  TQueueStrategy::Layout();
  Screen().rowControls.clear();
  ShowReadingOverList();
}

void TTableTextStrategy::Display(int /*page*/, int /*part*/) {
  if (TScreenElement* reading = Screen().Find(screen::Element(screen::kReading))) reading->text = Document();
  SetStatus(screen::kBookName, "[" + User().Name() + "]" + title_, world_.WindowWidth() / 2);
}

}  // namespace zidezo::exercises
