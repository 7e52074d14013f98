/*
 * Lets the learner pick, edit, test, save, rename, share and delete algorithms of one type in a
 * two-page dialog, and set the editor's colour scheme. On the algorithm page, algorithms_ mirrors
 * the combo box entry for entry, and selected_ is the index shown in the editor, or -1 when
 * nothing is shown. Every change the code makes to the combo box is done with selecting_ set, so
 * its index signal is ignored; changes the learner makes go through Select, which offers to save
 * unsaved text first. The format page edits working colours on a sample editor; the main editor
 * gets them only after SaveFormat stores them.
 */
#include "dialogs/AlgorithmEditor.h"

#include <Qsci/qscilexerpascal.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "base/Clock.h"
#include "controls/Colours.h"
#include "learners/DataCenter.h"
#include "learners/User.h"
#include "learners/UserBook.h"
#include "script/AlgorithmTest.h"
#include "script/SysMethods.h"

namespace zidezo::app {

namespace {

// Page indexes in frames_; they follow the order in which the constructor adds the two pages.
constexpr int kAlgorithmFrame = 0;
constexpr int kFormatFrame = 1;
// Longest name accepted by the input prompts in SaveAs and Rename.
constexpr int kMaxTitle = 100;
// Origin for the day numbers handed to the test script: a day number counts days from this
// midnight, with the fraction giving the time of day.
const QDateTime kDayZero(QDate(1899, 12, 30), QTime(0, 0));

// Milliseconds from the origin divided by 86,400,000; for example 1899-12-31 12:00 gives 1.5.
double DayNumberOf(const QDateTime& time) { return static_cast<double>(kDayZero.msecsTo(time)) / 86400000.0; }
// Inverse of DayNumberOf, cut to whole milliseconds; 1.5 gives back 1899-12-31 12:00. The test
// panel uses it to turn Now() into values for its time edits.
QDateTime TimeOfDayNumber(double day) { return kDayZero.addMSecs(static_cast<qint64>(day * 86400000.0)); }

// The Pascal styles each colour of the scheme sets.
std::vector<int> StylesOf(int element) {
  using L = QsciLexerPascal;
  // One scheme colour can cover several lexer styles, so hex and decimal numbers, or all forms of
  // comment, change together. An element not listed here, such as the background, gets no styles;
  // ApplyFormat paints the background as paper instead.
  switch (element) {
    case TCodeFormat::kKeyWord: return {L::Keyword};
    case TCodeFormat::kIdentifier: return {L::Identifier};
    case TCodeFormat::kNumber: return {L::Number, L::HexNumber};
    case TCodeFormat::kSymbol: return {L::Operator};
    case TCodeFormat::kString: return {L::SingleQuotedString, L::UnclosedString, L::Character};
    case TCodeFormat::kComment: return {L::Comment, L::CommentParenthesis, L::CommentLine};
    case TCodeFormat::kAsm: return {L::Asm};
    case TCodeFormat::kSpace: return {L::Default, L::PreProcessor, L::PreProcessorParenthesis};
    default: return {};
  }
}

// Labels for the format page, indexed by element number, so their order must follow TCodeFormat's
// numbering.
const char* const kElementCaptions[TCodeFormat::kElementCount] = {"背景色", "关键字", "标识符", "数字", "符号",
                                                                  "字符串", "注释", "汇编", "Space"};

// Builds an editor and its Pascal lexer and hands the lexer back through the reference. The lexer
// is a child of the editor, so it is destroyed with it. Both the algorithm editor and the format
// sample come from here, so they look alike.
QsciScintilla* MakeEditor(QsciLexerPascal*& lexer, QWidget* parent) {
  auto* editor = new QsciScintilla(parent);
  lexer = new QsciLexerPascal(editor);
  QFont font(QStringLiteral("Courier New"), 10);
  lexer->setDefaultFont(font);
  // Style -1 applies the font to every style, not just the default one.
  lexer->setFont(font, -1);
  editor->setLexer(lexer);
  editor->setMarginType(0, QsciScintilla::NumberMargin);
  editor->setMarginLineNumbers(0, true);
  // The margin is made wide enough for five digits of line number.
  editor->setMarginWidth(0, QStringLiteral("00000"));
  editor->setEdgeMode(QsciScintilla::EdgeLine);
  editor->setEdgeColumn(80);
  editor->setIndentationsUseTabs(true);
  editor->setEolMode(QsciScintilla::EolWindows);
  editor->setUtf8(true);
  return editor;
}

}  // namespace

// Any type other than the speed type is treated as the score type, so type_ always holds one of
// the two.
TfrmSetCodeFormat::TfrmSetCodeFormat(TDataCenter& center, TUserBook& book, int type, const TDialogHooks& hooks,
                                     QWidget* parent)
    : QDialog(parent),
      center_(center),
      book_(book),
      type_(type == kSpeedAlgorithm ? kSpeedAlgorithm : kAbilityAlgorithm),
      hooks_(hooks),
      store_(center.Channel(), book.User().Number()),
      script_host_(hooks, this) {
  setObjectName("frmSetCodeFormat");
  setWindowTitle(QStringLiteral("设置算法"));
  setModal(true);
  resize(800, 660);  // with a title bar it fits a 1280 x 800 screen with a panel
  // Loaded before the pages are built, because BuildFormatFrame copies its colours and sample
  // text.
  format_.Load(center_.Channel());
  auto* layout = new QVBoxLayout(this);
  frames_ = new QStackedWidget(this);
  auto* algorithm_frame = new QWidget;
  algorithm_frame->setObjectName("fmeAlgorithm");
  auto* format_frame = new QWidget;
  format_frame->setObjectName("fmeSetCodeFormat");
  frames_->addWidget(algorithm_frame);
  frames_->addWidget(format_frame);
  layout->addWidget(frames_);
  BuildAlgorithmFrame(algorithm_frame);
  BuildFormatFrame(format_frame);
  // The popup must exist before the first ShowSelection, which looks up its 共享 and 更改算法名称 items by
  // caption.
  BuildPopup();
  ApplyFormat(format_, *editor_, *lexer_);
  // FillList must come before Select so that algorithms_ and the combo box agree. With no
  // algorithms, -1 leaves the editor empty and read-only.
  FillList();
  Select(algorithms_.empty() ? -1 : 0);
  ShowFrame(kAlgorithmFrame);
}

TfrmSetCodeFormat::~TfrmSetCodeFormat() = default;

void TfrmSetCodeFormat::BuildAlgorithmFrame(QWidget* frame) {
  auto* layout = new QVBoxLayout(frame);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(type_ == kAbilityAlgorithm ? QStringLiteral("记忆分值算法：")
                                                       : QStringLiteral("遗忘速率算法：")));
  list_ = new QComboBox;
  list_->setObjectName("cboAlgorithm");
  top->addWidget(list_, 1);
  change_mark_ = new QLabel(QStringLiteral("*"));
  change_mark_->setObjectName("lblChanged");
  top->addWidget(change_mark_);
  layout->addLayout(top);
  editor_ = MakeEditor(lexer_, frame);
  editor_->setObjectName("synEditor");
  editor_->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(editor_, 1);
  BuildTestPanel();
  layout->addWidget(test_panel_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  // Button() finds these buttons by caption, so the connects below depend on these exact texts.
  for (const char* caption : {"测试", "删除", "保存", "另存", "退出"}) {
    auto* button = new QPushButton(QString::fromUtf8(caption));
    buttons->addWidget(button);
    buttons_.push_back(button);
  }
  layout->addLayout(buttons);
  connect(Button(QStringLiteral("测试")), &QPushButton::clicked, this, &TfrmSetCodeFormat::Test);
  connect(Button(QStringLiteral("删除")), &QPushButton::clicked, this, &TfrmSetCodeFormat::Delete);
  connect(Button(QStringLiteral("保存")), &QPushButton::clicked, this, &TfrmSetCodeFormat::Save);
  connect(Button(QStringLiteral("另存")), &QPushButton::clicked, this, &TfrmSetCodeFormat::SaveAs);
  connect(Button(QStringLiteral("退出")), &QPushButton::clicked, this, &TfrmSetCodeFormat::reject);
  // Ctrl+S saves only while the focus is in the editor or one of its children.
  auto* save_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), editor_);
  save_key->setContext(Qt::WidgetWithChildrenShortcut);
  connect(save_key, &QShortcut::activated, this, &TfrmSetCodeFormat::Save);
  connect(editor_, &QsciScintilla::textChanged, this, &TfrmSetCodeFormat::UpdateChangeMark);
  // A choice the learner makes goes through Select. If OfferSaving fails because the save did not
  // go through, the box is set back to the old entry with selecting_ set, so this handler does not
  // run again. Declining to save still lets the choice go ahead.
  connect(list_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (selecting_ || index == selected_) return;
    if (!Select(index)) {
      selecting_ = true;
      list_->setCurrentIndex(selected_);
      selecting_ = false;
    }
  });
  // The custom menu policy set above sends right-clicks here, so the popup opens at the click.
  connect(editor_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { popup_->popup(editor_->mapToGlobal(at)); });
}

