#include "learners/Tips.h"

#include <algorithm>

#include "base/Text.h"
#include "data/AdoChannel.h"
#include "data/LightCommit.h"
#include "learners/UserBook.h"

namespace zidezo {
namespace {

constexpr int kEscapeKey = 27;
constexpr int kDigitZero = 48;
constexpr int kDesignKey = 73;  // I
constexpr int kHelpKey = 112;   // F1
// Digits reach states 1 to 10 only ("0" stands for 10); state 11 has a key of its own.
constexpr int kLastDigitState = 10;

std::string StateCaption(const std::string& name, int state) {
  return name + "(" + std::to_string(state) + ")";
}

}  // namespace

bool IsBookLayer(int layer) {
  return layer == 4 || layer == 5 || layer == 7 || layer == 8 || layer == 9;
}

int StoredTipKey(int key, int modifier) { return modifier == kCtrlModifier ? key + kCtrlKeyOffset : key; }

std::vector<TTip> ReadTipsOfLayer(TAdoChannel& channel, int user, int layer, const TUserBook* book) {
  std::vector<TTip> tips;
  tips.push_back({kEscapeKey, "9BFCDFAA82B56FC5AE608CDDCB56E2BF", "退出当前层,返回到下一层", "退出(ESC)"});
  if (book != nullptr && IsBookLayer(layer)) {
    const int states = std::min(book->GradeCount(), kLastDigitState);
    for (int state = 1; state <= states; ++state) {
      const int key = state == kLastDigitState ? kDigitZero : kDigitZero + state;
      tips.push_back({key, "E8E257B54C45500F4612392DB7B2030D", "设置记忆状态", StateCaption(book->GradeCaption(state), state % 10)});  // the key pressed: "0" for 10
    }
    tips.push_back({kBookSetupTipKey, "", "当前书本的背记方式、显示内容和复习设置", "书本设置(Ctrl+B)"});
  }
  // A tip the user has no PressCount row for is still offered: visible, never used.
  auto stored = channel.Query(
      "select Tips.LayerKey, Tips.Title, Tips.Caption, Tips.HashCode from Tips left join PressCount on "
      "PressCount.LayerID = Tips.LayerID and PressCount.LayerKey = Tips.LayerKey and PressCount.UserID = ? "
      "where Tips.LayerID = ? and coalesce(PressCount.Visible, 1) = 1 "
      "order by coalesce(PressCount.ClickCount, 0) desc, Tips.Sequence asc, Tips.LayerKey asc",
      {Int(user), Int(layer)});
  if (stored) {
    for (stored->First(); !stored->Eof(); stored->Next()) {
      tips.push_back({stored->AsInt("LayerKey"), Trim(stored->AsText("HashCode")), stored->AsText("Title"),
                      stored->AsText("Caption")});
    }
  }
  tips.push_back({kDesignKey, "", "调整显示界面", "调整(I)"});
  tips.push_back({kHelpKey, "", "显示当前层的操作帮助", "帮助(F1)"});
  return tips;
}

bool CountKeyUse(TAdoChannel& channel, int user, int layer, int key, int modifier) {
  const int stored_key = StoredTipKey(key, modifier);
  // A key's use only orders the tips: its count need not survive a power cut, so it costs no sync
  // of the log (every key would cost one otherwise).
  return InTransactionWithoutSync(channel, [&] {
    if (!channel.RunSql("update PressCount set ClickCount = ClickCount + 1 where UserID = ? and LayerID = ? and LayerKey = ?",
                        {Int(user), Int(layer), Int(stored_key)})) {
      return false;
    }
    if (channel.Changes() > 0) return true;
    return channel.RunSql(
        "insert into PressCount (UserID, LayerID, LayerKey, ClickCount, Visible) select ?, LayerID, LayerKey, 1, 1 "
        "from Tips where LayerID = ? and LayerKey = ? limit 1",
        {Int(user), Int(layer), Int(stored_key)});
  });
}

}  // namespace zidezo
