/*
 * Turns a book's reciting-format key into the name shown for it and into the strategy object that
 * runs the book. Sentence books and word books have separate name tables and separate strategy
 * sets, picked by the book's own kind flag. AsBookMode lets callers tell book strategies apart
 * from other queue modes.
 */
#include "reciting/modes/BookModes.h"

#include <array>

#include "learners/UserBook.h"
#include "reciting/modes/CardStrategies.h"
#include "reciting/modes/DrillStrategies.h"
#include "reciting/modes/OralStrategy.h"
#include "reciting/modes/SentenceStrategy.h"
#include "reciting/modes/SpellStrategy.h"
#include "reciting/modes/StandardStrategy.h"

namespace zidezo {

std::string ReciteFormatName(int format, bool sentence_book) {
  static constexpr std::array<const char*, 10> kWordFormats = {
      "从英文到中文", "从中文到英文", "听单词",           "说单词",              "单词听写",
      "看图识词",     "操作和其他软件类似", "英文到中文(定时循环)", "听单词(定时循环)", "单词拼写"};
  static constexpr std::array<const char*, 4> kSentenceFormats = {"句子(从英文到中文)", "句子(从中文到英文)", "听句子",
                                                                  "说句子"};
  // A format outside the table falls back to the first name; sentence books have only four names,
  // so format 5 on a sentence book reads as kSentenceFormats[0].
  if (sentence_book) return format >= 0 && format < 4 ? kSentenceFormats[format] : kSentenceFormats[0];
  return format >= 0 && format < 10 ? kWordFormats[format] : kWordFormats[0];
}

std::unique_ptr<TQueueStrategy> CreateBookMode(TQueueWorld& world, TUserBook& book) {
  const int format = book.Config().Key(BookKey::kReciteFormat);
  // Sentence books map only the reverse, listen and oral formats; every other value, including
  // word-only ones such as dictation, opens the sentence standard mode.
  if (book.IsSentenceBook()) {
    switch (format) {
      case kReverseFormat: return std::make_unique<TSentenceReverseStrategy>(world, book);
      case kListenFormat: return std::make_unique<TSentenceListenStrategy>(world, book);
      case kOralFormat: return std::make_unique<TSentenceOralStrategy>(world, book);
      default: return std::make_unique<TSentenceStandardStrategy>(world, book);
    }
  }
  switch (format) {
    case kReverseFormat: return std::make_unique<TReverseStrategy>(world, book);
    case kListenFormat: return std::make_unique<TListenStrategy>(world, book);
    case kOralFormat: return std::make_unique<TOralStrategy>(world, book);
    case kDictationFormat: return std::make_unique<TDictateStrategy>(world, book);
    case kPictureFormat: return std::make_unique<TPictureStrategy>(world, book);
    case kLikeOtherFormat: return std::make_unique<TLikeOtherStrategy>(world, book);
    case kTimedLoopFormat: return std::make_unique<TTimerLoopStrategy>(world, book);
    case kTimedListeningFormat: return std::make_unique<TTimerLoopListeningStrategy>(world, book);
    case kSpellingFormat: return std::make_unique<TSpellStrategy>(world, book);
    // Format 0 and any unknown value fall through to the standard mode.
    default: break;
  }
  return std::make_unique<TStandardStrategy>(world, book);
}

// Null for a null mode or one not derived from TStandardStrategy; the card and timed-loop modes
// derive from it, so they count as book modes too.
TStandardStrategy* AsBookMode(TQueueStrategy* mode) { return dynamic_cast<TStandardStrategy*>(mode); }

}  // namespace zidezo
