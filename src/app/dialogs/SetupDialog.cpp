/*
 * Builds and runs one user's settings window. Places() says where each configuration key goes and
 * SetupControls() gives its kind and range; MakeControl turns each into a widget recorded in
 * controls_ by key. LoadControls and ControlValues move numbers between those widgets and a
 * TUserConfig. On each opening, showEvent refills the lists and snapshots the shown values; accept
 * writes every value and the file choices in one transaction and derives the change mask from that
 * snapshot, while reject reloads the stored keys. A positive focus group turns the window into a
 * view of one flashing group box that stores nothing.
 */
#include "dialogs/SetupDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "controls/Colours.h"
#include "controls/FocusFlash.h"
#include "controls/FormRows.h"
#include "data/AdoChannel.h"
#include "dialogs/AdjustQuestionOrderDialog.h"
#include "dialogs/UserBooksPanel.h"
#include "learners/BookSetupModel.h"
#include "learners/DataCenter.h"
#include "learners/User.h"
#include "learners/UserConfig.h"
#include "learners/Voices.h"
#include "learners/UserBook.h"
#include "shell/Dialogs.h"

namespace zidezo::app {

namespace {

using namespace UserKey;

// Name of the dynamic property in which each colour button keeps its current value; ControlValues
// and the colour picker read it back.
constexpr const char* kColourProperty = "bgr";

// Where each key sits: page, group (its caption, and its number: the focus code of help links
// that names the box) and caption.
struct TPlace {
  int key;
  int page;  // TSetupPage
  const char* group;
  // group_number also keys the form map in Build, so entries with the same number share one box,
  // and the first entry met decides that box's page and caption.
  int group_number;
  const char* caption;
  // Items for a combo box in index order; left empty for other kinds and for lists filled
  // elsewhere, such as the voice list at show time.
  QStringList entries;
};

const std::vector<TPlace>& Places() {
  const int basic = static_cast<int>(TSetupPage::Basic), other = static_cast<int>(TSetupPage::Other),
            advanced = static_cast<int>(TSetupPage::Advanced);
  // Order matters: rows appear in a box in this order, and boxes appear on their page in the order
  // their first entry is met.
  static const std::vector<TPlace> places = {
      {kPronunciation, basic, "声音", 4, "发音:", {"真人发音", "合成发音", "无发音"}},
      {kVoice, basic, "声音", 4, "引擎：", {}},
      {kSpeechRate, basic, "声音", 4, "速度：", {}},
      {kSpeechVolume, basic, "声音", 4, "声音：", {}},
      {kUseRelationColours, basic, "关联颜色", 1, "使用关联颜色", {}},
      {kRelationColour, basic, "关联颜色", 1, "关联:", {}},
      {kSecondRelationColour, basic, "关联颜色", 1, "关联2:", {}},
      {kSpeakOnClick, basic, "设置", 2, "点读", {}},
      {kShowReciteState, basic, "设置", 2, "在词况中显示记忆状态", {}},
      {kShowExampleTranslation, basic, "设置", 2, "在例句中显示中文释义", {}},
      {kShowCategories, basic, "设置", 2, "显示分类", {}},
      {kNoteLookedUpWords, basic, "设置", 2, "点查时添加生词到笔记本", {}},
      {kRelateNotedWords, basic, "设置", 2, "添加生词时关联生词", {}},
      {kLookUpWindowTime, basic, "设置", 2, "点查窗口悬停时间：", {"0秒", "4秒", "7秒", "10秒", "15秒", "800秒"}},
      {kStartFunction, other, "初始功能", 5, "初始功能：", {"背单词", "所有关联", "所有分类", "背句子"}},
      {kReadingFontSize, other, "阅读配置", 6, "阅读字体大小：", {}},
      {kReadingFont, other, "阅读配置", 6, "阅读字体名称：", {"Tahoma", "宋体"}},
      {kRelationDifficulties, other, "所有关联选择范围", 7, "", {}},
      {kCategoryRatings, other, "所有分类选择范围", 9, "", {}},
      {kSubtitleHeight, other, "杂项", 11, "字幕窗口高度：", {}},
      {kSubtitleFontSize, other, "杂项", 11, "字幕字体大小：", {}},
      {kShowBackdrop, advanced, "主界面显示", 3, "使用桌布", {}},
      {kBackdropColour, advanced, "主界面显示", 3, "桌布颜色", {}},
      {kCentreWindow, advanced, "主界面显示", 3, "居中显示", {}},
      {kBackdropPicture, advanced, "主界面显示", 3, "桌布图案：", {"无图片", "指定图片", "随机图片"}},
      {kBookPicture, advanced, "主界面显示", 3, "书本图片：", {"无图片", "指定图片", "随机图片"}},
      {kBackgroundMusic, advanced, "主界面显示", 3, "背景音乐：", {"无音乐", "指定音乐", "随机播放"}},
      {kExerciseAnswerColour, advanced, "习题配置", 10, "习题答题颜色：", {}},
      {kExerciseKeyColour, advanced, "习题配置", 10, "习题答案颜色：", {}},
      {kTypedAnswerBackground, advanced, "习题配置", 10, "输入题背景色：", {}},
      {kTeacherRemarkColour, advanced, "习题配置", 10, "老师批语颜色：", {}},
      {kExaminationMode, advanced, "习题配置", 10, "我在考试(禁查单词等）", {}},
      {kShowTipBar, advanced, "习题配置", 10, "显示操作提示工具栏", {}},
  };
  return places;
}

// Linear search over SetupControls(); it returns null for a key without a control, and Build then
// skips that key.
const TKeyControl* ControlOf(int key) {
  for (const auto& control : SetupControls()) {
    if (control.key == key) return &control;
  }
  return nullptr;
}

// The picture and music fields of "主界面显示": caption, the user's folder for the kind, filter.
struct TFileField {
  const char* caption;
  const char* change_box;
  bool picture;
};
// Indexed 0 to 2 in the same order as file_fields_, change_boxes_ and the user's desktop, book and
// music values.
constexpr TFileField kFileFields[3] = {
    {"桌布图片：", "更改桌布图片", true}, {"书本图片：", "更改书本图片", true}, {"音乐文件：", "更改背景音乐", false}};

// These two keys are bit sets shown as a row of six check boxes, one per bit, instead of a single
// widget.
bool IsBitSet(int key) { return key == kRelationDifficulties || key == kCategoryRatings; }

void ShowColour(QPushButton* field, int bgr) {
  // The value is kept on the button so it can be read back without converting the displayed
  // colour.
  field->setProperty(kColourProperty, bgr);
  field->setStyleSheet(QStringLiteral("background-color: %1").arg(ColourOf(bgr).name()));
}

}  // namespace

// Example: picture=true gives "图片文件 (*.[bB][mM][pP] *.[jJ][pP][gG])", so either case of each
// letter matches.
QString SetupFileFilter(bool picture) {
  // Each letter in both cases: the file system tells "a.Bmp" from "a.bmp", the choice does not.
  const auto any_case = [](const char* extension) {
    QString pattern = QStringLiteral("*.");
    for (const QChar letter : QString::fromLatin1(extension)) {
      // Non-letters pass through unchanged, so "mp3" becomes "*.[mM][pP]3".
      pattern += letter.isLetter() ? QStringLiteral("[%1%2]").arg(letter.toLower()).arg(letter.toUpper()) : QString(letter);
    }
    return pattern;
  };
  const char* first = picture ? "bmp" : "mp3";
  const char* second = picture ? "jpg" : "wav";
  return QStringLiteral("%1 (%2 %3)")
      .arg(picture ? QStringLiteral("图片文件") : QStringLiteral("音乐文件"), any_case(first), any_case(second));
}

TfrmSetup::TfrmSetup(TDataCenter& center, TUser& user, QWidget* parent)
    : QDialog(parent), center_(center), user_(user) {
  setObjectName("frmSetup");
  setWindowTitle(QStringLiteral("设置"));
  setModal(true);
  // Default source of confirmations, replaced by SetQuestion; Cancel is the default button, so
  // pressing Enter declines.
  ask_ = [this](const QString& text) {
    return QMessageBox::question(this, QStringLiteral("提醒"), text, QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Cancel) == QMessageBox::Ok;
  };
  ChooseFile = [this](const QString& caption, const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileName(this, caption, folder, filter);
  };
  // A function-local static shared by every TfrmSetup, used until SetUserDialogs supplies other
  // dialogs.
  static TMessageBoxes message_boxes;
  user_dialogs_ = &message_boxes;
  Build();
}

void TfrmSetup::SetQuestion(std::function<bool(const QString& text)> ask) {
  ask_ = std::move(ask);
  // The two book panels get the same question function, so their confirmations go through it too.
  for (TfmeUserBooks* panel : {word_books_, sentence_books_}) {
    TBookPrompts prompts = MessageBoxPrompts(panel);
    prompts.ask = ask_;
    panel->SetPrompts(prompts);
  }
}

void TfrmSetup::SetUserDialogs(IDialogs& dialogs, TUserDialogRun run) {
  user_dialogs_ = &dialogs;
  user_dialog_run_ = std::move(run);
}

void TfrmSetup::Warn(const QString& text) { QMessageBox::warning(this, QStringLiteral("提醒"), text); }

void TfrmSetup::Build() {
  auto* layout = new QVBoxLayout(this);
  auto* header = new QHBoxLayout;
  header->addWidget(new QLabel(QStringLiteral("当前用户:")));
  user_name_ = new QLabel(QString::fromStdString(user_.Name()));
  user_name_->setObjectName("lblUserName");
  header->addWidget(user_name_);
  auto* edit_user = new QPushButton(QStringLiteral("修改"));
  edit_user->setObjectName("btnEditCurrentUser");
  connect(edit_user, &QPushButton::clicked, this, &TfrmSetup::EditCurrentUser);
  header->addWidget(edit_user);
  header->addStretch();
  header->addWidget(new QLabel(QStringLiteral("编号：")));
  auto* number = new QLabel(QString::number(user_.Number()));
  number->setObjectName("lblUserNumber");
  header->addWidget(number);
  layout->addLayout(header);

  pages_ = new QTabWidget(this);
  pages_->setObjectName("pcSetup");
  // Tab order fixes the page indices: 0, 1 and 2 must match TSetupPage Basic, Other and Advanced,
  // because Places() entries index page_layouts with them.
  const char* titles[] = {"基  本", "其  它", "高  级"};
  std::vector<QVBoxLayout*> page_layouts;
  for (const char* title : titles) {
    auto* page = new QWidget;
    page_layouts.push_back(new QVBoxLayout(page));
    pages_->addTab(page, QString::fromUtf8(title));
  }
  std::map<int, QFormLayout*> groups;
  for (const TPlace& place : Places()) {
    // Taking a reference into the map lets a group's first entry create its box and later entries
    // reuse it.
    QFormLayout*& form = groups[place.group_number];
    if (form == nullptr) {
      auto* box = new QGroupBox(QString::fromUtf8(place.group));
      box->setObjectName(QStringLiteral("GroupBox%1").arg(place.group_number));
      box->setAutoFillBackground(true);
      form = new QFormLayout(box);
      page_layouts[static_cast<std::size_t>(place.page)]->addWidget(box);
    }
    const TKeyControl* control = ControlOf(place.key);
    // The box is already made at this point, so a group whose keys all lack controls still shows,
    // empty.
    if (control == nullptr) continue;
    QWidget* widget = MakeControl(*control, QString::fromUtf8(place.caption));
    if (auto* combo = qobject_cast<QComboBox*>(widget)) combo->addItems(place.entries);
    // Check boxes carry their own caption and bit-set rows have an empty one, so both span the
    // whole row instead of taking a label.
    const bool captioned_by_itself = qobject_cast<QCheckBox*>(widget) != nullptr || IsBitSet(place.key);
    if (qobject_cast<QCheckBox*>(widget) != nullptr) {
      AddCheckToForm(form, widget, 2);
    } else if (captioned_by_itself) {
      form->addRow(widget);
    } else {
      form->addRow(QString::fromUtf8(place.caption), widget);
    }
    // The file fields follow the background-music row, the last entry of group 3, so they close
    // that box.
    if (place.key == kBackgroundMusic) BuildFileFields(form);
    // The two show-all boxes are not configuration keys; they are read through ShowAllRelations
    // and ShowAllCategories and unchecked at each opening.
    if (place.key == kStartFunction) {
      show_all_relations_ = new QCheckBox(QStringLiteral("显示所有关联"));
      show_all_categories_ = new QCheckBox(QStringLiteral("显示所有分类"));
      AddCheckToForm(form, show_all_relations_, 2);
      AddCheckToForm(form, show_all_categories_, 2);
    }
  }
  clear_study_time_ = new QPushButton(QStringLiteral("清空学习时间"));
  clear_study_time_->setObjectName("btnClearStudyTime");
  adjust_order_ = new QPushButton(QStringLiteral("调整习题顺序"));
  adjust_order_->setObjectName("btnAdjustOrder");
  // Group 10 is the "习题配置" box, created by the loop above from its Places() entries.
  groups[10]->addRow(adjust_order_);
  groups[10]->addRow(clear_study_time_);
  connect(clear_study_time_, &QPushButton::clicked, this, &TfrmSetup::ClearStudyTime);
  connect(adjust_order_, &QPushButton::clicked, this, &TfrmSetup::AdjustQuestionOrder);
  for (auto* page_layout : page_layouts) page_layout->addStretch();
  pages_->addTab(BuildBooksPage(kWordBook), QStringLiteral("词  库"));
  pages_->addTab(BuildBooksPage(kSentenceBook), QStringLiteral("词群句库"));
  pages_->addTab(BuildUsersPage(), QStringLiteral("用户维护"));
  layout->addWidget(pages_);

  // "使用桌布" and "桌布颜色" show at once; "取消" reloads the stored keys and undoes them.
  connect(qobject_cast<QCheckBox*>(Control(kShowBackdrop)), &QCheckBox::toggled, this, [this](bool on) {
    // Skipped while LoadControls sets the box, so loading never writes the config, and in focus
    // mode, which stores nothing.
    if (focus_group_ > 0 || loading_) return;
    user_.Config().Set(kShowBackdrop, on ? 1 : 0);
    if (ApplyUserSettings) ApplyUserSettings();
    // Brings this dialog back to the front after the main window has applied the new backdrop
    // setting.
    raise();
    activateWindow();
  });

  auto* buttons = new QHBoxLayout;
  defaults_ = new QPushButton(QStringLiteral("缺省(&D)"));
  ok_ = new QPushButton(QStringLiteral("确定"));
  cancel_ = new QPushButton(QStringLiteral("取消"));
  save_defaults_ = new QPushButton(QStringLiteral("保存为缺省"));
  ok_->setDefault(true);
  for (auto* button : {defaults_, ok_, cancel_, save_defaults_}) buttons->addWidget(button);
  layout->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, &TfrmSetup::accept);
  connect(cancel_, &QPushButton::clicked, this, &TfrmSetup::reject);
  // Defaults fill the controls and loaded_, so the extra bits of the bit sets come from the
  // defaults too; nothing is stored until OK.
  connect(defaults_, &QPushButton::clicked, this, [this] { LoadControls(TUserConfig::LoadDefaults(center_.Channel())); });
  connect(save_defaults_, &QPushButton::clicked, this, &TfrmSetup::SaveAsDefault);

