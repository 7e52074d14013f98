// The word and card drills on a large book (100,000 records, 20,000 due): one spelling check and
// one turn of a flash card, timed, with the database statements each runs counted (none is meant
// to run; recording an answer is measured apart).
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "BigBook.h"
#include "learners/ScreenNames.h"
#include "reciting/engine/HeadlessDevices.h"
#include "reciting/engine/QueueWorld.h"
#include "reciting/modes/BookModes.h"
#include "reciting/modes/CardStrategies.h"
#include "reciting/modes/SpellStrategy.h"
#include "reciting/modes/SpellingCheck.h"

namespace {

using namespace zidezo;
using bench::BigBook;

BigBook& Fixture() {
  static const std::unique_ptr<BigBook> book = [] {
    auto made = std::make_unique<BigBook>("drills");
    TUser& user = made->User();
    if (!made->Center().SelectUser(&user) || !user.LoggedIn()) throw std::runtime_error("the learner cannot log in");
    TUserBook& book = made->Book();
    for (int key : {BookKey::kShowExplanation, BookKey::kShowExample, BookKey::kShowPicture,
                    BookKey::kDropOnHighlighter, BookKey::kFixedBook, BookKey::kBookMode}) {
      if (!book.Config().SetKey(user.Number(), book.Number(), 0, key)) throw std::runtime_error("a book key");
    }
    return made;
  }();
  return *book;
}

// Counts the statements the book's database runs while counting is on.
class StatementCounter {
 public:
  explicit StatementCounter(TAdoChannel& channel) : database_(channel.Handle()) {
    sqlite3_trace_v2(database_, SQLITE_TRACE_STMT, &StatementCounter::Traced, this);
  }
  ~StatementCounter() { sqlite3_trace_v2(database_, 0, nullptr, nullptr); }
  bool counting = false;
  long statements = 0;

 private:
  static int Traced(unsigned, void* context, void*, void*) {
    auto* counter = static_cast<StatementCounter*>(context);
    if (counter->counting) ++counter->statements;
    return 0;
  }
  sqlite3* database_;
};

class HeadlessWorld {
 public:
  HeadlessWorld(BigBook& big, int format)
      : world_(big.Center(), big.User(), screen_, TEngineServices{&metrics_, &timers_, &dialogs_, &host_, big.Home()}) {
    TUserBook& book = big.Book();
    if (!book.Config().SetKey(big.User().Number(), book.Number(), format, BookKey::kReciteFormat)) {
      throw std::runtime_error("book key 6");
    }
    if (!world_.OpenBook(book)) throw std::runtime_error("the book does not open");
  }
  TQueueWorld& World() { return world_; }

 private:
  TFixedWidthMetrics metrics_;
  TManualTimers timers_;
  TScriptedDialogs dialogs_;
  THeadlessHost host_;
  TScreenModel screen_;
  TQueueWorld world_;
};

// The text comparison alone: a wrong spelling of a long word, marked.
void SpellingComparison(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(CheckSpelling("internationalsation", "internationalization"));
  }
}
BENCHMARK(SpellingComparison);

// Enter in the spelling box with a wrong spelling: judged, shown marked, the next row chosen.
void SpellingCheckInTheMode(benchmark::State& state) {
  BigBook& big = Fixture();
  HeadlessWorld headless(big, kSpellingFormat);
  auto& mode = dynamic_cast<TSpellStrategy&>(*headless.World().TopMode());
  StatementCounter counter(big.Channel());
  for (auto _ : state) {
    state.PauseTiming();
    if (!mode.BoxFocused()) headless.World().KeyDown(vk::kSpace, 0);
    headless.World().TypeText("wrongly");
    counter.counting = true;
    state.ResumeTiming();
    mode.CheckSelectedSpelling();
    state.PauseTiming();
    counter.counting = false;
    if (mode.LastResult().correct) state.SkipWithError("the spelling was taken as right");
    state.ResumeTiming();
  }
  state.counters["statements_per_check"] =
      benchmark::Counter(static_cast<double>(counter.statements), benchmark::Counter::kAvgIterations);
}
BENCHMARK(SpellingCheckInTheMode)->Unit(benchmark::kMicrosecond);

// A card judged "模糊" and turned with "下一个": the answer pages, the next card drawn.
void CardTurn(benchmark::State& state) {
  BigBook& big = Fixture();
  HeadlessWorld headless(big, kLikeOtherFormat);
  auto& mode = dynamic_cast<TLikeOtherStrategy&>(*headless.World().TopMode());
  StatementCounter counter(big.Channel());
  counter.counting = true;
  for (auto _ : state) {
    mode.ButtonClick(0);
    mode.ButtonClick(0);
  }
  counter.counting = false;
  if (mode.CurrentCard() == nullptr) state.SkipWithError("no card");
  state.counters["statements_per_turn"] =
      benchmark::Counter(static_cast<double>(counter.statements), benchmark::Counter::kAvgIterations);
}
BENCHMARK(CardTurn)->Unit(benchmark::kMicrosecond);

// "认识" and "正确": the card is recorded (RecordAnswer) and the next one drawn; its statements are
// those of recording an answer.
void CardKnownAndRecorded(benchmark::State& state) {
  BigBook& big = Fixture();
  HeadlessWorld headless(big, kLikeOtherFormat);
  auto& mode = dynamic_cast<TLikeOtherStrategy&>(*headless.World().TopMode());
  StatementCounter counter(big.Channel());
  counter.counting = true;
  for (auto _ : state) {
    mode.ButtonClick(1);
    mode.ButtonClick(1);
    if (mode.Finished()) state.SkipWithError("the cards ran out");
  }
  counter.counting = false;
  state.counters["statements_per_card"] =
      benchmark::Counter(static_cast<double>(counter.statements), benchmark::Counter::kAvgIterations);
}
BENCHMARK(CardKnownAndRecorded)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
