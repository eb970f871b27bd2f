/*
 * Keeps a template, a data set pointer and a variable map, and hands them to the layout pass in
 * prepare(). Loading copies the template's declared variables into that map first, so they act as
 * defaults that setVariable overrides.
 */
#include "platform/report/engine.h"

#include "platform/report/layout.h"

#include <QFileInfo>

namespace rpt {

QStringList PreparedReport::pageTexts(int page) const {
    QStringList out;
    if (page < 0 || page >= pageCount()) return out;
    for (const Item &i : pages[size_t(page)])
        if (i.kind == ObjKind::Text || i.kind == ObjKind::Barcode) out << i.text;
    return out;
}

Report::Report() = default;

void Report::clear() {
    m_template = Template();
    m_variables.clear();
}

bool Report::loadFromFile(const QString &path) {
    clear();
    if (!QFileInfo::exists(path)) return false;
    m_template = loadTemplate(path);
    for (auto it = m_template.variables.cbegin(); it != m_template.variables.cend(); ++it)
        m_variables.insert(it.key(), it.value());
    return true;
}

void Report::setVariable(const QString &name, const QVariant &value) {
    m_variables.insert(name, value);
    // The template only gains a missing name, so a default already declared in the template is
    // never overwritten by the runtime value.
    if (!m_template.variables.contains(name)) m_template.variables.insert(name, value.toString());
}

QStringList Report::variableNames() const {
    return m_variables.keys();
}

PreparedReport Report::prepare() const {
    return detail::layOut(m_template, m_data, m_variables);
}

} // namespace rpt
