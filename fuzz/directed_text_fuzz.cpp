/*
 * Lays out fuzzed text in a DirectedText at a fuzzed width, then measures, draws and probes it for
 * links. A negative height or a clickable address that canOpenAddress refuses aborts the run.
 */
#include <QApplication>
#include <QString>

#include <cstdio>
#include <cstdlib>

#include "core/open_address.h"
#include "kit/directed_text.h"
#include "fuzz_text.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Must come before the QApplication, which picks its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int width = 40 + data[0] * 3; // 40 … 805 pixels
    DirectedText text(fuzzText(data + 1, size - 1));
    // This byte is also the road byte of fuzzText: 0x33 gives UTF-8 by bit 0, a limit by bit 1,
    // and 1 + 3 = 4 lines.
    if (data[1] & 2)
        text.setLineLimit(1 + (data[1] >> 4));
    const int height = text.heightForWidth(width);
    if (height < 0)
        std::abort();
    text.resize(width, std::min(height, 2000) + 1);
    (void)text.grab();
    (void)text.sizeHint();
    // Whatever is under the pointer, only a web or mail address can be clicked.
    for (int y = 0; y < text.height(); y += 7) {
        for (int x = 0; x < width; x += 11) {
            const QUrl url = text.linkAt(QPointF(x, y));
            if (!url.isEmpty() && !canOpenAddress(url)) {
                std::fprintf(stderr, "directed text fuzz: clickable %s\n", qPrintable(url.toString()));
                std::abort();
            }
        }
    }
    return 0;
}
