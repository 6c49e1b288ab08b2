#pragma once
// Start-up: the program started through its own start function (as its main()
// starts it), with the tick count timed so that the clock calibration inside
// FormCreate can be told apart, then watched until its window is first painted.

#include <QJsonObject>
#include <QObject>
#include <QRect>
#include <functional>

#include "common.h"

class TApplication;

// The moments of the start, as they happen.
struct StartupTimes {
    Clock::time_point main;
    double processStartToMainMs = -1.0; // negative when unknown
    bool fromLaunch = false;            // processStartToMainMs runs from the caller's launch time
    Clock::time_point initialised;
    Clock::time_point formCreated;
    // The calibration is the only reader of the tick count during start-up:
    // its first and last reads bracket it.
    bool calibrated = false;
    Clock::time_point calibrationStart;
    Clock::time_point calibrationEnd;
    bool sawExpose = false;
    Clock::time_point exposed;
    Clock::time_point painted;
    QRect firstPaintRect;
    double rssMiB = 0.0; // peak resident memory once painted
};

// Takes the program's start up to its main window created, FormCreate
// included; Application->Run() is left to the caller.
void StartProgram(TApplication& application, StartupTimes& times);

// The start-up figures (milliseconds) from what StartProgram and FirstPaintWatch saw.
QJsonObject StartupFigures(const StartupTimes& times);

// Watches for the main window's first expose and first paint; once the paint is
// done (the next turn of the event loop), calls `whenPainted`.
class FirstPaintWatch : public QObject {
  public:
    FirstPaintWatch(StartupTimes& times, std::function<void()> whenPainted);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    StartupTimes& times_;
    std::function<void()> whenPainted_;
    bool armed_ = false;
};
