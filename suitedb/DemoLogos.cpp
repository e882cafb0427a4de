/*
 * Draws a small truck picture pixel by pixel in memory, returns it as BMP bytes, and can put a
 * fixed 8-byte header in front of such bytes.
 */
#include "suitedb/DemoLogos.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

namespace suitedb {

namespace {

struct Palette
{
    QRgb background, band, body, wheel;
};

const Palette kPalettes[] = {
    {qRgb(255, 255, 255), qRgb(0, 56, 130), qRgb(220, 30, 40), qRgb(40, 40, 40)},
    {qRgb(250, 246, 230), qRgb(0, 120, 60), qRgb(245, 180, 0), qRgb(30, 30, 30)},
    {qRgb(240, 248, 255), qRgb(90, 40, 120), qRgb(0, 150, 200), qRgb(50, 50, 50)},
};

// Border points count as inside; rx and ry are divisors and must not be zero.
bool inEllipse(int x, int y, int cx, int cy, int rx, int ry)
{
    const double dx = double(x - cx) / rx, dy = double(y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

} // namespace

// Drawn pixel by pixel: no fonts and no windowing system are needed to build a database.
QByteArray demoLogoBitmap(int variant)
{
    // The remainder wraps the choice, so variant 3 uses the first palette again; variant must not
    // be negative.
    const Palette &p = kPalettes[variant % int(std::size(kPalettes))];
    const int width = 240, height = 120;
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // Format_RGB32 keeps each pixel as one 32-bit QRgb, which is what makes this cast valid.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            QRgb colour = p.background;
            if (y >= 96 && y < 106)
                colour = p.band; // road
            else if (x >= 30 && x < 150 && y >= 40 && y < 88)
                colour = p.body; // cargo box
            else if (x >= 150 && x < 200 && y >= 55 && y < 88 && !(x >= 180 && y < 70))
                colour = p.band; // cab
            else if (x >= 160 && x < 178 && y >= 60 && y < 70)
                colour = p.background; // window
            // A separate if, not another else, so that the wheels cover box, cab and road; the
            // inner radius 4 leaves a hub in the background colour.
            if (inEllipse(x, y, 60, 90, 11, 11) || inEllipse(x, y, 120, 90, 11, 11) ||
                inEllipse(x, y, 178, 90, 11, 11))
                colour = inEllipse(x, y, 60, 90, 4, 4) || inEllipse(x, y, 120, 90, 4, 4) ||
                                 inEllipse(x, y, 178, 90, 4, 4)
                             ? p.background
                             : p.wheel;
            // A stripe that tells the variants apart.
            if (x >= 30 && x < 150 && y >= 58 + variant * 3 && y < 64 + variant * 3) colour = p.background;
            line[x] = colour;
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

QByteArray withOleHeader(const QByteArray &bitmap)
{
    // The fields sit at offsets 0, 2 and 4, and the size counts the bitmap alone, without these 8
    // bytes.
    QByteArray header(8, '\0');
    qToLittleEndian<quint16>(1, header.data());
    qToLittleEndian<quint16>(256, header.data() + 2);
    qToLittleEndian<quint32>(quint32(bitmap.size()), header.data() + 4);
    return header + bitmap;
}

} // namespace suitedb
