#pragma once
// Paints the map's layers above the tiles onto an image, in horizontal bands
// on worker threads: network lines, cover circles, request and solution lines,
// labels and node symbols. What it paints is prepared on the UI thread as a
// MapScene; painting only reads it. The translucent lines of a layer (a faded
// solution, a dimmed network) are drawn opaque into an image of their own and
// laid over the others at their opacity, so that they do not darken where they
// cross and cost what opaque lines cost.
#include <QFont>
#include <QImage>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/ui/map_view/map_camera.h"
#include "app/ui/map_view/map_circles.h"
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

// Worker threads that run one batch of jobs at a time; the caller waits for the
// batch. Plain std::thread and std::mutex, so that ThreadSanitizer sees every
// hand-over.
class BandPool {
 public:
  explicit BandPool(int workers);
  ~BandPool();
  BandPool(const BandPool&) = delete;
  BandPool& operator=(const BandPool&) = delete;
  int workers() const { return static_cast<int>(threads_.size()); }
  // Runs every job, the first on the calling thread, and returns when all are done.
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

class MapRenderer {
 public:
  // `threads` bands; at least one, painted on the calling thread.
  explicit MapRenderer(int threads);
  ~MapRenderer();
  int bands() const { return bands_; }
  void setBands(int bands);

  // The lines projected at the camera's zoom; projected again only after
  // linesChanged() or a change of zoom.
  void linesChanged() { projectedZoom_ = -1; }
  const ProjectedLines& projected(int layer) const { return projected_[layer]; }
  void project(const MapScene& scene, const MapCamera& camera);

  // Paints the scene over `target`, which has the camera's size.
  void render(QImage& target, const MapScene& scene, const MapCamera& camera);

 private:
  void renderBand(QImage& band, double top, const MapScene& scene, const MapCamera& camera,
                  const std::vector<QPointF>& markers) const;
  int bands_ = 1;
  std::unique_ptr<BandPool> pool_;
  double projectedZoom_ = -1;
  ProjectedLines projected_[3];  // network, requests, solution
};

}  // namespace app::map
