/*
 * Edits one book's configuration keys in a tabbed dialog whose rows come from the Places table and
 * the BookSetupControls kinds. The first showEvent fills the widgets through LoadControls, which
 * records each stored value in loaded_. ControlValues reads the widgets back, merging them with
 * loaded_ so that bits and IDs no widget shows are kept. accept stores the keys, reloads the
 * book's configuration and gives the book its chosen algorithm texts. A positive focus group opens
 * the dialog on one flashing group and stores nothing. The defaults buttons and the Initialise
 * page act on the default configuration and on the book's data separately.
 */
#include "dialogs/BookSetupDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "base/Clock.h"
#include "controls/Colours.h"
#include "controls/DayDates.h"
#include "controls/FocusFlash.h"
#include "controls/FormRows.h"
#include "dialogs/AlgorithmEditor.h"
#include "dialogs/ReciteStateInfoDialog.h"
#include "learners/DataCenter.h"
#include "learners/User.h"
#include "learners/UserBook.h"
#include "learners/UserBookConfig.h"
#include "learners/UserConfig.h"
#include "learners/WordInfo.h"
#include "script/AlgorithmStore.h"

namespace zidezo::app {

namespace {

using namespace BookKey;

// The book keys of the two algorithms and the algorithm types they choose from.
constexpr int kAbilityKey = BookKey::kAbilityAlgorithm;
constexpr int kSpeedKey = BookKey::kSpeedAlgorithm;
constexpr int kAbilityType = zidezo::kAbilityAlgorithm;
constexpr int kSpeedType = zidezo::kSpeedAlgorithm;
// Name of the dynamic property on the colour button; it holds the BGR integer that ControlValues
// reads back.
constexpr const char* kColourProperty = "bgr";

// Where each key sits: page, group (its caption, and its number: the focus code of help links
// that names the box), caption,
// entries of a fixed list and the suffix of a number box.
struct TPlace {
  int key;
  // Used as an index into the page layouts, so its value must match the tab order in Build.
  TBookSetupPage page;
  const char* group;
  // Keys the group map in Build and becomes the object name "GroupBox<n>" that Group finds; places
  // that share a number share one box.
  int group_number;
  const char* caption;
  // Added only when the key's widget is a combo box; the positions of the entries are the shown
  // values.
  QStringList entries;
  // Applied only to spin boxes, and only when it is not empty.
  const char* suffix = "";
};

// Built once. The entry order is the row order within each group and decides which group appears
// first on its page.
const std::vector<TPlace>& Places() {
  using P = TBookSetupPage;
  static const std::vector<TPlace> places = {
      {kReciteFormat, P::Basic, "方式和顺序", 1, "背记方式：",
       {"从英文到中文", "从中文到英文", "听单词", "说单词", "单词听写", "看图识词", "操作和其他软件类似",
        "英文到中文(定时循环)", "听单词(定时循环)", "单词拼写"}},
      {kItemOrder, P::Basic, "方式和顺序", 1, "背记顺序：",
       {"单词序号顺序", "单词序号倒序", "单词字母顺序", "单词字母倒序", "单词频率顺序", "单词频率倒序", "随机数据乱序"}},
      {kShowTranslation, P::Basic, "显示内容", 4, "中文释义", {}},
      {kShowExplanation, P::Basic, "显示内容", 4, "英文释义", {}},
      {kShowPhonetics, P::Basic, "显示内容", 4, "音   标", {}},
      {kShowSynonyms, P::Basic, "显示内容", 4, "近 义 词", {}},
      {kShowAntonyms, P::Basic, "显示内容", 4, "反 义 词", {}},
      {kShowAnalogous, P::Basic, "显示内容", 4, "类   比", {}},
      {kShowMemoryAid, P::Basic, "显示内容", 4, "助 记 法", {}},
      {kShowPicture, P::Basic, "显示内容", 4, "图    形", {}},
      {kShowExample, P::Basic, "显示内容", 4, "例    句", {}},
      {kShowCapitals, P::Basic, "显示内容", 4, "大   写", {}},
      {kShowWordFormation, P::Basic, "显示内容", 4, "词根词缀", {}},
      {kShowFurtherRelated, P::Basic, "显示内容", 4, "GRE反义", {}},
      {kFixedPeriodHours, P::Basic, "遗忘速率和牢记标准", 21, "遗忘速率为每", {}, "小时1分"},
      {kAbilityKey, P::Basic, "记忆力", 22, "算法：", {}},
      {kGradesInUse, P::Basic, "记忆状态", 23, "记忆状态个数：", {"三个", "四个", "五个", "六个", "七个", "八个", "九个", "十个", "十一个"}},
      {kUseHighlighter, P::Basic, "记忆状态", 23, "使用荧光笔", {}},
      {kMarkingActsOn, P::Other, "单元词数和多词处理", 14, "多词处理:", {"处理没有标记的单词", "处理设定标记的单词"}},
      {kItemsPerPage, P::Other, "单元词数和多词处理", 14, "单元词数：", {}},
      {kCategoryFilter, P::Other, "分类和日期", 16, "分类类别：", {}},
      {kReciteStartDay, P::Other, "分类和日期", 16, "开始背记日期：", {}},
      {kBookMode, P::Other, "书本取词方式和熟悉程度", 17, "取词方式：", {"计划", "复习", "牢记", "全部"}},
      {kDefaultGrade, P::Other, "书本取词方式和熟悉程度", 17, "对书本熟悉程度：", {}},
      {kFirstLetter, P::Other, "背词范围", 6, "起始单词：", {}},
      {kLastLetter, P::Other, "背词范围", 6, "终止单词：", {}},
      {kWordFontSize, P::Other, "字体大小", 10, "字体大小：", {}},
      {kTranslationFontSize, P::Other, "字体大小", 10, "释义字体大小:", {}},
      {kListeningColour, P::Other, "听力颜色和单词列宽度", 18, "听力：", {}},
      {kFirstColumnWidth, P::Other, "听力颜色和单词列宽度", 18, "单词列宽度:", {}},
      {kJudgingTime, P::Other, "定时时间设置", 3, "辨识时间：", {}, "毫秒"},
      {kRecitingTime, P::Other, "定时时间设置", 3, "背记时间：", {}, "毫秒"},
      {kPictureWidth, P::Other, "图片高度和宽度", 19, "图片宽度：", {}},
      {kPictureHeight, P::Other, "图片高度和宽度", 19, "图片高度：", {}},
      {kSpeedKey, P::Advanced, "遗忘速率", 11, "算法：", {}},
      {kUseItemSpeed, P::Advanced, "遗忘速率", 11, "使用单词的遗忘速率", {}},
      {kUseDayOffset, P::Advanced, "提前顺延时间", 13, "使用提前顺延功能", {}},
      {kDayOffset, P::Advanced, "提前顺延时间", 13, "", {}},
      {kFixedBook, P::Advanced, "杂项", 5, "固化书本", {}},
      {kDropOnHighlighter, P::Advanced, "杂项", 5, "画荧光笔时计算分值去除单词", {}},
      {kGradeDisplay, P::Advanced, "杂项", 5, "显示记忆状态:", {"显示分值", "显示名称"}},
      {kDictationInterval, P::Advanced, "杂项", 5, "听写时播音间隔:", {}, "毫秒"},
      {kTranslationOnOpen, P::Advanced, "杂项", 5, "打开书本时显示释义", {}},
      {kCategoryWordsOnly, P::Advanced, "杂项", 5, "只显示书本的分类单词", {}},
      {kReviewWindowOn, P::Review, "复习取词条件", 15, "限定时间", {}},
      {kReviewWindowStart, P::Review, "复习取词条件", 15, "起始时间:", {}},
      {kReviewWindowEnd, P::Review, "复习取词条件", 15, "终止时间:", {}},
      {kReviewAbilityLow, P::Review, "复习取词条件", 15, "记忆分值： 大于等于", {}},
      {kReviewAbilityHigh, P::Review, "复习取词条件", 15, "小于等于", {}},
      {kRoundAtLeast, P::Review, "复习取词条件", 15, "背记遍数：", {"<=", ">="}},
      {kRoundBound, P::Review, "复习取词条件", 15, "", {}},
      {kReviewGradeAveraging, P::Review, "复习取词条件", 15, "记忆状态计算个数：", {"一个", "两个", "三个"}},
      {kReviewAbilityAveraging, P::Review, "复习取词条件", 15, "记忆分值计算个数：", {"一个", "两个", "三个"}},
      {kReviewGrades, P::Review, "复习取词条件", 15, "", {}},
      {kReviewAnswer, P::Review, "处理方式", 2, "处理方式:", {"不做任何处理", "更新背记时间", "重新计算分值"}},
  };
  return places;
}

// Linear search over the controls table. A key without a control gets no widget in Build unless it
// is a letter key or one of the special keys handled before the search.
const TKeyControl* ControlOf(int key) {
  for (const auto& control : BookSetupControls()) {
    if (control.key == key) return &control;
  }
  return nullptr;
}

bool IsLetterKey(int key) { return key == kFirstLetter || key == kLastLetter; }
bool IsAlgorithmKey(int key) { return key == kAbilityKey || key == kSpeedKey; }

// The property keeps the raw value for ControlValues; the style sheet paints it through ColourOf.
void ShowColour(QWidget* field, int bgr) {
  field->setProperty(kColourProperty, bgr);
  field->setStyleSheet(QStringLiteral("background-color: %1").arg(ColourOf(bgr).name()));
}

// The time keys step by 500, so an up-arrow on 1000 gives 1500; every other number box steps by 1.
int StepOf(int key) {
  switch (key) {
    case kJudgingTime: case kRecitingTime: case kDictationInterval: return 500;
    default: return 1;
  }
}

// The algorithm chosen in a list: its ID, or the stored key when the list is empty.
int ChosenAlgorithm(const QComboBox* list, int stored) {
  return list->currentIndex() < 0 ? stored : list->currentData().toInt();
}

// Asked after the options are read and before any data is changed.
constexpr const char* kInitialiseQuestion = "这可能需要几分钟时间,是否继续？";

// Above this height a page's groups stand in two columns, so that the dialog fits a 1280 x 800
// screen.
constexpr int kOneColumnHeight = 420;

// The group boxes of a page, in their order, down one column, or down two when they are tall:
// the left column takes them until it holds about half.
void SpreadGroups(QVBoxLayout* page) {
  // Everything is taken out of the page layout. Non-widget items such as stretches are dropped,
  // and deleting a layout item leaves its widget alive.
  std::vector<QWidget*> boxes;
  while (QLayoutItem* item = page->takeAt(0)) {
    if (item->widget() != nullptr) boxes.push_back(item->widget());
    delete item;
  }
  int total = 0;
  for (QWidget* box : boxes) total += box->sizeHint().height();
  // A single box, or boxes whose total height is within kOneColumnHeight, stay in one column with
  // a stretch below them.
  if (total <= kOneColumnHeight || boxes.size() < 2) {
    for (QWidget* box : boxes) page->addWidget(box);
    page->addStretch();
    return;
  }
  auto* columns = new QHBoxLayout;
  QVBoxLayout* column[2] = {new QVBoxLayout, new QVBoxLayout};
  int left = 0;
  bool right = false;
  for (QWidget* box : boxes) {
    const int height = box->sizeHint().height();
    // Once a box goes right, all later ones follow. With heights 100, 200, 150 and 120 the total
    // is 570 and half of it is 285. The check gives 0 (the first box always goes left), then
    // 100+100=200 (left), then 300+75=375 (right), so the left column holds 300 and the right 270.
    right = right || (left > 0 && left + height / 2 > total / 2);
    column[right ? 1 : 0]->addWidget(box);
    if (!right) left += height;
  }
  // Both columns get equal stretch, and a stretch under their boxes keeps them at the top.
  for (QVBoxLayout* each : column) {
    each->addStretch();
    columns->addLayout(each, 1);
  }
  page->addLayout(columns);
}

}  // namespace

// Builds every widget at once; values are loaded only when the dialog is shown.
TfrmBookSetup::TfrmBookSetup(TDataCenter& center, TUserBook& book, TDialogHooks hooks, QWidget* parent)
    : QDialog(parent), center_(center), book_(book), hooks_(std::move(hooks)) {
  setObjectName("frmBookSetup");
  setWindowTitle(QStringLiteral("单词书本设置"));
  setModal(true);
  Build();
}

TfrmBookSetup::~TfrmBookSetup() = default;

void TfrmBookSetup::Build() {
  auto* layout = new QVBoxLayout(this);
  auto* header = new QLabel(QStringLiteral("书本：%1").arg(QString::fromStdString(book_.Name())));
  header->setObjectName("lblBookName");
  layout->addWidget(header);
  pages_ = new QTabWidget(this);
  pages_->setObjectName("pcBookSetup");
  // The tab order must match the TBookSetupPage values, because places index page_layouts by
  // casting their page.
  const char* titles[] = {"基  本", "其  它", "高  级", "复  习", "初始化"};
  std::vector<QVBoxLayout*> page_layouts;
  for (const char* title : titles) {
    auto* page = new QWidget;
    page_layouts.push_back(new QVBoxLayout(page));
    pages_->addTab(page, QString::fromUtf8(title));
  }
  std::map<int, QFormLayout*> groups;
  for (const TPlace& place : Places()) {
    // The reference into the map lets the first place of a group create its box on that place's
    // page; later places with the same number reuse that box.
    QFormLayout*& form = groups[place.group_number];
    if (form == nullptr) {
      auto* box = new QGroupBox(QString::fromUtf8(place.group));
      box->setObjectName(QStringLiteral("GroupBox%1").arg(place.group_number));
      box->setAutoFillBackground(true);
      form = new QFormLayout(box);
      page_layouts[static_cast<std::size_t>(place.page)]->addWidget(box);
    }
    const QString caption = QString::fromUtf8(place.caption);
    QWidget* widget = nullptr;
    // The day offset and the review-grade boxes build composite rows of their own and are
    // registered in controls_ there, not here.
    if (place.key == kDayOffset) {
      auto* row = new QWidget;
      BuildDayOffset(row);
      form->addRow(row);
      continue;
    }
    if (place.key == kReviewGrades) {
      auto* boxes = new QWidget;
      BuildReviewBoxes(boxes);
      form->addRow(boxes);
      continue;
    }
    // Each algorithm row is a list of stored algorithms plus a button that opens the editor for
    // that algorithm type. The lists are filled later by FillAlgorithmLists.
    if (IsAlgorithmKey(place.key)) {
      auto* list = new QComboBox;
      list->setObjectName(QStringLiteral("key%1").arg(place.key));
      auto* button = new QPushButton(QStringLiteral("设置"));
      const int type = place.key == kAbilityKey ? kAbilityType : kSpeedType;
      button->setObjectName(type == kAbilityType ? "btnAbilityAlgorithm" : "btnSpeedAlgorithm");
      connect(button, &QPushButton::clicked, this, [this, type] { OpenAlgorithmEditor(type); });
      (type == kAbilityType ? ability_list_ : speed_list_) = list;
      (type == kAbilityType ? ability_button_ : speed_button_) = button;
      auto* row = new QHBoxLayout;
      row->addWidget(list, 1);
      row->addWidget(button);
      form->addRow(caption, row);
      // ControlValues reads these keys from ability_list_ and speed_list_ directly; the controls_
      // entry lets Control find them.
      controls_[place.key] = list;
      continue;
    }
    if (IsLetterKey(place.key)) {
      auto* letters = new QComboBox;
      // Letters A to Z at positions 0 to 25. LetterPosition and LetterCode convert between a
      // position and the stored key.
      for (char letter = 'A'; letter <= 'Z'; ++letter) letters->addItem(QString(QChar(letter)));
      widget = letters;
    } else if (const TKeyControl* control = ControlOf(place.key)) {
      widget = MakeControl(*control, caption);
    }
    // A key with no control and no special case gets no row.
    if (widget == nullptr) continue;
    widget->setObjectName(QStringLiteral("key%1").arg(place.key));
    controls_[place.key] = widget;
    if (auto* combo = qobject_cast<QComboBox*>(widget)) combo->addItems(place.entries);
    if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
      if (*place.suffix) spin->setSuffix(QString::fromUtf8(place.suffix));
    }
    // Each review-window spin box gets a label that DayLabel rewrites whenever the day count
    // changes.
    if (place.key == kReviewWindowStart || place.key == kReviewWindowEnd) {
      auto* row = new QHBoxLayout;
      auto* label = new QLabel;
      label->setObjectName(QStringLiteral("lblDay%1").arg(place.key));
      day_labels_[place.key] = label;
      auto* spin = qobject_cast<QSpinBox*>(widget);
      connect(spin, &QSpinBox::valueChanged, label,
              [label](int days) { label->setText(QString::fromStdString(zidezo::DayLabel(days))); });
      row->addWidget(widget);
      row->addWidget(label);
      form->addRow(caption, row);
    } else if (qobject_cast<QCheckBox*>(widget) != nullptr) {
      AddCheckToForm(form, widget);
    } else if (caption.isEmpty()) {
      form->addRow(widget);
    } else {
      form->addRow(caption, widget);
    }
    // The read-only remembered standard is shown right under the forgetting-rate row;
    // RefreshStatePanel fills it.
    if (place.key == kFixedPeriodHours) {
      remembered_standard_ = new QLineEdit;
      remembered_standard_->setObjectName("txtRememberedStandard");
      remembered_standard_->setReadOnly(true);
      form->addRow(QStringLiteral("牢记标准："), remembered_standard_);
    }
    // The state panel follows the state-count row, and changing the count redraws the panel and
    // the default-grade list.
    if (place.key == kGradesInUse) {
      auto* panel = new QWidget;
      BuildStatePanel(panel);
      form->addRow(panel);
      connect(qobject_cast<QComboBox*>(widget), &QComboBox::currentIndexChanged, this, [this] { RefreshStatePanel(); });
    }
  }
  auto* initialise_page = new QGroupBox(QStringLiteral("书本初始化"));
  initialise_page->setObjectName("GroupBox7");
  initialise_page->setAutoFillBackground(true);
  BuildInitialisePage(initialise_page);
  page_layouts[static_cast<std::size_t>(TBookSetupPage::Initialise)]->addWidget(initialise_page);
  // Runs after every box is in place, because it measures each box's size hint.
  for (auto* page_layout : page_layouts) SpreadGroups(page_layout);
  layout->addWidget(pages_);

