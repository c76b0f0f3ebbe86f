/*
 * Builds the complete painter table by letting each group of pictures (knobs, skins, meter,
 * browser, main window) add its painters in turn.
 */
#include "tools/images/ImagePainters.h"

PainterTable makeAllPainters()
{
    PainterTable table;
    addKnobPainters (table);
    addSkinPainters (table);
    addMeterPainters (table);
    addBrowserPainters (table);
    addMainWindowPainters (table);
    return table;
}
