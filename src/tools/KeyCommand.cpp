// zidezo-admin key: reads or sets one user key or book key, so that scripts can choose modes and
// settings.
#include <charconv>
#include <iostream>
#include <optional>
#include <string>

#include "AdminCommand.h"
#include "AdminLookup.h"
#include "data/AdoChannel.h"
#include "data/DataRootLock.h"
#include "data/Installation.h"
#include "learners/BookSetupModel.h"
#include "learners/DataCenter.h"
#include "learners/User.h"
#include "learners/UserBook.h"
#include "learners/Voices.h"

namespace zidezo::admin {
namespace {

constexpr const char* kUsage =
    "用法：zidezo-admin key USER [--book BOOK] KEY [VALUE] [--text TEXT] [--home DIR]\n"
    "  没有 VALUE 和 --text 时显示键的数值和文字；有 --book 时是书本的键，否则是用户的键\n";

// The whole text as an int, with no sign '+' and no spaces. Empty text gives nullopt.
std::optional<int> WholeNumber(const std::string& text) {
  int value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || failure != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int Key(const Arguments& arguments) {
  const auto& positional = arguments.positional;
  // The command takes USER KEY [VALUE] as two or three positional arguments, and no flags at all.
  if (positional.size() < 2 || positional.size() > 3 || !arguments.flags.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  const auto key = WholeNumber(positional[1]);
  if (!key || *key < 1) {
    std::cerr << "键号应为正整数：" << positional[1] << "\n" << kUsage;
    return 2;
  }
  const bool book_key = arguments.options.count("book") > 0;
  std::optional<int> value;
  if (positional.size() == 3) {
    value = WholeNumber(positional[2]);
    if (!value) {
      std::cerr << "键值应为整数：" << positional[2] << "\n" << kUsage;
      return 2;
    }
    // When KeyValueRange knows a range for the key, the value must lie inside it: with a range of
    // 0 to 3, a value of 5 gives exit 2. Keys without a range accept any int.
    if (const auto range = KeyValueRange(book_key, *key); range && (*value < range->low || *value > range->high)) {
      std::cerr << (book_key ? "书本键 " : "用户键 ") << *key << " 的值应在 " << range->low << " 到 " << range->high
                << " 之间：" << *value << "\n";
      return 2;
    }
  }
  // Either a VALUE or --text makes this a write. Only then is the data root locked and the
  // configuration probed for writing.
  const bool writes = value.has_value() || arguments.options.count("text") > 0;
  const DataPaths paths{HomeOf(arguments)};
  std::string error;
  std::unique_ptr<TDataRootLock> lock;
  if (writes && !(lock = LockDataRoot(arguments, false))) return 1;
  if (TAdoChannel probe; writes && !OpenConfigForWriting(paths, probe, error)) {
    std::cerr << error << "\n";
    return 1;
  }
  TDataCenter center(paths);
  // Without a write the data center is opened read-only.
  if (!center.Open(error, !writes)) {
    std::cerr << "无法打开安装：" << error << "\n";
    return 1;
  }
  TUser* user = FindLearner(center, positional[0]);
  if (user == nullptr) {
    std::cerr << "没有用户：" << positional[0] << "\n";
    return 1;
  }
  const std::string label = book_key ? "书本键 " : "用户键 ";
  // As the setup dialog: a key the configuration does not have is no key, and the voice is one
  // of the voices there are.
  if (writes && !book_key &&
      center.Channel()
              .QueryInteger("select count(*) from Config where USER_ID = ? and SEQUENCE = ?", {Int(user->Number()), Int(*key)})
              .value_or(0) == 0) {
    std::cerr << "用户" << user->Name() << "没有" << label << *key << "\n";
    return 2;
  }
  // The voice key must name one of the installation's voices, from 0 to Count() - 1. When there
  // are no voices it cannot be set at all.
  if (value && !book_key && *key == UserKey::kVoice) {
    const int voices = center.Voices().Count();
    if (voices == 0) {
      std::cerr << "没有可用的语音，" << label << *key << " 不能设置\n";
      return 2;
    }
    if (*value < 0 || *value >= voices) {
      std::cerr << label << *key << " 的值应在 0 到 " << voices - 1 << " 之间：" << *value << "\n";
      return 2;
    }
  }
  bool stored = true;
  int number = 0;
  std::string text;
  if (book_key) {
    TUserBook* book = FindBook(*user, arguments.Option("book"));
    if (book == nullptr) {
      std::cerr << "用户" << user->Name() << "没有书本：" << arguments.Option("book") << "\n";
      return 1;
    }
    TUserBookConfig& config = book->Config();
    // The book's configuration is loaded first, so that Has can refuse a write to a key the book
    // does not have.
    if (!config.Load(user->Number(), book->Number())) {
      std::cerr << "无法读取书本的设置：" << center.Channel().LastError() << "\n";
      return 1;
    }
    if (writes && !config.Has(*key)) {
      std::cerr << "书本" << book->Name() << "没有" << label << *key << "\n";
      return 2;
    }
    // The text is set only when the value, if any, was stored. A failed value skips the text and
    // is reported below.
    if (value) stored = config.SetKey(user->Number(), book->Number(), *value, *key);
    if (stored && arguments.options.count("text")) {
      stored = config.SetKeyText(user->Number(), book->Number(), *key, arguments.Option("text"));
    }
    // Number and text are read back after the writes, so the printed line shows what the
    // configuration now holds.
    number = config.Key(*key);
    text = config.Text(*key);
  } else {
    TUserConfig& config = user->Config();
    if (!config.Load(user->Number())) {
      std::cerr << "无法读取用户的设置：" << center.Channel().LastError() << "\n";
      return 1;
    }
    if (value) stored = config.SetKey(*key, *value);
    if (stored && arguments.options.count("text")) stored = config.SetKeyText(*key, arguments.Option("text"));
    number = config.Key(*key);
    // A user key without text prints an empty text field.
    text = config.KeyText(*key).value_or("");
  }
  if (!stored) {
    std::cerr << label << *key << " 没有保存：" << center.Channel().LastError() << "\n";
    return 1;
  }
  std::cout << label << *key << "\t" << number << "\t" << text << "\n";
  return 0;
}

// key is registered without TDataAccess::kWrites; it takes the data-root lock itself when it
// writes.
const AdminCommand key_command("key",
                               "key USER [--book BOOK] KEY [VALUE] [--text TEXT] [--home DIR]  显示或设置用户键、书本键",
                               {"home", "book", "text"}, Key);

}  // namespace
}  // namespace zidezo::admin
