#include "app/model/geo.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <cmath>

namespace app {
namespace {

// GeographicLib's GeodSolve (Karney's method) is the oracle: Vincenty agrees
// with it to well under a millimetre wherever Vincenty converges.
std::optional<double> geodSolve(GeoPoint a, GeoPoint b) {
  const QString program = QStandardPaths::findExecutable(QStringLiteral("GeodSolve"));
  if (program.isEmpty()) return std::nullopt;
  QProcess p;
  p.start(program, {QStringLiteral("-i"), QStringLiteral("-p"), QStringLiteral("6")});
  p.write(QStringLiteral("%1 %2 %3 %4\n")
              .arg(a.lat, 0, 'g', 17)
              .arg(a.lon, 0, 'g', 17)
              .arg(b.lat, 0, 'g', 17)
              .arg(b.lon, 0, 'g', 17)
              .toUtf8());
  p.closeWriteChannel();
  if (!p.waitForFinished(10000)) return std::nullopt;
  const auto fields = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (fields.size() != 3) return std::nullopt;
  return fields[2].toDouble();
}

TEST(Geo, AgreesWithGeographicLib) {
  const struct {
    GeoPoint a, b;
  } pairs[] = {
      {{52.52, 13.405}, {48.1372, 11.5756}},       // Berlin - Munich
      {{0, 0}, {0, 1}},                            // along the equator
      {{-33.8688, 151.2093}, {51.5074, -0.1278}},  // Sydney - London
      {{40, -74}, {40.0001, -74}},                 // 11 m
      {{60, 10}, {60, 10.0000001}},                // centimetres
      {{-45, 170}, {-44, -179}},                   // across the date line
      {{89.5, 0}, {89.5, 90}},                     // near the pole
  };
  for (const auto& p : pairs) {
    const auto expected = geodSolve(p.a, p.b);
    if (!expected) GTEST_SKIP() << "GeodSolve (geographiclib-tools) is not installed";
    const auto got = vincentyMetres(p.a, p.b);
    ASSERT_TRUE(got) << p.a.lat << "," << p.a.lon;
    EXPECT_NEAR(*got, *expected, 1e-3) << p.a.lat << "," << p.a.lon << " " << p.b.lat << "," << p.b.lon;
    EXPECT_NEAR(*vincentyMetres(p.b, p.a), *got, 1e-6);
  }
}

TEST(Geo, EqualAntipodalAndRounded) {
  EXPECT_EQ(vincentyMetres({50, 8}, {50, 8}), 0.0);
  EXPECT_EQ(wholeKilometres({50, 8}, {50, 8}), 0);
  // Nearly antipodal points: the iteration does not settle and no distance is given.
  EXPECT_FALSE(vincentyMetres({0, 0}, {0.5, 179.7}));
  EXPECT_EQ(wholeKilometres({0, 0}, {0.5, 179.7}), 0);
  // 111319.49 m along one degree of the equator.
  EXPECT_EQ(wholeKilometres({0, 0}, {0, 1}), 111);
  EXPECT_EQ(wholeMetres({0, 0}, {0, 1}), 111319);
  EXPECT_EQ(wholeMetres({40, -74}, {40.0001, -74}), 11);
}

}  // namespace
}  // namespace app
