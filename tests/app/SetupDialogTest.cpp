#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <map>

#include "ReadyLearner.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "data/AdoChannel.h"
#include "dialogs/SetupDialog.h"
#include "learners/DataCenter.h"
#include "learners/User.h"
#include "learners/UserConfig.h"
#include "shell/DataCenterLink.h"
#include "shell/MainWindow.h"
#include "views/ReciteWorld.h"

namespace zidezo::app {
namespace {

using namespace UserKey;

// The ready learner of a new installation, logged in, with every Config row at hand.
class SetupDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing::LoginReadyLearner(link));
    user = link.Center().CurrentUser();
    ASSERT_NE(user, nullptr);
  }

  using Rows = std::map<std::pair<int, int>, std::string>;
  Rows ConfigRows() {
    Rows rows;
    auto result = link.Center().Channel().Query("select USER_ID, SEQUENCE, NUMBEREX, CHOICE from Config");
    for (; result && !result->Eof(); result->Next()) {
      rows[{result->AsInt("USER_ID"), result->AsInt("SEQUENCE")}] =
          std::to_string(result->AsInt("NUMBEREX")) + "|" + result->AsText("CHOICE");
    }
    return rows;
  }
  // The rows that differ between two dumps, as (user, key).
  static std::vector<std::pair<int, int>> Changed(const Rows& before, const Rows& after) {
    std::vector<std::pair<int, int>> changed;
    for (const auto& [where, value] : after) {
      const auto old = before.find(where);
      if (old == before.end() || old->second != value) changed.push_back(where);
    }
    for (const auto& [where, value] : before) {
      if (after.count(where) == 0) changed.push_back(where);
    }
    return changed;
  }
  void StoreKey(int key, int value) {
    ASSERT_TRUE(user->Config().SetKey(key, value));
  }
  template <class T>
  T* Control(TfrmSetup& dialog, int key) {
    auto* widget = qobject_cast<T*>(dialog.Control(key));
    EXPECT_NE(widget, nullptr) << key;
    return widget;
  }

  testing::ManualClockScope clock{45000.5};
  testing::TemporaryFolder folder;
  TDataCenterLink link{DataPaths{folder.Path()}};
  TUser* user = nullptr;
};

TEST_F(SetupDialogTest, CancelChangesNothing) {
  const Rows before = ConfigRows();
  TfrmSetup dialog(link.Center(), *user);
  dialog.show();
  Control<QSpinBox>(dialog, kReadingFontSize)->setValue(15);
  Control<QCheckBox>(dialog, kShowReciteState)->toggle();
  Control<QComboBox>(dialog, kPronunciation)->setCurrentIndex(2);
  dialog.DefaultsButton()->click();
  dialog.reject();
  EXPECT_EQ(Changed(before, ConfigRows()), (std::vector<std::pair<int, int>>{}));
  EXPECT_EQ(user->Config().Key(kReadingFontSize), 12);
}

TEST_F(SetupDialogTest, OkStoresExactlyTheChangedKeysAndReportsThem) {
  const Rows before = ConfigRows();
  const int shown_state = user->Config().Key(kShowReciteState);
  TfrmSetup dialog(link.Center(), *user);
  dialog.show();
  Control<QSpinBox>(dialog, kReadingFontSize)->setValue(14);
  Control<QCheckBox>(dialog, kShowReciteState)->toggle();
  Control<QCheckBox>(dialog, kExaminationMode)->toggle();
  dialog.OkButton()->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  const int me = user->Number();
  EXPECT_EQ(Changed(before, ConfigRows()),
            (std::vector<std::pair<int, int>>{{me, kShowReciteState}, {me, kReadingFontSize}, {me, kExaminationMode}}));
  EXPECT_EQ(user->Config().Key(kShowReciteState), shown_state == 1 ? 0 : 1);
  EXPECT_EQ(dialog.ChangeMask() & (ChangeBit::kReading | ChangeBit::kReciteState | ChangeBit::kVoice),
            ChangeBit::kReading | ChangeBit::kReciteState);
}

TEST_F(SetupDialogTest, ValuesOutsideTheControlsShowTheirFirstEntryAndNumbersStayUntilChanged) {
  StoreKey(kLookUpWindowTime, 9);
  StoreKey(kReadingFont, -1);
  StoreKey(kSubtitleHeight, 200);
  TfrmSetup dialog(link.Center(), *user);
  dialog.show();
  EXPECT_EQ(Control<QComboBox>(dialog, kLookUpWindowTime)->currentIndex(), 0);
  EXPECT_EQ(Control<QComboBox>(dialog, kReadingFont)->currentIndex(), 0);
  EXPECT_EQ(Control<QSpinBox>(dialog, kSubtitleHeight)->value(), 100);
  dialog.accept();
  TUserConfig stored(link.Center().Channel());
  ASSERT_TRUE(stored.Load(user->Number()));
  EXPECT_EQ(stored.Key(kLookUpWindowTime), 0);
  EXPECT_EQ(stored.Key(kReadingFont), 0);
  EXPECT_EQ(stored.Key(kSubtitleHeight), 200) << "an untouched number is not rewritten";
}

