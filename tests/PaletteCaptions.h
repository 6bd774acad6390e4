#pragma once

#include <QString>

// The palette's captions as its user reads them, once for every suite and
// benchmark: the one it shows from the start, by which the suites find the
// real program's palette on a desktop, and the one it shows once the tools
// are at hand. The program's own are checked against these (tst_palette).
namespace PaletteCaptions {

inline const QString First = QStringLiteral("ぐしゃりん！Ver1.21");
inline const QString Play = QStringLiteral("めにゅー (あそべます)");

} // namespace PaletteCaptions