  flash_ = new TFocusFlash(this);
}

QWidget* TfrmSetup::MakeControl(const TKeyControl& control, const QString& caption) {
  QWidget* widget = nullptr;
  // Box i stands for bit i, in the order listed, so "未定" is bit 0 and "很难" is bit 5.
  if (IsBitSet(control.key)) {
    widget = new QWidget;
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    for (const char* rating : {"未定", "极易", "容易", "中等", "困难", "很难"}) {
      auto* box = new QCheckBox(QString::fromUtf8(rating));
      row->addWidget(box);
      bit_boxes_[control.key].push_back(box);
    }
  } else if (control.kind == TKeyControl::Kind::Check || control.kind == TKeyControl::Kind::CheckExactly1) {
    widget = new QCheckBox(caption);
  } else if (control.kind == TKeyControl::Kind::List) {
    widget = new QComboBox;
  } else if (control.kind == TKeyControl::Kind::Number) {
    // Speech rate and volume get a slider with a value label. controls_ records the slider itself,
    // not the returned container, so LoadControls and ControlValues find a QSlider.
    if (control.key == kSpeechRate || control.key == kSpeechVolume) {
      // The slider with its value beside it.
      widget = new QWidget;
      auto* row = new QHBoxLayout(widget);
      row->setContentsMargins(0, 0, 0, 0);
      auto* slider = new QSlider(Qt::Horizontal);
      slider->setRange(control.low, control.high);
      auto* value = new QLabel(QString::number(slider->value()));
      value->setObjectName(QStringLiteral("lblValue%1").arg(control.key));
      // The width of "-100" is reserved so the layout does not shift as the number changes.
      value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("-100")));
      connect(slider, &QSlider::valueChanged, value, [value](int now) { value->setNum(now); });
      row->addWidget(slider);
      row->addWidget(value);
      slider_values_[control.key] = value;
      slider->setObjectName(QStringLiteral("key%1").arg(control.key));
      // It returns early because the naming and registration below would otherwise replace the
      // slider's entry with the container.
      controls_[control.key] = slider;
      return widget;
    } else {
      auto* spin = new QSpinBox;
      spin->setRange(control.low, control.high);
      if (control.key == kSubtitleHeight) spin->setSingleStep(5);
      widget = spin;
    }
  } else {
    auto* field = new QPushButton;
    field->setFlat(false);
    connect(field, &QPushButton::clicked, this, [this, field, key = control.key] {
      // The picker opens on the colour currently held in the button's property.
      const QColor chosen = QColorDialog::getColor(ColourOf(field->property(kColourProperty).toInt()), this);
      if (!chosen.isValid()) return;
      ShowColour(field, BgrOf(chosen));
      // Only the backdrop colour takes effect at once, and only outside focus mode; reject's
      // reload undoes it.
      if (key == kBackdropColour && focus_group_ == 0) {
        user_.Config().Set(kBackdropColour, BgrOf(chosen));
        if (ApplyUserSettings) ApplyUserSettings();
      }
    });
    widget = field;
  }
  widget->setObjectName(QStringLiteral("key%1").arg(control.key));
  controls_[control.key] = widget;
  return widget;
}

