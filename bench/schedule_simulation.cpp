// Simulated learners: how many reviews each schedule needs, and how well its items stay remembered.
//
// Every learner meets 20 new items a day for 365 days and studies twice a day (about 08:00 and
// 20:00, give or take an hour), answering every item the schedule finds due. His memory follows
// the difficulty-stability-retrievability model of spaced repetition with its published default
// weights (the 17-weight version): an item's chance of being remembered after t days is
// R = (1 + 19/81 t / S)^-0.5, where the stability S grows on each success (less for a stable,
// difficult or easily recalled item) and falls back after a lapse. He answers "remembered"
// (state 1) with probability R, else "not remembered" (state 4).
//
// Learners differ in how well they memorise (a factor on the stability an item starts with and
// keeps after a lapse) and items in how difficult they are (an offset on the model's difficulty).
// The schedules know neither. All schedules meet the same learners and items, and the k-th answer
// to an item draws the same random number under every schedule.
//
// The two script pairs run through their real programs (data/algorithms) and the real due rule
// with the default book configuration (remembered standard 9, the item's own forgetting rate).
// SM-2 is the reference: interval 1 day, 6 days, then times the ease; a lapse starts over.
//
// Printed for each schedule: reviews per item (answers after an item's first presentation, over
// all items introduced), the mean probability of recall over every introduced item on every day
// (taken at noon), and the share of reviews that were failures.
//
// Usage: bench_schedule_simulation [learners] [seed]
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "reciting/RecordRule.h"
#include "script/AbilityProgram.h"
#include "script/ScriptError.h"

