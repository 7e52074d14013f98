/*
 * Reads and writes the Algorithm table through the channel and guards the editor's changes.
 * SaveAlgorithm, SaveAlgorithmAs and RenameAlgorithm check a title is not blank or that the row is
 * changeable (it exists and is not owned by kSharedAlgorithmOwner). Texts must also pass
 * CompileMessage before any SQL runs; when the write itself fails, the channel's last error is
 * reported. AddAlgorithm and DeleteAlgorithm do their read and write inside one transaction, so
 * the new ID and the in-use check are taken together with the change.
 */
#include "script/AlgorithmStore.h"

#include "base/Text.h"
#include "script/AbilityProgram.h"
#include "script/ScriptError.h"

namespace zidezo {

bool TAlgorithmStore::ListAlgorithms(int type, std::vector<TAlgorithm>& list) {
  list.clear();
  auto rows = channel_.Query(
      "select * from Algorithm where (User_ID = ? or User_ID = ?) and AlgorithmType = ? order by User_ID Desc, ID",
      {Int(user_id_), Int(kSharedAlgorithmOwner), Int(type)});
  // On a failed query the list stays empty, since it was cleared first.
  if (!rows) return false;
  for (; !rows->Eof(); rows->Next()) {
    list.push_back({rows->AsInt("ID"), rows->AsInt("User_ID"), rows->AsText("Content"), rows->AsText("Title"),
                    rows->AsInt("AlgorithmType"), rows->AsInt("UseShare") == 1});
  }
  return true;
}

std::string TAlgorithmStore::LoadAlgorithmContent(int id) {
  return channel_.QueryText("select Content from Algorithm where ID = ?", {Int(id)}).value_or("");
}

int TAlgorithmStore::AddAlgorithm(int type, const std::string& title, const std::string& content) {
  int id = 0;
  const bool added = channel_.InTransaction([&] {
    // The new ID is one past the largest: with 17 as maximum the row gets 18; when the query gives
    // no value the first ID is 1.
    id = static_cast<int>(channel_.QueryInteger("select Max(ID) as MaxID from Algorithm").value_or(0)) + 1;
    return channel_.RunSql(
        "insert into Algorithm(ID, User_ID, AlgorithmType, Title, Content, UseShare) values(?, ?, ?, ?, ?, 1)",
        {Int(id), Int(user_id_), Int(type), Text(title), Text(content)});
  });
  // Zero whenever the transaction reports failure, even though id may already hold a computed
  // value.
  return added ? id : 0;
}

bool TAlgorithmStore::UpdateAlgorithm(int id, const std::string& title, const std::string& content) {
  // The owner filter and Changes() make a missing or shared row report false with nothing written.
  return channel_.ExecSql("update Algorithm set Title = ?, Content = ? where ID = ? and User_ID <> ?",
                          {Text(title), Text(content), Int(id), Int(kSharedAlgorithmOwner)}) &&
         channel_.Changes() > 0;
}

bool TAlgorithmStore::ShareAlgorithm(int id) {
  // Moves the row to the shared owner, after which UpdateAlgorithm and Changeable refuse it.
  return channel_.ExecSql("update Algorithm set User_ID = ? where ID = ?", {Int(kSharedAlgorithmOwner), Int(id)});
}

bool TAlgorithmStore::DeleteAlgorithm(int id) {
  bool deleted = false;
  channel_.InTransaction([&] {
    const auto users = channel_.QueryInteger(
        "select Count(*) from Userbookconfig where NUMBEREX = ? and (SEQUENCE = 8 or SEQUENCE = 42)", {Int(id)});
    // Returning false from the transaction body ends it without the delete.
    if (!users || *users > 0) return false;  // in use, or the check itself failed
    // Rows users made, their own or shared; the shipped algorithms stay.
    deleted = channel_.RunSql("delete from Algorithm where ID = ? and UseShare = 1", {Int(id)}) &&
              channel_.Changes() > 0;
    return deleted;
  });
  return deleted;
}

std::string CompileMessage(int type, const std::string& content) {
  // Compiles a throwaway program; only ScriptError is turned into a message, and any other
  // exception reaches the caller. Any type other than kSpeedAlgorithm compiles as an ability
  // program.
  try {
    if (type == kSpeedAlgorithm) {
      TSpeedProgram(content).Compile();
    } else {
      TAbilityProgram(content).Compile();
    }
  } catch (const ScriptError& error) {
    return error.what();
  }
  return {};
}

std::optional<TAlgorithmStore::TStoredAlgorithm> TAlgorithmStore::Changeable(int id, std::string& error) {
  const auto row = channel_.Query("select User_ID, AlgorithmType, Title from Algorithm where ID = ?", {Int(id)});
  // Both a failed query and an empty result give the not-found message.
  if (!row || row->IsEmpty()) {
    error = "找不到算法 " + std::to_string(id) + "。";
    return std::nullopt;
  }
  if (row->AsInt("User_ID") == kSharedAlgorithmOwner) {
    error = kSharedAlgorithmMessage;
    return std::nullopt;
  }
  return TStoredAlgorithm{row->AsInt("AlgorithmType"), row->AsText("Title")};
}

bool TAlgorithmStore::SaveAlgorithm(int id, const std::string& content, std::string& error) {
  const auto stored = Changeable(id, error);
  if (!stored) return false;
  // The type comes from the stored row, so a text is checked against the algorithm's own type
  // rather than one the caller names.
  error = CompileMessage(stored->type, content);
  if (!error.empty()) return false;
  // The stored title is written back unchanged; only the content changes here.
  if (!UpdateAlgorithm(id, stored->title, content)) {
    error = channel_.LastError();
    return false;
  }
  return true;
}

int TAlgorithmStore::SaveAlgorithmAs(int type, const std::string& title, const std::string& content,
                                     std::string& error) {
  // A title of spaces only is refused before any compile or database work.
  if (Trim(title).empty()) {
    error = "算法名称不能为空。";
    return 0;
  }
  error = CompileMessage(type, content);
  if (!error.empty()) return 0;
  const int id = AddAlgorithm(type, title, content);
  // Zero from AddAlgorithm means the insert transaction failed, so the channel's error explains
  // it.
  if (id == 0) error = channel_.LastError();
  return id;
}

bool TAlgorithmStore::RenameAlgorithm(int id, const std::string& title, std::string& error) {
  if (Trim(title).empty()) {
    error = "算法名称不能为空。";
    return false;
  }
  if (!Changeable(id, error)) return false;
  // The update has no owner filter; the Changeable check just above is what keeps shared rows out.
  if (!channel_.ExecSql("update Algorithm set Title = ? where ID = ?", {Text(title), Int(id)})) {
    error = channel_.LastError();
    return false;
  }
  return true;
}

}  // namespace zidezo
