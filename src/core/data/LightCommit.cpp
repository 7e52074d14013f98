#include "data/LightCommit.h"

#include <cstdint>
#include <optional>
#include <string>

#include "data/AdoChannel.h"

namespace zidezo {

bool InTransactionWithoutSync(TAdoChannel& channel, const std::function<bool()>& body) {
  if (channel.IsServer()) {
    // The server's own form of the same: this transaction's commit does not wait for the disk.
    return channel.InTransaction([&] { return channel.RunSql("set local synchronous_commit = off") && body(); });
  }
  // The setting belongs to the connection and is read back, so an ordinary commit afterwards syncs
  // as the connection was set up to.
  std::optional<std::int64_t> synchronous;
  if (!channel.InsideTransaction()) {
    synchronous = channel.QueryInteger("PRAGMA synchronous");
    // NORMAL: in write-ahead-log mode the log is not synced at commit, and never left torn.
    if (synchronous && *synchronous > 1 && !channel.RunSql("PRAGMA synchronous = NORMAL")) synchronous.reset();
    if (synchronous && *synchronous <= 1) synchronous.reset();
  }
  const bool committed = channel.InTransaction(body);
  if (synchronous) channel.RunSql("PRAGMA synchronous = " + std::to_string(*synchronous));
  return committed;
}

}  // namespace zidezo