QWidget* TfrmSetup::Control(int key) const {
  const auto found = controls_.find(key);
  return found == controls_.end() ? nullptr : found->second;
}

// Found by the object name Build gives each box, so the number matches group_number in Places().
QGroupBox* TfrmSetup::Group(int number) const { return findChild<QGroupBox*>(QStringLiteral("GroupBox%1").arg(number)); }

bool TfrmSetup::ShowAllRelations() const { return show_all_relations_->isChecked(); }

bool TfrmSetup::ShowAllCategories() const { return show_all_categories_->isChecked(); }

// Zero or any negative value means the normal, full window.
void TfrmSetup::SetFocusGroup(int group) { focus_group_ = group > 0 ? group : 0; }

void TfrmSetup::showEvent(QShowEvent* event) {
  // Shown again after being minimised: the learner's edits stay.
  if (opened_) {
    QDialog::showEvent(event);
    return;
  }
  // opened_ is cleared again in done, so this refill runs once per opening.
  opened_ = true;
  // The voice list is read at every opening: voices start on first use.
  auto* voices = qobject_cast<QComboBox*>(Control(kVoice));
  voices->clear();
  TVoices& engine = center_.Voices();
  for (int i = 0; i < engine.Count(); ++i) voices->addItem(QString::fromStdString(engine.Description(i)));
  show_all_relations_->setChecked(false);
  show_all_categories_->setChecked(false);
  for (QCheckBox* box : change_boxes_) box->setChecked(false);
  file_fields_[0]->setText(QString::fromStdString(user_.DeskTopPicture()));
  file_fields_[1]->setText(QString::fromStdString(user_.BookPicture()));
  file_fields_[2]->setText(QString::fromStdString(user_.MusicFile()));
  user_name_->setText(QString::fromStdString(user_.Name()));
  word_books_->Fill();
  sentence_books_->Fill();
  FillUsers();
  LoadControls(user_.Config());
  // The snapshot is taken right after loading, so accept's change mask compares against what was
  // shown at opening.
  snapshot_ = ControlValues();
  change_mask_ = 0;

  const bool focus = focus_group_ > 0;
  for (auto* button : {ok_, defaults_, save_defaults_}) button->setVisible(!focus);
  const int users = static_cast<int>(TSetupPage::Users);
  int page = static_cast<int>(focus ? SetupPageOfFocusGroup(focus_group_) : TSetupPage::Basic);
  // User maintenance is for administrators only.
  if (page == users && !user_.IsAdministrator()) page = static_cast<int>(TSetupPage::Basic);
  pages_->setCurrentIndex(page);
  for (int i = 0; i < pages_->count(); ++i) {
    // In focus mode only the chosen tab stays visible; otherwise every tab shows, except user
    // maintenance for a non-administrator.
    pages_->setTabVisible(i, focus ? i == page : (i != users || user_.IsAdministrator()));
  }
  if (focus) {
    flash_->Start(Group(focus_group_));
  } else {
    flash_->Stop();
  }
  QDialog::showEvent(event);
}

