// zidezo-admin init and check.
#include <iostream>

#include "AdminCommand.h"
#include "data/Installation.h"
#include "learners/NewInstallation.h"

namespace zidezo::admin {
namespace {

int Init(const Arguments& arguments) {
  const DataPaths paths{HomeOf(arguments)};
  // An existing installation is left untouched, and the command still exits 0.
  if (IsInstalled(paths)) {
    std::cout << "安装已存在，未作任何改动：" << paths.root.string() << "\n";
    return 0;
  }
  std::string error;
  // The progress callback prints each caption and ignores the fraction.
  auto progress = [](const std::string& caption, double) { std::cout << caption << "\n"; };
  if (!EnsureInstallation(paths, error, progress)) {
    std::cerr << "安装失败：" << error << "\n";
    return 1;
  }
  // What was loaded is checked, not assumed: incomplete reference data is no new installation.
  const InstallationReport report = CheckInstallationContent(paths);
  if (!report.Healthy()) {
    for (const std::string& problem : report.problems) std::cerr << "问题：" << problem << "\n";
    std::cerr << "安装不完整：" << paths.root.string() << "\n";
    return 1;
  }
  std::cout << "已创建新的安装：" << paths.root.string() << "\n";
  return 0;
}

int Check(const Arguments& arguments) {
  const DataPaths paths{HomeOf(arguments)};
  // Report lines and problems both go to standard output. The exit code is 0 only when the report
  // is healthy.
  const InstallationReport report = CheckInstallationContent(paths);
  for (const std::string& line : report.lines) std::cout << line << "\n";
  for (const std::string& problem : report.problems) std::cout << "问题：" << problem << "\n";
  std::cout << (report.Healthy() ? "安装完好。" : "安装有问题。") << "\n";
  return report.Healthy() ? 0 : 1;
}

// init is registered as writing; check only reads.
const AdminCommand init_command("init", "init [--home DIR]        创建新的安装", {"home"}, Init, TDataAccess::kWrites);
const AdminCommand check_command("check", "check [--home DIR]       检查安装是否完好", {"home"}, Check);

}  // namespace
}  // namespace zidezo::admin
