// zidezo-admin users, books and import-words.
#include <iostream>

#include "AdminCommand.h"
#include "base/Text.h"
#include "data/AdoChannel.h"
#include "data/Installation.h"
#include "learners/DataCenter.h"
#include "learners/Library.h"
#include "learners/UserBook.h"
#include "learners/WordListFile.h"

namespace zidezo::admin {
namespace {

}  // namespace

// Opens the data center of the command's installation to read it, warning of another version;
// prints why not.
std::unique_ptr<TDataCenter> OpenCenterToRead(const Arguments& arguments) {
  // The configuration is probed for reading first. A version warning is printed but does not stop
  // the command. The center is then opened read-only, and null is returned after printing why it
  // could not be.
  const DataPaths paths{HomeOf(arguments)};
  TAdoChannel probe;
  std::string error, warning;
  if (!OpenConfigForReading(paths, probe, error, warning)) {
    std::cerr << "无法打开安装：" << error << "\n";
    return nullptr;
  }
  if (!warning.empty()) std::cerr << "警告：" << warning << "\n";
  auto center = std::make_unique<TDataCenter>(paths);
  if (!center->Open(error, true)) {
    std::cerr << "无法打开安装：" << error << "\n";
    return nullptr;
  }
  return center;
}

namespace {

// Prints a header and then one tab-separated line per learner, with the administrator flag as yes
// or no.
int Users(const Arguments& arguments) {
  auto center = OpenCenterToRead(arguments);
  if (!center) return 1;
  std::cout << "编号\t用户名\t真实姓名\t管理员\n";
  for (TUser* user : center->Learners()) {
    std::cout << user->Number() << "\t" << user->Name() << "\t" << user->Fields().real_name << "\t"
              << (user->IsAdministrator() ? "是" : "否") << "\n";
  }
  return 0;
}

int Books(const Arguments& arguments) {
  if (arguments.positional.size() != 1) {
    std::cerr << "用法：zidezo-admin books USER [--home DIR]\n";
    return 2;
  }
  auto center = OpenCenterToRead(arguments);
  if (!center) return 1;
  TUser* user = nullptr;
  // A name or the number as text selects the user; when several match, the last one wins.
  for (TUser* learner : center->Learners()) {
    if (learner->Name() == arguments.positional[0] || std::to_string(learner->Number()) == arguments.positional[0]) user = learner;
  }
  if (user == nullptr) {
    std::cerr << "没有用户：" << arguments.positional[0] << "\n";
    return 1;
  }
  std::cout << "编号\t类型\t书名\t条目数\n";
  // Word books come first, then sentence books. A count query that fails shows 0 items.
  for (const auto* list : {&user->WordBooks(), &user->SentenceBooks()}) {
    for (const auto& book : *list) {
      const auto items = center->Channel().QueryInteger("select count(*) from Zidezo where User_ID = ? and BOOK_ID = ?",
                                                        {Int(user->Number()), Int(book->Number())});
      std::cout << book->Number() << "\t" << (book->IsSentenceBook() ? "句子" : "单词") << "\t" << book->Name() << "\t"
                << items.value_or(0) << "\n";
    }
  }
  return 0;
}

constexpr const char* kImportUsage =
    "import-words FILE --book NAME [--user USER] [--columns word,meaning,...] [--encoding E] [--replace-meanings] "
    "[--no-examples] [--home DIR]";

int ImportWords(const Arguments& arguments) {
  // Exactly one positional file and a --book option are needed. Otherwise the usage, the column
  // names and the encodings are printed with exit 2.
  if (arguments.positional.size() != 1 || arguments.options.count("book") == 0) {
    std::cerr << "用法：zidezo-admin " << kImportUsage << "\n"
              << "  列：word 单词, phonetic 音标, meaning 释义, example 例句, example-translation 例句译文, ignore 忽略\n"
              << "  编码：utf-8, utf-8-bom, utf-16le, utf-16be, gbk（gb18030）；不给时自动识别\n";
    return 2;
  }
  auto choice = std::make_shared<TWordListChoice>();
  std::string error;
  if (arguments.options.count("columns") != 0) {
    // ParseColumnList returns an empty optional with error set when the list is bad, which gives
    // exit 2.
    choice->columns = ParseColumnList(arguments.Option("columns"), error);
    if (!choice->columns) {
      std::cerr << "--columns：" << error << "\n";
      return 2;
    }
  }
  if (arguments.options.count("encoding") != 0) {
    // An unknown encoding name gives an empty optional. Without --encoding the choice stays unset.
    choice->encoding = EncodingFromName(arguments.Option("encoding"));
    if (!choice->encoding) {
      std::cerr << "--encoding：不认识的编码「" << arguments.Option("encoding") << "」（可用 utf-8、utf-8-bom、utf-16le、utf-16be、gbk）\n";
      return 2;
    }
  }
  TWordImport import;
  import.file = arguments.positional[0];
  import.book_name = arguments.Option("book");
  import.without_examples = arguments.HasFlag("no-examples");
  TWordImportOptions options;
  options.replace_meanings = arguments.HasFlag("replace-meanings");
  options.user = arguments.Option("user");
  options.choice = choice;
  try {
    // ImportWordBook does the whole import. Any std::exception it throws ends the command with
    // exit 1.
    const TImportCounts counts = ImportWordBook(DataPaths{HomeOf(arguments)}, import, options);
    std::cout << ImportSummaryText(counts, Trim(import.book_name), static_cast<std::size_t>(-1));
    // A non-zero user_book is the number of the book added to --user.
    if (counts.user_book != 0) std::cout << "已加入用户 " << options.user << " 的书本（编号 " << counts.user_book << "）。\n";
    return 0;
  } catch (const std::exception& failure) {
    std::cerr << "导入失败：" << failure.what() << "\n";
    return 1;
  }
}

// Only import-words is registered as writing; users and books only read.
const AdminCommand users_command("users", "users [--home DIR]       列出用户", {"home"}, Users);
const AdminCommand books_command("books", "books USER [--home DIR]  列出用户的书本", {"home"}, Books);
const AdminCommand import_command("import-words", std::string(kImportUsage) + "  导入词表为新的词库书本",
                                  {"home", "book", "user", "columns", "encoding"}, ImportWords, TDataAccess::kWrites);

}  // namespace
}  // namespace zidezo::admin
