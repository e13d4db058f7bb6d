// The pictures every popup draws (panel, close button, yes / no / ok), at the
// sizes of the game's own, as PNG headers under a resource folder.
#pragma once

#include <string>

// `resFolder` ends in '/'.
void writePopupPictures(const std::string& resFolder);