  auto* buttons = new QHBoxLayout;
  defaults_ = new QPushButton(QStringLiteral("缺省"));
  save_defaults_ = new QPushButton(QStringLiteral("保存成缺省"));
  ok_ = new QPushButton(QStringLiteral("确定"));
  cancel_ = new QPushButton(QStringLiteral("取消"));
  ok_->setDefault(true);
  for (auto* button : {defaults_, save_defaults_}) buttons->addWidget(button);
  buttons->addStretch();
  for (auto* button : {ok_, cancel_}) buttons->addWidget(button);
  layout->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, &TfrmBookSetup::accept);
  connect(cancel_, &QPushButton::clicked, this, &TfrmBookSetup::reject);
  connect(defaults_, &QPushButton::clicked, this, &TfrmBookSetup::ShowDefaults);
  connect(save_defaults_, &QPushButton::clicked, this, &TfrmBookSetup::SaveAsDefault);

  // Only focus mode starts it; done stops it.
  flash_ = new TFocusFlash(this);
}

// Check kinds become check boxes carrying their caption, and Number kinds become spin boxes with
// the control's range and step. A Value kind is either the start-day date or the colour button.
QWidget* TfrmBookSetup::MakeControl(const TKeyControl& control, const QString& caption) {
  switch (control.kind) {
    case TKeyControl::Kind::Check:
    case TKeyControl::Kind::CheckExactly1: return new QCheckBox(caption);
    case TKeyControl::Kind::List: return new QComboBox;
    case TKeyControl::Kind::Number: {
      auto* spin = new QSpinBox;
      spin->setRange(control.low, control.high);
      spin->setSingleStep(StepOf(control.key));
      return spin;
    }
    case TKeyControl::Kind::Value: break;
  }
  if (control.key == kReciteStartDay) {
    auto* date = new QDateEdit;
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // Dates before day 0 cannot be picked.
    date->setMinimumDate(DateOfDay(0));
    return date;
  }
  auto* field = new QPushButton;  // the listening colour
  field->setToolTip(QStringLiteral("听力颜色"));
  // choose_colour starts from the current colour. Only a true result repaints the button and
  // updates its property.
  connect(field, &QPushButton::clicked, this, [this, field] {
    int colour = field->property(kColourProperty).toInt();
    if (hooks_.choose_colour(this, colour)) ShowColour(field, colour);
  });
  return field;
}

