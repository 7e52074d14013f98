#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/AdoChannel.h"

namespace zidezo {

// One row of the Algorithm table as lists show it.
struct TAlgorithm {
  int id = 0;
  int user_id = 0;
  std::string content;
  std::string title;
  int algorithm_type = 0;  // 1 memory score, 0 forgetting rate
  bool deletable = false;  // rows users made (UseShare = 1)
};

inline constexpr int kSharedAlgorithmOwner = 2;
inline constexpr int kAbilityAlgorithm = 1;
inline constexpr int kSpeedAlgorithm = 0;

// The algorithm texts the logged-in user may use: his own and the shared ones (owner 2).
// The compile message of an algorithm text as a program of a type; empty when it compiles.
std::string CompileMessage(int type, const std::string& content);

inline constexpr const char* kSharedAlgorithmMessage = "共享的算法不能修改。";

class TAlgorithmStore {
 public:
  TAlgorithmStore(TAdoChannel& channel, int user_id) : channel_(channel), user_id_(user_id) {}

  // The user's own algorithms first (owner descending), then by ID. False when reading failed.
  bool ListAlgorithms(int type, std::vector<TAlgorithm>& list);
  std::string LoadAlgorithmContent(int id);  // empty when no row exists
  int AddAlgorithm(int type, const std::string& title, const std::string& content);  // the new ID, 0 on failure
  // False, changing nothing, for a shared algorithm (owner 2): those are read-only.
  bool UpdateAlgorithm(int id, const std::string& title, const std::string& content);
  bool ShareAlgorithm(int id);
  // False (and nothing deleted) for a shipped algorithm (UseShare 0) and while some book
  // configuration, of any learner, names it; own and shared ones learners made may go.
  bool DeleteAlgorithm(int id);

  // The editor's "保存", "另存" and "更改算法名称": an algorithm text is stored only when it compiles
  // as a program of its type, a title only when it is not blank; shared ones are never changed.
  // False with error (the compile message, or why) when nothing was stored.
  bool SaveAlgorithm(int id, const std::string& content, std::string& error);
  int SaveAlgorithmAs(int type, const std::string& title, const std::string& content, std::string& error);
  bool RenameAlgorithm(int id, const std::string& title, std::string& error);

 private:
  struct TStoredAlgorithm {
    int type = 0;
    std::string title;
  };
  // The algorithm the learner may change: nullopt with error when there is no such row or it is shared.
  std::optional<TStoredAlgorithm> Changeable(int id, std::string& error);

  TAdoChannel& channel_;
  int user_id_;
};

}  // namespace zidezo
