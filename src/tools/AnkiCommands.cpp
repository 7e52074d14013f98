// zidezo-admin import-anki and export-anki: word books to and from flash-card decks.
#include <iostream>

#include "AdminCommand.h"
#include "AdminLookup.h"
#include "base/Text.h"
#include "data/AdoChannel.h"
#include "data/Installation.h"
#include "decks/AnkiExport.h"
#include "decks/AnkiImport.h"
#include "learners/DataCenter.h"
#include "learners/Lookup.h"
#include "learners/User.h"
#include "learners/UserBook.h"

namespace zidezo::admin {
namespace {

constexpr const char* kImportUsage =
    "用法：zidezo-admin import-anki FILE.apkg --book NAME [--user USER] "
    "[--fields word=字段,phonetic=字段,meaning=字段,example=字段,example-translation=字段] [--no-examples] [--home DIR]\n";
constexpr const char* kExportUsage = "用法：zidezo-admin export-anki USER BOOK --out FILE.apkg [--audio] [--home DIR]\n";

int ImportAnki(const Arguments& arguments) {
  // Exactly one positional argument, the .apkg path, and a non-blank --book are needed; otherwise
  // the usage is printed with exit 2.
  if (arguments.positional.size() != 1 || Trim(arguments.Option("book")).empty()) {
    std::cerr << kImportUsage;
    return 2;
  }
  std::string error;
  std::optional<std::map<decks::TFieldRole, std::string>> names;
  // --fields is parsed only when given. The assignment inside the condition stores the map, and a
  // failed parse leaves names empty with error set.
  if (arguments.options.count("fields") > 0 && !(names = decks::ParseFieldOption(arguments.Option("fields"), error))) {
    std::cerr << error << "\n" << kImportUsage;
    return 2;
  }
  const DataPaths paths{HomeOf(arguments)};
  // The learner is found before anything is written: a wrong name changes nothing.
  std::unique_ptr<TDataCenter> center;
  TUser* user = nullptr;
  if (arguments.options.count("user") > 0) {
    // The probe channel lives only in this if statement. A configuration that cannot be opened for
    // writing stops the command before any data center is opened.
    if (TAdoChannel probe; !OpenConfigForWriting(paths, probe, error)) {
      std::cerr << "无法打开安装：" << error << "\n";
      return 1;
    }
    center = std::make_unique<TDataCenter>(paths);
    if (!center->Open(error)) {
      std::cerr << "无法打开安装：" << error << "\n";
      return 1;
    }
    if (!(user = FindLearner(*center, arguments.Option("user")))) {
      std::cerr << "没有用户：" << arguments.Option("user") << "\n";
      return 1;
    }
  }
  // The deck is opened only after the learner check, so a wrong user name fails before the file is
  // read.
  auto deck = decks::TAnkiDeck::Open(arguments.positional[0], error);
  if (!deck) {
    std::cerr << "导入失败：" << arguments.positional[0] << "：" << error << "\n";
    return 1;
  }
  decks::TAnkiImport import;
  import.book_name = arguments.Option("book");
  import.without_examples = arguments.HasFlag("no-examples");
  // The learner travels to the import as his number in text, not as the pointer, because the
  // center that owns the pointer is released next.
  if (user != nullptr) import.user = std::to_string(user->Number());
  center.reset();  // the import adds the learner's book through a data center of its own
  if (names) {
    // Each note type of the deck gets its roles from the given field names, keyed by the type's
    // id. Without --fields the mapping stays empty.
    for (const decks::TNoteType& type : deck->Collection().types) import.mapping[type.id] = decks::RolesByName(type, *names);
  }
  decks::TAnkiImportSummary summary;
  // Any std::exception from the import ends the command with exit 1, naming the deck file.
  try {
    summary = decks::ImportAnkiDeck(paths, *deck, import);
  } catch (const std::exception& failure) {
    std::cerr << "导入失败：" << arguments.positional[0] << "：" << failure.what() << "\n";
    return 1;
  }
  std::cout << decks::SummaryText(summary, import.book_name) << "\n";
  // A non-zero user_book is the number of the learner's book that the import added. It is printed
  // with the trimmed book name.
  if (summary.counts.user_book != 0) {
    std::cout << "已加入用户" << arguments.Option("user") << "的书本 " << summary.counts.user_book << "「"
              << Trim(import.book_name) << "」。\n";
  }
  return 0;
}

int ExportAnki(const Arguments& arguments) {
  // Needs USER and BOOK as positional arguments and a non-empty --out. Otherwise the usage is
  // printed with exit 2.
  if (arguments.positional.size() != 2 || arguments.Option("out").empty()) {
    std::cerr << kExportUsage;
    return 2;
  }
  auto center = OpenCenterToRead(arguments);
  if (!center) return 1;
  TUserBook* book = FindLearnerBook(*center, arguments.positional[0], arguments.positional[1]);
  // A null book ends with exit 1; this function prints nothing more for it.
  if (book == nullptr) return 1;
  decks::TExportSummary summary;
  try {
    // --audio passes the installation's voices, else null. The summary counts the notes, the
    // sounds and the sounds that were spoken.
    summary = decks::ExportBookDeck(center->Channel(), book->User().Number(), book->Number(), book->Name(),
                                    book->IsSentenceBook(), center->Paths().Wav(),
                                    arguments.HasFlag("audio") ? &center->Voices() : nullptr, arguments.Option("out"));
  } catch (const std::exception& failure) {
    std::cerr << "导出失败：" << failure.what() << "\n";
    return 1;
  }
  std::cout << "已导出书本「" << book->Name() << "」：" << summary.notes << " 条笔记，声音 " << summary.sounds << " 个（其中合成 "
            << summary.spoken << " 个），写入 " << arguments.Option("out") << "\n";
  return 0;
}

// import-anki is registered as writing; export-anki only reads.
const AdminCommand import_command("import-anki",
                                  "import-anki FILE.apkg --book NAME [--user USER] [--fields ...] [--no-examples] [--home DIR]  "
                                  "导入 Anki 卡组为新的词库书本",
                                  {"home", "book", "user", "fields"}, ImportAnki, TDataAccess::kWrites);
const AdminCommand export_command("export-anki", "export-anki USER BOOK --out FILE.apkg [--audio] [--home DIR]  导出书本为 Anki 卡组",
                                  {"home", "out"}, ExportAnki);

}  // namespace
}  // namespace zidezo::admin