void TfrmBookSetup::BuildStatePanel(QWidget* group) {
  auto* grid = new QGridLayout(group);
  grid->setContentsMargins(0, 0, 0, 0);
  for (int slot = 0; slot < kStateSlots; ++slot) {
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("lblState%1").arg(slot));
    label->setAutoFillBackground(true);
    label->setFrameShape(QFrame::Panel);
    label->setCursor(Qt::PointingHandCursor);
    label->installEventFilter(this);
    state_labels_[static_cast<std::size_t>(slot)] = label;
    // Three labels per row, so slot 4 sits at row 1, column 1.
    grid->addWidget(label, slot / 3, slot % 3);
  }
}

void TfrmBookSetup::BuildDayOffset(QWidget* group) {
  auto* row = new QHBoxLayout(group);
  row->setContentsMargins(0, 0, 0, 0);
  day_direction_ = new QComboBox;
  day_direction_->setObjectName("cboDayDirection");
  day_direction_->addItems({QStringLiteral("顺延时间"), QStringLiteral("提前时间")});
  day_count_ = new QSpinBox;
  day_count_->setObjectName("key26");
  // 0 to 10000 days; the direction box decides whether the count is ahead or behind today.
  day_count_->setRange(0, 10000);
  day_count_->setSuffix(QStringLiteral("天"));
  day_date_ = new QDateEdit;
  day_date_->setObjectName("dtpDayOffset");
  day_date_->setCalendarPopup(true);
  day_date_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  row->addWidget(day_direction_);
  row->addWidget(day_count_);
  row->addWidget(day_date_);
  // Control(kDayOffset) returns the count box, while ControlValues builds the key from both the
  // direction and the count.
  controls_[kDayOffset] = day_count_;
  // Direction and count both drive the date, and the date drives them back. syncing_day_ stops
  // each change from echoing.
  connect(day_direction_, &QComboBox::currentIndexChanged, this, &TfrmBookSetup::SyncDayOffsetFromCount);
  connect(day_count_, &QSpinBox::valueChanged, this, &TfrmBookSetup::SyncDayOffsetFromCount);
  connect(day_date_, &QDateEdit::dateChanged, this, &TfrmBookSetup::SyncDayOffsetFromDate);
}

