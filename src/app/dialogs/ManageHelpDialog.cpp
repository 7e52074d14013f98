/*
 * Lists tip layers and their tips from a TTipsManager and switches the visibility of the selected
 * tips. The constructor loads layer_list_ once in the same order as the list rows, so a row index
 * indexes layer_list_ directly. Choosing a layer refills the table through ShowLayer, which stores
 * each tip's key in its caption item. The buttons collect the keys of the selected rows and pass
 * them to the manager; the visible column changes only after the manager has stored the change.
 */
#include "dialogs/ManageHelpDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QVBoxLayout>
#include <set>

#include "data/AdoChannel.h"

namespace zidezo::app {

namespace {

QString ToQt(const std::string& text) { return QString::fromStdString(text); }

enum TipColumn { kCaptionColumn = 0, kExplanationColumn = 1, kVisibleColumn = 2 };

}  // namespace

TfrmManageHelp::TfrmManageHelp(TAdoChannel& channel, int user, QWidget* parent)
    : QDialog(parent), manager_(channel, user) {
  setObjectName("frmManageHelp");
  setWindowTitle(QStringLiteral("维护帮助"));
  resize(640, 420);
  layers_ = new QListWidget(this);
  layers_->setObjectName("lstLayers");
  layers_->setFixedWidth(150);
  tips_ = new QTableWidget(0, 3, this);
  tips_->setObjectName("grdTips");
  // The caption is the button's text, the explanation its hint.
  tips_->setHorizontalHeaderLabels({QStringLiteral("标题"), QStringLiteral("解释"), QStringLiteral("可视")});
  tips_->setSelectionBehavior(QAbstractItemView::SelectRows);
  tips_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tips_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tips_->verticalHeader()->hide();
  tips_->horizontalHeader()->setSectionResizeMode(kExplanationColumn, QHeaderView::Stretch);
  visible_ = new QPushButton(QStringLiteral("可视"), this);
  visible_->setObjectName("btnVisible");
  invisible_ = new QPushButton(QStringLiteral("不可视"), this);
  invisible_->setObjectName("btnInvisible");
  auto* close = new QPushButton(QStringLiteral("关闭"), this);
  close->setObjectName("btnClose");
  // Enter closes, as Esc does: the buttons above act on the selection at once.
  close->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(visible_);
  buttons->addWidget(invisible_);
  buttons->addWidget(close);
  auto* lists = new QHBoxLayout;
  lists->addWidget(layers_);
  lists->addWidget(tips_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(lists, 1);
  layout->addLayout(buttons);

  connect(layers_, &QListWidget::currentRowChanged, this, &TfrmManageHelp::ShowLayer);
  connect(visible_, &QPushButton::clicked, this, [this] { SetSelectedVisible(true); });
  connect(invisible_, &QPushButton::clicked, this, [this] { SetSelectedVisible(false); });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  layer_list_ = manager_.Layers();
  for (const TTipLayer& layer : layer_list_) layers_->addItem(ToQt(layer.name));
  // The signal was connected above, so selecting row 0 emits currentRowChanged and fills the table
  // for the first layer.
  if (!layer_list_.empty()) layers_->setCurrentRow(0);
}

int TfrmManageHelp::CurrentLayer() const {
  const int row = layers_->currentRow();
  // -1 when no row is current or the row lies outside layer_list_.
  return row >= 0 && row < static_cast<int>(layer_list_.size()) ? layer_list_[row].id : -1;
}

void TfrmManageHelp::ShowLayer(int index) {
  // The table is emptied before the range check, so an index of -1 leaves it empty.
  tips_->clearContents();
  tips_->setRowCount(0);
  if (index < 0 || index >= static_cast<int>(layer_list_.size())) return;
  const std::vector<TManagedTip> tips = manager_.TipsOf(layer_list_[index].id);
  tips_->setRowCount(static_cast<int>(tips.size()));
  for (int row = 0; row < static_cast<int>(tips.size()); ++row) {
    const TManagedTip& tip = tips[row];
    auto* caption = new QTableWidgetItem(ToQt(tip.caption));
    // The key travels with the caption item in Qt::UserRole, so SetSelectedVisible can read it
    // back by row.
    caption->setData(Qt::UserRole, tip.key);
    tips_->setItem(row, kCaptionColumn, caption);
    tips_->setItem(row, kExplanationColumn, new QTableWidgetItem(ToQt(tip.explanation)));
    tips_->setItem(row, kVisibleColumn, new QTableWidgetItem(ToQt(TTipsManager::VisibleText(tip.visible))));
  }
  // Only the caption column is fitted, because the explanation column stretches.
  tips_->resizeColumnToContents(kCaptionColumn);
}

void TfrmManageHelp::SetSelectedVisible(bool visible) {
  const int layer = CurrentLayer();
  if (layer < 0) return;
  // The set removes duplicate rows and orders them ascending; selecting rows 2 and 0 gives keys in
  // row order 0, 2.
  std::set<int> rows;
  for (const QModelIndex& index : tips_->selectionModel()->selectedRows()) rows.insert(index.row());
  std::vector<int> keys;
  for (const int row : rows) keys.push_back(tips_->item(row, kCaptionColumn)->data(Qt::UserRole).toInt());
  // With nothing selected, the manager is not called.
  if (keys.empty()) return;
  // On failure the table is left unchanged, so it still matches what is stored.
  if (!manager_.SetVisible(layer, keys, visible)) {
    QMessageBox::warning(this, QStringLiteral("提醒"), ToQt(manager_.LastError()));
    return;
  }
  // Only the visible column's text is updated instead of reloading the layer.
  for (const int row : rows) tips_->item(row, kVisibleColumn)->setText(ToQt(TTipsManager::VisibleText(visible)));
}

}  // namespace zidezo::app
