#pragma once

#include <functional>

namespace zidezo {

class TAdoChannel;

// Runs body in one transaction (as TAdoChannel::InTransaction) whose commit does not wait for the
// disk: for bookkeeping whose loss in a power cut costs nothing (how often a key was used, which
// book was opened last). The database stays whole; the next ordinary commit makes it durable with
// its own. Inside another transaction, body simply joins it.
bool InTransactionWithoutSync(TAdoChannel& channel, const std::function<bool()>& body);

}  // namespace zidezo