void TfrmBookSetup::BuildReviewBoxes(QWidget* group) {
  auto* grid = new QGridLayout(group);
  grid->setContentsMargins(0, 0, 0, 0);
  // "状态未设定" first, then state 11, then states 1 .. 10.
  const int grades[] = {0, kRememberedGrade, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  int cell = 0;
  for (int grade : grades) {
    auto* box = new QCheckBox(grade == 0 ? QStringLiteral("状态未设定") : QString());
    box->setObjectName(QStringLiteral("chkReviewGrade%1").arg(grade));
    // The map is ordered by grade, not by grid position; ReviewBox and the loops in LoadControls
    // and ControlValues look boxes up by grade.
    review_boxes_[grade] = box;
    grid->addWidget(box, cell / 4, cell % 4);
    ++cell;
  }
  all_review_boxes_ = new QCheckBox(QStringLiteral("设置全部的记忆状态"));
  all_review_boxes_->setObjectName("chkAllReviewGrades");
  // cell is 12 after the loop, so this box spans row 4, columns 0 to 3, below the three rows of
  // grade boxes.
  grid->addWidget(all_review_boxes_, cell / 4 + 1, 0, 1, 4);
  // clicked fires only on a user click, so LoadControls can clear this box without unchecking
  // every grade.
  connect(all_review_boxes_, &QCheckBox::clicked, this, [this](bool checked) {
    for (auto& [grade, box] : review_boxes_) box->setChecked(checked);
  });
  // The key maps to the container widget; its value is read and written through the grade boxes.
  controls_[kReviewGrades] = group;
}

void TfrmBookSetup::BuildInitialisePage(QWidget* page) {
  auto* form = new QGridLayout(page);
  struct TOption {
    const char* caption;
    const char* value_caption;
    int low, high, initial;
  };
  // Options with a value caption get a spin box with the given range and starting value; the
  // others are plain check boxes.
  const TOption options[] = {
      {"遍数清零", nullptr, 0, 0, 0},
      {"记忆状态清空", nullptr, 0, 0, 0},
      {"清空记忆历史", nullptr, 0, 0, 0},
      {"清空背记总时间", nullptr, 0, 0, 0},
      {"重置背记日期", nullptr, 0, 0, 0},
      {"重置记忆分值", "新分值：", 0, 10000, 0},
      {"设置遗忘速率", "新数值：", 1, 32000, kInitialSpeed},
      {"重置乱序的乱码", nullptr, 0, 0, 0},
      {"设置无图片文件单词分值", "新分值：", 0, 10000, 0},
      {"设置无语音文件单词分值", "新分值：", 0, 10000, 0},
  };
  int row = 0;
  for (const TOption& option : options) {
    const QString caption = QString::fromUtf8(option.caption);
    auto* box = new QCheckBox(caption);
    // Both maps are keyed by caption, and Initialise looks the widgets up by these same texts.
    initialise_options_[caption] = box;
    form->addWidget(box, row, 0);
    if (option.value_caption != nullptr) {
      auto* label = new QLabel(QString::fromUtf8(option.value_caption));
      auto* value = new QSpinBox;
      value->setRange(option.low, option.high);
      value->setValue(option.initial);
      initialise_values_[caption] = value;
      form->addWidget(label, row, 1);
      form->addWidget(value, row, 2);
      // The recording option is not offered: it stays off.
      if (caption == QStringLiteral("设置无语音文件单词分值")) {
        for (QWidget* hidden : std::initializer_list<QWidget*>{box, label, value}) hidden->setVisible(false);
      }
    }
    ++row;
  }
  initialise_ = new QPushButton(QStringLiteral("初始化"));
  initialise_->setObjectName("btnInitialise");
  form->addWidget(initialise_, row, 0);
  connect(initialise_, &QPushButton::clicked, this, &TfrmBookSetup::Initialise);
}

QWidget* TfrmBookSetup::Control(int key) const {
  const auto found = controls_.find(key);
  return found == controls_.end() ? nullptr : found->second;
}

// Found by object name, so a number with no box gives nullptr.
QGroupBox* TfrmBookSetup::Group(int number) const {
  return findChild<QGroupBox*>(QStringLiteral("GroupBox%1").arg(number));
}

QComboBox* TfrmBookSetup::AlgorithmList(int type) const {
  return type == kAbilityType ? ability_list_ : speed_list_;
}

QPushButton* TfrmBookSetup::AlgorithmButton(int type) const {
  return type == kAbilityType ? ability_button_ : speed_button_;
}

QCheckBox* TfrmBookSetup::ReviewBox(int grade) const {
  const auto found = review_boxes_.find(grade);
  return found == review_boxes_.end() ? nullptr : found->second;
}

QLabel* TfrmBookSetup::DayLabel(int key) const {
  const auto found = day_labels_.find(key);
  return found == day_labels_.end() ? nullptr : found->second;
}

QCheckBox* TfrmBookSetup::InitialiseOption(const QString& caption) const {
  const auto found = initialise_options_.find(caption);
  return found == initialise_options_.end() ? nullptr : found->second;
}

QSpinBox* TfrmBookSetup::InitialiseValue(const QString& caption) const {
  const auto found = initialise_values_.find(caption);
  return found == initialise_values_.end() ? nullptr : found->second;
}

// Zero or a negative number means the normal dialog.
void TfrmBookSetup::SetFocusGroup(int group) { focus_group_ = group > 0 ? group : 0; }

int TfrmBookSetup::Today() const { return DayOf(Now()); }

// The first showing after each done loads everything; later show events, such as restoring from
// minimised, only pass the event on.
void TfrmBookSetup::showEvent(QShowEvent* event) {
  // Shown again after being minimised: the learner's edits and the initialisation stay.
  if (opened_) {
    QDialog::showEvent(event);
    return;
  }
  opened_ = true;
  // The category list: "所有分类", then the names in the order book key 56 counts them.
  auto* categories = qobject_cast<QComboBox*>(Control(kCategoryFilter));
  categories->clear();
  categories->addItem(QStringLiteral("所有分类"));
  TWordInformation information(center_.Channel(), book_.User().Number());
  for (const TCategory& category : information.ListCategoryNames()) {
    categories->addItem(QString::fromStdString(category.name));
  }
  // Dropping any shown defaults makes SaveAsDefault start from the book's own configuration again.
  defaults_shown_.reset();
  book_changed_ = false;
  LoadControls(book_.Config());

  // In focus mode, OK and both defaults buttons are hidden, leaving only Cancel, and the page
  // holding the focus group is opened.
  const bool focus = focus_group_ > 0;
  for (auto* button : {ok_, defaults_, save_defaults_}) button->setVisible(!focus);
  pages_->setCurrentIndex(static_cast<int>(focus ? BookSetupPageOfFocusGroup(focus_group_) : TBookSetupPage::Basic));
  if (focus) {
    flash_->Start(Group(focus_group_));
  } else {
    flash_->Stop();
  }
  QDialog::showEvent(event);
}

// Fills every widget from a configuration: the book's own on opening, or the defaults from
// ShowDefaults. Every stored value goes into loaded_ for ControlValues.
void TfrmBookSetup::LoadControls(const TUserBookConfig& config) {
  slots_ = StateSlotsOf(config);
  const TUserConfig& user_config = book_.User().Config();
  // The state colours belong to the learner's configuration, not to the book's.
  for (int slot = 0; slot < kStateSlots; ++slot) slot_colours_[static_cast<std::size_t>(slot)] = user_config.ColourKey(slot);
  loaded_.clear();
  for (const auto& control : BookSetupControls()) {
    const int stored = config.Key(control.key);
    loaded_[control.key] = stored;
    QWidget* widget = Control(control.key);
    if (control.key == kDayOffset) {
      // Both setters would call SyncDayOffsetFromCount with half-updated values, so they run with
      // syncing_day_ set. The date is then computed once from the final direction and count.
      const TDayOffset offset = DayOffsetOfKey(ShownValue(control, stored));
      syncing_day_ = true;
      day_direction_->setCurrentIndex(offset.ahead ? 1 : 0);
      day_count_->setValue(offset.count);
      syncing_day_ = false;
      SyncDayOffsetFromCount();
    } else if (control.key == kReviewGrades) {
      for (auto& [grade, box] : review_boxes_) box->setChecked(ReviewBoxChecked(stored, grade));
      all_review_boxes_->setChecked(false);
    } else if (control.key == kDefaultGrade) {
      continue;  // filled with the state panel
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
      check->setChecked(ShownValue(control, stored) == 1);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      // An empty list gets index -1; otherwise ShownValue receives the entry count to fit the
      // value into the list.
      combo->setCurrentIndex(combo->count() == 0 ? -1 : ShownValue(control, stored, combo->count()));
    } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
      spin->setValue(ShownValue(control, stored));
    } else if (auto* date = qobject_cast<QDateEdit*>(widget)) {
      date->setDate(DateOfDay(stored));
    } else if (auto* field = qobject_cast<QPushButton*>(widget)) {
      ShowColour(field, stored);
    }
  }
  // The letter keys are not in the controls table and are loaded here by position.
  for (int key : {kFirstLetter, kLastLetter}) {
    loaded_[key] = config.Key(key);
    qobject_cast<QComboBox*>(Control(key))->setCurrentIndex(LetterPosition(key, config.Key(key)));
  }
  // These keys have no plain widget, so only their stored values are recorded here for later use.
  loaded_[kDefaultGrade] = config.Key(kDefaultGrade);
  loaded_[kAbilityKey] = config.Key(kAbilityKey);
  loaded_[kSpeedKey] = config.Key(kSpeedKey);
  // setValue emits valueChanged only when the value differs, so the day labels are set directly.
  for (int key : {kReviewWindowStart, kReviewWindowEnd}) {
    DayLabel(key)->setText(QString::fromStdString(zidezo::DayLabel(qobject_cast<QSpinBox*>(Control(key))->value())));
  }
  // RefreshStatePanel rebuilds the default-grade list, so the stored default grade can only be
  // selected afterwards.
  RefreshStatePanel();
  auto* default_grade = qobject_cast<QComboBox*>(Control(kDefaultGrade));
  // No selection counts as position 0.
  const int count_position = std::max(qobject_cast<QComboBox*>(Control(kGradesInUse))->currentIndex(), 0);
  default_grade->setCurrentIndex(StatePanelOf(slots_, count_position, config.Key(kDefaultGrade)).default_grade_position);
  FillAlgorithmLists();
}

