/*
 * Maps the face names the program asks for to installed families through Qt font substitutions,
 * and works out point sizes. InstallFontSubstitutions replaces any earlier substitutions for each
 * listed face. PointSizeOf and FaceFont fall back to 9 points when no usable size is known.
 */
#include "controls/Fonts.h"

#include <QStringList>

namespace zidezo::app {

namespace {

struct Substitution {
  const char* face;
  QStringList families;
};

const Substitution kSubstitutions[] = {
    {"宋体", {"Noto Serif CJK SC", "Noto Sans CJK SC", "DejaVu Sans"}},
    {"SimSun", {"Noto Serif CJK SC", "Noto Sans CJK SC", "DejaVu Sans"}},
    {"Arial", {"Liberation Sans", "DejaVu Sans", "Noto Sans CJK SC"}},
    {"Tahoma", {"Liberation Sans", "DejaVu Sans", "Noto Sans CJK SC"}},
    {"MS Sans Serif", {"Liberation Sans", "DejaVu Sans", "Noto Sans CJK SC"}},
    {"Courier New", {"Liberation Mono", "DejaVu Sans Mono", "Noto Sans Mono CJK SC"}},
    // Phonetic symbols are Unicode IPA: faces with full IPA coverage first.
    {"Phonetic Plain", {"Charis SIL", "Doulos SIL", "DejaVu Sans", "Noto Sans CJK SC"}},
};

}  // namespace

void InstallFontSubstitutions() {
  for (const auto& substitution : kSubstitutions) {
    const QString face = QString::fromUtf8(substitution.face);
    // Removing the old list first means that a second install does not append the families again.
    QFont::removeSubstitutions(face);
    // Chinese text in a Latin face still needs the CJK face behind it.
    QStringList families = substitution.families;
    // Example: the Phonetic Plain list already contains Noto Sans CJK SC and stays as it is, while
    // Courier New gets it appended after Noto Sans Mono CJK SC.
    if (!families.contains("Noto Sans CJK SC")) families << "Noto Sans CJK SC";
    QFont::insertSubstitutions(face, families);
  }
}

int PointSizeOf(const QFont& font, int dpi) {
  if (font.pointSize() > 0) return font.pointSize();
  // Rounds to the nearest point: 12 px at 96 dpi gives (864 + 48) / 96 = 9.
  if (font.pixelSize() > 0 && dpi > 0) return (font.pixelSize() * 72 + dpi / 2) / dpi;
  return 9;
}

QFont FaceFont(const QString& face, int point_size, bool bold) {
  QFont font(face);
  // A size of zero or less falls back to 9 points.
  font.setPointSize(point_size > 0 ? point_size : 9);
  font.setBold(bold);
  return font;
}

}  // namespace zidezo::app
