#include "app/Unit1.h"

#include <cmath>

#include "app/pictures.h"
#include "app/table_changes.h"
#include "drawing/cushion_frame.h"
#include "drawing/table_picture.h"
#include "platform/forms/application.h"
#include "platform/forms/shell.h"
#include "simulation/cycle_counter.h"
#include "simulation/shot_loop.h"
#include "simulation/table.h"

TForm1* Form1 = nullptr;
TQor7RotationBtn* SpeedDial = nullptr;

bool Aiming = false;
TSmallPoint CueStart;
TSmallPoint CueEnd;
std::uint8_t SelectedBall = 0;

// A reserved example domain: the address belongs to no real third party.
const char WebPageAddress[] = "http://www.example.com/math/";

namespace {

// How the shot loop reaches this window.
class TWindowShotView final : public TShotView {
  public:
    void DispatchEvents() override { Application->ProcessMessages(); }
    std::uint8_t DialPosition() override { return SpeedDial->position(); }
    void RedrawBalls() override { PaintBalls(); }
    void ShowPicture() override { ShowTable(); }
};

TWindowShotView ShotView;

// What of the table picture has changed since the paint box last showed it.
TTableChanges TableChanges;

TFont CaptionFont() {
    TFont f;
    f.Name = "MS Sans Serif";
    f.Size = 8;
    f.Color = clWindowText;
    f.Charset = TFontCharset::DEFAULT_CHARSET;
    return f;
}

TFont SignFont() {
    TFont f;
    f.Name = "Arial";
    f.Size = 20;
    f.Color = clWindowText;
    f.Charset = TFontCharset::ANSI_CHARSET;
    return f;
}

TLabel* MakeLabel(TForm1* form, int left, int top, int width, int height, const char* caption,
                  const TFont& font) {
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetFont(font);
    label->SetCaption(caption);
    label->SetBounds(left, top, width, height);
    return label;
}

} // namespace

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {
    // The layout: what a form designer would have stored.
    SetCaption("billiards");
    SetClientSize(992, 568);
    SetColor(clBtnFace);
    Font = CaptionFont();
    KeyPreview = true;
    SetMainIcon(*this);

    PaintBox1 = new TPaintBox(this);
    PaintBox1->SetParent(this);
    // The paint box shows the table picture pixel for pixel.
    PaintBox1->SetBounds(16, 16, TableWidth, TableHeight);
    PaintBox1->SetAccessibleName("billiards table");

    const TFont captions = CaptionFont();
    const TFont signs = SignFont();
    Label1 = MakeLabel(this, 16, 520, 94, 13, "mouse down on ball", captions);
    Label2 = MakeLabel(this, 16, 536, 122, 13, "move mouse to draw  cue", captions);
    Label3 = MakeLabel(this, 16, 552, 106, 13, "mouse up to move ball", captions);
    Label4 = MakeLabel(this, 200, 520, 132, 13, "<space> to STOP / RESET", captions);
    Label5 = MakeLabel(this, 512, 512, 29, 13, "speed", captions);
    Label6 = MakeLabel(this, 624, 536, 16, 32, "+", signs);
    Label7 = MakeLabel(this, 448, 536, 9, 32, "-", signs);
    // The signs only say which way is faster, which a slider's value says to
    // a listener already: read between "speed" and its value they are noise.
    Label6->SetAccessibleHidden(true);
    Label7->SetAccessibleHidden(true);
    // "<space>" and "/" read aloud as "less than space greater than" and "slash".
    Label4->SetAccessibleDescription("Space: stop or reset");

    Image1 = new TImage(this);
    Image1->AutoSize = true;
    Image1->Transparent = true;
    Image1->SetHint("goto website");
    Image1->ParentShowHint = false;
    Image1->ShowHint = true;
    Image1->SetBounds(888, 528, 79, 19);
    TBitmap logo;
    MakeLogoPicture(logo);
    Image1->SetPicture(logo);
    Image1->SetParent(this);

    // Event wiring.
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnKeyDown = [this](TObject* s, std::uint16_t& k, TShiftState sh) { FormKeyDown(s, k, sh); };
    OnPaint = [this](TObject* s) { FormPaint(s); };
    PaintBox1->OnPaint = [this](TObject* s) { PaintBox1Paint(s); };
    PaintBox1->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        PaintBox1MouseDown(s, b, sh, x, y);
    };
    PaintBox1->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) {
        PaintBox1MouseMove(s, sh, x, y);
    };
    PaintBox1->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        PaintBox1MouseUp(s, b, sh, x, y);
    };
    Image1->OnClick = [this](TObject* s) { Image1Click(s); };
}

void TForm1::FormPaint(TObject*) {
    PaintCushionFrame(*Canvas(), TRect{PaintBox1->Left(), PaintBox1->Top(),
                                       PaintBox1->Left() + PaintBox1->Width(),
                                       PaintBox1->Top() + PaintBox1->Height()});
}