void TfrmBookSetup::RefreshStatePanel() {
  const int count_position = std::max(qobject_cast<QComboBox*>(Control(kGradesInUse))->currentIndex(), 0);
  auto* default_grade = qobject_cast<QComboBox*>(Control(kDefaultGrade));
  const int chosen = default_grade->currentIndex();
  // The current default-grade choice is kept across the rebuild; no selection counts as 0.
  const TStatePanel panel = StatePanelOf(slots_, count_position, chosen < 0 ? 0 : chosen);
  // Every label is hidden first, so slots beyond the current state count stay hidden.
  for (QLabel* label : state_labels_) label->setVisible(false);
  for (std::size_t i = 0; i < panel.shown_slots.size(); ++i) {
    const int slot = panel.shown_slots[i];
    QLabel* label = StateLabel(slot);
    label->setText(QString::fromStdString(panel.labels[i]));
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, ColourOf(slot_colours_[static_cast<std::size_t>(slot)]));
    label->setPalette(palette);
    label->setVisible(true);
  }
  // Signals are blocked so that clearing and refilling the list emits no index changes.
  default_grade->blockSignals(true);
  default_grade->clear();
  for (const std::string& name : panel.default_grades) default_grade->addItem(QString::fromStdString(name));
  default_grade->setCurrentIndex(panel.default_grade_position);
  default_grade->blockSignals(false);
  remembered_standard_->setText(QString::number(panel.remembered_standard));
  // The review boxes carry the state names: state 11's box, then states 1 .. 10.
  for (int slot = 0; slot < kStateSlots; ++slot) {
    ReviewBox(GradeOfSlot(slot))->setText(QString::fromStdString(slots_.names[static_cast<std::size_t>(slot)]));
  }
}

