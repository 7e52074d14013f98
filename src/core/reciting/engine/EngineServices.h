#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/TextMetrics.h"
#include "base/Timer.h"

namespace zidezo {

class IAudioInput;
class IAudioOutput;
class TAdoChannel;
class TUserBook;
struct TWordPopup;

// What the find-word dialog ("查找单词") returns.
struct TFindRequest {
  std::string text;
  bool wholeDictionary = false;  // search the dictionary instead of the book
  bool wholeWord = false;
};

// The modal dialogs the modes ask. Captions and texts are the program's own.
class IEngineDialogs {
 public:
  virtual ~IEngineDialogs() = default;
  virtual void Message(const std::string& text, const std::string& caption) = 0;
  // OK/Cancel; true for OK. default_cancel makes Cancel the default button.
  virtual bool Question(const std::string& text, const std::string& caption, bool default_cancel) = 0;
  virtual std::optional<std::string> InputText(const std::string& caption, const std::string& prompt,
                                               const std::string& text) = 0;
  virtual std::optional<int> Number(const std::string& caption, const std::string& prompt, int minimum, int maximum,
                                    int value) = 0;
  // A one-line input box taking at most max_length characters (Enter confirms); without a box of
  // its own, the text input answers.
  virtual std::optional<std::string> InputLine(const std::string& caption, const std::string& prompt, const std::string& text,
                                               int /*max_length*/) {
    return InputText(caption, prompt, text);
  }
  // The find-word dialog; none when cancelled.
  virtual std::optional<TFindRequest> FindWord() { return std::nullopt; }
  // One of several ways as radio buttons with "确定" and "取消"; the index chosen, nothing for Cancel.
  virtual std::optional<int> Choice(const std::string& /*caption*/, const std::vector<std::string>& /*ways*/,
                                    int /*preselected*/) {
    return std::nullopt;
  }
  // The save dialog proposing a file name (filter as "名称(*.ext)"); the path chosen, nothing for Cancel.
  virtual std::optional<std::filesystem::path> SaveFileName(const std::string& /*caption*/, const std::string& /*proposed*/,
                                                            const std::string& /*filter*/) {
    return std::nullopt;
  }
};

// What the world needs of the window around it and of the machine.
class IEngineHost {
 public:
  virtual ~IEngineHost() = default;
  // The main window is the active window (the clock and study time run only then).
  virtual bool WindowActive() const = 0;
  // The window may count study time (false while it is hidden).
  virtual bool AcceptsCounting() const { return true; }
  virtual bool FileExists(const std::filesystem::path& path) const { return std::filesystem::exists(path); }
  // Speaks or plays the word, ending the word before; nothing where there is no sound.
  virtual void Pronounce(const std::string& /*word*/) {}
  // Speaks a text with the text-to-speech voice whatever the pronunciation setting says (a sentence
  // has no recording); nothing where there is no sound.
  virtual void Speak(const std::string& /*text*/) {}
  // Ends a word still sounding (its mode was covered).
  virtual void StopPronouncing() {}
  // Shows the word pop-up at the mouse, replacing one already shown; closes it.
  virtual void ShowWordPopup(const TWordPopup& /*popup*/) {}
  virtual void CloseWordPopup() {}
  // Opens an http or https address in the learner's browser.
  virtual void OpenWebAddress(const std::string& /*address*/) {}
  // Opens the print window of the book's kind (word list or sentences) on the book; nothing where
  // there is no screen.
  virtual void OpenPrinting(TUserBook& /*book*/) {}
  // Opens "设计界面" over the reciting screen (it works on the world's TInterfaceDesign).
  virtual void OpenInterfaceDesign() {}
  // The help links: book setup of the learner's first word book and the learner's setup, in focus
  // mode on a group. False where there are no such dialogs.
  virtual bool OpenBookSetup(int /*focus_group*/) { return false; }
  virtual bool OpenUserSetup(int /*focus_group*/) { return false; }
  // Book setup of the book a mode recites (Ctrl+B and its tip); nothing where there is no screen.
  virtual void OpenBookSetupOf(TUserBook& /*book*/) {}
  // The test mode's "发送": mails the answer sheet of the bank to the learner's teachers through
  // the send window, with its own messages. False where the program sends no mail.
  virtual bool SendAnswerSheet(TAdoChannel& /*bank*/, int /*sheet*/) { return false; }
  // The main window changed its size (the layout record of the main window).
  virtual void WindowGeometryChanged(int /*left*/, int /*top*/, int /*width*/, int /*height*/, bool /*centre*/) {}
};

// The devices of one engine instance; the world does not own them.
struct TEngineServices {
  ITextMetrics* metrics = nullptr;
  ITimerFactory* timers = nullptr;
  IEngineDialogs* dialogs = nullptr;
  IEngineHost* host = nullptr;
  std::filesystem::path dataRoot;  // "Picture", "wav" and the user folders are inside
  // Speaking practice: the output of the model and the learner's recording, and the microphone.
  // Without an output the oral modes play into a virtual one; without an input they cannot record.
  IAudioOutput* practiceOutput = nullptr;
  IAudioInput* audioInput = nullptr;
};

}  // namespace zidezo
