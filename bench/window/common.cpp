#include "common.h"

#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <numeric>

double Micros(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::micro>(to - from).count();
}

double Millis(Clock::time_point from, Clock::time_point to) {
    return Micros(from, to) / 1000.0;
}

QJsonObject Percentiles(std::vector<double> values) {
    if (values.empty()) {
        return {{"p50", 0.0}, {"p90", 0.0}, {"p99", 0.0}, {"max", 0.0}, {"mean", 0.0}};
    }
    std::sort(values.begin(), values.end());
    auto rank = [&](double q) {
        const auto i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(values.size())));
        return values[std::min(values.size() - 1, i == 0 ? 0 : i - 1)];
    };
    const double sum = std::accumulate(values.begin(), values.end(), 0.0);
    return {{"p50", rank(0.50)},
            {"p90", rank(0.90)},
            {"p99", rank(0.99)},
            {"max", values.back()},
            {"mean", sum / static_cast<double>(values.size())}};
}

void RunEventLoopFor(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000.0), &loop, &QEventLoop::quit);
    loop.exec();
}

RepaintTimes::RepaintTimes(QWidget* widget) : widget_(widget) {
    widget_->installEventFilter(this);
}

RepaintTimes::~RepaintTimes() {
    widget_->removeEventFilter(this);
}

bool RepaintTimes::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        times_.push_back(Clock::now());
    }
    return false;
}
