#pragma once
// The main window: its layout, its event handlers and the program's
// module-level state (the cue, the flags and the pictures' owner).

#include <cstdint>

#include "controls/rotationBtn_unit.h"
#include "platform/forms/form.h"
#include "platform/forms/std_controls.h"

class TForm1 : public TForm {
  public:
    explicit TForm1(TComponent* AOwner);

    // The controls of the layout.
    TPaintBox* PaintBox1 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label6 = nullptr;
    TLabel* Label7 = nullptr;
    TImage* Image1 = nullptr;

    void FormPaint(TObject* Sender);
    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void PaintBox1Paint(TObject* Sender);
    void PaintBox1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void PaintBox1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void PaintBox1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
    void Image1Click(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
};

// A point in paint-box pixels, as the cue records it.
struct TSmallPoint {
    std::int16_t x = 0;
    std::int16_t y = 0;
    friend bool operator==(const TSmallPoint&, const TSmallPoint&) = default;
};

extern TForm1* Form1;
extern TQor7RotationBtn* SpeedDial;

// The cue: true from a press on the table until the next release.
extern bool Aiming;
extern TSmallPoint CueStart;
extern TSmallPoint CueEnd;
// The ball under the press, 0..2; NoBall when the press hit none.
extern std::uint8_t SelectedBall;
inline constexpr std::uint8_t NoBall = 3;

// The maker's page, which the logo opens.
extern const char WebPageAddress[];

inline constexpr int CueHitHalfWidth = 10;
// A release shoots only with a cue longer than this many pixels.
inline constexpr float MinimumCueLength = 40.0f;
inline constexpr TColor CueColor = RGB(112, 0, 0);
inline constexpr int CueWidth = 7;
inline constexpr std::uint8_t StartDialPosition = 60;

// The start layout at rest, and the dial back at 60. Draws nothing.
void ResetBalls();

// Shows the table: afterwards the paint box holds exactly the whole table picture
// (only what changed since the last time is copied; app/table_changes.h tells how).
void ShowTable();
