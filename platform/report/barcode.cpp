/*
 * Draws an item's text as a barcode with libzint, fitted into the item's rectangle. The symbol is
 * first encoded at libzint's default height. The bar height is then worked out again so that bars
 * and digits fill the rectangle's height at the scale set by its width. If that height differs,
 * the symbol is encoded a second time with it. Finally the vector output's rectangles and strings
 * are scaled into the item's boxes and texts in millimetres.
 */
#include "platform/report/barcode.h"

#include <cmath>
#include <memory>
#include <zint.h>

namespace rpt::detail {

QString encodeBarcode(const Obj &o, Item &item) {
    zint_symbol *sym = ZBarcode_Create();
    // The deleter frees the symbol on every return, the early error returns included.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> guard(sym, ZBarcode_Delete);
    // Every type except code128 is encoded as EANX, ean8 included. Only ean13 and ean8 get the
    // length check below.
    sym->symbology = o.barcodeType == QLatin1String("code128") ? BARCODE_CODE128 : BARCODE_EANX;
    sym->show_hrt = o.showText ? 1 : 0;
    sym->input_mode = UNICODE_MODE;
    const QString value = item.text.trimmed();
    // The length is counted in characters after trimming, so both forms pass: with or without the
    // check digit.
    if (o.barcodeType == QLatin1String("ean13") && value.size() != 12 && value.size() != 13)
        return QStringLiteral("EAN-13 „%1“ musí mít 12 nebo 13 číslic").arg(value);
    if (o.barcodeType == QLatin1String("ean8") && value.size() != 7 && value.size() != 8)
        return QStringLiteral("EAN-8 „%1“ musí mít 7 nebo 8 číslic").arg(value);
    const QByteArray bytes = value.toUtf8();
    // Encodes into sym with the bytes captured by reference. It is reused for the second pass with
    // the new height. It returns the error text, or an empty string when it succeeded.
    auto encode = [&]() -> QString {
        const int rc = ZBarcode_Encode(sym, reinterpret_cast<const unsigned char *>(bytes.constData()),
                                       int(bytes.size()));
        // Return codes below ZINT_ERROR are warnings and let the symbol through.
        if (rc >= ZINT_ERROR)
            return QStringLiteral("čárový kód „%1“ nelze vytvořit: %2")
                .arg(value, QString::fromLatin1(sym->errtxt));
        if (ZBarcode_Buffer_Vector(sym, 0) >= ZINT_ERROR || !sym->vector)
            return QString::fromLatin1(sym->errtxt);
        return {};
    };
    if (QString error = encode(); !error.isEmpty()) return error;
    // make the bars as tall as the object allows, so that bars and digits keep their proportions
    double barsBottom = 0;
    // barsBottom is the lowest edge of any bar, in vector units. What lies below it in the
    // vector's height is the space for the digits.
    for (const zint_vector_rect *rect = sym->vector->rectangles; rect; rect = rect->next)
        barsBottom = std::max(barsBottom, double(rect->y + rect->height));
    const double mmPerUnit = item.rect.width() / sym->vector->width;
    const double textSpace = sym->vector->height - barsBottom;
    // unitsPerHeight converts the symbol's height setting into vector units. It falls back to 1
    // when either value is zero.
    const double unitsPerHeight = barsBottom > 0 && sym->height > 0 ? barsBottom / sym->height : 1;
    // For example, an item 40×15 mm with a vector 100 units wide and 60 high, bars ending at 50
    // and a height of 50 gives 0.4 mm per unit and textSpace 10. The bar height is then (15/0.4 −
    // 10)/1 = 27.5.
    const double barHeight = (item.rect.height() / mmPerUnit - textSpace) / unitsPerHeight;
    // A second encode happens only for a usable height that differs from the current one by more
    // than half a unit.
    if (barHeight > 1 && std::abs(barHeight - sym->height) > 0.5) {
        const int symbology = sym->symbology;
        const int showHrt = sym->show_hrt;
        // The symbology, the text flag and the input mode are saved, and written back after the
        // clear before the new height is set.
        ZBarcode_Clear(sym);
        sym->symbology = symbology;
        sym->show_hrt = showHrt;
        sym->input_mode = UNICODE_MODE;
        sym->height = float(barHeight);
        if (QString error = encode(); !error.isEmpty()) return error;
    }
    const zint_vector *v = sym->vector;
    const QRectF r = item.rect;
    // Width and height are scaled on their own, so the vector fills the item's rectangle exactly.
    // Font sizes follow the vertical scale.
    const double sx = r.width() / v->width, sy = r.height() / v->height;
    for (const zint_vector_rect *rect = v->rectangles; rect; rect = rect->next)
        item.bars.push_back(
            QRectF(r.x() + rect->x * sx, r.y() + rect->y * sy, rect->width * sx, rect->height * sy));
    for (const zint_vector_string *s = v->strings; s; s = s->next)
        item.barTexts.push_back({QPointF(r.x() + s->x * sx, r.y() + s->y * sy), s->fsize * sy,
                                 QString::fromUtf8(reinterpret_cast<const char *>(s->text), s->length)});
    return {};
}

} // namespace rpt::detail
