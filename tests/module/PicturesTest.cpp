// SPDX-License-Identifier: MIT
#include "form/res/FormResources.h"
#include "startup/res/StartupResources.h"

#include <QBuffer>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Checks the embedded icon and toolbar bitmaps twice over: as raw bytes at fixed header offsets,
// and as the pixels Qt decodes from them. A picture that cannot be opened comes back as an empty
// array, so each test asserts on size or content before it reads at an offset. Each test also
// calls its own init function first, so the tests can run alone or in any order.
QByteArray resource(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads a little-endian number, as ICO and BMP store them, on a host of either byte order. There
// is no bounds check: offset plus sizeof(T) must lie within the bytes.
template <class T>
T le(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<T>(bytes.constData() + offset);
}

TEST(Pictures, IconIsOneSixteenColourImageOf318Bytes)
{
    initStartupResources();
    const QByteArray ico = resource(PijlIconResource);
    ASSERT_EQ(ico.size(), 318);
    EXPECT_EQ(le<quint16>(ico, 2), 1);  // an icon, not a cursor
    EXPECT_EQ(le<quint16>(ico, 4), 1);  // one image
    EXPECT_EQ(quint8(ico[6]), 16);      // 16 x 16
    EXPECT_EQ(quint8(ico[8]), 16);      // 16 colours
    // The image data and its start offset must add up to the file: 22 + 296 = 318. The 296 are a
    // 40-byte header, 64 of palette, 128 of colour rows and 64 of mask rows.
    EXPECT_EQ(le<quint32>(ico, 14), 296u);
    EXPECT_EQ(le<quint32>(ico, 18), 22u);
    EXPECT_EQ(le<quint32>(ico, 22), 40u); // BITMAPINFOHEADER
    EXPECT_EQ(le<qint32>(ico, 30), 32);   // colour and mask rows together
    EXPECT_EQ(le<quint16>(ico, 36), 4);
}

TEST(Pictures, IconLoadsAsAYellowArrowOnTransparent)
{
    initStartupResources();
    QBuffer buffer;
    buffer.setData(resource(PijlIconResource));
    QImageReader reader(&buffer); // no file name: the format is found from the bytes
    // A failed read leaves a null image, whose size fails the assertion below before a pixel is
    // looked up.
    const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(16, 16)) << reader.errorString().toStdString();
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(15, 8)), 0);
    EXPECT_EQ(image.pixel(3, 7), qRgb(0, 0, 0)) << "black left edge";
    EXPECT_EQ(image.pixel(7, 8), qRgb(255, 255, 0)) << "yellow inside";
    EXPECT_EQ(image.pixel(13, 7), qRgb(128, 128, 0)) << "darker tip on the slanted edges";
    EXPECT_EQ(image.pixel(6, 3), qRgb(128, 128, 0));
    EXPECT_EQ(image.pixel(6, 12), qRgb(128, 128, 0));

    const QIcon icon(PijlIconResource);
    EXPECT_FALSE(icon.isNull());
    // A QIcon made from a path can be non-null without having decoded anything; asking for a
    // pixmap forces the load.
    EXPECT_FALSE(icon.pixmap(16, 16).isNull());
}

struct GlyphCase {
    const char *name;
    QString path;
    QSize size;
    int bitsPerPixel;
    QRgb background;              // the bottom-left pixel, drawn transparent
    std::vector<QRgb> mainColours; // each covers a good part of the picture
};

void PrintTo(const GlyphCase &c, std::ostream *os) { *os << c.name; }

class ToolbarGlyph : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(ToolbarGlyph, LoadsWithItsSizeColoursAndBackground)
{
    initFormResources();
    const GlyphCase &c = GetParam();
    const QByteArray bmp = resource(c.path);
    ASSERT_FALSE(bmp.isEmpty());
    EXPECT_TRUE(bmp.startsWith("BM"));
    // The bit count sits 14 bytes into the info header, which follows the 14-byte file header: 14
    // + 14 = 28.
    EXPECT_EQ(le<quint16>(bmp, 28), c.bitsPerPixel);
    const QImage image = QImage::fromData(bmp, "BMP").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), c.size);
    EXPECT_EQ(image.pixel(0, image.height() - 1), qRgb(qRed(c.background), qGreen(c.background), qBlue(c.background)));
    for (QRgb colour : c.mainColours) {
        int count = 0;
        // RGB32 pixels read back with alpha 255, so the expected colour is made opaque before
        // comparing.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) == (colour | 0xFF000000u);
        EXPECT_GE(count, 20) << std::hex << colour;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Glyphs, ToolbarGlyph,
    ::testing::Values(
        GlyphCase{"EuroSign", SpeedButton1Glyph, {44, 32}, 8, qRgb(255, 255, 255), {qRgb(0, 81, 230)}},
        GlyphCase{"WasteBasket", SpeedButton2Glyph, {32, 32}, 24, qRgb(128, 128, 0), {qRgb(150, 150, 150), qRgb(0, 70, 230)}},
        GlyphCase{"Calculator", SpeedButton3Glyph, {32, 32}, 4, qRgb(192, 192, 192),
                  {qRgb(0, 255, 255), qRgb(255, 255, 0), qRgb(0, 0, 0)}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
