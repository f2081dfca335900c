// The game screen's layers: creation, sizes, scale and centring, and the
// placement of the wait mark and the scroll marks.

#include "engine/screen/tggrp.h"

#include <cmath>

#include "base/clock.h"
#include "engine/screen/builtin_pictures.h"
#include "engine/screen/screen_host.h"
#include "graphics/bitmap32_list.h"
#include "graphics/image32.h"
#include "graphics/layers.h"

namespace {

// Item `index` of the list, or nullptr when the list is shorter.
const TBitmap32* ListBitmap(const TBitmap32List& list, int index)
{
    // Lets the constructor skip a built-in picture the list does not hold, leaving the target
    // bitmap as it was.
    return index < list.Bitmaps().Count() ? &list.Bitmap(index) : nullptr;
}

float Width(const TFloatRect& r)
{
    return r.Right - r.Left;
}
float Height(const TFloatRect& r)
{
    return r.Bottom - r.Top;
}

} // namespace

// Screen and picture start at the same size; the image's own bitmap is cleared to opaque mid grey,
// which shows wherever the centred picture does not cover the screen.
TTGGrp::TTGGrp(TScreenHost& host, TImage32& image, int width, int height) : FHost(host), FImage(image)
{
    FScreenWidth = FPictureWidth = width;
    FScreenHeight = FPictureHeight = height;
    FImage.Bitmap().SetSize(width, height);
    FImage.Bitmap().Clear(Color32(128, 128, 128, 255));
    TLayerCollection& layers = FImage.Layers();

    // The order of the Add calls sets the order of the layers, picture first and down mark last;
    // the destructor deletes them in the reverse order.
    FPictureLayer = layers.Add<TBitmapLayer>();
    FPictureLayer->SetLocation(FloatRect(0, 0, float(width), float(height)));
    FPictureLayer->Bitmap().SetSize(width, height);
    FPictureLayer->Bitmap().Clear(Color32(255, 255, 255, 255));
    FPictureLayer->SetVisible(true);

    // The window layer gets no bitmap or location here; PlaceWaitMark and PlaceScrollMarks read
    // its location when the message is on the game screen.
    FWindowLayer = layers.Add<TBitmapLayer>();

    FTextLayer = layers.Add<TBitmapLayer>();
    // A new bitmap is transparent already.
    FTextLayer->Bitmap().SetSize(width, height);
    FTextLayer->SetLocation(FloatRect(0, 0, float(width), float(height)));
    // dmBlend lets the transparent parts of the text layer show the layers beneath it.
    FTextLayer->Bitmap().SetDrawMode(dmBlend);
    FTextLayer->SetVisible(true);

    FFuncBarLayer = layers.Add<TBitmapLayer>();
    FFuncBarLayer->Bitmap().SetDrawMode(dmBlend);
    FFuncBarLayer->SetVisible(false);

    TBitmap32List& frames = FHost.WaitGrpList();
    const TBitmap32List& builtIn = FHost.Bitmap32List1();
    // The host's list is padded to at least two items, and each item takes the built-in picture
    // biWaitFrame0 + i when the built-in list has one, so a short built-in list leaves the padded
    // item as it was added.
    for (int i = 0; i < 2; ++i) {
        if (frames.Bitmaps().Count() <= i)
            frames.Bitmaps().Add();
        if (const TBitmap32* picture = ListBitmap(builtIn, biWaitFrame0 + i))
            frames.SetBitmap(i, *picture);
    }
    FWaitFrame = 0;
    FWaitCount = 2;
    FWaitInterval = 500;
    FWaitLayer = layers.Add<TBitmapLayer>();
    // The wait layer starts on frame 0, and PlaceWaitMark measures this bitmap's size.
    FWaitLayer->SetBitmap(frames.Bitmap(0));
    FWaitLayer->SetVisible(false);

    FUpMarkLayer = layers.Add<TBitmapLayer>();
    FUpMarkLayer->SetVisible(false);
    if (const TBitmap32* mark = ListBitmap(builtIn, biUpMark))
        FUpMarkLayer->SetBitmap(*mark);
    // Each scroll mark's location takes its bitmap's size, the down mark 32 to the right;
    // PlaceScrollMarks moves both later.
    FUpMarkLayer->SetLocation(
        FloatRect(0, 0, float(FUpMarkLayer->Bitmap().Width()), float(FUpMarkLayer->Bitmap().Height())));

    FDownMarkLayer = layers.Add<TBitmapLayer>();
    FDownMarkLayer->SetVisible(false);
    if (const TBitmap32* mark = ListBitmap(builtIn, biDownMark))
        FDownMarkLayer->SetBitmap(*mark);
    FDownMarkLayer->SetLocation(
        FloatRect(32, 0, float(32 + FDownMarkLayer->Bitmap().Width()), float(FDownMarkLayer->Bitmap().Height())));

    // Every slot of FBuffers holds a bitmap from the start, and all are marked unused.
    for (auto& buffer : FBuffers)
        buffer = std::make_unique<TBitmap32>();
    FBufferUsed.fill(false);
    // Placed only after every layer exists, since PlaceWaitMark reads the window layer's location
    // and the image size.
    PlaceWaitMark();
    FWaitTick = TimeGetTime();
}

