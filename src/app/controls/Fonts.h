#pragma once

#include <QFont>
#include <QString>

namespace zidezo::app {

// The faces the screens and stored layouts name.
inline const QString kPhoneticFace = QStringLiteral("Phonetic Plain");
inline const QString kSongTiFace = QStringLiteral("宋体");

// Maps the named faces to installed families inside this program (nothing is installed into
// the system): 宋体 to Noto CJK, Arial/Tahoma/MS Sans Serif to Liberation Sans, Courier New to
// Liberation Mono, Phonetic Plain to an IPA-capable face. Safe to call more than once.
void InstallFontSubstitutions();

// The font's size in points, also for a font set in pixels (converted at the given dots per inch,
// rounded); 9 when the font has neither.
int PointSizeOf(const QFont& font, int dpi);

// A font of the given face and point size (bold when asked).
QFont FaceFont(const QString& face, int point_size, bool bold = false);

}  // namespace zidezo::app
