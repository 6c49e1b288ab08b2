#include "idle.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaEnum>
#include <QObject>
#include <map>
#include <string>

#include "common.h"
#include "process_figures.h"

namespace {

// Counts every event the application delivers: an idle window should see none
// but the timer that ends the measuring.
class EventCounter : public QObject {
  public:
    explicit EventCounter(std::map<int, int>& counts) : counts_(counts) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        ++counts_[static_cast<int>(event->type())];
        return false;
    }

  private:
    std::map<int, int>& counts_;
};

} // namespace

QJsonObject MeasureIdle(double seconds) {
    std::map<int, int> eventsByType;
    EventCounter counter(eventsByType);
    qApp->installEventFilter(&counter);
    const double cpu0 = CpuSeconds();
    const Clock::time_point t0 = Clock::now();
    RunEventLoopFor(seconds);
    const double wallSeconds = Micros(t0, Clock::now()) / 1e6;
    const double cpuSeconds = CpuSeconds() - cpu0;
    qApp->removeEventFilter(&counter);

    QJsonObject events;
    const QMetaEnum types = QMetaEnum::fromType<QEvent::Type>();
    for (const auto& [type, count] : eventsByType) {
        const char* name = types.valueToKey(type);
        events[name ? QString::fromLatin1(name) : QString::number(type)] = count;
    }
    return {{"wall_s", wallSeconds},
            {"cpu_s", cpuSeconds},
            {"settle_s", SettleSeconds},
            {"events", events}};
}