// Fills both lists from the stored algorithms and selects the ID recorded in loaded_. An ID not in
// the list falls back to the first entry, and an empty list gets -1.
void TfrmBookSetup::FillAlgorithmLists() {
  TAlgorithmStore store(center_.Channel(), book_.User().Number());
  for (int type : {kAbilityType, kSpeedType}) {
    QComboBox* list = AlgorithmList(type);
    list->clear();
    std::vector<TAlgorithm> algorithms;
    store.ListAlgorithms(type, algorithms);
    for (const TAlgorithm& algorithm : algorithms) list->addItem(QString::fromStdString(algorithm.title), algorithm.id);
    const int configured = ValueOf(loaded_, type == kAbilityType ? kAbilityKey : kSpeedKey);
    const int found = list->findData(configured);
    list->setCurrentIndex(found >= 0 ? found : (list->count() > 0 ? 0 : -1));
  }
}

void TfrmBookSetup::SyncDayOffsetFromCount() {
  if (syncing_day_) return;
  syncing_day_ = true;
  // Direction index 1 is the ahead entry, so ahead with 3 days sets the date three days from today
  // in DateOfDayOffset's terms.
  const TDayOffset offset{day_direction_->currentIndex() == 1, day_count_->value()};
  day_date_->setDate(DateOfDay(DateOfDayOffset(Today(), offset)));
  syncing_day_ = false;
}

