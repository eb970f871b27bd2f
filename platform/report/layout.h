#pragma once
// Layout of the engine's bands on pages: title, page header, groups, data, column footer, page
// footer, summary, with page breaks, growing texts and the page count.

#include "platform/report/engine.h"

namespace rpt::detail {

// Throws ReportError for a fault in the template.
PreparedReport layOut(const Template &templ, const RowSet *rows, const QMap<QString, QVariant> &variables);

} // namespace rpt::detail
