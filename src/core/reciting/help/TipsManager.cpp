/*
 * Lists and changes, for one user, which stored shortcut tips are visible. Layers come from the
 * distinct layer IDs in Tips, and a layer's tips are joined with the user's PressCount rows.
 * Visibility changes are written to PressCount in one transaction, and the manager is marked
 * changed on success.
 */
#include "reciting/help/TipsManager.h"

#include <array>

#include "data/AdoChannel.h"

namespace zidezo {

std::string LayerName(int layer) {
  static constexpr std::array<const char*, 24> kNames = {
      "查找层", "关联层", "分类层", "标准层", "拼写层", "类其他层", "说单词层", "句子层",
      "说句子层", "例句层", "英英层", "词况层", "统计层", "原译层", "听力层", "口语层",
      "阅读层", "写作层", "习题层", "语法层", "少儿层", "音标层", "分析层", "定时循环层"};
  // Layers 1 to 24 have names; others get a number, so layer 30 shows as "第30层".
  if (layer >= 1 && layer <= static_cast<int>(kNames.size())) return kNames[layer - 1];
  return "第" + std::to_string(layer) + "层";
}

std::vector<TTipLayer> TTipsManager::Layers() {
  std::vector<TTipLayer> layers;
  auto rows = channel_.Query("select distinct LayerID from Tips order by LayerID");
  if (!rows) return layers;
  for (rows->First(); !rows->Eof(); rows->Next()) {
    const int id = rows->AsInt("LayerID");
    layers.push_back({id, LayerName(id) + "(" + std::to_string(id) + ")"});
  }
  return layers;
}

std::vector<TManagedTip> TTipsManager::TipsOf(int layer) {
  std::vector<TManagedTip> tips;
  // The user filter sits in the join condition, not the where clause, so tips without a row for
  // this user still appear, with Shown 1.
  auto rows = channel_.Query(
      "select Tips.LayerKey, Tips.Title, Tips.Caption, coalesce(PressCount.Visible, 1) as Shown from Tips "
      "left join PressCount on PressCount.LayerID = Tips.LayerID and PressCount.LayerKey = Tips.LayerKey "
      "and PressCount.UserID = ? where Tips.LayerID = ? order by Tips.Sequence, Tips.LayerKey",
      {Int(user_), Int(layer)});
  if (!rows) return tips;
  for (rows->First(); !rows->Eof(); rows->Next()) {
    tips.push_back({rows->AsInt("LayerKey"), rows->AsText("Caption"), rows->AsText("Title"), rows->AsInt("Shown") != 0});
  }
  return tips;
}

bool TTipsManager::SetVisible(int layer, const std::vector<int>& keys, bool visible) {
  // Keys are written one at a time, and the first failing statement ends the loop with false.
  const bool stored = channel_.InTransaction([&] {
    for (const int key : keys) {
      if (!channel_.RunSql("update PressCount set Visible = ? where UserID = ? and LayerID = ? and LayerKey = ?",
                           {Int(visible ? 1 : 0), Int(user_), Int(layer), Int(key)})) {
        return false;
      }
      if (channel_.Changes() > 0) continue;
      // A tip the user never had a row for gets one, unused.
      if (!channel_.RunSql("insert into PressCount (UserID, LayerID, LayerKey, ClickCount, Visible) "
                           "select ?, LayerID, LayerKey, 0, ? from Tips where LayerID = ? and LayerKey = ? limit 1",
                           {Int(user_), Int(visible ? 1 : 0), Int(layer), Int(key)})) {
        return false;
      }
    }
    return true;
  });
  if (!stored) {
    error_ = "快捷键设置没有保存：" + channel_.LastError();
    return false;
  }
  // An empty key list succeeds without marking the manager changed.
  if (!keys.empty()) changed_ = true;
  return true;
}

}  // namespace zidezo