void TfrmSetup::LoadControls(const TUserConfig& config) {
  // loading_ tells the backdrop check box's handler that the toggles come from here, not from the
  // user.
  loading_ = true;
  for (const auto& control : SetupControls()) {
    const int stored = config.Key(control.key);
    // loaded_ keeps the stored numbers for ControlValues, which passes them to StoredValue and
    // keeps the bit-set bits beyond the six boxes.
    loaded_[control.key] = stored;
    QWidget* widget = Control(control.key);
    if (IsBitSet(control.key)) {
      const auto& boxes = bit_boxes_[control.key];
      // Example: a stored 5 (binary 101) checks boxes 0 and 2, "未定" and "容易".
      for (std::size_t bit = 0; bit < boxes.size(); ++bit) boxes[bit]->setChecked((stored >> bit) & 1);
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
      check->setChecked(ShownValue(control, stored) == 1);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      // An empty combo, such as a voice list with no voices, gets index -1 instead of asking
      // ShownValue to fit zero items.
      combo->setCurrentIndex(combo->count() == 0 ? -1 : ShownValue(control, stored, combo->count()));
    } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
      spin->setValue(ShownValue(control, stored));
    } else if (auto* slider = qobject_cast<QSlider*>(widget)) {
      slider->setValue(ShownValue(control, stored));
    } else if (auto* field = qobject_cast<QPushButton*>(widget)) {
      ShowColour(field, stored);
    }
  }
  loading_ = false;
}

