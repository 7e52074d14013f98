#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace zidezo {
class TAdoChannel;
}

namespace zidezo::exercises {

inline constexpr const char* kMailStoreFileName = "EMailStore.db";
// ReceiveMemo's LastDate of an account never read: 2011-01-01.
inline constexpr int kFirstReceiveYear = 2011;

// The mail store: which mails were received (by account and UIDL, and by the hash of account
// name and subject for stores written before UIDLs were kept) and when each account last
// received everything.
class TMailStore {
 public:
  // Opens the store in the database folder, creating it when create is true; nothing with the
  // reason when the file is damaged or cannot be made.
  static std::unique_ptr<TMailStore> Open(const std::filesystem::path& file, bool create, std::string& error);
  static bool Exists(const std::filesystem::path& file);
  ~TMailStore();

  // The account's last receive date as a day-time number of the program's clock; adds the row
  // with kFirstReceiveYear-01-01 when missing.
  double LastReceiveDate(const std::string& host, const std::string& userName);
  void SetLastReceiveDate(const std::string& host, const std::string& userName, double date);

  bool WasReceived(const std::string& host, const std::string& userName, const std::string& uid,
                   const std::string& subject);
  // Adds the row unless one with its hash exists.
  void RecordReceived(const std::string& host, const std::string& userName, const std::string& uid,
                      const std::string& subject, const std::string& sender, double sentDate);

 private:
  explicit TMailStore(std::unique_ptr<TAdoChannel> channel);
  std::unique_ptr<TAdoChannel> channel_;
};

}  // namespace zidezo::exercises
