#pragma once
// Paints the map's layers above the tiles onto an image, in horizontal strips
// on worker threads: network lines, cover circles, request and solution lines,
// labels and node symbols. What it paints is prepared on the UI thread as a
// MapScene; painting only reads it. The translucent lines of a layer (a faded
// solution, a dimmed network) are drawn opaque into an image of their own and
// laid over the others at their opacity, so that they do not darken where they
// cross and cost what opaque lines cost.
#include <QFont>
#include <QImage>
#include <array>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/ui/map_view/map_camera.h"
#include "app/ui/map_view/map_circles.h"
#include "app/ui/map_view/map_damage.h"
#include "app/ui/map_view/map_labels.h"
#include "app/ui/map_view/map_lines.h"
#include "app/ui/map_view/map_symbols.h"

namespace app::map {

struct SceneMarker {
  std::string id;
  GeoPoint position;
  std::size_t sprite = 0;  // index into MapScene::sprites
  bool found = false;      // a location found by the solution
};

struct MapScene {
  std::vector<MapLine> network, requests, solution;
  std::vector<CoverCircle> circles;
  std::vector<MapLabel> labels;
  std::vector<PlacedLabel> placed;   // for the camera of the render
  std::vector<SceneMarker> markers;  // in drawing order, the topmost last
  std::vector<QImage> sprites;
  QFont font;
};

// Worker threads that run one batch of jobs at a time; the caller works on the
// batch too and returns when it is done. Plain std::thread and std::mutex, so that ThreadSanitizer sees every
// hand-over.
class BandPool {
 public:
  explicit BandPool(int workers);
  ~BandPool();
  BandPool(const BandPool&) = delete;
  BandPool& operator=(const BandPool&) = delete;
  int workers() const { return static_cast<int>(threads_.size()); }
  // Runs every job, some on the calling thread, and returns when all are done.
  void run(std::vector<std::function<void()>> jobs);

 private:
  void work();
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::vector<std::function<void()>> queue_;
  int running_ = 0;
  bool stop_ = false;
};

// The image is painted in strips of a fixed number of rows, shared out among
// the threads. A render over the image of the one before paints again only the
// columns of each strip where something drawn came, went or changed, clipped
// to them; the rest already holds what a full render would paint there.
class MapRenderer {
 public:
  static constexpr int stripRows = 32;    // device pixels
  static constexpr int joinColumns = 48;  // changed columns of a strip this close are painted as one
  // `threads` threads; at least one, the calling thread.
  explicit MapRenderer(int threads);
  ~MapRenderer();
  int bands() const { return bands_; }
  void setBands(int bands);

  // The lines projected at the camera's zoom; projected again only after
  // linesChanged() or a change of zoom.
  void linesChanged() { projectedZoom_ = -1; }
  const ProjectedLines& projected(int layer) const { return projected_[layer]; }
  void project(const MapScene& scene, const MapCamera& camera);

  // Paints the scene on `target`, which has the camera's size. With `keep`,
  // `target` still holds this renderer's previous render.
  void render(QImage& target, const MapScene& scene, const MapCamera& camera, bool keep = false);
  // The device pixels the last render painted.
  qint64 pixelsPainted() const { return painted_; }

 private:
  using LineSteps = std::vector<std::vector<std::size_t>>;
  using Steps = std::array<LineSteps, 3>;  // network, requests, solution
  DrawnScene drawnScene(const QImage& target, const MapScene& scene, const MapCamera& camera,
                        const std::vector<QPointF>& markers, const Steps& steps) const;
  // Paints the strip `band`, whose top row is at `top` on the screen, where it
  // meets `cull` (on the screen): all of it or a part that changed.
  void renderBand(QImage& band, double top, const QRectF& cull, const MapScene& scene, const MapCamera& camera,
                  const std::vector<QPointF>& markers, const Steps& steps) const;
  int bands_ = 1;
  std::unique_ptr<BandPool> pool_;
  double projectedZoom_ = -1;
  ProjectedLines projected_[3];      // network, requests, solution
  std::optional<DrawnScene> drawn_;  // by the last render
  qint64 painted_ = 0;
};

}  // namespace app::map