TKeyValues TfrmSetup::ControlValues() const {
  TKeyValues values;
  for (const auto& control : SetupControls()) {
    QWidget* widget = Control(control.key);
    int shown = 0;
    if (IsBitSet(control.key)) {
      // Bits beyond the six boxes are kept as stored.
      const auto& boxes = bit_boxes_.at(control.key);
      // Example: a loaded 0x4C with boxes 0 and 1 checked gives 0x40 | 0x03 = 0x43.
      shown = ValueOf(loaded_, control.key) & ~0x3F;
      for (std::size_t bit = 0; bit < boxes.size(); ++bit) {
        if (boxes[bit]->isChecked()) shown |= 1 << bit;
      }
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
      shown = check->isChecked() ? 1 : 0;
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      // A combo with no current item reads as index 0 rather than -1.
      shown = std::max(combo->currentIndex(), 0);
    } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
      shown = spin->value();
    } else if (auto* slider = qobject_cast<QSlider*>(widget)) {
      shown = slider->value();
    } else if (auto* field = qobject_cast<QPushButton*>(widget)) {
      shown = field->property(kColourProperty).toInt();
    }
    // Each shown value goes through StoredValue together with the loaded number, so the stored
    // result may depend on what was there before.
    values[control.key] = StoredValue(control, ValueOf(loaded_, control.key), shown);
  }
  return values;
}

