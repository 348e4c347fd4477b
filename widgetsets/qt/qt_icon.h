// Reading the program icon from the bytes of an .ico file.
#pragma once

#include <QIcon>
#include <QImage>
#include <string_view>
#include <vector>

namespace qtset {

// Every image of the .ico, through Qt's "ico" image plugin when it is installed, else
// through DecodeIcoImages. Null when nothing in it can be read.
QIcon IconFromIco(std::string_view ico);

// Our own reader for the images Qt's plugin may be missing for: 32-bit uncompressed
// bitmaps (alpha in the pixels, or the AND mask when every alpha is 0) and PNG entries.
// Entries it cannot read are left out.
std::vector<QImage> DecodeIcoImages(std::string_view ico);

}  // namespace qtset
