#pragma once

// A large book for the benchmarks: a new installation whose ready learner has a word book of
// 100,000 records of library words (or as many as asked), of which every fifth (20,000) is due at
// kBigBookNow (or every n-th): those were answered a day before, the others today. With
// $ZIDEZO_BENCH_SMOKE set (the test run that only sees that every benchmark runs) books hold at
// most kSmokeRecords records.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "base/Clock.h"
#include "data/AdoChannel.h"
#include "learners/DataCenter.h"
#include "learners/NewInstallation.h"
#include "learners/UserBook.h"

namespace zidezo::bench {

inline constexpr int kBigBookRecords = 100000;
inline constexpr int kBigBookDueEvery = 5;
inline constexpr int kBigBookFirstWord = 1000000;
inline constexpr double kBigBookNow = 45000.5;
inline constexpr const char* kBigBookName = "大书本";
inline constexpr int kSmokeRecords = 5000;

inline bool SmokeRun() { return std::getenv("ZIDEZO_BENCH_SMOKE") != nullptr; }
// The records a benchmark asks for, or the few of a smoke run.
inline int BookRecords(int wanted) { return SmokeRun() ? std::min(wanted, kSmokeRecords) : wanted; }

// The installation lives in a temporary folder that goes with the object, or in the folder named
// by $ZIDEZO_BENCH_HOME, which is kept (so that other programs can be pointed at it).
class BigBook {
 public:
  explicit BigBook(const std::string& tag, int records = kBigBookRecords, int due_every = kBigBookDueEvery)
      : records_(BookRecords(records)),
        due_every_(due_every),
        kept_(std::getenv("ZIDEZO_BENCH_HOME") != nullptr),
        home_(kept_ ? std::filesystem::path(std::getenv("ZIDEZO_BENCH_HOME"))
                    : std::filesystem::temp_directory_path() / ("zidezo-bench-" + tag + "-" + std::to_string(getpid()))) {
    SetProgramClock(std::make_shared<ManualClock>(kBigBookNow));
    std::filesystem::remove_all(home_);
    std::string error;
    if (!EnsureInstallation(DataPaths{home_}, error)) throw std::runtime_error(error);
    center_ = std::make_unique<TDataCenter>(DataPaths{home_});
    if (!center_->Open(error)) throw std::runtime_error(error);
    user_ = center_->Learners().front();
    book_ = user_->AddBook(kWordBook, kBigBookName, false, 1, kWordDefaultsBook, user_->Number(), error);
    if (book_ == nullptr) throw std::runtime_error(error);
    Fill();
  }
  ~BigBook() {
    center_.reset();
    if (!kept_) std::filesystem::remove_all(home_);
  }
  BigBook(const BigBook&) = delete;
  BigBook& operator=(const BigBook&) = delete;

  TDataCenter& Center() { return *center_; }
  TUser& User() { return *user_; }
  TUserBook& Book() { return *book_; }
  TAdoChannel& Channel() { return center_->Channel(); }
  const std::filesystem::path& Home() const { return home_; }
  int Records() const { return records_; }
  // Records due at kBigBookNow.
  int DueRecords() const { return (records_ + due_every_ - 1) / due_every_; }

 private:
  void Fill() {
    const char* numbers = "with recursive n(i) as (select 0 union all select i + 1 from n where i < ? - 1) ";
    const bool filled = Channel().ExecSqlList({
        {std::string(numbers) +
             "insert into TotalWords (WORD_ID, WORD_NAME, WORD_SYMBOL, WORD_TRANS, WORD_EXAMPLE, WORD_CLASS) "
             "select ? + i, 'word' || i, 'wɜːd', 'n. 单词，词语；第' || i || '个', "
             "'This is the example sentence of word ' || i || '.' || char(13) || '这是例句。', ',' from n",
         {Int(records_), Int(kBigBookFirstWord)}},
        {std::string(numbers) +
             "insert into Zidezo (User_ID, BOOK_ID, REFERENCE_ID, BOOK_INDEX, WORD_NAME, Word_Index, Word_Frequency, "
             "RANDOM_NUM, WORD_ROUND, ABILITY, State, ABILITY2, State2, ABILITY3, State3, Speed, UPDATE_DATE, Real_Date) "
             "select ?, ?, ? + i, 1, 'word' || i, i, i % 7, (i * 7919) % 100000, 3, 1, 1, 1, 1, 1, 1, 12, "
             "case when i % ? = 0 then ? - 1 else ? end, case when i % ? = 0 then ? - 1 else ? end from n",
         {Int(records_), Int(user_->Number()), Int(book_->Number()), Int(kBigBookFirstWord), Int(due_every_),
          Real(kBigBookNow), Real(kBigBookNow), Int(due_every_), Real(kBigBookNow), Real(kBigBookNow)}},
    });
    if (!filled) throw std::runtime_error(Channel().LastError());
  }

  int records_;
  int due_every_;
  bool kept_;
  std::filesystem::path home_;
  std::unique_ptr<TDataCenter> center_;
  TUser* user_ = nullptr;
  TUserBook* book_ = nullptr;
};

}  // namespace zidezo::bench