TTGGrp::~TTGGrp()
{
    // Top first, as the collection frees its layers; each leaves the image.
    for (TBitmapLayer* layer :
        {FDownMarkLayer, FUpMarkLayer, FWaitLayer, FFuncBarLayer, FTextLayer, FWindowLayer, FPictureLayer})
        delete layer;
}

TBitmap32& TTGGrp::GetPicture()
{
    return FPictureLayer->Bitmap();
}

TBitmap32* TTGGrp::GetTextBitmap()
{
    return FTextLayer ? &FTextLayer->Bitmap() : nullptr;
}

// 0, 1 and 2 give the function bar, up mark and down mark; any other index gives nullptr.
TBitmapLayer* TTGGrp::GetOverlay(int index) const
{
    switch (index) {
    case 0: return FFuncBarLayer;
    case 1: return FUpMarkLayer;
    case 2: return FDownMarkLayer;
    default: return nullptr;
    }
}

void TTGGrp::SetScreenSize(int width, int height)
{
    FScreenWidth = width;
    FScreenHeight = height;
    FImage.SetWidth(width);
    FImage.SetHeight(height);
    FImage.Bitmap().SetSize(width, height);
    TBitmap32& text = FTextLayer->Bitmap();
    // Only a wider screen resizes the text layer; a taller screen of the same width, or a narrower
    // one, keeps the old text bitmap and location.
    if (text.Width() < width) {
        // The message window draws each row once, as it comes; the rows
        // shown so far stay where they were on the larger layer.
        const int oldWidth = text.Width();
        const int oldHeight = text.Height();
        std::vector<TColor32> shown;
        // The old pixels are copied out before SetSize and back row by row with the old width;
        // e.g. growing 640x480 to 800x600 copies 480 rows of 640 pixels into the left of the new
        // rows.
        if (oldWidth > 0 && oldHeight > 0)
            shown.assign(text.Bits(), text.Bits() + int64_t(oldWidth) * oldHeight);
        text.SetSize(width, height);
        for (int y = 0; y < std::min(oldHeight, height) && !shown.empty(); ++y)
            std::copy_n(shown.data() + int64_t(y) * oldWidth, oldWidth, text.ScanLine(y));
        FTextLayer->SetLocation(FloatRect(0, 0, float(width), float(height)));
    }
    // Centring reuses the picture layer's current width and height, so it keeps whatever scale was
    // set before.
    CenterPicture();
}

