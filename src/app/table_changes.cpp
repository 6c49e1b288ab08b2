/*
 * Collects the areas that drawing and fills report for one picture and brings a paint box up to
 * date from them. Two lists run side by side: areas_ counts from the last show, overlay_ from the
 * last whole fill. Track must come before Show, which dereferences the picture pointer.
 */
#include "app/table_changes.h"

void TTableChanges::Track(TBitmap& picture) {
    *this = TTableChanges{};
    picture_ = &picture;
    // Both hooks capture this object's address, so it must neither move nor die while the picture
    // can still call them.
    picture.Canvas()->OnChange = [this](const TRect& area) { Changed(area); };
    picture.Canvas()->OnFill = [this](const TRect& area, TColor colour) { Filled(area, colour); };
}

bool TTableChanges::CoversPicture(const TRect& area) const {
    return area.Left <= 0 && area.Top <= 0 && area.Right >= picture_->Width() &&
           area.Bottom >= picture_->Height();
}

void TTableChanges::Changed(const TRect& area) {
    if (CoversPicture(area)) {
        hasBackground_ = false;
        overlay_.clear();
        everything_ = true;
        areas_.clear();
        return;
    }
    // Recorded even while everything_ is set, since a later fill in the same colour relies on a
    // complete overlay.
    if (hasBackground_) {
        AddArea(overlay_, area, MaxAreas);
    }
    if (!everything_) {
        AddArea(areas_, area, MaxAreas);
    }
}

void TTableChanges::Filled(const TRect& area, TColor colour) {
    if (!CoversPicture(area)) {
        Changed(area);
        return;
    }
    if (!everything_) {
        // Fill green, draw a disc, show, fill green again: just the disc's area joins areas_.
        if (hasBackground_ && background_ == colour) {
            for (const TRect& r : overlay_) {
                AddArea(areas_, r, MaxAreas);
            }
        } else {
            everything_ = true;
            areas_.clear();
        }
    }
    hasBackground_ = true;
    background_ = colour;
    overlay_.clear();
}

void TTableChanges::Show(TGraphicControl& box) {
    const TBitmap& picture = *picture_;
    if (everything_) {
        box.Canvas()->Draw(0, 0, picture);
    } else {
        box.BeginUpdate();
        for (const TRect& area : areas_) {
            // Compared with what the box holds now, which already has the bands
            // copied for the areas before this one.
            ForEachDifferingBand(picture, box.ShownPicture(), area, BandRows,
                                 [&box, &picture](const TRect& band) {
                                     box.Canvas()->DrawPart(band.Left, band.Top, picture, band);
                                 });
        }
        box.EndUpdate();
    }
    // The overlay stays, as it describes the picture and not what was shown.
    areas_.clear();
    everything_ = false;
}
