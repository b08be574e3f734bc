/*
 * Paints the sixteen listed icon kinds in one colour at 20 logical pixels and a density of 2, then
 * inspects the pixels. One pass over a picture checks its size, its ink and its colour, and its
 * bytes go into a set that shows at the end whether two kinds look alike.
 */
#include "app/ui/icons.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <set>

namespace app {
namespace {

const IconKind kAllKinds[] = {IconKind::newDocument, IconKind::openFolder, IconKind::disk,        IconKind::dots,
                              IconKind::play,        IconKind::globe,      IconKind::gear,        IconKind::help,
                              IconKind::copy,        IconKind::bin,        IconKind::chevronDown, IconKind::search,
                              IconKind::paste,       IconKind::cross,      IconKind::die,         IconKind::info};

TEST(Icons, EveryKindIsItsOwnPictureInTheGivenColourAtTheScreensDensity) {
  const QColor colour(0x1f, 0x4e, 0x79);
  std::set<QByteArray> pictures;
  for (IconKind kind : kAllKinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    const QPixmap pixmap = iconPixmap(kind, colour, 20, 2.0);
    EXPECT_EQ(pixmap.size(), QSize(40, 40));
    EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(20, 20));
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int inked = 0;
    bool otherColour = false;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        // Skipping blended pixels leaves the fully opaque ones to be counted as ink and compared
        // with the colour.
        if (pixel.alpha() < 255) continue;  // the edges are blended
        ++inked;
        // Overlapping soft edges round a little.
        otherColour |= std::abs(pixel.red() - colour.red()) > 3 || std::abs(pixel.green() - colour.green()) > 3 ||
                       std::abs(pixel.blue() - colour.blue()) > 3;
      }
    EXPECT_GT(inked, 20);
    EXPECT_FALSE(otherColour);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);  // the corner stays clear
    // The bytes are copied, so the set outlives `image`. ARGB32 takes four bytes a pixel, which
    // makes 40 * 40 * 4 = 6400 with no row padding to disturb the comparison.
    pictures.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
  }
  EXPECT_EQ(pictures.size(), std::size(kAllKinds));
  EXPECT_FALSE(paintedIcon(IconKind::play, Qt::white, 18).isNull());
}

}  // namespace
}  // namespace app
