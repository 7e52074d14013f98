#pragma once

#include <memory>
#include <string>

namespace zidezo {

class TQueueStrategy;
class TQueueWorld;
class TStandardStrategy;
class TUserBook;

// The reciting formats of book key 6.
enum TReciteFormat : int {
  kStandardFormat = 0,
  kReverseFormat = 1,
  kListenFormat = 2,
  kOralFormat = 3,
  kDictationFormat = 4,
  kPictureFormat = 5,
  kLikeOtherFormat = 6,
  kTimedLoopFormat = 7,
  kTimedListeningFormat = 8,
  kSpellingFormat = 9,
};

// The name of a format as the book setup lists it ("从英文到中文", ...); sentence books have their own.
std::string ReciteFormatName(int format, bool sentence_book);

// The mode a book opens in, by its kind and key 6.
std::unique_ptr<TQueueStrategy> CreateBookMode(TQueueWorld& world, TUserBook& book);

// The mode as a book mode, or null for an auxiliary mode.
TStandardStrategy* AsBookMode(TQueueStrategy* mode);

}  // namespace zidezo