void TfrmSetCodeFormat::BuildTestPanel() {
  test_panel_ = new QGroupBox(QStringLiteral("测试"));
  test_panel_->setObjectName("pnlTest");
  auto* grid = new QGridLayout(test_panel_);
  struct TInput {
    const char* name;
    const char* caption;
    int low, high, initial;
  };
  // Each input gives an object name (also the key TestInput looks it up by), a caption, a range
  // and a starting value.
  const TInput inputs[] = {
      {"Ability1", "最后第一次记忆分值：", 0, 10000, 8}, {"Ability2", "最后第二次记忆分值：", 0, 10000, 12},
      {"Ability3", "最后第三次记忆分值：", 0, 10000, 16}, {"Speed", "遗忘速率：", 1, 720, 12},
      {"OccurTotalTime", "背记遍数：", 1, 10000, 5},     {"ThisRoundOccurTime", "出现次数：", 1, 100, 1},
      {"Ability", "本遍分值：", 1, 10000, 12},           {"StateValue", "状态分值：", -10000, 10000, 9},
  };
  int row = 0;
  for (const TInput& input : inputs) {
    auto* label = new QLabel(QString::fromUtf8(input.caption));
    auto* spin = new QSpinBox;
    spin->setObjectName(QStringLiteral("spn%1").arg(input.name));
    spin->setRange(input.low, input.high);
    spin->setValue(input.initial);
    // Each grid row holds two label-and-field pairs: entry n goes on row n/2, in columns 0–1 when
    // n is even and 2–3 when it is odd. For example, entry 4 (StateValue is 7) lands on row 2,
    // columns 0 and 1.
    grid->addWidget(label, row / 2, (row % 2) * 2);
    grid->addWidget(spin, row / 2, (row % 2) * 2 + 1);
    test_inputs_.emplace_back(QString::fromUtf8(input.name), spin);
    if (QString::fromUtf8(input.name) == QStringLiteral("Ability")) {
      ability_label_ = label;
      // Only a speed algorithm has the score of this round as an input.
      label->setVisible(type_ == kSpeedAlgorithm);
      spin->setVisible(type_ == kSpeedAlgorithm);
    }
    ++row;
  }
  const char* state_captions[] = {"当前记忆状态：", "最后第一次记忆状态：", "最后第二次记忆状态：", "最后第三次记忆状态："};
  // The four grade choosers carry on the same numbering after the eight inputs. Each offers grades
  // 0 to 10, with entry 1 preselected.
  for (std::size_t i = 0; i < test_states_.size(); ++i) {
    auto* list = new QComboBox;
    list->setObjectName(QStringLiteral("cboState%1").arg(i));
    for (int grade = 0; grade <= 10; ++grade) list->addItem(QString::fromStdString(book_.GradeCaption(grade)));
    list->setCurrentIndex(1);
    test_states_[i] = list;
    grid->addWidget(new QLabel(QString::fromUtf8(state_captions[i])), row / 2, (row % 2) * 2);
    grid->addWidget(list, row / 2, (row % 2) * 2 + 1);
    ++row;
  }
  current_time_ = new QDateTimeEdit(TimeOfDayNumber(Now()));
  // Subtracting 10 from the day number sets the last recital ten days before now.
  last_time_ = new QDateTimeEdit(TimeOfDayNumber(Now() - 10));
  for (const auto& [caption, edit] : {std::pair{"当前背记时间：", current_time_}, std::pair{"上次背记时间：", last_time_}}) {
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    grid->addWidget(new QLabel(QString::fromUtf8(caption)), row / 2, (row % 2) * 2);
    grid->addWidget(edit, row / 2, (row % 2) * 2 + 1);
    ++row;
  }
  // Rounds row up to an even number so the result starts a new grid row. With 8 + 4 + 2 = 14
  // entries, row stays 14 and the result goes on grid row 7.
  row += row % 2;
  test_result_ = new QLineEdit;
  test_result_->setObjectName("txtResult");
  test_result_->setReadOnly(true);
  grid->addWidget(new QLabel(QStringLiteral("计算结果：")), row / 2, 0);
  grid->addWidget(test_result_, row / 2, 1);
  auto* close = new QPushButton(QStringLiteral("关闭"));
  close->setObjectName("btnCloseTest");
  grid->addWidget(close, row / 2, 3);
  connect(close, &QPushButton::clicked, test_panel_, &QWidget::hide);
  // Hidden until 测试 shows it; 关闭 only hides it again.
  test_panel_->hide();
}

