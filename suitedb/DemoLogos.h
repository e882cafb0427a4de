#pragma once

#include <QByteArray>

namespace suitedb {

// A company logo for the demo data: a Windows bitmap (BMP file) drawn from the variant number.
QByteArray demoLogoBitmap(int variant);

// The same bitmap behind the 8-byte header that some of the suite's tools write before it:
// 16-bit count 1, 16-bit type 256, 32-bit size of what follows, little-endian.
QByteArray withOleHeader(const QByteArray &bitmap);

} // namespace suitedb
