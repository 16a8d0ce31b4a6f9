#pragma once
// Picture printing: a chart printed or previewed as a picture on one page,
// centred across the page near its top, 85 % of the page's width, in the
// picture's proportions. The job keeps its own copy of the picture, so
// what it prints cannot be changed or freed by anyone else.

#include "print/PrinterJob.h"

#include <QImage>
#include <QRect>
#include <QSize>

// Where the picture goes on a page, all in device units: the drawing
// rectangle (left, top, right, bottom with right and bottom exclusive),
// the height of the 24-point font's characters and the picture's size.
struct BitmapPlacement {
    int areaLeft = 0, areaTop = 0, areaRight = 0, areaBottom = 0;
    QRect picture; // empty when there is no picture to draw
};
BitmapPlacement PlaceBitmap(const QRect& rectDraw, int fontHeight, const QSize& bitmap);

class CBitmapPrint : public CPrinterJob {
public:
    CBitmapPrint(const QImage& bitmap, bool preview);
    ~CBitmapPrint() override;

    bool OnPreparePrinting(CPrintInfo* info, bool noDialog, bool setup) override;
    void OnPrint(QPainter* dc, CPrintInfo* info) override;

    const QImage& Bitmap() const { return m_bitmap; }

private:
    QImage m_bitmap;
    bool bPreview;
};

// The chart's preview: the page setup (its result is not looked at), then
// the preview of the picture. Returns the job while its preview is open
// (the preview owns it), else nullptr.
CBitmapPrint* PreviewBitmap(const QImage& bitmap);
// The chart's print: the print dialog, then one page.
bool PrintBitmap(const QImage& bitmap);
