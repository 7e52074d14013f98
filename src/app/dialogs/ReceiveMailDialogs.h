#pragma once

#include <QDialog>
#include <vector>

#include "exercises/mail/MailExchange.h"

class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace zidezo::app {

// "收取邮件范围": which mails of the box to look at. "所有未接收过的" is preselected; the period's
// dates ("起始日期：" 15 days before today, "终止日期：" today) show only for "特定时间段".
class TfrmReceiveRange final : public QDialog {
  Q_OBJECT
 public:
  TfrmReceiveRange(int today, QWidget* parent = nullptr);
  // The range as chosen; a period given backwards is taken in the right order.
  exercises::TReceiveRequest Request() const;

  QRadioButton* NotYetReceived() const { return not_yet_; }
  QRadioButton* All() const { return all_; }
  QRadioButton* Period() const { return period_; }
  QDateEdit* FirstDay() const { return first_; }
  QDateEdit* LastDay() const { return last_; }

 private:
  QRadioButton* not_yet_ = nullptr;
  QRadioButton* all_ = nullptr;
  QRadioButton* period_ = nullptr;
  QDateEdit* first_ = nullptr;
  QDateEdit* last_ = nullptr;
};

// The choice window "接收邮件": the offered mails ("符合条件的邮件：") with the selected one's body.
// "接收所有邮件" takes every row, "接收选定的邮件" the selected rows, "取消" nothing.
class TfrmReceiveChoice final : public QDialog {
  Q_OBJECT
 public:
  enum TColumn { kNumber = 0, kTitle, kSender, kSent, kSize };
  TfrmReceiveChoice(std::vector<exercises::TOfferedMail> offered, QWidget* parent = nullptr);

  // The mails to receive in list order, set by the two receive buttons.
  const std::vector<exercises::TOfferedMail>& Chosen() const { return chosen_; }
  // "接收所有邮件" was used (only then the last receive date moves).
  bool EveryChosen() const { return every_; }

  void ReceiveAll();
  void ReceiveSelected();

  QTreeWidget* List() const { return list_; }
  QPlainTextEdit* Body() const { return body_; }
  QPushButton* ReceiveAllButton() const { return receive_all_; }
  QPushButton* ReceiveSelectedButton() const { return receive_selected_; }

 private:
  std::vector<exercises::TOfferedMail> offered_;
  std::vector<exercises::TOfferedMail> chosen_;
  bool every_ = false;
  QTreeWidget* list_ = nullptr;
  QPlainTextEdit* body_ = nullptr;
  QPushButton* receive_all_ = nullptr;
  QPushButton* receive_selected_ = nullptr;
};

}  // namespace zidezo::app
