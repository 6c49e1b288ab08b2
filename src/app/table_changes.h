#pragma once
// Showing the table picture by what changed in it. Frames of a shot change six
// small squares of the 960 x 480 picture, an aiming move the old and the new
// cue line; copying the whole picture each time would cost most of a frame.
// The paint box still ends up holding exactly what a copy of the whole picture
// would give. The whole trip of a changed pixel:
//
//  1. Drawing on the table picture. Its canvas reports every drawing operation
//     with the area it may have changed (TCanvas::OnChange, clipped to the
//     picture) and every fill with the colour it left (TCanvas::OnFill).
//     Track() hooks both.
//  2. The tracked areas. Changed() adds the area to the list of what was drawn
//     since the last show, kept short by merging (AddArea, a general pixel
//     tool). A fill of the whole picture makes everything changed, except when
//     it repeats the colour of the previous whole fill: then only what was
//     drawn over that fill (the overlay) can differ, and only that is added.
//  3. The differing bands. Show() compares each tracked area of the picture
//     with the paint box's own buffer (TGraphicControl::ShownPicture) and gets
//     the rows that really differ, in bands of at most BandRows rows cut to
//     their differing columns (ForEachDifferingBand, a general pixel tool). A
//     cue line redrawn over itself thus costs nothing.
//  4. The paint box's buffer. Each band is copied into it (TCanvas::DrawPart on
//     the paint box's canvas), whose canvas reports the band to the control
//     (TGraphicControl's list of unshown areas). BeginUpdate/EndUpdate round the
//     copies so that they go out together, in one repaint.
//  5. The frame clock. At EndUpdate the control asks its window's frame clock
//     whether a picture may go out now: on X11 always, on Wayland once per
//     compositor frame; held-back areas go out with the next frame.
//  6. The window system. The control repaints the unshown areas of its widget
//     synchronously, rectangle by rectangle from its buffer, and Qt flushes
//     them to the window.
//
// When the paint box does not hold the picture yet (the first show after
// Track(), or after everything changed), Show() copies the whole picture.

#include <cstddef>
#include <vector>

#include "platform/forms/graphic_control.h"
#include "platform/pixels/pixels.h"

class TTableChanges {
  public:
    // Notes from now on everything drawn on `picture`, which must outlive the
    // tracking or be tracked again. Nothing of it counts as shown yet.
    void Track(TBitmap& picture);

    // Copies onto `box` what of the picture differs from what the box holds
    // within the areas changed since the last show; afterwards the box holds
    // the whole picture.
    void Show(TGraphicControl& box);

    // Rows of up to this many lines go out as one rectangle: few enough
    // rectangles for the window system, little beyond what changed.
    static constexpr int BandRows = 32;
    // Longer lists of areas are merged into fewer, larger ones.
    static constexpr std::size_t MaxAreas = 64;

  private:
    void Changed(const TRect& area);
    void Filled(const TRect& area, TColor colour);
    bool CoversPicture(const TRect& area) const;

    TBitmap* picture_ = nullptr;
    std::vector<TRect> areas_; // drawn since the last show
    bool everything_ = true;   // the box does not hold the picture yet
    // Since the picture was last filled wholly with background_, everything else
    // drawn on it lies within overlay_; elsewhere it holds the background colour.
    // So a new fill in that colour changes the picture only within overlay_.
    bool hasBackground_ = false;
    TColor background_ = 0;
    std::vector<TRect> overlay_;
};