void TfrmSetup::accept() {
  if (focus_group_ > 0) return;  // focus mode stores nothing
  const TKeyValues values = ControlValues();
  TUserConfig& config = user_.Config();
  for (const auto& [key, value] : values) config.Set(key, value);
  TAdoChannel& channel = center_.Channel();
  // The old file names are kept so they can be put back if the transaction fails.
  const std::string pictures[3] = {user_.DeskTopPicture(), user_.BookPicture(), user_.MusicFile()};
  user_.SetPictures(file_fields_[0]->text().toStdString(), file_fields_[1]->text().toStdString(), file_fields_[2]->text().toStdString());
  const bool stored =
      channel.InTransaction([&] { return config.SaveSettings() && user_.SavePictures() && user_.SaveBookOrder(); });
  if (!stored) {
    user_.SetPictures(pictures[0], pictures[1], pictures[2]);
    const QString why = QString::fromStdString(channel.LastError());
    // The in-memory config is reloaded from the stored keys so that memory and database agree
    // again after the failed save.
    config.Load(user_.Number());
    QMessageBox::warning(this, QStringLiteral("提醒"), QStringLiteral("设置没有保存：%1").arg(why));
    return;
  }
  user_.LoggedIn();
  // The mask compares the opening snapshot with the saved config over ChangeMaskKeys(), telling
  // the caller what changed.
  change_mask_ = SetupChangeMask(snapshot_, ConfigValues(config, ChangeMaskKeys()));
  QDialog::accept();
}

void TfrmSetup::reject() {
  // The configuration object may hold immediate effects ("使用桌布", "桌布颜色"); the stored keys
  // are the truth, and the main window shows them again.
  if (focus_group_ == 0) {
    user_.Config().Load(user_.Number());
    if (ApplyUserSettings) ApplyUserSettings();
  }
  QDialog::reject();
}

