/*
 * Fills a freshly staged installation and checks the content of an existing one.
 * EnsureInstallation hands CreateInstallation a populate step that runs on the staged paths: the
 * shipped library, the enciphered manual, the ready learner and the sample banks, in that order,
 * stopping at the first failure with its reason in the error string. The manual and the sample
 * banks read their keys from the one key file in the settings folder. CheckInstallationContent
 * adds the Config.db and Example.db findings only after the basic CheckInstallation is healthy.
 */
#include "learners/NewInstallation.h"

#include <stdexcept>
#include <unordered_set>

#include "crypto/CipherKeys.h"
#include "data/AdoChannel.h"
#include "data/SampleBank.h"
#include "learners/DataCenter.h"
#include "learners/HelpManual.h"
#include "learners/Library.h"
#include "learners/UserBook.h"

namespace zidezo {
namespace {

// How many words of the first library word book are copied into the counter user's help notebook;
// passed as the last argument of LibraryRecordsStatement.
constexpr int kExampleNotebookWords = 12;

bool AddLibrary(const DataPaths& staged, std::string& error) {
  TAdoChannel config, examples;
  // Both databases must open; the error joins the two LastError texts, one of which may be empty.
  if (!config.OpenDatabase(staged.ConfigDatabase().string()) || !examples.OpenDatabase(staged.ExampleDatabase().string())) {
    error = config.LastError() + examples.LastError();
    return false;
  }
  TLibraryWriter writer(config, &examples);
  try {
    // Loading writes to both databases, so it runs inside a transaction on each. The inner step
    // reports true unless LoadShippedLibrary throws, and a throw leaves both InTransaction calls
    // and is caught below.
    const bool ok = config.InTransaction([&] {
      return examples.InTransaction([&] {
        LoadShippedLibrary(writer, ReferenceDataDir());
        return true;
      });
    });
    if (!ok) error = config.LastError();
    return ok;
  } catch (const std::exception& failure) {
    error = failure.what();
    return false;
  }
}

// The example notebook of every learner starts as a copy of the counter user's: a few words of
// the first library word book, so that trying a reciting format from the manual shows something.
bool AddExampleNotebookWords(TAdoChannel& channel, std::string& error) {
  // Only the first library book of word kind is used; with none, nothing is written and the step
  // still succeeds.
  for (const TLibraryBook& library : LibraryBooks(channel)) {
    if (library.kind != kWordBook) continue;
    const SqlStatement fill = LibraryRecordsStatement(kWordBook, kCounterUser, kHelpBook, library.number, kExampleNotebookWords);
    // The counter user's old help-book rows are deleted first, so running this again does not add
    // the words twice.
    if (!channel.ExecSql("delete from Zidezo where User_ID = ? and BOOK_ID = ?", {Int(kCounterUser), Int(kHelpBook)}) ||
        !channel.ExecSql(fill.sql, fill.params)) {
      error = channel.LastError();
      return false;
    }
    break;
  }
  return true;
}

// The ready learner: an administrator with an empty password whose first word book is the first
// library word book, made through the same path as every other user.
bool AddReadyLearner(const DataPaths& staged, std::string& error) {
  TDataCenter center(staged);
  if (!center.Open(error) || !AddExampleNotebookWords(center.Channel(), error)) return false;
  TUserFields fields;
  fields.name = kReadyLearnerName;
  fields.real_name = kReadyLearnerName;
  fields.administrator = true;
  TUser* learner = center.CreateUser(fields, error);
  if (learner == nullptr) return false;
  for (const TLibraryBook& library : LibraryBooks(center.Channel())) {
    if (library.kind != kWordBook) continue;
    // The learner's first word book takes the library book's name, is filled from that library
    // book, and is then put in the learner's book order. A failure that left no text in error
    // takes the channel's last error.
    TUserBook* book = learner->AddBook(kWordBook, library.name, false, 1, kWordDefaultsBook, learner->Number(), error);
    if (book == nullptr || !book->AddBookContents(kWordBook, book->Number(), library.number) || !learner->SaveBookOrder()) {
      if (error.empty()) error = center.Channel().LastError();
      return false;
    }
    break;
  }
  return true;
}

// The manual, enciphered under the key the new installation will read it with.
bool AddManual(const DataPaths& staged, const std::filesystem::path& key_file, std::string& error) {
  TAdoChannel config;
  if (!config.OpenDatabase(staged.ConfigDatabase().string())) {
    error = config.LastError();
    return false;
  }
  try {
    // Loading the keys and writing the topics may throw; the catch below turns any std::exception
    // into the error text.
    const TCipherKeys keys = TCipherKeys::Load(key_file);
    return config.InTransaction([&] { return AddManualTopics(config, ReferenceDataDir(), keys.help, error); });
  } catch (const std::exception& failure) {
    error = failure.what();
    return false;
  }
}

// A query that gives no value counts as -1, so each check below that wants exactly 1, at least 1
// or exactly 0 rows also reports a failed query as a problem.
int Count(TAdoChannel& channel, const std::string& sql, const SqlParams& params = {}) {
  return static_cast<int>(channel.QueryInteger(sql, params).value_or(-1));
}

void CheckContent(TAdoChannel& channel, const std::string& help_key, InstallationReport& report) {
  auto problem = [&](const std::string& text) { report.problems.push_back("Config.db：" + text); };
  for (const std::string& text : CheckHelpContent(channel, help_key)) problem(text);
  for (int user : {kTemplateUser, kCounterUser}) {
    if (Count(channel, "select count(*) from USERS where User_ID = ?", {Int(user)}) != 1) {
      problem("缺少模板用户 " + std::to_string(user));
    }
  }
  const int keys = Count(channel, "select count(*) from Config where USER_ID = ?", {Int(kTemplateUser)});
  // The template user needs at least as many Config rows as TUserConfig stores keys; extra rows
  // are allowed.
  if (keys < static_cast<int>(TUserConfig::StoredKeys().size())) {
    problem("模板用户 2 的配置不全（" + std::to_string(keys) + " 个键）");
  }
  for (int book : {kWordDefaultsBook, kSentenceDefaultsBook}) {
    if (Count(channel, "select count(*) from UserBookConfig where User_ID = ? and USERBOOK_ID = ?", {Int(kCounterUser), Int(book)}) <= 0) {
      problem("模板用户 116 缺少书本 " + std::to_string(book) + " 的缺省配置");
    }
  }
  for (const TLibraryBook& book : LibraryBooks(channel)) {
    // Sentence books are checked against Sentences and TotalSentences. Books of every other kind
    // are checked against Words, whose REFERENCE_ID must name a TotalWords row.
    const char* table = book.kind == kSentenceBook ? "Sentences" : "Words";
    const int items = Count(channel, std::string("select count(*) from ") + table + " where BOOK_ID = ?", {Int(book.number)});
    const int missing = book.kind == kSentenceBook
                            ? Count(channel, "select count(*) from Sentences s where BOOK_ID = ? and not exists (select 1 from TotalSentences t where t.Sentence_ID = s.Sentence_ID)", {Int(book.number)})
                            : Count(channel, "select count(*) from Words w where BOOK_ID = ? and not exists (select 1 from TotalWords t where t.WORD_ID = w.REFERENCE_ID)", {Int(book.number)});
    if (items <= 0) problem("词库书本 " + book.name + " 是空的");
    if (missing != 0) problem("词库书本 " + book.name + " 有 " + std::to_string(missing) + " 个条目在词库中不存在");
  }
  // Each user other than the two template users that has no Config row is reported; if the query
  // fails, nothing is reported.
  if (auto unconfigured = channel.Query(
          "select User_ID, USER_NAME from USERS where User_ID not in (?, ?) and not exists "
          "(select 1 from Config where Config.USER_ID = USERS.User_ID) order by User_ID",
          {Int(kTemplateUser), Int(kCounterUser)})) {
    for (; !unconfigured->Eof(); unconfigured->Next()) {
      problem("用户 " + unconfigured->AsText("USER_NAME") + "（" + std::to_string(unconfigured->AsInt("User_ID")) +
              "）没有配置");
    }
  }
  // Learners come and go (the ready learner may be renamed or deleted): what must be there are
  // the template users above and the reference tables.
  for (const char* table : {"TotalWords", "LibraryBooks", "Algorithm"}) {
    if (Count(channel, std::string("select count(*) from ") + table) <= 0) problem(std::string("参考表 ") + table + " 是空的");
  }
}

// Examples belong to words: one whose word does not exist would show under the next word that
// takes its number.
void CheckExamples(const DataPaths& paths, TAdoChannel& config, InstallationReport& report) {
  TAdoChannel examples;
  if (!examples.OpenReadOnly(paths.ExampleDatabase().string())) {
    report.problems.push_back("Example.db：" + examples.LastError());
    return;
  }
  std::unordered_set<std::int64_t> words;
  // If this query fails the set stays empty, and then every word that has examples counts as an
  // orphan below.
  if (auto rows = config.Query("select WORD_ID from TotalWords")) {
    for (rows->First(); !rows->Eof(); rows->Next()) words.insert(rows->IntegerAt(0));
  }
  auto rows = examples.Query("select distinct WORD_ID from Example");
  if (!rows) {
    report.problems.push_back("Example.db：" + examples.LastError());
    return;
  }
  int orphans = 0;
  // Orphans are counted per distinct word, not per example: three examples of one missing word
  // count once.
  for (rows->First(); !rows->Eof(); rows->Next()) orphans += words.count(rows->IntegerAt(0)) == 0 ? 1 : 0;
  if (orphans > 0) report.problems.push_back("Example.db：有 " + std::to_string(orphans) + " 个单词的例句在词库中没有对应的单词");
  // Examples still waiting to be written go to the report's lines, not to its problems.
  if (const int pending = PendingExampleCount(config); pending > 0) {
    report.lines.push_back("Example.db：" + std::to_string(pending) + " 条已导入的例句尚待写入（下次导入或启动程序时写入）");
  }
}

// The sample question bank and the sample grammar database, enciphered with the installation's
// key, the listening audio spoken now.
bool AddSampleBank(const DataPaths& staged, const std::filesystem::path& key_file, std::string& error) {
  std::string key;
  try {
    key = TCipherKeys::Load(key_file).testContent;
  } catch (const std::exception& failure) {
    error = failure.what();
    return false;
  }
  TVoices voices;
  // The first voice speaks every listening item; speak reports false when synthesis yields no
  // samples.
  voices.Select(0);
  auto speak = [&](const std::string& text, std::vector<std::int16_t>& samples, int& rate) {
    TSpeechPcm pcm = voices.Synthesise(text);
    samples = std::move(pcm.samples);
    rate = pcm.sample_rate;
    return !samples.empty();
  };
  // The grammar bank is built only after the exercise bank succeeds; both use the same key and
  // speaker.
  return InstallSampleBank(staged.ExerciseDatabase(), ReferenceDataDir() / "exercises", key, speak, error) &&
         InstallSampleBank(staged.GrammarDatabase(), ReferenceDataDir() / "grammar", key, speak, error);
}

}  // namespace

bool EnsureInstallation(const DataPaths& paths, std::string& error, const ProgressCallback& progress) {
  bool already_installed = false;
  // A key file put in place before the first start already decides the help and test-content keys.
  const std::filesystem::path key_file = paths.Setting() / kKeyFileName;
  // The order matters: AddReadyLearner and its example notebook read the library books AddLibrary
  // loaded. The && chain stops at the first step that fails, leaving its reason in why.
  auto populate = [&key_file](const DataPaths& staged, std::string& why) {
    return AddLibrary(staged, why) && AddManual(staged, key_file, why) && AddReadyLearner(staged, why) &&
           AddSampleBank(staged, key_file, why);
  };
  return CreateInstallation(paths, error, already_installed, progress, populate);
}

InstallationReport CheckInstallationContent(const DataPaths& paths) {
  InstallationReport report = CheckInstallation(paths);
  // Content is checked only once the basic check finds nothing wrong; otherwise its report is
  // returned as it is.
  if (!report.Healthy()) return report;
  TAdoChannel channel;
  if (!channel.OpenReadOnly(paths.ConfigDatabase().string())) {
    report.problems.push_back("Config.db：" + channel.LastError());
    return report;
  }
  try {
    // A key file error becomes a problem and skips CheckContent; the example checks below still
    // run.
    CheckContent(channel, TCipherKeys::Load(paths.Setting() / kKeyFileName).help, report);
  } catch (const EKeyFileError& failure) {
    report.problems.push_back(failure.what());
  }
  CheckExamples(paths, channel, report);
  report.lines.push_back(report.Healthy() ? "参考内容：正常" : "参考内容：有问题");
  return report;
}

}  // namespace zidezo
