#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace zidezo {
class TAdoChannel;
}

namespace zidezo::exercises {

class TQuestion;

// The conditions of the question list ("设置过滤条件").
struct TQuestionFilter {
  std::array<bool, 6> grades{true, true, true, true, true, true};  // 未定 .. 很难
  bool accuracy_or = false;                                         // join with the grades: false "并且", true "或者"
  int accuracy_low = 0, accuracy_high = 100;                        // percent
  bool count_limit = false;
  int count_low = 0, count_high = 1000;
  bool date_limit = false;
  int first_day = 40544, last_day = 40544;  // the last day is included
  std::array<bool, 15> types{true, true, true, true, true, true, true, true, true, true, true, true, true, true, true};
};

// Which rows the list shows: all, top-level rows ("大题") or answerable questions ("小题").
enum class TListScope { All, TopLevel, Answerable };

struct TListRequest {
  std::string subject = "0000";
  bool include_below = false;
  TListScope scope = TListScope::All;
  TQuestionFilter filter;
};

// The question list of a learner: questions he has a history of (filtered by it) joined with
// those he has not (graded "未定", never answered), sorted by subject then paper order.
// Bound values only; the no-history half excludes by "not exists", so any size is complete.
bool ListQuestions(TAdoChannel& bank, int learner, const TListRequest& request, const std::vector<std::string>& type_order,
                   std::vector<std::unique_ptr<TQuestion>>& questions, std::string& error);

}  // namespace zidezo::exercises
