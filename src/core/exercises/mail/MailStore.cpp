/*
 * Keeps two kinds of row in one SQLite database reached through TAdoChannel: one row per received
 * mail (EMailStore) and one row per account holding its last receive date (ReceiveMemo). Open is
 * the only way to get a store. It opens or creates the file, adds any missing tables, and refuses
 * a file whose tables lack columns. WasReceived and RecordReceived match mails by the same hash of
 * user name and subject. LastReceiveDate creates an account's row lazily, and SetLastReceiveDate
 * relies on that.
 */
#include "exercises/mail/MailStore.h"

#include <system_error>

#include "base/Clock.h"
#include "crypto/Cipher.h"
#include "data/AdoChannel.h"
#include "data/Catalogue.h"

namespace zidezo::exercises {
namespace {

const DatabaseDefinition& MailStoreDefinition() {
  // Built once on first use and shared by Open's CreateTables and MissingSchema calls, so both
  // work against the same tables and columns.
  static const DatabaseDefinition definition{
      "EMailStore",
      {
          {"EMailStore",
           {{"HashCode", ColumnType::Text},
            {"Title", ColumnType::Text},
            {"Sender", ColumnType::Text},
            {"SendDate", ColumnType::DateTime},
            {"Host", ColumnType::Text},
            {"UserName", ColumnType::Text},
            {"UID", ColumnType::Text}},
           {"HashCode", "Host,UserName,UID"}},
          {"ReceiveMemo",
           {{"Host", ColumnType::Text}, {"UserName", ColumnType::Text}, {"LastDate", ColumnType::DateTime}},
           {"Host,UserName"}},
      }};
  return definition;
}

// The host is not part of the hash, so the same user name and subject match on every host. Name
// and subject are joined without a separator.
std::string MailHash(const std::string& userName, const std::string& subject) { return Md5Hex(userName + subject); }

}  // namespace

std::unique_ptr<TMailStore> TMailStore::Open(const std::filesystem::path& file, bool create, std::string& error) {
  auto channel = std::make_unique<TAdoChannel>();
  bool opened = false;
  if (Exists(file)) {
    opened = channel->OpenDatabase(file.string());
  } else if (create) {
    std::error_code ignored;
    // A folder that cannot be made is not reported here; CreateDatabase then fails, and its error
    // is the one reported.
    std::filesystem::create_directories(file.parent_path(), ignored);
    opened = channel->CreateDatabase(file.string());
  } else {
    error = DescribeNotAFile(file);
    return nullptr;
  }
  // Stores written before the UID column get their missing tables; a damaged file is refused.
  if (!opened || !channel->QueryInteger("select count(*) from sqlite_master") ||
      !CreateTables(*channel, MailStoreDefinition())) {
    error = "无法打开邮件数据库 " + file.string() + "：" + channel->LastError();
    return nullptr;
  }
  // Tables that exist but lack columns are refused rather than altered.
  if (!MissingSchema(*channel, MailStoreDefinition()).empty()) {
    error = "邮件数据库 " + file.string() + " 缺少数据列";
    return nullptr;
  }
  return std::unique_ptr<TMailStore>(new TMailStore(std::move(channel)));
}

bool TMailStore::Exists(const std::filesystem::path& file) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(file, ignored);
}

TMailStore::TMailStore(std::unique_ptr<TAdoChannel> channel) : channel_(std::move(channel)) {}

TMailStore::~TMailStore() = default;

double TMailStore::LastReceiveDate(const std::string& host, const std::string& userName) {
  // With no row, or no readable date, this gives nothing and the account gets its first row below.
  if (const auto date = channel_->QueryFloat("select LastDate from ReceiveMemo where Host = ? and UserName = ?",
                                             {Text(host), Text(userName)})) {
    return *date;
  }
  const double first = DayNumberFromDate(kFirstReceiveYear, 1, 1);
  // The insert's result is not checked: the start date is returned whether or not it was stored.
  channel_->ExecSql("insert into ReceiveMemo (Host, UserName, LastDate) values (?, ?, ?)",
                    {Text(host), Text(userName), Real(first)});
  return first;
}

void TMailStore::SetLastReceiveDate(const std::string& host, const std::string& userName, double date) {
  // Called only for its side effect of inserting the account's row when missing, so the update
  // below has a row to change.
  LastReceiveDate(host, userName);
  channel_->ExecSql("update ReceiveMemo set LastDate = ? where Host = ? and UserName = ?",
                    {Real(date), Text(host), Text(userName)});
}

bool TMailStore::WasReceived(const std::string& host, const std::string& userName, const std::string& uid,
                             const std::string& subject) {
  // A mail counts as received when its hash matches on any host, or when its non-empty UID matches
  // within the same host and user. The UID <> '' test keeps mails without a UIDL from matching one
  // another, and a failed query reads as not received.
  return channel_
      ->QueryInteger(
          "select count(*) from EMailStore where HashCode = ? or (UID <> '' and UID = ? and Host = ? and UserName = ?)",
          {Text(MailHash(userName, subject)), Text(uid), Text(host), Text(userName)})
      .value_or(0) > 0;
}

void TMailStore::RecordReceived(const std::string& host, const std::string& userName, const std::string& uid,
                                const std::string& subject, const std::string& sender, double sentDate) {
  const std::string hash = MailHash(userName, subject);
  // The existence check and the insert run inside one transaction. Finding the hash already
  // present ends the work with success.
  channel_->InTransaction([&] {
    // Only the hash is checked here, so a mail with a known UID but a new subject gets a row of
    // its own.
    if (channel_->QueryInteger("select count(*) from EMailStore where HashCode = ?", {Text(hash)}).value_or(0) > 0) {
      return true;
    }
    return channel_->ExecSql(
        "insert into EMailStore (HashCode, Title, Sender, SendDate, Host, UserName, UID) values (?, ?, ?, ?, ?, ?, ?)",
        {Text(hash), Text(subject), Text(sender), Real(sentDate), Text(host), Text(userName), Text(uid)});
  });
}

}  // namespace zidezo::exercises
