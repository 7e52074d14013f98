// zidezo-admin server: a class's PostgreSQL server (init, push, pull, use, roles).
#include <iostream>
#include <memory>

#include "AdminCommand.h"
#include "ExerciseContext.h"
#include "base/Text.h"
#include "data/DataRootLock.h"
#include "data/Ini.h"
#include "data/ServerSettings.h"
#include "learners/ClassServer.h"
#include "learners/MailPassword.h"

namespace zidezo::admin {
namespace {

// Printed whenever the words match none of the branches below. Each action checks its exact word
// count, so a missing or extra word ends with this text and exit code 2, not with a partial run.
constexpr const char* kUsage =
    "用法：\n"
    "  zidezo-admin server init URL                       在服务器上建立全班的数据库\n"
    "  zidezo-admin server push URL --home DIR            把安装中的学员上传到服务器\n"
    "  zidezo-admin server pull URL --home DIR            把服务器上的学员下载到安装中\n"
    "  zidezo-admin server use URL --home DIR             让安装使用服务器（密码从标准输入读一行）\n"
    "  zidezo-admin server add-learner URL ROLE USER      为学员建立登录角色（密码从标准输入读一行）\n"
    "  zidezo-admin server add-teacher URL ROLE           为教师建立登录角色（密码从标准输入读一行）\n"
    "  zidezo-admin server remove URL ROLE                删除登录角色\n"
    "URL 形如 postgresql://管理员@主机:端口/数据库；管理员的密码可写在 URL 中或放在 PGPASSWORD 里。\n";

// Reads one line from standard input. Trailing carriage returns and line feeds are stripped, so a
// password piped from a file with CRLF ends is the same as one typed. At end of input the result
// is the empty string.
std::string ReadPasswordLine() {
  std::string line;
  std::getline(std::cin, line);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return line;
}

// Fits the progress callback of the server calls: only the caption is printed, one per line, and
// the fraction is dropped.
void PrintProgress(const std::string& caption, double) { std::cout << caption << "\n"; }

// Exit code 1 marks a failed operation; code 2 stays reserved for wrong arguments and usage.
int Fail(const std::string& what, const std::string& error) {
  std::cerr << what << "：" << error << "\n";
  return 1;
}

int Server(const Arguments& arguments) {
  const auto& words = arguments.positional;
  if (words.size() < 2) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string& action = words[0];
  const std::string& url = words[1];
  std::string error;
  if (action == "init" && words.size() == 2) {
    if (!InitialiseServer(url, "", error, PrintProgress)) return Fail("服务器没有建立", error);
    std::cout << "服务器已就绪。\n";
    return 0;
  }
  // push, pull and use need an explicit --home. Without it they fall through to the usage text.
  if ((action == "push" || action == "pull" || action == "use") && words.size() == 2 && !arguments.Option("home").empty()) {
    const DataPaths paths{HomeOf(arguments)};
    if (action == "push") {
      int learners = 0;
      if (!PushInstallation(paths, url, "", error, learners, PrintProgress)) return Fail("没有上传", error);
      std::cout << "已上传 " << learners << " 位学员。\n";
      return 0;
    }
    // The lock is taken only after push has returned, so push runs without it; pull and use run
    // under it. The command is registered without kWrites, so main takes no lock of its own. With
    // create false, a missing data directory gives a lock that was never taken, and no directory
    // is made.
    auto lock = LockDataRoot(arguments, false);
    if (!lock) return 1;
    if (action == "pull") {
      int learners = 0;
      if (!PullInstallation(paths, url, "", error, learners, PrintProgress)) return Fail("没有下载", error);
      std::cout << "已下载 " << learners << " 位学员。\n";
      return 0;
    }
    // The password is stored before the URL is written. If storing fails, the settings file keeps
    // its old server section.
    const std::string password = ReadPasswordLine();
    if (!StoreServerPassword(paths, password, error)) return Fail("没有保存服务器密码", error);
    TIni settings(paths.SettingsFile().string());
    settings.Section = kServerSection;
    if (!settings.WriteString(kServerUrlKey, url)) return Fail("无法写入设置文件", paths.SettingsFile().string());
    std::cout << "安装今后使用服务器：" << url << "\n";
    return 0;
  }
  if (action == "add-learner" && words.size() == 4) {
    // The user number must parse; it is narrowed to int for the role.
    const auto user = ParseNumber(words[3]);
    if (!user) return Fail("用户编号不是数字", words[3]);
    if (!AddServerRole(url, "", words[2], ReadPasswordLine(), static_cast<int>(*user), TServerRoleKind::Learner, error)) {
      return Fail("没有建立角色", error);
    }
    std::cout << "已建立学员角色 " << words[2] << "（用户 " << *user << "）。\n";
    return 0;
  }
  if (action == "add-teacher" && words.size() == 3) {
    // A teacher role carries user number 0.
    if (!AddServerRole(url, "", words[2], ReadPasswordLine(), 0, TServerRoleKind::Teacher, error)) {
      return Fail("没有建立角色", error);
    }
    std::cout << "已建立教师角色 " << words[2] << "。\n";
    return 0;
  }
  if (action == "remove" && words.size() == 3) {
    if (!RemoveServerRole(url, "", words[2], error)) return Fail("没有删除角色", error);
    std::cout << "已删除角色 " << words[2] << "。\n";
    return 0;
  }
  std::cerr << kUsage;
  return 2;
}

const AdminCommand server_command("server", "server init|push|pull|use|add-learner|add-teacher|remove URL ...  班级服务器",
                                  {"home"}, Server);

}  // namespace
}  // namespace zidezo::admin