TEST_F(SetupDialogTest, SavingAsDefaultChangesOnlyTheTemplatesShownRows) {
  StoreKey(kFirstStudyTime, 77);  // the learner's study counter is not a default
  const Rows before = ConfigRows();
  TfrmSetup dialog(link.Center(), *user);
  dialog.show();
  Control<QSpinBox>(dialog, kSubtitleFontSize)->setValue(13);
  dialog.SaveDefaultsButton()->click();
  EXPECT_EQ(Changed(before, ConfigRows()), (std::vector<std::pair<int, int>>{{kConfigTemplateUser, kSubtitleFontSize}}));
  dialog.reject();
}

TEST_F(SetupDialogTest, FocusModeShowsTheGroupsPageAndCannotStore) {
  const Rows before = ConfigRows();
  TfrmSetup dialog(link.Center(), *user);
  dialog.SetFocusGroup(9);
  dialog.show();
  EXPECT_EQ(dialog.Pages()->tabText(dialog.Pages()->currentIndex()), "其  它");
  EXPECT_FALSE(dialog.OkButton()->isVisible());
  EXPECT_FALSE(dialog.DefaultsButton()->isVisible());
  EXPECT_FALSE(dialog.SaveDefaultsButton()->isVisible());
  ASSERT_NE(dialog.Group(9), nullptr);
  EXPECT_EQ(dialog.Group(9)->title(), "所有分类选择范围9");
  Control<QSpinBox>(dialog, kReadingFontSize)->setValue(16);
  dialog.accept();
  EXPECT_TRUE(dialog.isVisible());
  dialog.reject();
  EXPECT_EQ(Changed(before, ConfigRows()), (std::vector<std::pair<int, int>>{}));
  // Without a focus group every page has a tab and "高  级" comes first.
  TfrmSetup full(link.Center(), *user);
  full.show();
  EXPECT_EQ(full.Pages()->tabText(full.Pages()->currentIndex()), "高  级");
  for (int i = 0; i < full.Pages()->count(); ++i) EXPECT_TRUE(full.Pages()->isTabVisible(i)) << i;
  full.reject();
}

TEST_F(SetupDialogTest, ClearingStudyTimeAsksAndClearsTheTableAndTheLearner) {
  StoreKey(kFirstStudyTime, 500);
  TfrmSetup dialog(link.Center(), *user);
  QString asked;
  bool answer = false;
  dialog.SetQuestion([&](const QString& text) {
    asked = text;
    return answer;
  });
  dialog.show();
  dialog.ClearStudyTimeButton()->click();
  EXPECT_EQ(asked, "是否清空所有的学习时间？");
  EXPECT_EQ(user->Config().Key(kFirstStudyTime), 500);
  answer = true;
  dialog.ClearStudyTimeButton()->click();
  EXPECT_EQ(user->Config().Key(kFirstStudyTime), 0);
  TUserConfig stored(link.Center().Channel());
  ASSERT_TRUE(stored.Load(user->Number()));
  EXPECT_EQ(stored.Key(kFirstStudyTime), 0);
  dialog.reject();
}

TEST_F(SetupDialogTest, TheToolBarButtonOpensTheDialogAndResetsWhatChanged) {
  testing::ScriptedDialogs dialogs;
  TfrmZavoDuzade::TOptions options;
  options.data_root = link.DataRoot();
  options.world_factory = ReciteWorldFactory(link.Center());
  options.use_tray = false;
  options.use_hot_key = false;
  TfrmZavoDuzade window(link, dialogs, options);
  window.show();
  window.StartWorld();
  auto* world = dynamic_cast<TReciteWorld*>(window.World());
  ASSERT_NE(world, nullptr);
  bool opened = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TfrmSetup*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    opened = true;
    EXPECT_EQ(dialog->windowTitle(), "设置");
    qobject_cast<QSpinBox*>(dialog->Control(kReadingFontSize))->setValue(16);
    dialog->OkButton()->click();
  });
  emit window.Button("btnSetup")->clicked();
  EXPECT_TRUE(opened);
  ASSERT_NE(world->SetupDialog(), nullptr);
  EXPECT_NE(world->SetupDialog()->ChangeMask() & ChangeBit::kReading, 0);
  EXPECT_EQ(user->Config().Key(kReadingFontSize), 16);
  EXPECT_EQ(world->Engine().ModeCount(), 1);
}

}  // namespace
}  // namespace zidezo::app
