// zidezo-admin: administration of a Zidezo installation from the command line.
#include <algorithm>
#include <iostream>

#include "AdminCommand.h"
#include "data/DataRoot.h"
#include "data/DataRootLock.h"

namespace zidezo::admin {

bool Arguments::HasFlag(const std::string& name) const {
  return std::find(flags.begin(), flags.end(), name) != flags.end();
}

std::string Arguments::Option(const std::string& name, const std::string& fallback) const {
  auto found = options.find(name);
  return found == options.end() ? fallback : found->second;
}

std::map<std::string, CommandEntry>& Commands() {
  static std::map<std::string, CommandEntry> commands;
  return commands;
}

AdminCommand::AdminCommand(std::string name, std::string usage, std::vector<std::string> options_with_values,
                           CommandFunction function, TDataAccess access) {
  Commands()[std::move(name)] =
      CommandEntry{std::move(usage), std::move(options_with_values), std::move(function), access};
}

std::string HomeOf(const Arguments& arguments) { return ResolveDataRoot(arguments.Option("home")).string(); }

namespace {
// Long enough for the other commands' work (a reciting session, a receive), short enough that a
// script behind a running program gives up with a message.
constexpr auto kLockPatience = std::chrono::seconds(60);
}  // namespace

std::unique_ptr<TDataRootLock> LockDataRoot(const Arguments& arguments, bool create) {
  const std::filesystem::path root = HomeOf(arguments);
  std::error_code failure;
  if (!std::filesystem::is_directory(root, failure)) {
    if (!create) return std::make_unique<TDataRootLock>(root, "zidezo-admin");  // nothing there to protect
    std::filesystem::create_directories(root, failure);
  }
  auto lock = std::make_unique<TDataRootLock>(root, "zidezo-admin");
  std::string error;
  const auto waiting = [&] { std::cerr << "数据目录 " << root.string() << " 正被另一个程序使用，等待它结束……\n"; };
  if (!lock->Take(kLockPatience, waiting, error)) {
    std::cerr << error << "\n";
    return nullptr;
  }
  return lock;
}

namespace {

// What the commands print passes through this filter on its way to the terminal: control
// characters that come from files and databases (titles, answers, lyrics) are shown as escapes
// ("\x1B"), never obeyed by the terminal. Line ends and tabs pass; so does valid UTF-8 text, but
// not the C1 controls it can encode.
class TEscapingBuffer final : public std::streambuf {
 public:
  explicit TEscapingBuffer(std::streambuf* target) : target_(target) {}
  std::streambuf* Target() const { return target_; }

 protected:
  int_type overflow(int_type character) override {
    if (traits_type::eq_int_type(character, traits_type::eof())) return traits_type::not_eof(character);
    const auto byte = static_cast<unsigned char>(traits_type::to_char_type(character));
    if (pending_lead_) {
      pending_lead_ = false;
      // 0xC2 0x80 .. 0xC2 0x9F are the C1 controls (U+0080 .. U+009F).
      if (byte >= 0x80 && byte <= 0x9F) return Escape(byte) ? character : traits_type::eof();
      if (!Put(0xC2)) return traits_type::eof();
    }
    if (byte == 0xC2) {
      pending_lead_ = true;
      return character;
    }
    if ((byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F) return Escape(byte) ? character : traits_type::eof();
    return Put(byte) ? character : traits_type::eof();
  }
  // Runs of plain text go on in one piece; only the bytes that may need an escape go one by one.
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    std::streamsize done = 0;
    while (done < count) {
      std::streamsize run = done;
      while (!pending_lead_ && run < count && Plain(static_cast<unsigned char>(text[run]))) ++run;
      if (run > done) {
        if (target_->sputn(text + done, run - done) != run - done) return done;
        done = run;
        continue;
      }
      if (traits_type::eq_int_type(overflow(traits_type::to_int_type(text[done])), traits_type::eof())) return done;
      ++done;
    }
    return done;
  }
  int sync() override {
    if (pending_lead_) {
      pending_lead_ = false;
      Put(0xC2);
    }
    return target_->pubsync();
  }

 private:
  // A byte that passes as it is, whatever comes before or after it.
  static bool Plain(unsigned char byte) { return (byte >= 0x20 || byte == '\n' || byte == '\t') && byte != 0x7F && byte != 0xC2; }
  bool Put(unsigned char byte) { return !traits_type::eq_int_type(target_->sputc(static_cast<char>(byte)), traits_type::eof()); }
  bool Escape(unsigned char byte) {
    static const char digits[] = "0123456789ABCDEF";
    const char text[] = {'\\', 'x', digits[byte >> 4], digits[byte & 0xF]};
    return target_->sputn(text, sizeof text) == static_cast<std::streamsize>(sizeof text);
  }

  std::streambuf* target_;
  bool pending_lead_ = false;
};

void PrintUsage() {
  std::cerr << "用法: zidezo-admin <命令> [参数]\n";
  for (const auto& [name, entry] : Commands()) std::cerr << "  zidezo-admin " << entry.usage << "\n";
}

}  // namespace
}  // namespace zidezo::admin

int main(int argc, char** argv) {
  using namespace zidezo::admin;
  TEscapingBuffer out(std::cout.rdbuf());
  TEscapingBuffer err(std::cerr.rdbuf());
  std::cout.rdbuf(&out);
  std::cerr.rdbuf(&err);
  // The streams flush into the filters, and the filters into the terminal, before main ends.
  struct TRestore {
    std::streambuf* out;
    std::streambuf* err;
    ~TRestore() {
      std::cout.flush();
      std::cerr.flush();
      std::cout.rdbuf(out);
      std::cerr.rdbuf(err);
    }
  } restore{out.Target(), err.Target()};
  if (argc < 2) {
    PrintUsage();
    return 2;
  }
  // A command of two words ("algorithm check") is registered under both words.
  std::string name = argv[1];
  int first = 2;
  if (argc > 2 && Commands().count(name + " " + argv[2]) > 0) {
    name += std::string(" ") + argv[2];
    first = 3;
  }
  auto found = Commands().find(name);
  if (found == Commands().end()) {
    std::cerr << "未知的命令：" << name << "\n";
    PrintUsage();
    return 2;
  }
  Arguments arguments;
  const auto& with_values = found->second.options_with_values;
  for (int i = first; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument.rfind("--", 0) == 0 && argument.size() > 2) {
      std::string option = argument.substr(2);
      auto equals = option.find('=');
      if (equals != std::string::npos) {
        arguments.options[option.substr(0, equals)] = option.substr(equals + 1);
      } else if (std::find(with_values.begin(), with_values.end(), option) != with_values.end()) {
        if (i + 1 >= argc) {
          std::cerr << "选项 --" << option << " 缺少值\n";
          return 2;
        }
        arguments.options[option] = argv[++i];
      } else {
        arguments.flags.push_back(option);
      }
    } else {
      arguments.positional.push_back(argument);
    }
  }
  // An empty data root is a mistake (an unset variable in a script), never the default root.
  if (auto home = arguments.options.find("home"); home != arguments.options.end() && home->second.empty()) {
    std::cerr << "选项 --home 的值不能为空\n";
    return 2;
  }
  try {
    std::unique_ptr<zidezo::TDataRootLock> lock;
    if (found->second.access == TDataAccess::kWrites) {
      lock = LockDataRoot(arguments, name == "init");
      if (!lock) return 1;
    }
    return found->second.function(arguments);
  } catch (const std::exception& error) {
    std::cerr << "错误：" << error.what() << "\n";
    return 1;
  }
}