void TfrmSetup::done(int result) {
  flash_->Stop();
  opened_ = false;  // the next opening reads everything afresh
  QDialog::done(result);
}

QWidget* TfrmSetup::BuildBooksPage(int kind) {
  auto* panel = new TfmeUserBooks(center_, user_, kind);
  (kind == kWordBook ? word_books_ : sentence_books_) = panel;
  return panel;
}

QWidget* TfrmSetup::BuildUsersPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel(QStringLiteral("用户列表：")));
  user_list_ = new QListWidget(page);
  user_list_->setObjectName("lbUsers");
  layout->addWidget(user_list_);
  auto* buttons = new QHBoxLayout;
  // Each button's object name is its caption, which is how UserButton finds it again.
  const std::pair<const char*, void (TfrmSetup::*)()> commands[] = {
      {"添加", &TfrmSetup::AddUser}, {"删除", &TfrmSetup::DeleteSelectedUser}, {"修改", &TfrmSetup::ViewSelectedUser}};
  for (const auto& [caption, run] : commands) {
    auto* button = new QPushButton(QString::fromUtf8(caption), page);
    button->setObjectName(QString::fromUtf8(caption));
    connect(button, &QPushButton::clicked, this, run);
    buttons->addWidget(button);
  }
  layout->addLayout(buttons);
  // Moving through the list decides again which user buttons are enabled.
  connect(user_list_, &QListWidget::currentRowChanged, this, [this] { RefreshUserButtons(); });
  return page;
}

void TfrmSetup::BuildFileFields(QFormLayout* form) {
  for (int index = 0; index < 3; ++index) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    file_fields_[index] = new QLineEdit;
    file_fields_[index]->setObjectName(QStringLiteral("edtFile%1").arg(index));
    file_fields_[index]->setReadOnly(true);
    auto* choose = new QPushButton(QStringLiteral("..."));
    choose->setObjectName(QStringLiteral("btnFile%1").arg(index));
    choose->setMaximumWidth(choose->fontMetrics().horizontalAdvance(QStringLiteral(" ... ")) + 12);
    connect(choose, &QPushButton::clicked, this, [this, index] { ChooseFileFor(index); });
    line->addWidget(file_fields_[index]);
    line->addWidget(choose);
    form->addRow(QString::fromUtf8(kFileFields[index].caption), row);
  }
  for (int index = 0; index < 3; ++index) {
    change_boxes_[index] = new QCheckBox(QString::fromUtf8(kFileFields[index].change_box));
    change_boxes_[index]->setObjectName(QStringLiteral("chkChange%1").arg(index));
    AddCheckToForm(form, change_boxes_[index]);
  }
}

bool TfrmSetup::ChangeDesktopPicture() const { return change_boxes_[0]->isChecked(); }
bool TfrmSetup::ChangeBookPicture() const { return change_boxes_[1]->isChecked(); }
bool TfrmSetup::ChangeMusic() const { return change_boxes_[2]->isChecked(); }

QLabel* TfrmSetup::SliderValue(int key) const {
  const auto found = slider_values_.find(key);
  return found == slider_values_.end() ? nullptr : found->second;
}

void TfrmSetup::ChooseFileFor(int index) {
  const TFileField& field = kFileFields[index];
  // Indexes 0, 1 and 2 pick the desktop, book and music folders, matching kFileFields.
  const std::filesystem::path folder = index == 0 ? user_.DesktopFolder() : index == 1 ? user_.BookFolder() : user_.MusicFolder();
  const QString chosen =
      ChooseFile(QString::fromUtf8(field.caption), QString::fromStdString(folder.string()), SetupFileFilter(field.picture));
  // QFileDialog returns an empty string when the dialog is cancelled.
  if (chosen.isEmpty()) return;
  const std::filesystem::path file = chosen.toStdString();
  // A file of another kind is ignored, as the filter promised.
  if (field.picture ? !IsPictureFile(file) : !IsMusicFile(file)) return;
  std::string error;
  // The file is copied into the user's folder and only the returned name is shown; on failure the
  // field keeps its old text.
  const auto name = CopyIntoUserFolder(file, folder, error);
  if (!name) {
    Warn(QString::fromStdString(error));
    return;
  }
  // Only the field changes here; accept stores the name through SetPictures.
  file_fields_[index]->setText(QString::fromStdString(*name));
}

