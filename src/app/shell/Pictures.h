#pragma once

#include <QIcon>
#include <QPixmap>
#include <vector>

namespace zidezo::app {

// The program's pictures, drawn in code.
enum TToolPicture {
  kPictureUser, kPictureExercise, kPictureFirst, kPicturePrior, kPictureNext, kPictureLast,
  kPictureTime, kPicturePin, kPictureKeys, kPictureSetup, kPictureHelp, kPictureReturn, kPictureBooks,
  kToolPictureCount
};

// The tool bar's pictures: kToolPictureSize pixels square at scale 1, drawn as vector shapes into
// pixmaps of twice that many pixels (device pixel ratio 2), so that they stay sharp on a screen at
// scale 2. The background is see-through.
inline constexpr int kToolPictureSize = 20;
const std::vector<QPixmap>& ToolBarPictures();
QPixmap LoginPicture();
QPixmap LogoPicture();
// The decorative strip along the top of the main window.
QPixmap DecoratePicture(int width);
QIcon ProgramIcon();

}  // namespace zidezo::app
