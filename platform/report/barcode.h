#pragma once
// Barcodes of the engine's pages (libzint): EAN-13, EAN-8 and Code 128 as bars and digits.

#include "platform/report/engine.h"

namespace rpt::detail {

// Encodes the item's text as the object's barcode, its bars as tall as the item's rectangle
// allows, into item.bars and item.barTexts. Returns why it cannot be encoded, empty when it was.
QString encodeBarcode(const Obj &o, Item &item);

} // namespace rpt::detail