void TTGGrp::SetPictureSize(int width, int height)
{
    FPictureWidth = width;
    FPictureHeight = height;
    // A picture larger than the screen on either side makes the screen exactly the picture's size;
    // e.g. a 640x480 screen and an 800x400 picture give an 800x400 screen.
    if (FScreenWidth < width || FScreenHeight < height)
        SetScreenSize(width, height);
    // The layer's location keeps its old size until SetScale sets it from FPictureWidth and
    // FPictureHeight.
    FPictureLayer->Bitmap().SetSize(width, height);
    PlaceWaitMark();
}

void TTGGrp::SetScale(float scale)
{
    FScale = scale;
    // The location is the picture's size times the scale, before centring; e.g. 640x480 at 1.5
    // becomes 960x720.
    FPictureLayer->SetLocation(FloatRect(0, 0, float(FPictureWidth) * scale, float(FPictureHeight) * scale));
    CenterPicture();
    PlaceWaitMark();
}

void TTGGrp::CenterPicture()
{
    const TFloatRect location = FPictureLayer->Location();
    const float w = Width(location);
    const float h = Height(location);
    // Offsets go negative when the scaled picture is larger than the screen; e.g. 960x720 on a
    // 640x480 screen sits at (-160, -120).
    const float x = (float(FScreenWidth) - w) / 2;
    const float y = (float(FScreenHeight) - h) / 2;
    FPictureLayer->SetLocation(FloatRect(x, y, x + w, y + h));
    DrawFuncBar(FHost.FuncKeyCount());
}

void TTGGrp::PlaceWaitMark()
{
    if (!FWaitLayer)
        return;
    const int w = FWaitLayer->Bitmap().Width();
    const int h = FWaitLayer->Bitmap().Height();
    // On the game screen the mark sits in the window layer's bottom-right corner, truncated to
    // whole pixels, else in the image's; e.g. a 16x16 mark and a window ending at (614.7, 424)
    // give (598, 408).
    if (FHost.MsgInGame()) {
        const TFloatRect frame = FWindowLayer->Location();
        FWaitX = static_cast<int>(std::trunc(frame.Right)) - w;
        FWaitY = static_cast<int>(std::trunc(frame.Bottom)) - h;
    } else {
        FWaitX = FImage.Width() - w;
        FWaitY = FImage.Height() - h;
    }
    FWaitLayer->SetLocation(FloatRect(float(FWaitX), float(FWaitY), float(FWaitX + w), float(FWaitY + h)));
}

void TTGGrp::PlaceScrollMarks()
{
    // Off the game screen both marks shrink to empty rectangles at the origin.
    if (!FHost.MsgInGame()) {
        FUpMarkLayer->SetLocation(FloatRect(0, 0, 0, 0));
        FDownMarkLayer->SetLocation(FloatRect(0, 0, 0, 0));
        return;
    }
    const TFloatRect frame = FWindowLayer->Location();
    const float upW = float(FUpMarkLayer->Bitmap().Width());
    const float upH = float(FUpMarkLayer->Bitmap().Height());
    // The up mark hangs in the window's top-right corner, the down mark in its bottom-right
    // corner.
    FUpMarkLayer->SetLocation(FloatRect(frame.Right - upW, frame.Top, frame.Right, frame.Top + upH));
    const float downW = float(FDownMarkLayer->Bitmap().Width());
    const float downH = float(FDownMarkLayer->Bitmap().Height());
    FDownMarkLayer->SetLocation(FloatRect(frame.Right - downW, frame.Bottom - downH, frame.Right, frame.Bottom));
}

void TTGGrp::UpdateLayout()
{
    PlaceWaitMark();
    PlaceScrollMarks();
    // Invalidated last, so the repaint sees both marks already moved.
    FImage.Invalidate();
}

// Only the picture, wait and text bitmaps become opaque black, so the black text layer also covers
// the picture; the window, bar and mark layers keep their content.
void TTGGrp::ClearScreen()
{
    const TColor32 black = Color32(0, 0, 0, 255);
    FPictureLayer->Bitmap().Clear(black);
    FWaitLayer->Bitmap().Clear(black);
    FTextLayer->Bitmap().Clear(black);
}
