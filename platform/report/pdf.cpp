// PDF output of the engine: the pages painted at 600 dpi while a second thread lays their texts
// out a few pages ahead.

#include "common/heap.h"
#include "platform/report/engine.h"
#include "platform/report/paint.h"
#include "platform/report/textshape.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <zlib.h>

namespace {
thread_local bool t_quickPages = false;
} // namespace

// zlib's own deflateInit_ as the PDF writer calls it for each page (the program's definition is
// the one the libraries find), with the level of QuickPageCompression on its thread.
extern "C" int deflateInit_(z_streamp strm, int level, const char *version, int stream_size) {
    if (level == Z_DEFAULT_COMPRESSION && t_quickPages) level = 2;
    return deflateInit2_(strm, level, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY, version, stream_size);
}

namespace rpt {

// The writer takes fresh buffers for each page and frees them when the page is done: kept in the
// process, the next page does not fault them in again.
QuickPageCompression::QuickPageCompression() : m_was(std::exchange(t_quickPages, true)) {
    keepFreedHeap();
}

QuickPageCompression::~QuickPageCompression() {
    t_quickPages = m_was;
}

using namespace detail;

namespace {

// Lays the texts of the pages out on a thread of its own, a few pages ahead of the painting.
class PageShaper {
public:
    PageShaper(const PreparedReport &report, double dpi)
        : m_report(report), m_pages(size_t(report.pageCount())) {
        m_thread = std::thread([this, dpi] { work(dpi); });
    }
    ~PageShaper() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    // The page's texts, once laid out; the caller paints them and gives them back.
    ShapedPage take(int page) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_done > page; });
        m_painting = page;
        m_changed.notify_all();
        return std::move(m_pages[size_t(page)]);
    }
    // Painted texts are freed by the thread that made them, not by the painting one.
    void giveBack(ShapedPage &&page) {
        std::lock_guard lock(m_mutex);
        m_used.push_back(std::move(page));
    }

private:
    static constexpr int kAhead = 32;

    void work(double dpi) {
        // fonts and measures of this thread: the painting thread's are not shared
        QImage device(1, 1, QImage::Format_Mono);
        device.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
        device.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
        struct Font {
            QFont font;
            QFontMetricsF metrics;
            QRawFont raw;
        };
        std::vector<std::optional<Font>> fonts(m_report.styles.size());
        QHash<QString, ShapedText> repeated; // "0,00" and the like, laid out once
        for (int p = 0; p < m_report.pageCount(); ++p) {
            std::vector<ShapedPage> used;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return m_stop || p <= m_painting + kAhead; });
                if (m_stop) return;
                used.swap(m_used);
            }
            used.clear();
            const std::vector<Item> &items = m_report.pages[size_t(p)];
            ShapedPage shaped(items.size());
            for (size_t i = 0; i < items.size(); ++i) {
                const Item &item = items[i];
                if (item.kind != ObjKind::Text || item.text.isEmpty()) continue;
                const Obj &s = m_report.styles[size_t(item.style)];
                auto &f = fonts[size_t(item.style)];
                if (!f) {
                    const QFont font(objectFont(s), &device);
                    f.emplace(Font{font, QFontMetricsF(font, &device), QRawFont::fromFont(font)});
                }
                const double k = dpi / 25.4;
                const QSizeF box((item.rect.width() - 2 * kPaddingMm) * k, item.rect.height() * k);
                const int flags = textFlags(s);
                const QString key = QString::number(item.style) + QLatin1Char('/') +
                                    QString::number(box.width()) + QLatin1Char('/') +
                                    QString::number(box.height()) + QLatin1Char('/') + item.text;
                auto hit = repeated.constFind(key);
                if (hit != repeated.cend()) {
                    shaped[i] = *hit;
                    continue;
                }
                shaped[i] = placeSimpleText(f->raw, box, flags, item.text);
                if (!shaped[i]) shaped[i] = shapeText(f->font, f->metrics, box, flags, item.text);
                if (item.text.size() <= 12) {
                    if (repeated.size() > 20000) repeated.clear();
                    repeated.insert(key, *shaped[i]);
                }
            }
            std::lock_guard lock(m_mutex);
            m_pages[size_t(p)] = std::move(shaped);
            m_done = p + 1;
            m_changed.notify_all();
        }
    }

    const PreparedReport &m_report;
    std::vector<ShapedPage> m_pages;
    std::vector<ShapedPage> m_used; // painted, to be freed here
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_done = 0;      // pages laid out
    int m_painting = -1; // the page being painted
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace

void exportPdf(const PreparedReport &report, const QString &file, const QString &title) {
    const QuickPageCompression quick; // the pages are compressed as they are finished, and at the end
    QPdfWriter writer(file);
    if (!writer.setPageSize(QPageSize(report.pageSize, QPageSize::Millimeter)))
        throw ReportError(file, QStringLiteral("PDF"), QStringLiteral("nepodporovaný rozměr stránky"));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(600);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Příjem"));
    QPainter painter;
    if (!painter.begin(&writer))
        throw ReportError(file, QStringLiteral("PDF"), QStringLiteral("soubor nelze zapsat"));
    const QRectF target(0, 0, report.pageSize.width() * 600 / 25.4, report.pageSize.height() * 600 / 25.4);
    // the texts are laid out on another core while this one paints and compresses the pages
    PageShaper shaper(report, 600);
    for (int p = 0; p < report.pageCount(); ++p) {
        if (p > 0) writer.newPage();
        ShapedPage shaped = shaper.take(p);
        paintPage(painter, report, p, target, &shaped);
        shaper.giveBack(std::move(shaped));
    }
    painter.end();
}

} // namespace rpt
