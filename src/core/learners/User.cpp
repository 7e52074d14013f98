/*
 * Holds a learner's USERS row in memory and writes it back: FillFromRow loads the row with its
 * UserMail settings and question order, and Save checks, hashes and stores the dialog's fields.
 * Login runs through LoggedIn, which loads the configuration, applies voices and on a new day
 * resets the study counters through StartNewDay. Study seconds, question order, pictures and
 * screen layouts each have their own reads and writes through the shared channel_. The mail
 * password is read lazily by Fields(), and tips and word information are cached per layer and per
 * user number.
 */
#include "learners/User.h"

#include <algorithm>

#include "base/Clock.h"
#include "base/Text.h"
#include "crypto/PasswordHash.h"
#include "data/AdoChannel.h"
#include "learners/DataCenter.h"
#include "learners/MailPassword.h"
#include "learners/UserBook.h"

namespace zidezo {

// Built once on the first call and shared afterwards; FillFromRow uses this list to complete a
// stored question order, so its order is the default order of question types.
const std::vector<std::string>& QuestionTypeTitles() {
  static const std::vector<std::string> titles = {
      "听力单选题", "材料听力题", "单项选择题", "阅读理解",   "完型填空",   "材料听写题", "材料翻译题", "填空问答题",
      "单个翻译题", "信息匹配题", "材料问答题", "材料改错题", "材料综合题", "材料排序题", "多项选择题"};
  return titles;
}

// The name check runs first, so a blank name wins even when the passwords also differ; the
// passwords are compared after trimming and without regard to case, so two empty passwords are
// accepted.
std::string ValidateUserInput(const std::string& name, const std::string& password, const std::string& confirmation) {
  if (Trim(name).empty()) return "用户名不能为空！ ";
  if (!EqualsNoCase(Trim(password), Trim(confirmation))) return "密码输入不一致！";
  return "";
}

// config_ reads and writes through the same channel as the user; number_ stays 0 and new_ true
// until FillFromRow or Save.
TUser::TUser(TAdoChannel& channel, TDataCenter& center) : channel_(channel), center_(center), config_(channel) {}

TUser::~TUser() = default;

// The cached object is rebuilt when it belongs to another user number, for instance after
// FillFromRow loaded a different row; a reference from an earlier call is invalid once that
// happens.
TWordInformation& TUser::WordInformation() {
  if (!word_information_ || word_information_->User() != number_) {
    word_information_ = std::make_unique<TWordInformation>(channel_, number_);
  }
  return *word_information_;
}

bool TUser::CheckPassword(std::string_view typed) const { return VerifyPassword(std::string(typed), password_hash_); }

void TUser::SetPictures(std::string desktop, std::string book, std::string music) {
  desktop_picture_ = std::move(desktop);
  book_picture_ = std::move(book);
  music_file_ = std::move(music);
}

bool TUser::SavePictures() {
  return channel_.ExecSql("update USERS set DeskTopPicture = ?, BookPicture = ?, MusicFile = ? where User_ID = ?",
                          {Text(desktop_picture_), Text(book_picture_), Text(music_file_), Int(number_)});
}

std::filesystem::path TUser::DesktopFolder() const { return center_.Paths().UserFolder(number_) / "DeskTop"; }
std::filesystem::path TUser::BookFolder() const { return center_.Paths().UserFolder(number_) / "Book"; }
std::filesystem::path TUser::MusicFolder() const { return center_.Paths().UserFolder(number_) / "Music"; }

// Lazy and const through mutable members: the first call for a stored user fetches the mail
// password, and later calls return the cached copy; a new user has nothing stored, so nothing is
// read.
const TUserFields& TUser::Fields() const {
  if (!mail_password_read_ && !new_) {
    fields_.email_password = LoadMailPassword(center_.Paths(), number_);
    mail_password_read_ = true;
  }
  return fields_;
}

// Only fields read from a row are set; the mail password read elsewhere is skipped when the old
// LoginPassword column still holds one.
void TUser::FillFromRow(const TResultSet& row) {
  new_ = false;
  number_ = row.AsInt("User_ID");
  fields_.name = row.AsText("USER_NAME");
  password_hash_ = row.AsText("USER_PASSWORD");
  fields_.password.clear();
  fields_.change_password = false;  // only the hash is known: a copy of these fields keeps it
  fields_.may_edit_dictionary = row.AsInt("Update_Dictionary") == 1;
  fields_.administrator = row.AsInt("User_Type") == 1;
  desktop_picture_ = row.AsText("DeskTopPicture");
  book_picture_ = row.AsText("BookPicture");
  music_file_ = row.AsText("MusicFile");
  fields_.real_name = row.AsText("User_RealName");
  fields_.learner_number = row.AsText("User_Number");
  active_sequence_ = row.AsInt("Active_Sequence");
  fields_.smtp_host = row.AsText("SmtpHost");
  fields_.pop3_host = row.AsText("Pop3Host");
  // A database of older versions kept the password in USERS; it moves out on the next store.
  fields_.email_password = row.AsText("LoginPassword");
  // Marking it as read when the old column had a value keeps Fields() from overwriting it with the
  // separate store before the next Save moves it there.
  mail_password_read_ = !fields_.email_password.empty();
  // A user without a UserMail row gets port 0 and the default security of each protocol, the same
  // values TUserFields starts with.
  if (auto mail = channel_.Query("select SmtpPort, SmtpSecurity, Pop3Port, Pop3Security, CaFile from UserMail where User_ID = ?",
                                 {Int(number_)});
      mail && !mail->Eof()) {
    fields_.smtp_port = mail->AsInt("SmtpPort");
    fields_.smtp_security = MailSecurityOf(mail->AsInt("SmtpSecurity"), TMailSecurity::StartTls);
    fields_.pop3_port = mail->AsInt("Pop3Port");
    fields_.pop3_security = MailSecurityOf(mail->AsInt("Pop3Security"), TMailSecurity::Implicit);
    fields_.mail_ca_file = mail->AsText("CaFile");
  } else {
    fields_.mail_ca_file.clear();
    fields_.smtp_port = fields_.pop3_port = 0;
    fields_.smtp_security = TMailSecurity::StartTls;
    fields_.pop3_security = TMailSecurity::Implicit;
  }
  fields_.email_address = row.AsText("EMailAddress");
  fields_.teacher_emails = row.AsText("TeacherEMailAddress");
  // The stored titles come first, trimmed and with blanks dropped, and every standard title not
  // among them is appended in QuestionTypeTitles order; a stored order of two titles gives those
  // two followed by the other 13.
  question_order_.clear();
  for (const std::string& title : Split(row.AsText("QuestionOrder"), ',')) {
    if (!Trim(title).empty()) question_order_.push_back(Trim(title));
  }
  for (const std::string& title : QuestionTypeTitles()) {
    if (std::find(question_order_.begin(), question_order_.end(), title) == question_order_.end()) {
      question_order_.push_back(title);
    }
  }
}

// Works on a trimmed copy and changes the object only after every store succeeded, so a failure
// leaves the user as it was.
bool TUser::Save(const TUserFields& input, std::string* error) {
  TUserFields fields = input;
  for (std::string* text : {&fields.name, &fields.real_name, &fields.learner_number, &fields.smtp_host, &fields.pop3_host,
                            &fields.email_address, &fields.email_password, &fields.teacher_emails}) {
    *text = Trim(*text);
  }
  // The user's own number is excluded, so keeping one's own name is not a duplicate.
  if (channel_.QueryInteger("select User_ID from USERS where USER_NAME = ? and User_ID <> ?", {Text(fields.name), Int(number_)})) {
    if (error != nullptr) *error = kDuplicateUserNameMessage;
    return false;
  }
  // A stored user who leaves change_password false keeps his old hash, and password is then
  // ignored.
  const std::string hash = (new_ || fields.change_password) ? HashPassword(fields.password) : password_hash_;
  const auto at = fields.email_address.find('@');
  const std::string login_name = at == std::string::npos ? "" : fields.email_address.substr(0, at);
  const SqlParams values{Text(fields.name),        Text(hash),
                         Text(fields.real_name),   Text(fields.learner_number),
                         Int(fields.may_edit_dictionary ? 1 : 0), Int(fields.administrator ? 1 : 0),
                         Text(fields.smtp_host),   Text(fields.pop3_host),
                         Text(login_name),         Text(""),
                         Text(fields.email_address), Text(fields.teacher_emails),
                         Int(number_)};
  // The mail password goes to the keyring or the user's own file first, so that clearing the old
  // LoginPassword column below never loses it.
  std::string stored_error;
  // Stored before the database statements; if this fails nothing in USERS or UserMail changes.
  if (!StoreMailPassword(center_.Paths(), number_, fields.email_password, stored_error)) {
    if (error != nullptr) *error = stored_error;
    return false;
  }
  std::vector<SqlStatement> statements;
  if (new_) {
    statements.push_back(
        {"insert into USERS (USER_NAME, USER_PASSWORD, User_RealName, User_Number, Update_Dictionary, User_Type, SmtpHost, "
         "Pop3Host, LoginName, LoginPassword, EMailAddress, TeacherEMailAddress, User_ID, BookMaxID, Active_Sequence, "
         "UserMaxID, QuestionOrder, DeskTopPicture, BookPicture, MusicFile) "
         "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, '', '', '', '')",
         values});
  } else {
    statements.push_back(
        {"update USERS set USER_NAME = ?, USER_PASSWORD = ?, User_RealName = ?, User_Number = ?, Update_Dictionary = ?, "
         "User_Type = ?, SmtpHost = ?, Pop3Host = ?, LoginName = ?, LoginPassword = ?, EMailAddress = ?, "
         "TeacherEMailAddress = ? where User_ID = ?",
         values});
  }
  // UserMail is replaced rather than updated, so a user without a row gets one; negative ports are
  // stored as 0.
  statements.push_back({"delete from UserMail where User_ID = ?", {Int(number_)}});
  statements.push_back(
      {"insert into UserMail (User_ID, SmtpPort, SmtpSecurity, Pop3Port, Pop3Security, CaFile) values (?, ?, ?, ?, ?, ?)",
       {Int(number_), Int(std::max(0, fields.smtp_port)), Int(static_cast<int>(fields.smtp_security)),
        Int(std::max(0, fields.pop3_port)), Int(static_cast<int>(fields.pop3_security)), Text(fields.mail_ca_file)}});
  // The USERS write and both UserMail statements go to the channel as one list.
  if (!channel_.ExecSqlList(statements)) {
    if (error != nullptr) *error = channel_.LastError();
    return false;
  }
  // Only the hash stays in memory; the cleared flag keeps a later Save of a copy of Fields() from
  // hashing an empty password.
  fields.password.clear();
  fields.change_password = false;
  fields_ = fields;
  mail_password_read_ = true;
  password_hash_ = hash;
  new_ = false;
  return true;
}

// Voice settings are applied on every call, but the day check runs only until the first success;
// when it fails logged_in_ stays false and the next call tries again.
bool TUser::LoggedIn() {
  if (!config_.Load(number_)) return false;
  center_.ApplyVoiceSettings(config_);
  if (!logged_in_ && !StartNewDay()) return false;
  logged_in_ = true;
  return true;
}

// Returns at once when the last study day is already today, so repeated logins on one day reset
// nothing.
bool TUser::StartNewDay() {
  const int today = DayOf(Now());
  if (config_.Key(UserKey::kLastStudyDay) == today) return true;
  return channel_.InTransaction([&] {
    // Every second key from kFirstStudyTime to kLastStudyTime is zeroed: with a first key of 10
    // and a last of 16, keys 10, 12, 14 and 16.
    for (int key = UserKey::kFirstStudyTime; key <= UserKey::kLastStudyTime; key += 2) {
      if (!config_.SetKey(key, 0)) return false;
    }
    return config_.SetKey(UserKey::kLastStudyDay, today);
  });
}

bool TUser::SaveQuestionOrder(const std::vector<std::string>& order) {
  // The list is stored comma-joined; an empty list stores "". Memory changes only after the
  // database accepted it.
  if (!channel_.ExecSql("update USERS set QuestionOrder = ? where User_ID = ?", {Text(Join(order, ",")), Int(number_)})) {
    return false;
  }
  question_order_ = order;
  return true;
}

int TUser::AddStudyTime(int today_key, int total_key) {
  // Counted in place, both in one transaction: sessions of the same learner on other machines
  // add their seconds to the same rows.
  const std::string add = "update Config set NUMBEREX = NUMBEREX + 1 where USER_ID = ? and SEQUENCE = ?";
  // Both counters grow by one in the database itself, so seconds added by other sessions of the
  // same learner are kept.
  channel_.ExecSqlList({{add, {Int(number_), Int(today_key)}}, {add, {Int(number_), Int(total_key)}}});
  // The returned value is read back after the increment and includes other sessions' seconds; 0
  // when the query gives no result set.
  TResultSet* value = channel_.OpenNamedQuery("GetStudyTime", "select NUMBEREX from Config where USER_ID = ? and SEQUENCE = ?",
                                              {Int(number_), Int(today_key)});
  return value ? value->AsInt("NUMBEREX") : 0;
}

// book is used only on the first read of a layer; std::map keeps the returned reference valid when
// other layers are added.
const std::vector<TTip>& TUser::TipsOfLayer(int layer, const TUserBook* book) {
  auto found = tips_.find(layer);
  if (found == tips_.end()) found = tips_.emplace(layer, ReadTipsOfLayer(channel_, number_, layer, book)).first;
  return found->second;
}

bool TUser::CountKeyUse(int layer, int key, int modifier) {
  return zidezo::CountKeyUse(channel_, number_, layer, key, modifier);
}

namespace {

// The seven CHOICE suffixes, index for index with the fields LayoutField returns.
constexpr const char* kLayoutWords[] = {"左", "上", "宽", "高", "颜色", "字体大小", "字体颜色"};

// attribute runs from 0 to 6, in the order of kLayoutWords.
int* LayoutField(TLayoutRecord& record, int attribute) {
  int* fields[] = {&record.left, &record.top, &record.width, &record.height, &record.colour, &record.font_size,
                   &record.font_colour};
  return fields[attribute];
}

}  // namespace

// Rows are grouped into records by trimmed EXPLAIN, in the order the names first appear by
// SEQUENCE; a record's attributes without a matching row stay 0.
std::vector<TLayoutRecord> TUser::LoadLayouts(int style) {
  std::vector<TLayoutRecord> records;
  auto rows = channel_.Query(
      "select NUMBEREX, SEQUENCE, CHOICE, EXPLAIN from Interface where USER_ID = ? and Style = ? order by SEQUENCE",
      {Int(number_), Int(style)});
  if (!rows) return records;
  for (rows->First(); !rows->Eof(); rows->Next()) {
    const std::string name = Trim(rows->AsText("EXPLAIN"));
    auto found = std::find_if(records.begin(), records.end(), [&](const TLayoutRecord& r) { return r.name == name; });
    if (found == records.end()) {
      records.push_back(TLayoutRecord{name});
      found = records.end() - 1;
    }
    const std::string choice = rows->AsText("CHOICE");
    for (int attribute = 0; attribute < 7; ++attribute) {
      // A row counts only when CHOICE equals the record name followed by one of the seven
      // suffixes; other rows add a record but set nothing.
      if (choice == name + kLayoutWords[attribute]) *LayoutField(*found, attribute) = rows->AsInt("NUMBEREX");
    }
  }
  return records;
}

bool TUser::SaveLayouts(int style, const std::vector<TLayoutRecord>& records) {
  return channel_.InTransaction([&] {
    // The style's rows are removed and written again in the same transaction, so a failed insert
    // leaves the old layout.
    if (!channel_.RunSql("delete from Interface where USER_ID = ? and Style = ?", {Int(number_), Int(style)})) return false;
    for (std::size_t i = 0; i < records.size(); ++i) {
      TLayoutRecord record = records[i];
      for (int attribute = 0; attribute < 7; ++attribute) {
        if (!channel_.RunSql("insert into Interface (NUMBEREX, USER_ID, Style, SEQUENCE, CHOICE, EXPLAIN) values (?, ?, ?, ?, ?, ?)",
                             {Int(*LayoutField(record, attribute)), Int(number_), Int(style),
                              Int(static_cast<int>(i) * 20 + attribute + 1), Text(record.name + kLayoutWords[attribute]),
                              Text(record.name)})) {
          return false;
        }
      }
    }
    return true;
  });
}

}  // namespace zidezo
