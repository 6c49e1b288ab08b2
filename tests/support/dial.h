#pragma once
// The speed dial with the mouse operations the window system would call made
// reachable, a log of the size setters it goes through, and drag helpers. The
// dial's tests and its fuzzer drive it through this one class. No test
// framework here: the fuzzer includes it too.

#include <string>
#include <vector>

#include "controls/rotationBtn_unit.h"

class Dial : public TQor7RotationBtn {
  public:
    using TQor7RotationBtn::MouseDown;
    using TQor7RotationBtn::MouseEnter;
    using TQor7RotationBtn::MouseLeave;
    using TQor7RotationBtn::MouseMove;
    using TQor7RotationBtn::MouseUp;
    using TQor7RotationBtn::Paint;
    using TQor7RotationBtn::TQor7RotationBtn;

    std::vector<std::string> sizeLog;
    void SetWidth(int value) override {
        sizeLog.push_back("W" + std::to_string(value));
        TQor7RotationBtn::SetWidth(value);
    }
    void SetHeight(int value) override {
        sizeLog.push_back("H" + std::to_string(value));
        TQor7RotationBtn::SetHeight(value);
    }

    void Press(int x, int y) { MouseDown(TMouseButton::mbLeft, ssLeft, x, y); }
    void MoveTo(int x, int y) { MouseMove(ssLeft, x, y); }
    void Release(int x, int y) { MouseUp(TMouseButton::mbLeft, 0, x, y); }
};