// Each swatch has a working colour in swatch_colours_, kept apart from format_ until SaveFormat
// stores them together.
void TfrmSetCodeFormat::BuildFormatFrame(QWidget* frame) {
  auto* layout = new QVBoxLayout(frame);
  auto* grid = new QGridLayout;
  // Three elements per grid row: element e goes on row e/3, label in column 2·(e%3) and swatch in
  // the next column. For example, element 4 is on row 1, columns 2 and 3.
  for (int element = 0; element < TCodeFormat::kElementCount; ++element) {
    auto* swatch = new QPushButton;
    swatch->setObjectName(QString::fromUtf8(TCodeFormat::TypeName(element)));
    swatch->setMinimumWidth(60);
    swatches_[static_cast<std::size_t>(element)] = swatch;
    swatch_colours_[static_cast<std::size_t>(element)] = format_.Colour(element);
    grid->addWidget(new QLabel(QString::fromUtf8(kElementCaptions[element])), element / 3, (element % 3) * 2);
    grid->addWidget(swatch, element / 3, (element % 3) * 2 + 1);
    // A chosen colour changes only the working copy, the sample and the swatch. shown is format_
    // with every working colour applied, and the main editor is left alone. A cancelled choice
    // changes nothing.
    connect(swatch, &QPushButton::clicked, this, [this, element] {
      int colour = swatch_colours_[static_cast<std::size_t>(element)];
      if (!hooks_.choose_colour(this, colour)) return;
      swatch_colours_[static_cast<std::size_t>(element)] = colour;
      TCodeFormat shown = format_;
      for (int i = 0; i < TCodeFormat::kElementCount; ++i) shown.SetColour(i, swatch_colours_[static_cast<std::size_t>(i)]);
      ApplyFormat(shown, *sample_, *sample_lexer_);
      swatches_[static_cast<std::size_t>(element)]->setStyleSheet(
          QStringLiteral("background-color: %1").arg(ColourOf(colour).name()));
    });
    swatch->setStyleSheet(QStringLiteral("background-color: %1").arg(ColourOf(format_.Colour(element)).name()));
  }
  layout->addLayout(grid);
  sample_ = MakeEditor(sample_lexer_, frame);
  sample_->setObjectName("synSample");
  sample_->setText(QString::fromStdString(format_.Sample()));
  ApplyFormat(format_, *sample_, *sample_lexer_);
  layout->addWidget(sample_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  save_format_ = new QPushButton(QStringLiteral("保存"));
  save_format_->setObjectName("btnSaveFormat");
  auto* back = new QPushButton(QStringLiteral("返回"));
  back->setObjectName("btnBack");
  buttons->addWidget(save_format_);
  buttons->addWidget(back);
  layout->addLayout(buttons);
  connect(save_format_, &QPushButton::clicked, this, &TfrmSetCodeFormat::SaveFormat);
  connect(back, &QPushButton::clicked, this, [this] { ShowFrame(kAlgorithmFrame); });
}

// Insertion items marked speed_only are hidden for score algorithms. System functions go in a
// submenu, which PopupItem also searches.
void TfrmSetCodeFormat::BuildPopup() {
  popup_ = new QMenu(this);
  popup_->setObjectName("pmuEditor");
  popup_->addAction(QStringLiteral("更改算法名称"), this, &TfrmSetCodeFormat::Rename);
  popup_->addAction(QStringLiteral("共享"), this, &TfrmSetCodeFormat::Share);
  popup_->addAction(QStringLiteral("配置编译环境"), this, [this] { ShowFrame(kFormatFrame); });
  popup_->addSeparator();
  for (const TInsertionItem& item : AlgorithmInsertionItems()) {
    QAction* action = popup_->addAction(QString::fromUtf8(item.caption), this,
                                        [this, text = QString::fromUtf8(item.text)] { InsertText(text); });
    if (item.speed_only) action->setVisible(type_ == kSpeedAlgorithm);
  }
  QMenu* methods = popup_->addMenu(QStringLiteral("系统函数..."));
  methods->setObjectName("pmuSysMethods");
  for (const TSysMethodMenuEntry& entry : SysMethodMenu()) {
    methods->addAction(QString::fromStdString(entry.caption), this,
                       [this, text = QString::fromStdString(entry.insertion)] { InsertText(text); });
  }
}

// Linear search by caption; returns nullptr when no button has that text.
QPushButton* TfrmSetCodeFormat::Button(const QString& caption) const {
  for (QPushButton* button : buttons_) {
    if (button->text() == caption) return button;
  }
  return nullptr;
}

// Searches the top-level actions and one level of submenu only; deeper menus are not reached.
QAction* TfrmSetCodeFormat::PopupItem(const QString& caption) const {
  for (QAction* action : popup_->actions()) {
    if (action->text() == caption) return action;
    if (action->menu() != nullptr) {
      for (QAction* inner : action->menu()->actions()) {
        if (inner->text() == caption) return inner;
      }
    }
  }
  return nullptr;
}

QSpinBox* TfrmSetCodeFormat::TestInput(const QString& name) const {
  for (const auto& [input, spin] : test_inputs_) {
    if (input == name) return spin;
  }
  return nullptr;
}

// Reloads algorithms_ from the store and rebuilds the combo box with selecting_ set, so clearing
// and refilling never reach Select. selected_ is left unchanged here.
void TfrmSetCodeFormat::FillList() {
  algorithms_.clear();
  store_.ListAlgorithms(type_, algorithms_);
  selecting_ = true;
  list_->clear();
  for (const TAlgorithm& algorithm : algorithms_) list_->addItem(QString::fromStdString(algorithm.title));
  selecting_ = false;
}

// Picking the entry already shown does nothing. An index of -1 always passes through, so an empty
// view can be refreshed. Only a save that fails keeps the current entry; declining to save moves
// on and drops the edits.
bool TfrmSetCodeFormat::Select(int index) {
  if (index == selected_ && index >= 0) return true;
  if (!OfferSaving()) return false;
  ShowSelection(index);
  return true;
}

// An out-of-range index shows nothing: selected_ becomes -1 and the editor empties and turns
// read-only.
void TfrmSetCodeFormat::ShowSelection(int index) {
  const bool valid = index >= 0 && index < static_cast<int>(algorithms_.size());
  selected_ = valid ? index : -1;
  selecting_ = true;
  list_->setCurrentIndex(selected_);
  selecting_ = false;
  const TAlgorithm* algorithm = valid ? &algorithms_[static_cast<std::size_t>(index)] : nullptr;
  const bool shared = algorithm != nullptr && algorithm->user_id == kSharedAlgorithmOwner;
  // Read-only is cleared while the text is loaded, then set again for an empty view or a shared
  // algorithm, so loading does not depend on the state left by the previous entry.
  editor_->setReadOnly(false);
  editor_->setText(algorithm != nullptr ? QString::fromStdString(algorithm->content) : QString());
  editor_->setReadOnly(algorithm == nullptr || shared);
  PopupItem(QStringLiteral("共享"))->setVisible(algorithm != nullptr && !shared);
  PopupItem(QStringLiteral("更改算法名称"))->setEnabled(algorithm != nullptr && !shared);
  // A shared algorithm a learner made may go once no book uses it; the store checks the use.
  Button(QStringLiteral("删除"))->setEnabled(algorithm != nullptr && algorithm->deletable);
  Button(QStringLiteral("保存"))->setEnabled(algorithm != nullptr && !shared);
  UpdateChangeMark();
}

// Goes through AlgorithmTextChanged rather than plain string equality. When nothing is selected,
// the text counts as unchanged.
bool TfrmSetCodeFormat::Changed() const {
  if (selected_ < 0) return false;
  return AlgorithmTextChanged(editor_->text().toStdString(), algorithms_[static_cast<std::size_t>(selected_)].content);
}

void TfrmSetCodeFormat::UpdateChangeMark() { change_mark_->setVisible(Changed()); }

// Text in a read-only editor is never offered for saving. A "no" answer returns true and the
// caller moves on without the edits. A "yes" saves and returns whether the text now matches the
// stored copy, so a failed save keeps the caller where it is.
bool TfrmSetCodeFormat::OfferSaving() {
  if (!Changed() || editor_->isReadOnly()) return true;
  if (!hooks_.ask(this, QStringLiteral("算法“%1”已经修改，是否保存？").arg(list_->itemText(selected_)))) return true;
  Save();
  return !Changed();
}

// Runs the editor's current text, saved or not, with the panel's values. The time edits are turned
// into day numbers, and the grade choosers are passed through TestGradeOfEntry rather than as raw
// indexes.
void TfrmSetCodeFormat::Test() {
  test_panel_->show();
  TAlgorithmTestInputs inputs;
  const auto value = [this](const char* name) { return TestInput(QString::fromUtf8(name))->value(); };
  inputs.ability1 = value("Ability1");
  inputs.ability2 = value("Ability2");
  inputs.ability3 = value("Ability3");
  inputs.speed = value("Speed");
  inputs.occur_total_time = value("OccurTotalTime");
  inputs.this_round_occur_time = value("ThisRoundOccurTime");
  inputs.ability = value("Ability");
  inputs.state_value = value("StateValue");
  inputs.state = TestGradeOfEntry(test_states_[0]->currentIndex());
  inputs.state1 = TestGradeOfEntry(test_states_[1]->currentIndex());
  inputs.state2 = TestGradeOfEntry(test_states_[2]->currentIndex());
  inputs.state3 = TestGradeOfEntry(test_states_[3]->currentIndex());
  inputs.current_time = DayNumberOf(current_time_->dateTime());
  inputs.last_recite_time = DayNumberOf(last_time_->dateTime());
  int result = 0;
  std::string error;
  if (!RunAlgorithmTest(type_, editor_->text().toStdString(), inputs, &script_host_, result, error)) {
    hooks_.inform(this, QString::fromStdString(error));  // the panel keeps its previous result
    return;
  }
  test_result_->setText(QString::number(result));
}

// The local entry is removed only after the store agrees to delete it. The combo box item is
// removed with selecting_ set, and then the first remaining entry is shown, or nothing.
void TfrmSetCodeFormat::Delete() {
  if (selected_ < 0) return;
  if (!hooks_.ask(this, QStringLiteral("您是否删除这个算法？"))) return;
  if (!store_.DeleteAlgorithm(algorithms_[static_cast<std::size_t>(selected_)].id)) {
    hooks_.inform(this, QStringLiteral("删除失败。这个算法正在使用！"));
    return;
  }
  algorithms_.erase(algorithms_.begin() + selected_);
  selecting_ = true;
  list_->removeItem(selected_);
  selecting_ = false;
  selected_ = -1;
  ShowSelection(algorithms_.empty() ? -1 : 0);
}

// The local copy is updated only after the store accepts the text. On an error, Changed() stays
// true and the change mark stays visible.
void TfrmSetCodeFormat::Save() {
  if (selected_ < 0) return;
  TAlgorithm& algorithm = algorithms_[static_cast<std::size_t>(selected_)];
  const std::string text = editor_->text().toStdString();
  std::string error;
  if (!store_.SaveAlgorithm(algorithm.id, text, error)) {
    hooks_.inform(this, QString::fromStdString(error));
    return;
  }
  algorithm.content = text;
  UpdateChangeMark();
}

// An id of 0 means the store refused. Otherwise the new entry is built locally from the store's
// id, the learner's number, the text and the name, added to both lists and shown.
void TfrmSetCodeFormat::SaveAs() {
  QString name = QStringLiteral("新算法");
  if (!hooks_.input(this, QStringLiteral("增加新算法"), QStringLiteral("新算法名称：    "), name, kMaxTitle)) return;
  const std::string text = editor_->text().toStdString();
  std::string error;
  const int id = store_.SaveAlgorithmAs(type_, name.toStdString(), text, error);
  if (id == 0) {
    hooks_.inform(this, QString::fromStdString(error));
    return;
  }
  algorithms_.push_back({id, book_.User().Number(), text, name.toStdString(), type_, true});
  selecting_ = true;
  list_->addItem(name);
  selecting_ = false;
  // The edits went into the new algorithm; the one they were made on keeps its stored text.
  selected_ = -1;
  ShowSelection(static_cast<int>(algorithms_.size()) - 1);
}

// Updates the store first, then the local title, then the combo box text; the combo box change is
// made with selecting_ set so the index handler stays quiet.
void TfrmSetCodeFormat::Rename() {
  if (selected_ < 0) return;
  TAlgorithm& algorithm = algorithms_[static_cast<std::size_t>(selected_)];
  QString name = QString::fromStdString(algorithm.title);
  if (!hooks_.input(this, QStringLiteral("更改算法名称"), QStringLiteral("算法新名称：    "), name, kMaxTitle)) return;
  std::string error;
  if (!store_.RenameAlgorithm(algorithm.id, name.toStdString(), error)) {
    hooks_.inform(this, QString::fromStdString(error));
    return;
  }
  algorithm.title = name.toStdString();
  selecting_ = true;
  list_->setItemText(selected_, name);
  selecting_ = false;
}

// Unsaved edits are offered first, so the learner can save them before the algorithm is shared;
// the error shown on failure comes from the data channel.
void TfrmSetCodeFormat::Share() {
  if (selected_ < 0) return;
  TAlgorithm& algorithm = algorithms_[static_cast<std::size_t>(selected_)];
  if (algorithm.user_id == kSharedAlgorithmOwner) return;
  if (!OfferSaving()) return;
  if (!store_.ShareAlgorithm(algorithm.id)) {
    hooks_.inform(this, QString::fromStdString(center_.Channel().LastError()));
    return;
  }
  algorithm.user_id = kSharedAlgorithmOwner;
  // Shared algorithms are read-only from now on; unsaved edits are dropped with the selection.
  const int index = selected_;
  selected_ = -1;
  ShowSelection(index);
}

// Builds a candidate from format_ plus the working colours and the sample's text. format_ and the
// main editor change only once the candidate is stored.
void TfrmSetCodeFormat::SaveFormat() {
  TCodeFormat changed = format_;
  for (int element = 0; element < TCodeFormat::kElementCount; ++element) {
    changed.SetColour(element, swatch_colours_[static_cast<std::size_t>(element)]);
  }
  changed.SetSample(sample_->text().toStdString());
  if (!changed.Store(center_.Channel())) {
    hooks_.inform(this, QStringLiteral("编辑格式没有保存：%1").arg(QString::fromStdString(center_.Channel().LastError())));
    return;
  }
  format_ = changed;
  ApplyFormat(format_, *editor_, *lexer_);
}

// The background colour becomes both the default paper and the paper of every style (-1). Each
// element's colour goes to all its lexer styles, and the caret takes the identifier colour.
void TfrmSetCodeFormat::ApplyFormat(const TCodeFormat& format, QsciScintilla& editor, QsciLexerPascal& lexer) {
  const QColor back = ColourOf(format.Colour(TCodeFormat::kBack));
  lexer.setDefaultPaper(back);
  lexer.setPaper(back, -1);
  for (int element = 0; element < TCodeFormat::kElementCount; ++element) {
    for (int style : StylesOf(element)) lexer.setColor(ColourOf(format.Colour(element)), style);
  }
  editor.setCaretForegroundColor(ColourOf(format.Colour(TCodeFormat::kIdentifier)));
  editor.setLexer(&lexer);
}

void TfrmSetCodeFormat::ShowFrame(int frame) {
  frames_->setCurrentIndex(frame);
  setWindowTitle(frame == kFormatFrame ? QStringLiteral("设置编辑格式") : QStringLiteral("设置算法"));
}

// Replaces any selection with the text; nothing happens in a read-only editor. The cursor is then
// moved along its line by the length of the text, so inserting a four-character text at column 3
// leaves the cursor at column 7.
void TfrmSetCodeFormat::InsertText(const QString& text) {
  if (editor_->isReadOnly()) return;
  editor_->removeSelectedText();
  editor_->insert(text);
  int line = 0, index = 0;
  editor_->getCursorPosition(&line, &index);
  editor_->setCursorPosition(line, index + static_cast<int>(text.size()));
  UpdateChangeMark();
}

// 退出 comes here too, so edits are offered for saving before the dialog closes; a failed save keeps
// the dialog open.
void TfrmSetCodeFormat::reject() {
  if (!OfferSaving()) return;
  QDialog::reject();
}

}  // namespace zidezo::app
