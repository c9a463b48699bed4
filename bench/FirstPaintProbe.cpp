// Preloaded into a Qt program: once the first paint has been handled, writes
// the wall-clock time and the peak resident set to stderr and ends the
// event loop, so one program start gives one measurement.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace {

class FirstPaint final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!seen_ && event->type() == QEvent::Paint) {
      seen_ = true;
      // Runs after this paint and the flush to the screen that follows it.
      QTimer::singleShot(0, [] {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::fprintf(stderr, "first-paint-ns %lld peak-rss-kib %ld\n",
                     static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                     usage.ru_maxrss);
        QCoreApplication::quit();
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool seen_ = false;
};

void Install() { QCoreApplication::instance()->installEventFilter(new FirstPaint); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(Install)