void TfrmSetup::FillUsers() {
  user_list_->clear();
  for (TUser* learner : center_.Learners()) {
    auto* item = new QListWidgetItem(QString::fromStdString(learner->Name()), user_list_);
    // The user number in UserRole lets the buttons find the user again through FindUser.
    item->setData(Qt::UserRole, learner->Number());
  }
  // Selecting the first row reaches RefreshUserButtons through currentRowChanged; the direct call
  // below also covers an empty list.
  if (user_list_->count() > 0) user_list_->setCurrentRow(0);
  RefreshUserButtons();
}

QPushButton* TfrmSetup::UserButton(const char* name) const { return user_list_->parentWidget()->findChild<QPushButton*>(QString::fromUtf8(name)); }

void TfrmSetup::RefreshUserButtons() {
  const QListWidgetItem* item = user_list_->currentItem();
  const TUser* selected = item ? center_.FindUser(item->data(Qt::UserRole).toInt()) : nullptr;
  // The administrator cannot be deleted; DeleteSelectedUser checks this again before asking.
  UserButton("删除")->setEnabled(selected != nullptr && !selected->IsAdministrator());
  UserButton("修改")->setEnabled(selected != nullptr);
}

void TfrmSetup::AddUser() {
  // A null result from EditUser means nothing was added, so the list is left as it is.
  if (EditUser(center_, nullptr, false, *user_dialogs_, this, user_dialog_run_) == nullptr) return;
  FillUsers();
  if (UsersChanged) UsersChanged();
}

void TfrmSetup::DeleteSelectedUser() {
  const QListWidgetItem* item = user_list_->currentItem();
  TUser* selected = item ? center_.FindUser(item->data(Qt::UserRole).toInt()) : nullptr;
  if (selected == nullptr || selected->IsAdministrator()) return;
  if (!ask_(QStringLiteral("您确实要删除当前用户吗？"))) return;
  std::string why;
  if (!center_.DeleteUser(selected, why)) {
    Warn(QString::fromStdString(why));
    return;
  }
  FillUsers();
  if (UsersChanged) UsersChanged();
}

void TfrmSetup::ViewSelectedUser() {
  const QListWidgetItem* item = user_list_->currentItem();
  if (TUser* selected = item ? center_.FindUser(item->data(Qt::UserRole).toInt()) : nullptr) {
    // Unlike adding or editing, no list refresh or UsersChanged follows.
    EditUser(center_, selected, true, *user_dialogs_, this, user_dialog_run_);
  }
}

void TfrmSetup::EditCurrentUser() {
  if (EditUser(center_, &user_, false, *user_dialogs_, this, user_dialog_run_) == nullptr) return;
  user_name_->setText(QString::fromStdString(user_.Name()));
  FillUsers();
  if (UsersChanged) UsersChanged();
}

void TfrmSetup::AdjustQuestionOrder() {
  std::vector<std::string> order = user_.QuestionOrder();
  bool accepted = false;
  // RunQuestionOrder, when set, replaces the built-in dialog; either way the order is saved only
  // when accepted.
  if (RunQuestionOrder) {
    accepted = RunQuestionOrder(order);
  } else {
    TfrmAdjustQuestionOrder dialog(order, this);
    accepted = dialog.exec() == QDialog::Accepted;
    order = dialog.Order();
  }
  if (accepted && !user_.SaveQuestionOrder(order)) Warn(QStringLiteral("习题顺序没有保存。"));
}

void TfrmSetup::SaveAsDefault() {
  std::string error;
  // The values currently on screen, not the stored ones, become the defaults.
  if (!SaveSetupDefaults(center_.Channel(), ControlValues(), error)) {
    QMessageBox::warning(this, QStringLiteral("提醒"), QStringLiteral("缺省设置没有保存：%1").arg(QString::fromStdString(error)));
  }
}

void TfrmSetup::ClearStudyTime() {
  if (!ask_(QStringLiteral("是否清空所有的学习时间？"))) return;
  if (!center_.ResetStudyTime(user_.Number())) {
    QMessageBox::warning(this, QStringLiteral("提醒"),
                         QStringLiteral("学习时间没有清空：%1").arg(QString::fromStdString(center_.Channel().LastError())));
    return;
  }
  // The counters in memory too, or the next study second would write the old totals back.
  for (int key = kFirstStudyTime; key <= kLastStudyTime; ++key) user_.Config().Set(key, 0);
}

}  // namespace zidezo::app
