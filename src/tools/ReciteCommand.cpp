// zidezo-admin recite: a reciting session without a screen, driven by key names.
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AdminCommand.h"
#include "AdminLookup.h"
#include "base/Clock.h"
#include "data/AdoChannel.h"
#include "data/DiskFull.h"
#include "data/Installation.h"
#include "learners/DataCenter.h"
#include "learners/UserBook.h"
#include "reciting/engine/HeadlessDevices.h"
#include "reciting/engine/KeyNames.h"
#include "reciting/engine/QueueWorld.h"
#include "reciting/engine/ScreenDump.h"
#include "reciting/ReviewSchedule.h"

namespace zidezo::admin {
namespace {

constexpr const char* kUsage =
    "用法：zidezo-admin recite USER BOOK [--home DIR] [--at DAYNUMBER] [--keys \"KEYS\"] [--dump]\n"
    "  KEYS：以空格分隔的按键名，如 \"1 Down 2 K\"、\"Space\"、\"Enter\"、\"Ctrl+S\"、\"Down*3\"；\n"
    "        \"Text:apple\" 在拼写框里输入 apple（\"_\" 代表空格）\n";

// The devices of the program, without a screen: cells of fixed width, timers fired by nobody,
// every question answered OK.
struct THeadlessDevices {
  TFixedWidthMetrics metrics;
  TManualTimers timers;
  TScriptedDialogs dialogs;
  THeadlessHost host;
};

int Recite(const Arguments& arguments) {
  if (arguments.positional.size() != 2) {
    std::cerr << kUsage;
    return 2;
  }
  for (const std::string& flag : arguments.flags) {
    if (flag != "dump") {
      std::cerr << "未知的选项：--" << flag << "\n" << kUsage;
      return 2;
    }
  }
  std::optional<double> at;
  if (!ReadAtOption(arguments, kUsage, at)) return 2;
  // Every key name is checked before anything is opened, so a typing error sends nothing.
  std::string error;
  const auto keys = ParseKeyScript(arguments.Option("keys"), error);
  if (!keys) {
    std::cerr << error << "\n" << kUsage;
    return 2;
  }

  const DataPaths paths{HomeOf(arguments)};
  // Answers are written: a database of another version is refused before anything is opened.
  if (TAdoChannel probe; !OpenConfigForWriting(paths, probe, error)) {
    std::cerr << error << "\n";
    return 1;
  }
  TDataCenter center(paths);
  if (!center.Open(error)) {
    std::cerr << "无法打开安装：" << error << "\n";
    return 1;
  }
  TUserBook* book = FindLearnerBook(center, arguments.positional[0], arguments.positional[1]);
  if (book == nullptr) return 1;
  TUser* user = &book->User();
  if (at) SetProgramClock(std::make_shared<ManualClock>(*at));
  // An administrator recites for the learner: no password, and the login list keeps its choice.
  if (!center.SelectUser(user) || !user->LoggedIn()) {
    // A full disk refuses the log-in's own writes already: say so, as an answer would.
    const std::string& cause = center.Channel().LastError();
    std::cerr << "用户" << user->Name() << "不能登录："
              << (NamesFullDisk(cause) ? kDiskFullAnswerMessage : "无法读取他的设置") << "\n";
    return 1;
  }

  THeadlessDevices devices;
  TScreenModel screen;
  std::size_t messages_shown = 0;
  int learned_before = 0;
  {
    TQueueWorld world(center, *user, screen,
                      TEngineServices{&devices.metrics, &devices.timers, &devices.dialogs, &devices.host,
                                      center.Paths().root});
    if (!world.OpenBook(*book)) {
      for (const std::string& message : devices.dialogs.messages) std::cerr << message << "\n";
      std::cerr << "书本" << book->Number() << "「" << book->Name() << "」不能打开\n";
      return 1;
    }
    learned_before = book->LearnedToday();
    for (const TKeyPress& press : *keys) {
      if (!press.Typing()) {
        world.KeyDown(press.key, press.modifier);
      } else if (!world.TypeText(press.text)) {
        std::cerr << "没有可以输入文字的地方：" << NameOfKey(press) << "\n";
        return 2;
      }
    }
    if (arguments.HasFlag("dump")) {
      std::cout << DumpScreen(screen, devices.dialogs.messages);
      messages_shown = devices.dialogs.messages.size();
    }
    // Leaving the world records the states given and not yet recorded, as closing the program does.
  }
  for (std::size_t i = messages_shown; i < devices.dialogs.messages.size(); ++i) {
    std::cerr << devices.dialogs.messages[i] << "\n";
  }
  std::cout << "书本" << book->Number() << "「" << book->Name() << "」：发送 " << keys->size() << " 个按键，记录 "
            << book->LearnedToday() - learned_before << " 个答案\n";
  if (FailedAnswers() > 0) {
    // The messages above say why; a script must not take a lost answer for a stored one.
    std::cerr << FailedAnswers() << " 个答案没有保存\n";
    return 1;
  }
  return 0;
}

const AdminCommand recite_command(
    "recite", "recite USER BOOK [--home DIR] [--at DAYNUMBER] [--keys \"KEYS\"] [--dump]  无界面背记：发送按键，显示屏幕",
    {"home", "at", "keys"}, Recite, TDataAccess::kWrites);

}  // namespace
}  // namespace zidezo::admin
