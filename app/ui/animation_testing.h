#pragma once
// Test support: a clock for Qt's animations that moves only when told, so that
// a test of a fade or a scroll over 200 ms takes no time and sees exact states.
#include <QAnimationDriver>
#include <QCoreApplication>

namespace app::testing {

class AnimationClock : public QAnimationDriver {
 public:
  AnimationClock() { install(); }
  ~AnimationClock() override { uninstall(); }
  AnimationClock(const AnimationClock&) = delete;
  AnimationClock& operator=(const AnimationClock&) = delete;

  // Lets animations started since the last call join the clock, then moves it.
  void pass(int ms) {
    for (int turn = 0; turn < 2; ++turn) QCoreApplication::processEvents();  // the start is queued twice
    now_ += ms;
    advance();
  }
  qint64 elapsed() const override { return now_; }

 protected:
  void start() override {
    now_ = 0;
    QAnimationDriver::start();
  }

 private:
  qint64 now_ = 0;
};

}  // namespace app::testing