void TForm1::FormCreate(TObject*) {
    Running = false;
    Aiming = false;

    CalibrateCycleCounter();

    SpeedDial = new TQor7RotationBtn(this);
    // Parent first: every property write of the dial paints it at once.
    SpeedDial->SetParent(this);
    SpeedDial->SetAccessibleName("speed");
    // The first control the keyboard reaches, before the logo; read with its
    // caption, as a field is.
    SpeedDial->SetTabOrder(0);
    Label5->SetFocusControl(SpeedDial);
    SpeedDial->SetLeft(464);
    SpeedDial->SetTop(536);
    SpeedDial->SetWidth(150);
    SpeedDial->SetHeight(30);
    SpeedDial->Setorientation(orHorizontal);
    SpeedDial->Setmaximum(100);
    SpeedDial->Setpixelratio(3);
    SpeedDial->SetnotchSpacing(5);
    SpeedDial->Setnotchwidth(5);

    TableBitmap = new TBitmap;
    TableBitmap->SetWidth(PaintBox1->Width());
    TableBitmap->SetHeight(PaintBox1->Height());
    TableBitmap->PixelFormat = TPixelFormat::pf32bit;
    TableChanges.Track(*TableBitmap);

    // The balls' sprites, then the erase tile, then MakeSprites draws them.
    CreateSprites();
    ResetBalls();
    PaintTable();
}

void TForm1::FormDestroy(TObject*) {
    delete TableBitmap;
    TableBitmap = nullptr;
    for (int i = 0; i < BallCount; ++i) {
        delete Sprites[i];
        Sprites[i] = nullptr;
    }
    // Leaves the window's children and its owner's care: not destroyed twice.
    delete SpeedDial;
    SpeedDial = nullptr;
    delete Sprites[EraseTileIndex];
    Sprites[EraseTileIndex] = nullptr;
}

void TForm1::PaintBox1Paint(TObject*) {
    ShowTable();
}

void TForm1::PaintBox1MouseDown(TObject*, TMouseButton, TShiftState, int X, int Y) {
    // Stops a running shot after its current frame; this may run nested in it.
    Running = false;
    Aiming = true;
    SelectedBall = NoBall;
    for (TBall& ball : Balls) {
        ball.Speed = 0.0f;
    }
    CueStart = TSmallPoint{static_cast<std::int16_t>(X), static_cast<std::int16_t>(Y)};
    CueEnd = CueStart;
    // Strict bounds against the exact centre: a press on a ball's rim selects nothing.
    for (std::uint8_t i = 0; i < BallCount; ++i) {
        const long double cx = Balls[i].X;
        const long double cy = Balls[i].Y;
        if (cx - CueHitHalfWidth < X && X < cx + CueHitHalfWidth && cy - CueHitHalfWidth < Y &&
            Y < cy + CueHitHalfWidth) {
            SelectedBall = i;
            break;
        }
    }
}

void TForm1::PaintBox1MouseMove(TObject*, TShiftState, int X, int Y) {
    if (Running || !Aiming || SelectedBall == NoBall) {
        return;
    }
    CueEnd = TSmallPoint{static_cast<std::int16_t>(X), static_cast<std::int16_t>(Y)};
    PaintTable();
    TCanvas* canvas = TableBitmap->Canvas();
    canvas->Pen.Color = CueColor;
    canvas->Pen.Width = CueWidth;
    canvas->Pen.Style = TPenStyle::psSolid;
    canvas->MoveTo(CueStart.x, CueStart.y);
    canvas->LineTo(CueEnd.x, CueEnd.y);
    ShowTable();
}

void TForm1::PaintBox1MouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    // The release works from the recorded cue, whatever the release point.
    Aiming = false;
    // Two 16-bit points lie up to 65535 apart along each axis: the squares and
    // their sum need more than an int.
    const std::int64_t dx = CueEnd.x - CueStart.x;
    const std::int64_t dy = CueEnd.y - CueStart.y;
    const float cueLength =
        static_cast<float>(std::sqrt(static_cast<long double>(dx * dx + dy * dy)));

    PaintTable();
    ShowTable();

    if (cueLength > MinimumCueLength && SelectedBall != NoBall) {
        TBall& ball = Balls[SelectedBall];
        ball.Speed = CueSpeed;
        // Away from the release point, towards the press point.
        ball.Direction = VectorAngle(static_cast<float>(CueStart.x - CueEnd.x),
                                     static_cast<float>(CueStart.y - CueEnd.y));
        RunShot(ShotView);
    }
}

void TForm1::FormKeyDown(TObject*, std::uint16_t& Key, TShiftState) {
    if (Key != VK_SPACE) {
        return;
    }
    if (Running) {
        // The loop finishes its frame and ends; the balls keep their motion.
        Running = false;
        return;
    }
    ResetBalls();
    PaintTable();
    ShowTable();
}

void TForm1::Image1Click(TObject*) {
    ShellExecuteA("open", WebPageAddress);
}

void TForm1::FormClose(TObject*, TCloseAction&) {
    // Releases nothing: a shot loop may still be finishing its frame with the pictures.
    Running = false;
}

void ResetBalls() {
    for (int i = 0; i < BallCount; ++i) {
        Balls[i] = StartLayout[i];
    }
    SpeedDial->Setposition(StartDialPosition);
}

void ShowTable() {
    TableChanges.Show(*Form1->PaintBox1);
}