namespace {

using namespace zidezo;

constexpr int kDays = 365;
constexpr int kNewPerDay = 20;
constexpr int kDefaultLearners = 50;
constexpr std::uint64_t kDefaultSeed = 20261212;
constexpr double kFirstDay = 46000.0;     // a Monday in 2025; any day serves
constexpr int kRememberedStandard = 9;    // book key 1 of the default book configuration
constexpr int kRemembered = 1, kNotRemembered = 4;

// ---- Random numbers: a pure function of the seed and the event, so schedules share them. ----

std::uint64_t Mix(std::uint64_t x) {  // splitmix64's finaliser
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

double Uniform(std::uint64_t seed, std::uint64_t a, std::uint64_t b, std::uint64_t c) {
  const std::uint64_t h = Mix(Mix(Mix(Mix(seed) ^ a) ^ b) ^ c);
  return (static_cast<double>(h >> 11) + 0.5) / 9007199254740992.0;  // in (0, 1)
}

double Normal(std::uint64_t seed, std::uint64_t a, std::uint64_t b, std::uint64_t c) {
  const double u = Uniform(seed, a, b, c), v = Uniform(seed, a, b, c ^ 0x5555555555555555ull);
  return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
}

enum Stream : std::uint64_t { kLearnerStream = 1, kItemStream, kAnswerStream, kSessionStream, kFirstStream };

// ---- The learner's memory. ----

// The published default weights of the model (version with 17 weights).
constexpr std::array<double, 17> w = {0.4872, 1.4003, 3.7145, 13.8206, 5.1618, 1.2298, 0.8975, 0.031, 1.6474,
                                      0.1367, 1.0461, 2.1072, 0.0793, 0.3246, 1.587,  0.2272, 2.8755};
constexpr double kFactor = 19.0 / 81.0, kDecay = -0.5;
// Share of first presentations answered "not remembered" (the model's published first-rating share
// of "again"; the other ratings count as remembered here).
constexpr double kFirstFailureShare = 0.24;

double Recall(double days, double stability) { return std::pow(1.0 + kFactor * days / stability, kDecay); }

struct TMemory {
  double stability = 0, difficulty = 0, lastReview = 0;
};

double Clamp(double value, double low, double high) { return std::min(std::max(value, low), high); }

// Ratings: 3 for remembered, 1 for not remembered.
double InitialDifficulty(int rating, double itemOffset) {
  return Clamp(w[4] - (rating - 3) * w[5] + itemOffset, 1, 10);
}

TMemory FirstMemory(bool remembered, double clock, double learnerFactor, double itemOffset) {
  const int rating = remembered ? 3 : 1;
  return {w[static_cast<std::size_t>(rating - 1)] * learnerFactor, InitialDifficulty(rating, itemOffset), clock};
}

void Review(TMemory& m, bool remembered, double clock, double learnerFactor, double itemOffset) {
  const double r = Recall(clock - m.lastReview, m.stability);
  const int rating = remembered ? 3 : 1;
  double d = m.difficulty - w[6] * (rating - 3);
  d = w[7] * InitialDifficulty(3, itemOffset) + (1 - w[7]) * d;  // back towards the item's usual difficulty
  m.difficulty = Clamp(d, 1, 10);
  if (remembered) {
    m.stability *=
        1 + std::exp(w[8]) * (11 - m.difficulty) * std::pow(m.stability, -w[9]) * (std::exp(w[10] * (1 - r)) - 1);
  } else {
    m.stability = learnerFactor * w[11] * std::pow(m.difficulty, -w[12]) * (std::pow(m.stability + 1, w[13]) - 1) *
                  std::exp(w[14] * (1 - r));
  }
  m.lastReview = clock;
}

// ---- Schedules. ----

class TSchedule {
 public:
  virtual ~TSchedule() = default;
  virtual void Start(std::size_t items) = 0;
  virtual bool Due(std::size_t item, double clock) const = 0;
  virtual void Answer(std::size_t item, int state, double clock) = 0;
};

// A pair of script programs under the book's real due rule and answer computation.
class TScriptSchedule : public TSchedule {
 public:
  TScriptSchedule(const std::string& scoreText, const std::string& speedText) : score_(scoreText), speed_(speedText) {
    score_.Compile();
    speed_.Compile();
  }
  void Start(std::size_t items) override { records_.assign(items, TRecordValues{}); }
  bool Due(std::size_t item, double clock) const override {
    const TRecordValues& r = records_[item];
    return IsDueInPlan(clock, r.updateDate, r.ability1, r.speed * kDayPerHour, kRememberedStandard);
  }
  void Answer(std::size_t item, int state, double clock) override {
    TAnswerInputs inputs;
    inputs.clock = clock;
    inputs.state = state;
    inputs.stateValue = state == 11 ? kRememberedStandard : 0;
    inputs.scoreSpeed = records_[item].speed;
    records_[item] = ComputeAnswer(score_, speed_, records_[item], inputs);
  }

 private:
  TAbilityProgram score_;
  TSpeedProgram speed_;
  std::vector<TRecordValues> records_;
};

// SM-2 with remembered as quality 4 and not remembered as quality 2; its interval in days is kept
// as a record of score 1 and forgetting rate interval × 24 hours, under the same due rule.
class TSm2Schedule : public TSchedule {
 public:
  void Start(std::size_t items) override { cards_.assign(items, Card{}); }
  bool Due(std::size_t item, double clock) const override {
    const Card& c = cards_[item];
    if (c.answers == 0) return true;
    return IsDueInPlan(clock, c.last, 1, c.interval * 24 * kDayPerHour, kRememberedStandard);
  }
  void Answer(std::size_t item, int state, double clock) override {
    Card& c = cards_[item];
    const int quality = state == kRemembered ? 4 : 2;
    c.ease = std::max(1.3, c.ease + 0.1 - (5 - quality) * (0.08 + (5 - quality) * 0.02));
    if (quality < 3) {
      c.repetitions = 0;
      c.interval = 1;
    } else {
      ++c.repetitions;
      c.interval = c.repetitions == 1 ? 1 : c.repetitions == 2 ? 6 : static_cast<int>(std::lround(c.interval * c.ease));
    }
    c.last = clock;
    ++c.answers;
  }

 private:
  struct Card {
    int answers = 0, repetitions = 0, interval = 0;
    double ease = 2.5, last = 0;
  };
  std::vector<Card> cards_;
};

// ---- The simulation. ----

struct TTally {
  double reviews = 0, failures = 0, items = 0, recallSum = 0, recallCount = 0;
  void Add(const TTally& o) {
    reviews += o.reviews;
    failures += o.failures;
    items += o.items;
    recallSum += o.recallSum;
    recallCount += o.recallCount;
  }
};

TTally SimulateLearner(TSchedule& schedule, std::uint64_t seed, std::uint64_t learner) {
  const double learnerFactor = std::exp(0.3 * Normal(seed, kLearnerStream, learner, 0));
  const std::size_t total = static_cast<std::size_t>(kDays) * kNewPerDay;
  std::vector<double> itemOffset(total);
  for (std::size_t i = 0; i < total; ++i) itemOffset[i] = Clamp(Normal(seed, kItemStream, learner, i), -3, 3);
  std::vector<TMemory> memory(total);
  std::vector<std::uint32_t> answers(total, 0);
  schedule.Start(total);
  TTally tally;
  std::size_t introduced = 0;

  auto session = [&](double clock) {
    for (std::size_t i = 0; i < introduced; ++i) {
      if (!schedule.Due(i, clock)) continue;
      bool remembered;
      if (answers[i] == 0) {
        remembered = Uniform(seed, kFirstStream, learner, i) >= kFirstFailureShare;
        memory[i] = FirstMemory(remembered, clock, learnerFactor, itemOffset[i]);
      } else {
        const double r = Recall(clock - memory[i].lastReview, memory[i].stability);
        remembered = Uniform(seed, kAnswerStream, learner, (static_cast<std::uint64_t>(i) << 20) | answers[i]) < r;
        Review(memory[i], remembered, clock, learnerFactor, itemOffset[i]);
        tally.reviews += 1;
        if (!remembered) tally.failures += 1;
      }
      ++answers[i];
      schedule.Answer(i, remembered ? kRemembered : kNotRemembered, clock);
    }
  };

  for (int day = 0; day < kDays; ++day) {
    const double date = kFirstDay + day;
    const double morning = date + (8 + 2 * Uniform(seed, kSessionStream, learner, 2 * day) - 1) / 24;
    const double evening = date + (20 + 2 * Uniform(seed, kSessionStream, learner, 2 * day + 1) - 1) / 24;
    introduced += kNewPerDay;
    session(morning);
    const double noon = date + 0.5;
    for (std::size_t i = 0; i < introduced; ++i) {
      tally.recallSum += Recall(noon - memory[i].lastReview, memory[i].stability);
    }
    tally.recallCount += static_cast<double>(introduced);
    session(evening);
  }
  tally.items = static_cast<double>(total);
  return tally;
}

std::string Shipped(const char* name) {
  std::ifstream file(std::string(ZIDEZO_SOURCE_DATA_DIR) + "/algorithms/" + name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  if (text.str().empty()) {
    std::fprintf(stderr, "cannot read %s\n", name);
    std::exit(1);
  }
  return text.str();
}

struct TScheduleKind {
  const char* title;
  std::function<std::unique_ptr<TSchedule>()> make;
};

}  // namespace

int main(int argc, char** argv) {
  const int learners = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultLearners;
  const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : kDefaultSeed;
  const std::string ability = Shipped("ability.txt"), speed = Shipped("speed.txt");
  const std::string modelAbility = Shipped("memory_ability.txt"), modelSpeed = Shipped("memory_speed.txt");
  const std::vector<TScheduleKind> kinds = {
      {"shipped pair (algorithms 1, 2)", [&] { return std::make_unique<TScriptSchedule>(ability, speed); }},
      {"memory-model pair (algorithms 3, 4)",
       [&] { return std::make_unique<TScriptSchedule>(modelAbility, modelSpeed); }},
      {"SM-2 (reference)", [] { return std::make_unique<TSm2Schedule>(); }},
  };

  std::printf("%d learners, %d days, %d new items a day, seed %llu\n", learners, kDays, kNewPerDay,
              static_cast<unsigned long long>(seed));
  std::printf("%-38s %14s %12s %15s\n", "schedule", "reviews/item", "mean recall", "failed reviews");
  for (const TScheduleKind& kind : kinds) {
    // Two workers, each with programs of its own; learners are split by parity, and the sums do not
    // depend on the split.
    std::array<TTally, 2> tallies{};
    std::array<std::string, 2> errors;
    std::vector<std::thread> workers;
    for (std::size_t worker = 0; worker < tallies.size(); ++worker) {
      workers.emplace_back([&, worker] {
        try {
          std::unique_ptr<TSchedule> schedule = kind.make();
          for (int learner = static_cast<int>(worker); learner < learners; learner += 2) {
            tallies[worker].Add(SimulateLearner(*schedule, seed, static_cast<std::uint64_t>(learner)));
          }
        } catch (const ScriptError& failure) {
          errors[worker] = failure.what();
        }
      });
    }
    for (std::thread& t : workers) t.join();
    for (const std::string& error : errors) {
      if (!error.empty()) {
        std::fprintf(stderr, "%s: %s\n", kind.title, error.c_str());
        return 1;
      }
    }
    TTally sum = tallies[0];
    sum.Add(tallies[1]);
    std::printf("%-38s %14.2f %12.4f %15.4f\n", kind.title, sum.reviews / sum.items, sum.recallSum / sum.recallCount,
                sum.failures / std::max(sum.reviews, 1.0));
  }
  return 0;
}
