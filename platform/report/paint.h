#pragma once
// Painting of the engine's pages on any QPainter (screen preview, printer, PDF).

#include "platform/report/engine.h"
#include "platform/report/textshape.h"

namespace rpt::detail {

// Paints one page so that it fills `target`; the texts of `shaped`, laid out beforehand for this
// device, are painted as glyphs, the others (and all without it) as QPainter lays them out.
void paintPage(QPainter &painter, const PreparedReport &report, int page, const QRectF &target,
               const ShapedPage *shaped);

} // namespace rpt::detail
