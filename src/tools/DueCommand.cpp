// zidezo-admin due: a learner's workload in one book, mode by mode.
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "AdminCommand.h"
#include "AdminLookup.h"
#include "base/Clock.h"
#include "data/AdoChannel.h"
#include "learners/DataCenter.h"
#include "learners/UserBook.h"
#include "reciting/ReviewSchedule.h"

namespace zidezo::admin {
namespace {

constexpr const char* kUsage = "用法：zidezo-admin due USER BOOK [--home DIR] [--at DAYNUMBER]\n";

int Due(const Arguments& arguments) {
  if (arguments.positional.size() != 2) {
    std::cerr << kUsage;
    return 2;
  }
  std::optional<double> at;
  // A bad --at makes ReadAtOption return false, which ends with exit 2. Without --at the optional
  // stays empty and the program clock is left as it is.
  if (!ReadAtOption(arguments, kUsage, at)) return 2;
  auto opened = OpenCenterToRead(arguments);
  if (!opened) return 1;
  TDataCenter& center = *opened;
  std::string error;
  TUserBook* book = FindLearnerBook(center, arguments.positional[0], arguments.positional[1]);
  if (book == nullptr) return 1;
  TUser* user = &book->User();
  // Counting reads the book as it is: no activation, so nothing is written.
  if (at) SetProgramClock(std::make_shared<ManualClock>(*at));
  // The total counts every Zidezo row of this user and book, whatever the mode. An empty optional
  // means the query failed.
  const auto total = center.Channel().QueryInteger("select count(*) from Zidezo where User_ID = ? and BOOK_ID = ?",
                                                   {Int(user->Number()), Int(book->Number())});
  if (!total) {
    std::cerr << "无法读取书本的条目：" << center.Channel().LastError() << "\n";
    return 1;
  }
  std::cout << "书本 " << book->Number() << "「" << book->Name() << "」：" << *total << " 个条目\n";
  // Each of the kBookModeCount modes is counted under the clock set above. The first count that
  // fails prints its error and ends with exit 1, after the lines already printed.
  for (int mode = 0; mode < kBookModeCount; ++mode) {
    const auto count = CountSelection(*book, mode, &error);
    if (!count) {
      std::cerr << error << "\n";
      return 1;
    }
    std::cout << BookModeName(mode) << " " << *count << "\n";
  }
  return 0;
}

const AdminCommand due_command("due", "due USER BOOK [--home DIR] [--at DAYNUMBER]  各取词方式下书本要背的条目数",
                               {"home", "at"}, Due);

}  // namespace
}  // namespace zidezo::admin
