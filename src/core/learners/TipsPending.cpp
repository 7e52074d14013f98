// Placeholder until the tip store lands.
#include "learners/StandardLayout.h"
#include "learners/User.h"
namespace zidezo {
namespace { std::vector<TTip> no_tips; }
const std::vector<TTip>& TUser::TipsOfLayer(int, const TUserBook*) { return no_tips; }
void TUser::DropTips(int) {}
void TUser::DropAllTips() {}
std::vector<TLayoutRecord> DefaultStandardLayout() { return {}; }
}  // namespace zidezo
