/*
 * Edits the layout records of a TInterfaceDesign: a list of its entries, four spin boxes for left,
 * top, width and height (attributes 1 to 4), a colour button, a clickable font sample and a panel
 * for the overall colour. Selecting entries calls ShowEntry, which loads the first selected record
 * into the controls while showing_ is set, so the spin boxes' valueChanged does not write back.
 * Each edit goes to every selected row through design_.Set, reloads the first record to show what
 * was stored, then calls Refresh if it is set. The colour and font choosers are std::function
 * members preset to real dialogs and may be replaced.
 */
#include "dialogs/DesignInterfaceDialog.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "controls/Colours.h"
#include "reciting/engine/InterfaceDesign.h"

namespace zidezo::app {
namespace {

// Builds a style sheet from a blue-green-red int; a text colour is added only when font_colour is
// zero or more, so the default -1 leaves the text colour to the widget's style.
void Paint(QWidget* widget, int bgr, int font_colour = -1) {
  QString style = QStringLiteral("background-color: %1;").arg(ColourOf(bgr).name());
  if (font_colour >= 0) style += QStringLiteral(" color: %1;").arg(ColourOf(font_colour).name());
  widget->setStyleSheet(style);
}

// Qt's font dialog has no colour: size and colour in one small dialog.
std::pair<int, QColor> AskFont(QWidget* parent, int size, const QColor& colour) {
  QDialog dialog(parent);
  dialog.setWindowTitle(QStringLiteral("字体"));
  auto* form = new QFormLayout(&dialog);
  auto* points = new QSpinBox(&dialog);
  // Sizes outside 6 to 72 points cannot be returned, whatever size the record held.
  points->setRange(6, 72);
  points->setValue(size);
  // The lambda captures chosen and pick by reference; this is sound only because exec runs the
  // dialog to its end inside this function.
  QColor chosen = colour;
  auto* pick = new QPushButton(QStringLiteral("颜色…"), &dialog);
  pick->setStyleSheet(QStringLiteral("color: %1").arg(colour.name()));
  QObject::connect(pick, &QPushButton::clicked, &dialog, [&] {
    const QColor next = QColorDialog::getColor(chosen, &dialog);
    if (next.isValid()) chosen = next;
    // Restyled whether or not a colour was picked; after a cancel it keeps showing the previous
    // choice.
    pick->setStyleSheet(QStringLiteral("color: %1").arg(chosen.name()));
  });
  form->addRow(QStringLiteral("大小："), points);
  form->addRow(QStringLiteral("颜色："), pick);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  // Cancel gives size 0 and an invalid colour, which PickFont reads as nothing chosen.
  if (dialog.exec() != QDialog::Accepted) return {0, QColor()};
  return {points->value(), chosen};
}

// The font sample opens the font chooser on a click.
class TClickableLabel final : public QLabel {
 public:
  using QLabel::QLabel;
  // Empty by default; a left-button release calls it only when it is set.
  std::function<void()> OnClick;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && OnClick) OnClick();
    // The base handler still runs after the callback.
    QLabel::mouseReleaseEvent(event);
  }
};

}  // namespace

TfrmDesignInterface::TfrmDesignInterface(TInterfaceDesign& design, QWidget* parent) : QDialog(parent), design_(design) {
  setObjectName("frmDesignInterface");
  setWindowTitle(QStringLiteral("设计界面"));
  setModal(true);
  // The defaults open real dialogs parented to this one; assigning other functions replaces them
  // without touching the buttons.
  ChooseColour = [this](const QColor& start) { return QColorDialog::getColor(start, this); };
  ChooseFont = [this](int size, const QColor& colour) { return AskFont(this, size, colour); };

  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(QStringLiteral("界面元素：")));
  elements_ = new QListWidget(this);
  elements_->setObjectName("lbElements");
  // Several elements can be selected at once, and every edit is applied to all of them.
  elements_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // List rows follow design_.Entries() in order, so a row number is also the index passed to
  // Record and Set.
  for (const auto& entry : design_.Entries()) elements_->addItem(QString::fromStdString(entry.shown));
  left->addWidget(elements_);
  layout->addLayout(left, 1);

  auto* right = new QVBoxLayout;
  auto* group = new QGroupBox(QStringLiteral("设计"), this);
  auto* form = new QFormLayout(group);
  const char* captions[4] = {"左：", "上：", "宽：", "高："};
  for (int i = 0; i < 4; ++i) {
    boxes_[i] = new QSpinBox(group);
    boxes_[i]->setRange(-10000, 10000);
    boxes_[i]->setObjectName(QStringLiteral("spin%1").arg(i + 1));
    // A typed number takes effect when confirmed (Enter, leaving the box), not digit by digit:
    // the record may bound it, and the box then shows what was stored.
    boxes_[i]->setKeyboardTracking(false);
    form->addRow(QString::fromUtf8(captions[i]), boxes_[i]);
    // Spin box i stands for attribute i + 1, matching Box(attribute), which reads boxes_[attribute
    // - 1].
    const int attribute = i + 1;
    connect(boxes_[i], &QSpinBox::valueChanged, this, [this, attribute](int value) { Changed(attribute, value); });
  }
  colour_ = new QPushButton(QStringLiteral("点击"), group);
  colour_->setObjectName("btnColour");
  connect(colour_, &QPushButton::clicked, this, &TfrmDesignInterface::PickColour);
  form->addRow(QStringLiteral("颜色："), colour_);
  auto* sample = new TClickableLabel(QStringLiteral("字体 AaBb"), group);
  sample->setObjectName("lblFont");
  sample->setAlignment(Qt::AlignCenter);
  sample->setMinimumHeight(40);
  sample->OnClick = [this] { PickFont(); };
  font_ = sample;
  form->addRow(QStringLiteral("字体："), font_);
  right->addWidget(group);
  overall_ = new QPushButton(QStringLiteral("点击设置界面整体颜色"), this);
  overall_->setObjectName("btnOverall");
  connect(overall_, &QPushButton::clicked, this, &TfrmDesignInterface::PickOverallColour);
  right->addWidget(overall_);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  right->addStretch();
  right->addWidget(buttons);
  layout->addLayout(right);

  connect(elements_, &QListWidget::itemSelectionChanged, this, &TfrmDesignInterface::ShowEntry);
  // Selecting row 0 already emits itemSelectionChanged; with an empty list ShowEntry returns at
  // once.
  if (elements_->count() > 0) elements_->setCurrentRow(0);
  ShowEntry();
  // The panel shows the colour the screen has: the first entry's.
  if (!design_.Entries().empty()) {
    // With no entries overall_colour_ keeps its initial 0.
    overall_colour_ = design_.Record(0).colour;
    Paint(overall_, overall_colour_);
  }
}