// The reverse conversion: the picked date becomes a direction and a day count relative to today.
void TfrmBookSetup::SyncDayOffsetFromDate() {
  if (syncing_day_) return;
  syncing_day_ = true;
  const TDayOffset offset = DayOffsetOfDate(Today(), DayOfDate(day_date_->date()));
  day_direction_->setCurrentIndex(offset.ahead ? 1 : 0);
  day_count_->setValue(offset.count);
  syncing_day_ = false;
}

// A left press on a state label opens that state's editor and consumes the event; every other
// event goes to QDialog.
bool TfrmBookSetup::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    for (int slot = 0; slot < kStateSlots; ++slot) {
      if (watched == StateLabel(slot)) {
        EditState(slot);
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Slots outside 0 to kStateSlots-1 are ignored. A rejected editor or an empty name leaves the slot
// untouched.
void TfrmBookSetup::EditState(int slot) {
  if (slot < 0 || slot >= kStateSlots) return;
  const auto at = static_cast<std::size_t>(slot);
  TfrmReciteStateInfo dialog(hooks_, slots_.Value(slot), QString::fromStdString(slots_.names[at]), slot_colours_[at],
                             this);
  if (hooks_.run(dialog) != QDialog::Accepted || dialog.Name().isEmpty()) return;
  slots_.SetValue(slot, dialog.Value());
  slots_.names[at] = dialog.Name().toStdString();
  slot_colours_[at] = dialog.Colour();
  // The colour is the learner's at once; without a row it shows only while the dialog is open.
  book_.User().Config().SetColourKey(slot, dialog.Colour());
  RefreshStatePanel();
}

// Turns the widgets back into key values. Each table key goes through StoredValue together with
// its loaded value; letters and algorithms are added at the end.
TKeyValues TfrmBookSetup::ControlValues() const {
  TKeyValues values;
  for (const auto& control : BookSetupControls()) {
    QWidget* widget = Control(control.key);
    // Keys never loaded get whatever ValueOf returns for a missing key.
    const int stored = ValueOf(loaded_, control.key);
    int shown = 0;
    if (control.key == kDayOffset) {
      shown = KeyOfDayOffset({day_direction_->currentIndex() == 1, day_count_->value()});
    } else if (control.key == kReviewGrades) {
      shown = stored & ~kAllReviewBoxes;  // bits beyond the twelve boxes stay
      for (const auto& [grade, box] : review_boxes_) shown = WithReviewBox(shown, grade, box->isChecked());
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
      shown = check->isChecked() ? 1 : 0;
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      // No selection is written as 0.
      shown = std::max(combo->currentIndex(), 0);
    } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
      shown = spin->value();
    } else if (auto* date = qobject_cast<QDateEdit*>(widget)) {
      shown = DayOfDate(date->date());
    } else if (auto* field = qobject_cast<QPushButton*>(widget)) {
      shown = field->property(kColourProperty).toInt();
    }
    values[control.key] = StoredValue(control, stored, shown);
  }
  for (int key : {kFirstLetter, kLastLetter}) {
    // The letter position is converted back to the stored code.
    values[key] = LetterCode(qobject_cast<QComboBox*>(Control(key))->currentIndex());
  }
  // An empty algorithm list keeps the loaded ID.
  values[kAbilityKey] = ChosenAlgorithm(ability_list_, ValueOf(loaded_, kAbilityKey));
  values[kSpeedKey] = ChosenAlgorithm(speed_list_, ValueOf(loaded_, kSpeedKey));
  return values;
}

// State slots are written after the key values, so they overwrite any keys the two share.
void TfrmBookSetup::WriteControls(TUserBookConfig& config) const {
  for (const auto& [key, value] : ControlValues()) config.Set(key, value);
  WriteStateSlots(slots_, config);
}

void TfrmBookSetup::accept() {
  if (focus_group_ > 0) return;  // focus mode stores nothing
  // The widgets are written into a copy, so the book's configuration changes only once StoreAll
  // succeeds. On failure the dialog stays open with the edits.
  TUserBookConfig written = book_.Config();
  WriteControls(written);
  const int user = book_.User().Number();
  if (!written.StoreAll(user, book_.Number())) {
    hooks_.inform(this, QStringLiteral("书本设置没有保存：%1").arg(QString::fromStdString(center_.Channel().LastError())));
    return;
  }
  // Stored: the book takes the keys, and its programs the chosen texts (compiled at next use).
  book_.Config().Load(user, book_.Number());
  TAlgorithmStore store(center_.Channel(), user);
  book_.AbilityProgram().SetText(store.LoadAlgorithmContent(written.Key(kAbilityKey)));
  book_.SpeedProgram().SetText(store.LoadAlgorithmContent(written.Key(kSpeedKey)));
  // Marks the book as changed only after a successful store.
  book_changed_ = true;
  QDialog::accept();
}

// Every close, whether by OK, Cancel or Escape, stops the flash and clears opened_.
void TfrmBookSetup::done(int result) {
  flash_->Stop();
  opened_ = false;  // the next opening reads everything afresh
  QDialog::done(result);
}

// Sentence books and word books keep their defaults under different books.
int TfrmBookSetup::DefaultsBook() const { return book_.IsSentenceBook() ? kSentenceDefaultsBook : kWordDefaultsBook; }

void TfrmBookSetup::ShowDefaults() {
  auto defaults = std::make_unique<TUserBookConfig>(center_.Channel());
  // A failed load or an empty result leaves the current widgets and any earlier defaults
  // untouched.
  if (!defaults->LoadDefaults(book_.User().Number(), book_.Config(), DefaultsBook()) || defaults->Empty()) {
    hooks_.inform(this, QStringLiteral("找不到书本的缺省设置。"));
    return;
  }
  // The defaults are kept so that SaveAsDefault and Initialise can act on them; they are dropped
  // on the next opening.
  defaults_shown_ = std::move(defaults);
  LoadControls(*defaults_shown_);
}

// Starts from the shown defaults if any, otherwise from the book's configuration. The widget
// values are then written over it and saved as defaults, without touching the book's own keys.
void TfrmBookSetup::SaveAsDefault() {
  TUserBookConfig shown = defaults_shown_ ? *defaults_shown_ : book_.Config();
  WriteControls(shown);
  std::string error;
  if (!SaveBookSetupDefaults(shown, book_.User().Number(), DefaultsBook(), error)) {
    hooks_.inform(this, QStringLiteral("缺省设置没有保存：%1").arg(QString::fromStdString(error)));
  }
}

void TfrmBookSetup::Initialise() {
  // Each lookup expects a caption created in BuildInitialisePage; the captions must match exactly.
  const auto option = [this](const char* caption) { return InitialiseOption(QString::fromUtf8(caption))->isChecked(); };
  const auto value = [this](const char* caption) { return InitialiseValue(QString::fromUtf8(caption))->value(); };
  TInitialUserBook options;
  options.reset_rounds = option("遍数清零");
  options.reset_grades = option("记忆状态清空");
  options.clear_histories = option("清空记忆历史");
  options.reset_study_time = option("清空背记总时间");
  options.reset_dates = option("重置背记日期");
  options.set_ability = option("重置记忆分值");
  options.ability = value("重置记忆分值");
  options.set_speed = option("设置遗忘速率");
  options.speed = value("设置遗忘速率");
  options.shuffle = option("重置乱序的乱码");
  options.no_picture = option("设置无图片文件单词分值");
  options.no_picture_ability = value("设置无图片文件单词分值");
  options.no_recording = option("设置无语音文件单词分值");
  options.no_recording_ability = value("设置无语音文件单词分值");
  if (!hooks_.ask(this, QString::fromUtf8(kInitialiseQuestion))) return;
  const DataPaths& paths = center_.Paths();
  // Pictures and recordings are looked for under the data paths, which the no-picture and
  // no-recording options need.
  if (!book_.Initialise(options, paths.Wav().string(), paths.Picture().string())) {
    hooks_.inform(this, QStringLiteral("书本没有初始化：%1").arg(QString::fromStdString(center_.Channel().LastError())));
    return;
  }
  // A successful initialisation marks the book as changed even if the learner later cancels the
  // dialog.
  book_changed_ = true;
  hooks_.inform(this, QStringLiteral("书本初始化完成！"));
  // A shown default configuration carries the book's study seconds; they are zero now too.
  if (options.reset_study_time && defaults_shown_) {
    for (int key : {kStudySecondsToday, kStudySecondsTotal}) defaults_shown_->Set(key, 0);
  }
}

void TfrmBookSetup::OpenAlgorithmEditor(int type) {
  {
    // The editor is scoped so that it is destroyed before the lists are read again from the store.
    TfrmSetCodeFormat editor(center_, book_, type, hooks_, this);
    hooks_.run(editor);
  }
  // Both lists again, chosen from the shown configuration: a choice made before is replaced.
  FillAlgorithmLists();
}

}  // namespace zidezo::app
