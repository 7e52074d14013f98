/*
 * Keeps the algorithm editor's colour scheme in memory and moves it to and from the database. The
 * constructor and Load both start from the built-in colours. Colour and SetColour check every
 * element index before touching the array. Store writes all nine element rows and the sample text
 * back as one statement list. Colour reports stored values only after a successful Load; until
 * then the initial colours stand.
 */
#include "script/CodeFormat.h"

#include "data/AdoChannel.h"

namespace zidezo {

namespace {

// Indexed by element, so entry i is the TypeName stored with the row whose Type is i; the order
// must follow the Element enum.
constexpr const char* kTypeNames[TCodeFormat::kElementCount] = {
    "FBackColor", "FKeyWordColor", "FIdentifierColor", "FNumberColor", "FSymbolColor",
    "FStringColor", "FCommentColor", "FAsmColor", "FSpaceColor"};

// Blue-green-red values of the named colours.
constexpr int kBlack = 0x000000, kAqua = 0xFFFF00, kWhite = 0xFFFFFF, kFuchsia = 0xFF00FF, kYellow = 0x00FFFF,
              kTeal = 0x808000, kOlive = 0x008080, kGreen = 0x008000;
// Element-ordered like kTypeNames; aqua serves both keywords and symbols.
constexpr int kInitialColours[TCodeFormat::kElementCount] = {kBlack, kAqua,  kWhite, kFuchsia, kAqua,
                                                             kYellow, kTeal, kOlive, kGreen};

// Out-of-range elements give an empty TypeName and black from Colour and InitialColour, and
// SetColour ignores them, so a stray Type in the table cannot write past the array.
bool Valid(int element) { return element >= 0 && element < TCodeFormat::kElementCount; }

}  // namespace

TCodeFormat::TCodeFormat() {
  for (int element = 0; element < kElementCount; ++element) colours_[static_cast<std::size_t>(element)] = InitialColour(element);
}

const char* TCodeFormat::TypeName(int element) { return Valid(element) ? kTypeNames[element] : ""; }

int TCodeFormat::InitialColour(int element) { return Valid(element) ? kInitialColours[element] : kBlack; }

int TCodeFormat::Colour(int element) const {
  return Valid(element) ? colours_[static_cast<std::size_t>(element)] : kBlack;
}

void TCodeFormat::SetColour(int element, int colour) {
  // Only the low 24 bits are kept, e.g. 0x12345678 is stored as 0x345678.
  if (Valid(element)) colours_[static_cast<std::size_t>(element)] = colour & 0xFFFFFF;
}

// Resets first, so an element without a row keeps its initial colour instead of a value from an
// earlier Load.
bool TCodeFormat::Load(TAdoChannel& channel) {
  *this = TCodeFormat();
  auto rows = channel.Query("select Type, Color from FormatInfo where Class = ? order by Type", {Int(kClass)});
  if (!rows) return false;
  for (; !rows->Eof(); rows->Next()) SetColour(rows->AsInt("Type"), rows->AsInt("Color"));
  // An empty result reads as an empty sample, and Load still returns true.
  sample_ = channel.QueryText("select Content from FormatContent where Class = ?", {Int(kClass)}).value_or("");
  return true;
}

bool TCodeFormat::Store(TAdoChannel& channel) const {
  std::vector<SqlStatement> statements;
  // Delete then insert every element, so the table ends with exactly one row per element whatever
  // rows it held before.
  statements.push_back({"delete from FormatInfo where Class = ?", {Int(kClass)}});
  for (int element = 0; element < kElementCount; ++element) {
    statements.push_back({"insert into FormatInfo(Class, Type, TypeName, Color) values (?, ?, ?, ?)",
                          {Int(kClass), Int(element), Text(TypeName(element)), Int(Colour(element))}});
  }
  statements.push_back({"delete from FormatContent where Class = ?", {Int(kClass)}});
  statements.push_back({"insert into FormatContent(Class, Content) values (?, ?)", {Int(kClass), Text(sample_)}});
  return channel.ExecSqlList(statements);
}

}  // namespace zidezo
