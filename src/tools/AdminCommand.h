#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zidezo::admin {

// The arguments of one zidezo-admin command, after the command's name.
struct Arguments {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;  // "--home DIR" -> options["home"] = "DIR"
  std::vector<std::string> flags;              // "--speed" -> "speed"

  bool HasFlag(const std::string& name) const;
  std::string Option(const std::string& name, const std::string& fallback = "") const;
};

using CommandFunction = std::function<int(const Arguments&)>;

// A command that writes into the data root holds the data root's lock while it runs.
enum class TDataAccess { kReads, kWrites };

// Each command file registers its commands with a static AdminCommand object.
// options_with_values lists the options that take a value (the others are flags).
struct AdminCommand {
  AdminCommand(std::string name, std::string usage, std::vector<std::string> options_with_values,
               CommandFunction function, TDataAccess access = TDataAccess::kReads);
};

struct CommandEntry {
  std::string usage;
  std::vector<std::string> options_with_values;
  CommandFunction function;
  TDataAccess access = TDataAccess::kReads;
};

std::map<std::string, CommandEntry>& Commands();

// The data root of the command: --home DIR, else $ZIDEZO_HOME, else the user's data folder.
std::string HomeOf(const Arguments& arguments);

}  // namespace zidezo::admin

namespace zidezo {
class TDataCenter;
class TDataRootLock;
}

namespace zidezo::admin {

// The installation of a command that only reads: opened read-only, a version other than 2.0
// warned of; nullptr after printing why it cannot be opened.
std::unique_ptr<TDataCenter> OpenCenterToRead(const Arguments& arguments);

// The data root's lock for a command that writes, waited for (with a message) while another copy
// of the program or another command holds it; nullptr after printing why it cannot be had. A data
// root that does not exist yet needs no lock: create says whether the command makes it.
std::unique_ptr<TDataRootLock> LockDataRoot(const Arguments& arguments, bool create);

}  // namespace zidezo::admin
