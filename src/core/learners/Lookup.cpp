/*
 * Finds a learner, or one of a learner's books, from a name or number a command gives. Names
 * accepts either the exact name or the number written in decimal, and each search returns the
 * first match or nullptr.
 */
#include "learners/Lookup.h"

#include "learners/DataCenter.h"
#include "learners/UserBook.h"

namespace zidezo {

namespace {

bool Names(const std::string& given, int number, const std::string& name) {
  return given == name || given == std::to_string(number);
}

}  // namespace

TUser* FindLearnerByName(const TDataCenter& center, const std::string& given) {
  for (TUser* learner : center.Learners()) {
    if (Names(given, learner->Number(), learner->Name())) return learner;
  }
  return nullptr;
}

TUserBook* FindBookByName(const TUser& user, const std::string& given) {
  // Word books are searched before sentence books, so a name both kinds share finds the word book.
  for (const auto* list : {&user.WordBooks(), &user.SentenceBooks()}) {
    for (const auto& book : *list) {
      if (Names(given, book->Number(), book->Name())) return book.get();
    }
  }
  return nullptr;
}

}  // namespace zidezo