// Rows come out in ascending order, so the front is the topmost selected row, whose record the
// controls show.
std::vector<std::size_t> TfrmDesignInterface::Selected() const {
  std::vector<std::size_t> rows;
  for (int row = 0; row < elements_->count(); ++row) {
    if (elements_->item(row)->isSelected()) rows.push_back(static_cast<std::size_t>(row));
  }
  return rows;
}

void TfrmDesignInterface::ShowEntry() {
  const auto rows = Selected();
  if (rows.empty()) return;
  const TLayoutRecord& record = design_.Record(rows.front());
  // setValue emits valueChanged; without this flag each load would reach Changed and copy the
  // first record's values into every selected row.
  showing_ = true;
  const int values[4] = {record.left, record.top, record.width, record.height};
  for (int i = 0; i < 4; ++i) boxes_[i]->setValue(values[i]);
  showing_ = false;
  Paint(colour_, record.colour);
  Paint(font_, record.colour, record.font_colour);
  QFont font = font_->font();
  // A font size of 0 or less leaves the sample's current point size.
  if (record.font_size > 0) font.setPointSize(record.font_size);
  font_->setFont(font);
}

// Example: with rows 2 and 5 selected and 300 confirmed in the width box, Set({2, 5}, 3, 300) runs
// and the boxes then show record 2 as stored.
void TfrmDesignInterface::Changed(int attribute, int value) {
  if (showing_) return;
  design_.Set(Selected(), attribute, value);
  // The reload sets the boxes again, but showing_ makes those changes return at once, so there is
  // no recursion.
  ShowEntry();  // what was stored, such as the main window's least size
  if (Refresh) Refresh();
}

// Starts from the first selected record's colour; an invalid colour from the chooser leaves
// everything unchanged.
void TfrmDesignInterface::PickColour() {
  const auto rows = Selected();
  if (rows.empty()) return;
  const QColor chosen = ChooseColour(ColourOf(design_.Record(rows.front()).colour));
  if (!chosen.isValid()) return;
  design_.Set(rows, kAttrColour, BgrOf(chosen));
  ShowEntry();
  if (Refresh) Refresh();
}

// Size and font colour are written by two Set calls; both are skipped when the size is 0 or less
// or the colour is invalid.
void TfrmDesignInterface::PickFont() {
  const auto rows = Selected();
  if (rows.empty()) return;
  const TLayoutRecord& record = design_.Record(rows.front());
  const auto [size, colour] = ChooseFont(record.font_size, ColourOf(record.font_colour));
  if (size <= 0 || !colour.isValid()) return;
  design_.Set(rows, kAttrFontSize, size);
  design_.Set(rows, kAttrFontColour, BgrOf(colour));
  ShowEntry();
  if (Refresh) Refresh();
}

// The panel's colour is held in overall_colour_, not read from a record; ShowEntry afterwards
// shows what SetOverallColour changed in the selected entry.
void TfrmDesignInterface::PickOverallColour() {
  const QColor chosen = ChooseColour(ColourOf(overall_colour_));
  if (!chosen.isValid()) return;
  overall_colour_ = BgrOf(chosen);
  Paint(overall_, overall_colour_);
  design_.SetOverallColour(BgrOf(chosen));
  ShowEntry();
  if (Refresh) Refresh();
}

}  // namespace zidezo::app
