#pragma once

#include <string_view>

namespace zidezo {

// True when a channel's error text (TAdoChannel::LastError) is the database engine's report of a
// full disk, so that callers can say so in the learner's words rather than pass on its English.
bool NamesFullDisk(std::string_view channel_error);

}  // namespace zidezo
