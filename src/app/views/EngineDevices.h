/*
 * Adapts the engine's service interfaces to Qt: text measurement, event-loop timers, modal dialogs
 * over a parent widget, and a host that stands for the main window. TQtEngineDialogs and
 * TQtEngineHost keep their widget as a QPointer, which turns null if that widget is destroyed.
 * TQtEngineHost forwards sound, word pop-up, printing, setup and mail requests to public
 * std::function members that its owner assigns after construction. A request whose callback is
 * still unset does nothing, and the three requests that return bool report only whether a callback
 * was there to take them.
 */
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "reciting/engine/EngineServices.h"
#include "reciting/engine/WordPopup.h"

namespace zidezo::app {

// Text measurement with the fonts the screen draws in.
class TQtTextMetrics final : public ITextMetrics {
 public:
  int LineCount(const TFontSpec& font, int width, std::string_view text) const override;
  int LineHeight(const TFontSpec& font) const override;
  int TextWidth(const TFontSpec& font, std::string_view text) const override;
  int CharacterAt(const TFontSpec& font, int width, std::string_view text, int x, int y) const override;
};

// Timers of the event loop.
class TQtTimers final : public ITimerFactory {
 public:
  std::unique_ptr<ITimer> CreateTimer() override;
};

// Message boxes and input dialogs over the main window.
class TQtEngineDialogs final : public IEngineDialogs {
 public:
  // The dialogs' parent is kept as a QPointer rather than owned, so the dialogs object may outlive
  // the widget without dangling.
  explicit TQtEngineDialogs(QWidget* parent) : parent_(parent) {}
  void Message(const std::string& text, const std::string& caption) override;
  bool Question(const std::string& text, const std::string& caption, bool default_cancel) override;
  std::optional<std::string> InputText(const std::string& caption, const std::string& prompt,
                                       const std::string& text) override;
  std::optional<int> Number(const std::string& caption, const std::string& prompt, int minimum, int maximum,
                            int value) override;
  std::optional<std::string> InputLine(const std::string& caption, const std::string& prompt, const std::string& text,
                                       int max_length) override;
  // "查找单词": the text and the two options of the search.
  std::optional<TFindRequest> FindWord() override;
  std::optional<int> Choice(const std::string& caption, const std::vector<std::string>& ways, int preselected) override;
  std::optional<std::filesystem::path> SaveFileName(const std::string& caption, const std::string& proposed,
                                                    const std::string& filter) override;

 private:
  // Becomes null by itself once the parent widget is deleted.
  QPointer<QWidget> parent_;
};

// The main window as the engine sees it.
class TQtEngineHost final : public IEngineHost {
 public:
  // The window is only observed through a QPointer; the host neither owns nor deletes it.
  explicit TQtEngineHost(QWidget* window) : window_(window) {}
  bool WindowActive() const override;
  bool AcceptsCounting() const override;
  void OpenWebAddress(const std::string& address) override;
  void WindowGeometryChanged(int left, int top, int width, int height, bool centre) override;
  // Each forwarding request below is a no-op until the matching On… callback has been assigned.
  void Pronounce(const std::string& word) override {
    if (OnPronounce) OnPronounce(word);
  }
  void Speak(const std::string& text) override {
    if (OnSpeak) OnSpeak(text);
  }
  void StopPronouncing() override {
    if (OnStopPronouncing) OnStopPronouncing();
  }
  void ShowWordPopup(const TWordPopup& popup) override {
    if (OnShowWordPopup) OnShowWordPopup(popup);
  }
  void CloseWordPopup() override {
    if (OnCloseWordPopup) OnCloseWordPopup();
  }
  void OpenPrinting(TUserBook& book) override {
    if (OnOpenPrinting) OnOpenPrinting(book);
  }
  void OpenInterfaceDesign() override {
    if (OnOpenInterfaceDesign) OnOpenInterfaceDesign();
  }
  void OpenBookSetupOf(TUserBook& book) override {
    if (OnOpenBookSetupOf) OnOpenBookSetupOf(book);
  }
  // The result says whether a callback took the request, not what the dialog did: with
  // OnOpenBookSetup unset nothing opens and false comes back; with it set, true comes back
  // whatever the callback did.
  bool OpenBookSetup(int focus_group) override {
    if (OnOpenBookSetup) OnOpenBookSetup(focus_group);
    return static_cast<bool>(OnOpenBookSetup);
  }
  // Same rule as OpenBookSetup: true exactly when OnOpenUserSetup is assigned.
  bool OpenUserSetup(int focus_group) override {
    if (OnOpenUserSetup) OnOpenUserSetup(focus_group);
    return static_cast<bool>(OnOpenUserSetup);
  }
  // True exactly when OnSendAnswerSheet is assigned; bank and sheet are handed on unchanged.
  bool SendAnswerSheet(TAdoChannel& bank, int sheet) override {
    if (OnSendAnswerSheet) OnSendAnswerSheet(bank, sheet);
    return static_cast<bool>(OnSendAnswerSheet);
  }

  // The world's sound, pop-up and print windows, wired by the reciting world (it knows the learner).
  std::function<void(const std::string&)> OnPronounce;
  std::function<void(const std::string&)> OnSpeak;
  std::function<void()> OnStopPronouncing;
  std::function<void(const TWordPopup&)> OnShowWordPopup;
  std::function<void()> OnCloseWordPopup;
  std::function<void(TUserBook&)> OnOpenPrinting;
  std::function<void()> OnOpenInterfaceDesign;
  // The focus group reaches the callback unchanged; the host gives no meaning to its value.
  std::function<void(int focus_group)> OnOpenBookSetup;
  std::function<void(TUserBook&)> OnOpenBookSetupOf;
  std::function<void(int focus_group)> OnOpenUserSetup;
  // Receives the channel by reference, so the callback must not keep it beyond the call.
  std::function<void(TAdoChannel& bank, int sheet)> OnSendAnswerSheet;

 private:
  // Null after the main window is destroyed.
  QPointer<QWidget> window_;
};

}  // namespace zidezo::app
